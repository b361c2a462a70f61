/*
 * Answers the interpreter's "@" part variables by reading a part document and handing back plain
 * numbers, strings and status codes. Settings, level, plane, palette and view queries go straight
 * to the document. Entity queries arrive as a variable name with one or two indices, and the
 * EntityValue overloads pass them to a helper in the unnamed namespace that finds the entity's
 * class by dynamic_cast. Those helpers write through a reference argument and report 0, 29 or 70.
 * The witness and leader helpers share one polyline reader, and the reference line and arc helpers
 * share one reader per shape.
 */
#include "macro/ZVMLPartSettings.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVModelFrameRecord.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/dimensions/ZVGenericDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVDispView.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVText.h"
#include "entities/text/ZVWitness.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// kDone says that the query was accepted, not that a value was written: several helpers return it
// and leave the output as it was. A caller that needs a defined result has to set the output
// before the call. kNoObject means that the entity is of the wrong class or the name is not
// served, kOutOfRange that an index runs past what the entity has.
constexpr int kDone = 0, kNoObject = 29, kOutOfRange = 70;

// The text of notes, labels and generic dimensions with their symbols as codes; the prefix, value
// and suffix of the other dimensions. False for other entities.
bool EntityText(const ZVEntity* e, std::string& text) {
    // The order of the two tests matters for an entity that is both a ZVNote and a ZVDimension: it
    // gives its note text, not its formatted dimension text.
    if (const auto* note = dynamic_cast<const ZVNote*>(e)) {
        text = static_cast<std::string>(note->GetText());
        return true;
    }
    if (const auto* dimension = dynamic_cast<const ZVDimension*>(e)) {
        text = static_cast<std::string>(dimension->GetFormattedText());
        return true;
    }
    return false;
}

// The text attributes of a text entity: angle, height, aspect, line spacing, slant, then the
// layout bytes and the display flags.
int TextAttValue(const ZVText& text, int i, double& v) {
    // The position in this table is the index that macros use, so entries may only be added at the
    // end, together with the limit below. Flags become 1.0 or 0.0 because the one output is a
    // double: index 9 gives 1.0 for mirrored text.
    const double values[13] = {text.GetTextAngle(),
                               text.GetHeight(),
                               text.GetAspect(),
                               text.GetLineSpacing(),
                               text.GetSlant(),
                               static_cast<double>(text.GetJustification()),
                               static_cast<double>(text.GetPath()),
                               static_cast<double>(text.GetHorAlign()),
                               static_cast<double>(text.GetVertAlign()),
                               text.GetMirrored() ? 1.0 : 0.0,
                               text.GetFilled() ? 1.0 : 0.0,
                               text.GetUnderlined() ? 1.0 : 0.0,
                               text.GetStrikeThrough() ? 1.0 : 0.0};
    if (i > 12) return kOutOfRange;
    v = values[i];
    return kDone;
}
int TxtAtt(const ZVEntity* e, int i, double& v) {
    const auto* text = dynamic_cast<const ZVText*>(e);
    // The class is tested before the index, so an entity that is no text gives 29 even when the
    // index is too large as well.
    return text ? TextAttValue(*text, i, v) : kNoObject;
}
int NoteAtt(const ZVEntity* e, int i, double& v) {
    const auto* note = dynamic_cast<const ZVNote*>(e);
    return note ? TextAttValue(*note, i, v) : kNoObject;
}

// The dimension's own attribute record, item by item as the detail settings name them; an angular
// dimension has no fraction rounding (255).
int DimInfo1(const ZVEntity* e, int i, int& v) {
    const auto* dimension = dynamic_cast<const ZVDimension*>(e);
    if (!dimension) return kNoObject;
    ZVDimAttrib a;
    dimension->GetAttrib(a);
    const bool angular = dynamic_cast<const ZVAngularDim*>(dimension) != nullptr;
    // The order is again the index seen by macros. Witness and leader style come from the
    // dimension itself, the rest from the record. Items 3 and 13 are turned round: arrowDirection
    // 0 reads as 1, and shortZero set reads as 0. The decimal point goes through unsigned char so
    // that a character above 127 stays positive where char is signed; '.' gives 46.
    const int items[35] = {a.modifier,
                           dimension->GetWitnessStyle(),
                           dimension->GetLeaderStyle(),
                           a.arrowDirection == 0 ? 1 : 0,
                           a.representation,
                           a.units,
                           a.toleranceType,
                           a.reference ? 1 : 0,
                           static_cast<unsigned char>(a.decimalPoint),
                           a.alignedText ? 1 : 0,
                           a.autoCenter ? 1 : 0,
                           a.standard,
                           a.showUnitLabel ? 1 : 0,
                           a.shortZero ? 0 : 1,
                           a.trailingZeros ? 1 : 0,
                           a.leadingZero ? 1 : 0,
                           a.precision,
                           angular ? 255 : a.roundoff,
                           a.useDual ? 1 : 0,
                           a.dualUnits,
                           a.showDualLabel ? 1 : 0,
                           a.dualRep,
                           a.dualTrailingZeros ? 1 : 0,
                           a.dualLeadingZero ? 1 : 0,
                           a.dualPrecision,
                           a.dualRoundoff,
                           a.dualPlacement,
                           a.leaderGapIsValue ? 1 : 0,
                           a.useComponentAttributes ? 1 : 0,
                           a.witness.colour,
                           a.witness.pen,
                           a.leader.colour,
                           a.leader.pen,
                           a.arrow.colour,
                           a.arrow.pen};
    // The last item, the arrow pen, has index 34; 35 is the first to give 70. This limit and the
    // array size have to change together.
    if (i >= 35) return kOutOfRange;
    v = items[i];
    return kDone;
}
// Gaps, scales, the two tolerance values, the witness shear and the leader gap; a further index
// leaves the value alone.
int DimInfo2(const ZVEntity* e, int i, double& v) {
    const auto* dimension = dynamic_cast<const ZVDimension*>(e);
    if (!dimension) return kNoObject;
    ZVDimAttrib a;
    dimension->GetAttrib(a);
    // Index 0 is the witness gap, 4 and 5 are the positive and negative tolerance, 8 is the leader
    // gap.
    const double items[9] = {a.witnessGap,     a.arrowGap,          a.unitScale,
                             a.dualConversion, a.positiveTolerance, a.negativeTolerance,
                             a.witnessShear,   a.supSubScale,       a.leaderGap};
    // Unlike DimInfo1, an index past the table still returns 0, so the status does not show
    // whether v was written.
    if (i < 9) v = items[i];
    return kDone;
}

// Value k of a witness line or leader polyline: its number of points, its number of segment
// flags, x and y of each point in turn, then the flags; past them 70.
int PolylineValue(const ZVWitness& line, int k, double& v) {
    // With 3 points and 2 flags, k 0 gives 3 and k 1 gives 2. k 2 to 7 give x and y of the three
    // points, k 8 and 9 the flags, and k 10 is the first to return 70.
    const std::size_t points = line.GetNumPoints();
    const g_array<int>& flags = line.GetBlanks();
    if (k == 0) {
        v = static_cast<double>(points);
        return kDone;
    }
    if (k == 1) {
        v = static_cast<double>(flags.size());
        return kDone;
    }
    // From here `at` counts from the first coordinate: half of it is the point, its parity picks x
    // or y. k 5 gives at 3, which is y of point 1.
    std::size_t at = static_cast<std::size_t>(k - 2);
    if (at / 2 < points) {
        const ZVCoord& p = line.GetPoint(static_cast<unsigned>(at / 2));
        v = at % 2 == 0 ? p.x() : p.y();
        return kDone;
    }
    // The point test has failed, so `at` is at least twice the number of points and this unsigned
    // subtraction cannot wrap.
    at -= 2 * points;
    if (at >= flags.size()) return kOutOfRange;
    v = flags[at];
    return kDone;
}

// Witness line i of the entity's kind; null when the kind has none, and `beyond` when it has
// fewer.
const ZVWitness* WitnessOf(const ZVEntity* e, int i, bool& beyond) {
    // Cleared first because a null result has two meanings, and only this flag tells them apart:
    // no such kind of line, or too few of them.
    beyond = false;
    // The getter runs only once the index is known to be below the count, so an entity is not
    // asked for a line it lacks. Each getter lambda spells out its reference return type: with a
    // deduced one it would return a copy, whose address cannot be taken.
    auto pick = [&](int count, auto get) -> const ZVWitness* {
        if (i < count) return &get();
        beyond = true;
        return nullptr;
    };
    // The first class that matches decides, and later tests are not reached. An entity class that
    // derives from two of those listed would take its count and getter from the earlier one.
    if (const auto* linear = dynamic_cast<const ZVLinearDim*>(e))
        return pick(2, [&]() -> const ZVWitness& { return linear->GetWitness(i); });
    if (const auto* angular = dynamic_cast<const ZVAngularDim*>(e))
        return pick(2, [&]() -> const ZVWitness& { return angular->GetWitness(i); });
    if (const auto* circular = dynamic_cast<const ZVCircularDim*>(e))
        return pick(1, [&]() -> const ZVWitness& { return circular->GetWitness(); });
    if (const auto* baseline = dynamic_cast<const ZVBaseLinearDim*>(e))
        return pick(1, [&]() -> const ZVWitness& { return baseline->GetWitness(); });
    if (const auto* datum = dynamic_cast<const ZVDatum*>(e))
        return pick(1, [&]() -> const ZVWitness& { return datum->GetWitness(); });
    if (const auto* label = dynamic_cast<const ZVLabel*>(e))  // surface textures too
        return pick(1, [&]() -> const ZVWitness& { return label->GetWitness(); });
    // Here the count comes from the entity. A frame without witness lines sets `beyond` even for i
    // 0, which the caller turns into 70, while a kind that has none at all ends in null with the
    // flag clear.
    if (const auto* frame = dynamic_cast<const ZVGeoTol*>(e))
        return pick(frame->GetNumWitnesses(),
                    [&]() -> const ZVWitness& { return frame->GetWitness(static_cast<unsigned long>(i)); });
    return nullptr;
}

// Leader i of the entity's kind, as WitnessOf.
const ZVLeader* LeaderOf(const ZVEntity* e, int i, bool& beyond) {
    beyond = false;
    // Works as the helper in WitnessOf, but with a long count, since the leader counts of labels,
    // balloons and frames are cast to long for a signed comparison with i.
    auto pick = [&](long count, auto get) -> const ZVLeader* {
        if (i < count) return &get();
        beyond = true;
        return nullptr;
    };
    const auto at = static_cast<unsigned long>(i);
    // Labels, balloons and frames are asked how many leaders they hold; the kinds after them have
    // a fixed count of two or one.
    if (const auto* label = dynamic_cast<const ZVLabel*>(e))
        return pick(static_cast<long>(label->GetNumLeaders()),
                    [&]() -> const ZVLeader& { return label->GetLeader(at); });
    if (const auto* balloon = dynamic_cast<const ZVBalloon*>(e))
        return pick(static_cast<long>(balloon->GetNumLeaders()),
                    [&]() -> const ZVLeader& { return balloon->GetLeader(at); });
    if (const auto* frame = dynamic_cast<const ZVGeoTol*>(e))
        return pick(static_cast<long>(frame->GetNumLeaders()),
                    [&]() -> const ZVLeader& { return frame->GetLeader(at); });
    if (const auto* linear = dynamic_cast<const ZVLinearDim*>(e))
        return pick(2, [&]() -> const ZVLeader& { return linear->GetLeader(i); });
    if (const auto* circular = dynamic_cast<const ZVCircularDim*>(e))
        return pick(2, [&]() -> const ZVLeader& { return circular->GetLeader(static_cast<unsigned>(i)); });
    if (const auto* baseline = dynamic_cast<const ZVBaseLinearDim*>(e))
        return pick(2, [&]() -> const ZVLeader& { return baseline->GetLeader(i); });
    if (const auto* chamfer = dynamic_cast<const ZVChamferDim*>(e))
        return pick(1, [&]() -> const ZVLeader& { return chamfer->GetLeader(); });
    if (const auto* datum = dynamic_cast<const ZVDatum*>(e))
        return pick(1, [&]() -> const ZVLeader& { return datum->GetLeader(); });
    if (const auto* ldrWit = dynamic_cast<const ZVLdrWit*>(e))
        return pick(1, [&]() -> const ZVLeader& { return ldrWit->GetLeader(); });
    return nullptr;
}

// A text entity's witness pen and colour (j 0 and 1), whether a dimension shows witness line i
// (j 2), else witness line i of the entity's kind: j 2 gives 1, from j 3 its polyline. Kinds
// without witness lines leave the value alone.
int WitLn(const ZVEntity* e, int i, int j, double& v) {
    // Pen and colour belong to the whole text entity, so i plays no part here. For j 2 and up, a
    // text entity goes on to the lookups below.
    if (const auto* text = dynamic_cast<const ZVText*>(e); text && j <= 1) {
        v = j == 0 ? text->GetWitnessPen() : text->GetWitnessColor();
        return kDone;
    }
    // Has to come before the lookup: for a dimension j 2 tells whether the line is shown, for
    // other kinds merely that it exists. i 0 asks about the first line, another i about the
    // second.
    if (const auto* dimension = dynamic_cast<const ZVDimension*>(e); dimension && j == 2) {
        v = (i == 0 ? dimension->IsFirstWitnessDisplayed() : dimension->IsSecondWitnessDisplayed()) ? 1 : 0;
        return kDone;
    }
    bool beyond = false;
    const ZVWitness* witness = WitnessOf(e, i, beyond);
    // Tested before the null check, because both cases return null and only this one is an error.
    if (beyond) return kOutOfRange;
    // An entity that is no text has no pen or colour to give for j 0 and 1, so the value stays as
    // it was.
    if (!witness || j < 2) return kDone;
    if (j == 2) {
        v = 1.0;
        return kDone;
    }
    // The polyline starts at j 3: j 3 is the number of points, j 4 the number of flags, j 5 the x
    // of the first point.
    return PolylineValue(*witness, j - 3, v);
}

// A text entity's (or a leader-witness line's) leader pen and colour, height and arrow style
// (j 0, 1, 5, 6; the leader-witness line's j 7 is whether it shows its arrowhead), else leader i
// of the entity's kind: j 2 and 3 its arrowhead's point, j 4 its angle, j 7 gives 1, from j 8 its
// polyline. A dimension has no leader from 2 on. Kinds without leaders leave the value alone.
int LdrLn(const ZVEntity* e, int i, int j, double& v) {
    const auto* text = dynamic_cast<const ZVText*>(e);
    const auto* ldrWit = dynamic_cast<const ZVLdrWit*>(e);
    // These four values belong to the text entity as a whole and are answered for whatever i is
    // given, even when it has no leader i. The other j values fall through to the leader itself.
    if (text && (j == 0 || j == 1 || j == 5 || j == 6)) {
        v = j == 0   ? text->GetLeaderPen()
            : j == 1 ? text->GetLeaderColor()
            : j == 5 ? text->GetHeight()
                     : text->GetArrowStyle();
        return kDone;
    }
    // j 7 is included here, so a leader-witness line reports whether its arrowhead is shown and
    // does not reach the general j 7 below, which only reports that the leader exists.
    if (ldrWit && (j <= 1 || (j >= 5 && j <= 7))) {
        v = j == 0   ? ldrWit->GetLeaderPen()
            : j == 1 ? ldrWit->GetLeaderColor()
            : j == 5 ? ldrWit->GetHeight()
            : j == 6 ? ldrWit->GetArrowStyle()
                     : (ldrWit->IsArrowheadDisplayed() ? 1 : 0);
        return kDone;
    }
    // Needed ahead of LeaderOf: a dimension of a kind that LeaderOf does not list would otherwise
    // return 0 for i 2 and leave the value alone. It applies to j 7 only; for the other j values
    // the count in LeaderOf decides.
    if (j == 7 && i >= 2 && dynamic_cast<const ZVDimension*>(e)) return kOutOfRange;
    bool beyond = false;
    const ZVLeader* leader = LeaderOf(e, i, beyond);
    if (beyond) return kOutOfRange;
    if (!leader) return kDone;
    switch (j) {
        case 2:
            v = leader->GetTip().x();
            return kDone;
        case 3:
            v = leader->GetTip().y();
            return kDone;
        case 4:
            v = leader->GetAngle();
            return kDone;
        case 7:
            v = 1.0;
            return kDone;
        default:
            // PolylineValue takes the leader as a ZVWitness, so both kinds of line share one
            // layout. It starts at j 8: j 8 is the number of points, j 9 the number of flags, j 10
            // the first x. The remaining small j values, such as 5 for an entity that is no text,
            // leave v alone.
            return j >= 8 ? PolylineValue(*leader, j - 8, v) : kDone;
    }
}

// Value j (start x, y, z, then end x, y, z) of a reference line.
int RefLineValue(const ZVRefLine& line, int j, double& v) {
    if (j > 5) return kOutOfRange;
    // Division by three picks the end, the remainder the axis: j 4 gives y of the end point.
    v = (j < 3 ? line.GetStart() : line.GetEnd())[static_cast<unsigned>(j % 3)];
    return kDone;
}
int RefLn(const ZVEntity* e, int i, int j, double& v) {
    // A linear or chamfer dimension has one reference line, an angular one has two, and a generic
    // one is asked for its count.
    if (const auto* linear = dynamic_cast<const ZVLinearDim*>(e))
        return i == 0 ? RefLineValue(linear->GetRefLine(), j, v) : kOutOfRange;
    if (const auto* angular = dynamic_cast<const ZVAngularDim*>(e))
        return i <= 1 ? RefLineValue(angular->GetRefLine(i), j, v) : kOutOfRange;
    if (const auto* chamfer = dynamic_cast<const ZVChamferDim*>(e))
        return i == 0 ? RefLineValue(chamfer->GetRefLine(), j, v) : kOutOfRange;
    if (const auto* generic = dynamic_cast<const ZVGenericDim*>(e)) {
        ZVRefLine line;
        // The count is tested first, so GetRefLine is called only with an index below it. A
        // failure of that call is reported as 70 too, and `line` is then not read.
        if (i >= generic->GetNumRefLines() || generic->GetRefLine(static_cast<unsigned long>(i), line) != 0)
            return kOutOfRange;
        return RefLineValue(line, j, v);
    }
    if (const auto* hatch = dynamic_cast<const ZVHatch*>(e)) {
        // Line i counted over the line types in order picks the type; j runs over that type's
        // lines six values at a time.
        std::array<std::vector<ZVRefLine>, 4> lines;
        hatch->GetRefLines(lines);
        // With 2, 0 and 3 lines in the first three types, i 0 and 1 pick the first type. i 2 is
        // reduced to 0, passes the empty second type unchanged and picks the third, as do i 3 and
        // 4.
        std::size_t at = static_cast<std::size_t>(i);
        for (const std::vector<ZVRefLine>& ofType : lines) {
            if (at >= ofType.size()) {
                at -= ofType.size();
                continue;
            }
            const std::size_t line = static_cast<std::size_t>(j) / 6;
            // For a type with 3 lines, j 18 is the first to give 70, which lets a macro find the
            // end by counting up.
            if (line >= ofType.size()) return kOutOfRange;
            return RefLineValue(ofType[line], j % 6, v);
        }
        // i is at least the number of lines of all four types together.
        return kOutOfRange;
    }
    // Entities of other classes return 0 with v untouched, not 29 as the attribute helpers do.
    return kDone;
}

// Value j (centre x, y, radius, start and end angle) of a reference arc; the end is the start plus
// the sweep, normalised.
int RefArcValue(const ZVRefArc& arc, int j, double angleScale, double& v) {
    // The angles are held in radians, so the sum is normalised before it is scaled. Scaling first
    // would hand Normalize degrees. With the degree scale, a start of pi/6 and a sweep of pi/3
    // give 30 and 90. Centre and radius are not scaled.
    const double values[5] = {arc.GetCenter().x(), arc.GetCenter().y(), arc.GetRadius(),
                              arc.GetStartAngle() * angleScale,
                              ZVMath::Normalize(arc.GetStartAngle() + arc.GetDeltaAngle()) * angleScale};
    if (j > 4) return kOutOfRange;
    v = values[j];
    return kDone;
}

// A circular dimension gives its angles in degrees, a generic dimension in radians.
int RefArc(const ZVEntity* e, int i, int j, double& v) {
    if (const auto* circular = dynamic_cast<const ZVCircularDim*>(e))
        return i == 0 ? RefArcValue(circular->GetRefArc(), j, ZVMath::RadToDeg, v) : kOutOfRange;
    if (const auto* generic = dynamic_cast<const ZVGenericDim*>(e)) {
        ZVRefArc arc;
        // As in RefLn, the index test guards the call, and a failed call counts as out of range.
        if (i >= generic->GetNumRefArcs() || generic->GetRefArc(static_cast<unsigned long>(i), arc) != 0)
            return kOutOfRange;
        return RefArcValue(arc, j, 1.0, v);
    }
    return kDone;
}

}  // namespace

int ZVMLPartSettings::GetSetting(int id, int& value) const {
    // The type of `value` selects the document's Get overload here and in the two methods below,
    // and its status goes back to the caller unchanged.
    return doc_.Get(id, value, true);
}
int ZVMLPartSettings::GetSetting(int id, double& value) const {
    return doc_.Get(id, value, true);
}
int ZVMLPartSettings::GetSetting(int id, std::string& value) const {
    return doc_.Get(id, value, true);
}

int ZVMLPartSettings::ActiveLevelNumber() const {
    const ZVLevel* level = doc_.GetActiveLevel(false);
    // Without an active level the answer is 0.
    return level ? level->GetLevelNumber() : 0;
}

int ZVMLPartSettings::ActiveCPlaneNumber() const {
    // The plane's number is asked for only when a plane is active; -1 stands for none.
    return doc_.GetActiveCPlane() ? static_cast<int>(doc_.GetCPlaneNumber()) : -1;
}

bool ZVMLPartSettings::ActiveCPlaneMatrix(double (&values)[16]) const {
    ZVMatrix m;
    // On false the sixteen values are left as the caller had them. The matrix is copied out only
    // after the document has reported success with 0.
    if (!doc_.GetActiveCPlane() || doc_.GetActiveCPlaneMatrix(m) != 0) return false;
    m.GetValues(values);
    return true;
}

std::uint32_t ZVMLPartSettings::PaletteColour(int index) const {
    const auto palette = doc_.GetPalette(true);
    // With 16 entries, 0 to 15 are valid, and both -1 and 16 give 0. A stored colour of 0 gives
    // the same result, so 0 alone does not reveal a bad index.
    return index >= 0 && static_cast<std::size_t>(index) < palette.size()
               ? palette[static_cast<std::size_t>(index)]
               : 0;
}

void ZVMLPartSettings::DisplayViewMatrix(double (&values)[16]) const {
    const ZVPartView* view = doc_.GetPartView(-1);
    if (!view) view = doc_.GetPartView(0);
    ZVMatrix m;
    // Without any view, m keeps its default-constructed value, which then serves as the top view,
    // so the caller gets a matrix in every case.
    if (view) view->GetDisplayMatrix(m);
    m.GetValues(values);
}

int ZVMLPartSettings::EntityValue(const char* name, const ZVEntity& entity, int i, double& value) const {
    // Names are compared exactly, including case. The type of the output selects the overload, so
    // "diminfo1" asked for as a double is not found here and gives 29; it is served by the int
    // overload.
    if (std::strcmp(name, "txtatt") == 0) return TxtAtt(&entity, i, value);
    if (std::strcmp(name, "noteatt") == 0) return NoteAtt(&entity, i, value);
    if (std::strcmp(name, "diminfo2") == 0) return DimInfo2(&entity, i, value);
    return kNoObject;
}

int ZVMLPartSettings::EntityValue(const char* name, const ZVEntity& entity, int i, int& value) const {
    return std::strcmp(name, "diminfo1") == 0 ? DimInfo1(&entity, i, value) : kNoObject;
}

int ZVMLPartSettings::EntityValue(const char* name, const ZVEntity& entity, int i, int j,
                                  double& value) const {
    if (std::strcmp(name, "ldrln") == 0) return LdrLn(&entity, i, j, value);
    if (std::strcmp(name, "witln") == 0) return WitLn(&entity, i, j, value);
    if (std::strcmp(name, "refln") == 0) return RefLn(&entity, i, j, value);
    if (std::strcmp(name, "refarc") == 0) return RefArc(&entity, i, j, value);
    // An unknown name returns 0 here and leaves the value alone, whereas the overloads with a
    // single index return 29.
    return kDone;
}

bool ZVMLPartSettings::EntityValue(const char* name, const ZVEntity& entity, std::string& text) const {
    if (std::strcmp(name, "strdat") == 0) return EntityText(&entity, text);
    if (std::strcmp(name, "font") == 0) {
        const auto* t = dynamic_cast<const ZVText*>(&entity);
        // For an entity that is no text, the string stays as it was and false is returned.
        if (t) text = t->GetFont();
        return t != nullptr;
    }
    return false;
}

bool ZVMLPartSettings::CursorPosition(ZVCoord& position) const {
    const ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    // False means only that there is no main frame. The result of GetLastWorldCoord is dropped, so
    // true does not tell whether the position was updated.
    if (!frame) return false;
    (void)frame->GetLastWorldCoord(position);
    return true;
}

bool ZVMLPartSettings::WorldToCPlane(ZVCoord& position) const {
    doc_.WorldToCPlane(position);
    // The point is converted in place, and the document call gives no status to pass on, so the
    // answer is true in every case.
    return true;
}

bool ZVMLPartSettings::FirstViewFromWorld(ZVCoord& position) const {
    ZVPartView* view = doc_.GetPartView(0);
    // Without a first view the point stays in world coordinates, so the result has to be checked
    // before the point is used.
    if (!view) return false;
    view->FromWorld(position);
    return true;
}

// The window's corners are its (-1, -1) and (1, 1) in window space, taken to the world.
bool ZVMLPartSettings::FirstViewWindow(ZVCoord& lower, ZVCoord& upper) const {
    const ZVPartView* view = doc_.GetPartView(0);
    if (!view) return false;
    // Both arguments serve as input and output: they are set to window space here and overwritten
    // by Convert. The names refer to the window's corners; nothing sorts the world coordinates
    // afterwards.
    lower = ZVCoord(-1, -1, 0);
    upper = ZVCoord(1, 1, 0);
    // If the first conversion fails, the second is not tried and `upper` still holds (1, 1, 0).
    // The corners are therefore meaningful only when the result is true.
    return view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, lower) &&
           view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, upper);
}

bool ZVMLPartSettings::FirstViewDisplayView(int& number) const {
    const ZVPartView* view = doc_.GetPartView(0);
    if (!view) return false;
    const ZVDispView* shown = view->GetDispView();
    // A first view that shows no display view still counts as an answer, with number -1; false is
    // kept for a part without a first view.
    number = shown ? static_cast<int>(shown->GetNumber()) : -1;
    return true;
}

// Arrangements 1 and 2 have two viewports, 3 to 6 three, 7 four; the one the user splits on demand
// (0, and any other code) has the first and each further viewport present.
bool ZVMLPartSettings::ViewportCount(int& count) const {
    // Tested first, so the answer in layout mode does not depend on a model frame being there.
    if (doc_.InLayoutMode()) {
        count = 1;
        return true;
    }
    // The cast gives null both when there is no model frame and when it does not implement the
    // Target interface; either way the count is left untouched.
    const auto* frame = dynamic_cast<const ZVModelFrameRecord::Target*>(doc_.GetModelFrame());
    if (!frame) return false;
    unsigned layout = 0;
    // Filled by GetVPLayout but read only for the split on demand. The first entry is not tested,
    // since the first viewport is counted regardless: with entries 1 and 3 set, the count is 3.
    // tabWidth is there only because the call requires it.
    ZVModelViewCore* views[4] = {nullptr, nullptr, nullptr, nullptr};
    int tabWidth = 0;
    frame->GetVPLayout(layout, views, tabWidth);
    if (layout == 1 || layout == 2)
        count = 2;
    else if (layout >= 3 && layout <= 6)
        count = 3;
    else if (layout == 7)
        count = 4;
    else
        count = 1 + (views[1] ? 1 : 0) + (views[2] ? 1 : 0) + (views[3] ? 1 : 0);
    return true;
}

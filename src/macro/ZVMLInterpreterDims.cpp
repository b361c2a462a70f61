// ZVMLInterpreter's run: dimensions from their export forms (LINDIM) and what a dimension's export
// adds after its statement (DIMEXTRA). The exports place the dimension with "MATRIXA 9, ..." first:
// the statement builds in that frame.
//
// An export form names no locations: it replays as a free dimension, which only mode 2 allows. In
// modes 0 and 1 the statement and its follow-up are left out, with one notice per run, as a part
// read in those modes leaves such dimensions out. Arrays left out take the part's settings. Every
// field is read and checked before anything is made, so a refused statement leaves the part as it
// was.
#include "core/ZVMath.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/settings/zv_string.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <utility>

namespace {

constexpr std::size_t kDimInts = 35;    // aiDimInfo
constexpr std::size_t kDimDoubles = 9;  // adDimInfo
constexpr std::size_t kRefLineValues = 6;
constexpr std::size_t kAngleLineValues = 12;  // two lines
constexpr std::size_t kRefArcValues = 5;      // centre x, y, radius, start and end angle
constexpr std::size_t kRefPointValues = 6;
constexpr std::size_t kBasePointValues = 3;  // x y z    // reference centre and two elbow points, x y each
constexpr int kMaxArrowStyle = 8;

}  // namespace

bool ZVMLInterpreter::Run::SkipDimension() {
    if (ZVWinApp::s_nDimAssociativity == 2) return false;
    dimSkipped_ = true;
    if (!dimNoticed_) {
        dimNoticed_ = true;
        Notice(std::string(keyword_) +
               ": dimensions without locations are left out in dimension associativity mode " +
               std::to_string(ZVWinApp::s_nDimAssociativity) + " (mode 2 allows them)");
    }
    return true;
}

// aiDimInfo: modifier, witness style, leader style, arrow direction, representation, units,
// tolerance type, reference, decimal point (its code), aligned text, auto centre, standard, show
// unit label, short zero, trailing zeros, leading zero, precision, roundoff, dual, dual units, show
// dual label, dual representation, dual trailing zeros, dual leading zero, dual precision, dual
// roundoff, dual placement, leader gap is a value, component attributes, witness colour and pen,
// leader colour and pen, arrow colour and pen. adDimInfo: witness gap, arrow gap, unit scale, dual
// conversion, positive and negative tolerance, witness shear angle, superscript scale, leader gap.
void ZVMLInterpreter::Run::DimValues(std::size_t ints, std::size_t doubles, ZVDimAttrib& a) {
    if (Given(ints)) {
        const std::vector<int> v = Ints(ints);
        if (v.size() != kDimInts)
            Fail(Which(ints) + ": " + std::to_string(kDimInts) +
                 " dimension values expected, the array holds " + std::to_string(v.size()));
        const auto in = [&](std::size_t k, int least, int most, const char* what) {
            if (v[k] < least || v[k] > most)
                Fail(Which(ints) + ": the " + what + " must be from " + std::to_string(least) + " to " +
                     std::to_string(most));
            return v[k];
        };
        const auto flag = [&](std::size_t k, const char* what) { return in(k, 0, 1, what) != 0; };
        const auto byte = [&](std::size_t k, const char* what) {
            return static_cast<unsigned char>(in(k, 0, 255, what));
        };
        a.modifier = byte(0, "modifier");
        const int witness = in(1, 0, 3, "witness style");
        a.firstWitness = witness == 0 || witness == 1;
        a.secondWitness = witness == 0 || witness == 2;
        const int leader = in(2, 0, 7, "leader style");
        a.solidLeader = leader >= 4;
        a.firstLeader = leader % 4 == 0 || leader % 4 == 1;
        a.secondLeader = leader % 4 == 0 || leader % 4 == 2;
        a.arrowDirection = static_cast<unsigned char>(in(3, 0, 2, "arrow direction"));
        a.representation = static_cast<unsigned char>(in(4, 0, 7, "representation"));
        a.units = static_cast<unsigned char>(in(5, 0, 9, "units"));
        a.toleranceType = static_cast<unsigned char>(in(6, 0, 6, "tolerance type"));
        a.reference = flag(7, "reference flag");
        a.decimalPoint = static_cast<char>(in(8, 32, 126, "decimal point"));
        a.alignedText = flag(9, "aligned-text flag");
        a.autoCenter = flag(10, "auto-centre flag");
        a.standard = static_cast<unsigned char>(in(11, 0, 5, "standard"));
        a.showUnitLabel = flag(12, "unit-label flag");
        a.shortZero = flag(13, "short-zero flag");
        a.trailingZeros = flag(14, "trailing-zeros flag");
        a.leadingZero = flag(15, "leading-zero flag");
        a.precision = byte(16, "precision");
        a.roundoff = byte(17, "roundoff");
        a.useDual = flag(18, "dual flag");
        a.dualUnits = static_cast<unsigned char>(in(19, 0, 9, "dual units"));
        a.showDualLabel = flag(20, "dual-label flag");
        a.dualRep = static_cast<unsigned char>(in(21, 0, 7, "dual representation"));
        a.dualTrailingZeros = flag(22, "dual trailing-zeros flag");
        a.dualLeadingZero = flag(23, "dual leading-zero flag");
        a.dualPrecision = byte(24, "dual precision");
        a.dualRoundoff = byte(25, "dual roundoff");
        a.dualPlacement = byte(26, "dual placement");
        a.leaderGapIsValue = flag(27, "leader-gap flag");
        a.useComponentAttributes = flag(28, "component-attributes flag");
        a.witness.colour = byte(29, "witness colour");
        a.witness.pen = byte(30, "witness pen");
        a.leader.colour = byte(31, "leader colour");
        a.leader.pen = byte(32, "leader pen");
        a.arrow.colour = byte(33, "arrow colour");
        a.arrow.pen = byte(34, "arrow pen");
    }
    if (Given(doubles)) {
        const std::vector<double>& v = Doubles(doubles);
        if (v.size() != kDimDoubles)
            Fail(Which(doubles) + ": " + std::to_string(kDimDoubles) +
                 " dimension values expected, the array holds " + std::to_string(v.size()));
        for (double x : v)
            if (!std::isfinite(x)) Fail(Which(doubles) + ": every dimension value must be a finite number");
        if (!(v[7] > 0)) Fail(Which(doubles) + ": the superscript scale must be positive");
        a.witnessGap = v[0];
        a.arrowGap = v[1];
        a.unitScale = v[2];
        a.dualConversion = v[3];
        a.positiveTolerance = v[4];
        a.negativeTolerance = v[5];
        a.witnessShear = v[6];
        a.supSubScale = v[7];
        a.leaderGap = v[8];
    }
}

// LINDIM 0.0, style, , , x, y, z, , , reference line, 9, level, "font", dimension ints, dimension
// doubles, text values, entity values: a free linear dimension over the reference line (a DOUBLE
// array of its start and end, x y z each) with its text at (x, y, z), in the frame of the last
// MATRIXA. Style 3 is a diameter, 2 a radius, 1 plain. Arguments 2, 3, 7 and 8 are the locations
// the dimension commands give; the export writes none, and a replay does not build them.
void ZVMLInterpreter::Run::DoLinDim(std::string_view text) {
    ReadArgs(text, 1, 24);
    if (Given(7) || Given(8) || Given(3)) {
        DoLinDimAt();
        return;
    }
    ReadArgs(text, 10, 17);
    if (SkipDimension()) return;
    if (Given(0)) (void)Number(0);
    const int style = IntOr(1, 1);
    if (style < 1 || style > 3) Fail(Which(1) + ": style 1, 2 or 3 expected");
    for (std::size_t k : {2u, 3u, 7u, 8u})
        if (Given(k)) Fail(Which(k) + ": locations are not replayed; leave it empty");
    const ZVCoord position(NumberOr(4, 0.0), NumberOr(5, 0.0), NumberOr(6, 0.0));
    const std::vector<double> line = Doubles(9);
    if (line.size() != kRefLineValues)
        Fail(Which(9) + ": " + std::to_string(kRefLineValues) +
             " reference-line values expected, the array holds " + std::to_string(line.size()));
    for (double x : line)
        if (!std::isfinite(x)) Fail(Which(9) + ": the reference line must be finite");
    ZVLevel* level = MarkedLevel(10);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true);
    if (Given(12)) a.font = Text(12);
    DimValues(13, 14, a);
    if (!Given(13)) a.modifier = style == 3 ? 1 : style == 2 ? 3 : a.modifier;
    if (Given(15)) TextValues(15, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(16)) EntityValues(16, a, group, sub, refControl);
    const ZVDatabase* db = doc_.GetDatabase();
    auto* dim = doc_.GetGDoc().create<ZVLinearDim>(
        a, placement_, zv_string(), db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0, position,
        ZVRefLine(ZVCoord(line[0], line[1], line[2]), ZVCoord(line[3], line[4], line[5])));
    if (refControl != 0) dim->SetRefControl(refControl);
    PlaceInGroup(dim, level, group, sub);
}

// ANGDIM 1, inner, , , x, y, z, , , , lines, , 9, level, "font", dimension ints, dimension doubles,
// text values, entity values: a free angular dimension between two lines (a DOUBLE array of 12: each
// line's first and second point, x y z each), the inner angle when `inner` is 1, else the reflex
// one, its text at (x, y, z), in the frame of the last MATRIXA. Arguments 2, 3, 7, 8, 9 and 11 are
// the locations the dimension commands give; the export writes none.
void ZVMLInterpreter::Run::DoAngDim(std::string_view text) {
    ReadArgs(text, 1, 24);
    if (Given(7) || Given(3)) {
        DoAngDimAt();
        return;
    }
    ReadArgs(text, 11, 19);
    if (SkipDimension()) return;
    if (Given(0)) (void)Number(0);
    const int inner = IntOr(1, 1);
    if (inner != 0 && inner != 1) Fail(Which(1) + ": 1 (inner angle) or 0 (outer angle) expected");
    for (std::size_t k : {2u, 3u, 7u, 8u, 9u, 11u})
        if (Given(k)) Fail(Which(k) + ": locations are not replayed; leave it empty");
    const ZVCoord position(NumberOr(4, 0.0), NumberOr(5, 0.0), NumberOr(6, 0.0));
    const std::vector<double> lines = Doubles(10);
    if (lines.size() != kAngleLineValues)
        Fail(Which(10) + ": " + std::to_string(kAngleLineValues) + " line values expected, the array holds " +
             std::to_string(lines.size()));
    for (double x : lines)
        if (!std::isfinite(x)) Fail(Which(10) + ": the lines must be finite");
    ZVLevel* level = MarkedLevel(12);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, false);
    if (Given(14)) a.font = Text(14);
    DimValues(15, 16, a);
    if (Given(17)) TextValues(17, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(18)) EntityValues(18, a, group, sub, refControl);
    const auto point = [&](std::size_t k) { return ZVCoord(lines[k], lines[k + 1], lines[k + 2]); };
    auto* dim = doc_.GetGDoc().create<ZVAngularDim>(a, placement_, position, ZVRefLine(point(0), point(3)),
                                                    ZVRefLine(point(6), point(9)), inner == 1);
    if (refControl != 0) dim->SetRefControl(refControl);
    PlaceInGroup(dim, level, group, sub);
}

// CIRDIM kind, , , x, y, z, , arc, , points, 9, level, "font", dimension ints, dimension doubles,
// text values, entity values: a free radius (kind 1), diameter (2) or bent radius (3) of a
// reference arc (a DOUBLE array of its centre x and y in the frame of the last MATRIXA, radius, and
// start and end angle in degrees), its text at the world point (x, y, z). A bent radius reads its
// reference centre and two elbow points (world x and y) from `points`. Arguments 1, 2, 6 and 8 are
// the arc and locations the dimension commands give; the export writes none.
void ZVMLInterpreter::Run::DoCirDim(std::string_view text) {
    ReadArgs(text, 1, 24);
    if (Given(6) || Given(2)) {
        DoCirDimAt();
        return;
    }
    ReadArgs(text, 8, 17);
    if (SkipDimension()) return;
    const int kind = Int(0);
    if (kind < 1 || kind > 3) Fail(Which(0) + ": kind 1 (radius), 2 (diameter) or 3 (bent radius) expected");
    for (std::size_t k : {1u, 2u, 6u, 8u})
        if (Given(k)) Fail(Which(k) + ": the arc and locations are not replayed; leave it empty");
    ZVCoord position(NumberOr(3, 0.0), NumberOr(4, 0.0), NumberOr(5, 0.0));
    const std::vector<double> arc = Doubles(7);
    if (arc.size() != kRefArcValues)
        Fail(Which(7) + ": " + std::to_string(kRefArcValues) + " arc values expected, the array holds " +
             std::to_string(arc.size()));
    for (double x : arc)
        if (!std::isfinite(x)) Fail(Which(7) + ": the arc must be finite");
    if (!(arc[2] > 0)) Fail(Which(7) + ": the arc's radius must be positive");
    std::vector<double> points;
    if (kind == 3) {
        points = Doubles(9);
        if (points.size() != kRefPointValues)
            Fail(Which(9) + ": " + std::to_string(kRefPointValues) +
                 " point values expected, the array holds " + std::to_string(points.size()));
        for (double x : points)
            if (!std::isfinite(x)) Fail(Which(9) + ": the points must be finite");
    } else if (Given(9)) {
        Fail(Which(9) + ": only a bent radius has reference points");
    }
    ZVLevel* level = MarkedLevel(10);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true);
    if (Given(12)) a.font = Text(12);
    DimValues(13, 14, a);
    if (!Given(13)) a.modifier = kind == 2 ? 1 : 3;
    if (Given(15)) TextValues(15, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(16)) EntityValues(16, a, group, sub, refControl);
    // World points into the frame, on its plane.
    const auto local = [&](ZVCoord p) {
        placement_.Divide(p);
        p.z(0);
        return p;
    };
    ZVCoord centre, elbow1, elbow2;
    if (kind == 3) {
        centre = local(ZVCoord(points[0], points[1], 0));
        elbow1 = local(ZVCoord(points[2], points[3], 0));
        elbow2 = local(ZVCoord(points[4], points[5], 0));
    }
    placement_.Divide(position);
    const double start = arc[3] * ZVMath::DegToRad;
    const double sweep = ZVMath::Normalize(arc[4] * ZVMath::DegToRad - start);
    const ZVDatabase* db = doc_.GetDatabase();
    auto* dim = doc_.GetGDoc().create<ZVCircularDim>(
        a, placement_, db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0, position,
        ZVRefArc(ZVCoord(arc[0], arc[1], 0), arc[2], ZVMath::Normalize(start), sweep),
        static_cast<ZVCircularDim::Kind>(kind), centre, elbow1, elbow2);
    if (refControl != 0) dim->SetRefControl(refControl);
    PlaceInGroup(dim, level, group, sub);
}

// CHAMFDIM type, , line, , , x, y, z, 9, level, "font", dimension ints, dimension doubles, text
// values, entity values: a free chamfer dimension over the line (a DOUBLE array of its start and
// end, x y z each, in the frame of the last MATRIXA), type 0 with the chamfer symbol, 1 with "45°",
// its text at (x, y, z). Arguments 1, 3 and 4 are the line and locations the dimension commands
// give; the export writes none.
void ZVMLInterpreter::Run::DoChamfDim(std::string_view text) {
    ReadArgs(text, 1, 24);
    if (Given(1)) {
        DoChamfDimAt();
        return;
    }
    ReadArgs(text, 3, 15);
    if (SkipDimension()) return;
    const int type = Int(0);
    if (type != 0 && type != 1) Fail(Which(0) + ": type 0 or 1 expected");
    for (std::size_t k : {1u, 3u, 4u})
        if (Given(k)) Fail(Which(k) + ": the line and locations are not replayed; leave it empty");
    const std::vector<double> line = Doubles(2);
    if (line.size() != kRefLineValues)
        Fail(Which(2) + ": " + std::to_string(kRefLineValues) + " line values expected, the array holds " +
             std::to_string(line.size()));
    for (double x : line)
        if (!std::isfinite(x)) Fail(Which(2) + ": the line must be finite");
    const ZVCoord position(NumberOr(5, 0.0), NumberOr(6, 0.0), NumberOr(7, 0.0));
    ZVLevel* level = MarkedLevel(8);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true);
    if (Given(10)) a.font = Text(10);
    DimValues(11, 12, a);
    if (Given(13)) TextValues(13, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(14)) EntityValues(14, a, group, sub, refControl);
    const ZVDatabase* db = doc_.GetDatabase();
    auto* dim = doc_.GetGDoc().create<ZVChamferDim>(
        a, placement_, db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0, position,
        ZVRefLine(ZVCoord(line[0], line[1], line[2]), ZVCoord(line[3], line[4], line[5])),
        static_cast<unsigned char>(type));
    if (refControl != 0) dim->SetRefControl(refControl);
    PlaceInGroup(dim, level, group, sub);
}

// BASEDIM set, 0.0, style, , , point, , x, y, z, 9, level, "font", dimension ints, dimension
// doubles, text values, entity values: a free baseline set (style 0..3) on the base point (a DOUBLE
// array of 3, in the frame of the last MATRIXA), its text at (x, y, z) (left out in style 2); the
// HENTITY `set` names it for the ADDBASEDIM statements that follow. Arguments 3, 4 and 6 are the
// locations the dimension commands give; the export writes none.
void ZVMLInterpreter::Run::DoBaseDim(std::string_view text) {
    ReadArgs(text, 1, 24);
    if (Given(4)) {
        DoBaseDimAt();
        return;
    }
    ReadArgs(text, 6, 17);
    if (SkipDimension()) return;
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    if (Given(1)) (void)Number(1);
    const int style = Int(2);
    if (style < 0 || style > 3) Fail(Which(2) + ": style 0 to 3 expected");
    for (std::size_t k : {3u, 4u, 6u})
        if (Given(k)) Fail(Which(k) + ": locations are not replayed; leave it empty");
    const std::vector<double> point = Doubles(5);
    if (point.size() != kBasePointValues)
        Fail(Which(5) + ": " + std::to_string(kBasePointValues) + " point values expected, the array holds " +
             std::to_string(point.size()));
    for (double x : point)
        if (!std::isfinite(x)) Fail(Which(5) + ": the point must be finite");
    const ZVCoord position(NumberOr(7, 0.0), NumberOr(8, 0.0), NumberOr(9, 0.0));
    ZVLevel* level = MarkedLevel(10);
    ZVDimAttrib a;
    doc_.HandleDimAttrib(a, nullptr, true);
    if (Given(12)) a.font = Text(12);
    DimValues(13, 14, a);
    if (Given(15)) TextValues(15, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(16)) EntityValues(16, a, group, sub, refControl);
    const ZVDatabase* db = doc_.GetDatabase();
    auto* set = doc_.GetGDoc().create<ZVBaseLinearDim>(a, placement_, static_cast<unsigned char>(style),
                                                       db ? db->GetUnits() : 0, db ? db->GetUnitScale() : 1.0,
                                                       ZVCoord(point[0], point[1], point[2]), position);
    if (refControl != 0) set->SetRefControl(refControl);
    PlaceInGroup(set, level, group, sub);
    handle->SetEntity(zv_ptr<ZVEntity>(set, kPtrStandard));
}

// ADDBASEDIM set, , point, , x, y, z, , "font", dimension ints, dimension doubles, text values,
// entity values: a child of the set the HENTITY names, at the point (a DOUBLE array of 3 in the
// set's frame) with its text at (x, y, z). Arguments 1, 3 and 7 are the locations the dimension
// commands give; the export writes none.
void ZVMLInterpreter::Run::DoAddBaseDim(std::string_view text) {
    ReadArgs(text, 1, 24);
    if (Given(1)) {
        DoAddBaseDimAt();
        return;
    }
    ReadArgs(text, 3, 13);
    if (SkipDimension()) return;
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    for (std::size_t k : {1u, 3u, 7u})
        if (Given(k)) Fail(Which(k) + ": locations are not replayed; leave it empty");
    const std::vector<double> point = Doubles(2);
    if (point.size() != kBasePointValues)
        Fail(Which(2) + ": " + std::to_string(kBasePointValues) + " point values expected, the array holds " +
             std::to_string(point.size()));
    for (double x : point)
        if (!std::isfinite(x)) Fail(Which(2) + ": the point must be finite");
    const ZVCoord position(NumberOr(4, 0.0), NumberOr(5, 0.0), NumberOr(6, 0.0));
    auto* set = ZVBaseLinearDim::downcast(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!set || set->IsChildDim()) Fail(Which(0) + ": " + args_[0].text + " refers to no baseline set");
    ZVDimAttrib a;
    set->GetAttrib(a);
    a.valueType = 0;
    if (Given(8)) a.font = Text(8);
    DimValues(9, 10, a);
    if (Given(11)) TextValues(11, a);
    int group = 0, sub = 0;
    std::uint32_t refControl = 0;
    if (Given(12)) EntityValues(12, a, group, sub, refControl);
    ZVBaseLinearDim* child = set->AddFreeDimension(ZVCoord(point[0], point[1], point[2]), position, &a);
    if (!child) Fail(std::string(keyword_) + ": the set refused the dimension");
    if (refControl != 0) child->SetRefControl(refControl);
    if (a.entity.basic.colour != ZVBasicAttrib::kUnset) (void)child->SetColor(a.entity.basic.colour);
    // The child belongs to the set, not to a level; it is the statement's entity all the same.
    if (++made_ > owner_.options_.maxEntities)
        Spent(ZVMLBudget::Entities, "stopped: the macro would make more than " +
                                        std::to_string(owner_.options_.maxEntities) +
                                        " entities (the entity budget)");
    last_ = zv_ptr<ZVEntity>(zv_ptr_base(child, 6));
    ZVMLSystemVars::SetLastEntity(last_);
}

// DIMEXTRA dimension, value type, supplied value, "text", "prefix", "suffix", "upper tolerance",
// "lower tolerance", "unit label", "dual label", dual decimal point (its code), second arrow style,
// second arrow height, arrow style, arrow height, axis angle: what a dimension's export statement
// leaves out, given to the dimension the handle names.
void ZVMLInterpreter::Run::DoDimExtra(std::string_view text) {
    if (std::exchange(dimSkipped_, false)) return;
    ReadArgs(text, 16, 16);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    const int valueType = Int(1);
    if (valueType < 0 || valueType > 5) Fail(Which(1) + ": value type 0 to 5 expected");
    const double supplied = Number(2);
    const auto textOr = [&](std::size_t k) { return Given(k) ? Text(k) : std::string(); };
    const std::string body = textOr(3), prefix = textOr(4), suffix = textOr(5), upper = textOr(6),
                      lower = textOr(7), unitLabel = textOr(8), dualLabel = textOr(9);
    const int dualPoint = Int(10);
    if (dualPoint < 32 || dualPoint > 126) Fail(Which(10) + ": a printable character code expected");
    const int secondStyle = Int(11), style = Int(13);
    if (secondStyle < 0 || secondStyle > kMaxArrowStyle) Fail(Which(11) + ": arrow style 0 to 8 expected");
    if (style < 0 || style > kMaxArrowStyle) Fail(Which(13) + ": arrow style 0 to 8 expected");
    const double secondHeight = Number(12), height = Number(14), axis = Number(15);
    if (!(secondHeight > 0)) Fail(Which(12) + ": the arrow height must be positive");
    if (!(height > 0)) Fail(Which(14) + ": the arrow height must be positive");
    auto* dim = ZVDimension::downcast(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!dim) Fail(Which(0) + ": " + args_[0].text + " refers to no dimension");
    ZVDimAttrib a;
    dim->GetAttrib(a);
    a.valueType = static_cast<unsigned char>(valueType);
    a.unitLabel = unitLabel;
    a.dualLabel = dualLabel;
    a.dualDecimalPoint = static_cast<char>(dualPoint);
    a.secondArrowStyle = static_cast<unsigned char>(secondStyle);
    a.secondArrowHeight = secondHeight;
    a.arrowStyle = static_cast<unsigned char>(style);
    a.arrowHeight = height;
    dim->SetAttrib(a);
    dim->SetSuppliedValue(supplied);
    (void)dim->SetAffixes(prefix.c_str(), suffix.c_str());
    dim->SetToleranceText(upper.c_str(), lower.c_str());
    if (auto* linear = ZVLinearDim::downcast(dim)) linear->SetAxisAngle(axis);
    if (valueType == 1) dim->SetText(zv_string(body), nullptr, nullptr, nullptr, nullptr);
    dim->RefreshDisplay();
}

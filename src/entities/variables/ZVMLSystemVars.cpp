/*
 * Answers reads of "@" names: numbered values, and a fixed set of named values taken from
 * registers, the current part or the last entity. A read normalises the name, looks it up in the
 * map for its value type and index count, and calls the getter found there, which returns 0 or an
 * error code. The setters fill the shared registers beforehand, and a PartScope must be alive for
 * values that come from a part. The value is reset before the lookup, so a getter that reports
 * done without writing yields 0 or an empty text.
 */
#include "entities/variables/ZVMLSystemVars.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/ZVNumberedValues.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

// The numbered values live in ZVNumberedValues, not in the registers below, so this and the next
// three methods only forward to it.
void ZVMLSystemVars::SetNumberedValue(unsigned index, double value) {
    ZVNumberedValues::Set(index, value);
}

double ZVMLSystemVars::GetNumberedValue(unsigned index) {
    return ZVNumberedValues::Get(index);
}

unsigned ZVMLSystemVars::NumberedValueCount() {
    return ZVNumberedValues::Count();
}

void ZVMLSystemVars::ClearNumberedValues() {
    ZVNumberedValues::Clear();
}

// ---- "@" system variables

namespace {

// 29 covers a missing part, entity or position as well as values that cannot be read for the
// entity; 41 is used just for text reads given indices.
constexpr int kDone = 0, kNoObject = 29, kNotApplicable = 41, kOutOfRange = 70, kBadName = 73;

// One set shared by all getters. The data list counts only while lastEntity is empty, and world
// and input count only once position is true.
struct Registers {
    zv_ptr<ZVEntity> lastEntity;
    double error = 0.0;
    int key = 0;
    int numRead = 0;
    int segment = 0;
    double parameter = 0.0;
    std::vector<double> data;
    bool position = false;  // a position was taken
    ZVCoord world, input;
};

// Built on first use, so it does not depend on the order in which static objects of other files
// are initialised.
Registers& Regs() {
    static Registers registers;
    return registers;
}

// The entity the last-entity register reaches, or null.
ZVEntity* LastEntity() {
    return Regs().lastEntity.get();
}

using DoubleGetter = int (*)(double&);
using IntGetter = int (*)(int&);
using StringGetter = int (*)(std::string&);
using DoubleGetter1 = int (*)(int, double&);
using IntGetter1 = int (*)(int, int&);
using DoubleGetter2 = int (*)(int, int, double&);
using IntGetter2 = int (*)(int, int, int&);

// One map per value type and index count. A name is found only in the form it was registered for:
// "dbldat" answers with one index, but gives 73 without any.
struct Table {
    std::unordered_map<std::string, DoubleGetter> doubles;
    std::unordered_map<std::string, IntGetter> ints;
    std::unordered_map<std::string, StringGetter> strings;
    std::unordered_map<std::string, DoubleGetter1> doubles1;
    std::unordered_map<std::string, IntGetter1> ints1;
    std::unordered_map<std::string, DoubleGetter2> doubles2;
    std::unordered_map<std::string, IntGetter2> ints2;
};

// Returned by reference so that PartScope can replace and restore the pointer. The part is not
// owned.
const ZVMLSystemVars::Part*& CurrentPart() {
    static const ZVMLSystemVars::Part* part = nullptr;
    return part;
}

// A setting of the current part by id; 29 without one.
template <int Id, typename T>
int PartSetting(T& v) {
    // T chooses the GetSetting overload, and the part's own return code is passed on unchanged.
    const ZVMLSystemVars::Part* part = CurrentPart();
    return part ? part->GetSetting(Id, v) : kNoObject;
}
int ActiveLevel(int& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    if (!part) return kNoObject;
    v = part->ActiveLevelNumber();
    return kDone;
}
int ActiveCPlane(int& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    if (!part) return kNoObject;
    v = part->ActiveCPlaneNumber();
    return kDone;
}
int CPlaneMatrix(int i, double& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    double m[16];
    // An index outside 0 to 15 answers 29 here, not 70 as in Palette. The tests run left to right,
    // so the matrix is fetched only for a valid index.
    if (!part || i < 0 || i > 15 || !part->ActiveCPlaneMatrix(m)) return kNoObject;
    v = m[i];
    return kDone;
}
int DisplayViewMatrix(int i, double& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    double m[16];
    if (!part || i < 0 || i > 15) return kNoObject;
    part->DisplayViewMatrix(m);
    v = m[i];
    return kDone;
}
// The scale of the active view; 1.0 with 29 without one.
int ViewScale(double& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    if (part && part->GetSetting(137, v) == kDone) return kDone;
    // Written after the failed attempt, so it also replaces anything GetSetting may have left in
    // v.
    v = 1.0;
    return kNoObject;
}
// The note angle is stored in radians and read in degrees, normalised.
int NoteAngle(double& v) {
    const int code = PartSetting<102>(v);
    // A stored PI/2 reads as 90. The conversion is skipped on failure, when v holds no angle.
    if (code == kDone) v = ZVMath::Normalize(v) * ZVMath::RadToDeg;
    return code;
}
// Shift picks one byte of the packed colour: 0, 8 and 16 serve "palr", "palg" and "palb", so
// 0x00C08040 gives 64, 128 and 192. The index is tested before the part, so index 64 answers 70
// even when no part is current.
template <int Shift>
int Palette(int i, int& v) {
    if (i < 0 || i > 63) return kOutOfRange;
    const ZVMLSystemVars::Part* part = CurrentPart();
    if (!part) return kNoObject;
    v = static_cast<int>((part->PaletteColour(i) >> Shift) & 0xFF);
    return kDone;
}

int ViewportCount(int& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    return part && part->ViewportCount(v) ? kDone : kNoObject;
}

// One coordinate of the last world position under the cursor.
template <int Axis>
int CursorPosition(double& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    ZVCoord p;
    if (!part || !part->CursorPosition(p)) return kNoObject;
    v = Axis == 0 ? p.x() : p.y();
    return kDone;
}
// One coordinate of the last position taken, in the active construction plane or in the first
// view.
template <bool View, int Axis>
int LastPositionIn(double& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    if (!part || !Regs().position) return kNoObject;
    // The part converts the point in place, so it gets a copy; the register must keep world
    // coordinates for the next axis that is read.
    ZVCoord p = Regs().world;
    if (!(View ? part->FirstViewFromWorld(p) : part->WorldToCPlane(p))) return kNoObject;
    v = Axis == 0 ? p.x() : Axis == 1 ? p.y() : p.z();
    return kDone;
}
// x or y of the lower or upper corner of the first view's window in the world.
template <bool Upper, int Axis>
int ViewWindow(double& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    ZVCoord lower, upper;
    if (!part || !part->FirstViewWindow(lower, upper)) return kNoObject;
    const ZVCoord& p = Upper ? upper : lower;
    v = Axis == 0 ? p.x() : p.y();
    return kDone;
}
int DisplayViewNumber(int& v) {
    const ZVMLSystemVars::Part* part = CurrentPart();
    return part && part->FirstViewDisplayView(v) ? kDone : kNoObject;
}

// One coordinate of the last position taken (input: as input handling flattens it).
template <bool Input, int Axis>
int LastPosition(double& v) {
    // No part is needed here, because SetLastPosition captured both forms of the point.
    if (!Regs().position) return kNoObject;
    const ZVCoord& p = Input ? Regs().input : Regs().world;
    v = Axis == 0 ? p.x() : Axis == 1 ? p.y() : p.z();
    return kDone;
}

// The constant is passed as a pointer, which requires an object with static storage such as kPi.
// It is read when the getter runs, so building the table copies no value.
template <const double* Value>
int Constant(double& v) {
    v = *Value;
    return kDone;
}
const double kPi = ZVMath::PI, kPi05 = ZVMath::PI0_5, kPi10 = ZVMath::PI1_0, kPi15 = ZVMath::PI1_5,
             kPi20 = ZVMath::PI2_0;

// This and the four getters below always succeed; until their setters have run they give the
// registers' initial zeros.
int ErrorVal(double& v) {
    v = Regs().error;
    return kDone;
}
int SelParameter(double& v) {
    v = Regs().parameter;
    return kDone;
}
int KeyVal(int& v) {
    v = Regs().key;
    return kDone;
}
int NumRead(int& v) {
    v = Regs().numRead;
    return kDone;
}
int Segment(int& v) {
    v = Regs().segment;
    return kDone;
}

// NumDbl reports three doubles for these kinds, as it does for the dimension kinds.
bool IsTextKind(int k) {
    return k == 9 || k == 10 || k == 16 || k == 18 || k == 20 || k == 21 || k == 23 || k == 28 || k == 31 ||
           k == 61;
}
// Kind 16 lies between these numbers but is a text kind, so a plain range of 11 to 17 would
// misplace it.
bool IsDimensionKind(int k) {
    return (k >= 11 && k <= 15) || k == 17;
}

// Entity data. The values of a kind come from its own class; lines, arcs, polylines, conics and
// cubic splines give theirs. For
// the other kinds that have values a read is refused (29) until their classes are read here,
// rather than reported as done with nothing in it; the kinds without values answer as the kinds
// not listed do (done, no value).
constexpr int kDoubleDataKinds[] = {2,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 28, 29, 31, 61};
// IntDat answers index 0, the kind number, before it consults this list, so for these kinds only
// the higher indices are refused.
constexpr int kIntDataKinds[] = {7, 13, 15, 17, 19, 22, 23, 24, 29};

// N is deduced from the array, so a kind can be added to either list without updating a count.
template <std::size_t N>
bool HasClassData(int kind, const int (&kinds)[N]) {
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// Reads one double of the last entity, or of the SetDblDat list when no entity is held. The first
// class test that matches settles the answer, so each branch applies its own index limit: a line
// has 6 values, an arc 3 and a polyline 3 per vertex. An entity matching none of the classes is
// judged by its kind number at the end.
int DblDat(int i, double& v) {
    if (i < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) {
        const std::vector<double>& data = Regs().data;
        // Reading past the end of the list answers 29; for the list, 70 is given only for a
        // negative index.
        if (static_cast<std::size_t>(i) >= data.size()) return kNoObject;
        v = data[static_cast<std::size_t>(i)];
        return kDone;
    }
    if (const auto* line = dynamic_cast<const ZVLine*>(e)) {
        if (i > 5) return kOutOfRange;
        // Indices 0 to 2 are the start point and 3 to 5 the end point, so index 4 is coordinate 1
        // of the end.
        v = (i < 3 ? line->GetStart() : line->GetEnd())[static_cast<unsigned>(i % 3)];
        return kDone;
    }
    if (const auto* arc = dynamic_cast<const ZVArc*>(e)) {
        // Radius, then the start and end angles in degrees; the end is the start plus the sweep.
        if (i == 0)
            v = arc->GetRadius();
        else if (i == 1)
            v = arc->GetSAngle() * ZVMath::RadToDeg;
        else if (i == 2)
            v = ZVMath::Normalize(arc->GetSAngle() + arc->GetDAngle()) * ZVMath::RadToDeg;
        else
            return kOutOfRange;
        return kDone;
    }
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(e)) {
        // Index 7 is vertex 2, coordinate 1; a polyline of three vertices accepts 0 to 8.
        const unsigned long vertex = static_cast<unsigned long>(i) / 3;
        if (vertex >= polyline->GetNumPoints()) return kOutOfRange;
        v = polyline->GetPoint(vertex)[static_cast<unsigned>(i % 3)];
        return kDone;
    }
    if (const auto* conic = dynamic_cast<const ZVConic*>(e)) {
        // Its kind, the coefficient count, the first eight coefficients, the two end parameters;
        // a coefficient it does not have and any further index leave the value alone.
        const g_array<double>& coeffs = conic->GetCoeffs();
        // With six coefficients, indices 2 to 7 read them, while 8 and 9 match no branch and still
        // return done.
        if (i == 0)
            v = conic->GetType();
        else if (i == 1)
            v = static_cast<double>(coeffs.size());
        else if (i <= 9 && static_cast<std::size_t>(i - 2) < coeffs.size())
            v = coeffs[static_cast<std::size_t>(i - 2)];
        else if (i == 10)
            v = conic->GetStart();
        else if (i == 11)
            v = conic->GetEnd();
        return kDone;
    }
    if (const auto* spline = dynamic_cast<const ZVSpline*>(e)) {
        // The coefficients as stored, then the nodes (piece starts and the last end).
        const g_array<double>& coeffs = spline->GetCoeffs();
        // Node coordinates follow directly after the coefficients in one index space. With 22
        // coefficients, index 26 lies 4 past them, which is node 1, coordinate 1. Testing the
        // coefficients first also keeps the later subtraction from wrapping below zero.
        const std::size_t at = static_cast<std::size_t>(i);
        if (at < coeffs.size()) {
            v = coeffs[at];
            return kDone;
        }
        g_array<ZVCoord> nodes;
        ZVCoord startTangent, endTangent;
        spline->GetNodes(nodes, startTangent, endTangent);
        const std::size_t node = (at - coeffs.size()) / 3;
        // Two pieces have three nodes, so a node number equal to the piece count is still valid.
        // The second test guards the access if GetNodes returned fewer.
        if (node > static_cast<std::size_t>(spline->LocalSegmentCount()) || node >= nodes.size())
            return kOutOfRange;
        v = nodes[node][static_cast<unsigned>((at - coeffs.size()) % 3)];
        return kDone;
    }
    return HasClassData(e->GetMaskType(), kDoubleDataKinds) ? kNoObject : kDone;
}

// Counts the doubles of the last entity, or of the SetDblDat list when there is none, so a caller
// can find the limit for "@dbldat" first.
int NumDbl(int& v) {
    const ZVEntity* e = LastEntity();
    if (e == nullptr) {
        v = static_cast<int>(Regs().data.size());
        return kDone;
    }
    // Polylines and splines are tested by class first because their counts depend on the object;
    // the other counts are fixed per kind. For n spline pieces, the n + 1 nodes take 3n + 3
    // values, which leaves 8 coefficients per piece, or 12 in 3D. Two pieces thus give 25 or 33.
    const int k = e->GetMaskType();
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(e))
        v = static_cast<int>(3 * polyline->GetNumPoints());
    else if (const auto* spline = dynamic_cast<const ZVSpline*>(e))
        v = (spline->Is3D() ? 15 : 11) * spline->LocalSegmentCount() + 3;
    else if (k == 2)
        v = 6;
    else if (k == 3 || IsTextKind(k) || IsDimensionKind(k))
        v = 3;
    else if (k == 5)
        v = 12;
    else if (k == 19 || k == 29)
        v = 1;
    else if (k == 22)
        v = 7;
    else
        v = 0;
    return kDone;
}

// There is no register list to fall back on as in DblDat, so a missing entity answers 29. Index 0
// gives the kind number for any entity; higher indices depend on its class.
int IntDat(int i, int& v) {
    if (i < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) return kNoObject;
    if (i == 0) {
        v = e->GetMaskType();
        return kDone;
    }
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(e)) {
        const std::uint32_t fill = polyline->FillColor();  // 0x00BBGGRR
        switch (i) {
            case 1:
                v = static_cast<int>(polyline->GetNumPoints());
                break;
            case 2:
                v = polyline->IsClosed() ? 1 : 0;
                break;
            case 3:
                v = polyline->IsFilled() ? 1 : 0;
                break;
            case 4:
            case 5:
            case 6:
                // Index 4 shifts by 0, 5 by 8 and 6 by 16, giving red, green and blue. An unfilled
                // polyline writes nothing, so the 0 set by GetValue is what the caller sees.
                if (polyline->IsFilled()) v = static_cast<int>((fill >> (8 * (i - 4))) & 0xFF);
                break;
            // A polyline answers done with no value past index 6, whereas a spline answers 70 past
            // index 3.
            default:
                break;
        }
        return kDone;
    }
    if (const auto* spline = dynamic_cast<const ZVSpline*>(e)) {
        if (i == 1)
            v = spline->Is3D() ? 1 : 0;
        else if (i == 2)
            v = spline->IsClosed() ? 1 : 0;
        else if (i == 3)
            v = spline->LocalSegmentCount();
        else
            return kOutOfRange;
        return kDone;
    }
    return HasClassData(e->GetMaskType(), kIntDataKinds) ? kNoObject : kDone;
}

// Counts by kind number. A count of 1 covers just index 0 of "@intdat", the kind number itself; an
// unlisted kind or a missing entity gives 0, still reported as done.
int NumInt(int& v) {
    const ZVEntity* e = LastEntity();
    v = 0;
    if (e == nullptr) return kDone;
    switch (static_cast<int>(e->GetMaskType())) {
        case 4: {
            const auto* polyline = dynamic_cast<const ZVPolyline*>(e);
            // The counts follow the polyline branch of IntDat: indices 0 to 3 for any polyline,
            // plus the three colour bytes at 4 to 6 when it is filled.
            v = polyline != nullptr && polyline->IsFilled() ? 7 : 4;
            break;
        }
        case 6:
        case 13:
        case 22:
        case 23:
            v = 4;
            break;
        case 7:
            v = 12;
            break;
        case 15:
        case 29:
            v = 2;
            break;
        case 17:
        case 19:
            v = 3;
            break;
        case 24:
            v = 5;
            break;
        case 1:
        case 2:
        case 3:
        case 5:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
        case 16:
        case 18:
        case 20:
        case 21:
        case 25:
        case 26:
        case 27:
        case 28:
        case 30:
        case 31:
        case 32:
        case 51:
        case 52:
        case 61:
            v = 1;
            break;
        default:
            break;
    }
    return kDone;
}

// The entity's text ("@strdat") or font ("@font") as the part reads them; false when it has none.
bool EntityString(const char* name, std::string& text) {
    // A part is required as well as the entity, because the part does the reading.
    const ZVEntity* e = LastEntity();
    const ZVMLSystemVars::Part* part = CurrentPart();
    return e != nullptr && part != nullptr && part->EntityValue(name, *e, text);
}
// Reads into a local first, so a failed read cannot leave part of a text in v. An entity without a
// text, or no entity, is reported as done with v untouched.
int StrDat(std::string& v) {
    std::string text;
    if (EntityString("strdat", text)) v = text;
    return kDone;
}
// This is the length in bytes, so a character encoded in several bytes counts more than once.
int NumStr(int& v) {
    std::string text;
    v = EntityString("strdat", text) ? static_cast<int>(text.size()) : 0;
    return kDone;
}
int Font(std::string& v) {
    std::string font;
    if (EntityString("font", font)) v = font;
    return kDone;
}

// Index 0 to 7 picks one attribute. The entity is tested before the upper bound, so index 8
// answers 29 without an entity and 70 with one.
int EntAtt(int i, int& v) {
    if (i < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) return kNoObject;
    ZVEntityAttrib a;
    e->GetAttrib(a);
    switch (i) {
        case 0:
            v = a.basic.colour;
            break;
        case 1:
            // Only kind 4 reports its fill; every other kind gives -1 and still answers done.
            v = e->GetMaskType() == 4 ? a.fill : -1;
            break;
        case 2:
            v = a.basic.pen;
            break;
        case 3:
            v = a.basic.style;
            break;
        case 4:
            v = a.basic.width;
            break;
        case 5:
            v = a.group;
            break;
        case 6:
            v = a.subGroup;
            break;
        case 7:
            v = static_cast<int>(a.refControl);
            break;
        default:
            return kOutOfRange;
    }
    return kDone;
}

// The entity's own transform as twelve values: the rows of its 3x3 part, then its offset (the
// fourth row of the 16-value expansion, whose fourth column is left out).
int EntityMatrix(int i, double& v) {
    if (i < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) return kNoObject;
    if (i > 11) return kOutOfRange;
    double m[4][4];
    e->GetMatrix().GetValues(m);
    // Index 7 is row 2, column 1, and indices 9 to 11 are the offset in row 3. The limit of 11
    // keeps the row below 4.
    v = m[i / 3][i % 3];
    return kDone;
}

// The last entity's values that its text, dimension and hatch classes give: the part in scope
// reads them (those classes live above this layer). Without a part, an entity read answers as one
// of another class: 29 for the attribute records, done with the value left alone for the lines.
template <const char* Name>
int ClassDouble(int i, double& v) {
    if (i < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) return kNoObject;
    // Only the sign of the index is checked here; any upper limit is up to the part. The answer
    // without a part equals the default of Part::EntityValue, so a missing part and a part that
    // reads nothing look the same to the caller.
    const ZVMLSystemVars::Part* part = CurrentPart();
    return part ? part->EntityValue(Name, *e, i, v) : kNoObject;
}
// The same steps as ClassDouble; the type of v selects the int overload of EntityValue.
template <const char* Name>
int ClassInt(int i, int& v) {
    if (i < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) return kNoObject;
    const ZVMLSystemVars::Part* part = CurrentPart();
    return part ? part->EntityValue(Name, *e, i, v) : kNoObject;
}
// The two-index form for lines. Its answer without a part is done, again matching the default of
// the EntityValue overload it calls.
template <const char* Name>
int ClassLine(int i, int j, double& v) {
    if (i < 0 || j < 0) return kOutOfRange;
    const ZVEntity* e = LastEntity();
    if (e == nullptr) return kNoObject;
    const ZVMLSystemVars::Part* part = CurrentPart();
    return part ? part->EntityValue(Name, *e, i, j, v) : kDone;
}
// Named arrays are needed because a string literal cannot be a template argument. The same text is
// handed to the part, so it receives the name in lower case and without "@".
constexpr char kTxtAtt[] = "txtatt", kNoteAtt[] = "noteatt", kDimInfo1[] = "diminfo1",
               kDimInfo2[] = "diminfo2", kLdrLn[] = "ldrln", kWitLn[] = "witln", kRefLn[] = "refln",
               kRefArc[] = "refarc";

// The table is filled once, on the first call, and is constant afterwards. Keys must be lower case
// and without "@", because lookups use the result of NormalizeName; a key written otherwise would
// never be found. A new name goes into the map whose getter type matches its value type and index
// count.
const Table& TheTable() {
    static const Table table = [] {
        Table t;
        t.doubles["xcursor"] = CursorPosition<0>;
        t.doubles["ycursor"] = CursorPosition<1>;
        t.doubles["xcplane"] = LastPositionIn<false, 0>;
        t.doubles["ycplane"] = LastPositionIn<false, 1>;
        t.doubles["zcplane"] = LastPositionIn<false, 2>;
        t.doubles["xview"] = LastPositionIn<true, 0>;
        t.doubles["yview"] = LastPositionIn<true, 1>;
        t.doubles["zview"] = LastPositionIn<true, 2>;
        t.doubles["xmin"] = ViewWindow<false, 0>;
        t.doubles["ymin"] = ViewWindow<false, 1>;
        t.doubles["xmax"] = ViewWindow<true, 0>;
        t.doubles["ymax"] = ViewWindow<true, 1>;
        t.doubles["xworld"] = LastPosition<false, 0>;
        t.doubles["yworld"] = LastPosition<false, 1>;
        t.doubles["zworld"] = LastPosition<false, 2>;
        t.doubles["xinput"] = LastPosition<true, 0>;
        t.doubles["yinput"] = LastPosition<true, 1>;
        t.doubles["zinput"] = LastPosition<true, 2>;
        // The template arguments are the part's setting id and the value type, so a plain setting
        // needs no getter of its own.
        t.doubles["depth"] = PartSetting<26, double>;
        t.doubles["userscale"] = PartSetting<150, double>;
        t.doubles["dimasp"] = PartSetting<33, double>;
        t.doubles["dimht"] = PartSetting<41, double>;
        t.doubles["dimslnt"] = PartSetting<49, double>;
        t.doubles["noteht"] = PartSetting<106, double>;
        t.doubles["txtasp"] = PartSetting<142, double>;
        t.doubles["noteline"] = PartSetting<111, double>;
        t.doubles["noteslnt"] = PartSetting<110, double>;
        // Uses its own getter, since PartSetting<102, double> would return the angle in radians.
        t.doubles["noteang"] = NoteAngle;
        t.doubles["scale"] = ViewScale;
        t.doubles["pi"] = Constant<&kPi>;
        t.doubles["pi05"] = Constant<&kPi05>;
        t.doubles["pi10"] = Constant<&kPi10>;
        t.doubles["pi15"] = Constant<&kPi15>;
        t.doubles["pi20"] = Constant<&kPi20>;
        t.doubles["error"] = ErrorVal;
        t.doubles["selpval"] = SelParameter;
        t.ints["color"] = PartSetting<15, int>;
        t.ints["pen"] = PartSetting<116, int>;
        t.ints["ltype"] = PartSetting<86, int>;
        t.ints["lwidth"] = PartSetting<87, int>;
        t.ints["level"] = ActiveLevel;
        t.ints["cplane"] = ActiveCPlane;
        t.ints["const"] = PartSetting<0, int>;
        t.ints["vwwld"] = PartSetting<158, int>;
        t.ints["units"] = PartSetting<147, int>;
        t.ints["dimfill"] = PartSetting<38, int>;
        t.ints["notefill"] = PartSetting<103, int>;
        t.ints["noteuln"] = PartSetting<113, int>;
        t.ints["dispview"] = DisplayViewNumber;
        t.ints["numvp"] = ViewportCount;
        t.ints["key"] = KeyVal;
        t.ints["nread"] = NumRead;
        t.ints["selsnum"] = Segment;
        t.ints["numdbl"] = NumDbl;
        t.ints["numint"] = NumInt;
        t.ints["numstr"] = NumStr;
        t.strings["dimfont"] = PartSetting<39, std::string>;
        t.strings["notefont"] = PartSetting<104, std::string>;
        t.strings["strdat"] = StrDat;
        t.strings["font"] = Font;
        t.doubles1["cplanemat"] = CPlaneMatrix;
        t.doubles1["dispviewmat"] = DisplayViewMatrix;
        t.doubles1["dbldat"] = DblDat;
        t.doubles1["matrix"] = EntityMatrix;
        t.doubles1["txtatt"] = ClassDouble<kTxtAtt>;
        t.doubles1["noteatt"] = ClassDouble<kNoteAtt>;
        t.doubles1["diminfo2"] = ClassDouble<kDimInfo2>;
        t.ints1["palr"] = Palette<0>;
        t.ints1["palg"] = Palette<8>;
        t.ints1["palb"] = Palette<16>;
        t.ints1["intdat"] = IntDat;
        t.ints1["entatt"] = EntAtt;
        t.ints1["diminfo1"] = ClassInt<kDimInfo1>;
        t.doubles2["ldrln"] = ClassLine<kLdrLn>;
        t.doubles2["witln"] = ClassLine<kWitLn>;
        t.doubles2["refln"] = ClassLine<kRefLn>;
        t.doubles2["refarc"] = ClassLine<kRefArc>;
        return t;
    }();
    return table;
}

// The key of a numbered value: the leading digits of a key that starts with one.
bool NumberedKey(const std::string& key, unsigned& n) {
    // A leading digit is enough: "12ab" is read as number 12. A named value must therefore not
    // start with a digit, or the plain reads would never reach it.
    if (key.empty() || key[0] < '0' || key[0] > '9') return false;
    unsigned long long v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') break;
        // Limiting v in every round, rather than after the loop, keeps the multiplication within
        // 64 bits however many digits follow.
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;  // far beyond any stored count: still 70
    }
    n = static_cast<unsigned>(v);
    return true;
}

// The lookup shared by text reads and indexed reads. It works on a copy because NormalizeName
// edits its argument, and forwards the indices and the value reference to the getter. A name
// without "@" and a name the map does not hold both answer 73.
template <typename Map, typename... Args>
int Call(const Map& map, const std::string& name, Args&&... args) {
    std::string key = name;
    if (!ZVMLSystemVars::NormalizeName(key)) return kBadName;
    const auto it = map.find(key);
    return it == map.end() ? kBadName : it->second(std::forward<Args>(args)...);
}

// Toward zero; values beyond the int range are clamped rather than undefined.
void Narrow(double d, double& out) {
    // Passes the value through, so ReadByName can serve double and int with the same code.
    out = d;
}
void Narrow(double d, int& out) {
    // The comparison d == d fails only for NaN, which becomes 0. Otherwise -2.7 gives -2 and 3e9
    // gives INT_MAX; the limits must be tested before the cast, which is undefined outside the int
    // range.
    out = d >= 2147483647.0 ? INT_MAX : d <= -2147483648.0 ? INT_MIN : d == d ? static_cast<int>(d) : 0;
}

// The numeric reads by name: one or two indices go to the index forms, "@" and digits to the
// numbered values, anything else to the plain map of the value's form.
template <typename T, typename Map>
int ReadByName(const std::string& name, T& value, const std::vector<int>* indices, const Map& plain) {
    // Cleared before any test, so a refused name leaves 0 and not the caller's old value.
    value = T();
    // The index count is judged before the name, so "@12" with one index is looked up in the
    // indexed map and answers 73 instead of reading numbered value 12.
    if (indices != nullptr && indices->size() == 1)
        return ZVMLSystemVars::GetValue(name, (*indices)[0], value);
    if (indices != nullptr && indices->size() == 2)
        return ZVMLSystemVars::GetValue(name, (*indices)[0], (*indices)[1], value);
    // Reached with three or more indices, which no getter takes.
    if (indices != nullptr && !indices->empty()) return kNoObject;
    std::string key = name;
    if (!ZVMLSystemVars::NormalizeName(key)) return kBadName;
    unsigned n = 0;
    if (NumberedKey(key, n)) {
        double d = 0.0;
        const int code = ZVMLSystemVars::GetNumberedValue(n, d);
        if (code == kDone) Narrow(d, value);
        return code;
    }
    const auto it = plain.find(key);
    return it == plain.end() ? kBadName : it->second(value);
}

}  // namespace

// The checked read: a number that is not held answers 70 and leaves value alone.
int ZVMLSystemVars::GetNumberedValue(unsigned n, double& value) {
    if (!ZVNumberedValues::Has(n)) return kOutOfRange;
    value = ZVNumberedValues::Get(n);
    return kDone;
}

void ZVMLSystemVars::SetNumberedValues(const std::vector<double>& values) {
    ZVNumberedValues::SetFirst(values);
}

// Asking for the table fills it now, so the first read does not have to.
void ZVMLSystemVars::BuildTable() {
    (void)TheTable();
}

// "@XMIN" becomes "xmin", while a lone "@" or a name without it is refused unchanged. Only A to Z
// are folded, independent of the locale; other bytes stay as they are.
bool ZVMLSystemVars::NormalizeName(std::string& name) {
    if (name.size() < 2 || name[0] != '@') return false;
    name.erase(0, 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return true;
}

// The type of value picks the map and no other map is tried: "@color" is registered as an int, so
// reading it into a double answers 73.
int ZVMLSystemVars::GetValue(const std::string& name, double& value, const std::vector<int>* indices) {
    return ReadByName(name, value, indices, TheTable().doubles);
}

int ZVMLSystemVars::GetValue(const std::string& name, int& value, const std::vector<int>* indices) {
    return ReadByName(name, value, indices, TheTable().ints);
}

int ZVMLSystemVars::GetValue(const std::string& name, std::string& value, const std::vector<int>* indices) {
    value.clear();
    if (indices != nullptr && !indices->empty()) return kNotApplicable;
    // Numbered values have no text form: "@5" is looked up like any other name and answers 73.
    return Call(TheTable().strings, name, value);
}

// Also the path ReadByName takes once it has unpacked a single index. The index is not checked
// here; each getter applies its own limits.
int ZVMLSystemVars::GetValue(const std::string& name, int i, double& value) {
    value = 0.0;
    return Call(TheTable().doubles1, name, i, value);
}

int ZVMLSystemVars::GetValue(const std::string& name, int i, int& value) {
    value = 0;
    return Call(TheTable().ints1, name, i, value);
}

int ZVMLSystemVars::GetValue(const std::string& name, int i, int j, double& value) {
    value = 0.0;
    return Call(TheTable().doubles2, name, i, j, value);
}

int ZVMLSystemVars::GetValue(const std::string& name, int i, int j, int& value) {
    value = 0;
    return Call(TheTable().ints2, name, i, j, value);
}

// This default and the five below report that the part has no such value, which the matching
// getters turn into 29.
bool ZVMLSystemVars::Part::CursorPosition(ZVCoord&) const {
    return false;
}
bool ZVMLSystemVars::Part::WorldToCPlane(ZVCoord&) const {
    return false;
}
bool ZVMLSystemVars::Part::FirstViewFromWorld(ZVCoord&) const {
    return false;
}
bool ZVMLSystemVars::Part::FirstViewWindow(ZVCoord&, ZVCoord&) const {
    return false;
}
bool ZVMLSystemVars::Part::FirstViewDisplayView(int&) const {
    return false;
}
bool ZVMLSystemVars::Part::ViewportCount(int&) const {
    return false;
}

int ZVMLSystemVars::Part::EntityValue(const char*, const ZVEntity&, int, double&) const {
    return kNoObject;
}
int ZVMLSystemVars::Part::EntityValue(const char*, const ZVEntity&, int, int&) const {
    return kNoObject;
}
int ZVMLSystemVars::Part::EntityValue(const char*, const ZVEntity&, int, int, double&) const {
    return kDone;
}
// With this default "@strdat" and "@font" read as empty and "@numstr" as 0, all reported as done.
bool ZVMLSystemVars::Part::EntityValue(const char*, const ZVEntity&, std::string&) const {
    return false;
}

// Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so the default is the identity.
void ZVMLSystemVars::Part::DisplayViewMatrix(double (&values)[16]) const {
    for (int k = 0; k < 16; ++k) values[k] = k % 5 == 0 ? 1.0 : 0.0;
}

// The initialiser saves the current part before the body replaces it, so scopes nest and ending an
// inner one brings the outer part back. Scopes must end in reverse order of their creation, and
// the part must outlive its scope, since only the pointer is kept. A null part hides the outer one
// for the duration.
ZVMLSystemVars::PartScope::PartScope(const Part* part) : previous_(CurrentPart()) {
    CurrentPart() = part;
}
ZVMLSystemVars::PartScope::~PartScope() {
    CurrentPart() = previous_;
}

// Holding an entity hides the SetDblDat list without clearing it: "@dbldat" and "@numdbl" then
// read the entity.
void ZVMLSystemVars::SetLastEntity(const zv_ptr<ZVEntity>& entity) {
    Regs().lastEntity = entity;
}
void ZVMLSystemVars::GetLastEntity(zv_ptr<ZVEntity>& entity) {
    entity = Regs().lastEntity;
}
void ZVMLSystemVars::SetErrorVal(double value) {
    Regs().error = value;
}
void ZVMLSystemVars::SetKeyVal(int value) {
    Regs().key = value;
}
void ZVMLSystemVars::SetNumRead(int value) {
    Regs().numRead = value;
}
void ZVMLSystemVars::SetSegment(int value) {
    Regs().segment = value;
}
void ZVMLSystemVars::SetParameter(double value) {
    Regs().parameter = value;
}

// The caller supplies both forms, so input must belong to the same point as world. The position
// flag is never cleared, so later reads keep answering with the latest point.
void ZVMLSystemVars::SetLastPosition(const ZVCoord& world, const ZVCoord& input) {
    Regs().position = true;
    Regs().world = world;
    Regs().input = input;
}

void ZVMLSystemVars::SetDblDat(int count, const double* values) {
    Registers& r = Regs();
    // A null pointer or a count of zero or less makes an empty range, which just clears the list.
    r.data.assign(values, values + (values != nullptr && count > 0 ? count : 0));
    // The getters prefer an entity, so it must be dropped for the new list to be seen.
    r.lastEntity = zv_ptr<ZVEntity>();
}

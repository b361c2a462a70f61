// ZVMLInterpreter's run: geometric tolerances as their export writes them. GEOTOL makes the
// tolerance with its rows, SETGEOTOL gives the settings of the whole symbol, SETGEOTOLFRAME and
// SETGEOTOLFRAMEDATUM fill a row and its datum compartments, SETGEOTOLLEADERS the leader layout and
// ADDGEOTOLLDR adds a leader from a location. Every field is read and checked before the
// tolerance changes, so a refused statement leaves it as it was.
//
// Datum letters replay as letters: the datum symbols a row was tied to are not part of the export.
//
// The feature control frame command records a shorter form of the same statements: GEOTOL with
// the symbol's position in its sixth field, SETGEOTOL with only the standard, the flags and the
// between texts, SETGEOTOLFRAME without the reciprocity flag, the datum letters one field earlier,
// and ADDGEOTOLLDR from a picked entity as well as from a location.
#include "core/ZVMath.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

namespace {

constexpr int kMaxRows = 3;
constexpr int kMaxDatums = 3;

}  // namespace

ZVGeoTol* ZVMLInterpreter::Run::GeoTolArg(std::size_t i) {
    auto* handle = HandleVar<ZVMLEntityVar>(i, "an HENTITY");
    auto* tolerance = dynamic_cast<ZVGeoTol*>(zv_ptr<ZVEntity>(handle->GetEntity()).get());
    if (!tolerance) Fail(Which(i) + ": " + Name(i) + " refers to no geometric tolerance");
    return tolerance;
}

int ZVMLInterpreter::Run::IntIn(std::size_t i, int least, int most, const char* what) {
    const int v = Int(i);
    if (v < least || v > most)
        Fail(Which(i) + ": " + what + " " + std::to_string(least) + " to " + std::to_string(most) +
             " expected");
    return v;
}

// GEOTOL handle, rows, , , , position, 9, level: a tolerance of empty rows, with the part's text
// settings; without a level on the active level. Without a position it stands in the frame of the
// last MATRIXA (the export's form); with one in the active construction plane with its base at a
// copy of the location (the command's form).
void ZVMLInterpreter::Run::DoGeoTol(std::string_view text) {
    ReadArgs(text, 2, 8);
    auto* handle = HandleVar<ZVMLEntityVar>(0, "an HENTITY");
    const int rows = IntIn(1, 0, kMaxRows, "a number of rows");
    for (std::size_t k = 2; k < 5; ++k)
        if (Given(k)) Fail(Which(k) + ": leaders and locations come with ADDGEOTOLLDR; leave it empty");
    ZVLevel* level = MarkedLevel(6);
    ZVLocation* at = Given(5) ? CopiedLocation(5) : nullptr;
    ZVTextAttrib a;
    doc_.HandleTextAttrib(a, nullptr, true);
    const ZVMatrix frame = at ? CPlane() : placement_;
    auto* tolerance = doc_.GetGDoc().create<ZVGeoTol>(nullptr, a, 0.0, 0.0, frame, nullptr);
    for (int k = 0; k < rows; ++k) (void)tolerance->AddFrame(FeatureControlFrame(), -1);
    if (at) {
        ZVCoord p;
        (void)at->GetCoord(p);
        tolerance->MoveBase(frame, p);
        (void)tolerance->SetBaseLoc(at);
    }
    PlaceInGroup(tolerance, level, 0, 0);
    handle->SetEntity(last_);
}

// SETGEOTOL handle, rows, standard, boundary, all around, single, between from, between to,
// colour, pen, height, aspect, witness gap, arrow gap, "font". The command writes the first eight
// fields only (the rows left empty, a between label without its pair as `single`); the text
// settings then stay the part's.
void ZVMLInterpreter::Run::DoSetGeoTol(std::string_view text) {
    ReadArgs(text, 8, 15);
    const bool full = args_.size() > 8;
    if (full && args_.size() != 15)
        Fail(std::string("SETGEOTOL needs 8 or 15 arguments, not ") + std::to_string(args_.size()));
    ZVGeoTol* tolerance = GeoTolArg(0);
    if ((full || Given(1)) && Int(1) != static_cast<int>(tolerance->GetNumFrames()))
        Fail(Which(1) + ": the tolerance has " + std::to_string(tolerance->GetNumFrames()) + " rows");
    const int standard = IntIn(2, 0, 2, "a drafting standard");
    const bool boundary = IntIn(3, 0, 1, "a boundary flag") != 0;
    const bool allAround = IntIn(4, 0, 1, "an all-around flag") != 0;
    if (Given(5) && (Given(6) || Given(7)))
        Fail(Which(5) + ": a single between label goes without a pair; leave it empty");
    std::string from = Given(6) ? Text(6) : std::string();
    const std::string to = Given(7) ? Text(7) : std::string();
    if (Given(5)) from = Text(5);
    if (!full) {
        tolerance->SetStandard(static_cast<unsigned char>(standard));
        tolerance->SetAllAround(allAround);
        tolerance->SetBetween(from.c_str(), to.c_str());
        tolerance->SetBoundary(boundary);
        return;
    }
    const ZVEntityAttrib e = Attributes(Int(8), 1, Int(9), 1);
    const double height = Number(10), aspect = Number(11), witnessGap = Number(12), arrowGap = Number(13);
    if (!(height > 0)) Fail(Which(10) + ": the text height must be positive");
    if (!(aspect > 0)) Fail(Which(11) + ": the text aspect must be positive");
    if (!std::isfinite(witnessGap)) Fail(Which(12) + ": the witness gap must be a number");
    if (!std::isfinite(arrowGap)) Fail(Which(13) + ": the arrow gap must be a number");
    const std::string font = Text(14);

    tolerance->SetAttrib(e);
    tolerance->SetFont(font.c_str());
    tolerance->SetHeight(height);
    tolerance->SetAspect(aspect);
    tolerance->SetArrowHeight(height);
    tolerance->SetWitnessGap(witnessGap);
    tolerance->SetArrowGap(arrowGap);
    tolerance->SetStandard(static_cast<unsigned char>(standard));
    tolerance->SetAllAround(allAround);
    tolerance->SetBetween(from.c_str(), to.c_str());
    tolerance->SetBoundary(boundary);
}

// SETGEOTOLFRAME handle, row, frame type, symbol, modifier, "tolerance", material condition,
// "maximum", projected, "projected value", statistical, free state, tangent plane, envelope,
// reciprocity: row `row` (from 1) anew, without datum compartments. An empty text is an empty
// value; the command leaves the reciprocity out (off).
void ZVMLInterpreter::Run::DoSetGeoTolFrame(std::string_view text) {
    ReadArgs(text, 14, 15);
    ZVGeoTol* tolerance = GeoTolArg(0);
    const int rows = static_cast<int>(tolerance->GetNumFrames());
    const int row = Int(1);
    if (row < 1 || row > rows)
        Fail(Which(1) + ": the tolerance has no row " + std::to_string(row) + " (it has " +
             std::to_string(rows) + ")");
    const int type = IntIn(2, 0, 5, "a frame type");
    const int symbol = Int(3);
    if (symbol != 0 && (symbol < 33 || symbol > 46))
        Fail(Which(3) + ": a characteristic symbol 33 to 46 expected");
    const int modifier = IntIn(4, 0, 5, "a tolerance modifier");
    const std::string value = Given(5) ? Text(5) : std::string();
    const int condition = Int(6);
    if (condition != 0 && (condition < 24 || condition > 26))
        Fail(Which(6) + ": a material condition 0 or 24 to 26 expected");
    const std::string maximum = Given(7) ? Text(7) : std::string();
    const bool projected = IntIn(8, 0, 1, "a projected flag") != 0;
    const std::string projectedValue = Given(9) ? Text(9) : std::string();
    bool flags[5] = {};
    for (std::size_t k = 0; k < 5; ++k)
        if (k < 4 || Given(10 + k)) flags[k] = IntIn(10 + k, 0, 1, "a flag") != 0;

    FeatureControlFrame frame(static_cast<unsigned char>(type), static_cast<ZVSSymbolType>(symbol),
                              static_cast<ZVSSymbolType>(modifier), value.c_str(),
                              static_cast<ZVSSymbolType>(condition), projected, flags[0], flags[1], flags[2],
                              flags[3], flags[4]);
    frame.SetMaximum(maximum);
    frame.SetProjectedValue(projectedValue);
    (void)tolerance->SetFrame(frame, static_cast<unsigned>(row - 1));
}

// SETGEOTOLFRAMEDATUM handle, row, compartment, , "first letter", condition, , "second letter",
// condition: compartment `compartment` (from 1) of the row, replaced or appended after the last.
// Each letter is read from whichever of its two fields is given: the export writes it in the
// second, the command in the first.
void ZVMLInterpreter::Run::DoSetGeoTolFrameDatum(std::string_view text) {
    ReadArgs(text, 9, 9);
    ZVGeoTol* tolerance = GeoTolArg(0);
    const int rows = static_cast<int>(tolerance->GetNumFrames());
    const int row = Int(1);
    if (row < 1 || row > rows)
        Fail(Which(1) + ": the tolerance has no row " + std::to_string(row) + " (it has " +
             std::to_string(rows) + ")");
    FeatureControlFrame frame;
    (void)tolerance->GetFrame(frame, static_cast<unsigned>(row - 1));
    const int count = static_cast<int>(frame.GetNumDatums());
    const int index = Int(2);
    if (index < 1 || index > kMaxDatums || index > count + 1)
        Fail(Which(2) + ": compartment 1 to " + std::to_string(std::min(count + 1, kMaxDatums)) +
             " expected");
    const auto letter = [this](std::size_t k) {
        if (Given(k) && Given(k + 1)) Fail(Which(k + 1) + ": the letter is given twice; leave one empty");
        return Given(k) ? Text(k) : Given(k + 1) ? Text(k + 1) : std::string();
    };
    const std::string first = letter(3);
    if (first.empty()) Fail(Which(4) + ": a datum letter expected");
    const int firstCondition = Int(5);
    const std::string second = letter(6);
    const int secondCondition = Int(8);
    for (const auto& [k, c] :
         {std::pair{std::size_t{5}, firstCondition}, std::pair{std::size_t{8}, secondCondition}})
        if (c != 0 && (c < 24 || c > 26)) Fail(Which(k) + ": a material condition 0 or 24 to 26 expected");

    const DatumRef ref(nullptr, first.c_str(), static_cast<ZVSSymbolType>(firstCondition), nullptr,
                       second.empty() ? nullptr : second.c_str(),
                       static_cast<ZVSSymbolType>(secondCondition));
    if (index <= count)
        (void)frame.SetDatum(ref, static_cast<unsigned>(index - 1));
    else
        (void)frame.AddDatum(ref, -1);
    (void)tolerance->SetFrame(frame, static_cast<unsigned>(row - 1));
}

// SETGEOTOLLEADERS handle, leader type, orientation, arrow direction. The orientation is the
// stacking side (0 to 4) for type 3, else 0 to 2.
void ZVMLInterpreter::Run::DoSetGeoTolLeaders(std::string_view text) {
    ReadArgs(text, 2, 4);
    ZVGeoTol* tolerance = GeoTolArg(0);
    const int type = IntIn(1, 0, 7, "a leader type");
    if (type == 2) Fail(Which(1) + ": leader type 2 is not used");
    const int orientation = Given(2) ? IntIn(2, 0, type == 3 ? 4 : 2, "an orientation") : 0;
    const int direction = Given(3) ? IntIn(3, 0, 2, "an arrow direction") : 0;
    (void)tolerance->SetLeaderType(static_cast<unsigned char>(type));
    if (type == 3)
        tolerance->SetStackingAlign(static_cast<unsigned char>(orientation));
    else
        tolerance->SetOrientation(static_cast<unsigned char>(orientation));
    tolerance->SetArrowDirection(static_cast<unsigned char>(direction));
}

// ADDGEOTOLLDR handle, location or entity: a further leader from the location, or from the entity
// (an arc) picked as the handle names it; the leaders are laid out again.
void ZVMLInterpreter::Run::DoAddGeoTolLdr(std::string_view text) {
    ReadArgs(text, 2, 2);
    ZVGeoTol* tolerance = GeoTolArg(0);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(Name(1), var, &doc_, ZVMLVars::kLookUp) == 0 && dynamic_cast<ZVMLEntityVar*>(var)) {
        const zv_ptr<ZVEntity> entity = EntityArg(1);
        if (entity.get() == tolerance) Fail(Which(1) + ": a tolerance cannot lead to itself");
        tolerance->AppendLocation(doc_.GetGDoc().create<ZVEntityLoc>(entity, nullptr, nullptr));
        tolerance->BuildLeaders();
        return;
    }
    auto* handle = HandleVar<ZVMLLocationVar>(1, "an HLOCATION or an HENTITY");
    auto* location = dynamic_cast<ZVLocation*>(handle->GetLocation());
    if (!location) Fail(Which(1) + ": " + Name(1) + " refers to no location");
    if (location->Parent() && location->Parent() != tolerance)
        Fail(Which(1) + ": the location of " + Name(1) + " belongs to another object");
    tolerance->AppendLocation(location);
    tolerance->BuildLeaders();
}

// SETGEOTOLREFARC handle, values: the circle of the circular layout (centre x, y, radius, start and
// end angle in degrees, a DOUBLE array of 5); its three leaders are laid out across it.
void ZVMLInterpreter::Run::DoSetGeoTolRefArc(std::string_view text) {
    ReadArgs(text, 2, 2);
    ZVGeoTol* tolerance = GeoTolArg(0);
    const std::vector<double>& v = Doubles(1);
    if (v.size() != 5)
        Fail(Which(1) + ": 5 arc values expected, the array holds " + std::to_string(v.size()));
    for (const double x : v)
        if (!std::isfinite(x)) Fail(Which(1) + ": the arc values must be numbers");
    if (!(v[2] > 0)) Fail(Which(1) + ": the radius must be positive");
    if (tolerance->GetLeaderType() != 7)
        Fail(Which(0) + ": the tolerance's leaders are not circular (type 7)");
    const ZVCoord centre(v[0], v[1], 0.0);
    tolerance->SetCircularLeaders(centre, v[2]);
    const double rad = ZVMath::PI / 180.0;
    const double start = ZVMath::Normalize(v[3] * rad);
    double sweep = ZVMath::Normalize(v[4] * rad - start);
    if (sweep == 0.0) sweep = ZVMath::PI2_0;
    if (std::fabs(sweep - ZVMath::PI2_0) > 1e-12 || start != 0.0)
        tolerance->SetRefArc(ZVRefArc(centre, v[2], start, sweep));
}

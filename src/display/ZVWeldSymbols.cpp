/*
 * Builds a library of weld symbols in a graphics database and reads them back as a height or as
 * strokes. Build walks the name table, gives each name an alias to its own segment and, while that
 * segment is open, has Draw choose a shape by name; the small helpers then insert lines, arcs and
 * polygons. Height and Strokes find the same segment by its path, so they have something to answer
 * only once Build has run on that database. The drawn symbols live in the database, and the code
 * here keeps no state of its own.
 */
#include "display/ZVWeldSymbols.h"

#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::initializer_list<std::pair<double, double>>;

// The usual symbol stands 0.2 high and about as wide; the line runs from -0.5 to 0.5.
constexpr double kH = 0.2;

void Poly(ZVGraphicsDB& db, Points pts, double dx = 0) {
    std::vector<ZVGPoint> out;
    for (const auto& [x, y] : pts) out.push_back(ZVGPoint::FromDoubles(dx + x, y, 0));
    db.InsertPolyline(out);
}

void Line(ZVGraphicsDB& db, double x1, double y1, double x2, double y2) {
    db.InsertLine(x1, y1, 0, x2, y2, 0);
}

// The second point lies on the arc between its ends and so fixes both the radius and the side to
// which it bulges.
void Arc(ZVGraphicsDB& db, double x1, double y1, double xm, double ym, double x2, double y2) {
    db.InsertCircularArc(ZVGPoint::FromDoubles(x1, y1, 0), ZVGPoint::FromDoubles(xm, ym, 0),
                         ZVGPoint::FromDoubles(x2, y2, 0));
}

// A circle as two half arcs: lines, so that it shows as a ring in the welding symbol's text segment,
// where a circle geometry (an area) would be filled as a face.
void Circle(ZVGraphicsDB& db, double cx, double cy, double r) {
    // Three points cannot fix a circle when the first and last coincide, hence two halves: right
    // to left over the top, then back underneath.
    Arc(db, cx + r, cy, cx, cy + r, cx - r, cy);
    Arc(db, cx - r, cy, cx, cy - r, cx + r, cy);
}

// An arc from (x1, y1) to (x2, y2) bowing by `bow` to the left of its chord.
void Bow(ZVGraphicsDB& db, double x1, double y1, double x2, double y2, double bow) {
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const double len = std::hypot(x2 - x1, y2 - y1);
    // (-(y2 - y1), x2 - x1) / len is the unit normal to the left of the chord. From (0, 0) to (1,
    // 0) with a bow of 0.1 the middle point is (0.5, 0.1). The ends must differ, since len is a
    // divisor; swapping them turns the bulge to the other side.
    Arc(db, x1, y1, mx - bow * (y2 - y1) / len, my + bow * (x2 - x1) / len, x2, y2);
}

// The groove symbols; `gap` is the root opening between the two members (wider with a spacer).
void SquareGroove(ZVGraphicsDB& db, double gap) {
    Line(db, -gap / 2, 0, -gap / 2, kH);
    Line(db, gap / 2, 0, gap / 2, kH);
}

void VGroove(ZVGraphicsDB& db, double gap) {
    // A run of 0.115 over a height of 0.2 leans each flank about 30 degrees, so the V opens to
    // about 60. With a gap of 0 both flanks start at the origin.
    Line(db, -gap / 2, 0, -gap / 2 - 0.115, kH);
    Line(db, gap / 2, 0, gap / 2 + 0.115, kH);
}

void BevelGroove(ZVGraphicsDB& db, double gap) {
    // Only the right member leans outwards, so both are moved 0.04 to the left to keep the symbol
    // near x = 0: with no gap it spans -0.04 to 0.075.
    Line(db, -gap / 2 - 0.04, 0, -gap / 2 - 0.04, kH);
    Line(db, gap / 2 - 0.04, 0, gap / 2 - 0.04 + 0.115, kH);
}

void UGroove(ZVGraphicsDB& db, double gap) {
    // The stems end at 0.08 and cy lies r above that, so each corner is a quarter circle about
    // (-gap/2, cy) or (gap/2, cy) that meets its stem at 0.08 and its upper wall at 0.15.
    const double r = 0.07, cy = 0.08 + r;
    for (double side : {-1.0, 1.0}) Line(db, side * gap / 2, 0, side * gap / 2, 0.08);
    // Without a gap the two stems coincide and this floor would have no length.
    if (gap > 0) Line(db, -gap / 2, 0.08, gap / 2, 0.08);
    Arc(db, -gap / 2 - r, cy, -gap / 2 - r * std::sqrt(0.5), cy - r * std::sqrt(0.5), -gap / 2, 0.08);
    Arc(db, gap / 2, 0.08, gap / 2 + r * std::sqrt(0.5), cy - r * std::sqrt(0.5), gap / 2 + r, cy);
    Line(db, -gap / 2 - r, cy, -gap / 2 - r, kH + 0.02);
    Line(db, gap / 2 + r, cy, gap / 2 + r, kH + 0.02);
}

void JGroove(ZVGraphicsDB& db, double gap) {
    const double x0 = -gap / 2 - 0.04, r = 0.08;
    Line(db, x0, 0, x0, kH + 0.02);
    const double x1 = gap / 2 - 0.04;
    Line(db, x1, 0, x1, 0.08);
    Arc(db, x1, 0.08, x1 + r * (1 - std::sqrt(0.5)), 0.08 + r * (1 - std::sqrt(0.5)), x1 + r, 0.08 + r);
    Line(db, x1 + r, 0.08 + r, x1 + r, kH + 0.02);
}

// Flare grooves: the rounded members bow towards each other; the other standards' forms stand on
// a short straight root.
void FlareV(ZVGraphicsDB& db, double gap, bool root) {
    const double y0 = root ? 0.05 : 0.0;
    if (root) {
        Line(db, -gap / 2, 0, -gap / 2, y0);
        Line(db, gap / 2, 0, gap / 2, y0);
    }
    // The left curve is drawn downwards and the right one upwards, because Bow bulges to the left
    // of its direction: this way both bulge towards x = 0.
    Bow(db, -gap / 2 - 0.12, kH, -gap / 2, y0, 0.04);
    Bow(db, gap / 2, y0, gap / 2 + 0.12, kH, 0.04);
}

void FlareBevel(ZVGraphicsDB& db, double gap, bool root) {
    const double y0 = root ? 0.05 : 0.0;
    Line(db, -gap / 2 - 0.04, 0, -gap / 2 - 0.04, kH);
    if (root) Line(db, gap / 2 - 0.04, 0, gap / 2 - 0.04, y0);
    Bow(db, gap / 2 - 0.04, y0, gap / 2 + 0.08, kH, 0.04);
}

// Takes the name without its leading '?' and inserts into the segment the caller has open. A name
// that matches no branch draws nothing.
void Draw(ZVGraphicsDB& db, const std::string& name) {
    constexpr double kGap = 0.03, kSpaced = 0.12;
    const bool spaced = name.ends_with("Spaced");
    const double gap = spaced ? kSpaced : kGap;
    // The prefix tests catch the plain and the spaced form together, and the suffix only selects
    // the gap. A plain square groove still needs 0.06, since at 0 its two uprights would fall on
    // one another, whereas the V, bevel, U and J forms may close up to 0.
    if (name.starts_with("WeldANSISquareGroove")) return SquareGroove(db, spaced ? kSpaced : 0.06);
    if (name.starts_with("WeldANSIVGroove")) return VGroove(db, spaced ? kSpaced : 0.0);
    if (name.starts_with("WeldANSIBevelGroove")) return BevelGroove(db, spaced ? kSpaced : 0.0);
    if (name.starts_with("WeldANSIUGroove")) return UGroove(db, spaced ? kSpaced : 0.0);
    if (name.starts_with("WeldANSIJGroove")) return JGroove(db, spaced ? kSpaced : 0.0);
    if (name.starts_with("WeldANSIFlareVGroove")) return FlareV(db, gap, false);
    if (name.starts_with("WeldISOFlareVGroove")) return FlareV(db, gap, true);
    if (name.starts_with("WeldANSIFlareBevelGroove")) return FlareBevel(db, gap, false);
    if (name.starts_with("WeldISOFlareBevelGroove")) return FlareBevel(db, gap, true);
    if (name == "WeldANSIScarf") {  // two parallel slanted lines
        Line(db, -0.08, 0, 0.0, kH);
        Line(db, -0.02, 0, 0.06, kH);
    } else if (name == "WeldANSIFillet") {  // the leg on the left, the face falling to the right
        // Left open at the bottom, where the reference line on y = 0 closes the triangle.
        Poly(db, {{-0.1, 0}, {-0.1, kH}, {0.1, 0}});
    } else if (name == "WeldANSIPlugSlot") {
        Poly(db, {{-0.1, 0}, {-0.1, 0.12}, {0.1, 0.12}, {0.1, 0}});
    } else if (name == "WeldANSIStud") {  // a circle crossed by an X
        // The centre is at height r, so the circle rests on the line. d is r at 45 degrees (about
        // 0.071), which puts the four ends of the X exactly on the circle.
        const double r = 0.1, d = r * std::sqrt(0.5);
        Circle(db, 0, r, r);
        Line(db, -d, r - d, d, r + d);
        Line(db, -d, r + d, d, r - d);
    } else if (name == "WeldANSISpot") {
        Circle(db, 0, 0.1, 0.1);
    } else if (name == "WeldANSISeam") {  // a circle with two lines through it
        Circle(db, 0, 0.1, 0.1);
        // The lines reach 0.15 to each side and the circle only 0.1, so their ends stick out.
        Line(db, -0.15, 0.07, 0.15, 0.07);
        Line(db, -0.15, 0.13, 0.15, 0.13);
    } else if (name == "WeldANSIBacking") {
        Arc(db, -0.1, 0, 0, 0.1, 0.1, 0);
    } else if (name == "WeldANSISurfacing") {  // two small bows side by side
        Arc(db, -0.1, 0, -0.05, 0.05, 0, 0);
        Arc(db, 0, 0, 0.05, 0.05, 0.1, 0);
    } else if (name == "WeldANSIFlangeEdge") {  // both members turned up and outwards
        for (double s : {-1.0, 1.0}) {
            Line(db, s * 0.03, 0, s * 0.03, 0.1);
            // A quarter circle about (s * 0.13, 0.1) with radius 0.1: it leaves the upright
            // vertically at 0.1 and ends level at kH. The factor s mirrors it for the other
            // member.
            Arc(db, s * 0.03, 0.1, s * (0.03 + 0.1 * (1 - std::sqrt(0.5))), 0.1 + 0.1 * std::sqrt(0.5),
                s * 0.13, kH);
        }
    } else if (name == "WeldANSICornerFlange") {
        Line(db, -0.03, 0, -0.03, kH);
        Line(db, 0.03, 0, 0.03, 0.1);
        Arc(db, 0.03, 0.1, 0.03 + 0.1 * (1 - std::sqrt(0.5)), 0.1 + 0.1 * std::sqrt(0.5), 0.13, kH);
    } else if (name == "WeldISOFoldedJoint") {  // two hooked sheets folded into each other
        // The second hook is the first one turned half a turn about (0, 0.1), so (-0.12, 0.16)
        // becomes (0.12, 0.04). Change both together.
        Poly(db, {{-0.12, 0.16}, {0.08, 0.16}, {0.08, 0.08}, {-0.04, 0.08}});
        Poly(db, {{0.12, 0.04}, {-0.08, 0.04}, {-0.08, 0.12}, {0.04, 0.12}});
    } else if (name == "WeldISOBevelButt") {  // steep flank bevel
        Line(db, -0.03, 0, -0.03, kH);
        // A run of 0.05 over 0.2 is about 14 degrees from upright, against about 30 for the ANSI
        // bevel.
        Line(db, 0.0, 0, 0.05, kH);
    } else if (name == "WeldISOVButt") {  // steep flank V
        Line(db, -0.015, 0, -0.065, kH);
        Line(db, 0.015, 0, 0.065, kH);
    } else if (name == "WeldDINFlankVButt") {  // a V whose flanks end in short shoulders
        Poly(db, {{-0.14, kH}, {-0.08, kH}, {-0.015, 0}});
        Poly(db, {{0.14, kH}, {0.08, kH}, {0.015, 0}});
    } else if (name == "WeldDINFlankBevelButt") {
        Line(db, -0.03, 0, -0.03, kH);
        Poly(db, {{0.0, 0}, {0.065, kH}, {0.13, kH}});
    } else if (name == "WeldISOInclinedJoint") {  // two parallel lines leaning across the line
        Line(db, -0.1, 0, 0.0, kH);
        Line(db, -0.04, 0, 0.06, kH);
        Line(db, -0.1, 0, -0.04, 0);
    } else if (name == "WeldDINEdge") {  // an edge weld: two members side by side, closed on top
        Poly(db, {{-0.05, 0}, {-0.05, kH}, {0.05, kH}, {0.05, 0}});
        Line(db, 0, 0, 0, kH);
    } else if (name == "WeldDINSurfaceJoint") {  // two sheets lying flat, one on the other
        Poly(db, {{-0.15, 0.05}, {0.15, 0.05}});
        Poly(db, {{-0.15, 0.12}, {0.15, 0.12}});
        Line(db, 0, 0.05, 0, 0.12);
    } else if (name == "WeldMeltThru") {  // a filled bead standing on the line
        std::vector<ZVGPoint> bead;
        for (int i = 0; i <= 12; ++i) {
            // The minus on the cosine runs the points from left to right over the top: i = 0 gives
            // (-0.08, 0), i = 6 gives (0, 0.08), i = 12 ends at (0.08, 0). The polygon's closing
            // edge lies on the line.
            const double a = M_PI * i / 12;
            bead.push_back(ZVGPoint::FromDoubles(-0.08 * std::cos(a), 0.08 * std::sin(a), 0));
        }
        db.InsertPolygon(bead);
    } else if (name == "WeldConCaveVex") {  // a shallow arc bowing upwards: the convex contour
        Arc(db, -0.15, 0, 0, 0.04, 0.15, 0);
    } else if (name == "WeldNotch1") {
        Poly(db, {{-0.05, 0.06}, {0, 0}, {0.05, 0.06}});
    } else if (name == "WeldNotch2") {
        // A half circle about (0, 0.05) with radius 0.04, so its lowest point stays 0.01 above the
        // line; the two short lines extend it into a U.
        Arc(db, -0.04, 0.05, 0, 0.01, 0.04, 0.05);
        Line(db, -0.04, 0.05, -0.04, 0.07);
        Line(db, 0.04, 0.05, 0.04, 0.07);
    }
}

// Each entry, less its '?', must match a test in Draw; otherwise it gets an alias and an empty
// segment. The nullptr ends the loop in Build and must stay last.
constexpr const char* kNames[] = {
    "?WeldANSISquareGroove",
    "?WeldANSISquareGrooveSpaced",
    "?WeldANSIScarf",
    "?WeldANSIVGroove",
    "?WeldANSIVGrooveSpaced",
    "?WeldANSIBevelGroove",
    "?WeldANSIBevelGrooveSpaced",
    "?WeldANSIUGroove",
    "?WeldANSIUGrooveSpaced",
    "?WeldANSIJGroove",
    "?WeldANSIJGrooveSpaced",
    "?WeldANSIFlareVGroove",
    "?WeldANSIFlareVGrooveSpaced",
    "?WeldISOFlareVGroove",
    "?WeldISOFlareVGrooveSpaced",
    "?WeldANSIFlareBevelGroove",
    "?WeldANSIFlareBevelGrooveSpaced",
    "?WeldISOFlareBevelGroove",
    "?WeldISOFlareBevelGrooveSpaced",
    "?WeldANSIFillet",
    "?WeldANSIPlugSlot",
    "?WeldANSIStud",
    "?WeldANSISpot",
    "?WeldANSISeam",
    "?WeldANSIBacking",
    "?WeldANSISurfacing",
    "?WeldANSIFlangeEdge",
    "?WeldANSICornerFlange",
    "?WeldISOFoldedJoint",
    "?WeldISOBevelButt",
    "?WeldISOVButt",
    "?WeldDINFlankVButt",
    "?WeldDINFlankBevelButt",
    "?WeldISOInclinedJoint",
    "?WeldDINEdge",
    "?WeldDINSurfaceJoint",
    "?WeldMeltThru",
    "?WeldConCaveVex",
    "?WeldNotch1",
    "?WeldNotch2",
    nullptr,
};

constexpr const char* kLibrary = "/include library/weld";

// Drops the first character, so "?WeldNotch1" gives "/include library/weld/WeldNotch1". The alias
// must not be null or empty; Height and Strokes check for the '?' before calling.
std::string PathOf(const char* alias) {
    return std::string(kLibrary) + "/" + (alias + 1);
}

}  // namespace

const char* const* ZVWeldSymbols::Names() {
    return kNames;
}

void ZVWeldSymbols::Build(ZVGraphicsDB& db) {
    for (const char* const* n = kNames; *n; ++n) {
        const std::string path = PathOf(*n);
        // Defined before the test for existing geometry, so a symbol that is already drawn gets
        // its alias too.
        db.DefineAlias(*n, path);
        ZVOpenSegment seg(path.c_str());
        // Without this test a second run would insert the same strokes again on top of the first.
        // The segment object goes out of scope at the end of each pass, also on this continue.
        if (!db.ShowContents(seg.Key(), "geometry").empty()) continue;
        Draw(db, *n + 1);
    }
}

std::optional<double> ZVWeldSymbols::Height(const ZVGraphicsDB& db, const char* name) {
    if (!name || name[0] != '?') return std::nullopt;
    const ZVGKey key = db.FindSegment(PathOf(name));
    if (key == 0 || key == kZVGFailed) return std::nullopt;
    const std::optional<ZVGBox> box = db.Extents(key);
    if (!box || box->Empty()) return std::nullopt;
    // Index 1 is y. The fillet gives 0.2, the U groove 0.22, because its walls rise 0.02 above kH.
    return box->max[1];
}

std::vector<std::vector<ZVGPoint>> ZVWeldSymbols::Strokes(const ZVGraphicsDB& db, const char* name) {
    std::vector<std::vector<ZVGPoint>> strokes;
    if (!name || name[0] != '?') return strokes;
    // The lookup goes by path and not through the alias; a key of 0 and kZVGFailed both count as
    // not found.
    const ZVGKey key = db.FindSegment(PathOf(name));
    if (key == 0 || key == kZVGFailed) return strokes;
    for (const ZVGContent& item : db.ShowContents(key, "geometry", true))
        if (const ZVGGeometry* g = db.Geometry(item.key))
            for (std::vector<ZVGPoint>& piece : g->Outline(24)) strokes.push_back(std::move(piece));
    return strokes;
}

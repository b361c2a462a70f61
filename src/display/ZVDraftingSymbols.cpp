/*
 * Draws the drafting symbols as strokes, each into an include segment of its own. The row table
 * ties a type number to a segment name and a width; Build walks it, opens each segment and lets
 * Draw pick the strokes by type, while Table hands out the names and widths alone. The small
 * helpers insert into whatever segment is open, so they only make sense while Build holds one
 * open. A new symbol needs both a row and a case in Draw: a row alone leaves its segment empty,
 * and a case alone is never reached.
 */
#include "display/ZVDraftingSymbols.h"

#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using Points = std::initializer_list<std::pair<double, double>>;

// Inserts one connected polyline, scaling each point first and shifting it afterwards. With dx =
// -0.45 and sx = 0.35, an x of 0.8 lands at -0.17. The initializer list only refers to the
// caller's temporaries, so the points are copied into a vector here and the list must not be kept.
void Poly(ZVGraphicsDB& db, Points pts, double dx = 0, double dy = 0, double sx = 1, double sy = 1) {
    std::vector<ZVGPoint> out;
    for (const auto& [x, y] : pts) out.push_back(ZVGPoint::FromDoubles(dx + x * sx, dy + y * sy, 0));
    db.InsertPolyline(out);
}

void Line(ZVGraphicsDB& db, double x1, double y1, double x2, double y2) { db.InsertLine(x1, y1, 0, x2, y2, 0); }

// A circle as two half arcs: lines, so that it shows wherever the text's strokes show. A circle
// geometry is an area, drawn as faces or edges, and texts show neither.
void Circle(ZVGraphicsDB& db, double cx, double cy, double r) {
    // Each arc is given as start, middle and end. The first runs from the right over the top to
    // the left and the second returns underneath; one three-point arc could not do it, because its
    // start and end would be the same point.
    db.InsertCircularArc(ZVGPoint::FromDoubles(cx + r, cy, 0), ZVGPoint::FromDoubles(cx, cy + r, 0),
                         ZVGPoint::FromDoubles(cx - r, cy, 0));
    db.InsertCircularArc(ZVGPoint::FromDoubles(cx - r, cy, 0), ZVGPoint::FromDoubles(cx, cy - r, 0),
                         ZVGPoint::FromDoubles(cx + r, cy, 0));
}

// A half circle over (or under, when `below`) the line through its ends.
void HalfCircle(ZVGraphicsDB& db, double cx, double cy, double r, bool below = false) {
    // Both halves share their end points, so only the sign of the middle point decides on which
    // side the arc bulges.
    const double s = below ? -1 : 1;
    db.InsertCircularArc(ZVGPoint::FromDoubles(cx + r, cy, 0), ZVGPoint::FromDoubles(cx, cy + s * r, 0),
                         ZVGPoint::FromDoubles(cx - r, cy, 0));
}

// An open arrowhead at (x, y) pointing along angle a.
void Head(ZVGraphicsDB& db, double x, double y, double a, double size = 0.2) {
    // 2.6 radians is about 149 degrees, so the barbs lean back about 31 degrees from the shaft. A
    // head at (1.4, 0) with angle 0 and size 0.3 has its barb ends near (1.14, 0.15) and (1.14,
    // -0.15). The tip is the middle point of the polyline, which joins both barbs in one stroke.
    const double b1 = a + 2.6, b2 = a - 2.6;
    Poly(db, {{x + size * std::cos(b1), y + size * std::sin(b1)}, {x, y}, {x + size * std::cos(b2), y + size * std::sin(b2)}});
}

// Stroke letters in a unit box, placed with the lower left corner at (x, y), w wide and h high.
void Letter(ZVGraphicsDB& db, char c, double x, double y, double w, double h) {
    // Maps the unit box onto the letter's place: x and y become the shift, w and h the scale. The
    // top left corner (0, 1) of a letter at (-0.45, -0.35) that is 0.35 wide and 0.7 high goes to
    // (-0.45, 0.35).
    auto p = [&](Points pts) { Poly(db, pts, x, y, w, h); };
    switch (c) {
        case 'S':
            p({{1, 0.85}, {0.8, 1}, {0.2, 1}, {0, 0.8}, {0, 0.62}, {0.2, 0.5}, {0.8, 0.5}, {1, 0.38}, {1, 0.2},
               {0.8, 0}, {0.2, 0}, {0, 0.15}});
            break;
        case 'R':
            // The stem and bowl are the same stroke as the letter P; the leg needs a second
            // polyline, since it starts in the middle of the bowl's lower edge.
            p({{0, 0}, {0, 1}, {0.75, 1}, {1, 0.85}, {1, 0.65}, {0.75, 0.5}, {0, 0.5}});
            p({{0.5, 0.5}, {1, 0}});
            break;
        case 'C':
            p({{1, 0.85}, {0.8, 1}, {0.2, 1}, {0, 0.8}, {0, 0.2}, {0.2, 0}, {0.8, 0}, {1, 0.15}});
            break;
        case 'P':
            p({{0, 0}, {0, 1}, {0.75, 1}, {1, 0.85}, {1, 0.65}, {0.75, 0.5}, {0, 0.5}});
            break;
        case 'F':
            p({{1, 1}, {0, 1}, {0, 0}});
            p({{0, 0.5}, {0.7, 0.5}});
            break;
        case 'T':
            p({{0, 1}, {1, 1}});
            p({{0.5, 1}, {0.5, 0}});
            break;
        case 'E':
            p({{1, 1}, {0, 1}, {0, 0}, {1, 0}});
            p({{0, 0.5}, {0.7, 0.5}});
            break;
        case 'M':
            p({{0, 0}, {0, 1}, {0.5, 0.35}, {1, 1}, {1, 0}});
            break;
        case 'L':
            p({{0, 1}, {0, 0}, {1, 0}});
            break;
        // A letter without a case draws nothing and reports nothing, so a symbol that uses a new
        // letter needs its strokes added above first.
        default:
            break;
    }
}

// Two letters side by side, centred at (cx, 0).
void Letters(ZVGraphicsDB& db, const char* two, double cx) {
    // The boxes run from cx - 0.45 to cx - 0.1 and from cx + 0.1 to cx + 0.45, which leaves a gap
    // of 0.2 and keeps the pair symmetric about cx. The string must hold at least two characters.
    Letter(db, two[0], cx - 0.45, -0.35, 0.35, 0.7);
    Letter(db, two[1], cx + 0.1, -0.35, 0.35, 0.7);
}

void Diameter(ZVGraphicsDB& db, double cx) {
    Circle(db, cx, 0, 0.3);
    // The slash ends about 0.57 from the centre, so it sticks out roughly 0.27 beyond the 0.3
    // circle on both sides.
    Line(db, cx - 0.4, -0.4, cx + 0.4, 0.4);
}

// A letter in a circle: the modifying symbols of tolerance frames.
void Circled(ZVGraphicsDB& db, char c) {
    // The ring is 0.9 across and fits the one-high cell. The corners of the letter box lie about
    // 0.3 from the centre, well inside the radius of 0.45.
    Circle(db, 0, 0, 0.45);
    Letter(db, c, -0.17, -0.25, 0.34, 0.5);
}

void Draw(ZVGraphicsDB& db, int type) {
    switch (type) {
        case 1:  // diameter
            Diameter(db, 0);
            break;
        case 2:  // spherical diameter
            // The S takes -0.8 to -0.45 and the slash of the shifted diameter sign reaches from
            // -0.05 to 0.75. The whole is 1.55 wide, just under the 1.7 given in the table.
            Letter(db, 'S', -0.8, -0.35, 0.35, 0.7);
            Diameter(db, 0.35);
            break;
        case 3:  // radius
            Letter(db, 'R', -0.18, -0.35, 0.36, 0.7);
            break;
        case 4:
            Letters(db, "SR", 0);
            break;
        case 5:
            Letters(db, "CR", 0);
            break;
        case 6:  // square
            Poly(db, {{-0.35, -0.35}, {0.35, -0.35}, {0.35, 0.35}, {-0.35, 0.35}, {-0.35, -0.35}});
            break;
        case 8:  // plate thickness: a plate seen edge on between two marks
            Poly(db, {{-0.5, -0.15}, {0.5, -0.15}, {0.5, 0.15}, {-0.5, 0.15}, {-0.5, -0.15}});
            Line(db, 0, 0.15, 0, 0.45);
            Line(db, 0, -0.15, 0, -0.45);
            break;
        case 17:  // chamfer
            Letter(db, 'C', -0.2, -0.35, 0.4, 0.7);
            break;
        case 18:  // by, or a count
            Line(db, -0.22, -0.3, 0.22, 0.3);
            Line(db, -0.22, 0.3, 0.22, -0.3);
            break;
        case 19:  // counterbore
            Poly(db, {{-0.45, 0.4}, {-0.45, -0.4}, {0.45, -0.4}, {0.45, 0.4}});
            break;
        case 20:  // countersink
            Poly(db, {{-0.5, 0.35}, {0, -0.4}, {0.5, 0.35}});
            break;
        case 21:  // depth
            Line(db, 0, 0.45, 0, -0.4);
            // The tip stops 0.05 above the base line, so the arrow and the line stay apart.
            Head(db, 0, -0.4, -M_PI / 2);
            Line(db, -0.4, -0.45, 0.4, -0.45);
            break;
        case 22:  // flat taper
            // The first point is repeated at the end, because a polyline does not close itself;
            // the other closed outlines here do the same.
            Poly(db, {{-1.8, 0.3}, {1.8, 0.05}, {1.8, -0.05}, {-1.8, -0.3}, {-1.8, 0.3}});
            break;
        case 23:  // conical taper
            Poly(db, {{-2.2, 0.35}, {2.2, 0.1}, {2.2, -0.1}, {-2.2, -0.35}, {-2.2, 0.35}});
            Line(db, -2.5, 0, 2.5, 0);
            break;
        case 24:  // maximum material condition
            Circled(db, 'M');
            break;
        case 25:  // regardless of feature size
            Circled(db, 'S');
            break;
        case 26:  // least material condition
            Circled(db, 'L');
            break;
        case 27:
            Circled(db, 'P');
            break;
        case 28:  // statistical tolerance: ST in an elongated hexagon
            // The hexagon spans 2.2 and the letters inside it only 0.9, so their strokes stay
            // clear of the slanted ends.
            Poly(db, {{-1.1, 0}, {-0.85, 0.45}, {0.85, 0.45}, {1.1, 0}, {0.85, -0.45}, {-0.85, -0.45}, {-1.1, 0}});
            Letters(db, "ST", 0);
            break;
        case 29:
            Circled(db, 'F');
            break;
        case 30:
            Circled(db, 'T');
            break;
        case 31:
            Circled(db, 'E');
            break;
        case 32:
            Circled(db, 'R');
            break;
        case 33:  // true position
            Circle(db, 0, 0, 0.3);
            Line(db, -0.5, 0, 0.5, 0);
            Line(db, 0, -0.5, 0, 0.5);
            break;
        case 34:  // concentricity
            Circle(db, 0, 0, 0.2);
            Circle(db, 0, 0, 0.4);
            break;
        case 35:  // symmetry
            Line(db, -0.45, 0.3, 0.45, 0.3);
            Line(db, -0.7, 0, 0.7, 0);
            Line(db, -0.45, -0.3, 0.45, -0.3);
            break;
        case 36:  // cylindricity
            Circle(db, 0, 0, 0.35);
            Line(db, -0.55, -0.4, -0.15, 0.4);
            Line(db, 0.15, -0.4, 0.55, 0.4);
            break;
        case 37:  // straightness
            Line(db, -0.7, 0, 0.7, 0);
            break;
        case 38:  // flatness
            Poly(db, {{-0.7, -0.25}, {0.4, -0.25}, {0.7, 0.25}, {-0.4, 0.25}, {-0.7, -0.25}});
            break;
        case 39:  // parallelism
            Line(db, -0.45, -0.4, -0.05, 0.4);
            Line(db, 0.05, -0.4, 0.45, 0.4);
            break;
        case 40:  // circularity
            Circle(db, 0, 0, 0.4);
            break;
        case 41:  // perpendicularity
            Line(db, -0.6, -0.4, 0.6, -0.4);
            Line(db, 0, -0.4, 0, 0.45);
            break;
        case 42:  // angularity
            Poly(db, {{0.55, -0.4}, {-0.55, -0.4}, {0.35, 0.4}});
            break;
        case 43:  // profile of a surface
            // The arc rises from its ends at y = -0.2 to 0.35, which roughly centres it in the
            // cell. The base line is what tells this symbol from the next one, which uses the same
            // arc.
            HalfCircle(db, 0, -0.2, 0.55);
            Line(db, -0.55, -0.2, 0.55, -0.2);
            break;
        case 44:  // profile of a line
            HalfCircle(db, 0, -0.2, 0.55);
            break;
        case 45:  // circular runout
            Line(db, -0.4, -0.4, 0.4, 0.4);
            Head(db, 0.4, 0.4, M_PI / 4);
            break;
        case 46:  // total runout
            Line(db, -0.8, -0.4, -0.1, 0.4);
            // The head has to follow its shaft, which rises 0.8 over a run of 0.7, about 49
            // degrees. Moving a shaft end means changing this angle too; both shafts have the same
            // slope.
            Head(db, -0.1, 0.4, std::atan2(0.8, 0.7));
            Line(db, 0.1, -0.4, 0.8, 0.4);
            Head(db, 0.8, 0.4, std::atan2(0.8, 0.7));
            Line(db, -0.8, -0.4, 0.1, -0.4);
            break;
        case 47:  // between
            Line(db, -1.4, 0, 1.4, 0);
            Head(db, -1.4, 0, M_PI, 0.3);
            Head(db, 1.4, 0, 0, 0.3);
            break;
        case 48:  // degree: a small ring at the top of the cell
            Circle(db, 0, 0.3, 0.15);
            break;
        case 49:  // plus or minus
            Line(db, -0.3, 0.1, 0.3, 0.1);
            Line(db, 0, -0.2, 0, 0.4);
            Line(db, -0.3, -0.35, 0.3, -0.35);
            break;
        case 50:  // dash
            Line(db, -0.3, 0, 0.3, 0);
            break;
        case 56:  // the text cursor
            // Runs the full height of the cell. Its table width is 0, so it takes no room in the
            // line.
            Line(db, 0, -0.5, 0, 0.5);
            break;
        default:
            break;
    }
}

// Pairs the type number, needed only for drawing, with the part that is handed out to callers.
struct Row {
    int type;
    ZVDraftingSymbols::Symbol symbol;
};

// Kept in ascending type order, since Table promises that order and copies the rows as they stand.
// Types 7, 9 to 16 and 51 to 55 have neither a row nor a case. The width is the room the symbol
// takes in a line, not its drawn extent: the counterbore is drawn 0.9 wide but takes 2.25.
// Changing strokes therefore does not change spacing unless the number here changes too.
constexpr Row kRows[] = {
    {1, {"?Include Library/DiameterSymb", 1.05}},
    {2, {"?Include Library/SphericalDiaSymb", 1.7}},
    {3, {"?Include Library/RadiusSymb", 0.45}},
    {4, {"?Include Library/SphericalRadSymb", 1.05}},
    {5, {"?Include Library/ControlledRadSymb", 1.05}},
    {6, {"?Include Library/SquareSymb", 1.0}},
    {8, {"?Include Library/PlateThicknessSymb", 1.25}},
    {17, {"?Include Library/ChamferSymb", 0.65}},
    {18, {"?Include Library/ByOrCountSymb", 0.65}},
    {19, {"?Include Library/CounterboreSymb", 2.25}},
    {20, {"?Include Library/CountersinkSymb", 2.25}},
    {21, {"?Include Library/DepthSymb", 1.25}},
    {22, {"?Include Library/FlatTaperSymb", 4.25}},
    {23, {"?Include Library/ConicalTaperSymb", 5.25}},
    {24, {"?Include Library/MMC_Symb", 1.75}},
    {25, {"?Include Library/RFS_Symb", 1.75}},
    {26, {"?Include Library/LMC_Symb", 1.75}},
    {27, {"?Include Library/ProjectedSymb", 1.75}},
    {28, {"?Include Library/StatisticalSymb", 2.5}},
    {29, {"?Include Library/FreeStateSymb", 1.75}},
    {30, {"?Include Library/TangentPlaneSymb", 1.75}},
    {31, {"?Include Library/EnvelopeSymb", 1.75}},
    {32, {"?Include Library/ReciprocitySymb", 1.75}},
    {33, {"?Include Library/TruePositionSymb", 1.5}},
    {34, {"?Include Library/ConcentricitySymb", 1.5}},
    {35, {"?Include Library/SymmetrySymb", 2.0}},
    {36, {"?Include Library/CylindricitySymb", 2.0}},
    {37, {"?Include Library/StraightnessSymb", 2.0}},
    {38, {"?Include Library/FlatnessSymb", 2.0}},
    {39, {"?Include Library/ParallelismSymb", 1.5}},
    {40, {"?Include Library/CircularitySymb", 1.5}},
    {41, {"?Include Library/PerpendicularSymb", 2.0}},
    {42, {"?Include Library/AngularitySymb", 1.5}},
    {43, {"?Include Library/SurfaceProfileSymb", 2.0}},
    {44, {"?Include Library/LineProfileSymb", 2.0}},
    {45, {"?Include Library/CircularRunoutSymb", 1.5}},
    {46, {"?Include Library/TotalRunoutSymb", 2.6}},
    {47, {"?Include Library/BetweenSymb", 3.25}},
    {48, {"?Include Library/DegreeSymb", 0.575}},
    {49, {"?Include Library/PlusMinusSymb", 0.75}},
    {50, {"?Include Library/DashSymb", 0.75}},
    {56, {"?Include Library/CursorSymb", 0.0}},
};

}  // namespace

const ZVDraftingSymbols::Symbol* ZVDraftingSymbols::Table(int& count) {
    // Rows interleave the type with the symbol, so the symbols are copied once into an array of
    // their own that callers can index from 0 to count - 1. The vector is static and not changed
    // afterwards, which keeps the returned pointer valid across calls.
    static const std::vector<Symbol> table = [] {
        std::vector<Symbol> t;
        for (const Row& r : kRows) t.push_back(r.symbol);
        return t;
    }();
    count = static_cast<int>(table.size());
    return table.data();
}

void ZVDraftingSymbols::Build(ZVGraphicsDB& db) {
    for (const Row& r : kRows) {
        // Draw inserts into the open segment, so this guard has to stay in scope until the strokes
        // are in.
        ZVOpenSegment seg(r.symbol.segment);
        // The tree itself is asked instead of a flag, so a database that was emptied gets its
        // symbols again on the next call. It also means that changed strokes do not reach a
        // segment that already has geometry.
        if (!db.ShowContents(seg.Key(), "geometry").empty()) continue;
        Draw(db, r.type);
    }
}

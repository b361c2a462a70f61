/*
 * Runs borders of straight lines, a circle, a spline and chains of tiny pieces through
 * ZVModellerHatchRegions::Compute and checks the hatch segments against widths worked out by hand
 * or by a separate even-odd scan. AddPolygon turns corner lists into border edges, Grid sets the
 * spacing and line types, and Hatch calls Compute where success is expected. ByLine then regroups
 * the segments by line index k, where line k of the first family lies at y = origin.y + k *
 * spacing. Tests of refusals and of borders that may fail call Compute directly and read its
 * outcome. The tests share no state, and each builds its own borders.
 */
#include "modeller/geometry/ZVModellerHatchRegions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "modeller/geometry/ZVModellerEdgeMaker.h"

namespace {

using Polygon = std::vector<ZVCoord>;

// Adds one edge per side, with the matrix stored beside it and not applied to the points. It
// returns void because ASSERT_TRUE needs that. A failed edge ends only this helper, leaving the
// sides added so far in the list and the calling test running.
void AddPolygon(std::vector<ZVHatchBorderCurve>& borders, const Polygon& p, const ZVMatrix& m = {}) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The remainder joins the last corner to the first: for a square, i = 3 gives (3 + 1) % 4
        // = 0. The corner list must therefore not repeat its first point.
        const ZVModellerResult<ZVModellerShape> edge = ZVModellerEdgeMaker::Line(p[i], p[(i + 1) % p.size()]);
        ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
        borders.push_back({*edge, m});
    }
}

Polygon Square(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// With the default single type every line uses the same code, since the types repeat from line to
// line.
ZVHatchGrid Grid(double spacing, std::vector<unsigned char> types = {1}, ZVCoord origin = {}) {
    ZVHatchGrid grid;
    grid.spacing = spacing;
    grid.types = std::move(types);
    grid.origin = origin;
    return grid;
}

// The segments of the first family by the height of their line, as (x1, x2) pairs.
std::map<long long, std::vector<std::pair<double, double>>> ByLine(const ZVHatchRegionResult& r,
                                                                   int family = 0) {
    // The map is ordered, so its first and last keys are the lowest and highest lines drawn. A key
    // comes into being only when a segment is added, so a line that draws nothing has no entry and
    // count(k) is 0.
    std::map<long long, std::vector<std::pair<double, double>>> lines;
    for (const ZVHatchGridLine& line : r.lines) {
        if (line.family != family) continue;
        for (const ZVHatchSegment& s : line.segments)
            lines[line.k].push_back(family == 0 ? std::pair{s.x1, s.x2} : std::pair{s.y1, s.y2});
    }
    return lines;
}

// For borders that must succeed: a refusal is reported here as a test failure with its text. Tests
// that expect a refusal call Compute themselves.
ZVHatchRegionResult Hatch(const std::vector<ZVHatchBorderCurve>& borders, const ZVHatchGrid& grid,
                          const std::vector<ZVHatchTextHole>& holes = {}) {
    const ZVModellerResult<ZVHatchRegionResult> result =
        ZVModellerHatchRegions::Compute(borders, holes, grid);
    EXPECT_TRUE(result.ok()) << result.outcome().ReportText();
    return *result;
}

// The inside of polygons by the even-odd rule along the line y = at, found without the modeller: the
// crossings of every polygon edge (half-open in y), sorted and taken in pairs.
double EvenOddLength(const std::vector<Polygon>& polygons, double at) {
    std::vector<double> xs;
    for (const Polygon& p : polygons)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const ZVCoord& a = p[i];
            const ZVCoord& b = p[(i + 1) % p.size()];
            // Exactly one end must lie above the line. A corner on the line counts as below, so
            // two sides meeting there are not both counted when the border passes through. A level
            // side never qualifies, which also keeps the divisor b.y() - a.y() from being zero.
            if ((a.y() > at) != (b.y() > at))
                xs.push_back(a.x() + (at - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
    // The crossings of all polygons are sorted together, which is what makes nesting alternate.
    // Squares from 0 to 10, 2 to 8 and 4 to 6 give 0, 2, 4, 6, 8, 10 on a line through all three,
    // and the pairs add up to 2 + 2 + 2 = 6.
    std::sort(xs.begin(), xs.end());
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) length += xs[i + 1] - xs[i];
    return length;
}

}  // namespace

TEST(ZVModellerHatchRegions, ASquareIsFilledOnTheGridAnchoredAtTheOrigin) {
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, Square(0.5, 0.5, 9.5, 9.5));
    // The grid passes through the origin's image (0.25, 0.25): lines at y = 0.25 + k.
    const ZVHatchRegionResult r = Hatch(borders, Grid(1.0, {1}, {0.25, 0.25, 7.0}));
    EXPECT_TRUE(r.enclosed);
    EXPECT_EQ(r.faceCount, 2);
    const auto lines = ByLine(r);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.begin()->first, 1);
    EXPECT_EQ(lines.rbegin()->first, 9);
    for (const ZVHatchGridLine& line : r.lines) {
        ASSERT_EQ(line.segments.size(), 1u);
        EXPECT_NEAR(line.segments[0].x1, 0.5, 1e-9);
        EXPECT_NEAR(line.segments[0].x2, 9.5, 1e-9);
        EXPECT_NEAR(line.segments[0].y1, 0.25 + static_cast<double>(line.k), 1e-12);
    }
    const auto arrays = r.LineArrays();
    // Each segment takes four numbers, its two end points, so nine lines of one segment make 36.
    EXPECT_EQ(arrays[0].size(), 9u * 4u);
    EXPECT_TRUE(arrays[1].empty());
}

TEST(ZVModellerHatchRegions, ACircularHoleIsLeftOutAndOnlyTheLinesInsideAreCast) {
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, Square(0, 0, 10, 10));
    const ZVModellerResult<ZVModellerShape> circle =
        ZVModellerEdgeMaker::Ellipse({5, 5, 0}, {0, 0, 1}, {2, 0, 0}, 1.0, 0.0, 0.0);
    ASSERT_TRUE(circle.ok());
    borders.push_back({*circle, {}});
    const auto lines = ByLine(Hatch(borders, Grid(0.5)));
    // y = 5 crosses the hole through its centre; y = 0 and y = 10 run along the border and draw nothing.
    ASSERT_EQ(lines.count(10), 1u);
    const auto& middle = lines.at(10);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_NEAR(middle[0].first, 0.0, 1e-9);
    EXPECT_NEAR(middle[0].second, 3.0, 1e-7);
    EXPECT_NEAR(middle[1].first, 7.0, 1e-7);
    EXPECT_NEAR(middle[1].second, 10.0, 1e-9);
    EXPECT_EQ(lines.count(0), 0u);
    EXPECT_EQ(lines.count(20), 0u);
    ASSERT_EQ(lines.count(3), 1u);
    EXPECT_EQ(lines.at(3).size(), 1u);  // y = 1.5 passes below the hole
}

TEST(ZVModellerHatchRegions, NestedBordersAlternateAndTextBoxesCutHoles) {
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, Square(0, 0, 12, 12));
    AddPolygon(borders, Square(2, 2, 10, 10));
    AddPolygon(borders, Square(4, 4, 8, 8));
    // A text box inside the innermost square, its corners round the box.
    const ZVHatchTextHole hole{
        {ZVCoord(5, 5.5, -1), ZVCoord(7, 5.5, -1), ZVCoord(7, 6.5, -1), ZVCoord(5, 6.5, -1)}};
    // The corners of the text box lie at z = -1, off the plane of the borders, and still cut the
    // hatch. Its y runs from 5.5 to 6.5, so of the whole lines only y = 6 meets it.
    const auto lines = ByLine(Hatch(borders, Grid(1.0), {hole}));
    ASSERT_EQ(lines.count(5), 1u);  // y = 5: ring, innermost square, ring
    // The borders are crossed at 0, 2, 4, 8, 10 and 12, and every second gap is filled.
    const std::vector<std::pair<double, double>> inner = {{0, 2}, {4, 8}, {10, 12}};
    ASSERT_EQ(lines.at(5).size(), inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        EXPECT_NEAR(lines.at(5)[i].first, inner[i].first, 1e-9);
        EXPECT_NEAR(lines.at(5)[i].second, inner[i].second, 1e-9);
    }
    // y = 6 crosses the text box: its width is missing from the innermost square.
    ASSERT_EQ(lines.count(6), 1u);
    const std::vector<std::pair<double, double>> cut = {{0, 2}, {4, 5}, {7, 8}, {10, 12}};
    ASSERT_EQ(lines.at(6).size(), cut.size());
    for (std::size_t i = 0; i < cut.size(); ++i) {
        EXPECT_NEAR(lines.at(6)[i].first, cut[i].first, 1e-9);
        EXPECT_NEAR(lines.at(6)[i].second, cut[i].second, 1e-9);
    }
}

TEST(ZVModellerHatchRegions, CurvesThatDoNotCloseEncloseNothing) {
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    borders.pop_back();  // the square without its closing side
    const ZVModellerResult<ZVHatchRegionResult> r = ZVModellerHatchRegions::Compute(borders, {}, Grid(1.0));
    // Open borders are not an error: the call succeeds with enclosed false and no lines. A caller
    // that looks only at ok() cannot tell this from a hatch. An empty border list below behaves
    // the same way.
    ASSERT_TRUE(r.ok()) << r.outcome().ReportText();
    EXPECT_FALSE(r->enclosed);
    EXPECT_TRUE(r->lines.empty());

    const ZVModellerResult<ZVHatchRegionResult> none = ZVModellerHatchRegions::Compute({}, {}, Grid(1.0));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->enclosed);
}

TEST(ZVModellerHatchRegions, AGridTooFineOrWithoutSpacingIsRefusedBeforeAnyWork) {
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, Square(0, 0, 10, 10));
    struct Case {
        const char* what;
        ZVHatchGrid grid;
    };
    // Across a square of side 10 this spacing gives a million lines per family, and the second
    // family doubles that. The two types satisfy the need for one per family, so only the number
    // of lines is at issue.
    ZVHatchGrid doubleTooFine = Grid(1e-5, {1, 0});
    doubleTooFine.doubleHatch = true;
    // Every grid here meets the same good square, so the refusal can only come from the grid. NaN
    // has its own case because it compares false with any number, so a check such as spacing <= 0
    // would let it through.
    const Case cases[] = {
        {"zero spacing", Grid(0.0)},
        {"negative spacing", Grid(-1.0)},
        {"NaN spacing", Grid(std::nan(""))},
        {"ten million lines", Grid(1e-6)},
        {"no line types", Grid(1.0, {})},
        {"a double hatch with one type",
         [] {
             // The double hatch shares its types out between two families, and a single type
             // cannot be halved.
             ZVHatchGrid g = Grid(1.0, {1});
             g.doubleHatch = true;
             return g;
         }()},
        {"a double hatch of two million lines", doubleTooFine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVModellerResult<ZVHatchRegionResult> r = ZVModellerHatchRegions::Compute(borders, {}, c.grid);
        EXPECT_EQ(r.outcome().ErrorNumber(), ZVModellerOutcome::kDegenerate);
        EXPECT_EQ(r.outcome().Operation(), ZVHatchRegionOperation::kGrid);
        // The value is read although the call was refused, so a refusal must still leave a result
        // that can be read and holds no lines.
        EXPECT_TRUE(r->lines.empty());
    }
}

TEST(ZVModellerHatchRegions, LineTypesRepeatFromTheOriginAndTheSecondFamilyTakesTheSecondHalf) {
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, Square(-3.5, -3.5, 3.5, 3.5));
    // (k mod 3) taken non-negative: k = -1 and k = 2 use the third code, which draws nothing.
    const auto lines = ByLine(Hatch(borders, Grid(1.0, {1, 1, 0})));
    std::vector<long long> ks;
    for (const auto& [k, segments] : lines) ks.push_back(k);
    // Lines -3 to 3 fit in the square. Their remainders by 3 are 0, 1, 2, 0, 1, 2, 0, and
    // remainder 2 picks the code 0, which drops -1 and 2. The % operator of C++ gives -1 for k =
    // -1, so a plain remainder would not do as an index.
    EXPECT_EQ(ks, (std::vector<long long>{-3, -2, 0, 1, 3}));

    // The first half, {1}, goes to the lines along X and the second half, {2}, to those along Y.
    // The square has seven lines each way.
    ZVHatchGrid twoFamilies = Grid(1.0, {1, 2});
    twoFamilies.doubleHatch = true;
    const ZVHatchRegionResult both = Hatch(borders, twoFamilies);
    const auto arrays = both.LineArrays();
    EXPECT_EQ(arrays[0].size(), 7u * 4u);  // solid along X
    EXPECT_EQ(arrays[1].size(), 7u * 4u);  // dashed along Y
    // Both ends of a line along Y must have the very same x. The comparison is exact, so rounding
    // that differs between the two ends would fail here.
    for (std::size_t i = 0; i < arrays[1].size(); i += 4) EXPECT_EQ(arrays[1][i], arrays[1][i + 2]);
}

TEST(ZVModellerHatchRegions, BordersAreMovedIntoThePlaneAndFlattened) {
    // A square standing 5 above the plane in a frame moved by (100, 0, 5), and a line square to the plane
    // that flattens to a point.
    ZVMatrix m;
    m.Translate(100, 0, 5);
    std::vector<ZVHatchBorderCurve> borders;
    AddPolygon(borders, Square(0.5, 0.5, 2.5, 2.5), m);
    // This line flattens to the point (101, 1), which lies on the grid line y = 1. That line must
    // still come back as one segment, not split at the point.
    borders.push_back({*ZVModellerEdgeMaker::Line({1, 1, 0}, {1, 1, 3}), m});
    const ZVHatchRegionResult r = Hatch(borders, Grid(1.0));
    // The square covers y from 0.5 to 2.5, so only y = 1 and y = 2 cross it, and its x range moves
    // from 0.5 to 2.5 to 100.5 to 102.5.
    ASSERT_EQ(r.lines.size(), 2u);
    for (const ZVHatchGridLine& line : r.lines) {
        ASSERT_EQ(line.segments.size(), 1u);
        EXPECT_NEAR(line.segments[0].x1, 100.5, 1e-9);
        EXPECT_NEAR(line.segments[0].x2, 102.5, 1e-9);
    }
}

TEST(ZVModellerHatchRegions, LayoutsAgreeWithAnIndependentEvenOddScan) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    // Turns a polygon by 0.3 radians about (5, 5). It takes its argument by value, so the caller's
    // square stays as it was. Both new coordinates are computed from the old point before it is
    // replaced.
    auto rotated = [&](Polygon p) {
        for (ZVCoord& q : p)
            q = {5 + (q.x() - 5) * c - (q.y() - 5) * s, 5 + (q.x() - 5) * s + (q.y() - 5) * c, 0};
        return p;
    };
    struct Case {
        const char* what;
        std::vector<Polygon> polygons;
        // These go to the modeller but not to the scan. The scan would count each crossing as a
        // border and swap filled and empty beyond it, while the modeller must ignore a line that
        // encloses nothing.
        std::vector<Polygon> dangling;  // open chains that bound nothing
    };
    const Case cases[] = {
        {"nested squares", {Square(0, 0, 10, 10), Square(2, 2, 8, 8), Square(4, 4, 6, 6)}, {}},
        {"islands", {Square(0, 0, 10, 10), Square(1, 1, 3, 3), Square(6, 2, 9, 4), Square(4, 6, 8, 9)}, {}},
        {"touching squares", {Square(0, 0, 5, 5), Square(5, 0, 10, 5)}, {}},
        {"overlapping squares", {Square(0, 0, 6, 6), Square(3, 3, 9, 9)}, {}},
        {"a dangling line", {Square(0, 0, 10, 10)}, {{{2, 2, 0}, {7, 8, 0}}}},
        {"a rotated square in a square", {Square(-2, -2, 12, 12), rotated(Square(2, 2, 8, 8))}, {}},
        {"a triangle crossing a square", {Square(0, 0, 8, 8), {{4, -2, 0}, {12, 4, 0}, {4, 10, 0}}}, {}},
    };
    for (const Case& kase : cases) {
        SCOPED_TRACE(kase.what);
        std::vector<ZVHatchBorderCurve> borders;
        for (const Polygon& p : kase.polygons) AddPolygon(borders, p);
        for (const Polygon& chain : kase.dangling)
            for (std::size_t i = 0; i + 1 < chain.size(); ++i)
                borders.push_back({*ZVModellerEdgeMaker::Line(chain[i], chain[i + 1]), {}});
        // Lines off every vertex, so that the scan's half-open rule cannot disagree with a touch.
        const ZVHatchGrid grid = Grid(0.37, {1}, {0, 0.013, 0});
        const auto lines = ByLine(Hatch(borders, grid));
        // These indices run from about y = -14.8 to 14.8, beyond every case, whose shapes stay
        // within -2 and 12. Lines outside the shapes are thus checked as well: both sides must
        // give 0.
        for (long long k = -40; k <= 40; ++k) {
            const double y = 0.013 + 0.37 * static_cast<double>(k);
            double length = 0.0;
            if (const auto it = lines.find(k); it != lines.end())
                for (const auto& [a, b] : it->second) length += b - a;
            EXPECT_NEAR(length, EvenOddLength(kase.polygons, y), 1e-7) << "y = " << y;
        }
    }
}

TEST(ZVModellerHatchRegions, HostileBordersGiveAResultOrARefusalNeverACrash) {
    const auto square = [] {
        std::vector<ZVHatchBorderCurve> b;
        AddPolygon(b, Square(0, 0, 10, 10));
        return b;
    };
    const ZVHatchGrid grid = Grid(0.37, {1}, {0, 0.013, 0});
    const ZVHatchRegionResult plain = Hatch(square(), grid);

    // The same square twice over: the duplicate edges are one border, the hatch is the square's.
    std::vector<ZVHatchBorderCurve> twice = square();
    for (const ZVHatchBorderCurve& b : square()) twice.push_back(b);
    const ZVModellerResult<ZVHatchRegionResult> doubled = ZVModellerHatchRegions::Compute(twice, {}, grid);
    ASSERT_TRUE(doubled.ok()) << doubled.outcome().ReportText();
    // Counted one by one, each doubled side would cancel itself under the even-odd rule and
    // nothing would be hatched. The arrays are compared exactly, so the duplicates may not shift
    // an end point even by rounding.
    EXPECT_EQ(doubled->LineArrays(), plain.LineArrays());

    // A spline whose loop folds over itself, inside the square, and a dense chain of tiny segments
    // round a circle: whatever comes back is either a refusal by name or lines inside the square.
    ZVModellerSpline folded;
    folded.degree = 3;
    // Six controls of degree 3 need 6 + 3 + 1 = 10 knots. The fourfold knots at both ends make the
    // curve start and end at its first and last control.
    folded.knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    folded.controls = {{2, 2, 0, 1}, {8, 8, 0, 1}, {8, 2, 0, 1}, {2, 8, 0, 1}, {5, 1, 0, 1}, {2, 2.5, 0, 1}};
    std::vector<ZVHatchBorderCurve> withLoop = square();
    withLoop.push_back({*ZVModellerEdgeMaker::Spline(folded), {}});
    std::vector<ZVHatchBorderCurve> withChain = square();
    const int pieces = 2000;
    for (int i = 0; i < pieces; ++i) {
        // The end angle of a piece is computed by the same expression as the start angle of the
        // next, so neighbours meet exactly. Only the last piece, which ends at a full turn, closes
        // on the first within rounding.
        const double a0 = 2 * std::numbers::pi * i / pieces, a1 = 2 * std::numbers::pi * (i + 1) / pieces;
        withChain.push_back({*ZVModellerEdgeMaker::Line({5 + 3 * std::cos(a0), 5 + 3 * std::sin(a0), 0},
                                                        {5 + 3 * std::cos(a1), 5 + 3 * std::sin(a1), 0}),
                             {}});
    }
    for (const auto* borders : {&withLoop, &withChain}) {
        const ZVModellerResult<ZVHatchRegionResult> r = ZVModellerHatchRegions::Compute(*borders, {}, grid);
        // A refusal counts as a pass here as long as it names its operation. Otherwise the
        // segments must stay within the square, with 1e-9 to spare.
        if (!r.ok()) {
            EXPECT_FALSE(r.outcome().Operation().empty());
            continue;
        }
        for (const ZVHatchGridLine& line : r->lines)
            for (const ZVHatchSegment& seg : line.segments)
                for (double v : {seg.x1, seg.y1, seg.x2, seg.y2}) {
                    EXPECT_GE(v, -1e-9);
                    EXPECT_LE(v, 10 + 1e-9);
                }
    }
    // The chain bounds a hole like a circle's: about the same length is hatched.
    const ZVModellerResult<ZVHatchRegionResult> chain = ZVModellerHatchRegions::Compute(withChain, {}, grid);
    // The loop above would have accepted a refusal of this chain, but here it must succeed.
    ASSERT_TRUE(chain.ok()) << chain.outcome().ReportText();
    double length = 0.0;
    for (const ZVHatchGridLine& line : chain->lines)
        for (const ZVHatchSegment& seg : line.segments) length += seg.x2 - seg.x1;
    // Each line stands for a strip 0.37 high, so the total length is about the area over the
    // spacing: (100 - 28.27) / 0.37, or 193.9. The allowance of 2 covers the coarse sum over
    // strips and the chain being a polygon and not a true circle.
    EXPECT_NEAR(length, (100.0 - std::numbers::pi * 9.0) / 0.37, 2.0);
}

// A border of a million tiny segments would keep the split of the disk busy for days: it is refused by
// name before any work, and a border just within the limit still hatches.
TEST(ZVModellerHatchRegions, AMillionTinySegmentsAreRefusedBeforeAnyWork) {
    std::vector<ZVHatchBorderCurve> chain;
    AddPolygon(chain, Square(0, 0, 10, 10));
    // Only 1000 edges are built, and each is used a thousand times below. That keeps the test
    // quick, and it shows that the limit goes by the number of entries and not by the number of
    // different shapes.
    const int distinct = 1000;
    std::vector<ZVModellerShape> pieces;
    for (int i = 0; i < distinct; ++i) {
        const double a0 = 2 * std::numbers::pi * i / distinct, a1 = 2 * std::numbers::pi * (i + 1) / distinct;
        pieces.push_back(*ZVModellerEdgeMaker::Line({5 + 3 * std::cos(a0), 5 + 3 * std::sin(a0), 0},
                                                    {5 + 3 * std::cos(a1), 5 + 3 * std::sin(a1), 0}));
    }
    std::vector<ZVHatchBorderCurve> million = chain;
    million.reserve(chain.size() + 1000000);
    for (int i = 0; i < 1000000; ++i) million.push_back({pieces[i % distinct], {}});
    const ZVModellerResult<ZVHatchRegionResult> refused =
        ZVModellerHatchRegions::Compute(million, {}, Grid(0.37, {1}, {0, 0.013, 0}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.outcome().Operation(), ZVHatchRegionOperation::kBorders);
    // The report must state the full count, which is the four sides of the square plus the million
    // pieces.
    EXPECT_NE(refused.outcome().ReportText().find("1000004"), std::string::npos)
        << refused.outcome().ReportText();

    for (const ZVModellerShape& piece : pieces) chain.push_back({piece, {}});
    // The chain now holds 4 + 1000 = 1004 curves. Should the limit ever drop below that, this line
    // says so before the hatch itself fails.
    EXPECT_LE(chain.size(), kHatchMaxBorderCurves);
    EXPECT_TRUE(ZVModellerHatchRegions::Compute(chain, {}, Grid(0.37, {1}, {0, 0.013, 0})).ok());
}

TEST(ZVModellerHatchRegions, ARotatedHatchPlaneHatchesWhatTheScanSeesInThatPlane) {
    // The hatch's frame turned by 0.3 about Z and moved: borders come in through the inverse.
    ZVMatrix frame;
    frame.Rotate(0.0, 0.0, 0.3);
    frame.Translate(3, -2, 0);
    // Inverting a copy leaves the frame as it was. The inverse takes world points into the hatch's
    // own plane, the direction that the border matrices need.
    ZVMatrix toPlane = frame;
    toPlane.Invert();
    const std::vector<Polygon> world = {Square(0, 0, 10, 6), Square(2, 2, 5, 4)};
    std::vector<ZVHatchBorderCurve> borders;
    std::vector<Polygon> inPlane;
    for (const Polygon& p : world) {
        // The two methods get the move in different ways. The modeller receives world edges
        // together with the matrix, while the scan receives corners already moved by it, so an
        // error in how Compute applies the matrix shows up as a difference.
        AddPolygon(borders, p, toPlane);
        Polygon q = p;
        for (ZVCoord& c : q) c *= toPlane;
        inPlane.push_back(q);
    }
    ZVCoord origin(0, 0, 0);
    origin *= toPlane;
    // The grid is anchored at the image of the world origin, so the lines run through that point
    // and not through the plane's own zero. The heights in the loop below start from the same
    // origin.y().
    const ZVHatchGrid grid = Grid(0.41, {1}, {origin.x(), origin.y(), 0});
    const auto lines = ByLine(Hatch(borders, grid));
    ASSERT_FALSE(lines.empty());
    double total = 0.0;
    // Sixty lines either way reach 24.6 from the origin. The farthest corner, (10, 6), is only
    // about 11.7 away, and turning and moving keep that distance, so no line of the hatch is
    // missed.
    for (long long k = -60; k <= 60; ++k) {
        const double y = origin.y() + 0.41 * static_cast<double>(k);
        double length = 0.0;
        if (const auto it = lines.find(k); it != lines.end())
            for (const auto& [a, b] : it->second) length += b - a;
        EXPECT_NEAR(length, EvenOddLength(inPlane, y), 1e-7) << "y = " << y;
        total += length;
    }
    // The length times the spacing approximates the area: 10 x 6 less the inner 3 x 2 gives 54.
    // This guards against both methods agreeing on a wrong figure, such as nothing at all.
    EXPECT_NEAR(total * 0.41, 60.0 - 6.0, 1.0);  // about the area of the ring
}

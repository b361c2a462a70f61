// The plain rules of the chain offset: end offsets, chain orientation, and the sampled offset of a
// curve, which stays on the offset curve within the chord tolerance and ends for any tolerance.
#include "modify/ZVChainOffsetRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zv_chain_offset;

const double kPi = std::acos(-1.0);

bool Near(const ZVCoord& a, const ZVCoord& b, double tol = 1e-12) {
    return (a - b).Magnitude() <= tol;
}

TEST(ChainOffsetRules, OffsetEndMovesToTheRightOfTheTangentInThePlane) {
    struct Case {
        ZVCoord p, t;
        double e;
        ZVCoord expected;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 2, {0, -2, 0}},  // right of +x is -y
        {{1, 1, 3}, {0, 5, 0}, 1, {2, 1, 3}},   // the tangent's length does not scale; z stays
        {{1, 1, 0}, {0, 1, 7}, 1, {1 + 1 / std::sqrt(50.0), 1, 0}},  // |t| is the whole tangent's
        {{0, 0, 0}, {-1, 0, 0}, -2, {0, -2, 0}},                     // reversed tangent, negated distance
        {{4, 5, 6}, {1e-9, 0, 0}, 3, {4, 5, 6}},                     // no direction: not moved
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(OffsetEnd(c.p, c.t, c.e), c.expected))
            << c.p.x() << "," << c.p.y() << " t " << c.t.x() << "," << c.t.y() << " e " << c.e;
}

TEST(ChainOffsetRules, AnArcOffsetPastItsCentreVanishes) {
    // An arc of radius 2 about (1, 1): counter-clockwise its right side is outwards, clockwise inwards.
    const ZVCoord centre(1, 1, 0), start(3, 1, 0), ccw(0, 2, 0), cw(0, -2, 0);
    struct Case {
        ZVCoord tangent;
        double e, radius;
    } cases[] = {{ccw, 1, 3}, {ccw, -1, 1}, {ccw, -2, 0}, {ccw, -3, 0},
                 {cw, 1, 1},  {cw, 2.5, 0}, {cw, -4, 6}};
    for (const Case& c : cases)
        EXPECT_NEAR(OffsetArcRadius(centre, start, OffsetEnd(start, c.tangent, c.e)), c.radius, 1e-12)
            << c.tangent.y() << " " << c.e;
}

TEST(ChainOffsetRules, OrientChainFollowsTheSharedEnds) {
    const ZVCoord a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    struct Case {
        std::vector<std::pair<ZVCoord, ZVCoord>> ends;
        std::vector<bool> reversed;
    } cases[] = {
        {{{a, b}}, {false}},
        {{{a, b}, {b, c}, {c, d}}, {false, false, false}},
        {{{b, a}, {b, c}}, {true, false}},  // the first runs backwards into the second
        {{{a, b}, {c, b}, {c, d}}, {false, true, false}},
        {{{b, a}, {c, b}, {d, c}}, {true, true, true}},
        {{{a, b}, {b, c}, {c, d}, {a, d}}, {false, false, false, true}},  // closed square
    };
    for (const Case& k : cases) EXPECT_EQ(OrientChain(k.ends), k.reversed) << k.ends.size() << " elements";
}

// A quarter of a circle of radius r about the origin, counter-clockwise, over [0, 1].
CurveEval Quarter(double r, double sweep = kPi / 2) {
    return [r, sweep](double t) {
        const double a = t * sweep;
        return CurvePoint{ZVCoord(r * std::cos(a), r * std::sin(a), 2),
                          ZVCoord(-r * sweep * std::sin(a), r * sweep * std::cos(a), 0),
                          ZVCoord(-r * sweep * sweep * std::cos(a), -r * sweep * sweep * std::sin(a), 0)};
    };
}

TEST(ChainOffsetRules, SampledOffsetOfAnArcLiesOnTheOffsetArcWithinTheTolerance) {
    const double tol = 0.01;
    // Right of a counter-clockwise arc is outwards: radius 1 + 0.5.
    const std::vector<ZVCoord> s = SampleOffset(Quarter(1), 0.5, 1, tol, false);
    ASSERT_GE(s.size(), 3u);
    EXPECT_TRUE(Near(s.front(), ZVCoord(1.5, 0, 2), 1e-12));
    EXPECT_TRUE(Near(s.back(), ZVCoord(0, 1.5, 2), 1e-12));
    double previous = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(std::hypot(s[i].x(), s[i].y()), 1.5, 1e-12) << i;
        EXPECT_DOUBLE_EQ(s[i].z(), 2);
        const double angle = std::atan2(s[i].y(), s[i].x());
        EXPECT_GT(angle, previous) << "samples run along the curve, none twice: " << i;
        if (i > 0) {
            // The chord's sagitta on the source circle stays within the tolerance.
            const double half = (angle - previous) / 2;
            EXPECT_LE(1 - std::cos(half), tol * (1 + 1e-9)) << i;
        }
        previous = angle;
    }
    // A whole circle offset inwards, closed: no offset end is appended.
    const std::vector<ZVCoord> closed = SampleOffset(Quarter(1, 2 * kPi), -0.25, 2, tol, true);
    EXPECT_FALSE(Near(closed.back(), closed.front(), 1e-6)) << "a closed curve gets no end appended";
    for (const ZVCoord& p : closed) EXPECT_NEAR(std::hypot(p.x(), p.y()), 0.75, 1e-12);
}

TEST(ChainOffsetRules, SamplingEndsForAToleranceTooSmallForTheCurve) {
    // A huge circle against a tiny tolerance: the first step never passes the chord test.
    for (const double tol : {1e-30, 1e-300, 0.0}) {
        const std::vector<ZVCoord> s = SampleOffset(Quarter(1e9), 1, 1, tol, false);
        ASSERT_GE(s.size(), 2u) << tol;
        EXPECT_LE(s.size(), std::size_t(kMaxPasses) + 2) << tol;
        EXPECT_TRUE(Near(s.back(), ZVCoord(0, 1e9 + 1, 2), 1e-6)) << tol;
    }
}

}  // namespace

namespace {

using zv_chain_offset::ElementEnds;
using zv_chain_offset::JoinLines;
using zv_chain_offset::SampleLines;
using zv_chain_offset::Segment;

std::vector<std::pair<ZVCoord, ZVCoord>> Pairs(const std::vector<Segment>& lines) {
    std::vector<std::pair<ZVCoord, ZVCoord>> out;
    for (const Segment& s : lines) out.emplace_back(s.from, s.to);
    return out;
}

bool Same(const std::vector<std::pair<ZVCoord, ZVCoord>>& a,
          const std::vector<std::pair<ZVCoord, ZVCoord>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i].first - b[i].first).Magnitude() > 1e-12 || (a[i].second - b[i].second).Magnitude() > 1e-12)
            return false;
    return true;
}

TEST(ChainOffsetRules, JoinLinesPairTheEndsOfEachElement) {
    const ZVCoord a(0, 0, 0), b(2, 0, 0), c(2, 2, 0), d(0, 2, 0);
    const ZVCoord A(0, -1, 0), B(3, -1, 0), C(3, 3, 0), D(0, 3, 0);
    // An open chain of two lines trimmed at their shared corner: three lines, the corner once.
    EXPECT_TRUE(Same(Pairs(JoinLines({{a, b, A, B}, {b, c, B, C}}, false)), {{a, A}, {b, B}, {c, C}}));
    // A closed square: its last line would repeat the first.
    EXPECT_TRUE(Same(Pairs(JoinLines({{a, b, A, B}, {b, c, B, C}, {c, d, C, D}, {d, a, D, A}}, true)),
                     {{a, A}, {b, B}, {c, C}, {d, D}}));
    // A whole circle gives one line from its start.
    EXPECT_TRUE(Same(Pairs(JoinLines({{b, b, B, B, true}}, false)), {{b, B}}));
    // An offset arc whose angles meet counts as closed while its source is not: the element after it
    // still pairs its own ends.
    const ZVCoord p(5, 0, 0), P(6, 0, 0);
    EXPECT_TRUE(Same(Pairs(JoinLines({{a, b, A, A}, {b, p, B, P}}, false)), {{a, A}, {b, B}, {p, P}}));
}

TEST(ChainOffsetRules, SampledLinesCloseAClosedCurve) {
    const std::vector<ZVCoord> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(SampleLines(square, false).size(), 3u);
    const std::vector<Segment> closed = SampleLines(square, true);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_TRUE(Same(Pairs({closed.back()}), {{square.back(), square.front()}}));
    std::vector<ZVCoord> repeated = square;
    repeated.push_back(square.front());
    EXPECT_EQ(SampleLines(repeated, true).size(), 4u) << "no second closing line";
}

}  // namespace

namespace {

using zv_chain_offset::JoinLineCorner;
using zv_chain_offset::LineCorner;
using zv_chain_offset::OffsetEnd;

// Two lines meeting at 90 degrees, (0, 0)-(10, 0) then (10, 0)-(10, 10), offset by e to the right of
// each: e > 0 lies outside the corner, e < 0 inside.
LineCorner Corner(double e, int cornering) {
    const ZVCoord p(0, 0, 0), k(10, 0, 0), q(10, 10, 0);
    const zv_chain_offset::Segment a{OffsetEnd(p, k - p, e), OffsetEnd(k, k - p, e)};
    const zv_chain_offset::Segment b{OffsetEnd(k, q - k, e), OffsetEnd(q, q - k, e)};
    return JoinLineCorner(a, b, k, cornering);
}

TEST(ChainOffsetRules, CornersOfTwoLinesAtRightAngles) {
    const double halfPi = std::acos(-1.0) / 2;
    // Outside, trim and extend meets at the far corner; the arc and the chamfer leave the lines.
    LineCorner c = Corner(1, 0);
    EXPECT_TRUE(c.trimmed && !c.arc && !c.chamfer);
    EXPECT_TRUE(Near(c.point, ZVCoord(11, -1, 0)));
    c = Corner(1, 1);
    ASSERT_TRUE(c.arc && !c.trimmed && !c.chamfer);
    EXPECT_TRUE(Near(c.centre, ZVCoord(10, 0, 0)));
    EXPECT_NEAR(c.radius, 1, 1e-12);
    EXPECT_NEAR(c.sweep, halfPi, 1e-12);
    EXPECT_TRUE(Near(c.centre + c.xAxis * c.radius, ZVCoord(10, -1, 0)));
    EXPECT_TRUE(Near(c.centre + c.yAxis * c.radius, ZVCoord(11, 0, 0)));
    c = Corner(1, 2);
    ASSERT_TRUE(c.chamfer && !c.trimmed && !c.arc);
    EXPECT_TRUE(Near(c.chamferFrom, ZVCoord(10, -1, 0)));
    EXPECT_TRUE(Near(c.chamferTo, ZVCoord(11, 0, 0)));
    // Inside, all three cut both lines back to where they cross.
    for (int mode : {0, 1, 2}) {
        c = Corner(-1, mode);
        EXPECT_TRUE(c.trimmed && !c.arc && !c.chamfer) << mode;
        EXPECT_TRUE(Near(c.point, ZVCoord(9, 1, 0))) << mode;
    }
}

TEST(ChainOffsetRules, ACornerArcRunsFromTheExitToTheEntryOnEitherTurn) {
    const ZVCoord k(10, 0, 0);
    struct Case {
        ZVCoord p, q;
        double e;
    } cases[] = {{{0, 0, 0}, {10, 10, 0}, 1}, {{0, 0, 0}, {10, -10, 0}, -1}, {{0, 0, 0}, {20, 5, 0}, 2}};
    for (const Case& c : cases) {
        const zv_chain_offset::Segment a{OffsetEnd(c.p, k - c.p, c.e), OffsetEnd(k, k - c.p, c.e)};
        const zv_chain_offset::Segment b{OffsetEnd(k, c.q - k, c.e), OffsetEnd(c.q, c.q - k, c.e)};
        const LineCorner arc = JoinLineCorner(a, b, k, 1);
        ASSERT_TRUE(arc.arc) << c.q.y();
        EXPECT_GT(arc.sweep, 0);
        EXPECT_NEAR(arc.radius, std::abs(c.e), 1e-12);
        EXPECT_TRUE(Near(arc.centre + arc.xAxis * arc.radius, a.to)) << c.q.y();
        const ZVCoord end =
            arc.centre + (arc.xAxis * std::cos(arc.sweep) + arc.yAxis * std::sin(arc.sweep)) * arc.radius;
        EXPECT_TRUE(Near(end, b.from, 1e-12)) << c.q.y();
    }
}

TEST(ChainOffsetRules, ParallelOffsetLinesStayOpenUnderTrimAndExtend) {
    // A line doubling back on itself: the offsets are parallel and never cross.
    const zv_chain_offset::Segment a{{0, -1, 0}, {10, -1, 0}}, b{{10, 1, 0}, {0, 1, 0}};
    const LineCorner open = JoinLineCorner(a, b, ZVCoord(10, 0, 0), 0);
    EXPECT_FALSE(open.trimmed || open.arc || open.chamfer);
    const LineCorner half = JoinLineCorner(a, b, ZVCoord(10, 0, 0), 1);
    ASSERT_TRUE(half.arc);
    EXPECT_NEAR(half.sweep, std::acos(-1.0), 1e-12);
    EXPECT_TRUE(JoinLineCorner(a, b, ZVCoord(10, 0, 0), 2).chamfer);
}

// Two arcs: a quarter about the origin from (5, 0) to (0, 5), then one about (5, 5) of the same radius
// from (0, 5) clockwise; the circles meet at (0, 5) and (5, 0), and the corner takes the meeting at
// the source corner. Arcs whose circles never meet stay open in trim mode and are chamfered in mode 2.
TEST(ChainOffsetRules, CornersWithArcsMeetOnTheirCirclesOrStayOpen) {
    zv_chain_offset::CornerShape first, meeting, apart;
    first.ends = {ZVCoord(5, 0, 0), ZVCoord(0, 5, 0)};
    first.arc = true;
    first.centre = ZVCoord(0, 0, 0);
    first.radius = 5;
    first.ccw = true;
    meeting.ends = {ZVCoord(0, 5, 0), ZVCoord(5, 10, 0)};
    meeting.arc = true;
    meeting.centre = ZVCoord(5, 5, 0);
    meeting.radius = 5;
    meeting.ccw = false;
    const LineCorner met = zv_chain_offset::JoinCorner(first, meeting, ZVCoord(0, 5, 0), 1);
    EXPECT_TRUE(met.trimmed);
    EXPECT_LT((met.point - ZVCoord(0, 5, 0)).Magnitude(), 1e-9);

    apart = meeting;
    apart.centre = ZVCoord(0, 20, 0);
    apart.ends = {ZVCoord(0, 15, 0), ZVCoord(5, 20, 0)};
    const LineCorner open = zv_chain_offset::JoinCorner(first, apart, ZVCoord(0, 10, 0), 0);
    EXPECT_FALSE(open.trimmed || open.arc || open.chamfer);
    const LineCorner chamfered = zv_chain_offset::JoinCorner(first, apart, ZVCoord(0, 10, 0), 2);
    ASSERT_TRUE(chamfered.chamfer);
    EXPECT_LT((chamfered.chamferFrom - ZVCoord(0, 5, 0)).Magnitude(), 1e-12);
    EXPECT_LT((chamfered.chamferTo - ZVCoord(0, 15, 0)).Magnitude(), 1e-12);
}

}  // namespace

// The record-free rules of section views: labels, sample positions, scale texts, note places, the
// pairing of hatch-border ends, hatch cycles and break lines.
#include "entities/drawing/ZVSectionViewRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

namespace R = ZVSectionViewRules;

namespace {
constexpr double kRulesPi = std::numbers::pi;
constexpr double kRulesNaN = std::numeric_limits<double>::quiet_NaN();
const int kSolidA = 0, kSolidB = 1;
const void* const kA = &kSolidA;
const void* const kB = &kSolidB;
}  // namespace

TEST(ZVSectionViewRules, LabelsSkipIOAndQAndWrapAfterZZ) {
    const char* const cases[][2] = {{"A", "B"},   {"H", "J"},   {"N", "P"},     {"P", "R"},
                                    {"Z", "AA"},  {"AH", "AJ"}, {"AZ", "BA"},   {"HZ", "JA"},
                                    {"PZ", "RA"}, {"ZZ", "A"},  {"ABC", "ABC"}, {"", ""}};
    for (const auto& c : cases) {
        std::string label = c[0];
        R::NextSectionLabel(label);
        EXPECT_EQ(label, c[1]) << c[0];
    }
    // The whole cycle: 23 one-letter and 23 x 23 two-letter labels, each once, none with I, O or Q.
    std::set<std::string> seen;
    std::string label = "A";
    do {
        EXPECT_TRUE(seen.insert(label).second) << label;
        EXPECT_EQ(label.find_first_of("IOQ"), std::string::npos) << label;
        R::NextSectionLabel(label);
    } while (label != "A" && seen.size() < 1000);
    EXPECT_EQ(seen.size(), 23u + 23u * 23u);
}

TEST(ZVSectionViewRules, TheLabelFieldTakesOnlyTwoAllowedLetters) {
    struct Case {
        const char* typed;
        R::LabelEdit want;
        const char* label;  // starting from "A"
    };
    const Case cases[] = {{"b", R::LabelEdit::Accepted, "B"},       {"i", R::LabelEdit::Refused, "A"},
                          {"Ab", R::LabelEdit::Accepted, "AB"},     {"zz", R::LabelEdit::Accepted, "ZZ"},
                          {"AO", R::LabelEdit::Refused, "A"},       {"q", R::LabelEdit::Refused, "A"},
                          {"abc", R::LabelEdit::Refused, "A"},      {"A1", R::LabelEdit::Refused, "A"},
                          {"\xc3\x89", R::LabelEdit::Refused, "A"}, {"", R::LabelEdit::Unchanged, "A"}};
    for (const Case& c : cases) {
        std::string label = "A";
        EXPECT_EQ(R::FilterLabel(c.typed, label), c.want) << c.typed;
        EXPECT_EQ(label, c.label) << c.typed;
    }
}

TEST(ZVSectionViewRules, SamplesMeetTheMinimumAndOnlyCuttingPositionsAreEdited) {
    for (int type = 0; type <= 3; ++type)
        for (const bool alternative : {false, true}) {
            const auto samples = R::SamplePositions(type, alternative);
            EXPECT_GE(samples.size(), R::MinPositions(type)) << type << alternative;
            EXPECT_EQ(samples.back().use, 0) << type << alternative;
        }
    EXPECT_TRUE(R::SamplePositions(4, false).empty());
    EXPECT_EQ(R::MinPositions(0), 3u);
    EXPECT_EQ(R::MinPositions(1), 3u);
    EXPECT_EQ(R::MinPositions(2), 4u);
    EXPECT_EQ(R::MinPositions(3), 6u);
    // A type-2 line of 4 positions keeps them all; with 5 a cutting position may go; an end never.
    EXPECT_FALSE(R::CanRemovePosition(2, 4, 1));
    EXPECT_TRUE(R::CanRemovePosition(2, 5, 1));
    EXPECT_FALSE(R::CanRemovePosition(2, 5, 0));
    EXPECT_FALSE(R::CanInsertPosition(0));
    EXPECT_TRUE(R::CanInsertPosition(1));
    EXPECT_FALSE(R::CanInsertPosition(3));
}

TEST(ZVSectionViewRules, ScaleTextsReadRatiosAndRefuseWhatIsNoScale) {
    struct Case {
        const char* text;
        double want;  // 0: refused
    };
    const Case cases[] = {{"2:1", 2},     {"1:4", 0.25}, {"3", 3},     {" 1 : 2 ", 0.5},    {"1:0", 0},
                          {"1:1e-17", 0}, {"x:", 0},     {":2", 0},    {"1:2:3", 0},        {"", 0},
                          {"0", 0},       {"-2", 0},     {"1e400", 0}, {"1e300:1e-300", 0}, {"nan", 0},
                          {"inf:1", 0},   {"2x", 0}};
    for (const Case& c : cases) {
        const auto scale = R::ParseScaleText(c.text);
        if (c.want == 0)
            EXPECT_FALSE(scale.has_value()) << c.text;
        else
            EXPECT_EQ(scale.value_or(-1), c.want) << c.text;
    }
    const struct {
        double scale;
        const char* text;
    } shown[] = {{2, "2:1"}, {0.25, "1:4"}, {1, "1:1"}, {10, "10:1"}, {0.1, "1:10"}};
    for (const auto& s : shown) {
        EXPECT_EQ(R::ScaleText(s.scale), s.text);
        EXPECT_NEAR(R::ParseScaleText(R::ScaleText(s.scale)).value_or(-1), s.scale, 1e-12);
    }
}

// A typed scale as the view takes it: in single precision; numbers that give no scale are told
// apart from a text that is not numbers (which keeps the scale silently).
TEST(ZVSectionViewRules, ATypedScaleIsReadInSinglePrecision) {
    struct Case {
        const char* text;
        double want;  // 0: none
        bool unusable;
    };
    for (const Case& c : {Case{"1:3", 0.3333333432674408, false}, Case{"1:10", 0.10000000149011612, false},
                          Case{"2:1", 2.0, false}, Case{" 3 ", 3.0, false}, Case{"1:0", 0, true},
                          Case{"1:1e-300", 0, true}, Case{"0", 0, true}, Case{"-2", 0, true}, Case{"1e300:1", 0, true},
                          Case{"abc", 0, false}, Case{"1:", 0, false}, Case{"", 0, false}}) {
        SCOPED_TRACE(c.text);
        bool unusable = !c.unusable;
        const auto scale = R::ReadTypedScale(c.text, unusable);
        EXPECT_EQ(scale.value_or(0), c.want);
        EXPECT_EQ(unusable, c.unusable);
    }
}

TEST(ZVSectionViewRules, NotesStandSideBySideUnderTheBorder) {
    const R::NoteBox first{true, 2.0, 0.2, 0.2, 1.0}, second{true, 1.0, 0.4, 0.4, 1.0};
    ZVCoord ideal1, ideal2;
    R::IdealNotePlaces(first, second, 1.0, ideal1, ideal2);
    EXPECT_NEAR(ideal1.x(), -0.6, 1e-12);
    EXPECT_NEAR(ideal2.x(), 1.1, 1e-12);
    // Bottoms level; the taller note's top half a second-note height below the border.
    EXPECT_NEAR(ideal1.y() - 0.1, ideal2.y() - 0.2, 1e-12);
    EXPECT_NEAR(ideal2.y() + 0.2, -1.0 - 0.2, 1e-12);

    // Without a first note the second stands centred under the border.
    R::IdealNotePlaces(R::NoteBox{}, second, 1.0, ideal1, ideal2);
    EXPECT_NEAR(ideal2.x(), 0.0, 1e-12);
}

TEST(ZVSectionViewRules, ANoteKeepsItsDragThroughABorderChange) {
    const R::NoteBox first{true, 2.0, 0.2, 0.2, 1.0}, second{true, 1.0, 0.4, 0.4, 1.0};
    ZVCoord ideal1, ideal2, offset1, offset2;
    R::IdealNotePlaces(first, second, 1.0, ideal1, ideal2);
    const ZVCoord dragged = ideal1 + ZVCoord(1, 0, 0.5);
    R::NoteUserOffset(dragged, ideal1, offset1);
    EXPECT_EQ(offset1, ZVCoord(1, 0, 0));

    R::IdealNotePlaces(first, second, 3.0, ideal1, ideal2);
    EXPECT_NEAR((ideal1 + offset1).x(), -0.6 + 1.0, 1e-12);
    EXPECT_NEAR((ideal1 + offset1).y(), ideal1.y(), 1e-12);

    // A note anchored at the origin keeps the offset it had, which starts at none.
    offset2 = ZVCoord(0, 0, 7);
    R::NoteUserOffset(ZVCoord(0, 0, 0), ideal2, offset2);
    EXPECT_EQ(offset2, ZVCoord(0, 0, 0));
}

TEST(ZVSectionViewRules, EndsOfOnePlaneJoinOnlyCloseAndOfOneSolid) {
    const double inch = 1.0, resolution = 1e-6, limit = 0.1 * inch;
    struct Case {
        double gap;
        const void* other;
        bool joined;
    };
    const Case cases[] = {{0.0, kA, true},  {0.05, kA, true},  {0.07, kA, false},
                          {0.2, kA, false}, {1e-9, kB, false}, {kRulesNaN, kA, false}};
    for (const Case& c : cases) {
        std::vector<R::GapEnd> ends = {{ZVCoord(5, 5, 0), kA}, {ZVCoord(5 + c.gap, 5, 0), c.other}};
        const auto matches = R::MatchPlaneEnds(ends, resolution, limit);
        EXPECT_EQ(matches.size(), c.joined ? 1u : 0u) << c.gap;
        EXPECT_EQ(ends[0].matched, c.joined) << c.gap;
    }
    // The closest pair is found at the smallest tolerance, before a nearer end in list order.
    std::vector<R::GapEnd> ends = {{ZVCoord(0, 0, 0), kA},
                                   {ZVCoord(0.01, 0, 0), kA},
                                   {ZVCoord(1e-7, 0, 0), kA},
                                   {ZVCoord(0.01, 1e-7, 0), kA}};
    const auto matches = R::MatchPlaneEnds(ends, resolution, limit);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].first, 0u);
    EXPECT_EQ(matches[0].second, 2u);
    EXPECT_EQ(matches[1].first, 1u);
    EXPECT_EQ(matches[1].second, 3u);
    // Nonsense tolerances end at once instead of looping for ever.
    for (const double bad : {0.0, kRulesNaN}) EXPECT_TRUE(R::MatchPlaneEnds(ends, bad, limit).empty());
    EXPECT_TRUE(R::MatchPlaneEnds(ends, resolution, std::numeric_limits<double>::infinity()).empty());
}

TEST(ZVSectionViewRules, EndsOfTwoPlanesJoinSquareToTheLaterSegment) {
    // The later segment runs along y; its perpendiculars run along x.
    const ZVCoord p1(0, 0, 0), p2(0, 10, 0);
    const double start = 0.01, coincident = 1e-6;
    struct Case {
        ZVCoord other;
        const void* solid;
        bool joined;
    };
    const Case cases[] = {{ZVCoord(1, 5, 0), kA, true},    {ZVCoord(-3, 5, 0), kA, true},
                          {ZVCoord(1, 5.5, 0), kA, false}, {ZVCoord(1, 5, 0), kB, false},
                          {ZVCoord(0, 5, 0), kA, true},    {ZVCoord(2e5, 5, 0), kA, false}};
    for (const Case& c : cases) {
        std::vector<R::GapEnd> ends = {{ZVCoord(0, 5, 0), kA}, {c.other, c.solid}};
        EXPECT_EQ(R::MatchAcrossPlanes(ends, 1, p1, p2, start, coincident).size(), c.joined ? 1u : 0u)
            << c.other.x() << " " << c.other.y();
    }
    // A nearer end off the perpendicular does not keep an end from its partner on it; an end matched
    // on the earlier plane is left out.
    std::vector<R::GapEnd> ends = {{ZVCoord(0, 5, 0), kA},
                                   {ZVCoord(0.5, 5.3, 0), kA},
                                   {ZVCoord(0.2, 5, 0), kA, true},
                                   {ZVCoord(1, 5, 0), kA}};
    const auto matches = R::MatchAcrossPlanes(ends, 1, p1, p2, start, coincident);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].first, 0u);
    EXPECT_EQ(matches[0].second, 3u);
    EXPECT_FALSE(ends[1].matched);
    // Points that meet join even when the segment has no direction.
    std::vector<R::GapEnd> meeting = {{ZVCoord(1, 1, 0), kA}, {ZVCoord(1, 1, 0), kA}};
    EXPECT_EQ(R::MatchAcrossPlanes(meeting, 1, p1, p1, start, coincident).size(), 1u);
    // Two planes meeting at the centre, each with its two ends there, the later plane's a rounding
    // off the earlier's: each end joins its own copy, never the other end of its plane on the same
    // perpendicular.
    std::vector<R::GapEnd> centre = {{ZVCoord(-5, -1.8e-15, 0), kA},
                                     {ZVCoord(5, -1.8e-15, 0), kA},
                                     {ZVCoord(-5, 0, -1.8e-15), kA},
                                     {ZVCoord(5, 0, -2.4e-15), kA}};
    const auto joined = R::MatchAcrossPlanes(centre, 2, p1, p2, start, coincident);
    ASSERT_EQ(joined.size(), 2u);
    for (const auto& m : joined) EXPECT_LT(m.distance, coincident) << m.first << " " << m.second;
    // Ends of one plane are never joined here, however far the tolerance grows.
    for (const std::size_t later : {std::size_t{0}, std::size_t{2}}) {
        std::vector<R::GapEnd> one = {{ZVCoord(-5, 0, 0), kA}, {ZVCoord(5, 0, 0), kA}};
        EXPECT_TRUE(R::MatchAcrossPlanes(one, later, p1, p2, start, coincident).empty()) << later;
    }
    std::vector<R::GapEnd> bad = {{ZVCoord(0, 5, 0), kA}, {ZVCoord(1, 5, 0), kA}};
    EXPECT_TRUE(R::MatchAcrossPlanes(bad, 1, p1, p2, start, kRulesNaN).empty());
}

TEST(ZVSectionViewRules, HatchPatternsAndAnglesCycle) {
    const struct {
        std::size_t index;
        int pattern;
        double offset;
    } cases[] = {{0, 1, 45}, {1, 2, 135}, {5, 6, 150}, {6, 7, 45}, {17, 18, 150}, {18, 1, 45}};
    for (const auto& c : cases) {
        EXPECT_EQ(R::HatchPattern(c.index), c.pattern) << c.index;
        EXPECT_EQ(R::HatchAngleOffset(c.index), c.offset) << c.index;
    }
    EXPECT_NEAR(R::HatchAngle(0.0, 0), kRulesPi / 4, 1e-12);
    // The normal's angle moves the hatch by its value taken as degrees.
    EXPECT_NEAR(R::HatchAngle(kRulesPi, 1), (135 + kRulesPi) * kRulesPi / 180, 1e-12);
    const double a = R::HatchAngle(2 * kRulesPi - 1e-9, 5);
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * kRulesPi);
}

TEST(ZVSectionViewRules, BreakLinesAreJaggedWithinHalfAStepAndRepeatable) {
    // The generator is pinned: break lines stay the same on every platform and release.
    R::BreakLineRandom random(1);
    for (const int want : {16838, 5758, 10113, 17515, 31051}) EXPECT_EQ(random.Next(), want);
    EXPECT_EQ(R::BreakLineSeed(-3.7), static_cast<std::uint32_t>(-3));
    EXPECT_EQ(R::BreakLineSeed(1e20), static_cast<std::uint32_t>(std::numeric_limits<int>::max()));
    EXPECT_EQ(R::BreakLineSeed(kRulesNaN), 0u);

    const double k = 0.15;
    const ZVCoord from(2.5, 0, 0), to(2.5, 1, 0), w(k, 0, 0);  // w: the segment's direction times k
    const auto points = R::BreakLinePoints(from, to, w, k);
    // ceil(1 / 0.15) = 7 steps: 6 segments, the last spanning two steps.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points.front(), from);
    EXPECT_EQ(points.back(), to);
    bool jagged = false;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_NEAR(points[i].y(), i / 7.0, 1e-12);
        EXPECT_LE(std::fabs(points[i].x() - 2.5), k / 2 + 1e-12);
        jagged |= std::fabs(points[i].x() - 2.5) > 1e-3;
    }
    EXPECT_TRUE(jagged);
    EXPECT_EQ(R::BreakLinePoints(from, to, w, k), points);
    EXPECT_NE(R::BreakLinePoints(from + ZVCoord(1, 0, 0), to + ZVCoord(1, 0, 0), w, k)[1].x() - 3.5,
              points[1].x() - 2.5);

    // Short lines and nonsense steps stay straight; a tiny step is capped.
    for (const double step : {0.5, 0.0, -1.0, kRulesNaN})
        EXPECT_EQ(R::BreakLinePoints(from, to, w, step).size(), 2u) << step;
    EXPECT_EQ(R::BreakLinePoints(from, to, w, 1e-12).size(), R::kMaxBreakSteps);
}

TEST(ZVSectionViewRules, CuttingOutlinesBreakOnlyTheOuterEndsOfPartialViews) {
    using E = R::OutlineEdge;
    const ZVCoord q1(0, 0, 0), q2(2, 0, 0), top(0, 0, 0.5), bottom(0, 0, -0.5);
    const double k = 0.15;
    const ZVCoord w(k, 0, 0);
    const std::vector<E> breaks(6, E::kBreak);  // ceil(1 / 0.15) = 7 steps, 6 edges
    const auto join = [](std::vector<std::vector<E>> parts) {
        std::vector<E> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        unsigned char use1, use2;
        bool partial;
        std::vector<E> edges;
    };
    const Case cases[] = {
        {0, 0, false, {E::kPlain, E::kPlain, E::kPlain, E::kPlain}},
        {0, 1, false, {E::kPlain, E::kJoint, E::kPlain, E::kPlain}},
        {1, 2, true, {E::kPlain, E::kJoint, E::kPlain, E::kJoint}},
        {0, 0, true, join({{E::kPlain}, breaks, {E::kPlain}, breaks})},
        {1, 0, true, join({{E::kPlain}, breaks, {E::kPlain}, {E::kJoint}})},
    };
    for (const Case& c : cases) {
        const auto outline = R::MakeCuttingOutline(q1, c.use1, q2, c.use2, top, bottom, c.partial, w, k);
        EXPECT_EQ(outline.edges, c.edges) << int(c.use1) << int(c.use2) << c.partial;
        ASSERT_EQ(outline.points.size(), outline.edges.size());
        EXPECT_EQ(outline.points[0], q1 + top);
        EXPECT_EQ(outline.points[1], q2 + top);
        // No two successive points meet, the closing edge included.
        for (std::size_t i = 0; i < outline.points.size(); ++i)
            EXPECT_GT((outline.points[(i + 1) % outline.points.size()] - outline.points[i]).Magnitude(), 1e-9)
                << i;
    }
    const auto a = R::MakeCuttingOutline(q1, 0, q2, 0, top, bottom, true, w, k);
    const auto b = R::MakeCuttingOutline(q1, 0, q2, 0, top, bottom, true, w, k);
    EXPECT_EQ(a.points, b.points) << "every recut draws the same break lines";
}

// A joint keeps its segment's cut face open only towards a neighbour that is cut too.
TEST(ZVSectionViewRules, AJointWhoseNeighbourIsPassedOverBecomesAnOuterEnd) {
    using S = R::SegmentEnds;
    struct Case {
        const char* what;
        std::vector<S> in, out;
    };
    const Case cases[] = {
        {"two cut segments keep their joint", {{true, 0, 2}, {true, 2, 0}}, {{true, 0, 2}, {true, 2, 0}}},
        {"second passed over", {{true, 0, 2}, {false, 2, 0}}, {{true, 0, 0}, {false, 2, 0}}},
        {"first passed over", {{false, 0, 2}, {true, 2, 0}}, {{false, 0, 2}, {true, 0, 0}}},
        {"middle passed over",
         {{true, 0, 2}, {false, 2, 2}, {true, 2, 0}},
         {{true, 0, 0}, {false, 2, 2}, {true, 0, 0}}},
        // An aligned line's arms meet at its centre (3); an elbow (2) joins the next segment of its arm.
        {"aligned, both arms cut", {{true, 3, 0}, {true, 3, 0}}, {{true, 3, 0}, {true, 3, 0}}},
        {"aligned, one arm passed over", {{true, 3, 2}, {true, 2, 0}, {false, 3, 0}},
         {{true, 0, 2}, {true, 2, 0}, {false, 3, 0}}},
        {"nothing cut", {{false, 0, 2}, {false, 2, 0}}, {{false, 0, 2}, {false, 2, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<S> ends = c.in;
        R::OpenJointsWithoutNeighbour(ends);
        ASSERT_EQ(ends.size(), c.out.size()) << c.what;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].use1, c.out[i].use1) << c.what << " segment " << i;
            EXPECT_EQ(ends[i].use2, c.out[i].use2) << c.what << " segment " << i;
        }
    }
}

// At a joint where only one plane cut a solid, its ends across the joint pair in order along the
// perpendicular: a U-shaped face crossing it twice is closed by two lines, not by one across the gap.
TEST(ZVSectionViewRules, EndsAtAJointOnlyOnePlaneCutPairInOrderAlongIt) {
    int a = 0, b = 0;
    const ZVCoord p1(0, 5, 0), p2(0, 30, 0);  // the later segment, along y
    std::vector<R::GapEnd> ends = {
        {{0, 5, 10}, &a}, {{0, 5, 0}, &a}, {{0, 5, 8}, &a}, {{0, 5, 2}, &a},  // earlier plane, solid a
        {{0, 9, 0}, &a},                                                    // elsewhere along: stays open
        {{0, 5, 1}, &b},                                                    // b is on both planes
        {{0, 5, 3}, &b},
    };
    const std::size_t later = 6;
    const auto matches = R::MatchAtLoneJoints(ends, later, p1, p2, 1e-6);
    std::set<std::pair<double, double>> pairs;
    for (const auto& m : matches)
        pairs.insert(std::minmax(ends[m.first].point.z(), ends[m.second].point.z()));
    EXPECT_EQ(pairs, (std::set<std::pair<double, double>>{{0, 2}, {8, 10}}));
    EXPECT_FALSE(ends[4].matched);
    EXPECT_FALSE(ends[5].matched);
    EXPECT_FALSE(ends[6].matched);
    // A degenerate segment pairs nothing.
    std::vector<R::GapEnd> again = {{{0, 5, 0}, &a}, {{0, 5, 2}, &a}};
    EXPECT_TRUE(R::MatchAtLoneJoints(again, 2, p1, p1, 1e-6).empty());
}

// A view goes only when it names no solid at all; one that names solids stays, and any body that
// could not be copied leaves it to be cut again.
TEST(ZVSectionViewRules, ACutDeletesOnlyAViewWithoutSolidsAndKeepsFailuresPending) {
    struct Case {
        std::size_t sectioned, others, copied, failed;
        R::CutStart start;
        bool pending;
    } cases[] = {
        {0, 0, 0, 0, R::CutStart::kDeleteView, false},
        {1, 0, 0, 1, R::CutStart::kFail, true},         // the only body failed: the view stays
        {0, 2, 0, 2, R::CutStart::kFail, true},         // only whole solids, none loaded
        {2, 1, 2, 1, R::CutStart::kCutAndReport, true},  // cut what came, report the rest
        {0, 1, 1, 0, R::CutStart::kCut, false},
        {3, 2, 5, 0, R::CutStart::kCut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sectioned << " " << c.others << " " << c.copied << " " << c.failed);
        const R::CutStart start = R::StartCut(c.sectioned, c.others, c.copied, c.failed);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(R::KeepsRecutPending(start), c.pending);
    }
}

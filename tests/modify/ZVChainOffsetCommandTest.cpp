// The chain offset built on small chains: the corner of two lines at a right angle offset outside
// (extended, rounded or chamfered) and inside (trimmed in every mode), a closed square's closing
// corner, a polyline's segments, the depth, and the joining lines.
#include "modify/ZVChainOffsetCommand.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "macro/ZVMLInterpreter.h"
#include "modify/ZVModifyCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class ChainOffset : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVModifyCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVModifyCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    static bool Near(const ZVCoord& a, const ZVCoord& b) { return (a - b).Magnitude() < 1e-9; }
    // The lines made, as their two ends, and the arcs and other entities counted.
    struct Made {
        std::vector<std::pair<ZVCoord, ZVCoord>> lines;
        std::vector<ZVArc*> arcs;
        int others = 0;
    };
    static Made Sort(const std::vector<ZVEntity*>& made) {
        Made m;
        for (ZVEntity* e : made) {
            ZVCoord a, b;
            if (auto* arc = dynamic_cast<ZVArc*>(e))
                m.arcs.push_back(arc);
            else if (dynamic_cast<ZVLine*>(e) && e->EndPts(a, b, nullptr) == 0)
                m.lines.emplace_back(a, b);
            else
                ++m.others;
        }
        return m;
    }
    bool HasLine(const Made& m, const ZVCoord& a, const ZVCoord& b) const {
        for (const auto& [p, q] : m.lines)
            if ((Near(p, a) && Near(q, b)) || (Near(p, b) && Near(q, a))) return true;
        return false;
    }
    ZVDBController controller;
};

TEST_F(ChainOffset, TwoLinesAtARightAngleOutsideAreExtendedRoundedOrChamferedAndInsideTrimmed) {
    // (0,0) -> (10,0) -> (10,10) turns left; the right of the chain, +d, is outside the corner.
    struct Case {
        double distance;
        int cornering;
        ZVCoord firstEnd, secondStart;  // of the offset lines
        int arcs;
        bool chamfer;
    };
    const Case cases[] = {
        {1, 0, {11, -1, 0}, {11, -1, 0}, 0, false}, {1, 1, {10, -1, 0}, {11, 0, 0}, 1, false},
        {1, 2, {10, -1, 0}, {11, 0, 0}, 0, true},   {-1, 0, {9, 1, 0}, {9, 1, 0}, 0, false},
        {-1, 1, {9, 1, 0}, {9, 1, 0}, 0, false},    {-1, 2, {9, 1, 0}, {9, 1, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance) + " cornering " + std::to_string(c.cornering));
        ZVEntity* a = AddLine({0, 0, 0}, {10, 0, 0});
        ZVEntity* b = AddLine({10, 10, 0}, {10, 0, 0});  // stored against the chain's direction
        ZVChainOffsetCommand::Options options;
        options.cornering = c.cornering;
        const Made m = Sort(ZVChainOffsetCommand::Build(controller, {a, b}, c.distance, options));
        const double d = c.distance;
        EXPECT_TRUE(HasLine(m, {0, -d, 0}, c.firstEnd));
        EXPECT_TRUE(HasLine(m, c.secondStart, {10 + d, 10, 0}));
        EXPECT_EQ(m.lines.size(), c.chamfer ? 3u : 2u);
        if (c.chamfer) {
            EXPECT_TRUE(HasLine(m, {10, -1, 0}, {11, 0, 0}));
        }
        ASSERT_EQ(static_cast<int>(m.arcs.size()), c.arcs);
        if (c.arcs) {
            ZVCoord s, e;
            ASSERT_EQ(m.arcs[0]->EndPts(s, e, nullptr), 0);
            EXPECT_TRUE((Near(s, {10, -1, 0}) && Near(e, {11, 0, 0})) ||
                        (Near(s, {11, 0, 0}) && Near(e, {10, -1, 0})));
            ZVCoord mid;
            ASSERT_EQ(m.arcs[0]->Evaluate(false, false, 1, 0.5, nullptr, &mid), 0);
            EXPECT_NEAR((mid - ZVCoord(10, 0, 0)).Magnitude(), 1.0, 1e-9);
            EXPECT_GT(mid.x(), 10.0);  // the quarter outside the corner, not the rest of the circle
        }
        for (ZVEntity* e : {a, b}) EXPECT_FALSE(e->is_ghost());
    }
}

TEST_F(ChainOffset, ALineTurningIntoAnArcIsExtendedRoundedOrChamferedOutsideAndTrimmedInside) {
    // (0,0) -> (10,0), then the arc about (15, 0) of radius 5 from (10, 0) up to (15, 5), stored the
    // other way round: a left turn. Outside (+1) the line y = -1 meets the offset circle of radius 4
    // at x = 15 - sqrt(15), beyond both; inside (-1) y = 1 meets the circle of radius 6 at
    // x = 15 - sqrt(35), within both.
    const ZVCoord outside(15 - std::sqrt(15.0), -1, 0), inside(15 - std::sqrt(35.0), 1, 0);
    struct Case {
        double distance;
        int cornering;
        ZVCoord lineEnd, arcEntry;
        int cornerArcs;
        bool chamfer;
    };
    const Case cases[] = {
        {1, 0, outside, outside, 0, false},           {1, 1, {10, -1, 0}, {11, 0, 0}, 1, false},
        {1, 2, {10, -1, 0}, {11, 0, 0}, 0, true},     {-1, 0, inside, inside, 0, false},
        {-1, 1, inside, inside, 0, false},            {-1, 2, inside, inside, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance) + " cornering " + std::to_string(c.cornering));
        ZVEntity* line = AddLine({0, 0, 0}, {10, 0, 0});
        ZVMatrix at;
        at.Translate(ZVCoord(15, 0, 0));
        ZVEntity* arc = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 5.0, ZVMath::PI / 2, ZVMath::PI / 2));
        ZVChainOffsetCommand::Options options;
        options.cornering = c.cornering;
        const Made m = Sort(ZVChainOffsetCommand::Build(controller, {line, arc}, c.distance, options));
        EXPECT_TRUE(HasLine(m, {0, -c.distance, 0}, c.lineEnd));
        EXPECT_EQ(m.lines.size(), c.chamfer ? 2u : 1u);
        if (c.chamfer) {
            EXPECT_TRUE(HasLine(m, {10, -1, 0}, {11, 0, 0}));
        }
        ASSERT_EQ(static_cast<int>(m.arcs.size()), 1 + c.cornerArcs);
        ZVArc* offset = nullptr;
        for (ZVArc* a : m.arcs)
            if ((a->GetWorldCenter() - ZVCoord(15, 0, 0)).Magnitude() < 1e-9) offset = a;
        ASSERT_NE(offset, nullptr);
        EXPECT_NEAR(offset->GetRadius(), 5 - c.distance, 1e-9);
        ZVCoord s, e;
        ASSERT_EQ(offset->EndPts(s, e, nullptr), 0);
        EXPECT_TRUE(Near(e, c.arcEntry)) << e.x() << ", " << e.y();  // the chain enters at the arc's end
        EXPECT_TRUE(Near(s, {15, 5 - c.distance, 0})) << s.x() << ", " << s.y();
        for (ZVArc* a : m.arcs) {
            if (a == offset) continue;
            ZVCoord mid;
            ASSERT_EQ(a->Evaluate(false, false, 1, 0.5, nullptr, &mid), 0);
            EXPECT_NEAR((mid - ZVCoord(10, 0, 0)).Magnitude(), 1.0, 1e-9);
            EXPECT_GT(mid.x(), 10.0);
            EXPECT_LT(mid.y(), 0.0);
        }
    }
}

TEST_F(ChainOffset, AClosedPolylineGetsItsClosingCornerAndTheDepthAndJoinLines) {
    // A square as one closed polyline of four segments, offset inside by 1 at a depth of 2.
    auto* square = Add(store().create<ZVPolyline>(
        nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true,
        false));
    ZVChainOffsetCommand::Options options;
    options.depth = 2;
    options.join = true;
    const Made m = Sort(ZVChainOffsetCommand::Build(controller, {square}, -1, options));
    EXPECT_EQ(m.arcs.size(), 0u);
    EXPECT_EQ(m.others, 0);
    const ZVCoord corners[] = {{1, 1, 2}, {9, 1, 2}, {9, 9, 2}, {1, 9, 2}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasLine(m, corners[i], corners[(i + 1) % 4])) << i;
    // One joining line per vertex, from the source corner to the offset corner.
    const ZVCoord source[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(HasLine(m, source[i], corners[i])) << i;
    EXPECT_EQ(m.lines.size(), 8u);
}

TEST_F(ChainOffset, AnArcKeepsItsCentreAndAnglesAndVanishesWhenTheOffsetReachesTheCentre) {
    // A quarter of radius 5 about (2, 3) from 0 to 90 degrees; the right of its direction is outward.
    struct Case {
        double distance, radius;  // 0: no arc
    };
    const Case cases[] = {{1, 6}, {-2, 3}, {-5, 0}, {-7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance));
        ZVMatrix at;
        at.Translate(ZVCoord(2, 3, 0));
        ZVEntity* arc = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 5.0, 0.0, ZVMath::PI / 2));
        const Made m = Sort(ZVChainOffsetCommand::Build(controller, {arc}, c.distance, {}));
        EXPECT_TRUE(m.lines.empty());
        ASSERT_EQ(m.arcs.size(), c.radius > 0 ? 1u : 0u);
        if (m.arcs.empty()) continue;
        ZVCoord s, e;
        ASSERT_EQ(m.arcs[0]->EndPts(s, e, nullptr), 0);
        EXPECT_TRUE(Near(s, {2 + c.radius, 3, 0}));
        EXPECT_TRUE(Near(e, {2, 3 + c.radius, 0}));
        EXPECT_TRUE(Near(m.arcs[0]->GetWorldCenter(), {2, 3, 0}));
    }
}

TEST_F(ChainOffset, AnEllipseIsOffsetAsPointsLinesOrOneSplineByTheRepresentation) {
    // An ellipse of semi-axes 4 and 2 about the origin, offset by 0.5 with a chord tolerance of 0.01.
    const double stretch[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ZVConic* ellipse =
        ZVConic::FromCircle(store(), nullptr, ZVEntityAttrib(), ZVMatrix(stretch), 2.0, 0.0, 2 * ZVMath::PI, true);
    ASSERT_NE(ellipse, nullptr);
    Add(ellipse);
    auto away = [ellipse](const ZVCoord& p) {
        ZVCoord on;
        int segment = 1;
        double t = 0, d = -1;
        (void)ellipse->NearPt(p, true, on, segment, t, d, false, false, nullptr, nullptr);
        return d;
    };
    ZVChainOffsetCommand::Options options;
    options.chordTolerance = 0.01;
    for (const int representation : {0, 1, 2}) {
        SCOPED_TRACE("representation " + std::to_string(representation));
        options.representation = representation;
        const std::vector<ZVEntity*> made = ZVChainOffsetCommand::Build(controller, {ellipse}, 0.5, options);
        std::vector<ZVCoord> on;  // points the offset passes through
        int points = 0, lines = 0, splines = 0;
        for (ZVEntity* e : made) {
            ZVCoord a, b;
            if (auto* p = dynamic_cast<ZVPoint*>(e)) {
                ++points;
                on.push_back(p->GetWorldCoord());
            } else if (dynamic_cast<ZVLine*>(e)) {
                ++lines;
                ASSERT_EQ(e->EndPts(a, b, nullptr), 0);
                on.push_back(a);
                // The chord departs from the offset curve by about the tolerance (the sampling
                // measures the source curve's bend, and the offset bends more on its inner side).
                EXPECT_NEAR(away((a + b) * 0.5), 0.5, 0.02);
            } else if (dynamic_cast<ZVSpline*>(e)) {
                ++splines;
                EXPECT_TRUE(e->Closed());
                for (int k = 0; k <= 200; ++k) {
                    ZVCoord q;
                    ASSERT_EQ(e->Evaluate(false, false, 1, k / 200.0, nullptr, &q), 0);
                    EXPECT_NEAR(away(q), 0.5, 0.02) << k;
                }
            }
        }
        EXPECT_EQ(points > 0, representation == 0);
        EXPECT_EQ(lines > 0, representation == 1);
        EXPECT_EQ(splines, representation == 2 ? 1 : 0);
        EXPECT_EQ(static_cast<int>(made.size()), points + lines + splines);
        if (representation < 2) {
            EXPECT_GT(on.size(), 16u);
        }
        for (const ZVCoord& p : on) EXPECT_NEAR(away(p), 0.5, 1e-6);
    }
}

// A line up to (0, -3), then a conic quarter of the circle of radius 3 about the origin, leaving the
// line along +x: a right turn. Offset by +1 (inside the turn) every mode cuts both where they cross;
// by -1 (outside) trim and extend meets them where the line and the offset's first chord, both
// extended, cross (the chord rises a little, so just below y = -2), a corner arc rounds the corner
// about (0, -3) and a chamfer joins the two ends; in every representation of the sampled offset.
TEST_F(ChainOffset, CornersNextToASampledOffsetAreTrimmedExtendedRoundedOrChamfered) {
    struct Case {
        double distance;
        int cornering;
        int representation;
        bool joined;         // arc (1) or chamfer (2) added; otherwise the two meet at one point
        double yLow, yHigh;  // where the trimmed or extended line ends, on x = distance
    };
    const Case cases[] = {
        {1, 0, 1, false, -4.0, -3.0},  {1, 1, 0, false, -4.0, -3.0},  {1, 2, 2, false, -4.0, -3.0},
        {-1, 0, 1, false, -2.1, -2.0}, {-1, 0, 0, false, -2.1, -2.0}, {-1, 0, 2, false, -2.1, -2.0},
        {-1, 1, 1, true, 0.0, 0.0},    {-1, 2, 1, true, 0.0, 0.0},    {-1, 2, 2, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " cornering " << c.cornering
                                        << " representation " << c.representation);
        ZVEntity* line = AddLine({0, -13, 0}, {0, -3, 0});
        ZVConic* quarter = ZVConic::FromCircle(store(), nullptr, ZVEntityAttrib(), ZVMatrix(), 3.0,
                                               1.5 * ZVMath::PI, 0.5 * ZVMath::PI, false);
        ASSERT_NE(quarter, nullptr);
        Add(quarter);
        ZVCoord from, to;
        ASSERT_EQ(quarter->EndPts(from, to, nullptr), 0);
        ASSERT_TRUE(Near(from, {0, -3, 0}) && Near(to, {3, 0, 0}));
        ZVChainOffsetCommand::Options options;
        options.cornering = c.cornering;
        options.representation = c.representation;
        options.chordTolerance = 0.001;
        const std::vector<ZVEntity*> made =
            ZVChainOffsetCommand::Build(controller, {line, quarter}, c.distance, options);
        // The line's offset, and where the sampled offset begins (its first point, line or spline end).
        const double x = c.distance;
        ZVCoord lineEnd;
        bool haveLine = false;
        std::vector<ZVCoord> others;  // the other entities' end points
        std::vector<ZVArc*> arcs;
        for (ZVEntity* e : made) {
            ZVCoord a, b;
            if (auto* p = dynamic_cast<ZVPoint*>(e)) {
                others.push_back(p->GetWorldCoord());
                continue;
            }
            ASSERT_EQ(e->EndPts(a, b, nullptr), 0);
            if (auto* arc = dynamic_cast<ZVArc*>(e)) arcs.push_back(arc);
            if (dynamic_cast<ZVLine*>(e) && Near(a, {x, -13, 0})) {
                lineEnd = b;
                haveLine = true;
                continue;
            }
            others.push_back(a);
            others.push_back(b);
        }
        ASSERT_TRUE(haveLine);
        EXPECT_NEAR(lineEnd.x(), x, 1e-9);
        const auto count = [&others](const ZVCoord& p) {
            return std::count_if(others.begin(), others.end(), [&p](const ZVCoord& q) { return Near(p, q); });
        };
        if (!c.joined) {
            EXPECT_GT(lineEnd.y(), c.yLow);
            EXPECT_LT(lineEnd.y(), c.yHigh);
            EXPECT_EQ(count(lineEnd), 1) << "the sampled offset starts where the line ends: " << lineEnd.y();
            EXPECT_TRUE(arcs.empty());
            continue;
        }
        // Rounded or chamfered from the line's end (-1, -3) to the sampled offset's start (0, -2).
        EXPECT_TRUE(Near(lineEnd, {-1, -3, 0}));
        EXPECT_EQ(count({-1, -3, 0}), 1);
        EXPECT_EQ(count({0, -2, 0}), 2) << "the corner piece and the sampled offset";
        ASSERT_EQ(arcs.size(), c.cornering == 1 ? 1u : 0u);
        if (!arcs.empty()) {
            EXPECT_TRUE(Near(arcs[0]->GetWorldCenter(), {0, -3, 0}));
            EXPECT_NEAR(arcs[0]->GetRadius(), 1.0, 1e-9);
        }
    }
}

TEST_F(ChainOffset, TheDialogEndsTheCommandUnlessOKAndItsValuesAreOfferedNextTime) {
    std::vector<double> offered;
    ZVChainOffsetCommand::SetDialogRunner([&offered](ZVChainOffsetCommand::Options& options) {
        offered.push_back(options.distance);
        options.distance = 7;
        options.cornering = 2;
        return false;
    });
    const std::size_t before = level->entities().size();
    for (int run = 0; run < 2; ++run) {
        Play("command 41648\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
    }
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], 7.0);
    EXPECT_EQ(level->entities().size(), before);
    ZVChainOffsetCommand::SetDialogRunner(nullptr);
}

}  // namespace

namespace {

// The lines and arcs of the level as their end points, in order, for comparing two runs.
std::vector<std::pair<ZVCoord, ZVCoord>> Ends(const ZVLevel& level) {
    std::vector<std::pair<ZVCoord, ZVCoord>> out;
    for (ZVEntity* e : level.entities()) {
        ZVCoord a, b;
        if (!e->is_ghost() && e->EndPts(a, b, nullptr) == 0) out.emplace_back(a, b);
    }
    return out;
}

// The offset of a corner with a rounded join records each new line and arc; its recording, played
// back in the part as it was before with the same answers, builds the same offset.
TEST_F(ChainOffset, TheOffsetRecordsWhatItBuiltAndReplaysToTheSame) {
    AddLine({0, -20, 0}, {10, -20, 0});
    AddLine({10, -20, 0}, {10, -10, 0});
    doc->PurgeUndo(true);
    int shown = 0;
    ZVChainOffsetCommand::SetDialogRunner([&shown](ZVChainOffsetCommand::Options& options) {
        options.distance = 1;
        options.cornering = 1;
        return ++shown == 1;
    });
    const std::size_t before = Ends(*level).size();
    // The first line, the direction towards the corner, the chain as far as it goes, the selection
    // done, then the side outside the corner.
    const std::string answers =
        "click active 5 -20 0\nclick active 9 -20 0\naccept\naccept\nclick active 5 -21 0\n";
    StartRecording();
    Play("command 41648\n" + answers);
    Player()->Play(core);
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    const auto made = Ends(*level);
    ASSERT_EQ(made.size(), before + 3) << "two lines and the arc";
    for (ZVEntity* e : level->entities()) EXPECT_FALSE(e->IsHighlighted()) << "the ended offset lets go of the chain";
    EXPECT_NE(recorded.find("\nARC "), std::string::npos);
    ASSERT_TRUE(doc->Undo());
    ASSERT_EQ(Ends(*level).size(), before);

    shown = 0;
    Play(answers);
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ZVMacroInput::Set(nullptr);
    EXPECT_TRUE(st.ok()) << st.error().message;
    const auto again = Ends(*level);
    ASSERT_EQ(again.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_TRUE(Near(again[i].first, made[i].first) && Near(again[i].second, made[i].second)) << i;
    }
    ZVChainOffsetCommand::SetDialogRunner(nullptr);
}

}  // namespace

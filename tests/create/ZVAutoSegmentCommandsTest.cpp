// The auto-segment commands, played by input scripts in the small input part: the pieces of a
// full circle, an arc and a line, the chords, the count they refuse, the curve they cannot divide,
// the confirmation's back-up, and the recording replayed into a fresh part.
#include "create/geometry/ZVAutoSegmentCommands.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVSpline.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kAutoSegTol = 1e-9;

class AutoSegment : public ZVCreateFixture {
protected:
    template <class T>
    std::vector<T*> BuiltOf() const {
        std::vector<T*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    ZVEntity* AddCircle() {
        ZVMatrix at;
        at.Translate(ZVCoord(20, 0, 0));
        auto* circle = store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 2.0, 0.0, 2 * std::acos(-1.0));
        level->add_entity(circle);
        before = Entities();
        return circle;
    }
};

}  // namespace

// A full circle in four: four quarter arcs from its start; the circle stays.
TEST_F(AutoSegment, AFullCircleGivesFourQuarterArcs) {
    AddCircle();
    Run("command 41170\nanswer 4\nclick active 22 0 0\nanswer\nanswer\naccept\nescape\n");
    const std::vector<ZVArc*> arcs = BuiltOf<ZVArc>();
    ASSERT_EQ(arcs.size(), 4u) << Player()->Error();
    const double pi = std::acos(-1.0);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(arcs[k]->GetRadius(), 2, kAutoSegTol);
        EXPECT_NEAR(arcs[k]->GetDeltaAngle(), pi / 2, kAutoSegTol);
        EXPECT_NEAR(ZVMath::Normalize(arcs[k]->GetSAngle()), ZVMath::Normalize(k * pi / 2), kAutoSegTol);
        EXPECT_LT((arcs[k]->GetWorldCenter() - ZVCoord(20, 0, 0)).Magnitude(), kAutoSegTol);
    }
}

// Line A (from (0, 0) to (4, 4)) in four pieces, the chords of the arc of the part
// (0 to 180 degrees about (-5, 2)), a count below 1 refused, and back-up at the confirmation.
TEST_F(AutoSegment, LinesChordsAndTheCountBelowOne) {
    Run("command 41170\nanswer 0\nanswer 4\nclick active 1 1 0\nmenu 2\nclick active 3 3 "
        "0\naccept\nescape\n");
    EXPECT_EQ(MessagesOf(ZVAutoSegmentCommands::kCountBelowOne), 1u);
    std::vector<ZVLine*> lines = BuiltOf<ZVLine>();
    ASSERT_EQ(lines.size(), 4u) << Player()->Error();
    for (ZVLine* l : lines)
        EXPECT_NEAR((l->GetWorldEnd() - l->GetWorldStart()).Magnitude(), std::sqrt(2.0), kAutoSegTol);
    EXPECT_LT((lines.back()->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), kAutoSegTol);

    Run("command 41171\nanswer 3\nclick active -5 4 0\nanswer\nanswer\naccept\nescape\n");
    lines = BuiltOf<ZVLine>();
    ASSERT_EQ(lines.size(), 7u) << Player()->Error();
    EXPECT_LT((lines[4]->GetWorldStart() - ZVCoord(-3, 2, 0)).Magnitude(), kAutoSegTol);
    EXPECT_LT((lines[6]->GetWorldEnd() - ZVCoord(-7, 2, 0)).Magnitude(), kAutoSegTol);
    EXPECT_TRUE(BuiltOf<ZVArc>().empty());
}

// A spline of several pieces is one segment of the entity: its chords run at equal parameters
// from its start to its end.
TEST_F(AutoSegment, ASplineOfSeveralPiecesGivesItsChords) {
    g_array<ZVCoord> nodes{{8, -6, 0}, {10, -4, 0}, {12, -6, 0}, {14, -4, 0}};
    g_array<double> coeffs;
    ASSERT_EQ(ZVSpline::NodesToCoeffs(nodes, false, false, false, false, {}, {}, coeffs), 0);
    level->add_entity(store().create<ZVSpline>(nullptr, ZVEntityAttrib(), ZVMatrix(), false, false, coeffs));
    before = Entities();
    Run("command 41171\nanswer 2\nclick active 12 -6 0\naccept\nescape\n");
    const std::vector<ZVLine*> lines = BuiltOf<ZVLine>();
    ASSERT_EQ(lines.size(), 2u) << Player()->Error();
    EXPECT_LT((lines[0]->GetWorldStart() - ZVCoord(8, -6, 0)).Magnitude(), kAutoSegTol);
    EXPECT_LT((lines[1]->GetWorldEnd() - ZVCoord(14, -4, 0)).Magnitude(), kAutoSegTol);
    EXPECT_EQ(MessagesOf(ZVAutoSegmentCommands::kCannotDivide), 0u);
}

TEST_F(AutoSegment, TheRecordingReplaysThePieces) {
    AddCircle();
    StartRecording();
    Run("command 41170\nanswer 3\nclick active 22 0 0\nanswer 0\nanswer 270\naccept\nescape\n");
    const std::string recorded = Recorded();
    const std::vector<ZVArc*> arcs = BuiltOf<ZVArc>();
    ASSERT_EQ(arcs.size(), 3u) << Player()->Error();
    EXPECT_NE(recorded.find("NumSegments = 3"), std::string::npos) << recorded;
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_EQ(active->entities().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        auto* again = dynamic_cast<ZVArc*>(active->entities()[k]);
        ASSERT_NE(again, nullptr);
        for (const double t : {0.0, 0.5, 1.0}) {
            ZVCoord a, b;
            ASSERT_EQ(arcs[k]->Evaluate(false, false, 1, t, nullptr, &a), 0);
            ASSERT_EQ(again->Evaluate(false, false, 1, t, nullptr, &b), 0);
            EXPECT_LT((a - b).Magnitude(), 1e-8);
        }
    }
}

// The parabola commands, played by input scripts in the small input part: the step table walked
// both ways, the directrix from positions, a line picked at either end and a curve's tangent, the
// degenerate input they refuse, and the recording replayed into a fresh part.
#include "create/geometry/ZVParabolaCommands.h"
#include "entities/curves/ZVConic.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using P = ZVParabolaCommands;

class ParabolaCommands : public ZVCreateFixture {
protected:
    std::vector<ZVConic*> Parabolas() const {
        std::vector<ZVConic*> out;
        for (ZVEntity* e : Built())
            if (auto* c = dynamic_cast<ZVConic*>(e)) out.push_back(c);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    static ZVCoord At(const ZVEntity& e, double t) {
        ZVCoord p;
        EXPECT_EQ(e.Evaluate(false, false, 1, t, nullptr, &p), 0);
        return p;
    }
    // Every sampled point lies as far from the focus as from the directrix through a along d.
    static void ExpectParabola(const ZVConic& c, const ZVCoord& focus, const ZVCoord& a, ZVCoord d) {
        EXPECT_EQ(c.GetType(), ZVConic::Parabola);
        d.Normalize();
        for (double t = 0; t <= 1.0; t += 0.125) {
            const ZVCoord p = At(c, t);
            const ZVCoord off = (p - a) - d * (p - a).Dot(d);
            EXPECT_NEAR((p - focus).Magnitude(), off.Magnitude(), 1e-7) << t;
        }
    }
};

}  // namespace

TEST(ParabolaSteps, TheSecondDirectrixPositionIsOnlyTheFirstCommands) {
    for (const unsigned id : {P::kByPositions, P::kByLine, P::kByTangent}) {
        std::vector<int> forward, backward;
        for (int s = 1; s != 6; s = P::Next(s, id, true)) forward.push_back(s);
        for (int s = 5; s != 0; s = P::Next(s, id, false)) backward.push_back(s);
        std::reverse(backward.begin(), backward.end());
        const std::vector<int> want =
            id == P::kByPositions ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{1, 3, 4, 5};
        EXPECT_EQ(forward, want) << id;
        EXPECT_EQ(backward, want) << id;
    }
}

TEST_F(ParabolaCommands, DirectrixByPositionsAndItsDegenerateCases) {
    Run("command 41139\nclick active 0 -1 0\nclick active 4 -1 0\nclick active 2 1 0\nclick active 0 2 0\n"
        "click active 4 2 0\n"
        // Equal directrix positions, then a focus on the directrix.
        "click active 1 1 0\nclick active 1 1 0\nclick active 2 3 0\nclick active 0 5 0\nclick active 3 5 0\n"
        "click active 0 0 0\nclick active 4 0 0\nclick active 2 0 0\nclick active 0 2 0\nclick active 3 2 0\n"
        "escape\n");
    ASSERT_EQ(Parabolas().size(), 1u) << Player()->Error();
    ExpectParabola(*Parabolas()[0], {2, 1, 0}, {0, -1, 0}, {1, 0, 0});
    EXPECT_EQ(MessagesOf(P::kNotBuilt), 2u);
}

// Line A from (0, 0) to (4, 4) picked near either end gives the same parabola; the arc's tangent
// at its picked end is a directrix too.
TEST_F(ParabolaCommands, APickedLineAtEitherEndAndACurvesTangent) {
    for (const char* pick : {"click active 0.5 0.5 0", "click active 3.5 3.5 0"}) {
        SCOPED_TRACE(pick);
        Run(std::string("command 41142\n") + pick +
            "\nclick active 0 3 0\nclick active -2 4 0\nclick active 3 6 0\nescape\n");
        ASSERT_FALSE(Parabolas().empty()) << Player()->Error();
        ExpectParabola(*Parabolas().back(), {0, 3, 0}, {0, 0, 0}, {1, 1, 0});
    }
    // The arc about (-5, 2) of radius 2 from 0 to 180 degrees, picked near its start (-3, 2): the
    // tangent there is vertical.
    Run("command 41145\nclick active -3 2.2 0\nclick active -1 2 0\nclick active -1 0 0\nclick active -1 4 "
        "0\nescape\n");
    ASSERT_EQ(Parabolas().size(), 3u) << Player()->Error();
    ExpectParabola(*Parabolas().back(), {-1, 2, 0}, {-3, 2, 0}, {0, 1, 0});
}

TEST_F(ParabolaCommands, TheRecordingReplaysTheSameParabola) {
    StartRecording();
    Run("command 41139\nclick active 0 -1 0\nclick active 4 -1 0\nclick active 2 1 0\nclick active 0 2 0\n"
        "click active 4 2 0\nescape\n");
    const std::string recorded = Recorded();
    ASSERT_EQ(Parabolas().size(), 1u) << Player()->Error();
    EXPECT_NE(recorded.find("xl2 = "), std::string::npos) << recorded;
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_EQ(active->entities().size(), 1u);
    auto* again = dynamic_cast<ZVConic*>(active->entities()[0]);
    ASSERT_NE(again, nullptr);
    for (double t = 0; t <= 1.0; t += 0.125)
        EXPECT_LT((At(*again, t) - At(*Parabolas()[0], t)).Magnitude(), 1e-8);
}

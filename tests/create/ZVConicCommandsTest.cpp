// The conic commands, played by input scripts in the small input part: the step table walked both
// ways, the kinds rho gives, what they refuse and where they return to, the coefficients, and the
// recording replayed into a fresh part.
#include "create/geometry/ZVConicCommands.h"
#include "entities/curves/ZVConic.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using C = ZVConicCommands;

class ConicCommands : public ZVCreateFixture {
protected:
    std::vector<ZVConic*> Conics() const {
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
};

// Two positions (0, 0) and (4, 0) whose slopes meet at (2, 2), by typed vectors.
std::string TwoPoints(const char* rho) {
    return std::string("command 41140\nclick active 0 0 0\nclick active 4 0 0\nanswer ") + rho +
           "\nmenu 3\nanswer 1, 1\nmenu 3\nanswer 1, -1\n";
}

}  // namespace

// The steps each command asks, in order; walked back they are the same steps reversed.
TEST(ConicSteps, EachCommandWalksItsStepsForwardAndBack) {
    struct Case {
        unsigned id;
        int method;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {C::kTwoPoints, 1, {1, 2, 3, 7, 8, 9, 14, 15, 16, 20}},
        {C::kTwoPoints, 3, {1, 2, 3, 7, 8, 14, 15, 20}},
        {C::kThreePoints, 2, {1, 2, 4, 6, 7, 8, 13, 14, 15, 20}},
        {C::kThreePoints, 1, {1, 2, 4, 6, 7, 8, 9, 13, 14, 15, 16, 20}},
        {C::kFourPoints, 1, {1, 2, 4, 5, 6, 7, 8, 9, 20}},
        {C::kFourPoints, 4, {1, 2, 4, 5, 6, 7, 8, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " method " + std::to_string(c.method));
        std::vector<int> forward;
        for (int s = 1; s != C::kStepBuild; s = C::Next(s, c.id, c.method, true)) forward.push_back(s);
        forward.push_back(C::kStepBuild);
        EXPECT_EQ(forward, c.steps);
        std::vector<int> backward;
        for (int s = C::kStepBuild; s != 0; s = C::Next(s, c.id, c.method, false)) backward.push_back(s);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, c.steps);
    }
}

// Rho below a half gives an ellipse, a half a parabola, above it a hyperbola, each from P1 to P2;
// rho outside 0 to 1 is refused and asked again.
TEST_F(ConicCommands, RhoChoosesTheKindAndIsKeptWithinItsRange) {
    struct Case {
        const char* rho;
        unsigned char kind;
    };
    const Case cases[] = {{"0.5", ZVConic::Parabola}, {"0.3", ZVConic::Ellipse}, {"0.7", ZVConic::Hyperbola}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rho);
        const std::size_t had = Conics().size();
        Run(TwoPoints(c.rho) + "escape\n");
        ASSERT_EQ(Conics().size(), had + 1) << Player()->Error();
        const ZVConic& conic = *Conics().back();
        EXPECT_EQ(conic.GetType(), c.kind);
        EXPECT_LT((At(conic, 0) - ZVCoord(0, 0, 0)).Magnitude(), 1e-7);
        EXPECT_LT((At(conic, 1) - ZVCoord(4, 0, 0)).Magnitude(), 1e-7);
    }
    Run("command 41140\nclick active 0 0 0\nclick active 4 0 0\nanswer -0.1\nanswer 0.5\nmenu 3\nanswer 1, "
        "1\n"
        "menu 3\nanswer 1, -1\nescape\n");
    EXPECT_EQ(MessagesOf(C::kRhoRange), 1u);
    EXPECT_EQ(Conics().size(), 4u) << Player()->Error();
}

// Parallel slopes give no conic: the message, and the last slope input is asked again with every
// value kept.
TEST_F(ConicCommands, ParallelSlopesReturnToTheLastSlopeInput) {
    Run("command 41140\nclick active 0 0 0\nclick active 4 0 0\nanswer 0.5\nmenu 3\nanswer 1, 1\nmenu 3\n"
        "answer 1, 1\nanswer 1, -1\nescape\n");
    EXPECT_EQ(MessagesOf(C::kNoConic), 1u);
    ASSERT_EQ(Conics().size(), 1u) << Player()->Error();
    EXPECT_EQ(Conics()[0]->GetType(), ZVConic::Parabola);
}

// A position number outside its range is refused; a slope by two equal positions too.
TEST_F(ConicCommands, OutOfRangeNumbersAndZeroSlopesAreAskedAgain) {
    Run("command 41143\nclick active 0 0 0\nclick active 2 1 0\nclick active 4 0 0\nanswer 4\nanswer 1\nmenu "
        "1\n"
        "click active 0 0 0\nclick active 0 0 0\nclick active 1 1 0\nanswer 5\nanswer 3\nmenu 1\n"
        "click active 4 0 0\nclick active 5 -1 0\nescape\n");
    EXPECT_EQ(MessagesOf(C::kPosOf3), 2u);
    EXPECT_EQ(MessagesOf(C::kTooShort), 1u);
    ASSERT_EQ(Conics().size(), 1u) << Player()->Error();
    EXPECT_LT((At(*Conics()[0], 1) - ZVCoord(4, 0, 0)).Magnitude(), 1e-7);
}

// Coefficients that describe no conic show the message and build nothing; the run keeps them.
TEST_F(ConicCommands, AllCoefficientsZeroBuildNothing) {
    Run("command 41148\nanswer 0\nanswer 0\nanswer 0\nanswer 0\nanswer 0\nanswer 0\nclick active 0 0 0\n"
        "click active 1 0 0\nescape\n");
    EXPECT_EQ(MessagesOf(C::kNotBuilt), 1u);
    EXPECT_TRUE(Conics().empty());
    // x^2 + y^2 - 4 = 0: a circle of radius 2 (an ellipse) from (2, 0) to (0, 2).
    Run("command 41148\nanswer 1\nanswer 0\nanswer 1\nanswer 0\nanswer 0\nanswer -4\nclick active 2 0 0\n"
        "click active 0 2 0\nescape\n");
    ASSERT_EQ(Conics().size(), 1u) << Player()->Error();
    EXPECT_EQ(Conics()[0]->GetType(), ZVConic::Ellipse);
    EXPECT_EQ(ZVConicCommands::s_coefficients[5], -4);
}

// Five positions: the conic through them from the first to the fifth; three on a line give none.
TEST_F(ConicCommands, FivePositions) {
    Run("command 41147\nclick active 2 0 0\nclick active 0 1 0\nclick active -2 0 0\nclick active 0 -1 0\n"
        "click active 1.6 0.6 0\nescape\n");
    ASSERT_EQ(Conics().size(), 1u) << Player()->Error();
    EXPECT_EQ(Conics()[0]->GetType(), ZVConic::Ellipse);
    EXPECT_LT((At(*Conics()[0], 0) - ZVCoord(2, 0, 0)).Magnitude(), 1e-7);
}

// The recording holds the conic's export statement: replayed into a fresh part it builds the same
// conic.
TEST_F(ConicCommands, TheRecordingReplaysTheSameConic) {
    StartRecording();
    Run(TwoPoints("0.3") + "escape\n");
    const std::string recorded = Recorded();
    ASSERT_EQ(Conics().size(), 1u) << Player()->Error();
    EXPECT_NE(recorded.find("CONIC "), std::string::npos) << recorded;
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_EQ(active->entities().size(), 1u);
    auto* again = dynamic_cast<ZVConic*>(active->entities()[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetType(), Conics()[0]->GetType());
    for (double t = 0; t <= 1.0; t += 0.125)
        EXPECT_LT((At(*again, t) - At(*Conics()[0], t)).Magnitude(), 1e-8) << t;
}

// A damaged stored rho (a text, a value that is no number, one out of range) reads as the default
// 0.5: accepting it builds the parabola.
TEST_F(ConicCommands, ADamagedStoredRhoReadsAsTheDefault) {
    const auto key = ZVWinApp::GetSettingSectionKey("Defaults", true);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"a text", [&] { (void)ZVWinApp::PutSetting(key, "Rho", std::string("half"), std::string()); }},
        {"not a number", [&] { (void)ZVWinApp::PutSetting(key, "Rho", std::nan(""), 0.5); }},
        {"out of range", [&] { (void)ZVWinApp::PutSetting(key, "Rho", 7.0, 0.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const std::size_t had = Conics().size();
        Run("command 41140\nclick active 0 0 0\nclick active 4 0 0\nanswer\nmenu 3\nanswer 1, 1\nmenu 3\n"
            "answer 1, -1\nescape\n");
        ASSERT_EQ(Conics().size(), had + 1) << Player()->Error();
        EXPECT_EQ(Conics().back()->GetType(), ZVConic::Parabola);
    }
}

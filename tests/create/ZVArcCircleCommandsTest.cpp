// The arc and circle commands, played by input scripts in the small input part: the arcs they
// build, the refusals, the named defaults and the recordings replayed into a fresh part.
#include "create/geometry/ZVArcCommands.h"
#include "create/geometry/ZVCircleCommands.h"
#include "entities/curves/ZVArc.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTol = 1e-9;

class ArcCircleCommands : public ZVCreateFixture {
protected:
    ZVArc* ArcAt(std::size_t i) {
        const std::vector<ZVEntity*> built = Built();
        return i < built.size() ? dynamic_cast<ZVArc*>(built[i]) : nullptr;
    }
    // The arc's world point at the fraction f of its sweep.
    static ZVCoord At(const ZVArc& arc, double f) {
        ZVCoord p;
        EXPECT_EQ(arc.Evaluate(false, false, 1, f, nullptr, &p), 0);
        return p;
    }
    void ExpectArc(std::size_t i, const ZVCoord& centre, double radius, const ZVCoord& from,
                   const ZVCoord& to) {
        SCOPED_TRACE(testing::Message() << "arc " << i);
        ZVArc* arc = ArcAt(i);
        ASSERT_TRUE(arc);
        EXPECT_LT((arc->GetWorldCenter() - centre).Magnitude(), kTol);
        EXPECT_NEAR(arc->GetRadius(), radius, kTol);
        EXPECT_LT((At(*arc, 0) - from).Magnitude(), kTol);
        EXPECT_LT((At(*arc, 1) - to).Magnitude(), kTol);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
};

}  // namespace

// 41046 builds the circle on the diameter at the first position's depth; the text replays.
TEST_F(ArcCircleCommands, CircleOnADiameterAtTheFirstPositionsDepthReplays) {
    doc->Record().constant3D = true;  // positions taken as picked, at their depths
    StartRecording();
    Play("command 41046\nclick active 1 1 0\nclick active 5 1 0\nescape\n");
    Player()->Play(core);
    ASSERT_EQ(Built().size(), 1u);
    ExpectArc(0, {3, 1, 0}, 2, {5, 1, 0}, {5, 1, 0});
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("CIRCLE dCenter[0], dCenter[1], dCenter[2], dRad, 0\n"), std::string::npos);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    ExpectSame(Built(), LevelEntities(*fresh));
    EXPECT_EQ(UndoSteps(*fresh), 1);
}

// 41033 through three positions, 41048 the whole circle; collinear positions are refused with
// 3116 and the third asked again; the literal recordings replay.
TEST_F(ArcCircleCommands, ThreePositionsBuildAnArcOrACircleAndRefuseALine) {
    StartRecording();
    Run("command 41033\nclick active 2 0 0\nclick active 0 2 0\nclick active 3 -1 0\nclick active -2 0 0\n"
        "escape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVCircleCommands::kCollinear)});
    ASSERT_EQ(Built().size(), 1u);
    ExpectArc(0, {0, 0, 0}, 2, {2, 0, 0}, {-2, 0, 0});
    EXPECT_NEAR(At(*ArcAt(0), 0.5).y(), 2, kTol) << "through the second position";
    Run("command 41048\nclick active 2 -5 0\nclick active 0 -3 0\nclick active -2 -5 0\nescape\n");
    ASSERT_EQ(Built().size(), 2u);
    EXPECT_EQ(ArcAt(1)->GetDAngle(), 0.0) << "a full circle";
    EXPECT_LT((ArcAt(1)->GetWorldCenter() - ZVCoord(0, -5, 0)).Magnitude(), kTol);
    const std::string recorded = Recorded();
    // The refused attempt records no statement of its own.
    std::size_t n = 0;
    for (std::size_t at = recorded.find("ARCTHREEPOINTS"); at != std::string::npos;
         at = recorded.find("ARCTHREEPOINTS", at + 1))
        ++n;
    EXPECT_EQ(n, 2u);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    const std::vector<ZVEntity*> again = LevelEntities(*fresh);
    ASSERT_EQ(again.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        auto* a = dynamic_cast<ZVArc*>(again[i]);
        ASSERT_TRUE(a);
        EXPECT_LT((a->GetWorldCenter() - ArcAt(i)->GetWorldCenter()).Magnitude(), kTol);
        EXPECT_NEAR(a->GetRadius(), ArcAt(i)->GetRadius(), kTol);
    }
}

// The centre-and-size family: a diameter shows twice the stored radius and stores half of what is
// typed; an edge straight above the centre gives no radius; start and end 0 build a full circle.
TEST_F(ArcCircleCommands, CentreAndSizeCommandsKeepTheRadiusAndRefuseAnEdgeOnTheCentre) {
    (void)ZVWinApp::PutSetting("Defaults", "CircleCenterSizeEdgeRadius", 0.5, 0.5);
    doc->Record().constant3D = true;
    std::string shown;
    wait.onWait = [&] {
        const ZVMenuState state = core.ConvBar().State();
        if (shown.empty() && (state.fieldMask & 1)) shown = state.fieldTexts[0];
    };
    StartRecording();
    Run("command 41047\ntype 0 3\naccept\nclick active 1 2 0\nescape\n");
    wait.onWait = nullptr;
    EXPECT_EQ(shown, "1");
    ASSERT_EQ(Built().size(), 1u);
    ExpectArc(0, {1, 2, 0}, 1.5, {2.5, 2, 0}, {2.5, 2, 0});
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "CircleCenterSizeEdgeRadius", 0.0), 1.5);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("rad = rad / 2.0\n\n"), std::string::npos);
    EXPECT_NE(recorded.find("WORLDTOCPLANE xc, yc, zc\n\nCIRCLE xc, yc, zc, rad, 0\n\n"), std::string::npos);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    ExpectSame(Built(), LevelEntities(*fresh));

    // The edge above the centre; then one off the plane that counts by its in-plane distance.
    Run("command 41043\nclick active -3 -3 0\nclick active -3 -3 4\nclick active -1 -3 7\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVCircleCommands::kEdgeOnCentre)});
    ASSERT_EQ(Built().size(), 2u);
    EXPECT_NEAR(ArcAt(1)->GetRadius(), 2, kTol);

    // 41026 with both angles 0: the end prompt shows 360 and the arc is a full circle.
    (void)ZVWinApp::PutSetting("Defaults", "CircleCenterSizeEdgeStart", 0.0, 0.0);
    (void)ZVWinApp::PutSetting("Defaults", "CircleCenterSizeEdgeEnd", 0.0, 0.0);
    Run("command 41026\naccept\naccept\naccept\nclick active 6 -6 0\nescape\n");
    ASSERT_EQ(Built().size(), 3u);
    EXPECT_EQ(ArcAt(2)->GetDAngle(), 0.0);
}

// Sizes out of range (and what the calculator refuses) ask again without building.
TEST_F(ArcCircleCommands, ASizeOutOfRangeIsRefusedAndAskedAgain) {
    Run("command 41042\ntype 0 0\naccept\ntype 0 -2\naccept\ntype 0 1e11\naccept\ntype 0 2\naccept\n"
        "click active 0 0 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>(3, Text(ZVCircleCommands::kSizeRange)));
    ASSERT_EQ(Built().size(), 1u);
    EXPECT_NEAR(ArcAt(0)->GetRadius(), 2, kTol);
}

// 41030: 90 degrees from (0, 0) to (1, 0) runs below the chord about (0.5, 0.5); an angle that does
// not turn is refused.
TEST_F(ArcCircleCommands, StartEndAndIncludedAngle) {
    StartRecording();
    Run("command 41030\ntype 0 360\naccept\ntype 0 90\naccept\nclick active 0 0 0\nclick active 1 0 "
        "0\nbackup\n"
        "backup\nbackup\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVArcCommands::kAngleRange)});
    ASSERT_EQ(Built().size(), 1u);
    ZVArc* arc = ArcAt(0);
    ExpectArc(0, {0.5, 0.5, 0}, std::sqrt(0.5), {0, 0, 0}, {1, 0, 0});
    EXPECT_NEAR(arc->GetSAngle(), 225 * ZVMath::DegToRad, kTol);
    EXPECT_NEAR(arc->GetDeltaAngle(), 90 * ZVMath::DegToRad, kTol);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(Recorded());
    ExpectSame(Built(), LevelEntities(*fresh));
}

// 41036: with |SE| twice the radius both centres coincide, so candidates 0 and 2 are one arc; the
// candidate is chosen by the menu (Next, Build).
TEST_F(ArcCircleCommands, RadiusAndTwoPositionsCandidatesByMenu) {
    Run("command 41036\ntype 0 1\naccept\nclick active 0 0 0\nclick active 2 0 0\nmenu 2\n"
        "click active 0 0 0\nclick active 2 0 0\nmenu 1\nmenu 1\nmenu 2\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Built().size(), 2u);
    ExpectSame({Built()[0]}, {Built()[1]});
    ExpectArc(0, {1, 0, 0}, 1, {0, 0, 0}, {2, 0, 0});

    // Two positions further apart than a diameter: no arc, the end asked again.
    Run("command 41036\ntype 0 1\naccept\nclick active 0 0 0\nclick active 3 0 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVArcCommands::kNoArc)});
    EXPECT_EQ(Built().size(), 2u);
}

// 41036's four candidates in order: centre right of the chord S to E from S, then from E, then the
// centre left of it.
TEST_F(ArcCircleCommands, RadiusAndTwoPositionsOffersFourCandidatesInOrder) {
    const double h = std::sqrt(4.0 - 1.0);
    struct Case {
        const char* menus;
        ZVCoord centre;
        ZVCoord from, to;
    };
    const Case cases[] = {{"menu 2\n", {1, -h, 0}, {0, 0, 0}, {2, 0, 0}},
                          {"menu 1\nmenu 2\n", {1, -h, 0}, {2, 0, 0}, {0, 0, 0}},
                          {"menu 1\naccept\nmenu 2\n", {1, h, 0}, {0, 0, 0}, {2, 0, 0}},
                          {"menu 1\nmenu 1\nmenu 1\nmenu 2\n", {1, h, 0}, {2, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menus);
        const std::size_t had = Built().size();
        Run(std::string("command 41036\ntype 0 2\naccept\nclick active 0 0 0\nclick active 2 0 0\n") +
            c.menus + "escape\n");
        ASSERT_EQ(Built().size(), had + 1);
        ExpectArc(had, c.centre, 2, c.from, c.to);
    }
}

// 41031: the inner side with the distance equal to the radius is refused; the outer side builds.
TEST_F(ArcCircleCommands, OffsetArcRefusesTheWholeRadiusInside) {
    // The fixture's arc: centre (-5, 2), radius 2, upper half. Sides: towards the centre is inside.
    Run("command 41031\ntype 0 2\naccept\nclick active -5 4 0\nclick active -5 3.5 0\nclick active -5 5 0\n"
        "escape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVArcCommands::kOffsetTooLarge)});
    ASSERT_EQ(Built().size(), 1u);
    ExpectArc(0, {-5, 2, 0}, 4, {-1, 2, 0}, {-9, 2, 0});
}

// 41037 keeps the picked arc's start and sweep at the position's in-plane distance.
TEST_F(ArcCircleCommands, ConcentricArcThroughAPosition) {
    doc->Record().constant3D = true;
    Run("command 41037\nclick active -5 4 0\nclick active -5 5 3\nescape\n");
    ASSERT_EQ(Built().size(), 1u);
    ExpectArc(0, {-5, 2, 0}, 3, {-2, 2, 0}, {-8, 2, 0});
}

// 41035 leaves the nearer end of a line along it and ends at the position; an end on the tangent
// line is refused and asked again.
TEST_F(ArcCircleCommands, TangentArcFromALinesEnd) {
    // LineB runs (0, 4)-(4, 0): picked near (4, 0) it leaves along (1, -1).
    Run("command 41035\nclick active 3.5 0.5 0\nclick active 6 -2 0\nclick active 5 -1 0\nclick active 4 -3 "
        "0\n"
        "click active 5 -1 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(3116)});
    ASSERT_EQ(Built().size(), 1u);
    ZVArc* arc = ArcAt(0);
    ASSERT_TRUE(arc);
    EXPECT_LT((At(*arc, 0) - ZVCoord(4, 0, 0)).Magnitude(), kTol);
    EXPECT_LT((At(*arc, 1) - ZVCoord(4, -3, 0)).Magnitude(), kTol);
}

// Typed values the calculator cannot read (a division by zero, junk, an overflow, ten thousand
// characters) are refused with 11012 and the prompt keeps waiting: the next value builds, and no
// entity ever takes a value that is not finite.
TEST_F(ArcCircleCommands, UnreadableTypedValuesAreRefusedAndThePromptWaits) {
    const std::string junk[] = {"1/0", "\x01\x7f\xfe#", "1e999", std::string(10000, '7')};
    for (const std::string& typed : junk) {
        SCOPED_TRACE(typed.substr(0, 12));
        boxes->Clear();
        const std::size_t had = Built().size();
        Run("command 41042\ntype 0 \"" + typed + "\"\naccept\ntype 0 1.25\naccept\nclick active 0 0 0\nescape\n");
        ASSERT_EQ(Built().size(), had + 1);
        EXPECT_NEAR(ArcAt(had)->GetRadius(), 1.25, kTol);
        ASSERT_FALSE(boxes->Shown().empty());
        EXPECT_EQ(boxes->Shown()[0].text, Text(11012));
    }
    for (ZVEntity* e : Built()) {
        auto* arc = dynamic_cast<ZVArc*>(e);
        ASSERT_TRUE(arc);
        const ZVCoord c = arc->GetWorldCenter();
        for (double v : {arc->GetRadius(), arc->GetSAngle(), arc->GetDAngle(), c.x(), c.y(), c.z()})
            EXPECT_TRUE(std::isfinite(v));
    }
}

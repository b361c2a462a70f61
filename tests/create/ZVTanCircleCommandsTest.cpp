// The tangent circles and fillets, played by input scripts in the small input part: circles that
// touch what was picked, fillets that trim lines back to their contacts, and a closed entity that
// is left whole.
#include "create/geometry/ZVAngleLineCommands.h"
#include "create/geometry/ZVTanCircleCommands.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTanCircleTol = 1e-7;

class TanCircleCommands : public ZVCreateFixture {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    static double DistanceToLine(const ZVCoord& a, const ZVCoord& b, const ZVCoord& p) {
        const ZVCoord d = b - a;
        return d.Cross(p - a).Magnitude() / d.Magnitude();
    }
    static bool Near(const ZVCoord& a, const ZVCoord& b) { return (a - b).Magnitude() < kTanCircleTol; }
};

}  // namespace

// 41049 through two lines and a point: tangent to both crossing lines, through the point.
TEST_F(TanCircleCommands, CircleTangentToTwoLinesThroughAPoint) {
    doc->Record().constant3D = false;
    Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(2, 5, 0)));
    before = Entities();
    Run("command 41049\nclick active 3 3 0\nclick active 1 3 0\nclick active 2 5 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ASSERT_EQ(Built().size(), 1u);
    auto* c = dynamic_cast<ZVArc*>(Built()[0]);
    ASSERT_TRUE(c);
    const ZVCoord o = c->GetWorldCenter();
    EXPECT_NEAR(DistanceToLine({0, 0, 0}, {4, 4, 0}, o), c->GetRadius(), kTanCircleTol);
    EXPECT_NEAR(DistanceToLine({0, 4, 0}, {4, 0, 0}, o), c->GetRadius(), kTanCircleTol);
    EXPECT_NEAR((ZVCoord(2, 5, 0) - o).Magnitude(), c->GetRadius(), kTanCircleTol);
    EXPECT_EQ(c->GetDAngle(), 0.0);
}

// 41218 at a corner: the shorter arc between the contacts, each line kept from its far end to its
// contact; undone and replayed, the recording (its fillet arc and TRIMENT lines) does the same.
TEST_F(TanCircleCommands, FilletAtACornerTrimsBothLinesAndReplays) {
    doc->Record().constant3D = false;
    auto* l1 = AddLine({6, -9, 0}, {9, -9, 0});
    auto* l2 = AddLine({6, -9, 0}, {6, -6, 0});
    before = Entities();
    doc->PurgeUndo(true);
    StartRecording();
    const std::string picks = "click active 8 -9 0\nclick active 6 -7 0\n";
    Run("command 41218\ntype 0 1\naccept\n" + picks + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Built().size(), 1u);
    auto* fillet = dynamic_cast<ZVArc*>(Built()[0]);
    ASSERT_TRUE(fillet);
    EXPECT_TRUE(Near(fillet->GetWorldCenter(), {7, -8, 0}));
    EXPECT_NEAR(fillet->GetDeltaAngle(), ZVMath::PI0_5, kTanCircleTol);
    EXPECT_TRUE(Near(l1->GetWorldStart(), {7, -9, 0}) && Near(l1->GetWorldEnd(), {9, -9, 0}));
    EXPECT_TRUE(Near(l2->GetWorldStart(), {6, -8, 0}) && Near(l2->GetWorldEnd(), {6, -6, 0}));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("TRIMENT Ent1, Ent1i, 1, "), std::string::npos) << recorded;

    const ZVCoord centre = fillet->GetWorldCenter();
    const double start = fillet->GetSAngle(), sweep = fillet->GetDeltaAngle();
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(Built().empty());
    EXPECT_TRUE(Near(l1->GetWorldStart(), {6, -9, 0}));
    ReplayHere(recorded, picks);
    ASSERT_EQ(Built().size(), 1u);
    auto* again = dynamic_cast<ZVArc*>(Built()[0]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(Near(again->GetWorldCenter(), centre));
    EXPECT_NEAR(again->GetSAngle(), start, kTanCircleTol);
    EXPECT_NEAR(again->GetDeltaAngle(), sweep, kTanCircleTol);
    EXPECT_TRUE(Near(l1->GetWorldStart(), {7, -9, 0}) && Near(l1->GetWorldEnd(), {9, -9, 0}));
    EXPECT_TRUE(Near(l2->GetWorldStart(), {6, -8, 0}) && Near(l2->GetWorldEnd(), {6, -6, 0}));
}

// 41218 on a full circle and a line: 10235, only the line is trimmed; 41219 trims nothing.
TEST_F(TanCircleCommands, FilletOfACircleTrimsOnlyTheLine) {
    doc->Record().constant3D = false;
    ZVMatrix at;
    at.Translate(ZVCoord(7, -6, 0));
    auto* circle = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 0.0));
    auto* line = AddLine({5, -8, 0}, {9, -8, 0});
    before = Entities();
    Run("command 41219\ntype 0 0.5\naccept\nclick active 6 -6 0\nclick active 6 -8 0\nescape\n");
    ASSERT_EQ(Built().size(), 1u);
    EXPECT_TRUE(Near(line->GetWorldStart(), {5, -8, 0}) && Near(line->GetWorldEnd(), {9, -8, 0}));
    Run("command 41218\ntype 0 0.5\naccept\nclick active 6 -6 0\nclick active 6 -8 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVTanCircleCommands::kClosed)});
    ASSERT_EQ(Built().size(), 2u);
    EXPECT_EQ(circle->GetDAngle(), 0.0) << "the circle stays whole";
    EXPECT_LT((line->GetWorldEnd() - line->GetWorldStart()).Magnitude(), 4.0 - kTanCircleTol)
        << "the line is trimmed";
}

// 41234 at a corner cuts it at the two distances and trims both lines back to the chamfer; undone
// and replayed, the recording (the line built and a TRIMENT per line) does the same. 41235 leaves
// the lines; two parallel lines meet nowhere (655).
TEST_F(TanCircleCommands, ChamferTrimsBothLinesOrLeavesThem) {
    doc->Record().constant3D = false;
    auto* l1 = AddLine({6, -9, 0}, {9, -9, 0});
    auto* l2 = AddLine({6, -9, 0}, {6, -6, 0});
    AddLine({-9, -9, 0}, {-7, -9, 0});
    before = Entities();
    doc->PurgeUndo(true);
    Run("command 41235\ntype 0 1\naccept\ntype 0 1\naccept\nclick active 8 -9 0\nclick active -8 -9 0\n"
        "click active 6 -7 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(655)});
    ASSERT_EQ(Built().size(), 1u);
    EXPECT_TRUE(Near(l1->GetWorldStart(), {6, -9, 0}));
    StartRecording();
    const std::string picks = "click active 8 -9 0\nclick active 6 -7 0\n";
    Run("command 41234\ntype 0 1\naccept\ntype 0 1\naccept\n" + picks + "escape\n");
    ASSERT_EQ(Built().size(), 2u);
    auto* chamfer = dynamic_cast<ZVLine*>(Built()[1]);
    ASSERT_TRUE(chamfer);
    EXPECT_TRUE(Near(chamfer->GetWorldStart(), {7, -9, 0}) && Near(chamfer->GetWorldEnd(), {6, -8, 0}));
    EXPECT_TRUE(Near(l1->GetWorldStart(), {7, -9, 0}) && Near(l1->GetWorldEnd(), {9, -9, 0}));
    EXPECT_TRUE(Near(l2->GetWorldStart(), {6, -8, 0}) && Near(l2->GetWorldEnd(), {6, -6, 0}));
    const std::string recorded = Recorded();
    ASSERT_TRUE(doc->Undo());  // the chamfer goes (its address with it)
    EXPECT_TRUE(Near(l1->GetWorldStart(), {6, -9, 0}));
    ReplayHere(recorded, picks);
    ASSERT_EQ(Built().size(), 2u);
    EXPECT_TRUE(Near(l1->GetWorldStart(), {7, -9, 0}) && Near(l2->GetWorldStart(), {6, -8, 0}));
    auto* again = dynamic_cast<ZVLine*>(Built()[1]);
    ASSERT_TRUE(again);
    EXPECT_TRUE(Near(again->GetWorldStart(), {7, -9, 0}) && Near(again->GetWorldEnd(), {6, -8, 0}));
}

// 41045 about a centre, tangent to a line: the radius is the distance to the perpendicular foot; a
// centre on the line itself is refused (3116) and another centre asked; the recording replays.
TEST_F(TanCircleCommands, CircleAboutACentreTangentToALine) {
    doc->Record().constant3D = false;
    StartRecording();
    const std::string picks = "click active 1 1 0\n";
    Run("command 41045\n" + picks + "click active 3 3 0\nclick active 4 0 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Messages(),
              std::vector<std::string>{ZVWinApp::LoadString(ZVTanCircleCommands::kCentreOnCurve)});
    ASSERT_EQ(Built().size(), 1u);
    auto* c = dynamic_cast<ZVArc*>(Built()[0]);
    ASSERT_TRUE(c);
    EXPECT_TRUE(Near(c->GetWorldCenter(), {4, 0, 0}));
    EXPECT_NEAR(c->GetRadius(), std::sqrt(8.0), kTanCircleTol);
    EXPECT_EQ(c->GetDAngle(), 0.0);
    ReplayHere(Recorded(), picks);
    ASSERT_EQ(Built().size(), 2u);
    ExpectSame({Built()[0]}, {Built()[1]});
}

// How the part is looked at: the camera light and light-marker switches, the light intensity, the
// zoom window and the dynamic rotation (the trackball's angles, a drag, a spin, the centre).
#include "doccmd/ZVCameraCommands.h"
#include "display/HBaseView.h"
#include "services/ZVWinApp.h"
#include "tests/doccmd/ZVDocViewportFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using CameraCmds = ZVCameraCommands;
constexpr double kHalfPi = 1.5707963267948966;

class CameraCommands : public ZVDocViewportFixture {
protected:
    void SetUp() override {
        ZVDocViewportFixture::SetUp();
        CameraCmds::s_centreMethod = 0;
    }
    int Flag(int id) const {
        int v = -1;
        EXPECT_EQ(doc->Get(id, v, true), 0);
        return v;
    }
    double Intensity() const {
        double v = 0;
        EXPECT_EQ(doc->Get(CameraCmds::kIntensitySetting, v, true), 0);
        return v;
    }
};

bool Same(const ZVCoord& a, const ZVCoord& b) {
    return (a - b).Magnitude() < 1e-6;
}

}  // namespace

TEST(Trackball, PointsLieOnTheSphereInsideTheCircleAndOnTheRimOutside) {
    struct Case {
        float x, y;
        CameraCmds::Point expected;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 1}},       {0.6f, 0, {0.6f, 0, 0.8f}}, {0, -0.6f, {0, -0.6f, 0.8f}},
        {3, 4, {0.6f, 0.8f, 0}}, {-2, 0, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        const CameraCmds::Point p = CameraCmds::TrackballPoint(c.x, c.y);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(p.z, c.expected.z, 1e-6) << c.x << ", " << c.y;
    }
}

TEST(Trackball, TheAnglesFollowTheAxisWithTheirSignRules) {
    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        double horizontal, vertical, roll;
    };
    // A move of 0.1 is a speed of 9; each component either is the whole axis (0) or not in it (90
    // degrees of acos, times the speed).
    const double quarter = kHalfPi * 9;
    const double rim = kHalfPi * std::sqrt(8.0) * 90;  // (2, 0) to (0, 2): both points on the rim
    const Case cases[] = {
        {"right from the centre", 0, 0, 0.1f, 0, quarter, 0, 0},
        {"left from the centre", 0, 0, -0.1f, 0, -quarter, 0, 0},
        {"up from the centre", 0, 0, 0, 0.1f, 0, -quarter, 0},
        {"down from the centre", 0, 0, 0, -0.1f, 0, quarter, 0},
        {"round the rim anticlockwise", 2, 0, 0, 2, 0, 0, rim},
        {"round the rim clockwise", 0, 2, 2, 0, 0, 0, -rim},
    };
    for (const Case& c : cases) {
        const std::optional<CameraCmds::Angles> a =
            CameraCmds::TrackballAngles(CameraCmds::TrackballPoint(c.x0, c.y0),
                                        CameraCmds::TrackballPoint(c.x1, c.y1), c.x1 - c.x0, c.y1 - c.y0);
        ASSERT_TRUE(a) << c.what;
        EXPECT_NEAR(a->horizontal, c.horizontal, 1e-3) << c.what;
        EXPECT_NEAR(a->vertical, c.vertical, 1e-3) << c.what;
        EXPECT_NEAR(a->roll, c.roll, 1e-3) << c.what;
    }
    // A diagonal move shares the turn between both orbits, with the signs of the straight moves.
    const std::optional<CameraCmds::Angles> diagonal = CameraCmds::TrackballAngles(
        CameraCmds::TrackballPoint(0, 0), CameraCmds::TrackballPoint(0.1f, 0.1f), 0.1f, 0.1f);
    ASSERT_TRUE(diagonal);
    EXPECT_GT(diagonal->horizontal, 0);
    EXPECT_LT(diagonal->vertical, 0);
    EXPECT_EQ(diagonal->roll, 0);
    // No axis, no turn: the same point, or points in one line through the centre.
    EXPECT_FALSE(CameraCmds::TrackballAngles(CameraCmds::TrackballPoint(0.3f, 0.2f),
                                             CameraCmds::TrackballPoint(0.3f, 0.2f), 0, 0));
    EXPECT_FALSE(CameraCmds::TrackballAngles(CameraCmds::TrackballPoint(2, 0),
                                             CameraCmds::TrackballPoint(3, 0), 1, 0));
}

TEST_F(CameraCommands, TheLightSwitchesFlipRecordAndReplay) {
    struct Case {
        unsigned id;
        int setting;
        const char* statement;
    };
    const Case cases[] = {
        {CameraCmds::kCameraLight, CameraCmds::kCameraLightSetting, "SET CAMERA, "},
        {CameraCmds::kLightMarkers, CameraCmds::kMarkersSetting, "SET LIGHT MARKERS, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.id);
        ASSERT_EQ(doc->Set(c.setting, 0, true), 0);
        StartRecording();
        core.OnCommand(c.id, 0);
        EXPECT_EQ(Flag(c.setting), 1);
        EXPECT_EQ(core.UpdateCommand(c.id).check, 1);
        core.OnCommand(c.id, 0);
        EXPECT_EQ(Flag(c.setting), 0);
        EXPECT_EQ(core.UpdateCommand(c.id).check, 0);
        const std::string recorded = Recorded();
        EXPECT_EQ(recorded, std::string(c.statement) + "1\n\n" + c.statement + "0\n\n");
        // The first statement alone switches the part on again.
        Replay(recorded.substr(0, recorded.find("\n\n") + 2));
        EXPECT_EQ(Flag(c.setting), 1);
        // A drawing layout has no camera light nor light markers to switch.
        doc->SetLayoutMode(true);
        EXPECT_FALSE(core.UpdateCommand(c.id).enabled);
        doc->SetLayoutMode(false);
        EXPECT_TRUE(core.UpdateCommand(c.id).enabled);
    }
}

TEST_F(CameraCommands, TheIntensityTakesOnlyValuesAboveNothingAndAsksAgain) {
    ASSERT_EQ(doc->Set(CameraCmds::kIntensitySetting, 1.0, true), 0);
    StartRecording();
    Run("command 42548\ntype 0 -1\naccept\ntype 0 0\naccept\ntype 0 2.5\naccept\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_DOUBLE_EQ(Intensity(), 2.5);
    // The prompt came back after each value, showing the intensity held then (a bar for each step
    // after the command).
    ASSERT_EQ(bars.size(), 7u);
    EXPECT_EQ(bars[0].prompt, ZVWinApp::LoadString(CameraCmds::kIntensityPrompt));
    EXPECT_EQ(std::stod(bars[2].fieldTexts[0]), 1.0);  // after -1
    EXPECT_EQ(std::stod(bars[4].fieldTexts[0]), 1.0);  // after 0
    EXPECT_EQ(std::stod(bars[6].fieldTexts[0]), 2.5);  // after 2.5
    EXPECT_EQ(Statements(), "");
}

// With the second view active, the zoom window records that view's number before its WINDOW line,
// zooms that view to the corners and keeps the view before the zoom in its history.
TEST_F(CameraCommands, TheZoomWindowRecordsTheActiveViewportAndReplays) {
    ZVModelViewCore* second = AddViewport();
    doc->SetActiveView(second);
    const double scale = second->GetScale();
    StartRecording();
    Run("command 43629\nclick 2 1 1 0\nclick 2 3 2 0\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Same(Target(*second), ZVCoord(2, 1.5, 0)));
    EXPECT_GT(second->GetScale(), scale * 5);
    EXPECT_DOUBLE_EQ(view->GetScale(), scale);
    EXPECT_GE(second->SavedViews().size(), 2u);
    const std::string recorded = Statements();
    EXPECT_EQ(recorded.rfind("CLEAR nVP\nINT nVP = 2\nWINDOW ", 0), 0u) << recorded;
    const double zoomed = second->GetScale();
    // Replayed with the first view active, the statement still zooms the second.
    const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
    second->SetCamera(&target, &position, &field, &up);
    doc->SetActiveView(view.get());
    Replay(recorded);
    EXPECT_NEAR(second->GetScale(), zoomed, 1e-9);
    EXPECT_DOUBLE_EQ(view->GetScale(), scale);
}

// A drag to the right turns the camera sideways about its target and records nothing; with the
// hidden-line mode on, the fast mode holds exactly while the drag goes on.
TEST_F(CameraCommands, ADragTurnsTheViewportAndRecordsNothing) {
    ZVModelViewCore* vp = AddViewport();
    doc->SetActiveView(vp);
    vp->GetHView()->SetRenderMode(2);
    std::vector<bool> fast;
    wait.onWait = [&] { fast.push_back(vp->GetHView()->GetHLRFastMode()); };
    StartRecording();
    Run("command 43612\npress 2 0 0 0\nmove 2 1 0 0\nrelease 2 1 0 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    const ZVCoord eye = Eye(*vp);
    EXPECT_GT(eye.x(), 0.1);  // the eye went right, round the target
    EXPECT_NEAR(eye.y(), 0, 1e-6);
    EXPECT_NEAR((eye - Target(*vp)).Magnitude(), 10, 1e-4);
    EXPECT_TRUE(Same(Up(*vp), ZVCoord(0, 1, 0)));
    // Sampled before the press, the move, the release and the back-up.
    EXPECT_EQ(fast, (std::vector<bool>{false, true, true, false}));
    EXPECT_FALSE(vp->GetHView()->GetHLRFastMode());
    EXPECT_EQ(Statements(), "");
    EXPECT_GE(vp->SavedViews().size(), 2u);  // before the drag, and as the command ended
}

// In continuous mode a drag keeps the view turning by its last step while nothing else happens,
// until menu button 2 switches continuous off; a press and release without a move starts no spin.
TEST_F(CameraCommands, AContinuousDragSpinsUntilSwitchedOff) {
    ZVModelViewCore* vp = AddViewport();
    doc->SetActiveView(vp);
    std::vector<ZVCoord> eyes;
    wait.onWait = [&] { eyes.push_back(Eye(*vp)); };
    // "hold" with no key held posts nothing: a moment in which the user does nothing.
    Run("command 43612\nmenu 2\npress 2 0 0 0\nrelease 2 0 0 0\nhold\nhold\n"
        "press 2 0 0 0\nmove 2 1 0 0\nrelease 2 1 0 0\nhold\nhold\nhold\nmenu 2\nhold\nhold\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    // The eye as each step after the command is played.
    ASSERT_EQ(eyes.size(), 15u);
    // No move, no spin: the eye stays until the second drag moves it.
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(Same(eyes[i], eyes[0])) << i;
    EXPECT_FALSE(Same(eyes[7], eyes[6]));
    EXPECT_TRUE(Same(eyes[8], eyes[7]));
    // After the release each idle moment turns the view once more, by the same angle.
    for (int i = 9; i <= 11; ++i) EXPECT_FALSE(Same(eyes[i], eyes[i - 1])) << i;
    EXPECT_NEAR((eyes[10] - eyes[9]).Magnitude(), (eyes[9] - eyes[8]).Magnitude(), 1e-4);
    EXPECT_NEAR((eyes[11] - eyes[10]).Magnitude(), (eyes[9] - eyes[8]).Magnitude(), 1e-4);
    // Switched off: still.
    for (int i = 12; i < 15; ++i) EXPECT_TRUE(Same(eyes[i], eyes[11])) << i;
}

// Menu button 1 asks for a centre: the camera moves as a whole so that its target is the point.
TEST_F(CameraCommands, TheCentreOfRotationMovesTheTargetToThePickedPoint) {
    ZVModelViewCore* vp = AddViewport();
    doc->SetActiveView(vp);
    const ZVCoord eye = Eye(*vp);
    Run("command 43612\nmenu 1\nclick 2 3 4 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Same(Target(*vp), ZVCoord(3, 4, 0)));
    EXPECT_TRUE(Same(Eye(*vp), eye + ZVCoord(3, 4, 0)));
}

// Accept ends the rotation quietly; a button down in no model view turns nothing.
TEST_F(CameraCommands, AcceptEndsTheRotationAndAPlainViewDoesNotTurn) {
    const ZVCoord eye = Eye(*view);
    Run("command 43612\npress 1 0 0 0\nmove 1 1 0 0\nrelease 1 1 0 0\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Same(Eye(*view), eye));
    EXPECT_EQ(core.RunningCommands(), 0u);
}

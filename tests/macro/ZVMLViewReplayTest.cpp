// The view commands recorded and replayed: with the recorder on, each command writes its line;
// the recording replayed into the part's viewports, opened again as they first were, gives the
// same cameras (to the float), view numbers and view histories. Then what only a macro writes by
// hand: saving and showing display views and planes, and a view that cannot turn.
#include "app/views/ZVMacroViews.h"
#include "app/views/ZVPartViewMacroViews.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/planes/ZVDispView.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "tests/app/ZVModelViewFixture.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class ViewReplay : public ZVModelViewFixture {
protected:
    void SetUp() override {
        ZVModelViewFixture::SetUp();
        ZVMLVars::ClearAllVariables(nullptr);
        ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
    }
    void TearDown() override {
        ZVMacroViews::Set(nullptr);
        for (auto& v : views) v.reset();
        ZVMLVars::ClearAllVariables(nullptr);
        ZVModelViewFixture::TearDown();
    }

    // The part's viewports as a frame opens them: each looks down on the part from the same place
    // and shows Top; `active` (0-based) is the active one.
    void Open(int count, int active) {
        for (auto& v : views) v.reset();
        for (int i = 0; i < count; ++i) {
            views[i] = std::make_unique<ZVTestViewport>(&doc, model.get());
            ZVGCamera c;
            c.position = {1, 2, 40};
            c.target = {1, 2, 0};
            c.fieldWidth = 16;
            c.fieldHeight = 12;
            SetCamera(*views[i], c);
            ASSERT_EQ(views[i]->SetDisplayView(1, false), 0);
        }
        doc.SetActiveView(views[active].get());
    }

    // What a viewport shows and remembers.
    struct State {
        ZVGCamera camera;
        unsigned long number = 0;
        std::vector<ZVPartViewCore::Camera> history;
        int current = -1;
    };
    State Of(const ZVModelViewCore& v) {
        return {Camera(v), v.GetViewNumber(), v.SavedViews(), v.CurrentViewIndex()};
    }
    static void ExpectSame(const State& got, const State& want, const std::string& what) {
        EXPECT_EQ(got.camera, want.camera) << what;  // every float exactly
        EXPECT_EQ(got.number, want.number) << what;
        EXPECT_EQ(got.current, want.current) << what;
        ASSERT_EQ(got.history.size(), want.history.size()) << what;
        for (std::size_t i = 0; i < got.history.size(); ++i) {
            const ZVPartViewCore::Camera &g = got.history[i], &w = want.history[i];
            EXPECT_TRUE(g.position == w.position && g.target == w.target && g.up == w.up &&
                        g.width == w.width && g.height == w.height && g.viewNumber == w.viewNumber)
                << what << ": history entry " << i;
        }
    }

    ZVStatus Replay(const std::string& text) {
        interp = std::make_unique<ZVMLInterpreter>(doc);
        return interp->RunText(text, "replay.zml");
    }
    ZVStatus ReplayRecording() {
        interp = std::make_unique<ZVMLInterpreter>(doc);
        return interp->RunFile(dir / "recorded.zml");
    }

    std::unique_ptr<ZVTestViewport> views[4];
    std::unique_ptr<ZVMLInterpreter> interp;
};

TEST_F(ViewReplay, TurnsAndDisplayViewsReplayToTheSameCamerasAndViewNumbers) {
    Open(1, 0);
    ZVTestViewport& vp = *views[0];
    StartRecording();
    vp.OnViewRotateUp();
    vp.OnViewRotateDown();
    vp.OnViewRotateLeft();
    vp.OnViewRotateRight();
    vp.OnViewRotateClock();
    vp.OnViewRotateCntClock();
    vp.OnViewRotateLeft();
    vp.OnDispViewChosen(2);
    vp.OnViewRotateUp();
    vp.OnViewRotateClock();
    vp.OnDispViewChosen(7);
    vp.OnViewRotateRight();
    const std::string recorded = Recorded();
    EXPECT_EQ(
        recorded,
        "ROTATEUP 10\n\nROTATEDOWN 10\n\nROTATELEFT 10\n\nROTATERIGHT 10\n\nROTATECW 10\n\nROTATECCW 10\n\n"
        "ROTATELEFT 10\n\nSET DISPVIEW, 2\n\nROTATEUP 10\n\nROTATECW 10\n\nSET DISPVIEW, 7\n\n"
        "ROTATERIGHT 10\n\n");
    const State recordedState = Of(vp);
    EXPECT_EQ(recordedState.number, 0u);  // turned away from Isometric
    EXPECT_GE(recordedState.history.size(), 3u);

    // Replayed into the viewport opened again, and stopped half way: after the second display view.
    Open(1, 0);
    ASSERT_TRUE(ReplayRecording().ok()) << interp->ErrorReason();
    ExpectSame(Of(*views[0]), recordedState, "replayed");

    Open(1, 0);
    const std::string untilIsometric =
        recorded.substr(0, recorded.find("ROTATERIGHT 10\n\n", recorded.find("7")));
    ASSERT_TRUE(Replay(untilIsometric).ok()) << interp->ErrorReason();
    EXPECT_EQ(views[0]->GetViewNumber(), 7u);
}

// The pan arrows, zoom in and out, and zoom double, half and autoscale in the second of two
// viewports (which the viewport prompt records as viewport 2), then turns and a display view: the
// recording replayed into the two viewports opened again moves the second exactly as they did.
TEST_F(ViewReplay, PanZoomAndFitReplayIntoTheViewportTheyRecorded) {
    Open(2, 1);
    ZVTestViewport& vp = *views[1];
    StartRecording();
    vp.OnViewPanUp();
    vp.OnViewPanDown();
    vp.OnViewPanLeft();
    vp.OnViewPanRight();
    vp.OnViewPanUp();
    vp.OnViewZoomIn();
    vp.OnViewZoomOut();
    vp.OnViewZoomIn();
    // The part's viewport prompt names the second viewport, then its operation runs.
    for (void (ZVPartViewCore::*operation)() :
         {&ZVPartViewCore::OnViewZoomDouble, &ZVPartViewCore::OnViewZoomHalf,
          &ZVPartViewCore::OnViewZoomDouble, &ZVPartViewCore::OnViewAutoscale,
          &ZVPartViewCore::OnViewZoomDouble}) {
        (void)ZVWinApp::MacroWrite("CLEAR nVP\nINT nVP = 2\n");
        (vp.*operation)();
    }
    vp.OnViewRotateLeft();
    vp.OnViewPanRight();
    vp.OnDispViewChosen(5);
    vp.OnViewZoomOut();
    const std::string nVP = "CLEAR nVP\nINT nVP = 2\n";
    EXPECT_EQ(Recorded(),
              "PANUP 0.1\n\nPANDOWN 0.1\n\nPANLEFT 0.1\n\nPANRIGHT 0.1\n\nPANUP 0.1\n\nZOOM 1.1\n\n"
              "ZOOM 0.9090909091\n\nZOOM 1.1\n\n" +
                  nVP + "DBLSCL nVP\n\n" + nVP + "HALF nVP\n\n" + nVP + "DBLSCL nVP\n\n" + nVP +
                  "AUTO nVP\n\n" + nVP +
                  "DBLSCL nVP\n\nROTATELEFT 10\n\nPANRIGHT 0.1\n\n"
                  "SET DISPVIEW, 5\n\nZOOM 0.9090909091\n\n");
    const State first = Of(*views[0]), second = Of(vp);
    EXPECT_EQ(second.number, 5u);
    EXPECT_GE(second.history.size(), 4u);

    Open(2, 1);
    const State untouched = Of(*views[0]);
    ASSERT_TRUE(ReplayRecording().ok()) << interp->ErrorReason();
    ExpectSame(Of(*views[0]), first, "viewport 1");
    ExpectSame(Of(*views[0]), untouched, "viewport 1 (as opened)");
    ExpectSame(Of(*views[1]), second, "viewport 2");

    // Replayed into one viewport, the recording names a viewport the part does not show.
    Open(1, 0);
    ASSERT_FALSE(ReplayRecording().ok());
    EXPECT_EQ(interp->ErrorReason(), "DBLSCL: the part has no view 2 (it has one view)");
    std::ifstream in(dir / "recorded.zml");
    std::string line;
    int number = 0;
    while (std::getline(in, line) && line != "DBLSCL nVP") ++number;
    EXPECT_EQ(interp->ErrorLine(), number + 1) << "the line of the first DBLSCL";
}

// What the scale and pan commands and the zoom window record: a scale about the centre or about a
// point, a point made the centre, a box of two corners. Each enters the view history.
TEST_F(ViewReplay, ScaleCentreAndWindowStatementsPlaceTheCamera) {
    Open(1, 0);
    ZVTestViewport& vp = *views[0];
    using Space = ZVPartView::Space;
    auto windowOf = [&](double x, double y) {
        ZVCoord p(x, y, 0.0);
        EXPECT_TRUE(vp.Convert(Space::World, Space::Window, p));
        return p;
    };
    const std::size_t saved = vp.SavedViews().size();

    ASSERT_TRUE(Replay("CLEAR nVP\nINT nVP = 0\nSCALE nVP, 2.5\n").ok()) << interp->ErrorReason();
    EXPECT_NEAR(vp.GetScale(), 2.5, 1e-6);
    ZVCoord centre = windowOf(1, 2);  // the camera's target stays the centre
    EXPECT_NEAR(centre.x(), 0.0, 1e-6);
    EXPECT_NEAR(centre.y(), 0.0, 1e-6);

    ASSERT_TRUE(Replay("SCALE nVP, , 4, -3\n").ok()) << interp->ErrorReason();
    EXPECT_NEAR(vp.GetScale(), 2.5, 1e-6);
    centre = windowOf(4, -3);
    EXPECT_NEAR(centre.x(), 0.0, 1e-6);
    EXPECT_NEAR(centre.y(), 0.0, 1e-6);

    ASSERT_TRUE(Replay("DOUBLE xc = -2\nDOUBLE yc = 5\nSCALE nVP, 0.5, xc, yc\n").ok())
        << interp->ErrorReason();
    EXPECT_NEAR(vp.GetScale(), 0.5, 1e-6);
    centre = windowOf(-2, 5);
    EXPECT_NEAR(centre.x(), 0.0, 1e-6);
    EXPECT_NEAR(centre.y(), 0.0, 1e-6);

    // A box twice as wide as high in a window of 4 : 3: its corners touch the window's sides.
    ASSERT_TRUE(Replay("WINDOW 0, 0, 0, 8, 4, 0, nVP\n").ok()) << interp->ErrorReason();
    const ZVCoord lo = windowOf(0, 0), hi = windowOf(8, 4);
    EXPECT_NEAR(lo.x(), -1.0, 1e-5);
    EXPECT_NEAR(hi.x(), 1.0, 1e-5);
    EXPECT_NEAR(lo.y() + hi.y(), 0.0, 1e-5);
    EXPECT_LT(hi.y(), 1.0);

    // The view before the first and the view after each: a view saved last is not saved again.
    EXPECT_EQ(vp.SavedViews().size(), saved + 5);
}

// A macro names its viewport by number: the turn statements move the active viewport only, and a
// display view in the third of four viewports leaves the others as they were.
TEST_F(ViewReplay, StatementsMoveOnlyTheViewportTheyName) {
    Open(4, 2);
    const State before[4] = {Of(*views[0]), Of(*views[1]), Of(*views[2]), Of(*views[3])};
    ASSERT_TRUE(Replay("ROTATEUP 10\nSET DISPVIEW, 5\nROTATECW 10\n").ok()) << interp->ErrorReason();
    for (int i : {0, 1, 3}) ExpectSame(Of(*views[i]), before[i], "viewport " + std::to_string(i + 1));
    EXPECT_EQ(views[2]->GetViewNumber(), 0u);
    EXPECT_NE(Camera(*views[2]), before[2].camera);

    // A number that names no view stops the macro where it stands, the statements before it done.
    EXPECT_FALSE(Replay("SET DISPVIEW, 3\nSET DISPVIEW, 12\nSET DISPVIEW, 4\n").ok());
    EXPECT_EQ(interp->ErrorLine(), 2);
    EXPECT_EQ(interp->ErrorReason().rfind("SET DISPVIEW: the part has no display view 12", 0), 0u)
        << interp->ErrorReason();
    EXPECT_EQ(views[2]->GetViewNumber(), 3u);
}

// SAVEDISPVIEW keeps the orientation shown as the part's next display view, which the viewport
// then shows; SETDISPVIEW turns the viewport's own view along a plane.
TEST_F(ViewReplay, SavedAndPlaneViewsTurnTheViewportAsTheirCommandsDo) {
    Open(1, 0);
    ZVTestViewport& vp = *views[0];
    ASSERT_TRUE(Replay("ROTATEUP 30\nROTATELEFT 20\nSAVEDISPVIEW \"Mine \\\"A\\\"\"\n").ok())
        << interp->ErrorReason();
    const ZVDispView* saved = doc.GetDatabase()->GetDispView(9);
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->GetName(), "Mine \"A\"");
    EXPECT_EQ(vp.GetViewNumber(), 9u);
    const ZVGCamera turned = Camera(vp);

    // Top, then the saved view again: the same orientation.
    ASSERT_TRUE(Replay("SET DISPVIEW, 1\nSET DISPVIEW, 9\n").ok()) << interp->ErrorReason();
    EXPECT_EQ(vp.GetViewNumber(), 9u);
    const ZVGCamera again = Camera(vp);
    for (const auto& [g, w] : {std::pair{again.position, turned.position}, std::pair{again.up, turned.up}}) {
        EXPECT_NEAR(g.x, w.x, 1e-4);
        EXPECT_NEAR(g.y, w.y, 1e-4);
        EXPECT_NEAR(g.z, w.z, 1e-4);
    }

    // Front as a plane: the viewport's own view looks along its matrix, numbered 0.
    ASSERT_TRUE(
        Replay("CLEAR m4\nDOUBLE m4[0]\nARRAY m4[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}\n"
               "SETDISPVIEW m4\n")
            .ok())
        << interp->ErrorReason();
    EXPECT_EQ(vp.GetViewNumber(), 0u);
    ZVMatrix shown, front;
    vp.GetDisplayMatrix(shown);
    front.SetStandardView(2);
    double s[16], f[16];
    shown.GetValues(s);
    front.GetValues(f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(s[i], f[i], 1e-6) << i;
}

// A part view that is no model viewport (a layout sheet's) cannot turn: the macro says so.
TEST_F(ViewReplay, AViewThatIsNoViewportRefusesToTurn) {
    HBaseView hview(model.get(), 0);
    hview.Init(false, false);
    ZVPartViewCore sheet(ZVPartView::Kind::Layout, &doc, nullptr);
    sheet.SetHView(&hview);
    doc.AddView(&sheet);
    doc.SetActiveView(&sheet);
    for (const char* text : {"ROTATECCW 10", "SET DISPVIEW, 2", "SAVEDISPVIEW \"x\""}) {
        EXPECT_FALSE(Replay(text).ok()) << text;
        EXPECT_NE(interp->ErrorReason().find("the active view shows a layout, not a model viewport"),
                  std::string::npos)
            << text << ": " << interp->ErrorReason();
    }
    doc.RemoveView(&sheet);
    sheet.SetHView(nullptr);
}

// EXTENDLINE carries a recorded line's two points to the active view's border, as the line commands
// extend their lines: both stay on the line, symmetric about the view's centre here.
TEST_F(ViewReplay, ExtendLineReachesTheActiveViewsBorder) {
    Open(2, 1);
    ASSERT_TRUE(Replay("CLEAR a, b\nDOUBLE a[0], b[0]\nARRAY a[3] = { 1, 2, 0 }\nARRAY b[3] = { 2, 2, 0 }\n"
                       "EXTENDLINE a, b\n")
                    .ok())
        << interp->ErrorReason();
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(ZVMLVars::GetValue("a", k, a[k], &doc), 0);
        ASSERT_EQ(ZVMLVars::GetValue("b", k, b[k], &doc), 0);
    }
    EXPECT_NEAR(a[1], 2, 1e-6);
    EXPECT_NEAR(b[1], 2, 1e-6);
    EXPECT_LT(a[0], -5);  // the view shows x around 1, 16 wide
    EXPECT_NEAR(b[0] - 1, 1 - a[0], 1e-5);
}

}  // namespace

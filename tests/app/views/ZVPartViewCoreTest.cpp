// The part view without a window: input events and records, grid snapping, wheel zoom, the
// zoom, pan and scale commands with their recorded lines, render modes and their menu states, and
// the view history. The view works over a real view object with a fixed pixel size.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

using Space = ZVPartView::Space;

// A window that counts what the view asks of it.
struct TestWindow : ZVPartViewWindow {
    int repaints = 0, leaves = 0;
    bool active = true;
    void RequestRepaint() override { ++repaints; }
    void TrackLeave() override { ++leaves; }
    bool IsInActiveFrame() const override { return active; }
};

class PartViewCore : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        frame.SetActivePartDoc(&doc);
        a = MakeView(hviewA);
        b = MakeView(hviewB);
        doc.SetActiveView(a.get());
        // Commands reach the active view, as the window's routing takes them; the render commands
        // go to it as the part's viewport choice sends them to its only view.
        frame.SetRouter([this](unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
            auto* view = dynamic_cast<ZVPartViewCore*>(doc.GetPartView(-1));
            if (!view) return false;
            if (code != ZVCmdCode::Command) return view->OnUpdateCommand(*ui);
            return view->OnViewCommand(id) || view->OnRenderCommand(id);
        });
    }
    void TearDown() override {
        for (auto* v : {a.get(), b.get()})
            if (v) doc.RemoveView(v);
        a.reset();
        b.reset();
        hviewA.reset();
        hviewB.reset();
        doc.SetDisplayModel(nullptr);
        model.reset();
        HBaseView::ResetStatics();
        ZVDisplayDB::Reset();
    }

    // A view of 200 x 200 pixels looking down on the XY plane, 10 units across: 20 pixels a unit,
    // world (0, 0) at pixel (100, 100).
    std::unique_ptr<ZVPartViewCore> MakeView(std::unique_ptr<HBaseView>& hview) {
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        auto view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &doc, &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(200, 200);
        view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(10, 10, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        doc.AddView(view.get());
        return view;
    }

    ZVGCamera Camera(const ZVPartViewCore& v) {
        ZVGCamera c;
        HPoint field;
        v.GetCamera(&c.target, &c.position, &field, &c.up);
        c.fieldWidth = field.x;
        c.fieldHeight = field.y;
        return c;
    }
    // The events queued since the last call (then dropped).
    std::vector<int> Events() {
        ZVInputQueue q = frame.Core().Queue();
        std::vector<int> codes;
        while (!q.Empty()) codes.push_back(q.Take().code);
        frame.Core().DrainQueue();
        return codes;
    }
    // Runs `moves` while a prompt waits with the given snap state; returns the events they posted.
    std::vector<int> WhileWaiting(int snapState, const std::function<void()>& moves) {
        std::vector<int> posted;
        frame.WhenWaiting([&](ZVMainFrameCore& f) {
            moves();
            ZVInputQueue q = f.Queue();
            while (!q.Empty()) posted.push_back(q.Take().code);
            f.PostEvent(EvAccept);  // ends the loop when the moves posted nothing
        });
        (void)frame.Core().MessageLoop(true, true, true, snapState, false);
        frame.Core().DrainQueue();
        return posted;
    }
    void GridSnap(double spacing, double originX = 0.0) {
        ASSERT_EQ(doc.Set(140, 1), 0);
        ASSERT_EQ(doc.Set(141, spacing, spacing, originX, 0.0), 0);
    }
    ZVCoord LastWorld() {
        ZVCoord c;
        frame.Core().GetLastWorldCoord(c);
        return c;
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "view.zml").ok());
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "view.zml", std::ios::binary);
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("//", 0) != 0) out += line + "\n";
        return out;
    }

    ZVHeadlessFrame frame;
    ZVPartDoc doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hviewA, hviewB;
    std::unique_ptr<ZVPartViewCore> a, b;
};

}  // namespace

// ---- conversions and camera ----------------------------------------------------------------------

TEST_F(PartViewCore, ConvertsBetweenPixelsWindowViewpointAndWorld) {
    struct Case {
        Space from;
        ZVCoord in;
        Space to;
        ZVCoord out;
    };
    const Case cases[] = {
        {Space::Pixels, {100, 100, 0}, Space::World, {0, 0, 0}},
        {Space::Pixels, {0, 0, 0}, Space::Window, {-1, 1, 0}},
        {Space::Pixels, {200, 200, 0}, Space::World, {5, -5, 0}},
        {Space::World, {1, 2, 3}, Space::Viewpoint, {1, 2, 3}},
        {Space::World, {2.5, 2.5, 0}, Space::Pixels, {150, 50, 0}},
        {Space::Window, {0.5, -0.5, 0}, Space::World, {2.5, -2.5, 0}},
    };
    for (const Case& c : cases) {
        ZVCoord p = c.in;
        ASSERT_TRUE(a->Convert(c.from, c.to, p));
        EXPECT_NEAR(p.x(), c.out.x(), 1e-5) << c.in.x() << "," << c.in.y();
        EXPECT_NEAR(p.y(), c.out.y(), 1e-5) << c.in.x() << "," << c.in.y();
        EXPECT_NEAR(p.z(), c.out.z(), 1e-5) << c.in.x() << "," << c.in.y();
    }
    // A wide window sees more across: the field keeps its height.
    a->SetPixelSize(400, 200);
    ZVCoord corner(400, 0, 0);
    ASSERT_TRUE(a->Convert(Space::Pixels, Space::World, corner));
    EXPECT_NEAR(corner.x(), 10.0, 1e-5);
    EXPECT_NEAR(corner.y(), 5.0, 1e-5);
    // Without pixels nothing converts and nothing changes.
    a->SetPixelSize(0, 0);
    ZVCoord p(1, 2, 3);
    EXPECT_FALSE(a->Convert(Space::Pixels, Space::World, p));
    EXPECT_EQ(p.x(), 1.0);
}

TEST_F(PartViewCore, CameraSetsOnlyWhatIsGivenAndRefusesUnusableCameras) {
    const HPoint target2(1, 1, 0);
    a->SetCamera(&target2, nullptr, nullptr, nullptr);
    ZVGCamera c = Camera(*a);
    EXPECT_EQ(c.target, target2);
    EXPECT_EQ(c.position, HPoint(0, 0, 10));
    EXPECT_EQ(c.fieldWidth, 10.0f);
    const float inf = INFINITY, nan = NAN;
    const HPoint badPoints[] = {{inf, 0, 0}, {0, nan, 0}};
    for (const HPoint& bad : badPoints) {
        a->SetCamera(&bad, nullptr, nullptr, nullptr);
        a->SetCamera(nullptr, &bad, nullptr, nullptr);
        a->SetCamera(nullptr, nullptr, &bad, nullptr);
        a->SetCamera(nullptr, nullptr, nullptr, &bad);
    }
    const HPoint onTarget(1, 1, 0), zeroField(0, 0, 0), zeroUp(0, 0, 0), upAlongView(-1, -1, 10);
    a->SetCamera(nullptr, &onTarget, nullptr, nullptr);
    a->SetCamera(nullptr, nullptr, &zeroField, nullptr);
    a->SetCamera(nullptr, nullptr, nullptr, &zeroUp);
    a->SetCamera(nullptr, nullptr, nullptr, &upAlongView);
    EXPECT_EQ(Camera(*a), c);
}

TEST_F(PartViewCore, ScaleIsTheScreenSizeOverTheModelSizeAndRefusesAbsurdScales) {
    ZVWinApp::s_dScreenSize = 0.01;  // 100 pixels an inch: the window is 2 inches across, showing 10
    EXPECT_NEAR(a->GetScale(), 0.2, 1e-6);
    a->SetScale(1.0);
    EXPECT_NEAR(a->GetScale(), 1.0, 1e-6);
    EXPECT_NEAR(Camera(*a).fieldWidth, 2.0, 1e-5);
    for (double bad : {0.0, -1.0, 1e-11, 1e11, double(NAN), double(INFINITY)}) {
        a->SetScale(bad);
        EXPECT_NEAR(a->GetScale(), 1.0, 1e-6) << bad;
    }
    a->SetScale(0.5, ZVCoord(3, 4, 0));
    EXPECT_NEAR(a->GetScale(), 0.5, 1e-6);
    EXPECT_NEAR(Camera(*a).target.x, 3.0, 1e-5);
    EXPECT_NEAR(Camera(*a).target.y, 4.0, 1e-5);
    // A view without pixels (no window yet) has scale 1 and scrolls nothing.
    a->SetPixelSize(0, 0);
    EXPECT_EQ(a->GetScale(), 1.0);
    const ZVGCamera before = Camera(*a);
    a->DoScroll(0.1, 0.1);
    EXPECT_EQ(Camera(*a), before);
    ZVPartViewCore bare(ZVPartView::Kind::Model, &doc, &frame.Core());
    EXPECT_EQ(bare.GetScale(), 1.0);
    EXPECT_EQ(bare.GetRenderMode(), -1);
    EXPECT_EQ(bare.GetThreadRenderMode(), -1);
}

TEST_F(PartViewCore, CursorPointLiesOnTheConstructionPlaneUnderTheCursor) {
    ZVCoord p;
    doc.ComputeCursorPoint(a.get(), HPoint(0.5f, -0.25f, 0.0f), p);
    EXPECT_NEAR(p.x(), 2.5, 1e-6);
    EXPECT_NEAR(p.y(), -1.25, 1e-6);
    EXPECT_NEAR(p.z(), 0.0, 1e-6);
    // Looking at the plane from an angle: still on the plane, along the line of sight.
    const HPoint position(10, -10, 10);
    a->SetCamera(nullptr, &position, nullptr, nullptr);
    ZVCoord q;
    doc.ComputeCursorPoint(a.get(), HPoint(0.2f, 0.3f, 0.0f), q);
    EXPECT_NEAR(q.z(), 0.0, 1e-6);
    ZVCoord back = q;
    ASSERT_TRUE(a->Convert(Space::World, Space::Window, back));
    EXPECT_NEAR(back.x(), 0.2, 1e-5);
    EXPECT_NEAR(back.y(), 0.3, 1e-5);
    // The short form works from the last position given; a removed view leaves the point alone.
    ZVCoord again;
    doc.ComputeCursorPoint(again);
    EXPECT_NEAR(again.x(), q.x(), 1e-9);
    doc.RemoveView(a.get());
    ZVCoord untouched(7, 7, 7);
    doc.ComputeCursorPoint(untouched);
    EXPECT_EQ(untouched.x(), 7.0);
    doc.AddView(a.get());
}

// ---- input ----------------------------------------------------------------------------------------

TEST_F(PartViewCore, MovesPostOncePerPointAndRecordTheCursor) {
    TestWindow window;
    a->SetWindow(&window);
    a->OnMouseMove(0, {150, 50});
    EXPECT_EQ(Events(), std::vector<int>{EvMouseMove});
    EXPECT_EQ(window.leaves, 1);
    HPoint w;
    EXPECT_EQ(frame.Core().GetLastCoord(w), a.get());
    EXPECT_NEAR(w.x, 0.5, 1e-6);
    EXPECT_NEAR(w.y, 0.5, 1e-6);
    EXPECT_NEAR(LastWorld().x(), 2.5, 1e-6);
    EXPECT_NEAR(LastWorld().y(), 2.5, 1e-6);
    // The same raw point again posts nothing; the leave notification is armed once.
    a->OnMouseMove(0, {150, 50});
    a->OnMouseMove(0, {151, 50});
    EXPECT_EQ(Events(), std::vector<int>{EvMouseMove});
    EXPECT_EQ(window.leaves, 1);
    EXPECT_EQ(a->GetLastCursor(), (ZVClientPoint{151, 50}));
    // Leaving resets tracking: 21 is posted and the next move arms the notification again.
    a->OnMouseLeave();
    EXPECT_EQ(Events(), std::vector<int>{EvMouseLeave});
    EXPECT_EQ(a->GetLastCursor(), (ZVClientPoint{-1, -1}));
    a->OnMouseMove(0, {151, 50});
    EXPECT_EQ(Events(), std::vector<int>{EvMouseMove});
    EXPECT_EQ(window.leaves, 2);
    // A view of a part that is not the active one posts nothing and arms nothing.
    ZVPartDoc other;
    frame.SetActivePartDoc(&other);
    a->OnMouseMove(0, {10, 10});
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(window.leaves, 2);
    a->SetWindow(nullptr);
}

TEST_F(PartViewCore, ButtonsPostPressReleaseAndClickOnlyForAPressInTheSameView) {
    // A double click: the second press reaches no handler, so its release posts only 23.
    a->OnLButtonDown(0, {50, 50});
    a->OnLButtonUp(0, {50, 50});
    a->OnLButtonUp(0, {50, 50});
    EXPECT_EQ(Events(), (std::vector<int>{EvButtonDown, EvButtonUp, EvClick, EvButtonUp}));
    HPoint pick;
    EXPECT_EQ(frame.Core().GetLastPick(pick), a.get());
    EXPECT_NEAR(pick.x, -0.5, 1e-6);
    ZVCoord worldPick;
    frame.Core().GetLastWorldPick(worldPick);
    EXPECT_NEAR(worldPick.x(), -2.5, 1e-6);
    EXPECT_NEAR(worldPick.y(), 2.5, 1e-6);
    // Pressed in A, released in B: no click; A's press still waits for its release.
    a->OnLButtonDown(0, {10, 10});
    b->OnLButtonUp(0, {10, 10});
    EXPECT_EQ(Events(), (std::vector<int>{EvButtonDown, EvButtonUp}));
    EXPECT_EQ(frame.Core().GetLastPick(pick), b.get());
    a->OnLButtonUp(0, {10, 10});
    EXPECT_EQ(Events(), (std::vector<int>{EvButtonUp, EvClick}));
}

TEST_F(PartViewCore, KeysPostToggleOrKeyEventsAndRecordTheKey) {
    constexpr unsigned kTab = 9, kA = 0x41, kF5 = 0x74;
    a->OnKeyDown(kTab);
    a->OnKeyUp(kTab);
    EXPECT_EQ(Events(), (std::vector<int>{EvToggle, EvKeyUp}));
    EXPECT_EQ(frame.Core().GetLastKeyDown(), 0u);  // the toggle key is not a key press
    EXPECT_EQ(frame.Core().GetLastKeyUp(), kTab);
    a->OnKeyDown(kA);
    a->OnKeyDown(kA);  // auto-repeat posts again
    a->OnKeyUp(kA);
    EXPECT_EQ(Events(), (std::vector<int>{EvKeyDown, EvKeyPress, EvKeyDown, EvKeyPress, EvKeyUp}));
    EXPECT_EQ(frame.Core().GetLastKeyPress(), kA);
    // Another toggle key from the settings.
    ZVWinApp::Settings()->PutInt("Selection", "ToggleKey", static_cast<int>(kF5), 9);
    a->OnKeyDown(kTab);
    a->OnKeyDown(kF5);
    EXPECT_EQ(Events(), (std::vector<int>{EvKeyDown, EvKeyPress, EvToggle}));
}

TEST_F(PartViewCore, WheelZoomsByANinthPerNotchUpToAFactorOfFour) {
    ZVWinApp::s_dScreenSize = 0.01;
    struct Case {
        int delta;
        double factor;  // of the scale
    };
    const Case cases[] = {{120, 0.9},   {-120, 1 / 0.9}, {240, 0.8},     {900, 0.25},         {1200, 0.25},
                          {-5000, 4.0}, {INT_MAX, 0.25}, {INT_MIN, 4.0}, {1, 1 - 1 / 1200.0}, {0, 1.0}};
    for (const Case& c : cases) {
        a->SetScale(1.0);
        EXPECT_TRUE(a->OnMouseWheel(0, c.delta, {100, 100}));
        EXPECT_NEAR(a->GetScale(), c.factor, 1e-6) << c.delta;
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(a->SavedViews().empty());
}

TEST_F(PartViewCore, WheelKeepsThePointUnderTheCursorWhereItIs) {
    struct Case {
        ZVClientPoint at;
        int delta;
    };
    const Case cases[] = {{{10, 20}, 120}, {{190, 180}, -120}, {{0, 199}, 1200}, {{150, 40}, -5000}, {{100, 100}, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        const HPoint target(3, -2, 0), position(3, -2, 10), field(10, 10, 0), up(0, 1, 0);
        a->SetCamera(&target, &position, &field, &up);
        ZVCoord before(c.at.x, c.at.y, 0);
        ASSERT_TRUE(a->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, before));
        const double scale = a->GetScale();
        ASSERT_TRUE(a->OnMouseWheel(0, c.delta, c.at));
        EXPECT_NE(a->GetScale(), scale);  // it did zoom
        ZVCoord under(before);
        ASSERT_TRUE(a->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, under));
        EXPECT_NEAR(under.x(), c.at.x, 1e-3);
        EXPECT_NEAR(under.y(), c.at.y, 1e-3);
    }
}

TEST_F(PartViewCore, ArrowKeysPanWhenNoCommandWaits) {
    struct Case {
        unsigned key;
        double dx, dy;  // of the camera's target, a tenth of the 10-unit window
    };
    const Case cases[] = {{0x25, -1, 0}, {0x27, 1, 0}, {0x26, 0, -1}, {0x28, 0, 1}, {0x41, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const ZVGCamera start = Camera(*a);
        a->OnKeyDown(c.key);
        EXPECT_NEAR(Camera(*a).target.x - start.target.x, c.dx, 1e-5);
        EXPECT_NEAR(Camera(*a).target.y - start.target.y, c.dy, 1e-5);
        // The key still reaches the input loop as a key.
        EXPECT_EQ(Events(), (std::vector<int>{EvKeyDown, EvKeyPress}));
    }
}

TEST_F(PartViewCore, ScrollBarLinesPanAndOtherCodesDoNothing) {
    const ZVGCamera start = Camera(*a);
    a->OnVScroll(5);  // a thumb position: ignored
    a->OnHScroll(7);
    EXPECT_EQ(Camera(*a), start);
    a->OnVScroll(0);  // line up: the camera moves down a tenth, the picture up
    EXPECT_NEAR(Camera(*a).target.y, -1.0, 1e-5);
    a->OnHScroll(1);
    EXPECT_NEAR(Camera(*a).target.x, 1.0, 1e-5);
    EXPECT_NEAR(Camera(*a).position.x, 1.0, 1e-5);
}

// ---- grid snapping --------------------------------------------------------------------------------

TEST_F(PartViewCore, SnapStateDecidesWhetherTheGridSnaps) {
    GridSnap(1.0);
    struct Case {
        int state;
        bool positionSnapping;
        bool ctrl;
        bool snaps;
    };
    const Case cases[] = {
        {0, true, false, false}, {2, true, false, true},  {2, false, true, true},  {1, true, false, false},
        {1, true, true, true},   {1, false, false, true}, {1, false, true, false}, {3, false, false, false},
    };
    for (const Case& c : cases) {
        ZVWinApp::Settings()->PutBool("Selection", "Position", c.positionSnapping, true);
        a->OnMouseLeave();
        (void)Events();
        (void)WhileWaiting(c.state, [&] {
            a->OnMouseMove(c.ctrl ? ZVPartViewCore::kMkControl : 0, {107, 93});
        });
        EXPECT_EQ(a->IsSnapped(), c.snaps) << c.state << c.positionSnapping << c.ctrl;
        const ZVClientPoint want = c.snaps ? ZVClientPoint{100, 100} : ZVClientPoint{107, 93};
        EXPECT_EQ(a->GetLastCursor(), want) << c.state << c.positionSnapping << c.ctrl;
    }
    // Snapping off in the part: no grid snap whatever the state.
    ASSERT_EQ(doc.Set(140, 0), 0);
    a->OnMouseLeave();
    (void)Events();
    (void)WhileWaiting(2, [&] { a->OnMouseMove(0, {107, 93}); });
    EXPECT_FALSE(a->IsSnapped());
}

TEST_F(PartViewCore, ProjectionSnappingPostsOneMovePerGridCell) {
    GridSnap(1.0);  // a grid point every 20 pixels
    std::vector<int> posted = WhileWaiting(2, [&] {
        for (int x = 100; x <= 129; ++x) a->OnMouseMove(0, {x, 100});
    });
    // 100-109 snap to pixel 100, 110-129 to pixel 120 (x = 1), 130 would go on.
    EXPECT_EQ(posted, (std::vector<int>{EvMouseMove, EvMouseMove}));
    EXPECT_EQ(a->GetLastCursor(), (ZVClientPoint{120, 100}));
    EXPECT_NEAR(LastWorld().x(), 1.0, 1e-9);
    EXPECT_NEAR(LastWorld().y(), 0.0, 1e-9);
    EXPECT_NE(a->GetCursorMarker(), 0);  // the marker stands for the hidden cursor
    EXPECT_EQ(a->GetCursorShape(), ZVPartViewCore::CursorShape::Hidden);
    a->OnMouseLeave();
    EXPECT_EQ(a->GetCursorMarker(), 0);
}

TEST_F(PartViewCore, GridPointsOutsideTheWindowOrWithoutSpacingLeaveTheCursorUnsnapped) {
    struct Case {
        double spacing, origin;
        ZVClientPoint at, want;
    };
    const Case cases[] = {
        {4.0, 0.0, {195, 100}, {180, 100}},   // x 4.75: the grid line at 4 is inside
        {6.0, 0.0, {195, 100}, {100, 100}},   // 6 lies beyond the edge: one step back to 0
        {20.0, 7.0, {195, 100}, {195, 100}},  // 7 beyond, -13 beyond the other side: unsnapped
        {0.0, 0.0, {107, 93}, {107, 93}},     // no spacing: no grid
        {double(NAN), 0.0, {107, 93}, {107, 93}}, {double(INFINITY), 0.0, {107, 93}, {107, 93}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(doc.Set(140, 1), 0);
        doc.Set(141, c.spacing, c.spacing, c.origin, 0.0);
        double sx = 0, sy, ox, oy;
        doc.Get(141, sx, sy, ox, oy);
        if (!(sx == c.spacing) && std::isfinite(c.spacing)) continue;  // refused by the part itself
        a->OnMouseLeave();
        (void)Events();
        (void)WhileWaiting(2, [&] { a->OnMouseMove(0, c.at); });
        EXPECT_EQ(a->GetLastCursor(), c.want) << c.spacing << " " << c.origin;
        if (c.want == c.at) {
            // The world point then comes from the cursor on the plane.
            ZVCoord on;
            a->Convert(Space::Pixels, Space::World, on = ZVCoord(c.at.x, c.at.y, 0));
            EXPECT_NEAR(LastWorld().x(), on.x(), 1e-6);
        }
    }
}

TEST_F(PartViewCore, SelectionSnappingFindsTheGridPointUnderAnObliqueView) {
    ZVStandardViews::Build();
    doc.SetCPlane(ZVStandardViews::CPlane(1));  // the top plane, seen from an angle
    ASSERT_EQ(doc.GetCPlaneNumber(), 1);
    const HPoint position(10, -10, 10), up(0, 0, 1);
    a->SetCamera(nullptr, &position, nullptr, &up);
    GridSnap(1.0);
    (void)WhileWaiting(2, [&] { a->OnMouseMove(0, {113, 91}); });
    ASSERT_TRUE(a->IsSnapped());
    const ZVCoord w = LastWorld();
    EXPECT_NEAR(w.x(), std::round(w.x()), 1e-9);
    EXPECT_NEAR(w.y(), std::round(w.y()), 1e-9);
    EXPECT_NEAR(w.z(), 0.0, 1e-9);
    // The cursor moved to where that grid point shows.
    ZVCoord pixel = w;
    ASSERT_TRUE(a->Convert(Space::World, Space::Pixels, pixel));
    EXPECT_EQ(a->GetLastCursor(), (ZVClientPoint{int(pixel.x()), int(pixel.y())}));
    doc.SetCPlane(nullptr);
    ZVStandardViews::Release();
}

TEST_F(PartViewCore, CursorShapeFollowsTheFrameSnappingAndTheCustomCursor) {
    TestWindow window;
    a->SetWindow(&window);
    ZVWinApp::s_dScreenSize = 0.01;
    ZVWinApp::s_nSystemCursorWidth = 32;
    struct Case {
        bool active, custom;
        double size;  // inches
        ZVPartViewCore::CursorShape shape;
    };
    using S = ZVPartViewCore::CursorShape;
    const Case cases[] = {
        {false, true, 1.0, S::Arrow}, {true, false, 1.0, S::Cursor494}, {true, true, 0.2, S::Custom},
        {true, true, 1.0, S::Hidden}, {true, true, 0.0, S::Hidden},  // 0 reads as half an inch
    };
    for (const Case& c : cases) {
        window.active = c.active;
        ZVWinApp::s_bCustomCursor = c.custom;
        ZVWinApp::s_dCursorSize = c.size;
        EXPECT_EQ(a->GetCursorShape(), c.shape) << c.active << c.custom << c.size;
    }
    // A large custom cursor is drawn as a marker that follows the mouse, and goes when it leaves.
    ZVWinApp::s_dCursorSize = 1.0;
    a->OnMouseMove(0, {40, 40});
    EXPECT_NE(a->GetCursorMarker(), 0);
    a->OnMouseLeave();
    EXPECT_EQ(a->GetCursorMarker(), 0);
    a->SetWindow(nullptr);
}

// ---- zoom, pan and scale commands -------------------------------------------------------------------

TEST_F(PartViewCore, ViewCommandsRecordTheirLines) {
    ZVWinApp::s_dScreenSize = 0.01;
    StartRecording();
    const double before = a->GetScale();
    a->OnViewPanUp();
    a->OnViewPanDown();
    a->OnViewPanLeft();
    a->OnViewPanRight();
    a->OnViewZoomIn();
    a->OnViewZoomOut();
    EXPECT_NEAR(a->GetScale(), before, 1e-6);  // in then out comes back
    a->OnViewZoomDouble();
    a->OnViewZoomHalf();
    a->OnViewAutoscale();
    a->ZoomWindow(ZVCoord(-1, -2, 0), ZVCoord(3, 0.5, 0));
    EXPECT_EQ(Recorded(),
              "PANUP 0.1\n\nPANDOWN 0.1\n\nPANLEFT 0.1\n\nPANRIGHT 0.1\n\nZOOM 1.1\n\n"
              "ZOOM 0.9090909091\n\nDBLSCL nVP\n\nHALF nVP\n\nAUTO nVP\n\n"
              "WINDOW -1.0000000000, -2.0000000000, 0.0000000000, 3.0000000000, 0.5000000000, "
              "0.0000000000, nVP\n\n");
    // Each command's frame put it on the history bar.
    EXPECT_EQ(frame.Core().HistoryBar().back(), 43601u);
}

TEST_F(PartViewCore, ZoomWindowCentresAndTakesTheBoxUnlessItIsTooThin) {
    a->ZoomWindow(ZVCoord(-1, -2, 0), ZVCoord(3, 0, 0));
    ZVGCamera c = Camera(*a);
    EXPECT_NEAR(c.target.x, 1.0, 1e-5);
    EXPECT_NEAR(c.target.y, -1.0, 1e-5);
    EXPECT_NEAR(c.fieldWidth, 4.0, 1e-5);
    EXPECT_NEAR(c.fieldHeight, 2.0, 1e-5);
    a->ZoomWindow(ZVCoord(0, 0, 0), ZVCoord(5, 0, 0));  // no height: only re-centred
    c = Camera(*a);
    EXPECT_NEAR(c.target.x, 2.5, 1e-5);
    EXPECT_NEAR(c.fieldWidth, 4.0, 1e-5);
}

// The commands a viewport is chosen for belong to the part, which calls the view's operations: the
// view answers only its own commands, so that routing never runs them on the active view unasked.
TEST_F(PartViewCore, TheViewLeavesThePartsViewportCommandsToThePart) {
    ZVWinApp::s_dScreenSize = 0.01;
    const double scale = a->GetScale();
    for (unsigned id :
         {43578u, 43580u, 43581u, 43583u, 43601u, 43607u, 43624u, 43625u, 43628u, 43785u, 43796u})
        EXPECT_FALSE(a->OnViewCommand(id)) << id;
    EXPECT_EQ(a->GetRenderMode(), 1);
    EXPECT_DOUBLE_EQ(a->GetScale(), scale);
    EXPECT_TRUE(a->OnViewCommand(43626));  // zoom in is the view's own
    EXPECT_GT(a->GetScale(), scale);
}

TEST_F(PartViewCore, PanesAreRewrittenOnlyWhenTheirValueChanges) {
    ZVWinApp::s_dScreenSize = 0.01;
    ZVPartViewCore::ResetPanes();
    ZVCmdUI ui;
    ui.id = 59151;
    std::string text;
    EXPECT_TRUE(a->OnUpdateCommand(ui, &text));
    EXPECT_TRUE(ui.enabled);
    EXPECT_FALSE(text.empty());
    text.clear();
    a->OnUpdateCommand(ui, &text);
    EXPECT_TRUE(text.empty());
    a->OnViewZoomIn();
    a->OnUpdateCommand(ui, &text);
    EXPECT_FALSE(text.empty());
    // The display-view pane: the layout text once, then the view's number again.
    ZVCmdUI dv;
    dv.id = 59155;
    std::string t1, t2, t3;
    doc.SetLayoutMode(true);
    a->OnUpdateCommand(dv, &t1);
    a->OnUpdateCommand(dv, &t2);
    doc.SetLayoutMode(false);
    a->OnUpdateCommand(dv, &t3);
    EXPECT_FALSE(t1.empty());
    EXPECT_TRUE(t2.empty());
    EXPECT_FALSE(t3.empty());
    EXPECT_NE(t1, t3);
}

// ---- render modes -----------------------------------------------------------------------------------

TEST_F(PartViewCore, RenderCommandsSwitchTheModeAndTheMenusFollow) {
    const unsigned modes[][2] = {{43583, 1}, {43580, 2}, {43579, 3}, {43578, 4},
                                 {43582, 5}, {43763, 6}, {43762, 7}, {43796, 9}};
    for (const auto& m : modes) {
        EXPECT_TRUE(a->OnRenderCommand(m[0]));
        // Hidden-line and shaded modes re-post once when chosen from a menu, then run.
        frame.Core().DrainQueue();
        EXPECT_EQ(a->GetRenderMode(), static_cast<int>(m[1])) << m[0];
        for (const auto& other : modes) {
            ZVCmdUI ui;
            ui.id = other[0];
            a->OnUpdateRender(ui);
            EXPECT_EQ(ui.check, other[0] == m[0] ? 1 : 0) << m[0] << " " << other[0];
        }
    }
    // Thread commands: simple, schematic and detail without hidden lines need a hidden-line mode;
    // none and detail any mode but wireframe.
    struct Case {
        int mode;
        bool none, simple, schematic, detail, detailNoHidden;
    };
    const Case cases[] = {{1, false, false, false, false, false},
                          {2, true, true, true, true, true},
                          {3, true, true, true, true, true},
                          {5, true, false, false, true, false}};
    for (const Case& c : cases) {
        a->SetRenderMode(c.mode);
        const bool want[] = {c.none, c.simple, c.schematic, c.detail, c.detailNoHidden};
        for (unsigned i = 0; i < 5; ++i) {
            ZVCmdUI ui;
            ui.id = 43785 + i;
            a->OnUpdateRender(ui);
            EXPECT_EQ(ui.enabled, want[i]) << c.mode << " " << i;
        }
    }
    a->SetRenderMode(5);
    EXPECT_TRUE(a->OnRenderCommand(43787));
    EXPECT_EQ(a->GetThreadRenderMode(), 2);
    EXPECT_EQ(a->GetRenderMode(), 5);  // the thread mode is the view's own
    ZVCmdUI schematic;
    schematic.id = 43787;
    a->OnUpdateRender(schematic);
    EXPECT_EQ(schematic.check, 1);
}

TEST_F(PartViewCore, HiddenLineModesAreDisabledInLayoutModeAndSilhouettesWhereTheyCannotShow) {
    ZVCmdUI hlr, hld, wire;
    hlr.id = 43580, hld.id = 43579, wire.id = 43583;
    doc.SetLayoutMode(true);
    for (ZVCmdUI* ui : {&hlr, &hld, &wire}) a->OnUpdateRender(*ui);
    EXPECT_FALSE(hlr.enabled);
    EXPECT_FALSE(hld.enabled);
    EXPECT_TRUE(wire.enabled);
    EXPECT_FALSE(a->OptionalSelectAndFacetSolids(true));
    doc.SetLayoutMode(false);
    for (int mode : {1, 2, 3, 4, 7}) {
        a->SetRenderMode(mode);
        ZVCmdUI ui;
        ui.id = 43581;
        a->OnUpdateRender(ui);
        EXPECT_EQ(ui.enabled, mode == 1 || mode == 4) << mode;
    }
    a->SetRenderMode(1);
    EXPECT_TRUE(a->OnRenderCommand(43581));
    EXPECT_TRUE(a->GetSilhouette());
    EXPECT_TRUE(a->OnRenderCommand(43581));
    EXPECT_FALSE(a->GetSilhouette());
}

// ---- view history -----------------------------------------------------------------------------------

TEST_F(PartViewCore, HistoryKeepsSeventeenViewsAndStepsBackSixteenTimes) {
    for (int i = 0; i < 20; ++i) {
        a->ZoomPercent(1.5);
        a->SaveCurrentView(true);
    }
    ASSERT_EQ(a->SavedViews().size(), 17u);
    EXPECT_EQ(a->CurrentViewIndex(), 16);
    const float newest = a->SavedViews().back().width;
    int backs = 0;
    while (a->CanGoBack()) {
        a->OnViewBack();
        ++backs;
    }
    EXPECT_EQ(backs, 16);
    // The oldest kept view is the fourth saved: three zooms further than the start.
    EXPECT_NEAR(Camera(*a).fieldWidth, 10.0 / std::pow(1.5, 4), 1e-4);
    a->OnViewBack();  // at the oldest: nothing
    EXPECT_EQ(a->CurrentViewIndex(), 0);
    while (a->CanGoForward()) a->OnViewForward();
    EXPECT_EQ(Camera(*a).fieldWidth, newest);
    ZVCmdUI fwd;
    fwd.id = 43605;
    a->OnUpdateCommand(fwd);
    EXPECT_FALSE(fwd.enabled);
}

TEST_F(PartViewCore, BackAfterAZoomSavesTheZoomedViewSoForwardReturnsToIt) {
    a->OnViewAutoscale();  // saves before and after
    const ZVGCamera fitted = Camera(*a);
    a->OnViewZoomIn();
    const ZVGCamera zoomed = Camera(*a);
    ASSERT_TRUE(a->CanGoBack());
    a->OnViewBack();
    EXPECT_EQ(Camera(*a), fitted);
    ASSERT_TRUE(a->CanGoForward());
    a->OnViewForward();
    EXPECT_EQ(Camera(*a), zoomed);
    // Saving after going back drops what lay ahead.
    a->OnViewBack();
    a->SaveCurrentView(true);
    EXPECT_FALSE(a->CanGoForward());
    EXPECT_EQ(a->SavedViews().back().viewNumber, 1u);
}

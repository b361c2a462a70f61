/*
 * Drives a view through its public calls and then reads back what it wrote to the display
 * database: segments, attributes, cameras, lights and includes. The first fixture starts the
 * graphics system on cleared statics and leaves each test to build its own view. The second one
 * adds a model and an initialised view for the fitting tests, which insert geometry below the
 * model, ask for extents or a fit, and compare sizes, centres and cameras with hand-computed
 * numbers. Segment keys tie the steps together, so a test fetches them after the view exists and
 * reads attributes after the call it checks.
 */
#include "display/HBaseView.h"

#include "ZVDisplayFixture.h"
#include "ZVFontFixture.h"
#include "display/HBaseModel.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"

#include <cmath>
#include <random>

// Holds helpers that turn database lookups into plain values which a test can compare. They take
// keys rather than paths, and they expect the graphics system that SetUp starts to be running.
class HBaseViewTest : public ZVDisplayFixture {
protected:
    // The statics are cleared once the base fixture is up and before the graphics start, and
    // TearDown clears them again while the base fixture still stands. Anything left in them by one
    // test would otherwise be seen by the next. The restart test further down depends on nothing
    // clearing them halfway through a test.
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
    }
    void TearDown() override {
        HBaseView::ResetStatics();
        ZVDisplayFixture::TearDown();
    }

    // The result is dereferenced unchecked, so the key must name a segment that has attributes. A
    // key of unknown origin needs an ASSERT first, as the driver window test does. The returned
    // reference looks into the database and is not a snapshot.
    const ZVGAttributes& Attr(long key) { return *db().Attributes(key); }
    // A missing option comes back as a marker text instead of an empty string, so that "not set"
    // and "set to nothing" fail differently and the failure message shows which it was.
    std::string Option(const ZVGOptionMap& map, const char* name) {
        const auto it = map.find(name);
        return it == map.end() ? "<unset>" : it->second;
    }
    // The parent is opened so that the bare name is looked up below it, and the guard closes it
    // again on return. When there is no such child the result is kZVGNoKey, which callers rule out
    // before they use the key.
    long Child(long segment, const char* name) {
        ZVOpenSegment open(segment);
        return db().FindSegment(name);
    }
    // An include is an item of its own with its own key, so listing the contents does not yield
    // the included segments directly. Each item is resolved to its target, which lets a test
    // compare the result with a model key. The database's order is kept, and a segment without
    // includes gives an empty vector.
    std::vector<long> Includes(long segment) {
        std::vector<long> targets;
        for (const ZVGContent& c : db().ShowContents(segment, "includes"))
            targets.push_back(db().ReferenceTarget(c.key));
        return targets;
    }
    // Returns a copy, which is what the "camera stays" checks need: the value taken before a call
    // must not change along with the scene. The scene must already have a camera, because the
    // optional is not tested here.
    ZVGCamera SceneCamera(const HBaseView& view) { return *Attr(view.GetSceneKey()).camera; }
    void SetSceneCamera(const HBaseView& view, const ZVGCamera& camera) {
        ZVOpenSegment open(view.GetSceneKey());
        db().SetCamera(camera);
    }
    // A distant light keeps its direction as its first point. The at() call throws for a light
    // without points, so a broken light fails the test instead of reading past the end.
    ZVGPoint LightDirection(long light) { return db().Geometry(light)->points.at(0); }
    // The default tolerance suits values that come straight from camera arithmetic. Measured
    // extents pass through more transformations, so the fitting tests mostly ask for 1e-3.
    static void ExpectNear(const ZVGPoint& got, const ZVGPoint& want, double tol = 1e-4) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }
};

// ---- driver windows and the segments of a view ---------------------------------------------

TEST_F(HBaseViewTest, DriverWindowsAreNamedByTypeWithOneCounterAndTheirDebugBits) {
    struct Case {
        int type;  // -1: no setting
        const char* name;
        const char* debug;
        bool openGL;
    };
    // The order of the rows is part of the test. The row without a setting must come first, since
    // a stored GraphicsType stays for the rows after it. The number after the plus sign goes up by
    // one per opened window whatever its type, so the msw window takes 2 and the next opengl
    // window takes 3. Type 7 shows that an unknown type still opens an opengl window, with no
    // debug bits.
    const Case cases[] = {
        {-1, "/driver/opengl/window0+0", "16793664", true},  // 0x1004040, the default type 1
        {0, "/driver/opengl/window0+1", "16448", true},      // 0x4040
        {2, "/driver/msw/window0+2", "64", false},           // 0x40
        {1, "/driver/opengl/window0+3", "16793664", true},  {7, "/driver/opengl/window0+4", "0", true},
    };
    for (const Case& c : cases) {
        if (c.type >= 0) Put("Misc", "GraphicsType", c.type);
        std::string name;
        EXPECT_EQ(ZVWinApp::OpenDriverSegment(name), c.openGL) << c.name;
        EXPECT_EQ(name, c.name);
        const long key = db().FindSegment(name);
        ASSERT_NE(key, kZVGNoKey) << name;
        const ZVGOptionMap& options = Attr(key).driverOptions;
        EXPECT_EQ(Option(options, "debug"), c.debug) << name;
        EXPECT_EQ(Option(options, "disable input"), "on");
        EXPECT_EQ(Option(options, "update interrupts"), "off");
    }
}

TEST_F(HBaseViewTest, NoDriverWindowWithoutARunningGraphicsSystem) {
    ZVGraphicsStartup::Shutdown();
    // The name starts out filled so that the test can tell a cleared output from an untouched one:
    // a refused open must empty it as well as return false.
    std::string name = "left over";
    EXPECT_FALSE(ZVWinApp::OpenDriverSegment(name));
    EXPECT_EQ(name, "");
    HBaseView view(nullptr, 7);  // a view with nothing; every call is harmless
    view.Init(true, false);
    view.SetRenderMode(5);
    view.AdjustAxisWindow(400, 300);
    EXPECT_FALSE(view.FitWorld());
    EXPECT_EQ(view.GetViewKey(), 0);
    EXPECT_EQ(view.GetSceneKey(), 0);
}

TEST_F(HBaseViewTest, BuildsSceneConstructionLightsAndIncludesTheModel) {
    HBaseModel model;
    HBaseView view(&model, 0x2a);
    EXPECT_TRUE(view.IsOpenGL());
    EXPECT_EQ(db().ShowSegmentPath(view.GetViewKey()), "/driver/opengl/window0+0");
    // The window id given as 0x2a reaches the driver as decimal text, hence "42".
    EXPECT_EQ(Option(Attr(view.GetViewKey()).driverOptions, "use window id"), "42");
    EXPECT_EQ(db().ShowOwner(view.GetSceneKey()), view.GetViewKey());
    EXPECT_EQ(db().ShowSegmentName(view.GetSceneKey()), "scene");
    EXPECT_EQ(view.GetActiveKey(), view.GetSceneKey());
    // The whole child list is compared, order included, so an extra segment below the scene would
    // fail here. The model does not appear among the children because the scene refers to it
    // through an include and does not own it.
    EXPECT_EQ(db().Children(view.GetSceneKey()),
              (std::vector<long>{view.GetConstructionKey(), view.GetLightsKey()}));
    EXPECT_EQ(db().ShowSegmentName(view.GetConstructionKey()), "construction");
    EXPECT_EQ(db().ShowSegmentName(view.GetLightsKey()), "lights");
    EXPECT_EQ(view.GetModelKey(), model.GetModelKey());
    EXPECT_EQ(Includes(view.GetSceneKey()), (std::vector<long>{model.GetModelKey()}));
    EXPECT_NE(HBaseView::GetImageKey(), 0);

    // The next window takes the next number; the view segment goes with its view.
    const long first = view.GetViewKey();
    {
        // The inner scope ends the second view while the first still lives. That shows the
        // destructor removes the view's own driver segment and leaves the other window's segment
        // in place. With a null model the scene simply has no include and the model key is 0.
        HBaseView second(nullptr, 0);
        EXPECT_EQ(db().ShowSegmentPath(second.GetViewKey()), "/driver/opengl/window0+1");
        EXPECT_EQ(second.GetModelKey(), 0);
        EXPECT_TRUE(Includes(second.GetSceneKey()).empty());
    }
    EXPECT_EQ(db().FindSegment("/driver/opengl/window0+1"), kZVGNoKey);
    EXPECT_EQ(db().KindOf(first), ZVGKeyKind::Segment);
}

TEST_F(HBaseViewTest, InitSetsTheWindowSceneConstructionLightAndWireframe) {
    HBaseModel model;
    Put("Misc", "GraphicsType", 2);
    // Both settings are stored before the view is built, since the driver window is chosen in the
    // constructor and the displacement is put into the hidden-line options by Init. The value 0.25
    // comes back as "0.250000", with six decimals, in the hlro text checked below.
    ZVWinApp::Settings()->PutDouble("Solids", "HLRFaceDisplace", 0.25, 0.1);
    HBaseView view(&model, 0);
    view.Init(true, false);
    EXPECT_FALSE(view.IsOpenGL());
    const ZVGAttributes& v = Attr(view.GetViewKey());
    EXPECT_EQ(v.windowFrame, std::optional<bool>(false));
    EXPECT_EQ(Option(v.driverOptions, "selection proximity"), "2.0");
    EXPECT_EQ(Option(v.driverOptions, "double-buffering"), "on");
    EXPECT_EQ(Option(v.heuristics, "hidden surfaces"), "on");
    EXPECT_EQ(Option(v.heuristics, "related selection limit"), "0");
    EXPECT_EQ(Option(v.renderingOptions, "hlro"), "face displacement=0.250000, pattern=2, dim factor=0.6");
    EXPECT_EQ(Option(v.renderingOptions, "technology"), "sfb");
    EXPECT_EQ(Option(v.textFont, "size"), "1.0 oru");

    const ZVGAttributes& s = Attr(view.GetSceneKey());
    EXPECT_EQ(Option(s.renderingOptions, "color interpolation"), "off");
    ASSERT_TRUE(s.camera.has_value());
    EXPECT_FALSE(s.camera->perspective);
    const ZVGAttributes& c = Attr(view.GetConstructionKey());
    // Construction geometry can be seen but not picked: no selectability bit is set, and the
    // visibility value holds lines, edges, texts and markers but no faces. The comparison is with
    // the full value, so a further visible kind would fail it.
    EXPECT_EQ(Option(c.heuristics, "backplane cull"), "off");
    EXPECT_EQ(c.selectability.value, 0u);
    EXPECT_EQ(c.visibility.value, zvg::kLineBit | zvg::kEdgeBit | zvg::kEdgeKindBits | zvg::kTextBit | zvg::kMarkerBit);
    EXPECT_EQ(c.color[zvg::kLines], ZVGColorValue::Index(67));
    EXPECT_EQ(db().ShowOwner(view.GetDefaultLightKey()), view.GetLightsKey());
    ExpectNear(LightDirection(view.GetDefaultLightKey()), {0.2f, 0.0f, 0.8f});
    // Init ends in mode 1, and the same number is stored in the scene as a user index. The two can
    // differ once the fast hidden-line mode is on, so both are worth checking.
    EXPECT_EQ(view.GetRenderMode(), 1);
    EXPECT_EQ(Attr(view.GetSceneKey()).userIndices.at(ZVUserIndex::kRenderMode), ZVGUserValue::Int(1));
}

// ---- render modes ---------------------------------------------------------------------------

TEST_F(HBaseViewTest, RenderModeTextsForBothKindsOfWindow) {
    // The texts are compared character by character, so the run of blanks inside this one is part
    // of the expectation and must match what ComposeRenderMode writes.
    const std::string sil =
        "edges = (everything=off, perimeters=on,          interior silhouettes=on, hard=on)";
    const std::string per = "edges = (everything=off, perimeters=on)";
    const std::string lit4 = "faces = on, lights = (faces=on)", unlit = "faces = on, lights = (faces=off)";
    struct Case {
        int mode;
        bool silhouette, openGL, keep;
        std::string rendering, heuristics;
        std::vector<std::string> visibility;
    };
    // Rows with keep show what is left out: the hsra and hlro parts, the heuristics and the edge
    // text disappear, while lighting, displacement and the face text stay. Modes 2 and 3 differ
    // only in the hlro visibility, and both ask for silhouette edges although the flag is false.
    // For mode 6 the window kind changes two things, giving "hardware z-buffer" with 65536 on
    // OpenGL and "szb" with 16384 otherwise. Modes 0 and 10 give empty texts.
    const Case cases[] = {
        {0, false, true, false, "", "", {}},
        {1,
         false,
         true,
         false,
         "hsra = hardware z-buffer, no lighting, no face displacement",
         "backplane cull",
         {"faces = off", per}},
        {1,
         true,
         false,
         false,
         "hsra = szb, no lighting, no face displacement",
         "backplane cull",
         {"faces = off", sil}},
        {1, false, true, true, "no lighting, no face displacement", "", {"faces = off"}},
        {2,
         false,
         true,
         false,
         "hsra = hidden line, debug=256, hlro = (visibility=off), no lighting, no face displacement",
         "no backplane cull",
         {unlit, sil}},
        {3,
         false,
         false,
         false,
         "hsra = hidden line, debug=256, hlro = (visibility=on), no lighting, no face displacement",
         "no backplane cull",
         {unlit, sil}},
        {3, false, false, true, "no lighting, no face displacement", "", {unlit}},
        {4,
         false,
         true,
         false,
         "hsra = hardware z-buffer, no lighting, face displacement = 8",
         "backplane cull",
         {lit4, per}},
        {5,
         true,
         true,
         false,
         "hsra = hardware z-buffer, lighting = (faces), face displacement = 8",
         "backplane cull",
         {lit4, sil}},
        {6,
         false,
         true,
         false,
         "hsra = hardware z-buffer, lighting = (faces), face displacement = 65536",
         "backplane cull",
         {lit4, per}},
        {6,
         false,
         false,
         false,
         "hsra = szb, lighting = (faces), face displacement = 16384",
         "backplane cull",
         {lit4, per}},
        {6, false, false, true, "lighting = (faces), face displacement = 16384", "", {lit4}},
        {7,
         false,
         false,
         false,
         "hsra = szb, lighting = (faces), no face displacement",
         "backplane cull",
         {lit4, per}},
        // Modes 8 and 9 ignore keep and the silhouette flag.
        {8,
         false,
         true,
         true,
         "hsra = fast hidden line, no lighting, face displacement = 64",
         "no backplane cull",
         {unlit, sil}},
        {9,
         true,
         false,
         true,
         "hsra = szb, lighting = (faces), no face displacement",
         "no backplane cull",
         {lit4, "edges = off"}},
        {10, false, true, false, "", "", {}},
    };
    for (const Case& c : cases) {
        const HBaseView::RenderOptions o =
            HBaseView::ComposeRenderMode(c.mode, c.silhouette, c.openGL, c.keep);
        const std::string what =
            "mode " + std::to_string(c.mode) + (c.openGL ? " gl" : " sw") + (c.keep ? " keep" : "");
        EXPECT_EQ(o.rendering, c.rendering) << what;
        EXPECT_EQ(o.heuristics, c.heuristics) << what;
        EXPECT_EQ(o.visibility, c.visibility) << what;
    }
}

TEST_F(HBaseViewTest, RenderModesSetTheViewAndSceneAttributes) {
    struct Case {
        int mode;
        bool openGL;
        const char* hsra;
        const char* lighting;
        const char* displacement;
        const char* cull;
        uint32_t faces, edges, lit;
    };
    // Three bits are enough to tell the modes apart here, and the comparison masks out the others
    // so that unrelated visibility settings do not matter. In mode 1 the lighting bit is expected
    // to be set although lighting is off: the mode's text says nothing about lights in the scene's
    // visibility, so that bit stays as it was.
    const uint32_t F = zvg::kFaceBit, E = zvg::kEdgeBit, L = zvg::kLightingBit;
    const Case cases[] = {
        {1, true, "hardware z-buffer", "off", "off", "on", 0, E, L},
        {2, true, "hidden line", "off", "off", "off", F, E, 0},
        {4, false, "szb", "off", "8", "on", F, E, L},
        {5, true, "hardware z-buffer", "faces", "8", "on", F, E, L},
        {6, true, "hardware z-buffer", "faces", "65536", "on", F, E, L},
        {6, false, "szb", "faces", "16384", "on", F, E, L},
        {8, false, "fast hidden line", "off", "64", "off", F, E, 0},
        {9, true, "hardware z-buffer", "faces", "off", "off", F, 0, L},
    };
    for (const Case& c : cases) {
        // The type is stored before the view is constructed because the constructor picks the
        // driver window. A fresh view per row starts from the state after Init, so no attribute of
        // the previous mode can make a row pass.
        Put("Misc", "GraphicsType", c.openGL ? 1 : 2);
        HBaseView view(nullptr, 0);
        view.Init(false, false);
        view.SetRenderMode(c.mode);
        const std::string what = "mode " + std::to_string(c.mode) + (c.openGL ? " gl" : " sw");
        const ZVGAttributes& v = Attr(view.GetViewKey());
        EXPECT_EQ(Option(v.renderingOptions, "hsra"), c.hsra) << what;
        EXPECT_EQ(Option(v.renderingOptions, "lighting"), c.lighting) << what;
        EXPECT_EQ(Option(v.renderingOptions, "face displacement"), c.displacement) << what;
        EXPECT_EQ(Option(v.heuristics, "backplane cull"), c.cull) << what;
        // Switching modes keeps the view's hidden-line pattern and dim factor.
        EXPECT_NE(Option(v.renderingOptions, "hlro").find("dim factor=0.6"), std::string::npos) << what;
        const ZVGAttributes& s = Attr(view.GetSceneKey());
        EXPECT_EQ(s.visibility.value & (F | E | L), c.faces | c.edges | c.lit) << what;
        EXPECT_EQ(s.userIndices.at(ZVUserIndex::kRenderMode), ZVGUserValue::Int(c.mode)) << what;
        EXPECT_EQ(view.GetRenderMode(), c.mode);
    }
}

TEST_F(HBaseViewTest, FastHiddenLineStandsInForModesTwoAndThree) {
    HBaseView view(nullptr, 0);
    view.Init(false, false);
    // The return value says whether the current mode was applied again. Mode 1 has no hidden-line
    // form, so switching the flag only takes effect for a later mode 2 or 3. Below, switching it
    // off in mode 3 returns true.
    EXPECT_FALSE(view.SetHLRFastMode(true));  // mode 1 is not re-applied
    view.SetRenderMode(3);
    // The requested mode and the applied mode are kept apart. The view still answers 3, while the
    // attributes and the scene's user index are those of mode 8. This is what allows the true mode
    // 3 to come back when the fast mode is switched off.
    EXPECT_EQ(view.GetRenderMode(), 3);
    EXPECT_EQ(Option(Attr(view.GetViewKey()).renderingOptions, "hsra"), "fast hidden line");
    EXPECT_EQ(Option(Attr(view.GetViewKey()).renderingOptions, "face displacement"), "64");
    EXPECT_EQ(Attr(view.GetSceneKey()).userIndices.at(ZVUserIndex::kRenderMode), ZVGUserValue::Int(8));
    EXPECT_TRUE(view.SetHLRFastMode(false));
    EXPECT_EQ(Option(Attr(view.GetViewKey()).renderingOptions, "hsra"), "hidden line");
    EXPECT_NE(Option(Attr(view.GetViewKey()).renderingOptions, "hlro").find("visibility=on"),
              std::string::npos);
    EXPECT_EQ(Attr(view.GetSceneKey()).userIndices.at(ZVUserIndex::kRenderMode), ZVGUserValue::Int(3));

    // Silhouettes re-apply the mode; a mode outside 0-9 changes nothing.
    view.SetRenderMode(1);
    view.SetSilhouette(true);
    EXPECT_TRUE(view.GetSilhouette());
    EXPECT_NE(
        HBaseView::ComposeRenderMode(1, true, true, false).visibility.back().find("interior silhouettes=on"),
        std::string::npos);
    view.SetRenderMode(12);
    EXPECT_EQ(view.GetRenderMode(), 1);

    // Mode 0 with keep removes the mode index instead of setting it.
    HBaseView::SetRenderMode(0, false, true, view.GetViewKey(), view.GetSceneKey(), true);
    EXPECT_EQ(Attr(view.GetSceneKey()).userIndices.count(ZVUserIndex::kRenderMode), 0u);

    // The thread render mode is a separate number. It is stored on the view segment and not on the
    // scene, so it does not overwrite the index of the normal mode.
    view.SetThreadRenderMode(2);
    EXPECT_EQ(view.GetThreadRenderMode(), 2);
    EXPECT_EQ(Attr(view.GetViewKey()).userIndices.at(ZVUserIndex::kThreadRenderMode), ZVGUserValue::Int(2));
}

// ---- axis triads ------------------------------------------------------------------------------

TEST_F(HBaseViewTest, InsertAxesBuildsBothTriadsWithTheirLights) {
    HBaseModel model;
    HBaseView view(&model, 0);
    view.Init(true, false);
    const long axis = Child(view.GetViewKey(), "axis"), cplaxis = Child(view.GetViewKey(), "cplaxis");
    ASSERT_NE(axis, kZVGNoKey);
    ASSERT_NE(cplaxis, kZVGNoKey);
    for (long key : {axis, cplaxis}) {
        const ZVGAttributes& a = Attr(key);
        // Both triads start with the same window, given as left, right, bottom, top. They only
        // move to their opposite corners when AdjustAxisWindow learns the pixel size.
        EXPECT_EQ(a.window, (std::array<float, 4>{0.1f, 1.0f, 0.1f, 1.0f}));
        EXPECT_EQ(a.windowPattern, std::optional<std::string>("clear"));
        EXPECT_EQ(Option(a.heuristics, "backplane cull"), "on");
        EXPECT_EQ(Option(a.renderingOptions, "hsra"), "hardware z-buffer");
        EXPECT_EQ(a.visibility.value & (zvg::kFaceBit | zvg::kTextBit), zvg::kFaceBit | zvg::kTextBit);
    }
    // The world triad shows a corner segment found by name, whereas the other one shows the corner
    // that belongs to this model, so the view needs a model for that include.
    EXPECT_EQ(Includes(axis), (std::vector<long>{db().FindSegment("?WorldCorner")}));
    EXPECT_EQ(Includes(cplaxis), (std::vector<long>{model.GetCPlaneCornerKey()}));
    EXPECT_EQ(db().ShowOwner(view.GetAxisLightKey()), axis);
    EXPECT_EQ(db().ShowOwner(view.GetCPLAxisLightKey()), cplaxis);
    ExpectNear(LightDirection(view.GetCPLAxisLightKey()), {0, 0, -1});

    view.SetCPLAxisMode(HBaseView::AxisOff);
    EXPECT_EQ(view.GetCPLAxisMode(), 0);
    // A value of 0 alone could also mean that nothing was set. The full mask shows that the bits
    // were switched off explicitly, so the triad cannot inherit visibility from the segments above
    // it.
    EXPECT_EQ(Attr(cplaxis).visibility.value, 0u);
    EXPECT_EQ(Attr(cplaxis).visibility.mask, zvg::kAllBits);
    view.SetCPLAxisMode(HBaseView::AxisCorner);
    EXPECT_EQ(Attr(cplaxis).visibility.value & zvg::kFaceBit, zvg::kFaceBit);
}

TEST_F(HBaseViewTest, AdjustAxisWindowPlacesHundredPixelCorners) {
    HBaseView view(nullptr, 0);
    view.Init(true, false);
    const long axis = Child(view.GetViewKey(), "axis"), cplaxis = Child(view.GetViewKey(), "cplaxis");
    struct Case {
        int width, height;
        std::array<float, 4> axis, cplaxis;
    };
    // Window coordinates run from -1 to 1, so 100 pixels span 200 / size. A width of 400 gives
    // 0.5, and the world triad covers -1 to -0.5 at the lower left while the other covers 0.5 to 1
    // at the upper right. A width of 50 would give 4, more than the whole span of 2, so that
    // direction is held to -1 to 1 while the height of 400 still gives 0.5.
    const Case cases[] = {
        {400, 300, {-1.0f, -0.5f, -1.0f, 200.0f / 300 - 1}, {0.5f, 1.0f, 1 - 200.0f / 300, 1.0f}},
        {200, 800, {-1.0f, 0.0f, -1.0f, -0.75f}, {0.0f, 1.0f, 0.75f, 1.0f}},
        // Smaller than a triad: it takes the whole window.
        {50, 400, {-1.0f, 1.0f, -1.0f, -0.5f}, {-1.0f, 1.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        view.AdjustAxisWindow(c.width, c.height);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR((*Attr(axis).window)[i], c.axis[i], 1e-6) << c.width << "x" << c.height;
            EXPECT_NEAR((*Attr(cplaxis).window)[i], c.cplaxis[i], 1e-6) << c.width << "x" << c.height;
        }
    }
    // A window without pixels, or triads not at the corner: the windows stay.
    const std::array<float, 4> before = *Attr(axis).window;
    // A size of 0 would mean dividing by zero and a negative one would turn the corner inside out,
    // so both calls must return early. The last size is valid and would give windows 0.2 wide,
    // which shows that the mode check alone stops it.
    view.AdjustAxisWindow(0, 300);
    view.AdjustAxisWindow(400, -1);
    view.SetAxisMode(HBaseView::AxisOff);
    view.AdjustAxisWindow(1000, 1000);
    EXPECT_EQ(*Attr(axis).window, before);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(HBaseViewTest, RotateAxisTurnsTheTriadsWithTheSceneCamera) {
    HBaseView view(nullptr, 0);
    view.Init(true, false);
    const long axis = Child(view.GetViewKey(), "axis"), cplaxis = Child(view.GetViewKey(), "cplaxis");
    const long axisLight = view.GetAxisLightKey();
    ZVGCamera camera;
    // The triad camera keeps the direction and drops the distance. Position minus target is (8, 0,
    // 0), which is scaled to length 5 and placed around the origin, giving (5, 0, 0). The target
    // is off the origin on purpose, so using the position alone would not be a valid shortcut in
    // general.
    camera.position = {10, 0, 0};
    camera.target = {2, 0, 0};
    camera.up = {0, 0, 1};
    SetSceneCamera(view, camera);
    // The two flags choose what follows the camera: the first one the default light, the second
    // one the triads. The default light test makes the opposite call.
    view.Update(false, true);
    for (long key : {axis, cplaxis}) {
        ExpectNear(Attr(key).camera->position, {5, 0, 0});
        ExpectNear(Attr(key).camera->target, {0, 0, 0});
        ExpectNear(Attr(key).camera->up, {0, 0, 1});
    }
    EXPECT_EQ(view.GetAxisLightKey(), axisLight);  // the light keeps its key and follows
    ExpectNear(LightDirection(view.GetAxisLightKey()), {5, 0, 0});
    ExpectNear(LightDirection(view.GetCPLAxisLightKey()), {5, 0, 0});

    // A change below the thresholds leaves the triads alone.
    camera.position = {10, 0.1f, 0};
    SetSceneCamera(view, camera);
    view.RotateAxis();
    ExpectNear(Attr(axis).camera->position, {5, 0, 0});
    // Position and target together: nothing to look along.
    camera.position = camera.target;
    SetSceneCamera(view, camera);
    view.RotateAxis();
    ExpectNear(Attr(axis).camera->position, {5, 0, 0});
}

TEST_F(HBaseViewTest, DefaultLightFollowsTheCamera) {
    HBaseView view(nullptr, 0);
    view.Init(false, false);
    // The key is remembered because the light must be edited in place. A light that was deleted
    // and inserted anew would point the right way but leave callers with a stale key.
    const long light = view.GetDefaultLightKey();
    ZVGCamera camera;
    camera.position = {0, 0, 10};
    camera.target = {0, 0, 0};
    camera.up = {0, 1, 0};
    SetSceneCamera(view, camera);
    view.Update(true, false);
    // 0.2 * ((T - P) x U) + (P - T) = 0.2 * ((0,0,-10) x (0,1,0)) + (0,0,10) = (2, 0, 10)
    EXPECT_EQ(view.GetDefaultLightKey(), light);
    ExpectNear(LightDirection(light), {2, 0, 10});
    // From the x axis the side part is 0.2 * ((-10,0,0) x (0,1,0)) = (0, 0, -2), and adding P - T
    // = (10, 0, 0) gives (10, 0, -2). The light thus stays on the same side of the viewer after
    // the turn.
    camera.position = {10, 0, 0};
    SetSceneCamera(view, camera);
    view.UpdateDefaultLight();
    ExpectNear(LightDirection(light), {10, 0, -2});
}

// ---- fitting ----------------------------------------------------------------------------------

class HBaseViewFitTest : public HBaseViewTest {
protected:
    // The model and the view are created here and not as plain members, because their constructors
    // need the graphics system that the base SetUp starts.
    void SetUp() override {
        HBaseViewTest::SetUp();
        model = std::make_unique<HBaseModel>();
        view = std::make_unique<HBaseView>(model.get(), 0);
        view->Init(true, false);
    }
    // The view goes first because it was built on the model and its scene includes the model's
    // segment. Both must be gone before the base fixture takes the graphics down.
    void TearDown() override {
        view.reset();
        model.reset();
        HBaseViewTest::TearDown();
    }
    // Adds the lines as one new child segment of the model and returns its key. Separate calls
    // give separate segments, so a test can hide, skip or delete one entity without touching the
    // others. The key stays valid after the guards have closed the segments.
    long Entity(std::initializer_list<std::pair<ZVGPoint, ZVGPoint>> lines) {
        ZVOpenSegment open(model->GetModelKey());
        ZVOpenSegment entity("");
        for (const auto& [a, b] : lines) db().InsertLine(a, b);
        return entity.Key();
    }
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> view;
};

TEST_F(HBaseViewFitTest, FitSegmentLooksAtTheBoxFromTheSameSide) {
    const long entity = Entity({{{0, 0, 0}, {10, 0, 0}}});
    HPoint size, centre;
    ASSERT_TRUE(HBaseView::FitSegment(view->GetSceneKey(), entity, &size, &centre, nullptr));
    ExpectNear(size, {10, 0, 0});
    ExpectNear(centre, {5, 0, 0});
    const ZVGCamera c = SceneCamera(*view);
    // The diagonal of the box is 10. The camera is put 2.5 * 10 = 25 away from the centre, and the
    // field is 1.05 * 10 = 10.5 in both directions, so the fit is square whatever the shape of the
    // box.
    ExpectNear(c.target, {5, 0, 0});
    ExpectNear(c.position, {5, 0, 25});  // 2.5 diagonals along the old direction (+z)
    EXPECT_NEAR(c.fieldWidth, 10.5, 1e-4);
    EXPECT_NEAR(c.fieldHeight, 10.5, 1e-4);

    // By keys: a single point gives the diagonal 2.
    long other = 0;
    {
        ZVOpenSegment open(model->GetModelKey());
        ZVOpenSegment point("");
        other = point.Key();
        db().InsertMarker({20, 20, 20});
    }
    const std::vector<long> keys{other};
    // With segment 0 the box comes from the key list, and the size and centre outputs may be null.
    // A single point has no diagonal, so 2 is used instead: 1.05 * 2 = 2.1. Without that the field
    // would shrink to nothing.
    ASSERT_TRUE(HBaseView::FitSegment(view->GetSceneKey(), 0, nullptr, nullptr, &keys));
    ExpectNear(SceneCamera(*view).target, {20, 20, 20});
    EXPECT_NEAR(SceneCamera(*view).fieldWidth, 2.1, 1e-4);
    (void)entity;

    // Nothing to fit: false, the camera stays.
    const ZVGCamera before = SceneCamera(*view);
    HBaseModel empty;
    EXPECT_FALSE(
        HBaseView::FitSegment(view->GetSceneKey(), empty.GetRefModelKey(), nullptr, nullptr, nullptr));
    EXPECT_EQ(SceneCamera(*view), before);
}

TEST_F(HBaseViewFitTest, AnEmptyModelGivesNoFitAndKeepsTheCamera) {
    const ZVGCamera before = SceneCamera(*view);
    HPoint size, centre;
    // The model holds its (hidden) axes and an empty construction plane: nothing is drawn.
    EXPECT_FALSE(view->GetModelExact(size, centre));
    EXPECT_FALSE(view->FitWorld());
    EXPECT_EQ(SceneCamera(*view), before);
}

TEST_F(HBaseViewFitTest, AFitAfterTheGraphicsSystemRestartedWalksThroughTheNewTreesFitSegment) {
    Entity({{{0, 0, 0}, {10, 5, 0}}});
    HPoint size, centre;
    ASSERT_TRUE(view->GetModelExact(size, centre));
    // This key is held in a static of the view class and therefore survives the restart below,
    // although the tree it belonged to is gone.
    const long kept = HBaseView::GetImageKey();
    ASSERT_NE(kept, 0);
    // The view and the model are destroyed while the old tree still exists, since their
    // destructors have segments to remove there. The statics are deliberately left alone, because
    // the stale key is what the test is about.
    view.reset();
    model.reset();
    ZVDisplayDB::Reset();
    ZVGraphicsStartup::InitHoops();
    // In the new tree the kept number names a segment of another path (a driver of the same
    // name elsewhere, then others), which a fit must leave alone.
    long decoy = 0;
    // Creates segments until the stale number is in use again. The bound keeps the loop from
    // running on if it is never reached, and the ASSERT below then reports that. With the number
    // alive, checking that the key exists is not enough for the fit: it has to notice that the
    // path differs.
    for (int n = 0; n < 1000 && db().KindOf(kept) == ZVGKeyKind::None; ++n)
        decoy = db().CreateSegment("/elsewhere/driver/null/GetModelExtents/" + std::to_string(n));
    ASSERT_EQ(db().KindOf(kept), ZVGKeyKind::Segment);
    ASSERT_NE(decoy, 0);
    model = std::make_unique<HBaseModel>();
    view = std::make_unique<HBaseView>(model.get(), 0);
    view->Init(true, false);
    Entity({{{0, 0, 0}, {4, 3, 0}}});
    ASSERT_TRUE(view->GetModelExact(size, centre));
    EXPECT_NEAR(size.x, 4, 1e-3);
    EXPECT_NEAR(size.y, 3, 1e-3);
    EXPECT_EQ(db().ShowSegmentPath(HBaseView::GetImageKey()), "/driver/null/GetModelExtents");
    // A walk leaves a camera and user indices on the fit segment it uses. Finding neither on the
    // segment that took over the number shows that it was not mistaken for the fit segment.
    EXPECT_FALSE(db().Attributes(kept)->camera) << "the segment the kept number names now";
    EXPECT_TRUE(db().Attributes(kept)->userIndices.empty());
}

TEST_F(HBaseViewFitTest, ExactExtentsCountOnlyWhatAPictureWouldDraw) {
    Entity({{{0, 0, 0}, {10, 5, 0}}});
    const long hidden = Entity({{{100, 100, 0}, {200, 200, 0}}});
    {
        ZVOpenSegment open(hidden);
        db().SetVisibility("lines = off");
    }
    // A drawing callback that turns a segment down keeps it out as well.
    db().DefineCallbackName("TurnDown", [](ZVGCallbackContext&) { return false; });
    const long refused = Entity({{{-50, -50, 0}, {-40, -40, 0}}});
    {
        ZVOpenSegment open(refused);
        db().SetCallback("draw segment tree = TurnDown");
    }
    const long skipped = Entity({{{0, 0, 0}, {0, 30, 0}}});
    const ZVGCamera before = SceneCamera(*view);
    // The three unwanted entities lie outside the 10 by 5 box on purpose. Counting the hidden one
    // would stretch the size to 200, the refused one would pull the lower corner to -50, and the
    // skipped one would make the height 30. A wrong result therefore points at its cause.
    const std::vector<long> skip{skipped};
    HPoint size, centre;
    ASSERT_TRUE(view->GetModelExact(size, centre, &skip));
    EXPECT_NEAR(size.x, 10, 1e-3);
    EXPECT_NEAR(size.y, 5, 1e-3);
    EXPECT_NEAR(centre.x, 5, 1e-3);
    EXPECT_NEAR(centre.y, 2.5, 1e-3);
    EXPECT_EQ(SceneCamera(*view), before);  // asking does not move the camera
    // Nothing of the walk is left behind in the shared fit segment.
    EXPECT_TRUE(db().ShowContents(HBaseView::GetImageKey(), "includes").empty());
    EXPECT_TRUE(db().ShowContents(HBaseView::GetImageKey(), "segments").empty());

    // Without the skip list the skipped line counts.
    ASSERT_TRUE(view->GetModelExact(size, centre));
    EXPECT_NEAR(size.y, 30, 1e-3);

    // Seen from the side (along -x, up z) the same model is 30 wide in y and flat.
    ZVGCamera side;
    // Sizes are given along the camera's right and up directions and not along the world axes.
    // Looking along -x with z up, right is +y, so the y range of 0 to 30 becomes the width and the
    // z range, which is flat, becomes the height.
    side.position = {50, 0, 0};
    side.target = {0, 0, 0};
    side.up = {0, 0, 1};
    SetSceneCamera(*view, side);
    ASSERT_TRUE(view->GetModelExact(size, centre));
    EXPECT_NEAR(size.x, 30, 1e-3);
    EXPECT_NEAR(size.y, 0, 1e-3);
}

// A circle within what the model's lines span leaves the extents to them; one that reaches past
// them widens them by its own reach, seen square on or turned by its segment.
TEST_F(HBaseViewFitTest, CirclesWidenTheExtentsOnlyWhereTheyReachOut) {
    struct Case {
        const char* what;
        ZVGPoint p1, p2, p3;  // the circle, through three points
        double turn;          // degrees about y, of the circle's segment
        double width, height;
    };
    // The three points alone would not give these numbers. In "reaching up and down" they only
    // span y from 2.5 to 6.5, but the circle has centre (5, 2.5) and radius 4, so it also reaches
    // -1.5 and the height is 8. In the last row the centre is at y = 2 with radius 1 and is moved
    // up by 2.5, so the top is 5.5.
    const Case cases[] = {
        {"inside", {6, 2.5f, 0}, {5, 3.5f, 0}, {4, 2.5f, 0}, 0, 10, 5},
        {"reaching right", {12, 2.5f, 0}, {10, 4.5f, 0}, {8, 2.5f, 0}, 0, 12, 5},
        {"reaching up and down", {9, 2.5f, 0}, {5, 6.5f, 0}, {1, 2.5f, 0}, 0, 10, 8},
        // Turned a quarter about y the circle stands edge on along z: the x extent is its centre.
        {"inside, turned", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 90, 10, 5},
        {"reaching up, turned", {1, 2, 0}, {0, 3, 0}, {-1, 2, 0}, 90, 10, 5.5},
    };
    // Drawn item by item, as a symbol below a drawing callback is.
    db().DefineCallbackName("DrawAsItIs", [](ZVGCallbackContext&) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long lines = Entity({{{0, 0, 0}, {10, 5, 0}}});
        {
            ZVOpenSegment open(lines);
            db().SetCallback("draw segment tree = DrawAsItIs");
            ZVOpenSegment circle("");
            if (c.turn != 0) {
                // The turn comes before the move, so it happens about the circle's own centre line
                // at x = 0. The quarter turn leaves the circle without any width in x, and the
                // move then puts it at x = 5, inside the line's range.
                db().RotateObject(0, c.turn, 0);
                db().TranslateObject(5, 2.5, 0);
            }
            db().InsertCircle(c.p1, c.p2, c.p3);
        }
        HPoint size, centre;
        ASSERT_TRUE(view->GetModelExact(size, centre));
        EXPECT_NEAR(size.x, c.width, 1e-3);
        EXPECT_NEAR(size.y, c.height, 1e-3);
        // The circle sits in a child of this segment and goes with it, so the next row measures an
        // empty model again and not the union with earlier shapes.
        db().DeleteByKey(lines);
    }
}

TEST_F(HBaseViewFitTest, FitWorldCentresTheCameraAndMovesTheLight) {
    Entity({{{0, 0, 0}, {10, 4, 0}}});
    const long light = view->GetDefaultLightKey();
    ZVGCamera slanted;
    slanted.position = {3, 0, 10};
    // The target is moved off the centre of the box so that the test can see it being centred. The
    // direction is already along -z and has to be kept.
    slanted.target = {3, 0, 0};
    SetSceneCamera(*view, slanted);
    ASSERT_TRUE(view->FitWorld());
    const ZVGCamera c = SceneCamera(*view);
    ExpectNear(c.target, {5, 2, 0});
    // FitWorld leaves a margin of a tenth on each side length: 10 * 1.1 = 11 and 4 * 1.1 = 4.4.
    // This differs from FitSegment, which uses one square field taken from the diagonal.
    EXPECT_NEAR(c.fieldWidth, 11.0, 1e-3);
    EXPECT_NEAR(c.fieldHeight, 4.4, 1e-3);
    ExpectNear(c.up, {0, 1, 0});
    EXPECT_GT(c.position.z, 0.0f);  // still looking down from +z
    EXPECT_NEAR(c.position.x, 5, 1e-4);
    // The light comes from the upper left of the new camera: 0.2 of the distance to the side.
    EXPECT_EQ(view->GetDefaultLightKey(), light);
    const ZVGPoint toLight = LightDirection(light);
    // For a view along -z with y up and distance d, the light formula gives (0.2 d, 0, d).
    // Comparing the ratio and the z part separately avoids fixing the distance that the fit
    // chooses.
    EXPECT_NEAR(toLight.x / toLight.z, 0.2, 1e-5);
    EXPECT_NEAR(toLight.z, c.position.z - c.target.z, 1e-3);
    EXPECT_EQ(Attr(HBaseView::GetImageKey()).userIndices.at(ZVUserIndex::kOutputKind),
              ZVGUserValue::Int(ZVUserIndex::kOutputFittingExact));
}

TEST_F(HBaseViewFitTest, TextsCountByTheirFontsMeasures) {
    ZVFontManager::InitFont(GeneratedFontFolder());
    const int dejavu = ZVFontManager::FindFont("DejaVu Sans");
    ASSERT_GT(dejavu, 0);
    // This guards the test itself. If the two letters had about the same width, a measure that
    // merely counts characters would pass the rows below.
    ASSERT_GT(ZVFontManager::TextWidth(0, "WWWW"), 1.5 * ZVFontManager::TextWidth(0, "iiii"));
    struct Case {
        const char* font;  // the text font's name, as the texts carry it
        const char* text;
        const char* alignment;
        double width;    // at height 2
        double centreX;  // of the box, the text inserted at x = 10
        double centreY;  // the text inserted at y = 0
    };
    // TextWidth answers for a text of height 1, and the texts are set at size 2, so widths are
    // doubled.
    const double box = 2 * ZVFontManager::TextWidth(0, "WWWW");
    const double tt = 2 * ZVFontManager::TextWidth(dejavu, "Wide text");
    // Without an alignment the insertion point is the lower left corner, so the centre lies half a
    // width to the right and 1 up. With "*^" it is the middle of the top edge, which puts the
    // centre at x = 10 and 1 down. With ">*" it is the middle of the right edge, hence 10 - box /
    // 2 and 0. For "iiii" half of the doubled width is TextWidth itself.
    const Case cases[] = {
        {"stroked", "WWWW", "", box, 10 + box / 2, 1},  // "stroked": the program's first font, Box
        {"stroked", "iiii", "", 2 * ZVFontManager::TextWidth(0, "iiii"),
         10 + ZVFontManager::TextWidth(0, "iiii"), 1},
        {"stroked", "WWWW", "*^", box, 10, -1},
        {"stroked", "WWWW", ">*", box, 10 - box / 2, 0},
        {"\"DejaVuSans.ttf\"", "Wide text", "", tt, 10 + tt / 2, 1},  // TrueType, named by its file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text + " " + c.alignment);
        long text = 0;
        {
            ZVOpenSegment open(model->GetModelKey());
            ZVOpenSegment segment("");
            text = segment.Key();
            db().SetTextFont(std::string("name = ") + c.font + ", size = 2 oru");
            db().InsertText({10, 0, 0}, c.text, c.alignment);
        }
        HPoint size, centre;
        ASSERT_TRUE(view->GetModelExact(size, centre));
        EXPECT_NEAR(size.x, c.width, 1e-3);
        EXPECT_NEAR(size.y, 2, 1e-3);
        EXPECT_NEAR(centre.x, c.centreX, 1e-3);
        EXPECT_NEAR(centre.y, c.centreY, 1e-3);
        db().DeleteByKey(text);
    }
    ZVFontManager::Terminate();
}

// Measuring what is shown tells whether a transparent solid was drawn (printing then keeps to
// vectors): also when an unchanged model's extents are answered from what was kept.
TEST_F(HBaseViewFitTest, ExtentsTellATransparentSolidAlsoWhenKept) {
    ZVDrawCallbacks::Register(db());
    (void)Entity({{{0, 0, 0}, {10, 5, 0}}});
    long glass = 0;
    {
        ZVOpenSegment open(model->GetModelKey());
        ZVOpenSegment segment("");
        glass = segment.Key();
        db().SetCallback("draw segment = SolTrans");
        // The polygon lies within the box of the line, so the extents are the same with and
        // without it. The flag is the one thing that can show whether it was noticed.
        db().InsertPolygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
    }
    HPoint size, centre;
    // The first pass follows a change of the model and has to walk it, while the second finds
    // nothing changed and is answered from what was kept. The flag is lowered before both, so the
    // kept answer must carry the flag along with the box.
    for (const char* pass : {"walked", "kept"}) {
        SCOPED_TRACE(pass);
        ZVDrawCallbacks::s_bTransparentDrawn = false;
        ASSERT_TRUE(view->GetModelExact(size, centre));
        EXPECT_TRUE(ZVDrawCallbacks::s_bTransparentDrawn);
    }
    {
        ZVOpenSegment open(glass);
        db().UnsetCallback("draw segment");
    }
    for (const char* pass : {"walked", "kept"}) {
        SCOPED_TRACE(pass);
        ZVDrawCallbacks::s_bTransparentDrawn = false;
        ASSERT_TRUE(view->GetModelExact(size, centre));
        EXPECT_FALSE(ZVDrawCallbacks::s_bTransparentDrawn);
    }
    // A flag raised earlier by a drawing of the window is not taken away by a measure.
    ZVDrawCallbacks::s_bTransparentDrawn = true;
    ASSERT_TRUE(view->GetModelExact(size, centre));
    EXPECT_TRUE(ZVDrawCallbacks::s_bTransparentDrawn);
    ZVDrawCallbacks::s_bTransparentDrawn = false;
}

// A fit reads what the graphics layer keeps per segment, and the answer of an unchanged model is
// kept whole. Both must give what the walk of every item gives (a skip list, even of a segment
// outside the model, makes the fit walk every item): through oblique directions, segments turned
// by their own matrices, hidden lines and edits of every kind between fits.
TEST_F(HBaseViewFitTest, KeptExtentsGiveWhatTheWalkGivesThroughEdits) {
    const long lines = Entity({{{0, 0, 0}, {10, 5, 0}}, {{-3, 2, 1}, {4, -6, 2}}});
    long turned = 0, hidden = 0, shapes = 0;
    ZVGKey far = 0, moving = 0;
    {
        ZVOpenSegment open(model->GetModelKey());
        {
            ZVOpenSegment segment("");
            // This segment has a matrix of its own, so its box cannot be taken over along the
            // world axes. The line starts here and is later moved through two other segments by
            // its key, which stays the same across the moves.
            turned = segment.Key();
            db().RotateObject(20, 35, 50);
            db().TranslateObject(5, -2, 3);
            moving = db().InsertLine({1, 1, 1}, {8, -3, 6});
        }
        {
            ZVOpenSegment segment("");
            hidden = segment.Key();
            db().SetVisibility("lines = off");
            db().InsertLine({100, 100, 100}, {200, 200, 200});
        }
        {
            ZVOpenSegment segment("");
            shapes = segment.Key();
            db().InsertCircle({0, 12, 0}, {3, 15, 0}, {6, 12, 0});
            db().InsertMarker({-9, -9, -9});
            db().InsertPolygon({{20, 0, 0}, {22, 3, 0}, {21, 4, 4}});
        }
    }
    // Naming a segment that is not part of the model skips nothing, yet its presence in the list
    // switches the fit to the full walk. This gives a reference answer for the same model and
    // camera.
    const long outside = db().CreateSegment("/outside of the model");
    const std::vector<long> walkEverything{outside};
    // The seed is fixed so that a failing direction comes up again on the next run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Compares the answers for six fresh camera directions after an edit. The step name goes into
    // the trace, so a failure tells which kind of edit was not noticed by the kept data. The up
    // direction alternates between y and z to vary the camera's axes as well.
    auto agree = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int turn = 0; turn < 6; ++turn) {
            ZVGCamera camera;
            camera.target = {0, 0, 0};
            camera.position = {unit(random), unit(random), unit(random)};
            camera.up = turn % 2 ? ZVGPoint{0, 0, 1} : ZVGPoint{0, 1, 0};
            SetSceneCamera(*view, camera);
            HPoint kept, keptCentre, walked, walkedCentre, again, againCentre;
            // The order of the three calls matters. The first has to work out a new answer for
            // this camera, the second repeats it with nothing changed and must match exactly, and
            // the third walks everything. The walk computes in a different way, so it is compared
            // with a tolerance.
            ASSERT_TRUE(view->GetModelExact(kept, keptCentre));
            ASSERT_TRUE(view->GetModelExact(again, againCentre));
            ASSERT_TRUE(view->GetModelExact(walked, walkedCentre, &walkEverything));
            ExpectNear(kept, walked, 1e-3);
            ExpectNear(keptCentre, walkedCentre, 1e-3);
            EXPECT_EQ(again, kept);
            EXPECT_EQ(againCentre, keptCentre);
        }
    };
    agree("built");
    {
        ZVOpenSegment open(lines);
        // The new line reaches far to the left of everything built so far, so bounds kept from
        // before the edit would clearly differ from the walk.
        far = db().InsertLine({-40, 0, 0}, {-30, 1, 0});
    }
    agree("a line added");
    // The line itself is unchanged and only its owner differs. Both the segment that loses it and
    // the one that receives it need fresh bounds, and in the hidden segment it no longer counts.
    db().MoveByKey(moving, hidden);
    agree("a line moved into the hidden segment");
    db().MoveByKey(moving, shapes);
    agree("the line moved into another segment");
    ASSERT_TRUE(db().EditGeometryPoints(far, {{-60, 0, 0}, {-30, 1, 0}}));
    agree("a line edited");
    db().DeleteByKey(far);
    agree("a line deleted");
    {
        ZVOpenSegment open(turned);
        db().ScaleObject(3, 3, 3);
    }
    agree("a segment scaled");
    {
        ZVOpenSegment open(hidden);
        // An attribute edit moves no geometry, yet the line from 100 to 200 now counts. Kept
        // bounds must therefore react to visibility as well as to points and matrices.
        db().SetVisibility("lines = on");
    }
    agree("hidden lines shown");
}

// A point whose image leaves the stored precision (a segment scaled far past it) is drawn nowhere:
// the fit leaves it out, kept or walked, and fits the rest.
TEST_F(HBaseViewFitTest, PointsBeyondTheStoredPrecisionBoundNothing) {
    Entity({{{0, 0, 0}, {10, 5, 0}}});
    {
        ZVOpenSegment open(model->GetModelKey());
        ZVOpenSegment huge("");
        // The inserted coordinates fit in a float, but their images do not: 1e30 * 1e10 = 1e40,
        // beyond the largest float of about 3.4e38. Letting such a point in would make the box
        // infinite and the fit useless.
        db().ScaleObject(1e30, 1e30, 1e30);
        db().InsertLine({1e10f, 0, 0}, {2e10f, 1, 0});
        db().InsertMarker({-1e10f, -1e10f, 0});
    }
    const long outside = db().CreateSegment("/outside of the model");
    const std::vector<long> walkEverything{outside};
    // The two ways of measuring handle points in separate steps, so the rule is checked for both
    // of them.
    for (const bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "walked" : "kept");
        HPoint size, centre;
        ASSERT_TRUE(view->GetModelExact(size, centre, walk ? &walkEverything : nullptr));
        ExpectNear(size, {10, 5, 0}, 1e-3);
        ExpectNear(centre, {5, 2.5, 0}, 1e-3);
    }
    ASSERT_TRUE(view->FitWorld());
    EXPECT_NEAR(SceneCamera(*view).fieldWidth, 11.0, 1e-3);
}

// ---- copies -----------------------------------------------------------------------------------

TEST_F(HBaseViewTest, CopySettingsGivesAnotherDriverTheModeCameraAndLight) {
    HBaseView view(nullptr, 0);
    view.Init(false, false);
    view.SetRenderMode(6);
    view.SetThreadRenderMode(3);
    ZVGCamera camera;
    camera.position = {0, 0, 10};
    // An uncommon width makes the camera recognisable, so the comparison after the copy cannot
    // succeed on a default camera.
    camera.fieldWidth = 7;
    SetSceneCamera(view, camera);

    long target = 0, scene = 0, light = 0;
    {
        ZVOpenSegment driver("/driver/image/copy");
        target = driver.Key();
        // The driver is still open here, so the scene is created below it, and the light in turn
        // goes into the scene.
        ZVOpenSegment s("scene");
        scene = s.Key();
        light = db().InsertDistantLight({0, 0, 1});
    }
    // The three flags ask for the render mode, the camera and the light. The mode is composed anew
    // for the target and not copied as text: mode 6 gives 65536 on the view's own OpenGL window,
    // but "szb" and 16384 on this image driver.
    view.CopySettings(true, true, true, target, scene, light, false);
    const ZVGAttributes& t = Attr(target);
    EXPECT_EQ(t.windowFrame, std::optional<bool>(false));
    EXPECT_EQ(Option(t.driverOptions, "stencil"), "on");
    EXPECT_EQ(Option(t.renderingOptions, "technology"), "sfb");
    EXPECT_EQ(Option(t.renderingOptions, "hsra"), "szb");  // the target is not an OpenGL window
    EXPECT_EQ(Option(t.renderingOptions, "face displacement"), "16384");
    EXPECT_EQ(t.userIndices.at(ZVUserIndex::kThreadRenderMode), ZVGUserValue::Int(3));
    const ZVGAttributes& s = Attr(scene);
    EXPECT_EQ(s.userIndices.at(ZVUserIndex::kRenderMode), ZVGUserValue::Int(6));
    EXPECT_EQ(s.visibility.value & zvg::kVertexBit, 0u);
    EXPECT_EQ(*s.camera, camera);
    // The light started as (0, 0, 1) and was turned to the copied camera by the same formula as
    // the view's default light: 0.2 * 10 to the side and 10 towards the viewer.
    ExpectNear(LightDirection(light), {2, 0, 10});

    // Only the camera: the render mode of the target stays as it was.
    long other = 0, otherScene = 0;
    {
        ZVOpenSegment driver("/driver/image/copy2");
        other = driver.Key();
        ZVOpenSegment s2("scene");
        otherScene = s2.Key();
    }
    // The light key may be 0 here because the light flag is off. The empty rendering options show
    // that the technology and hidden-surface settings belong to the first flag and do not come
    // along with the camera.
    view.CopySettings(false, true, false, other, otherScene, 0, true);
    EXPECT_TRUE(Attr(other).renderingOptions.empty());
    EXPECT_EQ(*Attr(otherScene).camera, camera);
}

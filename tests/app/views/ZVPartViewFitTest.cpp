// Fitting a part view to what its part displays, and the views the part document reaches: the
// cursor point, redraws, lights, the colour map and the views' temporary geometry.
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Counts repaint requests, so a test can tell that an update reached the view by comparing the
// count before and after.
struct CountingWindow : ZVPartViewWindow {
    int repaints = 0;
    void RequestRepaint() override { ++repaints; }
    void TrackLeave() override {}
    bool IsInActiveFrame() const override { return true; }
};

class PartViewFit : public ZVHeadlessFixture {
protected:
    // The display database and the view statics outlive a single test, so they are reset before
    // anything is built. The model comes first because the document and the HBaseView both take a
    // pointer to it.
    void SetUp() override {
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &doc, nullptr);
        view->SetHView(hview.get());
        view->SetPixelSize(200, 100);
        view->InitSegment();
        // The eye is 10 above the origin, looking down on the XY plane. In a window of 200 by 100
        // pixels the square field of 10 fits the shorter side, so 20 units show across and 10 up.
        const HPoint target(0, 0, 0), position(0, 0, 10), field(10, 10, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->SetWindow(&window);
        doc.AddView(view.get());
        doc.SetActiveView(view.get());
    }
    // Undoes SetUp from the outside in. The document is a member that lives on after TearDown and
    // was given plain pointers, so it lets go of the view and the model before each is destroyed.
    void TearDown() override {
        doc.RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.SetDisplayModel(nullptr);
        model.reset();
        HBaseView::ResetStatics();
        ZVDisplayDB::Reset();
    }
    ZVGCamera Camera() {
        ZVGCamera c;
        HPoint field;
        view->GetCamera(&c.target, &c.position, &field, &c.up);
        c.fieldWidth = field.x;
        c.fieldHeight = field.y;
        return c;
    }

    ZVPartDoc doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
    CountingWindow window;
};

}  // namespace

TEST_F(PartViewFit, AutoscaleFitsTheDisplayedLevelsAndIsSavedBeforeAndAfter) {
    // Nothing displayed: the camera stays.
    const ZVGCamera start = Camera();
    view->Autoscale();
    EXPECT_EQ(Camera(), start);
    ZVLevel* level = AddLevel(doc, 1, "L");
    level->add_entity(
        doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(20, 30, 0), ZVCoord(40, 30, 0)));
    {
        // The model's segment is open only inside these braces, so the level's geometry lands in
        // the model and the segment is closed again before the view measures it.
        ZVOpenSegment open(model->GetModelKey());
        doc.GetDatabase()->AddToHDB(false);
    }
    view->OnViewAutoscale();
    const ZVGCamera fitted = Camera();
    // The line runs from x 20 to 40 at y 30, so its middle is (30, 30) and its length of 20
    // becomes 20 * 1.1 = 22.
    EXPECT_NEAR(fitted.target.x, 30.0, 1e-4);
    EXPECT_NEAR(fitted.target.y, 30.0, 1e-4);
    EXPECT_NEAR(fitted.fieldWidth, 22.0, 1e-3);  // a tenth more than the line
    ASSERT_EQ(view->SavedViews().size(), 2u);
    EXPECT_EQ(view->CurrentViewIndex(), 1);
    EXPECT_EQ(view->SavedViews()[0].width, start.fieldWidth);
    // A hidden level is not fitted.
    level->SetDisplayed(false);
    view->Autoscale();
    EXPECT_EQ(Camera(), fitted);
    // Exact extents of a set of entities, as the view sees them.
    weak_ptr_set<ZVEntity> set;
    // This line joins the hidden level and no AddToHDB follows, so a result here shows that
    // GetModelExact works from the set it is given and not from what is displayed.
    ZVLine* line =
        doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0, 8, 0));
    level->add_entity(line);
    set.insert(line);
    HPoint size, centre;
    ASSERT_TRUE(view->GetModelExact(size, centre, set));
    EXPECT_NEAR(size.y, 8.0, 1e-4);
    EXPECT_NEAR(centre.y, 4.0, 1e-4);
}

TEST_F(PartViewFit, ExtendToBorderMeetsTheWindowEdges) {
    // The window shows x -10..10, y -5..5.
    struct Case {
        ZVCoord a, b;
        int type;
        ZVCoord wantA, wantB;
    };
    // The sloped line y = x reaches the top at x = 5, before the side at x = 10, so top and bottom
    // bound it. On the last line x + y stays 40, while the window's corner only reaches 10 + 5 =
    // 15, so the two never meet.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 0, {-10, 0, 0}, {10, 0, 0}},       // horizontal
        {{0, 0, 0}, {0, 1, 0}, 0, {0, -5, 0}, {0, 5, 0}},         // vertical
        {{0, 0, 0}, {1, 1, 0}, 0, {-5, -5, 0}, {5, 5, 0}},        // sloped: bottom and top
        {{1, 1, 0}, {1, 1, 0}, 0, {1, 1, 0}, {1, 1, 0}},          // one point: unchanged
        {{20, 20, 0}, {21, 19, 0}, 0, {20, 20, 0}, {21, 19, 0}},  // misses the window: unchanged
    };
    for (const Case& c : cases) {
        ZVCoord pa = c.a, pb = c.b;
        view->ExtendToBorder(pa, pb, c.type);
        EXPECT_NEAR(pa.x(), c.wantA.x(), 1e-5) << c.b.x() << "," << c.b.y();
        EXPECT_NEAR(pa.y(), c.wantA.y(), 1e-5) << c.b.x() << "," << c.b.y();
        EXPECT_NEAR(pb.x(), c.wantB.x(), 1e-5) << c.b.x() << "," << c.b.y();
        EXPECT_NEAR(pb.y(), c.wantB.y(), 1e-5) << c.b.x() << "," << c.b.y();
    }
}

TEST_F(PartViewFit, TheDocumentReachesItsViews) {
    const int before = window.repaints;
    doc.UpdateAllViews();
    EXPECT_GT(window.repaints, before);
    EXPECT_EQ(doc.ViewUpdateCount(), 1);
    // The camera light and the light scaling reach each model view's segments.
    ASSERT_EQ(doc.Set(166, 0), 0);
    // The mask tells that the segment sets the lighting itself, the value tells how. Testing the
    // value alone would also pass for a segment where it was never set.
    const ZVGFlags lights = ZVDisplayDB::Get().Attributes(hview->GetLightsKey())->visibility;
    EXPECT_TRUE(lights.mask & zvg::kLightingBit);
    EXPECT_FALSE(lights.value & zvg::kLightingBit);
    ASSERT_EQ(doc.Set(168, 0.5), 0);
    EXPECT_EQ(ZVDisplayDB::Get().Attributes(hview->GetViewKey())->driverOptions.at("light scaling"),
              "0.500000");
    // Temporary geometry in the construction segment goes.
    {
        // Without a line drawn here first, the segment could be empty before the flush as well and
        // the check below would prove nothing.
        ZVOpenSegment open(hview->GetConstructionKey());
        ZVDisplayDB::Get().InsertLine(0, 0, 0, 1, 1, 0);
    }
    doc.FlushWindowspace();
    EXPECT_TRUE(ZVDisplayDB::Get().ShowContents(hview->GetConstructionKey(), "geometry").empty());
    // The palette becomes the colour map of the part's model.
    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> palette{};
    // A palette entry has red in its lowest byte, so 0x0000FF becomes 1, 0, 0 once each part is
    // scaled from 0..255 to 0..1.
    palette[3] = 0x0000FF;  // red
    doc.SetPalette(palette);
    doc.SetHPalette(false);
    const ZVGAttributes* m = ZVDisplayDB::Get().Attributes(model->GetModelKey());
    ASSERT_TRUE(m && m->colorMap);
    EXPECT_EQ((*m->colorMap)[3], (ZVGRgb{1.0f, 0.0f, 0.0f}));
    // The part's scale is its active view's.
    double scale = 0;
    ASSERT_EQ(doc.Get(137, scale), 0);
    EXPECT_EQ(scale, view->GetScale());
}

TEST_F(PartViewFit, ExtentsThatAreEmptyOnePointOrEnormousFitWithAFiniteCamera) {
    struct Case {
        const char* name;
        std::vector<std::pair<ZVCoord, ZVCoord>> lines;
        double wantX, wantWidth;  // wantWidth 0: the field stays as it was
    };
    // The enormous line is 2e12 wide, which gives 2e12 * 1.1 = 2.2e12; the flat one gives 10 * 1.1
    // = 11. A single point has no width to scale, so the camera only moves to it.
    const Case cases[] = {
        {"empty level", {}, 0.0, 0.0},
        {"one point", {{ZVCoord(7, 3, 0), ZVCoord(7, 3, 0)}}, 7.0, 0.0},
        {"enormous", {{ZVCoord(-1e12, 0, 0), ZVCoord(1e12, 1e12, 0)}}, 0.0, 2.2e12},
        {"flat, seen edge-on", {{ZVCoord(0, 0, 0), ZVCoord(10, 1e-9, 0)}}, 5.0, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HPoint target(0, 0, 0), position(0, 0, 10), field(10, 10, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        ZVLevel* level = AddLevel(doc, static_cast<int>(&c - cases) + 10, c.name);
        for (const auto& [a, b] : c.lines)
            level->add_entity(doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
        {
            ZVOpenSegment open(model->GetModelKey());
            // Geometry of the case before is still in the model and would be fitted too unless it
            // is flushed.
            ZVDisplayDB::Get().FlushContents(".", "everything");
            doc.GetDatabase()->AddToHDB(false);
        }
        view->Autoscale();
        const ZVGCamera fitted = Camera();
        for (float v : {fitted.position.x, fitted.position.y, fitted.position.z, fitted.target.x, fitted.target.y,
                        fitted.target.z, fitted.fieldWidth, fitted.fieldHeight})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(fitted.fieldWidth, 0.0f);
        // The edge-on line is only 1e-9 high, yet with a width of 11 the field's height must come
        // out above 0.011.
        EXPECT_GT(fitted.fieldHeight, 1e-3f * fitted.fieldWidth);  // neither side is nothing
        EXPECT_NE(fitted.position, fitted.target);
        if (c.wantWidth == 0.0) {
            EXPECT_EQ(fitted.fieldWidth, 10.0f);
        } else {
            EXPECT_NEAR(fitted.fieldWidth, c.wantWidth, c.wantWidth * 1e-5);
        }
        if (!c.lines.empty()) {
            EXPECT_NEAR(fitted.target.x, c.wantX, std::max(1.0, std::fabs(c.wantX)) * 1e-6);
        }
        EXPECT_TRUE(std::isfinite(view->GetScale()));
        // AddToHDB works on the whole document's database, so a level left displayed would be
        // fitted along with the next case's.
        level->SetDisplayed(false);
    }
}

// The polygon and window prompts over the shared input part: what counts as a point or a corner,
// what accept and back up do, and what stays on the screen.
#include "tests/select/ZVInputPartFixture.h"

#include "app/frame/ZVBasicConvBar.h"
#include "services/ZVWinApp.h"

#include <functional>

namespace {

class EntInputAreas : public ZVInputPartFixture {
protected:
    // Runs `look` when the prompt has taken everything queued before it.
    void Probe(std::function<void()> look) { core.Post(ZVQueuedInput::Call(std::move(look))); }
    void Event(int code) { core.PostEvent(code); }
    bool AcceptShown() { return frame.Bar().State().accept; }
    // The temporary items below the part's model segment.
    std::size_t TempItems() { return ZVDisplayDB::Get().Children(doc->GetActiveModeKey()).size(); }
    std::size_t RubberBands() { return doc->Rubberbands().size(); }
};

void ExpectPoints(const std::vector<ZVCoord>& got, const std::vector<ZVCoord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_LT((got[i] - want[i]).Magnitude(), 1e-6) << "point " << i;
}

}  // namespace

// Accept counts only from the third point on; back up drops the last point and its line, and
// the accept button follows the count. Nothing stays drawn afterwards.
TEST_F(EntInputAreas, PolygonAcceptNeedsThreePointsAndBackUpDropsThem) {
    const std::size_t before = TempItems();
    std::vector<bool> accept;
    std::vector<std::size_t> items;
    ClickAt({1, 1, 0});
    ClickAt({3, 1, 0});
    Probe([&] { accept.push_back(AcceptShown()), items.push_back(TempItems()); });
    Event(EvAccept);  // two points: ignored
    ClickAt({3, 3, 0});
    Probe([&] { accept.push_back(AcceptShown()), items.push_back(TempItems()); });
    Event(EvBackup);  // drops (3, 3)
    Probe([&] { accept.push_back(AcceptShown()), items.push_back(TempItems()); });
    Event(EvAccept);  // two points again: ignored
    ClickAt({2, 4, 0});
    Event(EvAccept);

    std::vector<ZVCoord> points;
    ZVPartView* where = nullptr;
    EXPECT_EQ(doc->GetPolygon(nullptr, points, &where), EvNone);
    ExpectPoints(points, {{1, 1, 0}, {3, 1, 0}, {2, 4, 0}});
    EXPECT_EQ(where, view.get());
    EXPECT_EQ(accept, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(items, (std::vector<std::size_t>{before + 1, before + 2, before + 1}));
    EXPECT_EQ(TempItems(), before);
    EXPECT_EQ(RubberBands(), 0u);
    EXPECT_EQ(frame.Bar().State().prompt, "");  // the bar's state came back
}

TEST_F(EntInputAreas, PolygonBackUpWithoutPointsEndsAndForgetsTheView) {
    std::string prompt;
    ClickAt({1, 1, 0});
    Probe([&] { prompt = frame.Bar().State().prompt; });
    Event(EvBackup);  // drops the only point and forgets its view
    Event(EvBackup);  // nothing left: the prompt ends
    std::vector<ZVCoord> points;
    ZVPartView* where = view.get();
    EXPECT_EQ(doc->GetPolygon("", points, &where), EvBackup);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(where, nullptr);
    EXPECT_EQ(prompt, ZVWinApp::LoadString(10261));
    EXPECT_NE(prompt.find("polygon"), std::string::npos);
}

// Once the first point fixed the view, clicks in another view do not count.
TEST_F(EntInputAreas, PolygonIgnoresClicksInOtherViews) {
    ZVPartViewCore other(ZVPartView::Kind::Model, doc.get(), &core);
    const auto clickIn = [&](ZVPartView* v, const ZVCoord& p) {
        core.Post(ZVQueuedInput::Call([this, v, p] { core.SetLastWorldPick(v, p); }));
        Event(EvClick);
    };
    ClickAt({1, 1, 0});
    clickIn(&other, {5, 5, 0});
    ClickAt({3, 1, 0});
    clickIn(&other, {6, 6, 0});
    ClickAt({2, 4, 0});
    Event(EvAccept);
    std::vector<ZVCoord> points;
    EXPECT_EQ(doc->GetPolygon("Polygon", points, nullptr), EvNone);
    ExpectPoints(points, {{1, 1, 0}, {3, 1, 0}, {2, 4, 0}});
}

// Points handed in are display coordinates: they are taken as they are (the part shows itself),
// joined by lines, and accept is offered at once with three of them.
TEST_F(EntInputAreas, PolygonGoesOnFromTheCallersPoints) {
    bool accept = false;
    Probe([&] { accept = AcceptShown(); });
    Event(EvBackup);
    Event(EvAccept);
    std::vector<ZVCoord> points{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    ZVPartView* where = view.get();
    EXPECT_EQ(doc->GetPolygon("Polygon", points, &where), EvNone);
    EXPECT_TRUE(accept);
    ExpectPoints(points, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
}

TEST_F(EntInputAreas, PolygonEndsWithMenuAndEndingEvents) {
    for (int e : {int(EvMenu3), int(EvEscape), int(EvDeactivate)}) {
        ClickAt({1, 1, 0});
        Event(e);
        std::vector<ZVCoord> points;
        EXPECT_EQ(doc->GetPolygon("Polygon", points, nullptr), e);
        EXPECT_EQ(RubberBands(), 0u);
    }
}

// A window: two clicks, or a press dragged past the threshold (the drag distance, 4 pixels
// headless, times "WindowSize") and released. A press that moves less gives the first corner at
// the press, and a second click the other. The view is 20 pixels a unit.
TEST_F(EntInputAreas, WindowByClicksOrByADragPastTheThreshold) {
    struct Case {
        const char* name;
        double windowSize;
        const char* script;
        ZVCoord second;
    };
    const Case cases[] = {
        {"two clicks", 10, "click active 1 1 0\nclick active 4 3 0\n", {4, 3, 0}},
        {"a drag of 60 pixels",
         10,
         "press active 1 1 0\nmove active 4 3 0\nrelease active 4 3 0\n",
         {4, 3, 0}},
        {"a press moved 20 pixels, then a click",
         10,
         "press active 1 1 0\nmove active 2 1.5 0\nrelease active 2 1.5 0\nclick active 4 3 0\n",
         {4, 3, 0}},
        {"the same with a smaller threshold",
         1,
         "press active 1 1 0\nmove active 2 1.5 0\nrelease active 2 1.5 0\n",
         {2, 1.5, 0}},
        {"a vertical drag",
         10,
         "press active 1 1 0\nmove active 1 -2 0\nrelease active 1 -2 0\n",
         {1, -2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVWinApp::s_dWindowSize = c.windowSize;
        Play(c.script);
        std::vector<ZVCoord> corners;
        ZVPartView* where = nullptr;
        EXPECT_EQ(doc->GetWindow("", "", nullptr, 0, 0, corners, &where), EvNone);
        ExpectPoints(corners, {{1, 1, 0}, c.second});
        EXPECT_EQ(where, view.get());
        EXPECT_EQ(RubberBands(), 0u);
        EXPECT_EQ(Player()->Error(), "");
    }
}

// The prompts follow the corners: the first before anything, the second once the first is there
// (also when the caller hands it in), and the rectangle rubber band runs from the first corner.
TEST_F(EntInputAreas, WindowPromptsAndRubberBandFollowTheCorners) {
    std::vector<std::string> prompts;
    std::vector<int> bands;
    const auto look = [&] {
        prompts.push_back(frame.Bar().State().prompt);
        bands.push_back(RubberBands() ? doc->Rubberbands().front().shape : -1);
    };
    Probe(look);
    Event(EvButtonDown);  // no view in the record: the press is not taken
    Probe(look);
    core.Post(
        ZVQueuedInput::Call([this] { core.SetLastPick(view.get(), HPoint::FromDoubles(-0.5, -0.5, 0.0)); }));
    Event(EvButtonDown);
    Event(EvButtonUp);
    Event(EvClick);
    Probe(look);
    Event(EvEscape);
    std::vector<ZVCoord> corners;
    EXPECT_EQ(doc->GetWindow("First corner", "", "One|Two", 0, 2, corners, nullptr), EvEscape);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0], "First corner");
    EXPECT_EQ(prompts[1], "First corner");
    EXPECT_EQ(prompts[2], ZVWinApp::LoadString(10260));
    EXPECT_EQ(bands, (std::vector<int>{-1, -1, 1}));
    ExpectPoints(corners, {{-5, -5, 0}});
    EXPECT_EQ(RubberBands(), 0u);

    // A first corner handed in: the second prompt at once.
    prompts.clear(), bands.clear();
    Probe(look);
    Event(EvMenu2);
    EXPECT_EQ(doc->GetWindow("", "Other corner", "One|Two", 0x3, 0, corners, nullptr), EvMenu2);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Other corner"}));
    EXPECT_EQ(bands, (std::vector<int>{1}));
}

// The line rubber band runs from the last point to the cursor while the cursor is in the
// polygon's view.
TEST_F(EntInputAreas, PolygonRubberBandFollowsTheCursor) {
    const auto drawn = [this] {
        std::vector<ZVGPoint> points;
        for (const ZVGContent& c :
             ZVDisplayDB::Get().ShowContents(view->GetConstructionKey(), "geometry", true))
            if (const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(c.key))
                points.insert(points.end(), g->points.begin(), g->points.end());
        return points;
    };
    std::vector<ZVGPoint> seen;
    ClickAt({1, 1, 0});
    MoveTo({3, 2, 0});
    Probe([&] { seen = drawn(); });
    Event(EvEscape);
    std::vector<ZVCoord> points;
    EXPECT_EQ(doc->GetPolygon("Polygon", points, nullptr), EvEscape);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].x, 1, 1e-6);
    EXPECT_NEAR(seen[0].y, 1, 1e-6);
    EXPECT_NEAR(seen[1].x, 3, 1e-6);
    EXPECT_NEAR(seen[1].y, 2, 1e-6);
    EXPECT_TRUE(drawn().empty());
}

// A designer's day on a drawing sheet in the program's main window, done as a user does it: the plate
// the build saves is opened, a sheet made, its top, front, right and isometric views placed with
// New View (hidden lines removed) by clicks on the sheet, each view picked on its own lines and moved
// with Move View (a missed pick asks again, its prompt kept), a horizontal dimension snapped to the
// ends of the front view's top edge, and section A-A cut through the top view with Section View
// (the solids picked through the view by All). Screenshots of the window after each step.
#include "app/frame/ZVMainFrameCore.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "doccmd/ZVDrawInstCommands.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/ui/ZVProgramFixture.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"
#include "ui/ZVModelFrame.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using InstCmds = ZVDrawInstCommands;
// A click lands on a pixel: on the sheet about 0.02 inches across at this size.
constexpr double kPixel = 0.05;

class SheetDayWindow : public ZVProgramFixture {
protected:
    void SetUp() override {
        const std::string plate = dir / "plate.zvd";
        std::error_code ec;
        std::filesystem::copy_file(ZV_EXAMPLE_PLATE, plate, ec);
        ASSERT_FALSE(ec) << ec.message();
        arguments = {plate};
        ZVProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(
            ZVWaitFor([this] { return dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow()); }));
        part = dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow())->GetPartDoc();
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->GetPartName(), "Plate");
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        InstCmds::SetNewViewSheet({});
        ZVSectionViewCommand::SetSheetFactory(nullptr);
        ZVProgramFixture::TearDown();
    }

    // The window pixel of a sheet point in the sheet's view.
    QPoint At(const ZVCoord& sheetPoint) const {
        ZVCoord p = sheetPoint;
        EXPECT_TRUE(view->Core()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p));
        return view->mapTo(window, QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
    }
    // The cursor comes to the point (the smart cursor looks there), then clicks.
    void ClickAt(const ZVCoord& sheetPoint) {
        Then([this, sheetPoint] { QTest::mouseMove(window->windowHandle(), At(sheetPoint)); });
        Then([this, sheetPoint] {
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, At(sheetPoint));
        });
    }
    void Post(unsigned id) {
        Then([this, id] { window->Core().PostCommand(id); });
    }
    void PostEvent(int e) {
        Then([this, e] { window->Core().PostEvent(e); });
    }
    // Where a view shows a model point on the sheet.
    static ZVCoord Shown(const ZVDrawInst* v, ZVCoord model) {
        v->ModelToLayout(model);
        return model;
    }
    static ZVCoord Origin(const ZVDrawInst* v) {
        ZVCoord o(0, 0, 0);
        v->ToWorld(o);
        return o;
    }
    void Shoot(const char* name) {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS "/sheet-day-%1.png").arg(name)));
    }
    QString Prompt() const { return window->ConvBarWidget()->Prompt()->text(); }
    // Every view's hidden lines are in.
    bool LinesIn() const {
        for (const ZVDrawInst* v : views)
            if (v->IsHiddenLinePending() || v->hlr_list_size() == 0) return false;
        return true;
    }

    ZVPartDoc* part = nullptr;
    ZVLayout* sheet = nullptr;
    ZVLayoutView* view = nullptr;
    std::vector<ZVDrawInst*> views;
};

}  // namespace

TEST_F(SheetDayWindow, ViewsArePlacedPickedMovedDimensionedAndCut) {
    // ---- the sheet: ISO A3 in inches (16.5 x 11.7), a level for its views, shown in its window.
    ZVStore& store = part->GetGDoc(false);
    sheet = store.create<ZVLayout>(1.0, "Plate views", "", true, 16.5, 11.7, true);
    part->GetDatabase()->add_layout(sheet);
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(level), 0);
    ASSERT_EQ(sheet->SetActiveLevel(level), 0);
    part->NoteState(true);
    part->LoadLayout(sheet);
    auto* sheetWindow = dynamic_cast<ZVLayoutFrame*>(part->GetLayoutFrame());
    ASSERT_NE(sheetWindow, nullptr);
    ASSERT_TRUE(ZVWaitFor([&] { return sheetWindow->isVisible(); }));
    sheetWindow->showMaximized();
    view = sheetWindow->GetLayoutView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ZVWaitFor([&] { return view->isVisible() && view->width() > 100; }));

    // ---- New View four times, as the drawing-view sheet builds them: top, front, right and
    // isometric at 1:50, hidden lines removed; each placed by a click on the sheet.
    const unsigned standard[] = {1, 2, 5, 7};
    const ZVCoord places[] = {{4, 8, 0}, {4, 4.5, 0}, {9, 4.5, 0}, {10, 8.5, 0}};
    int made = 0;
    InstCmds::SetNewViewSheet([&](ZVPartDoc& doc, InstCmds::NewViewDefaults& d,
                                  double) -> std::optional<ZVDrawInst*> {
        if (made >= 4) return std::nullopt;
        const ZVDispView* shown = ZVStandardViews::DispView(standard[made++]);
        if (!shown || !shown->GetPlane()) return std::nullopt;
        auto* inst = doc.GetGDoc(false).create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, std::string(shown->GetName()));
        (void)inst->SetViewMatrix(shown->GetPlane()->GetMatrix());
        for (ZVLevel* l : doc.GetDatabase()->level_list().elements()) (void)inst->add_level(l);
        (void)inst->SetScale(0.02);
        d.rendering = ZVS::RenderHiddenLinesOff;
        return inst;
    });
    ZVSmartCur::EnablePos(false);  // the places exactly where clicked
    Post(InstCmds::kNewView);
    for (const ZVCoord& p : places) ClickAt(p);
    ASSERT_TRUE(RunSteps(150));
    for (ZVEntity* e : level->entities())
        if (auto* v = ZVDrawInst::downcast(e)) views.push_back(v);
    ASSERT_EQ(views.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT((Origin(views[i]) - places[i]).Magnitude(), kPixel);
        EXPECT_EQ(views[i]->GetRendering(), ZVS::RenderHiddenLinesOff);
    }
    EXPECT_EQ(sheet->GetActiveInstance(), views[3]) << "the last one placed";
    ASSERT_TRUE(ZVWaitFor([this] { return LinesIn(); }, 60000)) << "hidden lines of the four views";
    Shoot("placed");

    // ---- Move View on each view, picked on one of its own lines (its right edge, where the plate's
    // x = 200 face shows): a click beside every view first misses, says so and asks again.
    const ZVCoord edge[] = {{200, 100, 20}, {200, 0, 10}, {200, 0, 10}, {200, 100, 20}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ZVCoord before = Origin(views[i]);
        const ZVCoord to = before + ZVCoord(0, -0.5, 0);
        std::optional<QString> afterMiss;
        Post(InstCmds::kMove);
        ClickAt({15.5, 1, 0});  // nothing there
        Then([&] { afterMiss = Prompt(); });
        ClickAt(Shown(views[i], edge[i]));
        ClickAt(to);
        PostEvent(EvEscape);
        ASSERT_TRUE(RunSteps(100));
        ASSERT_TRUE(afterMiss.has_value());
        EXPECT_TRUE(afterMiss->startsWith(QString::fromStdString(ZVWinApp::LoadString(10012)).left(4)))
            << "still asking after the missed pick: " << afterMiss->toStdString();
        EXPECT_LT((Origin(views[i]) - to).Magnitude(), kPixel)
            << Origin(views[i]).x() << ", " << Origin(views[i]).y();
    }
    ASSERT_TRUE(ZVWaitFor([this] { return LinesIn(); }, 60000));
    Shoot("moved");

    // ---- a horizontal dimension snapped to the ends of the front view's top edge: drawn on that
    // edge as the view shows it, measuring the plate's 200.
    ZVDrawInst* front = views[1];
    const ZVCoord left = Shown(front, {0, 0, 20}), right = Shown(front, {200, 0, 20});
    ZVSmartCur::EnablePos(true);
    Post(41266);
    PostEvent(EvMenu3);  // the End method
    ClickAt(Shown(front, {10, 0, 20}));
    ClickAt(Shown(front, {190, 0, 20}));
    ClickAt(left + ZVCoord(2, 0.6, 0));
    PostEvent(EvEscape);
    ASSERT_TRUE(RunSteps(100));
    std::vector<ZVLinearDim*> dims;
    for (const std::vector<ZVEntity*>& list : {level->entities(), front->GetTaggedEntities()})
        for (ZVEntity* e : list)
            if (auto* d = dynamic_cast<ZVLinearDim*>(e)) dims.push_back(d);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_NEAR(dims[0]->GetMeasuredValue(), 200.0, 1e-6);
    ZVCoord s = dims[0]->GetRefLine().GetStart(), e = dims[0]->GetRefLine().GetEnd();
    dims[0]->ToWorld(s);
    dims[0]->ToWorld(e);
    EXPECT_NEAR(std::min(s.x(), e.x()), left.x(), 1e-6);
    EXPECT_NEAR(std::max(s.x(), e.x()), right.x(), 1e-6);
    Shoot("dimensioned");

    // ---- Section View through the top view: the view picked on its right edge, a vertical line at
    // x = 110 (through a column of holes), the plate by All through the view (everything it shows),
    // the section placed to the right of the top view.
    ZVDrawInst* top = views[0];
    ZVSectionViewChoices chosen;
    chosen.showTitle = true;
    chosen.title = "SECTION";
    chosen.projected = true;
    ZVSectionViewCommand::SetSheetFactory([chosen](ZVPartDoc&, ZVCuttingPlaneLine&, ZVSectionView&, bool,
                                                   const ZVSectionViewChoices& offered) {
        struct Ok final : ZVSectionViewSheetPort {
            ZVSectionViewChoices c;
            int Show() override { return 1; }
            ZVSectionViewChoices Choices() const override { return c; }
        };
        auto page = std::make_unique<Ok>();
        page->c = chosen;
        page->c.label = offered.label;
        return std::unique_ptr<ZVSectionViewSheetPort>(std::move(page));
    });
    ZVSmartCur::EnablePos(false);
    Post(41488);
    ClickAt(Shown(top, edge[0]));
    ClickAt(Shown(top, {110, 100, 20}));
    ClickAt(Shown(top, {110, -15, 20}));
    ClickAt(Shown(top, {110, 215, 20}));
    Then([this] { Shoot("section-line"); });
    PostEvent(EvMenu7);  // All
    PostEvent(EvMenu1);  // everything the view shows
    PostEvent(EvAccept);
    ClickAt(Origin(top) + ZVCoord(2.55, 0, 0));  // between the top and the isometric view
    ASSERT_TRUE(RunSteps(150, 60000));
    std::vector<ZVSectionView*> sections;
    for (ZVEntity* x : level->entities())
        if (auto* v = ZVSectionView::downcast(x)) sections.push_back(v);
    ASSERT_EQ(sections.size(), 1u);
    ZVCuttingPlaneLine* line = sections[0]->GetCuttingPlaneLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetDrawInst(), top) << "drawn in the top view";
    EXPECT_EQ(sections[0]->GetPrimaryInstance(), top);
    EXPECT_FALSE(sections[0]->GetSectionedSolids().empty()) << "the plate cut";
    for (ZVEntity* x : part->GetDatabase()->GetActiveLevel()->entities())
        EXPECT_EQ(ZVCuttingPlaneLine::downcast(x), nullptr) << "a line in the model";
    ASSERT_TRUE(ZVWaitFor([&] { return !sections[0]->IsHiddenLinePending(); }, 60000));
    Shoot("section");
}

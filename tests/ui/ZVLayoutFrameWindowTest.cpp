// A part's window on a real X display switching between its model and a layout: one window on
// screen at a time, in the same place with the same tab pane; the sheet shown in the layout view;
// deleting the shown layout goes back to the model; closing the layout window of a modified part
// asks once and closes the whole part. The model window is a small stand-in here.
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "dialog/trees/ZVInstLevelView.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "ui/panes/ZVLevelDBLayoutNode.h"
#include "ui/panes/ZVLevelView.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/CHoopsView.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"
#include "tests/ui/ZVPartFrameStandIns.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_ui_layout_window_tests"));


class LayoutWindow : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG));
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 1);  // the software picture: grabbable
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        displayModel = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(displayModel.get());
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->setWindowTitle("Workspace");
        maker = std::make_unique<ZVStandInFrameMaker>(*area);
        // The view's own background comes with the part view's set-up; white for the picture.
        maker->onLayoutFrame = [](ZVLayoutFrame& frame) {
            ZVOpenSegment open(frame.GetLayoutView()->GetViewKey());
            ZVDisplayDB::Get().SetColor("window = white");
        };
        ZVPartDoc::SetFrameMaker(maker.get());
        sheet.SetName("Sheet1");
        // A sheet: its border and a few lines, in the middle of the view's first camera.
        ZVOpenSegment open("/sheets/Sheet1");
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        db.SetColor("lines = blue");
        db.InsertPolyline(
            {{-0.9f, -0.6f, 0}, {0.9f, -0.6f, 0}, {0.9f, 0.6f, 0}, {-0.9f, 0.6f, 0}, {-0.9f, -0.6f, 0}});
        db.InsertLine(-0.6, -0.3, 0, 0.6, 0.3, 0);
        db.InsertLine(-0.6, 0.3, 0, 0.6, -0.3, 0);
        sheet.SetSegmentKey(open.Key());
    }
    void TearDown() override {
        ZVPartDoc::SetFrameMaker(nullptr);
        if (doc.GetModelFrame() || doc.GetLayoutFrame()) doc.OnCloseModelFrame();
        delete maker->model.data();
        delete maker->layout.data();
        maker.reset();
        area.reset();
        doc.SetDisplayModel(nullptr);
        displayModel.reset();
        HBaseView::ResetStatics();
        ZVPartTestFixture::TearDown();
    }
    // The part's windows the user sees.
    QList<QMdiSubWindow*> Shown() {
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : area->subWindowList())
            if (w->isVisible()) shown.push_back(w);
        return shown;
    }
    void Screenshot(const char* name) {
        const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
        QDir().mkpath(shots);
        area->grab().save(shots + "/" + name);
    }
    // Opens the part's model window in its place with its tab pane.
    void OpenModel(const QRect& place, int tab) {
        maker->OpenPartFrame(doc);
        maker->model->setGeometry(place);
        maker->model->show();
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        maker->model->SetTabWidth(tab);
        ASSERT_EQ(maker->model->GetTabWidth(), tab);
    }

    std::unique_ptr<HBaseModel> displayModel;
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<ZVStandInFrameMaker> maker;
    ZVLayout sheet;
};

}  // namespace

TEST_F(LayoutWindow, TheSwitchKeepsOneWindowOnScreenInItsPlaceWithItsTabPane) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QRect modelPlace(20, 30, 760, 520);
    OpenModel(modelPlace, 180);
    ASSERT_EQ(maker->model->geometry(), modelPlace);

    doc.SetWindowTitle("Gearbox.zvd - Part1");
    doc.LoadLayout(&sheet);
    ASSERT_TRUE(maker->layout);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ended";
    EXPECT_EQ(maker->layout->windowTitle(), "Gearbox.zvd - Part1");
    ZVLayoutFrame* layout = maker->layout;
    EXPECT_EQ(Shown(), QList<QMdiSubWindow*>{layout});
    EXPECT_EQ(area->activeSubWindow(), layout);
    EXPECT_EQ(layout->geometry(), modelPlace);
    EXPECT_EQ(layout->GetTabWidth(), 180);
    EXPECT_EQ(layout->GetLayout(), &sheet);
    EXPECT_EQ(layout->GetLayoutView()->GetLayout(), &sheet);
    EXPECT_EQ(layout->GetTabWindow()->count(), 2);
    EXPECT_EQ(layout->GetTabWindow()->tabText(0), "Levels");
    EXPECT_EQ(layout->GetTabWindow()->tabText(1), "Instance Levels");
    ZVLayoutView* view = layout->GetLayoutView();
    ASSERT_TRUE(ZVWaitFor([&] { return view->PaintsDrawn() > 0; }));
    QTest::qWait(100);
    Screenshot("layout-frame-sheet.png");
    // The sheet's blue border is drawn inside the view.
    const QImage picture = view->GrabPicture().convertToFormat(QImage::Format_RGB32);
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            blue += qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
        }
    EXPECT_GT(blue, 200);

    // The user moves the sheet's window and narrows its tab pane; back in the model, the model's
    // window is where the sheet's was, with the tab pane as the user left it.
    const QRect layoutPlace(60, 50, 700, 480);
    layout->setGeometry(layoutPlace);
    layout->SetTabWidth(120);
    doc.LoadLayout(nullptr);
    EXPECT_EQ(Shown(), QList<QMdiSubWindow*>{maker->model.data()});
    EXPECT_EQ(area->activeSubWindow(), maker->model.data());
    EXPECT_EQ(maker->model->geometry(), layoutPlace);
    EXPECT_EQ(maker->model->GetTabWidth(), 120);
    EXPECT_EQ(layout->GetLayout(), nullptr);
    QTest::qWait(100);
    Screenshot("layout-frame-back-to-model.png");

    // A maximized model window gives the sheet's window a maximized place.
    maker->model->showMaximized();
    doc.LoadLayout(&sheet);
    EXPECT_EQ(Shown(), QList<QMdiSubWindow*>{layout});
    EXPECT_TRUE(layout->isMaximized());
    doc.LoadLayout(nullptr);
    EXPECT_TRUE(maker->model->isMaximized());
    EXPECT_EQ(Shown(), QList<QMdiSubWindow*>{maker->model.data()});
}

TEST_F(LayoutWindow, DeletingTheShownLayoutReturnsToTheModel) {
    OpenModel(QRect(10, 10, 600, 400), 200);
    doc.LoadLayout(&sheet);
    ASSERT_TRUE(doc.InLayoutMode());
    ZVLayout other;
    other.SetName("Sheet2");
    doc.DeleteLayout(&other);
    EXPECT_TRUE(doc.InLayoutMode());
    doc.DeleteLayout(&sheet);
    EXPECT_FALSE(doc.InLayoutMode());
    EXPECT_EQ(Shown(), QList<QMdiSubWindow*>{maker->model.data()});
    EXPECT_EQ(maker->layout->GetLayout(), nullptr);
}

TEST_F(LayoutWindow, ClosingAModifiedPartsLayoutWindowAsksOnceAndClosesThePart) {
    OpenModel(QRect(10, 10, 600, 400), 200);
    doc.LoadLayout(&sheet);
    doc.SetModifiedFlag(true);

    // Cancelled: everything stays as it was.
    maker->answer = false;
    maker->layout->close();
    QTest::qWait(50);
    EXPECT_EQ(maker->questions, 1);
    EXPECT_TRUE(doc.InLayoutMode());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Shown(), QList<QMdiSubWindow*>{maker->layout.data()});

    // Answered: the part closes through its model window, which asks nothing more; both go.
    maker->answer = true;
    maker->layout->close();
    ASSERT_TRUE(ZVWaitFor([&] { return !maker->layout; }));
    EXPECT_EQ(maker->questions, 2);
    EXPECT_EQ(maker->model->closes, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetModelFrame(), nullptr);
    EXPECT_EQ(doc.GetLayoutFrame(), nullptr);
}

// A new sheet of the part, with its level and one drawing view: its window's Levels tab lists the
// sheet's levels under the sheet, and the Instance Levels tab the view with the model's levels it
// shows; a view placed later appears there once its step is noted.
TEST_F(LayoutWindow, TheTabsOfANewSheetListItsLevelsAndItsViews) {
    OpenModel(QRect(10, 10, 700, 500), 220);
    auto* made = store().create<ZVLayout>(1.0, "Layout 1", "", true, 11.0, 8.5, true);
    doc.GetDatabase()->add_layout(made);
    ZVLevel* sheetLevel = store().create<ZVLevel>(nullptr, "Sheet Level", 1, true, true, true);
    ASSERT_EQ(made->AddLevel(sheetLevel), 0);
    auto view = [&](const char* name, double x) {
        auto* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, name);
        EXPECT_EQ(inst->SetHalfSizes(1, 1), 0);
        const ZVCoord at(x, 4, 0);
        inst->SetPosition(&at, nullptr, false);
        EXPECT_TRUE(inst->add_level(level));
        sheetLevel->add_entity(inst);
        return inst;
    };
    view("Front", 3);
    doc.LoadLayout(made);
    ZVLayoutFrame* frame = maker->layout;
    ASSERT_NE(frame, nullptr);
    ZVLevelView* levels = frame->GetLevelView();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(frame->GetTabWindow()->widget(0), levels);
    EXPECT_EQ(levels->GetLayout(), made);
    ASSERT_NE(levels->RootNode(), nullptr);
    const std::vector<ZVLevel*> tops = levels->RootNode()->TopLevels();
    EXPECT_EQ(tops, made->GetLevels()) << "the sheet's own levels, not the model's";
    EXPECT_NE(std::find(tops.begin(), tops.end(), sheetLevel), tops.end());
    for (ZVLevel* top : tops) EXPECT_NE(levels->FindNode(top), nullptr) << "each level has its row";

    ZVInstLevelView* instances = frame->GetInstLevelView();
    ASSERT_NE(instances, nullptr);
    EXPECT_EQ(frame->GetTabWindow()->widget(1), instances);
    ASSERT_EQ(instances->topLevelItemCount(), 1);
    EXPECT_EQ(instances->topLevelItem(0)->text(0).toStdString().find("Front"), 0u);
    EXPECT_GE(instances->topLevelItem(0)->childCount(), 1) << "the model's level under the view";

    view("Right", 7);
    doc.NoteState(true);
    ASSERT_TRUE(ZVWaitFor([&] { return instances->topLevelItemCount() == 2; })) << "the new view listed";
    QTest::qWait(100);
    Screenshot("layout-frame-levels.png");
    frame->GetTabWindow()->setCurrentIndex(1);
    QTest::qWait(100);
    Screenshot("layout-frame-instance-levels.png");
    doc.LoadLayout(nullptr);
}

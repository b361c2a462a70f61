// The model frame on a real display: the main job's example part opened in a workspace, maximised
// in layout 0 showing Top, then in layout 7 (Top, Isometric, Front, Right); every viewport drawn
// through OpenGL is compared with the software back end's picture of its own camera. Then the
// tab pane's collapse and reopening, the keyboard split, the record of a closed frame read by a
// new one, the activation callbacks between two part windows, and the first view of a new part.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/views/ZVModelViewCore.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVAppFixture.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/ZVDynamicSplitter.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/ZVPartWindowCommands.h"
#include "ui/ZVSplitterWnd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_ui_frame_tests"));

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class ModelFrameWindow : public ZVAppFixture {
protected:
    void SetUp() override {
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        auto texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(texts->Load(ZV_TEST_CATALOG));
        host.SetLanguageTexts(std::move(texts));
        const std::string path = dir / "bracket.zvd";
        const ZVProgramOutcome made = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " +
                                                                      path + " --picture " + (dir / "b.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        auto opened = ZVDesignFileDoc::OnOpenDocument(path, false);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        file = std::move(opened).value();
        part = file->OpenDefaultPart();
        if (!part && !file->GetPartsList().empty()) {
            auto first = file->OnOpenPart(file->GetPartsList().front());
            if (first.ok()) part = *first;
        }
        ASSERT_NE(part, nullptr);
        area = std::make_unique<QMdiArea>();
        area->resize(1280, 960);
        area->show();
        ZVModelFrame::ConnectActivation(*area, nullptr);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        area.reset();  // the frames go before the part
        file.reset();
        ZVCallbackLists::DeregisterCallbacks();
        ZVStandardViews::Release();
        HBaseView::ResetStatics();
    }
    static std::vector<ZVModelView*> Views(const ZVModelFrame& frame) {
        unsigned layout = 0;
        int width = 0;
        ZVModelView* v[4];
        frame.GetVPLayout(layout, v, width);
        std::vector<ZVModelView*> out;
        for (ZVModelView* p : v)
            if (p) out.push_back(p);
        return out;
    }
    static std::vector<unsigned> Numbers(const ZVModelFrame& frame) {
        unsigned layout = 0, n[4];
        int width = 0;
        frame.GetVPLayout(layout, n, width);
        return {n[0], n[1], n[2], n[3]};
    }
    // Fits every viewport around the part (as the user's autoscale does) and waits for the paints.
    static void FitAndPaint(const ZVModelFrame& frame) {
        std::vector<std::pair<ZVModelView*, int>> before;
        for (ZVModelView* v : Views(frame)) {
            before.emplace_back(v, v->PaintsDrawn());
            ASSERT_TRUE(v->GetHView()->FitWorld());
            v->GetHView()->Update(true, true);
            for (QWidget* surface : v->findChildren<QWidget*>()) surface->update();
        }
        for (auto [v, paints] : before)
            ASSERT_TRUE(WaitFor([v = v, paints = paints] { return v->PaintsDrawn() > paints; }))
                << "a viewport was not painted";
        Settle();
    }
    // Each viewport's picture against the software back end's picture of the same camera: the
    // differing share of pixels (beyond a colour tolerance of 64 per channel) stays under 2 %.
    void CompareViewports(const ZVModelFrame& frame, const QString& name) {
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        int i = 0;
        for (ZVModelView* v : Views(frame)) {
            SCOPED_TRACE(i);
            const QImage mine = v->GrabPicture().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(mine.isNull());
            ZVGSoftwareRenderer software(mine.width(), mine.height());
            const ZVGCamera camera = *db.Attributes(v->GetSceneKey())->camera;
            ASSERT_TRUE(software.Render(db, v->GetViewKey(), camera));
            const QImage reference = software.Image().convertToFormat(QImage::Format_RGB32);
            const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
            const QString base =
                QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name + "-viewport-" + QString::number(i);
            mine.save(base + ".png");
            reference.save(base + "-software.png");
            EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
            size_t inked = 0;
            for (int y = 0; y < mine.height(); ++y)
                for (int x = 0; x < mine.width(); ++x) inked += (mine.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_GT(inked, 500u) << "the part is drawn";
            ++i;
        }
    }
    // The workspace as the user sees it, each viewport's picture in its place.
    void Screenshot(const ZVModelFrame& frame, const QString& name) {
        QImage shot = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        for (ZVModelView* v : Views(frame)) p.drawImage(v->mapTo(area.get(), QPoint(0, 0)), v->GrabPicture());
        p.end();
        EXPECT_TRUE(shot.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name + ".png"));
    }
    static void ExpectShows(const ZVModelView& view, unsigned number) {
        ZVMatrix want, got;
        ZVStandardViews::DispView(number)->GetPlane()->ToWorld(want);
        view.ModelCore()->GetHoopsDisplayMatrix(got);
        double a[16], b[16];
        want.GetValues(a);
        got.GetValues(b);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[k], b[k], 2e-6) << "view " << number << " element " << k;
    }

    std::unique_ptr<ZVDesignFileDoc> file;
    ZVPartDoc* part = nullptr;
    std::unique_ptr<QMdiArea> area;
};

TEST_F(ModelFrameWindow, OpensMaximisedOnTopThenLaysOutFourViewportsDrawnAsTheSoftwarePictures) {
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(part->GetModelFrame(), frame);
    EXPECT_EQ(frame->GetLayout(), 0u);
    EXPECT_EQ(Numbers(*frame), (std::vector<unsigned>{1, 0, 0, 0}));
    ASSERT_EQ(Views(*frame).size(), 1u);
    ExpectShows(*Views(*frame)[0], 1);
    FitAndPaint(*frame);
    CompareViewports(*frame, "model-frame-layout-0");
    Screenshot(*frame, "model-frame-layout-0");
    // The tab pane opens at its width, not at what a never-shown splitter measures, and its tabs
    // read whole.
    EXPECT_GE(frame->TabSplitter()->ColumnWidth(0), 250);
    auto* tabs = qobject_cast<QTabWidget*>(frame->TabSplitter()->widget(0));
    ASSERT_NE(tabs, nullptr);
    const QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            << bar->tabText(i).toStdString();
    EXPECT_LE(bar->tabRect(bar->count() - 1).right(), tabs->width()) << "every tab in view";

    frame->OnVPLayout(ZVModelFrame::kFirstLayoutCommand + 7);
    EXPECT_EQ(frame->GetLayout(), 7u);
    EXPECT_TRUE(frame->IsVPLayoutChecked(43637));
    EXPECT_EQ(Numbers(*frame), (std::vector<unsigned>{1, 7, 2, 5}));
    const std::vector<ZVModelView*> views = Views(*frame);
    ASSERT_EQ(views.size(), 4u);
    for (int i = 0; i < 4; ++i) ExpectShows(*views[i], std::vector<unsigned>{1, 7, 2, 5}[i]);
    // Top-left, top-right, bottom-left, bottom-right.
    const QPoint at[4] = {views[0]->mapTo(frame, QPoint()), views[1]->mapTo(frame, QPoint()),
                          views[2]->mapTo(frame, QPoint()), views[3]->mapTo(frame, QPoint())};
    EXPECT_LT(at[0].x(), at[1].x());
    EXPECT_EQ(at[0].y(), at[1].y());
    EXPECT_LT(at[0].y(), at[2].y());
    EXPECT_EQ(at[2].y(), at[3].y());
    FitAndPaint(*frame);
    CompareViewports(*frame, "model-frame-layout-7");
    Screenshot(*frame, "model-frame-layout-7");
}

TEST_F(ModelFrameWindow, TheRecordOfAClosedFrameComesBackInANewOneWithItsCollapsedTabPane) {
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    Settle();
    frame->OnVPLayout(ZVModelFrame::kFirstLayoutCommand + 7);
    Views(*frame)[1]->ModelCore()->OnViewRotateUp();
    frame->SetTabWidth(-180);
    EXPECT_EQ(frame->GetTabWidth(), -180);
    Settle();
    std::vector<ZVGCamera> cameras;
    for (ZVModelView* v : Views(*frame))
        cameras.push_back(*ZVDisplayDB::Get().Attributes(v->GetSceneKey())->camera);
    part->StoreFrameLayout();
    const std::vector<std::uint8_t> bytes = part->Record().frameLayout;
    ASSERT_EQ(bytes.size(), 12u + 4 * 48u);
    const std::string name = part->GetPartName();
    delete frame;  // the part's last window: the part closes
    EXPECT_EQ(file->GetPart(name), nullptr);

    // Opened again with the record as a save would have stored it.
    auto reopened = file->OnOpenPart(name);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    part = *reopened;
    part->Record().frameLayout = bytes;
    frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    Settle();
    EXPECT_EQ(frame->GetLayout(), 7u);
    EXPECT_EQ(frame->GetTabWidth(), -180);
    EXPECT_EQ(Numbers(*frame), (std::vector<unsigned>{1, 0, 2, 5}));
    const auto views = Views(*frame);
    for (std::size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(*ZVDisplayDB::Get().Attributes(views[i]->GetSceneKey())->camera, cameras[i]) << i;
    frame->OnSplitterToggle();
    Settle();
    EXPECT_EQ(frame->GetTabWidth(), 180) << "the collapsed pane reopens at its remembered width";
    part->StoreFrameLayout();
    std::vector<std::uint8_t> again = part->Record().frameLayout;
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin() + 8, again.end()),
              std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()))
        << "the viewports write what they read";
}

// A part window comes back maximised as the last one was left; brought back from maximised to its
// normal size it stays full size in the workspace with its viewports painted again, and a part
// opened next to it follows its maximised state.
TEST_F(ModelFrameWindow, AMaximisedPartWindowComesBackFullSizeAndRestoresWithPaintedViewports) {
    const auto fullSize = [&](ZVModelFrame& frame) {
        EXPECT_EQ(frame.size(), area->viewport()->size()) << "full size in the workspace";
        const auto views = Views(frame);
        ASSERT_FALSE(views.empty());
        EXPECT_GT(views[0]->width(), area->viewport()->width() / 2);
        EXPECT_GT(views[0]->height(), area->viewport()->height() / 2);
    };
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    Settle();
    const std::string name = part->GetPartName();
    delete frame;  // remembers that part windows are maximised
    Settle();

    auto reopened = file->OnOpenPart(name);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    part = *reopened;
    frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    Settle();
    EXPECT_TRUE(frame->isMaximized());
    fullSize(*frame);

    frame->showNormal();
    Settle();
    EXPECT_FALSE(frame->isMaximized());
    fullSize(*frame);
    // What the viewport's surface holds now: the part on the view's black, not an unpainted white.
    auto* surface = Views(*frame)[0]->findChild<QOpenGLWidget*>();
    ASSERT_NE(surface, nullptr);
    const QImage shown = surface->grabFramebuffer();
    EXPECT_EQ(shown.size(), surface->size() * surface->devicePixelRatio());
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::black)) << "painted";
    Screenshot(*frame, "model-frame-restored-from-maximised");

    frame->showMaximized();
    Settle();
    auto second = file->OnOpenPart("Other", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(second.ok()) << second.error().message;
    ZVModelFrame* other = ZVModelFrame::OpenPart(*area, **second, nullptr);
    ASSERT_NE(other, nullptr);
    Settle();
    EXPECT_TRUE(other->isMaximized()) << "it follows the workspace's maximised window";
    fullSize(*other);
    delete other;
}

// A part window that the part's close takes down while it is maximised: the setting says so, and
// the next part window opens maximised, even while the closed one, hidden, waits to be deleted.
TEST_F(ModelFrameWindow, APartWindowClosedMaximisedHasTheNextOneOpenMaximised) {
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    Settle();
    ASSERT_TRUE(frame->isMaximized());
    QPointer<ZVModelFrame> closed(frame);
    frame->DestroyFrame();  // as a part that closes takes its windows down: hidden now, deleted later
    auto second = file->OnOpenPart("Other", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(second.ok()) << second.error().message;
    ZVModelFrame* other = ZVModelFrame::OpenPart(*area, **second, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(closed) << "the closed window is still there, waiting for the event loop";
    Settle();
    EXPECT_TRUE(other->isMaximized());
    EXPECT_EQ(other->size(), area->viewport()->size());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    // The closed window, gone hidden, still says maximised (1 is the default, kept as no entry).
    EXPECT_EQ(ZVWinApp::Settings()->GetInt("Startup", "MaximizeDoc", 1), 1);
    delete other;
}

// A maximised part window hidden behind the part's sheet (another window of the workspace) says
// nothing about how the user left the part's window when it closes: the next part window opens
// maximised.
TEST_F(ModelFrameWindow, APartWindowHiddenBehindItsSheetLeavesTheNextOneMaximised) {
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    Settle();
    ASSERT_TRUE(frame->isMaximized());
    // The sheet's window comes up over it and the part's window hides, as the part's sheet does.
    auto* sheet = new QMdiSubWindow;
    sheet->setWidget(new QWidget);
    area->addSubWindow(sheet);
    sheet->show();
    area->setActiveSubWindow(sheet);
    frame->HideFrame();
    Settle();
    frame->DestroyFrame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ZVWinApp::Settings()->GetInt("Startup", "MaximizeDoc", 1), 1);
    delete sheet;
    auto second = file->OnOpenPart("Other", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(second.ok()) << second.error().message;
    ZVModelFrame* other = ZVModelFrame::OpenPart(*area, **second, nullptr);
    ASSERT_NE(other, nullptr);
    Settle();
    EXPECT_TRUE(other->isMaximized());
    delete other;
}

// Part windows that open in normal size (the user left them so) are big enough to show their view
// beside the tab pane, each below and right of the one before.
TEST_F(ModelFrameWindow, PartWindowsOpenedInNormalSizeShowTheirViews) {
    (void)ZVWinApp::PutSetting("Startup", "MaximizeDoc", 0, 1);
    ASSERT_EQ(ZVWinApp::Settings()->GetInt("Startup", "MaximizeDoc", 1), 0);
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    Settle();
    auto second = file->OnOpenPart("Other", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(second.ok()) << second.error().message;
    ZVModelFrame* other = ZVModelFrame::OpenPart(*area, **second, nullptr);
    ASSERT_NE(other, nullptr);
    Settle();
    const QSize room = area->viewport()->size();
    for (ZVModelFrame* f : {frame, other}) {
        EXPECT_FALSE(f->isMaximized());
        EXPECT_GE(f->width(), room.width() / 2);
        EXPECT_GE(f->height(), room.height() / 2);
        ZVModelView* view = Views(*f)[0];
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        EXPECT_GE(view->width(), room.width() / 4) << "the view shows beside the tab pane";
        EXPECT_GE(view->height(), room.height() / 4);
    }
    EXPECT_GT(other->x(), frame->x());
    EXPECT_GT(other->y(), frame->y());
    delete other;
    (void)ZVWinApp::PutSetting("Startup", "MaximizeDoc", 1, 1);
}

TEST_F(ModelFrameWindow, TheFirstLayoutSplitsOnDemandAndTheCurrentLayoutOnlyResetsItsViews) {
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    Settle();
    ZVModelView* first = Views(*frame)[0];
    first->OnSplitCmd();
    Settle();
    EXPECT_EQ(frame->DynamicSplitter()->Rows(), 2);
    EXPECT_EQ(frame->DynamicSplitter()->Columns(), 2);
    EXPECT_EQ(Views(*frame).size(), 4u);
    EXPECT_EQ(Views(*frame)[0], first) << "the first pane stays";
    for (ZVModelView* v : Views(*frame)) EXPECT_GT(v->width(), ZVDynamicSplitter::kMinPane);
    // Choosing layout 0 again takes the split back.
    frame->OnVPLayout(ZVModelFrame::kFirstLayoutCommand);
    Settle();
    EXPECT_EQ(Views(*frame).size(), 1u);
    // A stored request for the fourth pane splits both ways.
    frame->LayoutViewports(0, 1, 0, 0, 7, -1);
    // The panes the split makes show Top, as new viewports do.
    EXPECT_EQ(Numbers(*frame), (std::vector<unsigned>{1, 1, 1, 7}));
    frame->OnVPLayout(ZVModelFrame::kFirstLayoutCommand + 3);
    ZVModelView* kept = Views(*frame)[1];
    kept->ModelCore()->OnViewRotateLeft();
    EXPECT_EQ(Numbers(*frame), (std::vector<unsigned>{1, 0, 2, 0}));
    frame->OnVPLayout(ZVModelFrame::kFirstLayoutCommand + 3);
    EXPECT_EQ(Views(*frame)[1], kept) << "the same layout keeps its viewports";
    EXPECT_EQ(Numbers(*frame), (std::vector<unsigned>{1, 7, 2, 0}));
}

TEST_F(ModelFrameWindow, SwitchingPartWindowsFiresTheActivationCallbacksInOrder) {
    std::vector<std::string> calls;
    for (const char* list : {"ovl_mdi_deactivate", "ovl_mdi_activate"}) {
        ZVXCallback f;
        f.name = list;
        f.onEvent = [&calls, list](const ZVCallbackEvent&) { calls.push_back(list); };
        ASSERT_TRUE(ZVCallbackLists::Add(list, f));
    }
    ZVModelFrame* a = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(a, nullptr);
    Settle();
    auto second = file->OnOpenPart("Second", ZVDesignFileDoc::CreateAnew);
    ASSERT_TRUE(second.ok()) << second.error().message;
    ZVModelFrame* b = ZVModelFrame::OpenPart(*area, **second, nullptr);
    ASSERT_NE(b, nullptr);
    Settle();
    calls.clear();
    area->setActiveSubWindow(a);
    Settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"ovl_mdi_deactivate", "ovl_mdi_activate"}));
    delete b;
}

// The routing of the main window reaches the active part window: its viewport layouts, its active
// view's pan, and the viewport's rotations.
TEST_F(ModelFrameWindow, ViewCommandsReachTheActivePartWindowsViews) {
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, *part, nullptr);
    ASSERT_NE(frame, nullptr);
    area->setActiveSubWindow(frame);
    QApplication::processEvents();
    auto* view = dynamic_cast<ZVModelViewCore*>(part->GetPartView(0));
    ASSERT_NE(view, nullptr);
    part->SetActiveView(view);

    HPoint before, after;
    view->GetCamera(&before, nullptr, nullptr, nullptr);
    ASSERT_TRUE(ZVPartWindowCommands::Route(frame, 43611, ZVCmdCode::Command, nullptr));  // pan up
    view->GetCamera(&after, nullptr, nullptr, nullptr);
    EXPECT_GT(std::fabs(after.y - before.y), 1e-3);

    HPoint eye, turned;
    view->GetCamera(nullptr, &eye, nullptr, nullptr);
    ASSERT_TRUE(ZVPartWindowCommands::Route(frame, ZVModelViewCore::kRotateUp, ZVCmdCode::Command, nullptr));
    view->GetCamera(nullptr, &turned, nullptr, nullptr);
    EXPECT_GT(std::fabs(turned.y - eye.y) + std::fabs(turned.z - eye.z), 1e-3);

    ZVCmdUI state;
    ASSERT_TRUE(ZVPartWindowCommands::Route(frame, ZVModelFrame::kFirstLayoutCommand + 7, ZVCmdCode::Command,
                                            nullptr));
    EXPECT_EQ(frame->GetLayout(), 7u);
    ASSERT_TRUE(ZVPartWindowCommands::Route(frame, ZVModelFrame::kFirstLayoutCommand + 7, ZVCmdCode::UpdateUI,
                                            &state));
    EXPECT_EQ(state.check, 1);
    // No part window, no answer.
    EXPECT_FALSE(
        ZVPartWindowCommands::Route(nullptr, ZVModelViewCore::kRotateUp, ZVCmdCode::Command, nullptr));
}

// What the views do not take goes on to the active part's own controllers.
TEST_F(ModelFrameWindow, CommandsTheViewsDoNotTakeReachThePartsControllers) {
    struct Probe : ZVController {
        explicit Probe(int& runs) {
            OnCommand(60010, [&runs](unsigned) { ++runs; });
        }
    };
    int runs = 0;
    ZVPartDoc::AddControllerClass("probe", [&runs] { return std::make_unique<Probe>(runs); });
    auto probed = file->OnOpenPart("Probed", ZVDesignFileDoc::CreateAnew);
    ZVPartDoc::RemoveControllerClass("probe");
    ASSERT_TRUE(probed.ok()) << probed.error().message;
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, **probed, nullptr);
    ASSERT_NE(frame, nullptr);
    area->setActiveSubWindow(frame);
    QApplication::processEvents();
    ASSERT_TRUE(ZVPartWindowCommands::Route(frame, 60010, ZVCmdCode::Command, nullptr));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ZVPartWindowCommands::Route(frame, 60011, ZVCmdCode::Command, nullptr));
    delete frame;
}

// File > New: the part's first view is the default template's, the user's own in the templates
// folder before the one that comes with the program. Without any template the part opens on the
// program's own view, and a template that cannot be read is told; either way the part is made.
TEST_F(ModelFrameWindow, ANewPartOpensOnTheViewOfItsTemplate) {
    const std::string root = dir.Path().string();
    struct Case {
        const char* what;
        std::string support;
        const char* userTemplate;  // the bytes of the user's Default.zvt; null: there is none
        float width, height;       // the first view's field
        bool told;
    };
    const Case cases[] = {
        {"the template that comes with the program", ZV_TEST_SUPPORT, nullptr, 12.0f, 9.5f, false},
        {"no template anywhere", root + "/bare", nullptr, 2.0f, 2.0f, false},
        {"the user's template damaged", ZV_TEST_SUPPORT, "not a design file", 2.0f, 2.0f, true},
    };
    std::filesystem::create_directories(root + "/bare");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto folders = std::make_unique<ZVNamedFolders>(settings, root);
        ASSERT_EQ(folders->SetSupportPath(c.support), 0);
        ASSERT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        ASSERT_EQ(folders->RegisterPath("Templates", ZVRegisteredPath::UserData, "Templates", "./ZVT"), 0);
        host.SetFolders(std::move(folders));
        std::filesystem::remove_all(root + "/data");
        if (c.userTemplate) {
            std::filesystem::create_directories(root + "/data/ZVT");
            std::ofstream(root + "/data/ZVT/Default.zvt") << c.userTemplate;
        }
        const std::size_t told = boxes->Shown().size();

        ZVDFDocTemplate docs;
        docs.SetPartFrameOpener(ZVModelFrame::PartFrameOpener(*area, nullptr));
        auto made = docs.OpenDesignFile({}, {}, true);
        ASSERT_TRUE(made.ok()) << made.error().message;
        ASSERT_EQ((*made)->GetOpenParts().size(), 1u);
        auto* window = dynamic_cast<ZVModelFrame*>((*made)->GetOpenParts()[0]->GetModelFrame());
        ASSERT_NE(window, nullptr);
        const std::vector<ZVModelView*> views = Views(*window);
        ASSERT_EQ(views.size(), 1u);
        const ZVGCamera camera = *ZVDisplayDB::Get().Attributes(views[0]->GetSceneKey())->camera;
        EXPECT_FLOAT_EQ(camera.fieldWidth, c.width);
        EXPECT_FLOAT_EQ(camera.fieldHeight, c.height);
        ASSERT_EQ(boxes->Shown().size(), told + (c.told ? 1 : 0));
        if (c.told) {
            EXPECT_NE(boxes->Shown().back().text.find("could not be opened"), std::string::npos);
        }
        EXPECT_TRUE(docs.CloseAllDocuments());
        Settle();
    }
}

}  // namespace

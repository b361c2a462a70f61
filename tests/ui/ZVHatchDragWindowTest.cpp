// A hatch's border dragged with the mouse in the main window on a real display: Move Entity (43558)
// chosen, the border picked and dragged by clicks in the view. The hatch is made again inside the
// moved border on the same world grid, the view shows it there, and one Edit > Undo brings back
// both the border and the old lines.
#include "app/commands/ZVPartController.h"
#include "doccmd/ZVUndoCommands.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kSpacing = 2.0;
constexpr unsigned kPickToMove = 10679;  // "pick the entity to move"

class ZVHatchDragWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        const std::string path = dir / "square.zvd";
        {
            auto made = ZVDesignFileDoc::OnNewDocument();
            ZVPartDoc* square = made->OnOpenPart("Square", ZVDesignFileDoc::OpenOrCreate).value();
            ZVStore& store = square->GetGDoc(false);
            ZVLevel* level = square->GetActiveLevel(true);
            // A square with a corner at the origin, so that the fitted view shows the grid's anchor.
            auto* frame = store.create<ZVPolyline>(
                nullptr, ZVEntityAttrib(),
                std::vector<ZVCoord>{{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}}, true, false);
            level->add_entity(frame);
            auto* border = store.create<ZVPolyline>(
                nullptr, ZVEntityAttrib(),
                std::vector<ZVCoord>{{10, 7, 0}, {25, 7, 0}, {25, 17, 0}, {10, 17, 0}}, true, false);
            level->add_entity(border);
            ZVHatch* hatch = store.create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 1, 0.0,
                                                   kSpacing, ZVHatch::Types{}, false, std::string());
            level->add_entity(hatch);
            zv_ptr_set<ZVEntity> borders;
            borders.add(zv_ptr_base(border, kPtrStandard));
            hatch->SetBorderEntities(borders);
            ASSERT_GT(hatch->GetNumLines(), 0u);
            square->NoteState();
            ASSERT_TRUE(made->SaveAs(path).ok());
        }
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVUndoCommands::Install();
        // Parts hold both controllers, as under the application: Edit > Undo is the part's.
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        ZVPartDoc::SetPartControllerClass(&ZVPartController::Create);
        OpenFile(path, 0.9);
        if (HasFatalFailure()) return;
        for (ZVEntity* e : part->GetActiveLevel(false)->entities()) {
            if (auto* h = dynamic_cast<ZVHatch*>(e)) hatch = h;
            if (auto* p = dynamic_cast<ZVPolyline*>(e); p && p->GetPoints().front().x() == 10) border = p;
        }
    }
    void TearDown() override {
        CloseAll();
        ZVPartDoc::SetPartControllerClass(nullptr);
        ZVUndoCommands::Uninstall();
    }

    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    void Move(const ZVCoord& world) { QTest::mouseMove(frame->windowHandle(), InFrame(Pixel(world))); }
    void Click(const ZVCoord& world) {
        Move(world);
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(Pixel(world)));
    }
    bool Waits() const { return frame->Core().InMessageLoop() && !QApplication::activeModalWidget(); }
    bool Asks(unsigned promptId) const {
        return Waits() && frame->ConvBarWidget()->Prompt()->text().startsWith(
                              QString::fromStdString(ZVWinApp::LoadString(promptId)));
    }
    // The solid lines as (y, left, right), in order.
    static std::vector<std::vector<float>> Lines(const ZVHatch& h) {
        std::vector<std::vector<float>> out;
        const std::vector<float>& a = h.GetLines()[0];
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4)
            out.push_back({a[i + 1], std::min(a[i], a[i + 2]), std::max(a[i], a[i + 2])});
        std::sort(out.begin(), out.end());
        return out;
    }
    // The border's corners in the world: lowest and highest x and y.
    void Box(double& x0, double& y0, double& x1, double& y1) const {
        x0 = y0 = 1e300;
        x1 = y1 = -1e300;
        for (ZVCoord p : border->GetPoints()) {
            border->ToWorld(p);
            x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
        }
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Chooses the command from its menu and carries out each step once it is ready and the view has
    // drawn what the last one did. Returns how many steps ran.
    std::size_t ChooseWhile(unsigned id, const std::vector<Step>& steps) {
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next >= steps.size()) return;
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3 || !steps[next].ready()) return;
            ticks = 0;
            steps[next++].act();
        });
        driver.start(60);
        QTimer guard;  // a command that would not end fails the test instead of hanging it
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
        guard.start(40000);
        QAction* action = frame->MenuAction(id);
        EXPECT_NE(action, nullptr) << id;
        if (!action) return 0;
        action->trigger();
        EXPECT_TRUE(ZVWaitFor(
            [&] {
                return next == steps.size() && frame->Core().RunningCommands() == 0 &&
                       !frame->Core().InMessageLoop();
            },
            50000));
        return next;
    }

    ZVHatch* hatch = nullptr;
    ZVPolyline* border = nullptr;
};

}  // namespace

TEST_F(ZVHatchDragWindowTest, DraggingTheBorderMakesTheHatchAgainAndOneUndoRestoresBoth) {
    ASSERT_NE(hatch, nullptr);
    ASSERT_NE(border, nullptr);
    // Grid lines on y = 8 to 16, from the left side to the right.
    const std::vector<std::vector<float>> before = Lines(*hatch);
    ASSERT_EQ(before, (std::vector<std::vector<float>>{
                          {8, 10, 25}, {10, 10, 25}, {12, 10, 25}, {14, 10, 25}, {16, 10, 25}}));
    // A click lands on the pixel nearest its point: a grid unit must be several pixels.
    ASSERT_GT(Pixel({kSpacing, 0, 0}).x() - Pixel({0, 0, 0}).x(), 8);

    // The right side picked between two hatch lines, then dragged by about (6, 5).
    const ZVCoord side(25, 11, 0), to(31, 16, 0);
    ASSERT_EQ(ChooseWhile(43558, {{[this] { return Asks(kPickToMove); }, [&] { Click(side); }},
                                  {[this] { return Waits(); }, [&] { Click(side); }},
                                  {[this] { return Waits(); }, [&] { Move(to); }},
                                  {[this] { return Waits(); },
                                   [&] {
                                       Shot(Picture(), "hatch-drag-band.png");
                                       Click(to);
                                   }},
                                  {[this] { return Asks(kPickToMove); },
                                   [this] {
                                       QTest::mouseClick(
                                           frame->ConvBarWidget()->Button(ZVConversationBar::kEscape),
                                           Qt::LeftButton);
                                   }}}),
              5u);
    double x0, y0, x1, y1;
    Box(x0, y0, x1, y1);
    EXPECT_NEAR(x0 - 10, 6, 0.5) << "moved with the mouse";
    EXPECT_NEAR(y0 - 7, 5, 0.5);
    EXPECT_NEAR(x1 - x0, 15, 1e-9) << "moved, not stretched";
    // Made again inside the moved border, on the world grid: every even y between its sides.
    std::vector<std::vector<float>> want;
    for (int k = static_cast<int>(std::floor(y0 / kSpacing)) + 1; k * kSpacing < y1; ++k)
        want.push_back({static_cast<float>(k * kSpacing), static_cast<float>(x0), static_cast<float>(x1)});
    const std::vector<std::vector<float>> after = Lines(*hatch);
    ASSERT_EQ(after.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(after[i][j], want[i][j], 1e-4) << "line " << i << ", value " << j;
    Repaint();
    Shot(Picture(), "hatch-drag-moved.png");

    // One Edit > Undo: the border and the old lines both.
    QAction* undo = frame->MenuAction(57643);
    ASSERT_NE(undo, nullptr);
    auto* edit = qobject_cast<QMenu*>(undo->parent());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(part->CanUndoRedo(true)) << "the drag left a step to undo";
    emit edit->aboutToShow();  // the menu's items as the user finds them on opening it
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(ZVWaitFor([&] {
        Turn();
        return Lines(*hatch) == before;
    })) << "the hatch's lines after one undo";
    EXPECT_EQ(Lines(*hatch), before);
    Box(x0, y0, x1, y1);
    EXPECT_NEAR(x0, 10, 1e-9);
    EXPECT_NEAR(y0, 7, 1e-9);
    Repaint();
    Shot(Picture(), "hatch-drag-undone.png");
}

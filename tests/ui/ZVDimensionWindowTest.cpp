// Dimensions in the main window on a real display. The OpenGL view of a plate's outline with
// linear, angular and radius dimensions stays within the bound the other window tests allow of the
// software renderer's picture of the same camera. A measured line dragged with Move Entity (43558)
// by clicks in the view takes its dimension along, and one Edit > Undo puts both back. The pictures
// are written among the screenshots.
#include "app/commands/ZVPartController.h"
#include "core/ZVMath.h"
#include "display/ZVFontManager.h"
#include "doccmd/ZVUndoCommands.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr unsigned kDimPickToMove = 10679;  // "pick the entity to move"

// Each test starts from a plate that SetUp builds through the document calls, saves, and opens
// again in the window, so the tests work on entities read from a file. ChooseWhile drives a menu
// command with real mouse events, while Start and Tips read world positions before and after it.
class ZVDimensionWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        // The font manager starts before the dimensions that name a font are built, and TearDown
        // ends it last, after the windows have closed.
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        const std::string path = dir / "plate.zvd";
        {
            // Pointers made in this block belong to the building document and must not be kept;
            // the tests use the entities found again after OpenFile.
            auto made = ZVDesignFileDoc::OnNewDocument();
            ZVPartDoc* plate = made->OnOpenPart("Plate", ZVDesignFileDoc::OpenOrCreate).value();
            ZVStore& store = plate->GetGDoc(false);
            ZVLevel* level = plate->GetActiveLevel(true);
            ZVDimAttrib a;
            // The fields set below come after this call so that they hold whatever it writes into
            // the attributes.
            plate->HandleDimAttrib(a, nullptr, true);
            a.font = "DejaVu Sans";
            a.height = 2.0;
            a.arrowHeight = 1.5;
            a.precision = 1;
            const auto line = [&](const ZVCoord& p, const ZVCoord& q) {
                auto* l = store.create<ZVLine>(nullptr, ZVEntityAttrib(), p, q);
                level->add_entity(l);
                return l;
            };
            const auto text = [&](double x, double y) {
                return store.create<ZVLocation>(ZVCoord(x, y, 0), nullptr, nullptr);
            };
            // Ties both ends of the dimension to the line's own end points, not to fixed
            // coordinates, which is what lets it follow a moved line. The text sits over the
            // middle of the 40 long edge at x = 20, and 8 outside the plate: y = -8 below the
            // bottom edge, y = 33 above the top edge at 25.
            const auto dim = [&](ZVLine* l, double textY) {
                const zv_ptr<ZVEntity> held(l, 6);
                auto* d =
                    store.create<ZVLinearDim>(nullptr, a, ZVMatrix(), "", "", text(20, textY),
                                              store.create<ZVEndEntLoc>(held, true, 1, nullptr, nullptr),
                                              store.create<ZVEndEntLoc>(held, false, 1, nullptr, nullptr), 0,
                                              1.0, 0.0, nullptr, false, 0);
                level->add_entity(d);
            };
            // This dimension has to be added before the top one, because SetUp takes the first
            // linear dimension it meets as the bottom one. Both measure 40, so the value would not
            // tell them apart.
            dim(line({0, 0, 0}, {40, 0, 0}), -8);
            line({40, 0, 0}, {40, 25, 0});
            dim(line({40, 25, 0}, {0, 25, 0}), 33);
            // Drawn downwards so that it ends at the origin. The bottom line is then the only one
            // that starts there, and SetUp finds it by that start.
            line({0, 25, 0}, {0, 0, 0});
            ZVMatrix centre;
            centre.Translate(ZVCoord(20, 12.5, 0));
            auto* hole = store.create<ZVArc>(nullptr, ZVEntityAttrib(), centre, 6.0, 0.0, 2 * ZVMath::PI);
            level->add_entity(hole);
            level->add_entity(store.create<ZVCircularDim>(nullptr, a, ZVMatrix(), "", "", text(34, 22),
                                                          zv_ptr<ZVArc>(hole, 6), 5, 0, 1.0, false, nullptr,
                                                          ZVCoord(), ZVCoord(), nullptr));
            plate->NoteState();
            ASSERT_TRUE(made->SaveAs(path).ok());
        }
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVUndoCommands::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        ZVPartDoc::SetPartControllerClass(&ZVPartController::Create);
        OpenFile(path, 0.8);
        // A fatal assertion inside OpenFile would leave only that function, so it is checked here
        // before the part is used.
        if (HasFatalFailure()) return;
        for (ZVEntity* e : part->GetActiveLevel(false)->entities()) {
            if (auto* l = dynamic_cast<ZVLine*>(e); l && l->GetStart() == ZVCoord(0, 0, 0)) bottom = l;
            if (auto* d = dynamic_cast<ZVLinearDim*>(e); d && !measured) measured = d;
        }
    }
    void TearDown() override {
        CloseAll();
        ZVPartDoc::SetPartControllerClass(nullptr);
        ZVUndoCommands::Uninstall();
        ZVFontManager::Terminate();
    }

    // Mouse events go to the top-level window, so a pixel of the view has to be given in the
    // frame's coordinates.
    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    // Moves the pointer with no button held; the drags in these tests are clicks with a move
    // between them.
    void Move(const ZVCoord& world) { QTest::mouseMove(frame->windowHandle(), InFrame(Pixel(world))); }
    void Click(const ZVCoord& world) {
        Move(world);
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(Pixel(world)));
    }
    // A modal dialog would keep the mouse from the view, so a running message loop alone is not
    // enough.
    bool Waits() const { return frame->Core().InMessageLoop() && !QApplication::activeModalWidget(); }
    bool Asks(unsigned promptId) const {
        return Waits() && frame->ConvBarWidget()->Prompt()->text().startsWith(
                              QString::fromStdString(ZVWinApp::LoadString(promptId)));
    }
    // The bottom line's start in the world.
    ZVCoord Start() const {
        // The line gives its start in its own coordinates and ToWorld converts the point in place,
        // so a move held in the line's transform shows here too.
        ZVCoord p = bottom->GetStart();
        bottom->ToWorld(p);
        return p;
    }
    // The dimension's two arrow tips in the world.
    std::vector<ZVCoord> Tips() const {
        std::vector<ZVCoord> out;
        for (int i = 0; i < 2; ++i) {
            ZVCoord p = measured->GetLeader(i).GetTip();
            measured->ToWorld(p);
            out.push_back(p);
        }
        return out;
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Chooses the command from its menu and carries out each step once it is ready and the view has
    // drawn what the last one did. Returns how many steps ran.
    std::size_t ChooseWhile(unsigned id, const std::vector<Step>& steps) {
        // The steps run from a timer, so they can act while the command is waiting in its own
        // message loop. The caller compares the count returned with its number of steps: a command
        // stuck before its third step gives 2.
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next >= steps.size()) return;
            // A new paint starts the count again, so a step waits for three further ticks of 60 ms
            // without drawing, about 180 ms. If it is not ready by then, it is asked again at each
            // tick.
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3 || !steps[next].ready()) return;
            ticks = 0;
            // The index has already moved on when the action runs, so a tick arriving inside an
            // action that runs its own event loop cannot repeat the same step.
            steps[next++].act();
        });
        driver.start(60);
        QTimer guard;  // a command that would not end fails the test instead of hanging it
        guard.setSingleShot(true);
        // The escape comes at 40 s and the wait below lasts 50 s, which leaves the command time to
        // end before the wait fails.
        QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
        guard.start(40000);
        QAction* action = frame->MenuAction(id);
        // An ASSERT cannot be used in a function that returns a value, hence the check and the
        // separate return.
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

    // Both pointers belong to the opened part and are valid only until CloseAll. They stay null if
    // SetUp does not find their entity, so the tests check them first.
    ZVLine* bottom = nullptr;
    ZVLinearDim* measured = nullptr;
};

}  // namespace

TEST_F(ZVDimensionWindowTest, TheViewMatchesTheSoftwarePicture) {
    Repaint();
    const QImage picture = Picture();
    // Drawn at the size of the window's picture so that the two can be compared pixel for pixel.
    const QImage software = Software(picture.size());
    Shot(picture, "dimensions-window.png");
    Shot(software, "dimensions-window-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    Shot(d.map, "dimensions-window-difference.png");
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

TEST_F(ZVDimensionWindowTest, ADraggedLineTakesItsDimensionAlongAndOneUndoPutsBothBack) {
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(measured, nullptr);
    ASSERT_NEAR(measured->GetMeasuredValue(), 40.0, 1e-12);
    const std::vector<ZVCoord> before = Tips();
    // The bottom line picked at its middle and dragged by about (6, -4).
    const ZVCoord at(20, 0, 0), to(26, -4, 0);
    // The first click picks the line and the second, at the same point, starts the drag, so the
    // shift is to - at = (6, -4). The command then asks for another entity, and Escape ends it.
    ASSERT_EQ(ChooseWhile(43558, {{[this] { return Asks(kDimPickToMove); }, [&] { Click(at); }},
                                  {[this] { return Waits(); }, [&] { Click(at); }},
                                  {[this] { return Waits(); }, [&] { Move(to); }},
                                  {[this] { return Waits(); }, [&] { Click(to); }},
                                  {[this] { return Asks(kDimPickToMove); },
                                   [this] {
                                       QTest::mouseClick(
                                           frame->ConvBarWidget()->Button(ZVConversationBar::kEscape),
                                           Qt::LeftButton);
                                   }}}),
              5u);
    // The line started at the origin, so its new start is also the shift. It is allowed 0.5
    // because a click lands on a whole pixel; the arrows are then held to this measured shift
    // within 1e-9.
    const ZVCoord moved = Start();
    EXPECT_NEAR(moved.x(), 6, 0.5) << "moved with the mouse";
    EXPECT_NEAR(moved.y(), -4, 0.5);
    EXPECT_NEAR(measured->GetMeasuredValue(), 40.0, 1e-9);
    const std::vector<ZVCoord> after = Tips();
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(after[i].x() - before[i].x(), moved.x(), 1e-9) << "arrow " << i << " follows the line";
    Repaint();
    Shot(Picture(), "dimensions-drag-moved.png");

    QAction* undo = frame->MenuAction(57643);
    ASSERT_NE(undo, nullptr);
    auto* edit = qobject_cast<QMenu*>(undo->parent());
    ASSERT_NE(edit, nullptr);
    // The menu is never opened here, so its signal is sent by hand to let the Undo item be brought
    // up to date before its state is read.
    emit edit->aboutToShow();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    // Undo is triggered once only, so a drag that needed two undo steps would never bring the
    // start back and the wait would fail.
    EXPECT_TRUE(ZVWaitFor([&] {
        Turn();
        return Start() == ZVCoord(0, 0, 0);
    })) << "the line after one undo";
    const std::vector<ZVCoord> undone = Tips();
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(undone[i].x(), before[i].x(), 1e-9) << "arrow " << i;
        EXPECT_NEAR(undone[i].y(), before[i].y(), 1e-9) << "arrow " << i;
    }
    Repaint();
    Shot(Picture(), "dimensions-drag-undone.png");
}

TEST_F(ZVDimensionWindowTest, ADimensionsTextDraggedThroughMoveEntityMovesAndOneUndoPutsItBack) {
    ASSERT_NE(measured, nullptr);
    // Reads the position afresh at each call, so the same lambda serves before the move, after it
    // and while waiting for the undo.
    const auto text = [this] {
        ZVCoord p = measured->GetTextPosition();
        measured->ToWorld(p);
        return p;
    };
    const ZVCoord before = text();
    const std::vector<ZVCoord> tips = Tips();
    // The dimension picked on its dimension line, then its text placed 6 lower with one click.
    const ZVCoord to = before + ZVCoord(0, -6, 0);
    // The pick lies 4 to the right of the first arrow tip, on the dimension line but well short of
    // the text near x = 20. Unlike the line, the text needs no second click to start the drag: one
    // click places it, taking it from about y = -8 to -14.
    ASSERT_EQ(
        ChooseWhile(43558,
                    {{[this] { return Asks(kDimPickToMove); }, [&] { Click(tips[0] + ZVCoord(4, 0, 0)); }},
                     {[this] { return Asks(10568); }, [&] { Move(to); }},
                     {[this] { return Asks(10568); }, [&] { Click(to); }},
                     {[this] { return Asks(kDimPickToMove); },
                      [this] {
                          QTest::mouseClick(frame->ConvBarWidget()->Button(ZVConversationBar::kEscape),
                                            Qt::LeftButton);
                      }}}),
        4u);
    EXPECT_NEAR(text().y(), to.y(), 0.5) << "the text follows the click";
    EXPECT_NEAR(Tips()[0].y(), tips[0].y() - 6, 0.5) << "the dimension line goes with its text";
    EXPECT_NEAR(measured->GetMeasuredValue(), 40.0, 1e-12);
    Repaint();
    Shot(Picture(), "dimensions-text-moved.png");

    QAction* undo = frame->MenuAction(57643);
    ASSERT_NE(undo, nullptr);
    auto* edit = qobject_cast<QMenu*>(undo->parent());
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_TRUE(ZVWaitFor([&] {
        Turn();
        return text() == before;
    })) << "the text after one undo";
    // The arrow tips moved with the text, so the same single undo has to restore them as well,
    // here compared without a tolerance.
    EXPECT_EQ(Tips(), tips);
}

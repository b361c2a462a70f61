// A part of 100,000 lines in the main window on a real display, worked as a user works it: opened
// and fitted, orbited and fitted again, hovered with the smart cursor where two lines cross (the
// toggle steps to the other line and the click takes it), and a window dragged over part of the
// grid. Each step writes its screenshot; the view's picture stays within the bound the other window
// tests allow of the software renderer's picture of the same camera.
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVPick.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr unsigned kAskEntity = 50104, kAskSelection = 50105;

// The part of many-lines.zml: a grid of short lines (x, y) - (x + 3, y + 2) with x = 5 i, y = 4 j,
// and two long lines that cross at (2100, 500).
const ZVCoord kCrossing(2100, 500, 0);
const ZVCoord kLow(0, 0, 0), kHigh(2140, 994, 0);  // the part's extents

// A command that asks for something while the test works the window, and keeps the answer.
class AskCommand : public ZVController {
public:
    AskCommand(ZVMainFrameCore& core, unsigned id, std::function<void()> ask)
        : core_(core), id_(id), ask_(std::move(ask)) {
        core.AddController(this);
    }
    ~AskCommand() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != id_) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        core_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
            ask_();
            ++runs;
        });
        return true;
    }
    int runs = 0;

private:
    ZVMainFrameCore& core_;
    unsigned id_;
    std::function<void()> ask_;
};

class ZVManyLinesWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override { OpenPart("many-lines.zml"); }
    void TearDown() override {
        command.reset();
        CloseAll();
    }

    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    ZVGCamera Camera() const { return *ZVDisplayDB::Get().Attributes(view->GetSceneKey())->camera; }
    // The view's picture beside the software renderer's, written, and compared as the other window
    // tests compare them.
    void ShotAndCompare(const char* name) {
        Repaint();
        const QImage picture = Picture();
        const QImage software = Software(picture.size());
        Shot(picture, name);
        Shot(software, (std::string(name, std::strlen(name) - 4) + "-software.png").c_str());
        const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
        EXPECT_LT(d.fraction, 0.02) << name << ": differing share " << d.fraction;
    }
    // The pixel rectangle the part's extents cover in the view.
    QRect PartInView() const {
        int lo[2] = {1 << 30, 1 << 30}, hi[2] = {-(1 << 30), -(1 << 30)};
        for (const ZVCoord& c :
             {kLow, kHigh, ZVCoord(kLow.x(), kHigh.y(), 0), ZVCoord(kHigh.x(), kLow.y(), 0)}) {
            const QPoint p = Pixel(c);
            lo[0] = std::min(lo[0], p.x()), lo[1] = std::min(lo[1], p.y());
            hi[0] = std::max(hi[0], p.x()), hi[1] = std::max(hi[1], p.y());
        }
        return QRect(QPoint(lo[0], lo[1]), QPoint(hi[0], hi[1]));
    }
    // The whole part in the view, filling most of it along one side.
    void ExpectFitted(const char* step) {
        SCOPED_TRACE(step);
        const QRect part = PartInView(), shown = view->rect();
        EXPECT_TRUE(shown.contains(part))
            << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
        EXPECT_TRUE(part.width() > 0.8 * shown.width() || part.height() > 0.8 * shown.height())
            << part.width() << "x" << part.height();
    }
    // Runs the command and carries out `steps` while it waits in the main window, each once the view
    // has drawn what the last one did. Returns how many steps ran.
    std::size_t RunWhile(unsigned id, std::function<void()> ask,
                         const std::vector<std::function<void()>>& steps) {
        command = std::make_unique<AskCommand>(frame->Core(), id, std::move(ask));
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!frame->Core().InMessageLoop() || next >= steps.size()) return;
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3) return;
            ticks = 0;
            steps[next++]();
        });
        driver.start(60);
        // A prompt that would not end fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
        guard.start(60000);
        frame->PostCommand(id, 0);
        EXPECT_TRUE(ZVWaitFor([&] { return command->runs == 1 && !frame->Core().InMessageLoop(); }, 70000));
        return next;
    }
    // The view's picture around a pixel, four times as large.
    QImage Around(QPoint pixel) {
        return Picture().copy(QRect(pixel - QPoint(40, 40), QSize(80, 80))).scaled(320, 320);
    }
    // The part's line from `start`.
    ZVEntity* LineFrom(const ZVCoord& start) const {
        for (const ZVLevel* level : part->GetDatabase()->level_list().elements())
            for (ZVEntity* e : level->entities())
                if (const auto* line = dynamic_cast<const ZVLine*>(e); line && line->GetStart() == start)
                    return e;
        return nullptr;
    }

    std::unique_ptr<AskCommand> command;
};

// Opened, the part is fitted into the view; turned about its middle and fitted again, it fills the
// view from the new side; fitted once more with nothing changed, the camera stays as it is.
TEST_F(ZVManyLinesWindowTest, OrbitedAndFittedThePartFillsTheView) {
    ExpectFitted("opened");
    ShotAndCompare("many-lines-fitted.png");
    const ZVGCamera top = Camera();
    for (int step = 0; step < 8; ++step) {
        view->ModelCore()->OrbitCamera(4, 3);
        Repaint();
    }
    const ZVGCamera turned = Camera();
    EXPECT_FALSE(turned.position == top.position) << "the orbit turns the camera";
    ShotAndCompare("many-lines-orbited.png");
    view->Core()->FitWorld();
    ExpectFitted("orbited, then fitted");
    ShotAndCompare("many-lines-orbited-fitted.png");
    const ZVGCamera fitted = Camera();
    view->Core()->FitWorld();
    // A second fit with nothing changed keeps the camera (within the rounding of its direction).
    const ZVGCamera again = Camera();
    const double unit = 1e-5 * fitted.fieldWidth;
    for (const auto& [a, b] :
         {std::pair{again.target, fitted.target}, std::pair{again.position, fitted.position}}) {
        EXPECT_NEAR(a.x, b.x, unit);
        EXPECT_NEAR(a.y, b.y, unit);
        EXPECT_NEAR(a.z, b.z, unit);
    }
    EXPECT_NEAR(again.fieldWidth, fitted.fieldWidth, unit);
    EXPECT_NEAR(again.fieldHeight, fitted.fieldHeight, unit);
}

// The smart cursor shows one of the two lines that cross under it; the toggle shows the other, and
// the click takes the line shown, not the one the pick lists first.
TEST_F(ZVManyLinesWindowTest, AfterAToggleTheClickTakesTheLineTheCursorShows) {
    ZVEntity* rising = LineFrom(ZVCoord(2060, 460, 0));
    ZVEntity* falling = LineFrom(ZVCoord(2060, 540, 0));
    ASSERT_TRUE(rising && falling);
    auto shownBySmartCursor = [&]() -> ZVEntity* {
        for (ZVEntity* e : {rising, falling})
            if (e->GetCurrentHighlightColor() == 69) return e;
        return nullptr;
    };
    const QPoint at = Pixel(kCrossing);
    ASSERT_TRUE(view->rect().contains(at));
    zv_ptr<ZVEntity> taken;
    ZVEntity *shown = nullptr, *toggled = nullptr;
    const std::vector<std::function<void()>> steps = {
        [&] { QTest::mouseMove(frame->windowHandle(), InFrame(at)); },
        [&] {
            shown = shownBySmartCursor();
            Shot(Around(at), "many-lines-hover.png");
            frame->Core().PostEvent(EvToggle);
        },
        [&] {
            toggled = shownBySmartCursor();
            Shot(Around(at), "many-lines-toggled.png");
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(at));
        },
    };
    const std::size_t done = RunWhile(
        kAskEntity,
        [&] {
            ZVDrawInst* inst = nullptr;
            part->GetOneEntity("Pick a line", taken, inst, 0);
        },
        steps);
    ASSERT_EQ(done, steps.size()) << "the prompt ended at step " << done;
    ASSERT_NE(shown, nullptr) << "the smart cursor shows a line at the crossing";
    ASSERT_NE(toggled, nullptr) << "and one after the toggle";
    EXPECT_NE(toggled, shown) << "the toggle steps to the other line";
    EXPECT_EQ(taken.get(), toggled) << "the click takes the line the cursor shows";
    EXPECT_FALSE(rising->IsHighlighted() || falling->IsHighlighted());
}

// Zoomed in on a corner of the grid, a window dragged over it selects exactly the lines inside:
// ten columns of ten. Its edges run between the lines, a unit clear of the nearest.
TEST_F(ZVManyLinesWindowTest, AWindowDraggedOverTheGridSelectsTheLinesInside) {
    view->Core()->ZoomWindow(ZVCoord(-10, -10, 0), ZVCoord(60, 50, 0));
    Repaint();
    const QPoint from = Pixel(ZVCoord(-1, -1, 0)), to = Pixel(ZVCoord(49, 39, 0));
    ASSERT_TRUE(view->rect().contains(from) && view->rect().contains(to));
    zv_ptr_set<ZVEntity> selected;
    const std::vector<std::function<void()>> steps = {
        [&] {
            QTest::mouseMove(frame->windowHandle(), InFrame(from));
            QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, InFrame(from));
        },
        [&] { QTest::mouseMove(frame->windowHandle(), InFrame((from + to) / 2)); },
        [&] { QTest::mouseMove(frame->windowHandle(), InFrame(to)); },
        [&] { QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, InFrame(to)); },
        [&] {
            Shot(Picture(), "many-lines-window.png");
            QPushButton* accept = frame->ConvBarWidget()->Button(ZVConversationBar::kAccept);
            ASSERT_TRUE(accept->isVisible());
            QTest::mouseClick(accept, Qt::LeftButton);
        },
    };
    const std::size_t done = RunWhile(
        kAskSelection, [&] { part->GenSel("Select lines", selected, ZVSel::kHighlight); }, steps);
    ASSERT_EQ(done, steps.size()) << "the selection ended at step " << done;
    std::size_t count = 0;
    for (auto it = selected.begin(); it.valid(); ++it) {
        const zv_ptr<ZVEntity> member(*it);
        const auto* line = dynamic_cast<const ZVLine*>(member.get());
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->GetStart().x() >= 0 && line->GetEnd().x() <= 48 && line->GetStart().y() >= 0 &&
                    line->GetEnd().y() <= 38)
            << line->GetStart().x() << "," << line->GetStart().y();
        ++count;
    }
    EXPECT_EQ(count, 100u);
    ShotAndCompare("many-lines-selected.png");
}

}  // namespace

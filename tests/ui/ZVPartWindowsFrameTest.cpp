// The main window and the part windows: the active part, the worm's-eye view's command, the
// cursor over a view of another frame, the tab icons and what start-up reads from the screen.
#include "tests/ui/ZVFrameFixture.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "ui/ZVPartFrame.h"
#include "ui/ZVPartViewImages.h"
#include "ui/ZVPartViewWidget.h"
#include "ui/ZVScreenInfo.h"
#include "ui/panes/ZVWormView.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

#include <cstdlib>

namespace {

using ZVPartWindowsFrameTest = ZVFrameFixture;

// A part window cut down to fixed answers: never a layout frame, tab width zero, and a width set
// on it is dropped. The constructors are those of ZVPartFrame.
class TestPartFrame : public ZVPartFrame {
public:
    using ZVPartFrame::ZVPartFrame;
    bool IsLayoutFrame() const override { return false; }
    int GetTabWidth() const override { return 0; }
    void SetTabWidth(int) override {}
};

TEST_F(ZVPartWindowsFrameTest, TheActivePartIsThatOfTheActivePartWindow) {
    auto frame = MakeFrame();
    frame->show();
    // Without a part window the answer is null.
    EXPECT_EQ(frame->ActivePartDoc(), nullptr);
    ZVPartDoc a, b;
    auto* fa = new TestPartFrame(&a);
    auto* fb = new TestPartFrame(&b);
    // A view in b's window, with a view of its own.
    auto* view =
        new ZVPartViewWidget(std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &b, &frame->Core()));
    fb->setWidget(view);
    frame->MdiArea()->addSubWindow(fa);
    frame->MdiArea()->addSubWindow(fb);
    fa->show();
    fb->show();

    // The same part must come from the frame and from the global GetActivePartDoc.
    frame->MdiArea()->setActiveSubWindow(fa);
    EXPECT_EQ(frame->ActivePartDoc(), &a);
    EXPECT_EQ(GetActivePartDoc(), &a);
    EXPECT_FALSE(view->IsInActiveFrame());
    // The view belongs to b's window while a's is active. Both the kind the view records and the
    // shape Qt shows are checked.
    view->UpdateCursorShape();  // over a view of another frame: the arrow
    EXPECT_EQ(view->CurrentCursorKind(), ZVPartViewWidget::CursorKind::Arrow);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);

    frame->MdiArea()->setActiveSubWindow(fb);
    EXPECT_EQ(GetActivePartDoc(), &b);
    EXPECT_TRUE(view->IsInActiveFrame());
    view->UpdateCursorShape();
    EXPECT_EQ(view->CurrentCursorKind(), ZVPartViewWidget::CursorKind::View);

    // A window of the workspace that is no part window: no active part.
    auto* other = frame->MdiArea()->addSubWindow(new QWidget);
    other->show();
    frame->MdiArea()->setActiveSubWindow(other);
    // Both part windows are still open here, so the last active part must not linger as the
    // answer.
    EXPECT_EQ(GetActivePartDoc(), nullptr);
    // The parts were declared after the frame and are destroyed before it. The windows built on
    // them go first, by hand, rather than with the frame.
    delete fa;
    delete fb;
}

TEST_F(ZVPartWindowsFrameTest, WormsEyeCommandOpensAndClosesTheViewAndIsCheckedWhileOpen) {
    auto frame = MakeFrame();
    frame->show();
    ZVPartDoc part;
    auto* window = new TestPartFrame(&part);
    frame->MdiArea()->addSubWindow(window);
    window->show();
    frame->MdiArea()->setActiveSubWindow(window);
    EXPECT_EQ(frame->Core().UpdateCommand(ZVWormView::kCommand).check, 0);
    ASSERT_NE(frame->MenuAction(ZVWormView::kCommand), nullptr) << "in the View menu";

    // The same command opens the view when there is none and closes it when there is one; the
    // check mark follows.
    Run(*frame, ZVWormView::kCommand);
    auto* worm = dynamic_cast<ZVWormView*>(frame->Core().GetWormView());
    ASSERT_NE(worm, nullptr);
    EXPECT_EQ(worm->ShownDocument(), &part);
    EXPECT_TRUE(worm->window()->isVisible());
    EXPECT_EQ(worm->window()->windowTitle(), "Worm's-Eye View - zoom 1.0");
    EXPECT_EQ(frame->Core().UpdateCommand(ZVWormView::kCommand).check, 1);

    Run(*frame, ZVWormView::kCommand);
    EXPECT_EQ(frame->Core().GetWormView(), nullptr);
    EXPECT_EQ(frame->Core().UpdateCommand(ZVWormView::kCommand).check, 0);

    // Closed by its own window, or still open when the main window goes: the frame forgets it.
    Run(*frame, ZVWormView::kCommand);
    ASSERT_NE(frame->Core().GetWormView(), nullptr);
    // The view is fetched anew because the earlier one is gone. No event loop turns between the
    // close and the next check, so the frame must forget the view during the close itself.
    dynamic_cast<ZVWormView*>(frame->Core().GetWormView())->window()->close();
    EXPECT_EQ(frame->Core().GetWormView(), nullptr);
    Run(*frame, ZVWormView::kCommand);
    ASSERT_NE(frame->Core().GetWormView(), nullptr);
    delete window;
    // Destroyed while the worm's-eye view is open and the part still alive; left to the end of the
    // scope, the part would go first. No expectation follows: the destruction only has to end
    // cleanly.
    frame.reset();
}

TEST_F(ZVPartWindowsFrameTest, TabIconsAreTheirOwnSixteenPixelPictures) {
    const QImage levels = ZVPartViewImages::TabIcon(ZVPartViewImages::kLevelTabIcon).pixmap(16, 16).toImage();
    const QImage refs = ZVPartViewImages::TabIcon(ZVPartViewImages::kPartRefTabIcon).pixmap(16, 16).toImage();
    // QIcon does not enlarge a pixmap, so a picture smaller than sixteen pixels fails here.
    EXPECT_EQ(levels.size(), QSize(16, 16));
    EXPECT_EQ(refs.size(), QSize(16, 16));
    EXPECT_NE(levels, refs);
    EXPECT_TRUE(ZVPartViewImages::TabIcon(497).isNull());
}

TEST_F(ZVPartWindowsFrameTest, ScreenSizeAndCursorWidthComeFromTheScreen) {
    // Without a screen, 96 pixels to the inch are assumed.
    EXPECT_DOUBLE_EQ(ZVScreenInfo::InchesPerPixel(nullptr), 1.0 / 96);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const double own = ZVScreenInfo::InchesPerPixel(screen);
    // A display may report no physical size; there is then nothing to compare with.
    if (screen->physicalSize().width() > 0) {
        // Millimetres to inches, then per pixel: 508 mm across 1920 pixels is 20 inches, about
        // 0.0104 each.
        EXPECT_NEAR(own, screen->physicalSize().width() / 25.4 / screen->geometry().width(), 1e-12);
    }

    const char* kept = std::getenv("XCURSOR_SIZE");
    // Copied, since changing the environment may invalidate the pointer from getenv. Afterwards
    // the pointer only tells whether the variable was set.
    const std::string keptValue = kept ? kept : "";
    // A ratio of 1 gives 24, 1.5 gives 36.
    const int themed = static_cast<int>(std::lround(24 * screen->devicePixelRatio()));
    // 8 is accepted and 7 is not, which fixes the lower limit; 600 is too large, and a number with
    // text after it is refused whole.
    const struct {
        const char* value;  // null: unset
        int want;
    } cases[] = {{nullptr, themed}, {"48", 48},       {"8", 8},    {"7", themed},
                 {"600", themed},   {"32px", themed}, {"", themed}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("XCURSOR_SIZE", c.value, 1);
        else
            unsetenv("XCURSOR_SIZE");
        EXPECT_EQ(ZVScreenInfo::CursorWidth(screen), c.want) << (c.value ? c.value : "unset");
    }

    // Start-up: the screen's own size unless one is stored; a stored size that is no length is
    // not taken.
    setenv("XCURSOR_SIZE", "40", 1);
    ZVScreenInfo::Read();
    EXPECT_DOUBLE_EQ(ZVWinApp::s_dScreenSize, own);
    EXPECT_EQ(ZVWinApp::s_nSystemCursorWidth, 40);
    ZVWinApp::PutSetting("Misc", "ScreenSize", 0.02, 0.0);
    ZVScreenInfo::Read();
    EXPECT_DOUBLE_EQ(ZVWinApp::s_dScreenSize, 0.02);
    ZVWinApp::PutSetting("Misc", "ScreenSize", -1.0, 0.0);
    ZVScreenInfo::Read();
    // Neither the negative value nor the earlier 0.02 may remain: Read goes back to the screen's
    // own size.
    EXPECT_DOUBLE_EQ(ZVWinApp::s_dScreenSize, own);
    if (kept)
        setenv("XCURSOR_SIZE", keptValue.c_str(), 1);
    else
        unsetenv("XCURSOR_SIZE");
}

}  // namespace

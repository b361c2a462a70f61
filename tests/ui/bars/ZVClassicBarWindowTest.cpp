// The classic side menu in the main window on a real display: docked at the left in classic mode,
// shown and hidden by its View command, walking a small tree and running its commands, taking
// the conversation bar's menu while a command waits, and laying its buttons out in a row when
// docked at the top.
#include "app/frame/ZVClassicMenu.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVClassicBar.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Drives a real frame through a small menu tree, view toggles, a waiting command and redocking,
// and reads the outcome from the buttons. The tree is static state in ZVClassicMenu shared by all
// these tests, so the fixture clears it before and after each one. A click passes through Qt to
// the bar and, for a node with a function, on to Commands, a controller on the frame's core. While
// its waiting command sits in a nested loop, the test body is blocked inside Run, so a zero timer
// plays the user. Button n of a menu has the id 43536 + n.
constexpr unsigned kCounted = 41201, kWaiting = 41202;
constexpr unsigned kViewClassic = ZVMainFrame::ViewClassic;
char kModule;

// A command that counts its runs, and one that shows a menu on the conversation bar and waits.
class Commands : public ZVController {
public:
    // Registers with the core here and unregisters in the destructor, so the object must not
    // outlive the core it holds by reference.
    explicit Commands(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
    ~Commands() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kCounted && id != kWaiting) return false;
        // A state query is answered for both ids without running anything; ui may be null, and the
        // query still counts as handled.
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        if (id == kCounted) {
            ++runs;
            return true;
        }
        // PushState and PopState bracket the prompt, so the state from before it comes back once
        // the loop returns.
        core_.PushState();
        core_.SetPrompt("Pick a shape");
        core_.SetMenuText("Line|Arc|Circle", 0x1807);
        core_.MenuHighlight(2);
        // Has to be queued before MessageLoop, which does not return until the wait ends; the
        // timer then fires from inside that loop.
        if (whileWaiting) QTimer::singleShot(0, whileWaiting);
        ended.push_back(core_.MessageLoop(false, false, false, 0, false));
        core_.PopState();
        return true;
    }
    int runs = 0;
    std::function<void()> whileWaiting;
    std::vector<int> ended;

private:
    ZVMainFrameCore& core_;
};

class ZVClassicBarWindowTest : public ZVFrameFixture {
protected:
    ZVClassicBarWindowTest() {
        ZVClassicMenu::Clear();
        // The first argument of the menu calls is a path of digits: "" is the root, "1" the
        // submenu under Draw. The functions use it too, so "11" is Lines and "2" is Count. Arcs
        // gets neither, which makes it the empty slot tested below.
        EXPECT_EQ(ZVClassicMenu::AddClassicMenu("", 0, "Draw|Count|Setup", true), 0);
        EXPECT_EQ(ZVClassicMenu::AddClassicMenu("1", 0, "Lines|Arcs|Circles", false), 0);
        EXPECT_EQ(ZVClassicMenu::AddClassicFunction(&kModule, "11", int(kCounted)), 0);
        EXPECT_EQ(ZVClassicMenu::AddClassicFunction(&kModule, "2", int(kCounted)), 0);
        frame->show();
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame.get());
    }
    ~ZVClassicBarWindowTest() override { ZVClassicMenu::Clear(); }

    ZVClassicBar& Bar() { return *frame->ConvBarWidget()->ClassicBar(); }
    QPushButton& Button(unsigned id) { return *Bar().Button(id); }
    void Click(unsigned id) {
        QTest::mouseClick(&Button(id), Qt::LeftButton);
        Turn();
    }
    ZVCmdUI ViewCommand() { return frame->Core().UpdateCommand(kViewClassic); }
    // Returns void because a failing ASSERT_TRUE leaves the function with a bare return.
    static void Shot(QWidget& window, const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
        EXPECT_TRUE(window.grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name));
    }

    // Declared before commands: members are destroyed in reverse order, so Commands unregisters
    // while the core still exists.
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    Commands commands{frame->Core()};
};

TEST_F(ZVClassicBarWindowTest, ClassicModeDocksTheSideMenuAtTheLeftAndItsViewCommandTogglesIt) {
    EXPECT_TRUE(Bar().isHidden());
    EXPECT_FALSE(ViewCommand().enabled);
    frame->SetClassicMode(true);
    Turn();
    EXPECT_TRUE(Bar().isVisible());
    EXPECT_EQ(frame->dockWidgetArea(&Bar()), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(ViewCommand().enabled);
    EXPECT_EQ(ViewCommand().check, 1);
    EXPECT_EQ(Button(43537).text(), "1  Draw");
    EXPECT_EQ(Button(43538).text(), "2  Count");
    EXPECT_FALSE(Button(43540).isVisible());
    EXPECT_FALSE(Button(ZVClassicBar::kBackUp).isVisible());
    // The conversation bar's own menu buttons are gone.
    EXPECT_FALSE(frame->ConvBarWidget()->Button(43537)->isVisible());
    Shot(*frame, "classic_side_menu.png");

    Run(*frame, kViewClassic);
    EXPECT_TRUE(Bar().isHidden());
    EXPECT_EQ(ViewCommand().check, 0);
    Run(*frame, kViewClassic);
    EXPECT_TRUE(Bar().isVisible());

    frame->SetClassicMode(false);
    Turn();
    EXPECT_TRUE(Bar().isHidden());
    EXPECT_FALSE(ViewCommand().enabled);
}

TEST_F(ZVClassicBarWindowTest, ButtonsWalkTheTreeAndRunItsCommands) {
    frame->SetClassicMode(true);
    Turn();
    Click(43538);  // "Count": a command, the node stays
    EXPECT_EQ(commands.runs, 1);
    EXPECT_EQ(Button(43537).text(), "1  Draw");
    Click(43537);  // "Draw": its submenu
    EXPECT_EQ(Button(43537).text(), "1  Lines");
    EXPECT_TRUE(Button(43537).isEnabled());
    EXPECT_FALSE(Button(43538).isEnabled()) << "an empty slot";
    EXPECT_TRUE(Button(ZVClassicBar::kBackUp).isVisible());
    Shot(*frame, "classic_side_menu_submenu.png");
    // The same button is now Lines, path "11", bound to kCounted as Count is, so the runs go from
    // 1 to 2.
    Click(43537);
    EXPECT_EQ(commands.runs, 2);
    Click(ZVClassicBar::kEscape);
    EXPECT_EQ(Button(43537).text(), "1  Draw");
    EXPECT_FALSE(Button(ZVClassicBar::kEscape).isVisible());
}

TEST_F(ZVClassicBarWindowTest, WhileACommandWaitsTheSideMenuShowsAndAnswersItsMenu) {
    frame->SetClassicMode(true);
    Turn();
    QStringList shown;
    bool highlighted = false;
    commands.whileWaiting = [&] {
        QApplication::processEvents();
        // Goes one past the three captions, so the hidden fourth button contributes the empty
        // string at the end of the list.
        for (unsigned id = 43537; id <= 43540; ++id)
            shown << (Button(id).isVisible() ? Button(id).text() : QString());
        highlighted = Button(43538).isDown();
        Shot(*frame, "classic_side_menu_waiting.png");
        // The third button: 43539 - 43537 + 1 = 3, the event the nested loop must return. Without
        // this click nothing here would end the wait.
        QTest::mouseClick(&Button(43539), Qt::LeftButton);
    };
    Run(*frame, kWaiting);
    ASSERT_EQ(commands.ended.size(), 1u);
    EXPECT_EQ(commands.ended[0], 3);
    EXPECT_EQ(shown, (QStringList{"1  Line", "2  Arc", "3  Circle", ""}));
    EXPECT_TRUE(highlighted);
    // Back at idle the tree is shown again.
    Turn();
    EXPECT_EQ(Button(43537).text(), "1  Draw");
}

TEST_F(ZVClassicBarWindowTest, DockedAtTheTopTheButtonsStandInARow) {
    frame->SetClassicMode(true);
    Turn();
    QPushButton& first = Button(43537);
    QPushButton& second = Button(43538);
    // Stacked while docked at the left. The same two button objects are measured again after the
    // move, so the bar has to keep them.
    EXPECT_GT(second.y(), first.y());
    frame->addDockWidget(Qt::TopDockWidgetArea, &Bar());
    Turn();
    EXPECT_TRUE(Bar().IsHorizontal());
    EXPECT_EQ(second.y(), first.y());
    EXPECT_GT(second.x(), first.x());
}

}  // namespace

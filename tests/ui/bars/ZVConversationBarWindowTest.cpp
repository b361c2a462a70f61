// The conversation bar in the main window on a real display: what it shows of the state, the events
// its buttons post to a waiting command, typing into the state, the keyboard mode while a field has
// the focus, and a floating bar the user hid coming up for a prompt and going again at idle.
#include "tests/support/ZVQtTestApp.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string_view>

namespace {

constexpr unsigned kWaitingCommand = 41001;

// A command that shows what `prepare` sets up in the bar and waits for one event, as a prompt does.
class WaitingCommand : public ZVController {
public:
    explicit WaitingCommand(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
    ~WaitingCommand() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kWaitingCommand) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        if (prepare) prepare();
        if (whileWaiting) QTimer::singleShot(0, whileWaiting);
        ended.push_back(core_.MessageLoop(false, false, false, 0, false));
        return true;
    }
    std::function<void()> prepare;
    std::function<void()> whileWaiting;
    std::vector<int> ended;

private:
    ZVMainFrameCore& core_;
};

class ZVConversationBarWindowTest : public ZVFrameFixture {
protected:
    ZVConversationBarWindowTest() {
        frame->show();
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame.get());
    }
    ZVConversationBar& Bar() { return *frame->ConvBarWidget(); }
    ZVMainFrameCore& Core() { return frame->Core(); }
    // Runs the waiting command with `prepare`, then `act` while it waits; the event that ended it.
    int RunWaiting(std::function<void()> prepare, std::function<void()> act) {
        command.prepare = std::move(prepare);
        command.whileWaiting = std::move(act);
        command.ended.clear();
        Run(*frame, kWaitingCommand);
        return command.ended.size() == 1 ? command.ended[0] : -1;
    }

    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    WaitingCommand command{frame->Core()};
};

TEST_F(ZVConversationBarWindowTest, ShowsPromptCaptionsHighlightAndTheFieldsOfTheMasks) {
    ZVMainFrameCore& core = Core();
    core.SetPrompt("Length");
    core.SetSecondary("in millimetres");
    core.SetMenuText("Metric|  |Imperial", 0x1807);
    core.MenuHighlight(3);
    core.SetEditPrompts("X", "Y", "");
    QApplication::processEvents();

    ZVConversationBar& bar = Bar();
    EXPECT_EQ(bar.Prompt()->text(), "Length/in millimetres");
    EXPECT_TRUE(bar.Button(43537)->isVisible());
    EXPECT_EQ(bar.Button(43537)->text(), "Metric");
    EXPECT_FALSE(bar.Button(43538)->isVisible()) << "a blank caption hides its button";
    EXPECT_TRUE(bar.Button(43539)->isVisible());
    EXPECT_EQ(bar.Button(43539)->text(), "Imperial");
    EXPECT_TRUE(bar.Button(43539)->isDown()) << "the highlighted button is drawn pressed";
    EXPECT_FALSE(bar.Button(43537)->isDown());
    for (unsigned id = 43540; id <= 43547; ++id) EXPECT_FALSE(bar.Button(id)->isVisible()) << id;
    for (unsigned id : {ZVConversationBar::kAccept, ZVConversationBar::kBackUp, ZVConversationBar::kEscape})
        EXPECT_TRUE(bar.Button(id)->isVisible()) << id;
    EXPECT_FALSE(bar.Field(0)->isVisible());
    EXPECT_TRUE(bar.Field(1)->isVisible());
    EXPECT_TRUE(bar.Field(2)->isVisible());
    EXPECT_FALSE(bar.Field(3)->isVisible()) << "no label, no field";
    EXPECT_EQ(bar.FieldLabel(1)->text(), "X");
    EXPECT_TRUE(bar.FieldLabel(2)->isVisible());
    EXPECT_FALSE(bar.FieldLabel(3)->isVisible());

    // A new prompt empties the secondary text and hides the fields; the menu stays.
    core.SetPrompt("Count");
    EXPECT_EQ(bar.Prompt()->text(), "Count");
    EXPECT_FALSE(bar.Field(1)->isVisible());
    EXPECT_TRUE(bar.Button(43537)->isVisible());

    // Pushed and popped, the state and the controls come back.
    core.PushState();
    core.SetMenuText("", 0);
    core.SetEditValue("abc");
    EXPECT_FALSE(bar.Button(43537)->isVisible());
    EXPECT_FALSE(bar.Button(ZVConversationBar::kBackUp)->isVisible());
    EXPECT_TRUE(bar.Field(0)->isVisible());
    EXPECT_TRUE(bar.Button(ZVConversationBar::kAccept)->isVisible()) << "a field is answered with accept";
    core.PopState();
    EXPECT_TRUE(bar.Button(43537)->isVisible());
    EXPECT_FALSE(bar.Field(0)->isVisible());

    // At idle, with no command waiting, the bar is emptied.
    core.OnIdle();
    EXPECT_EQ(bar.Prompt()->text(), "");
    EXPECT_FALSE(bar.Button(43537)->isVisible());
    EXPECT_FALSE(bar.Button(ZVConversationBar::kAccept)->isVisible());
}

TEST_F(ZVConversationBarWindowTest, ClicksPostTheirEventsToTheWaitingCommand) {
    const auto menu = [this] { Core().SetMenuText("One|Two|Three", 0x1807); };
    const struct {
        unsigned id;
        int event;
    } cases[] = {{43537, 1},
                 {43539, 3},
                 {ZVConversationBar::kAccept, EvAccept},
                 {ZVConversationBar::kBackUp, EvBackup},
                 {ZVConversationBar::kEscape, EvEscape}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RunWaiting(menu, [&] { QTest::mouseClick(Bar().Button(c.id), Qt::LeftButton); }), c.event);
    }
    // Return in the field answers as accept does, with the typed text in the state.
    std::string typed;
    EXPECT_EQ(RunWaiting([this] { Core().SetEditValue("x"); },
                         [&] {
                             QLineEdit* field = Bar().Field(0);
                             field->clear();
                             QTest::keyClicks(field, "2*3");
                             typed = Bar().State().fieldTexts[0];
                             QTest::keyClick(field, Qt::Key_Return);
                         }),
              EvAccept);
    EXPECT_EQ(typed, "2*3");
}

// With the keys the program starts with, Esc and Enter typed in the view answer the waiting prompt
// as the bar's Escape and Accept buttons do.
TEST_F(ZVConversationBarWindowTest, EscAndEnterInTheViewAnswerTheWaitingPrompt) {
    frame->LoadKeymap(dir / "none.kbd", false);
    const auto menu = [this] { Core().SetMenuText("One|Two", 0x1803); };
    const struct {
        Qt::Key key;
        int event;
    } cases[] = {{Qt::Key_Escape, EvEscape}, {Qt::Key_Return, EvAccept}, {Qt::Key_Enter, EvAccept}};
    // A key that reaches nothing would leave the prompt waiting: the bar's Back Up ends it then.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout,
                     [this] { (void)Core().ConvBar().OnButton(ZVConversationBar::kBackUp); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RunWaiting(menu,
                             [&] {
                                 frame->MdiArea()->setFocus();
                                 QTest::keyClick(
                                     frame->MdiArea(), c.key,
                                     c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                                 rescue.start(3000);
                             }),
                  c.event);
        rescue.stop();
    }
}

TEST_F(ZVConversationBarWindowTest, AFieldWithTheFocusHoldsTheKeyboardAndGivesBackTheModeItFound) {
    ZVMainFrameCore& core = Core();
    core.SetEditPrompts("X", "Y", "Z");
    // Print preview holds the keyboard: a field takes it while it has the focus, then gives it back.
    (void)core.SetAccelState(ZVS::AccelPreview);
    Bar().Field(1)->setFocus();
    ASSERT_TRUE(ZVWaitFor([&] { return Bar().Field(1)->hasFocus(); }));
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    Bar().Field(2)->setFocus();  // from field to field: still the field's
    ASSERT_TRUE(ZVWaitFor([&] { return Bar().Field(2)->hasFocus(); }));
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    frame->MdiArea()->setFocus();
    ASSERT_TRUE(ZVWaitFor([&] { return frame->MdiArea()->hasFocus(); }));
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelPreview);

    // A prompt's focus request lands in its field, its text selected.
    (void)core.SetAccelState(ZVS::AccelNone);
    core.SetEditValue("12.5");
    core.SetConvBarFocus(0);
    ASSERT_TRUE(ZVWaitFor([&] { return Bar().Field(0)->hasFocus(); }));
    EXPECT_EQ(Bar().Field(0)->selectedText(), "12.5");
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    core.OnIdle();  // the field goes with the reset, and the keyboard with it
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelNone);
}

TEST_F(ZVConversationBarWindowTest, AFloatingBarTheUserHidComesUpForAPromptAndGoesAtIdle) {
    ZVConversationBar& bar = Bar();
    bar.setFloating(true);
    bar.hide();  // the user closed it
    ASSERT_TRUE(ZVWaitFor([&] { return !bar.isVisible(); }));

    Core().SetPrompt("Count");
    EXPECT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.ShownForInput());
    Core().OnIdle();
    EXPECT_FALSE(bar.isVisible()) << "hidden again once nothing waits";

    // A docked bar the user hid comes up for a prompt and stays.
    bar.setFloating(false);
    bar.hide();
    Core().SetPrompt("Length");
    EXPECT_TRUE(bar.isVisible());
    Core().OnIdle();
    EXPECT_TRUE(bar.isVisible()) << "a docked bar stays";
}

TEST_F(ZVConversationBarWindowTest, ClassicModeTakesTheButtonRowAndMovesTheFieldsUp) {
    ZVMainFrameCore& core = Core();
    core.SetMenuText("One|Two", 0x1803);
    Bar().SetEditValue(2.5);
    QApplication::processEvents();
    const int fieldY = Bar().Field(0)->mapTo(&Bar(), QPoint()).y();
    core.SetClassicMode(true);
    QApplication::processEvents();
    for (unsigned id = ZVConversationBar::kFirstMenu; id <= ZVConversationBar::kEscape; ++id)
        EXPECT_FALSE(Bar().Button(id)->isVisible()) << id;
    EXPECT_TRUE(Bar().Field(0)->isVisible());
    EXPECT_LT(Bar().Field(0)->mapTo(&Bar(), QPoint()).y(), fieldY);
    core.SetClassicMode(false);
    QApplication::processEvents();
    EXPECT_TRUE(Bar().Button(43537)->isVisible());
    EXPECT_EQ(Bar().Field(0)->mapTo(&Bar(), QPoint()).y(), fieldY);
}

// A failure inside a click is the frame's to report: it never reaches Qt's event dispatch.
TEST_F(ZVConversationBarWindowTest, AFailureInAClickIsReportedAndPostsNothing) {
    const ZVFieldReader kept = ZVBasicConvBar::FieldReader();
    ZVBasicConvBar::SetFieldReader(
        [](std::string_view) -> ZVFieldRead { throw std::runtime_error("broken"); });
    Bar().SetEditValue(2.5);
    QTest::keyClicks(Bar().Field(0), "7");
    boxes->Clear();
    QTest::mouseClick(Bar().Button(ZVConversationBar::kAccept), Qt::LeftButton);
    ZVBasicConvBar::SetFieldReader(kept);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_TRUE(Core().Queue().Empty()) << "no accept was posted";
}

TEST_F(ZVConversationBarWindowTest, ScreenshotOfAPromptWithMenuAndFields) {
    ZVMainFrameCore& core = Core();
    core.SetPrompt("Give the hole's centre");
    core.SetSecondary("or pick a method");
    core.SetMenuText("Cursor|Point|End|Centre|Intersect", 0x181F);
    core.MenuHighlight(1);
    core.SetEditPrompts("X", "Y", "Z");
    QTest::qWait(200);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    const QString path = QStringLiteral(ZV_TEST_SCREENSHOTS) + "/conversation-bar.png";
    EXPECT_TRUE(frame->grab().save(path));
}

}  // namespace

// The program's message box on Qt's offscreen platform, driven without a modal loop: shown, then
// answered with keys, clicks and the window's close as a user would.
#include "dialog/framework/ZVMessageBox.h"
#include "dialog/dialogs/ZVStringDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Shows message boxes without blocking, sends each a key, a click or a call, and reads the answer
// once the box has hidden itself. Captions and numbered messages come from the catalogue in
// host.texts, which has to be in place before a box is made, and sounds are recorded in
// host.beeps. Closing a box can also write its corner to the settings; later boxes and the text
// entry dialog open from there, so the order of steps matters in the position test. One test runs
// the real modal loop, to check the beep.
class ZVMessageBoxTest : public ZVHeadlessFixture {
protected:
    ZVMessageBoxTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
        // failed load is recorded and the test still runs.
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }

    // A box made and shown, left open for the test to answer.
    static std::unique_ptr<ZVMessageBox> Open(const std::string& text, unsigned type) {
        // The caller owns the box, so it can still be asked for its result after it has closed. A
        // failed wait is only recorded, as a function that returns a value cannot use ASSERT.
        auto box = std::make_unique<ZVMessageBox>(text, type);
        box->show();
        EXPECT_TRUE(ZVWaitFor([&] { return box->isVisible(); }));
        return box;
    }
    // For boxes the test builds itself, such as those that need their buttons added before they
    // are shown.
    static void Show(ZVMessageBox& box) {
        box.show();
        EXPECT_TRUE(ZVWaitFor([&] { return box.isVisible(); }));
    }

    // Accept and Reject: OK and Cancel pressed from outside the box (the frame's mouse buttons).
    enum class Act {
        // Return sent to whichever control has the focus, unlike the EnterOn acts, which move the
        // focus first.
        Enter,
        Escape,
        Close,
        EnterOnButton,
        EnterOnText,
        EnterOnCheckBox,
        Click,
        Accept,
        Reject
    };
    // Does `act` (on button `id` where it names one); the box's answer, or -1 while it stays open.
    static int Answer(ZVMessageBox& box, Act act, int id = 0) {
        QWidget* target = &box;
        switch (act) {
            case Act::EnterOnButton:
                target = box.Button(id);
                break;
            case Act::EnterOnText:
                target = box.TextControl();
                break;
            case Act::EnterOnCheckBox:
                target = box.CheckBox();
                break;
            default:
                // Keys go to the focused control as they would from a keyboard, or to the box
                // itself when nothing in it has the focus.
                if (box.focusWidget() != nullptr) target = box.focusWidget();
        }
        if (target == nullptr) return -100;
        // The focus decides what Enter means: on a button it presses that button, on the text or
        // the check box it presses the default.
        if (target != &box) target->setFocus(Qt::OtherFocusReason);
        switch (act) {
            case Act::Escape:
                QTest::keyClick(target, Qt::Key_Escape);
                break;
            case Act::Close:
                box.close();
                break;
            case Act::Accept:
                box.accept();
                break;
            case Act::Reject:
                box.reject();
                break;
            case Act::Click:
                if (box.Button(id) == nullptr) return -100;
                QTest::mouseClick(box.Button(id), Qt::LeftButton);
                break;
            default:
                QTest::keyClick(target, Qt::Key_Return);
        }
        // Lets events posted by the act run before the box's visibility is read.
        QCoreApplication::processEvents();
        return box.isVisible() ? -1 : box.result();
    }

    // Settings that were never written read as -1, so (-1, -1) means that no position has been
    // stored.
    static QPoint Stored() {
        return {ZVWinApp::GetSetting("Dialog", "MessageBoxX", -1),
                ZVWinApp::GetSetting("Dialog", "MessageBoxY", -1)};
    }
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(ZVMessageBoxTest, EnterEscapeClicksAndCloseAnswerByTheRulesOfEachSet) {
    struct Case {
        const char* what;
        unsigned type;
        Act act;
        int id;
        int answer;  // -1: the box stays open
    };
    // Three rules run through the rows. Without a cancel button, Escape, the window's close and
    // Reject leave the box open. A default the set does not have falls back to OK in OK/cancel but
    // to none in yes/no. Accept follows the default button, so OK from outside can answer Cancel.
    const Case cases[] = {
        {"OK alone: Escape answers OK, its cancel button", ZVMB::OK, Act::Escape, 0, ZVID::OK},
        {"OK alone: the close button answers OK", ZVMB::OK, Act::Close, 0, ZVID::OK},
        {"yes/no: Escape does nothing", ZVMB::YesNo, Act::Escape, 0, -1},
        {"yes/no: closing does nothing", ZVMB::YesNo, Act::Close, 0, -1},
        {"yes/no: Enter presses the first, the default", ZVMB::YesNo, Act::Enter, 0, ZVID::Yes},
        {"yes/no, second default", ZVMB::YesNo | ZVMB::DefButton2, Act::Enter, 0, ZVID::No},
        {"no default and no button focused: Enter does nothing", ZVMB::YesNo | ZVMB::DefButton3,
         Act::EnterOnText, 0, -1},
        {"Enter on the text presses the default", ZVMB::YesNo, Act::EnterOnText, 0, ZVID::Yes},
        {"Enter presses the focused button", ZVMB::YesNoCancel, Act::EnterOnButton, ZVID::No, ZVID::No},
        {"yes/no/cancel: Escape cancels", ZVMB::YesNoCancel, Act::Escape, 0, ZVID::Cancel},
        {"OK/cancel, second default", ZVMB::OKCancel | ZVMB::DefButton2, Act::Enter, 0, ZVID::Cancel},
        {"OK/cancel, third default keeps OK", ZVMB::OKCancel | ZVMB::DefButton3, Act::Enter, 0, ZVID::OK},
        {"a click on OK", ZVMB::OKCancel, Act::Click, ZVID::OK, ZVID::OK},
        {"a click on Cancel", ZVMB::OKCancel, Act::Click, ZVID::Cancel, ZVID::Cancel},
        {"abort/retry/ignore: no cancel button", ZVMB::AbortRetryIgnore, Act::Escape, 0, -1},
        {"a click on retry", ZVMB::AbortRetryIgnore, Act::Click, ZVID::Retry, ZVID::Retry},
        {"cancel/try again/continue", ZVMB::CancelTryContinue, Act::Click, ZVID::Continue, ZVID::Continue},
        {"no to all", ZVMB::YesAllNoAllCancel, Act::Click, ZVID::NoToAll, ZVID::NoToAll},
        {"yes to all", ZVMB::YesYesAllNo, Act::Click, ZVID::YesToAll, ZVID::YesToAll},
        {"the fourth button as default", ZVMB::YesAllNoNoAll | ZVMB::DefButton4, Act::Enter, 0,
         ZVID::NoToAll},
        {"OK from outside acts as Enter", ZVMB::OKCancel | ZVMB::DefButton2, Act::Accept, 0, ZVID::Cancel},
        {"OK from outside without a default does nothing", ZVMB::YesNo | ZVMB::DefButton3, Act::Accept, 0,
         -1},
        {"Cancel from outside", ZVMB::OKCancel, Act::Reject, 0, ZVID::Cancel},
        {"Cancel from outside without a cancel button", ZVMB::YesNo, Act::Reject, 0, -1},
        {"Enter on the check box presses the default", ZVMB::YesNo | ZVMB::DontAskAgain, Act::EnterOnCheckBox,
         0, ZVID::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new box, as an answered one is hidden. A box that is still open is
        // destroyed at the end of its turn.
        auto box = Open("Go on?", c.type);
        EXPECT_EQ(Answer(*box, c.act, c.id), c.answer);
    }
}

TEST_F(ZVMessageBoxTest, ButtonsCaptionsIconsAndTheCloseButtonFollowTheType) {
    auto box = Open("Replace the files?", ZVMB::YesAllNoAllCancel);
    QStringList captions;
    // Walks the box's own list for the order but reads the text from the real push buttons, so
    // both have to agree.
    for (const ZVMessageBox::BTNDATA& b : box->Buttons()) captions << box->Button(b.id)->text();
    EXPECT_EQ(captions, QStringList({"&Yes", "Yes to &All", "&No", "No to A&ll", "Cancel"}));
    EXPECT_TRUE(box->Button(ZVID::Yes)->isDefault());
    // The close button comes with a cancel button: this set has one, yes/no below does not.
    EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_NE(box->IconControl(), nullptr) << "types 10-15 ask: a question icon";
    EXPECT_EQ(box->BeepType(), 0x20);
    EXPECT_EQ(box->CheckBox(), nullptr);
    EXPECT_EQ(box->TextControl()->toPlainText(), "Replace the files?");
    EXPECT_TRUE(box->TextControl()->isReadOnly());

    auto yesNo = Open("Delete?", ZVMB::YesNo);
    EXPECT_FALSE(yesNo->windowFlags() & Qt::WindowCloseButtonHint) << "nothing for a close button to answer";

    auto plain = Open("Done.", ZVMB::OK);
    ASSERT_NE(plain->IconControl(), nullptr) << "type 0 without icon bits shows the exclamation";
    EXPECT_EQ(plain->BeepType(), 0x30);
    // Icon bits in the type replace the icon that its button set would get, and the sound changes
    // with them.
    auto error = Open("Failed.", ZVMB::OK | ZVMB::IconError);
    EXPECT_EQ(error->BeepType(), 0x10);
    // This set has no icon of its own, so there is neither an icon control nor a sound, which
    // BeepType reports as -1.
    auto bare = Open("Retry?", ZVMB::AbortRetryIgnore);
    EXPECT_EQ(bare->IconControl(), nullptr);
    EXPECT_EQ(bare->BeepType(), -1);
    bare->SetIcon({});  // no effect on a box already built, and no crash
}

TEST_F(ZVMessageBoxTest, RunningTheBoxBeepsWithItsIconsSound) {
    ZVMessageBox box("Done.", ZVMB::OK);
    // Queued beforehand because DoModal blocks; the timer fires once the modal loop is running and
    // closes the box from inside it.
    QTimer::singleShot(0, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(box.DoModal(), ZVID::OK);
    ZVMessageBox quiet("Retry?", ZVMB::RetryCancel);
    QTimer::singleShot(0, [&] { QTest::keyClick(&quiet, Qt::Key_Escape); });
    EXPECT_EQ(quiet.DoModal(), ZVID::Cancel);
    // The second box has no icon, yet its run is recorded too: its beep type of -1 arrives as the
    // unsigned value 0xFFFFFFFF.
    EXPECT_EQ(host.beeps, (std::vector<unsigned>{0x30, 0xFFFFFFFFu}));
}

TEST_F(ZVMessageBoxTest, ACallersOwnButtonsAnswerWithTheirIds) {
    const auto make = [] {
        auto box = std::make_unique<ZVMessageBox>("Which one?", ZVMB::OwnButtons9 | ZVMB::IconQuestion);
        // The two flags mark the default and the cancel button, so Enter has to answer 1, and
        // Escape and the window's close 2.
        box->AddButton(1, true, false, std::string("&First"));
        box->AddButton(2, false, true, std::string("&Second"));
        box->AddButton(5, false, false, 893u);  // a caption from the language texts
        return box;
    };
    // The expected id doubles as the button to click; Enter, Escape and Close ignore it.
    const std::pair<Act, int> acts[] = {{Act::Enter, 1}, {Act::Escape, 2}, {Act::Close, 2},
                                        {Act::Click, 5}, {Act::Click, 1},  {Act::Click, 2}};
    for (const auto& [act, want] : acts) {
        SCOPED_TRACE(want);
        auto box = make();
        Show(*box);
        EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint) << "a cancel button was given";
        EXPECT_NE(box->IconControl(), nullptr);
        EXPECT_EQ(Answer(*box, act, want), want);
    }
    auto box = make();
    // The caption number is already resolved to its text when the button is added, before the box
    // is shown.
    EXPECT_EQ(box->Buttons()[2].caption, "&No");
    box->RemoveAllButtons();
    EXPECT_TRUE(box->Buttons().empty());
    // Removing the buttons also clears the default and cancel ids, so neither can point at a
    // button that is gone.
    EXPECT_EQ(box->DefaultId(), -1);
    EXPECT_EQ(box->CancelId(), -1);
    // A default that names no button is none: Enter then does nothing.
    box->AddButton(7, false, false, std::string("Only"));
    box->AddButton(9, false, false, std::string("Other"));
    Show(*box);
    // Sent to the text on purpose: a focused button would take Enter even without a default.
    EXPECT_EQ(Answer(*box, Act::EnterOnText), -1);

    // A box of the caller's own set left without buttons still closes.
    auto empty = Open("Nothing to choose", ZVMB::OwnButtons);
    // A box left without buttons gets an OK button, which also serves as its cancel button, so
    // Escape can close it.
    ASSERT_NE(empty->Button(ZVID::OK), nullptr);
    EXPECT_EQ(Answer(*empty, Act::Escape), ZVID::OK);
}

TEST_F(ZVMessageBoxTest, TheTickedCheckBoxSetsBit31OfTheAnswer) {
    // Shown without a modal loop, as the control gallery shows it.
    auto box = Open("Delete the level?", ZVMB::YesNo | ZVMB::DontAskAgain);
    ASSERT_NE(box->CheckBox(), nullptr);
    EXPECT_TRUE(box->CheckBox()->isVisible());
    EXPECT_EQ(box->CheckBox()->text(), "Do not show this message again");
    EXPECT_LT(box->CheckBox()->geometry().bottom(), box->Button(ZVID::No)->geometry().top());
    box->CheckBox()->setChecked(true);
    // With the box ticked, No (7) comes back as 0x80000007, which is negative as an int, so the
    // values are compared unsigned. A caller has to mask the bit off before comparing ids.
    EXPECT_EQ(unsigned(Answer(*box, Act::Click, ZVID::No)), ZVMB::DontAskAgain | unsigned(ZVID::No));

    auto unticked = Open("Delete the level?", ZVMB::YesNo | ZVMB::DontAskAgain);
    EXPECT_EQ(Answer(*unticked, Act::Click, ZVID::No), ZVID::No);
}

TEST_F(ZVMessageBoxTest, AOneWordTextGivesABoxAsWideAsItsButtonRow) {
    auto box = Open("Done.", ZVMB::YesNo);
    const QRect yes = box->Button(ZVID::Yes)->geometry(), no = box->Button(ZVID::No)->geometry();
    const int margin = box->IconControl()->geometry().left();  // 10 dialog units
    EXPECT_EQ(yes.left(), margin);
    // QRect::right() is the last pixel inside, hence the extra 1: in a box 202 wide a button whose
    // right() is 186 leaves 202 - 186 - 1 = 15.
    EXPECT_EQ(box->width() - no.right() - 1, margin);
    EXPECT_LT(box->TextControl()->height(), 2 * QFontMetrics(box->font()).lineSpacing())
        << "the word shows on one line, without an empty one below";
    // Equal heights mean that the text is neither cut nor followed by spare room.
    EXPECT_EQ(box->TextControl()->document()->size().height(), box->TextControl()->height());

    // A longer text makes the box wider than its buttons, and wraps rather than running off.
    auto wide = Open(std::string(60, 'x') + std::string(" word", 300), ZVMB::YesNo);
    // The 60 letters form one word that cannot break at a space; the 300 short words after it give
    // the text places to wrap.
    EXPECT_GT(wide->width(), box->width());
    EXPECT_LE(wide->width(), Area().width());
    // A scroll bar whose maximum is 0 has nowhere to go.
    EXPECT_EQ(wide->TextControl()->verticalScrollBar()->maximum(), 0) << "the whole text shows";
}

TEST_F(ZVMessageBoxTest, AMegabyteOfTextOpensABoxThatFitsTheScreen) {
    std::string text;
    // Each line carries the length so far, so no two lines are the same; the loop stops at the
    // first line that reaches 1 MiB.
    while (text.size() < 1024 * 1024)
        text += "A long report line with words " + std::to_string(text.size()) + "\n";
    QElapsedTimer timer;
    timer.start();
    auto box = Open(text, ZVMB::OK | ZVMB::IconInformation);
    // The time is printed but not checked, since it depends on the machine.
    std::printf("a megabyte of text opened in %lld ms\n", static_cast<long long>(timer.elapsed()));
    const QRect area = Area();
    // The frame geometry includes the title bar and borders, so the window as a whole has to fit.
    EXPECT_LE(box->frameGeometry().width(), area.width());
    EXPECT_LE(box->frameGeometry().height(), area.height());
    EXPECT_GT(box->TextControl()->verticalScrollBar()->maximum(), 0) << "the rest scrolls";
    EXPECT_TRUE(box->Button(ZVID::OK)->geometry().bottom() < box->height());
    EXPECT_EQ(Answer(*box, Act::Enter), ZVID::OK);
}

TEST_F(ZVMessageBoxTest, TextsAreFilledWithTypedValuesAndAMissingTextShowsItsNumber) {
    ZVMessageBox box("", ZVMB::OK);
    // The text decides where values go, never how they are read.
    EXPECT_TRUE(box.FormatText(std::string("Copy %1 of %2: %s %d %n"), {"a%sb", 3}));
    // An inserted value is not scanned again, so its "%s" survives, and so do the printf codes of
    // the text itself.
    EXPECT_EQ(box.Text(), "Copy a%sb of 3: %s %d %n");
    // Values are taken by their number, not by their order in the sentence: here %1 is 3 and %2 is
    // 1, and the 1 is used twice.
    EXPECT_TRUE(box.FormatText(231u, {3, 1}));
    EXPECT_EQ(box.Text(), "Only 1 of the 3 dragged items can be dropped here. Drop those 1?");
    // A number without a text still succeeds, and the result has to carry both the number and the
    // value, so that a report shows what is missing.
    EXPECT_TRUE(box.FormatText(59999u, {42}));
    EXPECT_NE(box.Text().find("59999"), std::string::npos);
    EXPECT_NE(box.Text().find("42"), std::string::npos);
    Show(box);
    EXPECT_EQ(box.TextControl()->toPlainText().toStdString(), box.Text());
    EXPECT_GT(box.TextControl()->height(), 0);

    // Without the language texts the buttons still have words.
    host.texts.reset();
    // The catalogue is gone before this box is made, so its captions have to come from built-in
    // words.
    auto early = Open("Settings unreadable.", ZVMB::OKCancel);
    EXPECT_EQ(early->Button(ZVID::OK)->text(), "OK");
    EXPECT_EQ(early->Button(ZVID::Cancel)->text(), "Cancel");
}

TEST_F(ZVMessageBoxTest, ThePositionIsStoredOnlyAwayFromTheLeftAndTopEdgesAndSharedWithTheTextEntry) {
    auto first = Open("One", ZVMB::OK);
    // Nothing has been stored yet, so this is the centred place that the second box is compared
    // with.
    const QPoint centred = first->pos();
    first->move(0, 80);
    EXPECT_EQ(Answer(*first, Act::Enter), ZVID::OK);
    EXPECT_EQ(Stored(), QPoint(-1, -1)) << "a box at the left edge is not remembered";
    auto top = Open("Two", ZVMB::OK);
    // The first box stored nothing, so this one is centred again; the corners agree only while
    // both boxes come out the same size.
    EXPECT_EQ(top->pos(), centred);
    top->move(150, 0);
    EXPECT_EQ(Answer(*top, Act::Enter), ZVID::OK);
    EXPECT_EQ(Stored(), QPoint(-1, -1)) << "nor one at the top edge";

    auto moved = Open("Three", ZVMB::OK);
    moved->move(120, 90);
    // Escape stores the position just as Enter does, and (120, 90) lies away from both edges.
    EXPECT_EQ(Answer(*moved, Act::Escape), ZVID::OK);
    EXPECT_EQ(Stored(), moved->geometry().topLeft()) << "the corner inside the window's frame";
    EXPECT_EQ(Open("Four", ZVMB::YesNo)->pos(), QPoint(120, 90)) << "the next box opens there";

    // The text entry dialog opens where the box was, and the box follows where it is left.
    ZVStringDlg entry(std::string("Name"));
    entry.show();
    ASSERT_TRUE(ZVWaitFor([&] { return entry.isVisible(); }));
    // The text entry dialog reads the same pair of settings, so it opens at the box's place
    // without having been moved there.
    EXPECT_EQ(entry.pos(), QPoint(120, 90));
    entry.move(200, 150);
    // Accepting the dialog is what writes its corner, so the move has to come first.
    entry.accept();
    EXPECT_EQ(Stored(), entry.geometry().topLeft());
    EXPECT_EQ(Open("Five", ZVMB::OK)->pos(), QPoint(200, 150));

    // A stored place past the screen's corner is pulled inside it.
    ZVWinApp::PutSetting("Dialog", "MessageBoxX", 100000, -1);
    ZVWinApp::PutSetting("Dialog", "MessageBoxY", -100000, -1);
    auto pulled = Open("Six", ZVMB::OK);
    // right() is the last pixel inside the area, so adding 1 gives its edge. On an area 800 wide
    // starting at 0, a box 200 wide lands at 799 + 1 - 200 - 10 = 590, and its top 10 below the
    // area's.
    EXPECT_EQ(pulled->pos(),
              QPoint(Area().right() + 1 - pulled->frameGeometry().width() - 10, Area().top() + 10));
}

}  // namespace

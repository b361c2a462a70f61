// Keys of the keyboard map as the main window matches them: a bound key queues its command as an
// accelerator (step 1), a key the keyboard blocking keeps goes to the focused field, and the menus
// show the keys in their texts.
#include "app/frame/ZVWinKeys.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVCustomizeDlg.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <fstream>

namespace {

class ZVAcceleratorTest : public ZVFrameFixture {
protected:
    ZVAcceleratorTest() {
        std::ofstream keymap(dir / "keys.kbd");
        keymap << "0x09 0x0041 0xAA31 Ctrl+A                   Lock Bars\n"  // 43569
               << "garbage line\n"
               << "0x01 0x0051 0xAAD2 Q                        Part Tree\n";  // 43730
        keymap.close();
        frame->LoadKeymap(dir / "keys.kbd");
        frame->show();
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame.get());
    }
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
};

TEST_F(ZVAcceleratorTest, BoundKeyQueuesItsCommandAsAnAccelerator) {
    ZVRecordingController seen(frame->Core());
    QTest::keyClick(frame->MdiArea(), Qt::Key_Q);
    Turn();
    ASSERT_FALSE(seen.seen.empty());
    EXPECT_EQ(seen.seen.front(), (std::pair<unsigned, int>{43730, 1}));
    EXPECT_FALSE(frame->DockingWindow()->isVisible());
    EXPECT_EQ(frame->Core().GetLastKeyDown(), 0x51u);
}

TEST_F(ZVAcceleratorTest, KeyKeptForTheFocusedFieldIsTypedThere) {
    ZVRecordingController seen(frame->Core());
    frame->Core().SetEditValue("");
    QLineEdit* field = frame->ConvBarWidget()->Field(0);
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frame->Core().GetAccelState(), ZVS::AccelEditField);
    QTest::keyClick(field, Qt::Key_Q);
    Turn();
    EXPECT_TRUE(seen.seen.empty()) << "a plain key in an edit field is the field's";
    EXPECT_EQ(field->text(), "q");
    EXPECT_TRUE(frame->DockingWindow()->isVisible());
}

TEST_F(ZVAcceleratorTest, MenusShowTheKeysAndTheToggleKeyIsBound) {
    EXPECT_EQ(frame->MenuAction(43730)->text(), "&Part Tree\tQ");
    EXPECT_EQ(frame->MenuAction(43569)->text(), "&Lock Bars\tCtrl+A");
    EXPECT_EQ(frame->Shortcuts().Find(ZVWinKeys::kVirtKey, 0x09), 43536) << "Tab toggles the selection";
    frame->Shortcuts().Assign(ZVWinKeys::kVirtKey, 0x51, 0);
    frame->BuildAccelerators();
    EXPECT_EQ(frame->MenuAction(43730)->text(), "&Part Tree");
}

}  // namespace

namespace {

// Without a keymap file of its own the window has the default keys, and its menus show them.
TEST_F(ZVFrameFixture, MenusShowTheDefaultKeys) {
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    frame->LoadKeymap(dir / "none.kbd", false);
    EXPECT_EQ(frame->MenuAction(57601)->text(), "&Open...\tCtrl+O");
    EXPECT_EQ(frame->MenuAction(57603)->text(), "&Save\tCtrl+S");
    EXPECT_EQ(frame->MenuAction(57600)->text(), "&New\tCtrl+N");
    EXPECT_EQ(frame->MenuAction(57670)->text(), "&Help\tF1");
    EXPECT_EQ(frame->Shortcuts().Find(ZVWinKeys::kVirtKey, 0x1B), 43550);
    EXPECT_EQ(frame->Shortcuts().Find(ZVWinKeys::kVirtKey, 0x09), 43536) << "Tab toggles the selection";

    // The customize page shows the keys of Escape and Accept.
    ZVCustomizeDlg page(*frame);
    for (const auto& [id, key] : {std::pair<unsigned, QString>{43550, "Esc"}, {43548, "Enter"}}) {
        page.SetCurrentCommand(id);
        ASSERT_GE(page.Assignments()->count(), 1) << id;
        EXPECT_EQ(page.Assignments()->item(0)->text(), key) << id;
    }
}

}  // namespace

namespace {

// Enter and Esc typed into a text field of a bar or a pane stay with the field; in the conversation
// bar's fields they answer the prompt as they do in the views.
TEST_F(ZVFrameFixture, AFieldKeepsItsEnterAndEscapeButTheConversationBarsAnswer) {
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    frame->LoadKeymap(dir / "none.kbd", false);
    auto* field = new QLineEdit(frame->SettingsBar()->widget());
    frame->SettingsBar()->show();
    frame->show();
    frame->activateWindow();
    (void)QTest::qWaitForWindowActive(frame.get());
    ZVRecordingController seen(frame->Core());
    field->setFocus();
    QApplication::processEvents();
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    Turn();
    EXPECT_EQ(returns, 1) << "the field has its Enter";
    EXPECT_TRUE(seen.seen.empty()) << "neither key became a command";

    frame->Core().SetEditValue("");
    QLineEdit* bar = frame->ConvBarWidget()->Field(0);
    bar->setFocus();
    QApplication::processEvents();
    QTest::keyClick(bar, Qt::Key_Escape);
    Turn();
    ASSERT_FALSE(seen.seen.empty());
    EXPECT_EQ(seen.seen.front().first, 43550u) << "Esc in the conversation bar leaves the command";
}

}  // namespace

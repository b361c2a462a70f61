// The customize sheet's keys and mouse buttons: what a key or button does now, assigning and
// removing them, and what OK and Cancel leave in the frame and the settings.
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVCustomizeDlg.h"
#include "ui/bars/ZVCustomizeSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <sstream>

namespace {

// Works the customize sheet through its own widgets and compares the dialog's working copy, the
// frame and what was written out. Each test opens the sheet in an inner block, picks a command,
// chooses a key or mouse button, assigns or removes it and presses OK or Cancel; the final checks
// run after the block has destroyed the sheet. Edits stay in the dialog until OK, so the frame's
// own maps serve as the measure of before and after.
class ZVCustomizeDlgTest : public ZVFrameFixture {
protected:
    ZVCustomizeDlgTest() {
        (void)ZVWinApp::SetKeymapFilename(dir / "keys.kbd");
        EXPECT_EQ(ZVWinApp::GetKeymapFilename(), std::string(dir / "keys.kbd"));
        // Made here and not in a member initializer, which would run before this body and so
        // before the keymap file name is set.
        frame = MakeFrame();
    }

    // Clicks the real button, so the box sends its signals as it would for a user. The sheet must
    // have a box with that button, as neither pointer is checked.
    static void Press(ZVCustomizeSheet& sheet, QDialogButtonBox::StandardButton which) {
        sheet.findChild<QDialogButtonBox*>()->button(which)->click();
    }

    std::unique_ptr<ZVMainFrame> frame;
};

TEST_F(ZVCustomizeDlgTest, CtrlWithTheMiddleButtonStoresMouseKey24) {
    constexpr unsigned kTree = 43730;
    {
        ZVCustomizeSheet sheet(*frame);
        ZVCustomizeDlg& keys = *sheet.Keys();
        keys.SetCurrentCommand(kTree);
        // isVisibleTo asks whether the text would show if the dialog did. The sheet is not shown
        // in this test, so isVisible would be false in any case.
        EXPECT_FALSE(keys.CurrentText()->isVisibleTo(&keys)) << "no key or button chosen yet";
        EXPECT_FALSE(keys.AssignButton()->isEnabled());

        keys.MouseChoice(0)->setChecked(true);  // the middle button
        keys.CtrlCheck()->setChecked(true);
        EXPECT_TRUE(keys.CurrentText()->isVisibleTo(&keys));
        EXPECT_EQ(keys.CurrentText()->text(), "Not assigned");
        keys.AssignButton()->click();
        EXPECT_EQ(keys.MouseMap().at(24), kTree);
        ASSERT_EQ(keys.Assignments()->count(), 1);
        EXPECT_EQ(keys.Assignments()->item(0)->text(), "Ctrl+Middle Button");
        EXPECT_EQ(keys.CurrentText()->text(), "Show or hide the part tree");
        EXPECT_EQ(frame->Core().RightClickFlag(), false);
        // The frame's map is read while the sheet still holds the new assignment, to prove that
        // the two are separate until OK.
        ZVMainFrameCore::MouseMap before;
        frame->Core().GetMouseMap(before);
        EXPECT_EQ(before.count(24), 0u) << "nothing reaches the frame before OK";
        Press(sheet, QDialogButtonBox::Ok);
    }
    ZVMainFrameCore::MouseMap map;
    frame->Core().GetMouseMap(map);
    EXPECT_EQ(map.at(24), kTree);
    EXPECT_EQ(map.at(2), 43548u) << "the defaults stay";
    const auto bytes = host.settings->GetBytes("Misc", "MouseMap");
    // The bytes are dereferenced below, so a missing entry has to end the test here.
    ASSERT_TRUE(bytes);
    bool found = false;
    // The setting is a run of 8-byte records, a 4-byte key and a 4-byte command id, low byte
    // first. The id 43730 is 0xAAD2, stored as D2 AA 00 00. The bound i + 8 keeps a short tail
    // from being read, and the cast on the top byte keeps the shift by 24 out of signed int.
    for (std::size_t i = 0; i + 8 <= bytes->size(); i += 8) {
        const unsigned key =
            (*bytes)[i] | (*bytes)[i + 1] << 8 | (*bytes)[i + 2] << 16 | unsigned((*bytes)[i + 3]) << 24;
        const unsigned id =
            (*bytes)[i + 4] | (*bytes)[i + 5] << 8 | (*bytes)[i + 6] << 16 | unsigned((*bytes)[i + 7]) << 24;
        if (key == 24) found = id == kTree;
    }
    EXPECT_TRUE(found) << "\"MouseMap\" holds the pair (24, 43730)";
}

TEST_F(ZVCustomizeDlgTest, KeysAreAssignedRemovedAndWrittenOnOk) {
    constexpr unsigned kTree = 43730;
    {
        ZVCustomizeSheet sheet(*frame);
        ZVCustomizeDlg& keys = *sheet.Keys();
        keys.SetCurrentCommand(kTree);
        // Keys that cannot be assigned leave the field empty.
        keys.HotKey()->setKeySequence(QKeySequence(Qt::Key_Pause));
        EXPECT_TRUE(keys.HotKey()->keySequence().isEmpty());
        EXPECT_FALSE(keys.AssignButton()->isEnabled());

        keys.HotKey()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_K));
        EXPECT_EQ(keys.CurrentText()->text(), "Not assigned");
        keys.AssignButton()->click();
        EXPECT_TRUE(keys.HotKey()->keySequence().isEmpty()) << "assigning clears the field";
        keys.HotKey()->setKeySequence(QKeySequence(Qt::SHIFT | Qt::Key_F7));
        keys.AssignButton()->click();
        ASSERT_EQ(keys.Assignments()->count(), 2);
        EXPECT_EQ(keys.Assignments()->item(0)->text(), "Ctrl+K");
        EXPECT_EQ(keys.Assignments()->item(1)->text(), "Shift+F7");
        // Remove acts on the selected row; row 1 is Shift+F7, so Ctrl+K is the one left.
        keys.Assignments()->setCurrentRow(1);
        keys.RemoveButton()->click();
        ASSERT_EQ(keys.Assignments()->count(), 1);

        // A bound key tells what it does now: the mouse map's Ctrl+right is menu button 11.
        keys.MouseChoice(1)->setChecked(true);
        keys.CtrlCheck()->setChecked(true);
        EXPECT_EQ(keys.CurrentText()->text(), "Choose menu item 11");
        Press(sheet, QDialogButtonBox::Ok);
    }
    // Ctrl+K is looked up as 0x09 with 0x4B and Shift+F7 as 0x05 with 0x76. A result of 0 means
    // the key is bound to nothing, so the removed key did not reach the frame.
    EXPECT_EQ(frame->Shortcuts().Find(0x09, 0x4B), kTree);
    EXPECT_EQ(frame->Shortcuts().Find(0x05, 0x76), 0);
    EXPECT_TRUE(frame->MenuAction(kTree)->text().endsWith("\tCtrl+K"));
    std::ifstream file(dir / "keys.kbd");
    std::stringstream text;
    text << file.rdbuf();
    // The line repeats the numbers of the lookup above, with 0xAAD2 for 43730. rfind from position
    // 0 can match only at the very start, so this is a prefix test and later lines may hold
    // anything.
    EXPECT_EQ(text.str().rfind("0x09 0x004B 0xAAD2 Ctrl+K", 0), 0u) << text.str();
}

TEST_F(ZVCustomizeDlgTest, CancelLeavesTheFrameAsItWas) {
    ZVMainFrameCore::MouseMap before;
    frame->Core().GetMouseMap(before);
    {
        ZVCustomizeSheet sheet(*frame);
        ZVCustomizeDlg& keys = *sheet.Keys();
        // A command picked in the command list is the current one.
        sheet.GroupList()->setCurrentRow(sheet.GroupList()->count() - 1);
        // Row 11 of the last group must be 43548, the command the default mouse map gives to the
        // right button, so there is an existing assignment to remove.
        sheet.CommandList()->setCurrentRow(11);
        EXPECT_EQ(keys.CurrentCommand(), 43548u);
        ASSERT_EQ(keys.Assignments()->count(), 1);
        EXPECT_EQ(keys.Assignments()->item(0)->text(), "Right Button");
        keys.RemoveButton()->click();
        keys.HotKey()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_J));
        keys.AssignButton()->click();
        // Both kinds of edit are pending here, a default mouse button removed and a key added, so
        // Cancel has something of each to discard.
        EXPECT_TRUE(keys.Modified());
        Press(sheet, QDialogButtonBox::Cancel);
    }
    ZVMainFrameCore::MouseMap after;
    frame->Core().GetMouseMap(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(frame->Shortcuts().Find(0x09, 0x4A), 0);
    // The file is absent altogether, so neither making the frame nor cancelling the sheet wrote
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir / "keys.kbd"));
}

}  // namespace

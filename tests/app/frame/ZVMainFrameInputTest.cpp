// The mouse map, the keyboard blocking and the keymap file.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <fstream>

namespace {
// Checks how the main frame turns mouse buttons and keys into commands, and how its mouse map and
// keymap files survive being saved and read again. Frame tests either call the core directly or
// queue a script with WhenWaiting and then run MessageLoop, since several answers differ while a
// prompt waits. Persistence tests write through one object and read through a fresh one, so only
// stored settings or files can carry the result. The settings and the fixture's message boxes are
// shared within a test, so the order of its steps matters. The mouse constants are bit flags that
// may be combined, such as 2 | 8 = 10 for Ctrl with the right button.
constexpr unsigned kAccept = 43548, kBackup = 43549, kMenu11 = 43547;
constexpr unsigned kRight = 2, kMiddle = 16, kShift = 4, kCtrl = 8;

class ZVMainFrameInput : public ZVHeadlessFixture {
protected:
    // Reads the raw setting rather than asking a frame, so the tests can check the byte layout
    // itself.
    std::vector<unsigned char> StoredMouseMap() {
        std::vector<unsigned char> bytes;
        ZVWinApp::GetSetting("Misc", "MouseMap", bytes);
        return bytes;
    }
    // A newly built frame stands for the next start of the program: it knows nothing of an earlier
    // SetMouseMap, so the map it returns must come from the stored setting.
    ZVMainFrameCore::MouseMap MapAfterRestart() {
        ZVHeadlessFrame again;
        ZVMainFrameCore::MouseMap map;
        again.Core().GetMouseMap(map);
        return map;
    }
};
}  // namespace

TEST_F(ZVMainFrameInput, RightClickPostsAcceptAndDecidesTheContextMenu) {
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    // No prompt waits: accept is posted, but the right button still opens the context menu.
    EXPECT_EQ(core.PreTranslateMouse(kRight, ZVMainFrameCore::MouseTarget::Other), kAccept);
    // Asked straight after the click, because the answer depends on what the last right click did:
    // true here, false once a click has answered a prompt.
    EXPECT_TRUE(core.OnContextMenu(false, false));
    // Removes the accept posted above, which no loop has taken. Left in place, it would fail the
    // empty-queue check below.
    core.DrainQueue();
    // A right click in a tree or an edit field is that control's.
    EXPECT_EQ(core.PreTranslateMouse(kRight, ZVMainFrameCore::MouseTarget::TreeOrEdit), 0u);
    EXPECT_TRUE(core.Queue().Empty());
    // While a prompt waits the click accepts it and no context menu shows.
    bool menu = true;
    // The script runs only once MessageLoop is waiting, so it must be registered before the loop
    // starts. The menu flag begins as true, so finding it false also proves that the script ran.
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        EXPECT_EQ(f.PreTranslateMouse(kRight, ZVMainFrameCore::MouseTarget::Other), kAccept);
        menu = f.OnContextMenu(false, false);
    });
    // The mask holds one bit per button. The eleven menu labels further down take 0x7FF, the low
    // eleven bits; 0x800 is the next bit, set before an accept is expected, and 0x1000 the one
    // after, set before a back-up.
    core.ShowButtons(0x800);
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvAccept);
    EXPECT_FALSE(menu);
    // Ctrl with the right button presses the eleventh menu button.
    core.SetMenuText("a|b|c|d|e|f|g|h|i|j|k", 0x7FF);
    frame.WhenWaiting(
        [](ZVMainFrameCore& f) { f.PreTranslateMouse(kRight | kCtrl, ZVMainFrameCore::MouseTarget::Other); });
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvMenu11);
    // The middle button backs up and leaves the right-click flag alone.
    core.ShowButtons(0x1000);
    frame.WhenWaiting(
        [](ZVMainFrameCore& f) { f.PreTranslateMouse(kMiddle, ZVMainFrameCore::MouseTarget::Other); });
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvBackup);
    EXPECT_EQ(kMenu11, 43547u);
}

TEST_F(ZVMainFrameInput, ModalDialogsArePressedByMouseButtons) {
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    struct Case {
        unsigned key;
        int button;
    };
    // The flags are compared as a whole, not bit by bit: right alone (2) gives button 1, but right
    // with Ctrl (10) or Shift (6) gives 0, meaning no button is pressed. The frame itself, by
    // contrast, gives Ctrl with the right button a meaning of its own.
    const Case cases[] = {{kRight, 1}, {kMiddle, 2}, {kRight | kCtrl, 0}, {32, 0}, {kRight | kShift, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(core.HandleDialogMouse(c.key), c.button);
    }
}

// While a prompt waits, Enter in the tree answers the prompt (a click in the tree to look at the
// levels does not take the answer away); a label being edited keeps its Enter, and without a
// prompt Enter is the tree's.
TEST_F(ZVMainFrameInput, EnterInTheTreeAnswersAWaitingPrompt) {
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    constexpr unsigned kEnter = 0x0D;
    std::vector<bool> blocked;
    // Queued as a call so that it runs inside MessageLoop, where a prompt counts as waiting.
    // Calling IsKeyBlocked directly from the test would give the answer for no prompt, which is
    // checked at the end.
    core.Post(ZVQueuedInput::Call([&] {
        for (ZVS::AccelBlockState s : {ZVS::AccelTree, ZVS::AccelTreeLabel}) {
            (void)core.SetAccelState(s);
            blocked.push_back(core.IsKeyBlocked(kEnter, false, false, false));
        }
        (void)core.SetAccelState(ZVS::AccelNone);
    }));
    // Queued after the call, so the loop runs the call first and then ends on the escape.
    core.PostEvent(EvEscape);
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvEscape);
    // The order follows the loop over the states: the tree lets Enter through to the prompt, the
    // label being edited keeps it.
    EXPECT_EQ(blocked, (std::vector<bool>{false, true}));
    (void)core.SetAccelState(ZVS::AccelTree);
    // Same state and key as the first entry above, but with no loop running: now the tree keeps
    // Enter.
    EXPECT_TRUE(core.IsKeyBlocked(kEnter, false, false, false));
    (void)core.SetAccelState(ZVS::AccelNone);
}

TEST_F(ZVMainFrameInput, KeyBlockingFollowsTheStateAndTheMask) {
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    enum Mod { None, Shift, Ctrl, Alt };
    struct Case {
        const char* what;
        ZVS::AccelBlockState state;
        unsigned vk;
        Mod mod;
        bool blocked;
    };
    // Blocked means that the key is left to the focused control instead of acting as a shortcut.
    // Letters are written as characters because their virtual-key codes equal the capital's ASCII
    // code, so 'A' is 0x41.
    const Case cases[] = {
        {"nothing focused", ZVS::AccelNone, 'A', None, false},
        {"tree: plain letter", ZVS::AccelTree, 'A', None, false},
        {"tree: plain arrow", ZVS::AccelTree, 0x25, None, true},
        {"tree: space", ZVS::AccelTree, 0x20, None, true},
        {"tree: delete", ZVS::AccelTree, 0x2E, None, true},
        {"tree: enter", ZVS::AccelTree, 0x0D, None, true},
        {"tree: F2", ZVS::AccelTree, 0x71, None, true},
        {"tree: shift arrow", ZVS::AccelTree, 0x28, Shift, true},
        {"tree: ctrl delete", ZVS::AccelTree, 0x2E, Ctrl, false},
        {"tree: escape", ZVS::AccelTree, 0x1B, None, false},
        {"label: escape", ZVS::AccelTreeLabel, 0x1B, None, true},
        {"label: F2", ZVS::AccelTreeLabel, 0x71, None, true},
        {"label: ctrl C", ZVS::AccelTreeLabel, 'C', Ctrl, false},
        {"field: letter", ZVS::AccelEditField, 'A', None, true},
        {"field: shift letter", ZVS::AccelEditField, 'A', Shift, true},
        {"field: alt letter", ZVS::AccelEditField, 'A', Alt, false},
        {"field: enter", ZVS::AccelEditField, 0x0D, None, false},
        {"field: F5", ZVS::AccelEditField, 0x74, None, false},
        {"preview: escape", ZVS::AccelPreview, 0x1B, None, false},
        {"preview: enter", ZVS::AccelPreview, 0x0D, None, false},
        {"preview: F1", ZVS::AccelPreview, 0x70, None, false},
        {"preview: F12", ZVS::AccelPreview, 0x7B, None, false},
        {"preview: ctrl P", ZVS::AccelPreview, 'P', Ctrl, true},
        {"preview: arrow", ZVS::AccelPreview, 0x27, None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetAccelState returns the state it replaces. Putting that back after each row keeps the
        // rows independent, and the second call's return value confirms that the row's state was
        // really in force.
        const ZVS::AccelBlockState before = core.SetAccelState(c.state);
        EXPECT_EQ(core.IsKeyBlocked(c.vk, c.mod == Shift, c.mod == Ctrl, c.mod == Alt), c.blocked);
        EXPECT_EQ(core.SetAccelState(before), c.state);
    }
    // "DisableCtrl" puts Ctrl into the mask once re-read.
    ZVWinApp::PutSetting("Misc", "DisableCtrl", true, false);
    core.SetAccelState(ZVS::AccelTree);
    // The stored setting alone changes nothing: Ctrl+Delete still passes until UpdateAccelBlock
    // reads the mask again.
    EXPECT_FALSE(core.IsKeyBlocked(0x2E, false, true, false));
    core.UpdateAccelBlock();
    EXPECT_TRUE(core.IsKeyBlocked(0x2E, false, true, false));
}

TEST_F(ZVMainFrameInput, MouseMapIsStoredInWholePairsAndAnEmptyOneStaysEmpty) {
    {
        // The inner scope ends this frame before the setting is examined, so nothing below can be
        // answered from its memory.
        ZVHeadlessFrame frame;
        ZVMainFrameCore::MouseMap map;
        frame.Core().GetMouseMap(map);
        EXPECT_EQ(map, ZVMainFrameCore::DefaultMouseMap());
        // The customize page binds Ctrl with the middle button.
        map[ZVMainFrameCore::MouseKeyFor(0, false, true)] = 43600;
        frame.Core().SetMouseMap(map);
    }
    const std::vector<unsigned char> bytes = StoredMouseMap();
    // A pair is eight bytes, a four-byte mouse key followed by a four-byte command, so 32 bytes
    // are four pairs.
    ASSERT_EQ(bytes.size(), 32u);
    // Both numbers are stored low byte first. The key is Ctrl + middle, 8 + 16 = 24, and the
    // command 43600 is 0xAA50, hence 0x50, 0xAA, 0, 0.
    const std::vector<unsigned char> pair24 = {24, 0, 0, 0, 0x50, 0xAA, 0, 0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), pair24.begin(), pair24.end()), bytes.end());
    EXPECT_EQ(MapAfterRestart().at(24), 43600u);

    {
        ZVHeadlessFrame frame;
        frame.Core().SetMouseMap({});
    }
    // An empty map is stored as one pair of zeros, not as no bytes. Zero bytes count as damaged
    // and bring back the default, so without this pair a user who cleared every binding would find
    // the defaults again after a restart.
    EXPECT_EQ(StoredMouseMap(), std::vector<unsigned char>(8, 0));
    EXPECT_TRUE(MapAfterRestart().empty());

    // Damaged values: the default.
    for (const std::vector<unsigned char>& damaged :
         {std::vector<unsigned char>{1, 2, 3}, std::vector<unsigned char>(12, 7),
          std::vector<unsigned char>{}}) {
        ZVWinApp::PutSetting("Misc", "MouseMap", damaged);
        // Lengths 3 and 12 are not multiples of eight, and length 0 holds no pair at all.
        EXPECT_EQ(MapAfterRestart(), ZVMainFrameCore::DefaultMouseMap());
    }
}

TEST_F(ZVMainFrameInput, ToggleKeyComesFromTheSelectionSettings) {
    ZVHeadlessFrame frame;
    EXPECT_EQ(frame.Core().ToggleKey(), 9u);
    ZVWinApp::PutSetting("Selection", "ToggleKey", 0x20, 9);
    // The same frame reports the new key at once, with no re-read call such as the keyboard mask
    // needs.
    EXPECT_EQ(frame.Core().ToggleKey(), 0x20u);
}

TEST(ZVWinKeys, QtKeysAndVirtualKeysMapBothWays) {
    struct Case {
        int qt;
        bool keypad;
        unsigned vk;
    };
    // The keypad flag decides between codes that share one Qt key: 5 is 0x35 on the main row and
    // 0x65 on the keypad, minus is 0xBD and 0x6D.
    const Case cases[] = {
        {Qt::Key_A, false, 0x41},     {Qt::Key_Z, false, 0x5A},      {Qt::Key_5, false, 0x35},
        {Qt::Key_5, true, 0x65},      {Qt::Key_F1, false, 0x70},     {Qt::Key_F12, false, 0x7B},
        {Qt::Key_Tab, false, 9},      {Qt::Key_Delete, false, 0x2E}, {Qt::Key_Minus, true, 0x6D},
        {Qt::Key_Minus, false, 0xBD}, {Qt::Key_Escape, false, 0x1B}, {Qt::Key_Left, false, 0x25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(ZVWinKeys::FromQtKey(c.qt, c.keypad), c.vk);
        // Starts as the opposite of the expected value, so the check fails if ToQtKey leaves the
        // flag unwritten.
        bool keypad = !c.keypad;
        EXPECT_EQ(ZVWinKeys::ToQtKey(c.vk, &keypad), c.qt);
        EXPECT_EQ(keypad, c.keypad);
    }
    // Qt reports Shift+Tab as a key of its own, while Windows has one Tab code. This works in one
    // direction only, so it cannot be a row of the table above.
    EXPECT_EQ(ZVWinKeys::FromQtKey(Qt::Key_Backtab), 9u);
    EXPECT_EQ(ZVWinKeys::FromQtKey(Qt::Key_unknown), 0u);
    // 0x0D is 0x01 for a virtual key, 0x04 for Shift and 0x08 for Ctrl. Alt is 0x10, so 0x15 below
    // is Alt+Shift; its virtual-key bit has no Qt modifier and drops out.
    EXPECT_EQ(ZVWinKeys::FlagsFromQtModifiers(Qt::ControlModifier | Qt::ShiftModifier), 0x0D);
    EXPECT_EQ(ZVWinKeys::QtModifiersFromFlags(0x15), int(Qt::AltModifier | Qt::ShiftModifier));
}

TEST_F(ZVMainFrameInput, KeymapIsWrittenAndReadBackInTheSameOrder) {
    ZVShortcutTable table;
    table.SetFilename(dir / "Default.kbd");
    // Each entry is flags, key, command. They are deliberately unsorted, so the comparison at the
    // end also shows that neither writing nor reading reorders them.
    table.Entries() = {{0x09, 0x41, 43548}, {0x15, 0x4B, 43000}, {0x01, 0x74, 50000}, {0x0D, 0x70, 43549}};
    // Only one command gets a name; the entries with an empty name must still be written in a form
    // that reads back.
    ASSERT_TRUE(
        table.WriteKeymap([](unsigned id) { return id == 43548 ? std::string("Accept") : std::string(); }));
    std::ifstream in(dir / "Default.kbd");
    std::string first;
    std::getline(in, first);
    // Command 43548 appears as 0xAA1C. The shortcut text and the name after the three numbers are
    // there for people; reading needs only the numbers.
    EXPECT_EQ(first, "0x09 0x0041 0xAA1C Ctrl+A                   Accept");
    ZVShortcutTable back;
    back.SetFilename(dir / "Default.kbd");
    ASSERT_TRUE(back.ReadKeymap());
    EXPECT_EQ(back.Entries(), table.Entries());
}

TEST_F(ZVMainFrameInput, KeymapLinesAreReadByTheirThreeNumbers) {
    using namespace std::string_literals;  // the junk holds a zero byte
    // The s suffix applies to the whole run of joined literals and keeps their length. Without it
    // the text would end at the zero byte in the junk line, and the lines after it would never be
    // tested.
    ZVScratchFolder::WriteFile(dir / "odd.kbd", ("0x09 0x0041 0xAA1C anything at all\n"
                                                 "garbage line\n"
                                                 "0x100 0x0041 0x0001 flags beyond a byte\n"
                                                 "0x01 0x10041 0x0001 key beyond 16 bits\n"
                                                 "0x01 0x0042\n"
                                                 "\x01\xff\xfe binary junk\x00\x07\n"
                                                 "0x09 0x0041 0x0002 a duplicate of the first key\n"
                                                 "   0x05 0x0044 0x0003\r\n"s) +
                                                    "0x01 0x0046 0x0005 " + std::string(10000, 'x') +
                                                    "\n0x01 0x0045 0x0004\n");
    ZVShortcutTable table;
    table.SetFilename(dir / "odd.kbd");
    ASSERT_TRUE(table.ReadKeymap());
    // Three lines survive. The first use of a key wins, so 0x09 0x0041 keeps 43548 rather than 2;
    // leading blanks and a carriage return are accepted; the line with 10000 trailing characters
    // is dropped, yet the line after it is still read.
    const std::vector<ZVAccel> want = {{0x09, 0x41, 43548}, {0x05, 0x44, 3}, {0x01, 0x45, 4}};
    EXPECT_EQ(table.Entries(), want);

    // A missing file keeps the table.
    table.SetFilename(dir / "none.kbd");
    EXPECT_FALSE(table.ReadKeymap());
    EXPECT_EQ(table.Entries(), want);
}

TEST_F(ZVMainFrameInput, AltShortcutsMarkOnlyTheirOwnAltTable) {
    ZVShortcutTable table;
    // Alt+Shift+K, Ctrl+A without Alt, and a key of 0x100, one more than a byte can hold, which
    // must not disturb the entries checked below.
    table.Entries() = {{0x15, 0x4B, 43000}, {0x09, 0x41, 43548}, {0x1D, 0x100, 1}};
    // AltKeys is asked through the class, not through this object, so its answers come from the
    // shared tables filled here, and the checks have to follow this call.
    table.BuildAccelTable();
    EXPECT_FALSE(ZVShortcutTable::AltKeys(ZVShortcutTable::Alt)[0x4B]);
    EXPECT_TRUE(ZVShortcutTable::AltKeys(ZVShortcutTable::AltShift)[0x4B]);
    EXPECT_FALSE(ZVShortcutTable::AltKeys(ZVShortcutTable::AltCtrl)[0x4B]);
    EXPECT_FALSE(ZVShortcutTable::AltKeys(ZVShortcutTable::AltCtrlShift)[0x4B]);
    // Ctrl+A has no Alt bit, so its key must be unmarked in all four tables.
    for (int t = 0; t < 4; ++t) EXPECT_FALSE(ZVShortcutTable::AltKeys(ZVShortcutTable::AltTable(t))[0x41]);
}

// Start-up's read: a keymap file that cannot be used leaves the default keys and one message that
// names the file; a sound one replaces them.
TEST_F(ZVMainFrameInput, UnsoundKeymapFilesLeaveTheDefaultKeysWithOneMessage) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string content;  // empty name of content: no file at all
        bool exists;
        const char* reason;  // in the message; null: no message
    };
    const Case cases[] = {
        {"missing", "", false, "does not exist"},
        {"empty", "", true, "holds no keys"},
        {"only comments", "# my keys\n\nnothing here\n", true, "holds no keys"},
        {"binary",
         "0x01 0x0051 0xAAD2 Q\n\x7f"
         "ELF\x02\x01\x00\x00\x00junk\n"s,
         true, "not a text file"},
        {"twice", "0x01 0x0051 0xAAD2 Q\n0x09 0x0041 0xAA31 Ctrl+A\n0x01 0x0051 0xAA31 Q again\n", true,
         "binds Q twice (lines 1 and 3)"},
        {"folder", "", true, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = dir / (std::string(c.name) + ".kbd");
        // A directory under the keymap's name gives a path that exists but cannot be read as a
        // file. This row is picked by name, so its exists flag is not consulted.
        if (std::string(c.name) == "folder")
            std::filesystem::create_directory(path);
        else if (c.exists)
            ZVScratchFolder::WriteFile(path, c.content);
        // The boxes are shared by all rows; clearing them makes the count of one below apply to
        // this row alone.
        host.boxes.Clear();
        ZVShortcutTable table;
        table.Entries() = {{0x01, 0x51, 1}};  // what an earlier read left
        table.SetFilename(path.string());
        // Unlike ReadKeymap, which keeps the old entries when the file is missing, this replaces
        // them with the defaults and returns false. It is also stricter about duplicates: a key
        // bound twice rejects the whole file instead of letting the first line win.
        EXPECT_FALSE(table.ReadKeymapOrDefaults(true));
        EXPECT_EQ(table.Entries(), ZVShortcutTable::Defaults());
        ASSERT_EQ(host.boxes.Shown().size(), 1u);
        const std::string& text = host.boxes.Shown().front().text;
        EXPECT_NE(text.find(path.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }

    // The file the program looks for when none is named: the defaults without a word.
    host.boxes.Clear();
    ZVShortcutTable quiet;
    quiet.SetFilename(dir / "Default.kbd");
    // The file is missing here too, but passing false suppresses the message.
    EXPECT_FALSE(quiet.ReadKeymapOrDefaults(false));
    EXPECT_EQ(quiet.Entries(), ZVShortcutTable::Defaults());
    EXPECT_TRUE(host.boxes.Shown().empty());

    // A sound file, garbage lines and all, gives its own keys and no message.
    ZVScratchFolder::WriteFile(dir / "mine.kbd", "0x09 0x0041 0xAA31 Ctrl+A\ngarbage\n");
    ZVShortcutTable mine;
    mine.SetFilename(dir / "mine.kbd");
    EXPECT_TRUE(mine.ReadKeymapOrDefaults(true));
    // The command 0xAA31 is 43569. One unreadable line does not make a file unsound as long as a
    // key can be read from it.
    EXPECT_EQ(mine.Entries(), (std::vector<ZVAccel>{{0x09, 0x41, 43569}}));
    EXPECT_TRUE(host.boxes.Shown().empty());
}

TEST_F(ZVMainFrameInput, DefaultKeysEscapeAcceptAndTheFileKeys) {
    // Looks a key up in a fresh table holding just the defaults, so no keymap file can influence
    // the answer.
    const auto bound = [](std::uint8_t flags, std::uint16_t key) {
        ZVShortcutTable table;
        table.Entries() = ZVShortcutTable::Defaults();
        return table.Find(flags, key);
    };
    constexpr std::uint8_t plain = ZVWinKeys::kVirtKey, ctrl = plain | ZVWinKeys::kControl;
    EXPECT_EQ(bound(plain, 0x1B), 43550u);  // Esc
    EXPECT_EQ(bound(plain, 0x0D), kAccept);
    EXPECT_EQ(bound(ctrl, 'O'), 57601u);
    EXPECT_EQ(bound(ctrl, 'S'), 57603u);
    EXPECT_EQ(bound(ctrl, 'Z'), 57643u);
    EXPECT_EQ(bound(plain, 0x70), 57670u);  // F1
    // No key twice, and none of the arrows (the views' own).
    const auto& keys = ZVShortcutTable::Defaults();
    // Compares each pair once. Two entries clash only if flags and key both match, so one key may
    // appear with different modifiers; 0x25 to 0x28 are the four arrow keys.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(keys[i].key >= 0x25 && keys[i].key <= 0x28);
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(keys[i].flags == keys[j].flags && keys[i].key == keys[j].key) << i << " " << j;
    }
}

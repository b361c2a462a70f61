// The Startup options without their page: the language choice (the first folder deletes the stored
// value, one no longer there is kept), the keyboard map stored relative or not at all, and the
// autoload list refused unless every entry is an existing file given in full; a keyboard map loaded
// into use at once, or reported with nothing changed, and saved to a file that loads back the same.
#include "app/frame/ZVStartupPageOptions.h"

#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Lays out a support folder, a user data folder and two language folders below the test's own
// directory, and puts them into host. This happens in the constructor, so the folders are in place
// before a test body calls Load.
class ZVStartupPageOptionsTest : public ZVHeadlessFixture {
protected:
    ZVStartupPageOptionsTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        EXPECT_EQ(folders->RegisterPath("Languages", ZVRegisteredPath::Support, "Languages", "./Lang"), 0);
        host.folders = std::move(folders);
        // English is made first while the tests expect Deutsch first, so the list has to be sorted
        // by name.
        for (const char* name : {"English", "Deutsch"})
            fs::create_directories(root + "/support/Lang/" + name);
    }
    // The marker tells a deleted setting apart from one stored as an empty string.
    static std::string Stored(const char* name) { return ZVWinApp::GetSetting("Startup", name, "<absent>"); }

    // Initialised from the base fixture's dir before the constructor body runs, which already
    // builds its paths from root.
    const std::string root = dir.Path().string();
};

}  // namespace

// Indexes refer to the sorted list, Deutsch 0 and English 1. A stored English is shown as 1, and
// choosing 0 then removes the setting instead of storing Deutsch.
TEST_F(ZVStartupPageOptionsTest, TheFirstLanguageDeletesTheStoredOneAndOneNoLongerThereIsKept) {
    struct Case {
        const char* what;
        const char* stored;  // nullptr: none
        // Index expected after Load; -1 when the stored name matches no folder, and applying with
        // -1 leaves that name alone.
        int shown;
        int chosen;
        std::string after;
    };
    const Case cases[] = {
        {"none stored, first kept", nullptr, 0, 0, "<absent>"},
        {"second chosen", nullptr, 0, 1, "English"},
        {"first chosen deletes", "English", 1, 0, "<absent>"},
        {"gone language kept", "Klingon", -1, -1, "Klingon"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Rows without a stored language delete the setting, since the row before may have left
        // one. PutSetting reports success with 1, unlike the folder setters above, which return 0.
        if (k.stored)
            ASSERT_EQ(ZVWinApp::PutSetting("Startup", "Language", std::string(k.stored), std::string()), 1);
        else
            ZVWinApp::DeleteSetting("Startup", "Language");
        ZVStartupPageOptions options;
        options.Load();
        ASSERT_EQ(options.languages, (std::vector<std::string>{"Deutsch", "English"}));
        EXPECT_EQ(options.language, k.shown);
        options.language = k.chosen;
        ASSERT_TRUE(options.Apply());
        EXPECT_EQ(Stored("Language"), k.after);
    }
}

// A path below the user data folder is shortened: root/data/maps/Mine.kbd becomes ./maps/Mine.kbd.
// The test never creates that file, so Apply stores the path without asking for it.
TEST_F(ZVStartupPageOptionsTest, TheKeymapIsStoredRelativeToTheUserDataFolderOrNotAtAll) {
    ZVStartupPageOptions options;
    options.Load();
    EXPECT_EQ(options.keymap, root + "/data/Default.kbd");
    ASSERT_TRUE(options.Apply());
    EXPECT_EQ(Stored("Keymap"), "<absent>") << "the default stores nothing";
    options.keymap = root + "/data/maps/Mine.kbd";
    ASSERT_TRUE(options.Apply());
    EXPECT_EQ(Stored("Keymap"), "./maps/Mine.kbd");
}

TEST_F(ZVStartupPageOptionsTest, AnAutoloadEntryMustBeAnExistingFileGivenInFull) {
    const std::string module = root + "/support/tool.zvx";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // an Apply looks for it.
    std::ofstream(module) << "x";
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        bool accepted;
    };
    const Case cases[] = {
        {"only the new-entry line", {""}, true},  {"a full path", {module, ""}, true},
        {"a relative name", {"tool.zvx"}, false}, {"a missing file", {root + "/support/none.zvx"}, false},
        {"a folder", {root + "/support"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A known list is stored first, so a refused Apply can be recognised by before.zvx still
        // being there.
        ASSERT_EQ(ZVWinApp::PutSetting("Startup", "Autoload", std::vector<std::string>{"before.zvx"}), 1);
        boxes->Clear();
        ZVStartupPageOptions options;
        options.Load();
        options.autoload = k.entries;
        EXPECT_EQ(options.Apply(), k.accepted);
        // Stays empty when nothing is read, which is also what the row with only the new-entry
        // line expects.
        std::vector<std::string> stored;
        (void)ZVWinApp::GetSetting("Startup", "Autoload", stored);
        if (k.accepted) {
            std::vector<std::string> kept;
            for (const std::string& e : k.entries)
                if (!e.empty()) kept.push_back(e);
            EXPECT_EQ(stored, kept) << "the new-entry line is left out";
            EXPECT_TRUE(boxes->Shown().empty());
        } else {
            EXPECT_EQ(stored, std::vector<std::string>{"before.zvx"}) << "nothing written";
            EXPECT_EQ(boxes->Shown().size(), 1u);
        }
    }
}

namespace {

// The window's keyboard map, as the page finds it through its hooks.
class ZVStartupKeymapTest : public ZVStartupPageOptionsTest {
protected:
    // The hooks are static: one hands out the table in use, the other counts the notices of a
    // change. Both capture this fixture.
    ZVStartupKeymapTest() {
        active.SetFilename(root + "/data/Default.kbd");
        active.Entries() = {{ZVWinKeys::kVirtKey, 0x1B, 43550}, {ZVWinKeys::kVirtKey, 0x09, 43536}};
        ZVStartupPageOptions::SetShortcuts([this] { return &active; }, [this] { ++changes; });
    }
    // The hooks would otherwise point at a destroyed fixture in the next test.
    ~ZVStartupKeymapTest() override { ZVStartupPageOptions::SetShortcuts(nullptr, nullptr); }

    ZVShortcutTable active;
    int changes = 0;
};

}  // namespace

TEST_F(ZVStartupKeymapTest, ALoadedMapIsInUseAtOnceWhileTheStoredPathWaitsForApply) {
    const std::string path = root + "/maps.kbd";
    std::ofstream(path) << "0x0B 0x0046 0xAA12 Ctrl+F  find\n"
                           "a line that is not a key\n"
                           "0x03 0x0070 0xE146 F1\n";
    ZVStartupPageOptions options;
    options.Load();
    ASSERT_TRUE(options.LoadKeymap(path));
    EXPECT_TRUE(boxes->Shown().empty());
    // The first two entries come from the file in its order, and the third is added by the load.
    // The other starting entry, 43550, is gone, so the table is replaced and not merged.
    const std::vector<ZVAccel> expected = {
        {0x0B, 0x46, 0xAA12}, {0x03, 0x70, 0xE146}, {ZVWinKeys::kVirtKey, 9, 43536}};
    EXPECT_EQ(active.Entries(), expected) << "the file's keys, with the toggle key bound";
    EXPECT_EQ(active.GetFilename(), path);
    EXPECT_EQ(changes, 1) << "the window follows the new map";
    EXPECT_EQ(options.keymap, path);
    // Cancel: nothing applied, so the stored path stays the old one while the map stays in use.
    EXPECT_EQ(Stored("Keymap"), "<absent>");
    // A second object reads the settings afresh, as reopening the page after Cancel would.
    ZVStartupPageOptions reread;
    reread.Load();
    EXPECT_EQ(reread.keymap, root + "/data/Default.kbd");
    // The map lies beside the data folder and not below it, so its path is stored in full.
    ASSERT_TRUE(options.Apply());
    EXPECT_EQ(Stored("Keymap"), path) << "OK stores it";
}

TEST_F(ZVStartupKeymapTest, AKeymapThatGivesNoKeysIsReportedAndChangesNothing) {
    struct Case {
        const char* what;
        std::string content;  // empty: no file
        bool folder = false;
    };
    // The binary row states its length because a zero byte would end a plain C string. Its literal
    // is split because E is a hex digit and would otherwise join the \x7f escape.
    const Case cases[] = {
        {"missing", ""},
        {"no key lines", "Ctrl+F find\nnot a keymap at all\n"},
        {"binary", std::string("\x7f" "ELF\0\0\x01\x02\0", 10)},
        {"a folder", "", true},
    };
    const std::vector<ZVAccel> before = active.Entries();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The row's position in the array gives it a path of its own, bad-0.kbd for the first, so
        // no row meets the file of another.
        const std::string path = root + "/bad-" + std::to_string(&k - cases) + ".kbd";
        if (k.folder)
            fs::create_directories(path);
        else if (!k.content.empty())
            std::ofstream(path, std::ios::binary) << k.content;
        boxes->Clear();
        ZVStartupPageOptions options;
        options.Load();
        const std::string shown = options.keymap;
        EXPECT_FALSE(options.LoadKeymap(path));
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].text.find(path), std::string::npos) << boxes->Shown()[0].text;
        EXPECT_EQ(active.Entries(), before);
        EXPECT_EQ(active.GetFilename(), root + "/data/Default.kbd");
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(options.keymap, shown);
    }
}

TEST_F(ZVStartupKeymapTest, SaveAsWritesAMapThatLoadsBackToTheSameTable) {
    // An entry with three flags combined, so the round trip covers more than the plain keys of the
    // fixture.
    active.Entries().push_back({ZVWinKeys::kVirtKey | ZVWinKeys::kControl | ZVWinKeys::kShift, 0x4C, 0xAA20});
    const std::vector<ZVAccel> saved = active.Entries();
    ZVStartupPageOptions options;
    options.Load();
    const std::string path = root + "/saved.kbd";
    ASSERT_TRUE(options.SaveKeymapAs(path));
    EXPECT_EQ(options.keymap, path);
    EXPECT_EQ(active.GetFilename(), root + "/data/Default.kbd") << "the map in use keeps its file";
    EXPECT_EQ(changes, 0);

    // The table is cut to one key before loading, so equality with saved can only come from the
    // file.
    active.Entries() = {{ZVWinKeys::kVirtKey, 0x1B, 43550}};
    ASSERT_TRUE(options.LoadKeymap(path));
    EXPECT_EQ(active.Entries(), saved);

    // A file that cannot be written is reported and leaves the field as it was.
    boxes->Clear();
    std::ofstream(root + "/plain") << "x";
    // plain is a regular file, so nothing can be created below it. The write fails this way
    // whatever the user's permissions are.
    EXPECT_FALSE(options.SaveKeymapAs(root + "/plain/under.kbd"));
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(options.keymap, path);
}

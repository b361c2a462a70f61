// The Startup options without their page: the language choice (the first folder deletes the stored
// value, one no longer there is kept), the keyboard map stored relative or not at all, and the
// autoload list refused unless every entry is an existing file given in full.
#include "app/frame/ZVStartupPageOptions.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ZVStartupPageOptionsTest : public ZVHeadlessFixture {
protected:
    ZVStartupPageOptionsTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        EXPECT_EQ(folders->RegisterPath("Languages", ZVRegisteredPath::Support, "Languages", "./Lang"), 0);
        host.folders = std::move(folders);
        for (const char* name : {"English", "Deutsch"})
            fs::create_directories(root + "/support/Lang/" + name);
    }
    static std::string Stored(const char* name) { return ZVWinApp::GetSetting("Startup", name, "<absent>"); }

    const std::string root = dir.Path().string();
};

}  // namespace

TEST_F(ZVStartupPageOptionsTest, TheFirstLanguageDeletesTheStoredOneAndOneNoLongerThereIsKept) {
    struct Case {
        const char* what;
        const char* stored;  // nullptr: none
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
        ASSERT_EQ(ZVWinApp::PutSetting("Startup", "Autoload", std::vector<std::string>{"before.zvx"}), 1);
        boxes->Clear();
        ZVStartupPageOptions options;
        options.Load();
        options.autoload = k.entries;
        EXPECT_EQ(options.Apply(), k.accepted);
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

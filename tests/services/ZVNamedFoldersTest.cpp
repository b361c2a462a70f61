/*
 * Checks how ZVNamedFolders turns registered names into paths. A name has a base, either the user
 * data folder or the support folder beside the program, and a default below it that a stored
 * setting can replace. The tests also cover last-used folders, which depend on the same bases, and
 * the choice of a language folder. Settings live in a scratch file and the user data folder is
 * moved there through XDG_DATA_HOME, so the results depend on the scratch folder alone.
 */
#include "services/ZVNamedFolders.h"

#include "services/ZVSettingsStore.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class FoldersTest : public ::testing::Test {
protected:
    // The folders member is built before this runs, so the variable takes effect because the user
    // data folder is looked up later than construction.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        folders.RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro");
        folders.RegisterPath("DesignFiles", ZVRegisteredPath::UserData, "Design files", "./ZVD");
        folders.RegisterPath("ZVX", ZVRegisteredPath::Support, "Extensions", "./ZVX");
    }
    // The order of these members matters: settings needs dir, and folders keeps a pointer to
    // settings.
    ZVScratchFolder dir;
    ZVSettingsStore settings{dir / "user.conf", ""};
    // The trailing slash is deliberate variety: other tests pass "bin" without it and expect the
    // same support folder.
    ZVNamedFolders folders{&settings, dir / "bin/"};
    std::string UserData() const { return dir / "data/ZOLVEN"; }
};

TEST_F(FoldersTest, NamedFoldersDefaultBelowTheirBaseAndIgnoreCase) {
    std::string out;
    ASSERT_EQ(folders.GetPath("designfiles", out), 0);
    EXPECT_EQ(out, UserData() + "/ZVD");
    ASSERT_EQ(folders.GetPath("ZVX", out), 0);
    EXPECT_EQ(out, dir / "bin/support/ZVX");
    EXPECT_EQ(folders.GetPath("Nowhere", out), -1);
    EXPECT_EQ(folders.GetPathDisplayText("MACRO"), "Macros");
}

TEST_F(FoldersTest, SetPathStoresInsideFoldersRelativeAndTheDefaultNotAtAll) {
    struct Case {
        const char* what;
        std::string folder;
        // A null pointer means that the stored form is not compared, just the path it resolves to.
        const char* stored;
        std::string resolved;
    };
    // A folder inside the user data is stored from "./" on. The look-alike shares its leading
    // characters, but its "X" follows without a slash, so it must not be cut down to a relative
    // path.
    const Case cases[] = {
        {"inside the user data", UserData() + "/mine/macros", "./mine/macros", UserData() + "/mine/macros"},
        {"elsewhere", "/srv/macros", "/srv/macros", "/srv/macros"},
        {"a look-alike prefix is not inside", UserData() + "X/m", nullptr, UserData() + "X/m"},
        {"the default folder itself", UserData() + "/Macro", "", UserData() + "/Macro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(folders.SetPath("Macro", c.folder), 0);
        // An absent key reads as "" too, which is what the default folder's case relies on.
        const std::string stored = settings.GetString("Paths", "Macro", "");
        if (c.stored != nullptr) {
            EXPECT_EQ(stored, c.stored);
        }
        std::string out;
        ASSERT_EQ(folders.GetPath("Macro", out), 0);
        EXPECT_EQ(out, c.resolved);
    }
    ASSERT_EQ(folders.SetPath("Macro", std::nullopt), 0);
    EXPECT_FALSE(settings.Exists("Paths", "Macro"));
    EXPECT_EQ(folders.SetPath("Nowhere", "/x"), -1);
}

TEST_F(FoldersTest, RegistrationKeepsNameOrderAndNewerDuplicatesFirst) {
    folders.RegisterPath("macro", ZVRegisteredPath::Support, "Newer", "./M2");
    std::vector<std::string> names;
    for (const ZVRegisteredPath& p : folders.GetRegisteredPaths()) names.push_back(p.name);
    // Names sort without regard to case; by character code "macro" would come after "ZVX". Of two
    // equal names the newer comes first and is the one found.
    EXPECT_EQ(names, (std::vector<std::string>{"DesignFiles", "macro", "Macro", "ZVX"}));
    EXPECT_EQ(folders.GetPathDisplayText("Macro"), "Newer");
    // Removes just the first match, the newer entry, so the older "Macros" shows through again.
    EXPECT_EQ(folders.UnRegisterPath("MACRO"), 0);
    EXPECT_EQ(folders.GetPathDisplayText("Macro"), "Macros");
    EXPECT_EQ(folders.RegisterPath("", 1, "x", "./x"), -2);
    EXPECT_EQ(folders.UnRegisterPath("Nowhere"), -1);
}

TEST_F(FoldersTest, LastUsedFoldersLiveInMemoryAndFollowTheirBase) {
    // With nothing remembered, a registered name gives its own folder, while an empty or
    // unregistered one gives the user data folder.
    EXPECT_EQ(folders.GetLastUsedPath(""), UserData());
    EXPECT_EQ(folders.GetLastUsedPath("Macro"), UserData() + "/Macro");
    EXPECT_EQ(folders.GetLastUsedPath("Unregistered"), UserData());
    folders.SetLastUsedPath("Macro", "/a");
    folders.SetLastUsedPath("Unregistered", "/b");
    folders.SetLastUsedPath("ZVX", "/c");
    EXPECT_EQ(folders.GetLastUsedPath("macro"), "/a");
    EXPECT_EQ(folders.GetLastUsedPath("unregistered"), "/b");

    ASSERT_EQ(folders.SetUserDataPath("  /home/u/zv  "), 0);  // forgets what depended on the old folder
    EXPECT_EQ(folders.GetUserDataPath(), "/home/u/zv");
    EXPECT_EQ(folders.GetLastUsedPath("Macro"), "/home/u/zv/Macro");
    EXPECT_EQ(folders.GetLastUsedPath("Unregistered"), "/home/u/zv");
    // ZVX is based on the support folder, so a new user data folder leaves its last-used path
    // alone.
    EXPECT_EQ(folders.GetLastUsedPath("ZVX"), "/c");
    EXPECT_EQ(folders.SetUserDataPath("   "), -1);
    // The value was stored trimmed, and the blank path refused just before did not overwrite it.
    EXPECT_EQ(settings.GetString("Paths", "UserData", ""), "/home/u/zv");
}

TEST_F(FoldersTest, LanguageFolderIsChosenOnceFromTheLanguageRoot) {
    const std::string root = dir / "bin/support/Lang";
    // A choice is remembered by the object that made it, so most steps here build a new one to
    // have the folder chosen afresh.
    EXPECT_EQ(ZVNamedFolders(&settings, dir / "bin").GetCurrentLanguageDir(), "");  // no root at all

    std::filesystem::create_directories(root + "/English");
    // With a single language there is nothing to ask. The result ends in a slash, unlike the paths
    // from GetPath.
    EXPECT_EQ(ZVNamedFolders(&settings, dir / "bin").GetCurrentLanguageDir(), root + "/English/");

    std::filesystem::create_directories(root + "/Deutsch");
    std::filesystem::create_directories(root + "/Svenska");
    ZVNamedFolders several(&settings, dir / "bin");
    int asked = 0;
    several.SetLanguageChooser([&](const std::vector<std::string>& names) {
        ++asked;
        EXPECT_EQ(names, (std::vector<std::string>{"Deutsch", "English", "Svenska"}));
        return std::string("Svenska");
    });
    EXPECT_EQ(several.GetCurrentLanguageDir(), root + "/Svenska/");
    EXPECT_EQ(several.GetCurrentLanguageDir(), root + "/Svenska/");
    EXPECT_EQ(asked, 1);
    // The chooser's answer did not carry over to this new object; with several languages and no
    // chooser, English is taken.
    EXPECT_EQ(ZVNamedFolders(&settings, dir / "bin").GetCurrentLanguageDir(), root + "/English/");

    ASSERT_TRUE(settings.PutString("Startup", "Language", "Deutsch", "", false));
    EXPECT_EQ(ZVNamedFolders(&settings, dir / "bin").GetCurrentLanguageDir(), root + "/Deutsch/");
    // Appended to the root, this would climb from Lang past support and bin to the scratch folder.
    // It names no language folder, so English is used.
    ASSERT_TRUE(settings.PutString("Startup", "Language", "../../..", "", false));  // not a language
    EXPECT_EQ(ZVNamedFolders(&settings, dir / "bin").GetCurrentLanguageDir(), root + "/English/");
    // This key, spelled as it stands, replaces the language root. Since that root does not exist
    // the result is empty, whatever the Startup setting says.
    ASSERT_TRUE(settings.PutString("Paths", "Langauges", "/nowhere", "Lang", false));
    EXPECT_EQ(ZVNamedFolders(&settings, dir / "bin").GetCurrentLanguageDir(), "");
}

TEST(ZVNamedFolders, WithoutSettingsDefaultsApplyAndWritesFail) {
    ZVNamedFolders folders(nullptr, "/opt/zolven/bin");
    folders.RegisterPath("Templates", ZVRegisteredPath::Support, "Templates", "./ZVT");
    std::string out;
    ASSERT_EQ(folders.GetPath("Templates", out), 0);
    EXPECT_EQ(out, "/opt/zolven/bin/support/ZVT");
    // The name is known, so this is not -1: -2 reports that there are no settings to store the
    // path in.
    EXPECT_EQ(folders.SetPath("Templates", "/x"), -2);
}

}  // namespace

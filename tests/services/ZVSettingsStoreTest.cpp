#include "services/ZVSettingsStore.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A user copy over a machine-wide copy, both in a scratch folder; `Machine()` writes the
// machine-wide file the way an installation would provide it.
class SettingsTest : public ::testing::Test {
protected:
    ZVScratchFolder dir;
    std::string userFile = dir / "user/ZOLVEN.conf";
    std::string machineFile = dir / "etc/ZOLVEN.conf";

    ZVSettingsStore Machine() { return ZVSettingsStore(machineFile, ""); }
    ZVSettingsStore Store() { return ZVSettingsStore(userFile, machineFile); }
    ZVSettingsStore UserOnly() { return ZVSettingsStore(userFile, ""); }
};

TEST_F(SettingsTest, ReadTakesUserThenMachineThenDefault) {
    {
        ZVSettingsStore m = Machine();
        ASSERT_TRUE(m.PutInt("Misc", "OnlyMachine", 6, 0));
        ASSERT_TRUE(m.PutInt("Misc", "Both", 7, 0));
        ASSERT_TRUE(m.PutString("Misc", "Name", "machine", "", false));
    }
    ZVSettingsStore s = Store();
    ASSERT_TRUE(s.PutInt("Misc", "Both", 8, 0));
    EXPECT_EQ(s.GetInt("Misc", "OnlyMachine", 10), 6);
    EXPECT_EQ(s.GetInt("Misc", "Both", 10), 8);
    EXPECT_EQ(s.GetInt("Misc", "Neither", 10), 10);
    EXPECT_EQ(s.GetString("Misc", "Name", "x"), "machine");
    EXPECT_EQ(s.GetString("Other", "Name", "x"), "x");
}

TEST_F(SettingsTest, WriteStoresOnlyDeparturesFromWhatAReadWouldGive) {
    ASSERT_TRUE(Machine().PutInt("Misc", "ExportPrecision", 6, 10));
    ZVSettingsStore s = Store();

    ASSERT_TRUE(s.PutInt("Misc", "ExportPrecision", 6, 10));  // what the machine copy already says
    EXPECT_FALSE(UserOnly().Exists("Misc", "ExportPrecision"));
    EXPECT_EQ(s.GetInt("Misc", "ExportPrecision", 10), 6);

    ASSERT_TRUE(s.PutInt("Misc", "ExportPrecision", 10, 10));  // the default, but the machine says 6
    EXPECT_EQ(UserOnly().GetInt("Misc", "ExportPrecision", -1), 10);

    ASSERT_TRUE(s.PutInt("Misc", "ExportPrecision", 6, 10));  // back to the machine value: departure removed
    EXPECT_FALSE(UserOnly().Exists("Misc", "ExportPrecision"));
}

TEST_F(SettingsTest, ValuesOfEveryKindReadBackExactly) {
    ZVSettingsStore s = Store();
    const double tricky = 0.1 + 0.2;
    ASSERT_TRUE(s.PutDouble("Misc", "WindowSize", tricky, 10.0));
    ASSERT_TRUE(s.PutBool("Misc", "CustomCursor", true, false));
    ASSERT_TRUE(s.PutInt("Misc", "Negative", -5, 0));
    ASSERT_TRUE(s.PutString("Misc", "Text", "a, b = \"c\" ; d\\e", "", false));
    ASSERT_TRUE(s.PutStringList("Startup", "Autoload", {"one", "two, three", "four"}));
    ASSERT_TRUE(s.PutBytes("Misc", "MouseMap", {2, 0, 0, 0, 0xDC, 0xA9, 0, 0}));

    ZVSettingsStore again = Store();  // a fresh reader sees what was written, not a cache of it
    EXPECT_EQ(again.GetDouble("Misc", "WindowSize", 10.0), tricky);
    EXPECT_TRUE(again.GetBool("Misc", "CustomCursor", false));
    EXPECT_EQ(again.GetInt("Misc", "Negative", 0), -5);
    EXPECT_EQ(again.GetString("Misc", "Text", ""), "a, b = \"c\" ; d\\e");
    std::vector<std::string> list;
    ASSERT_TRUE(again.GetStringList("Startup", "Autoload", list));
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two, three", "four"}));
    EXPECT_EQ(again.GetBytes("Misc", "MouseMap"), (std::vector<unsigned char>{2, 0, 0, 0, 0xDC, 0xA9, 0, 0}));
}

TEST_F(SettingsTest, StringsCompareWithoutCaseOnlyWhenAsked) {
    ASSERT_TRUE(Machine().PutString("Misc", "NewPartTemplate", "Default.zvt", "", false));
    ZVSettingsStore s = Store();
    ASSERT_TRUE(s.PutString("Misc", "NewPartTemplate", "DEFAULT.ZVT", "", true));
    EXPECT_FALSE(UserOnly().Exists("Misc", "NewPartTemplate"));
    ASSERT_TRUE(s.PutString("Misc", "NewPartTemplate", "DEFAULT.ZVT", "", false));
    EXPECT_EQ(s.GetString("Misc", "NewPartTemplate", ""), "DEFAULT.ZVT");
}

TEST_F(SettingsTest, EmptyListHidesAMachineListAndOtherwiseRemovesTheValue) {
    ASSERT_TRUE(Machine().PutStringList("Macros", "Startup", {"a.zml"}));
    ZVSettingsStore s = Store();
    std::vector<std::string> list;

    ASSERT_TRUE(s.PutStringList("Macros", "Startup", {}));
    EXPECT_TRUE(s.GetStringList("Macros", "Startup", list));  // present, and empty
    EXPECT_TRUE(list.empty());

    ASSERT_TRUE(s.PutStringList("Macros", "Root", {"x.zml"}));
    ASSERT_TRUE(s.PutStringList("Macros", "Root", {}));
    EXPECT_FALSE(s.GetStringList("Macros", "Root", list));  // no machine list: simply gone

    ASSERT_TRUE(Machine().PutBytes("Misc", "MouseMap", {1, 2, 3}));
    ASSERT_TRUE(s.PutBytes("Misc", "MouseMap", {}));
    EXPECT_EQ(s.GetBytes("Misc", "MouseMap"), std::vector<unsigned char>{});
}

TEST_F(SettingsTest, NestedSectionsAndGroupClearing) {
    ZVSettingsStore s = Store();
    ASSERT_TRUE(s.PutDouble("Defaults\\Inches", "Depth", 2.5, 0.0));
    ASSERT_TRUE(s.PutDouble("Defaults", "Depth", 1.5, 0.0));
    ASSERT_TRUE(s.PutInt("DontWarn", "TreeDelete", 7, 0));
    EXPECT_EQ(s.GetDouble("Defaults\\Inches", "Depth", 0.0), 2.5);
    EXPECT_EQ(s.GetDouble("Defaults", "Depth", 0.0), 1.5);

    ASSERT_TRUE(s.DeleteGroup("Settings\\Defaults"));
    EXPECT_EQ(s.GetDouble("Defaults\\Inches", "Depth", 0.0), 0.0);
    EXPECT_EQ(s.GetDouble("Defaults", "Depth", 0.0), 0.0);
    EXPECT_EQ(s.GetInt("DontWarn", "TreeDelete", 0), 7);
}

TEST_F(SettingsTest, ValuesOfTheWrongKindReadAsAbsent) {
    ZVScratchFolder::WriteFile(
        userFile,
        "[Settings]\nMisc\\ExportPrecision=ten\nMisc\\WindowSize=1,5\nMisc\\CursorSize=0.25\n"
        "Misc\\Flag=true\nMisc\\Inf=inf\nMisc\\NaN=nan\nMisc\\Over=1e999\n");
    ZVSettingsStore s = Store();
    EXPECT_EQ(s.GetInt("Misc", "ExportPrecision", 10), 10);
    EXPECT_EQ(s.GetDouble("Misc", "WindowSize", 10.0), 10.0);  // a decimal comma is not a number here
    EXPECT_EQ(s.GetDouble("Misc", "CursorSize", 0.5), 0.25);
    EXPECT_TRUE(s.GetBool("Misc", "Flag", false));
    // No setting is infinite or not a number: such a value reads as absent.
    for (const char* name : {"Inf", "NaN", "Over"}) EXPECT_EQ(s.GetDouble("Misc", name, 2.0), 2.0) << name;
}

TEST_F(SettingsTest, DamagedOrUnreadableFilesGiveDefaultsNotACrash) {
    std::string garbage(4096, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 251);
    ZVScratchFolder::WriteFile(userFile, garbage);
    ZVScratchFolder::WriteFile(machineFile, "[Settings\nMisc\\=\n==\n[]\n\\\\\\\n");
    ZVSettingsStore s = Store();
    EXPECT_EQ(s.GetInt("Misc", "ExportPrecision", 10), 10);
    std::vector<std::string> list;
    EXPECT_FALSE(s.GetStringList("Macros", "Startup", list));
    EXPECT_EQ(s.Problems().size(), 2u);
    ASSERT_TRUE(s.PutInt("Misc", "ExportPrecision", 6, 10));  // the user's copy is written afresh
    EXPECT_EQ(Store().GetInt("Misc", "ExportPrecision", 10), 6);
    EXPECT_EQ(ZVScratchFolder::ReadFile(userFile + ".damaged"), garbage);  // kept for the user

    if (::geteuid() != 0) {  // root reads any file
        ::chmod(userFile.c_str(), 0);
        ZVSettingsStore unreadable = Store();
        EXPECT_FALSE(unreadable.Problems().empty());
        EXPECT_EQ(unreadable.GetInt("Misc", "ExportPrecision", 10), 10);
    }
}

// A FIFO or a device under a settings file's name would block the start-up or feed it without
// end: it is not used, the user is told, and built-in settings apply. The store is made in a
// child with an alarm, so that a read that blocks fails the test instead of hanging it.
TEST_F(SettingsTest, ASettingsFileThatIsNoRegularFileIsNotUsed) {
    std::filesystem::create_directories(dir / "user");
    ASSERT_EQ(::mkfifo(userFile.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(20);
            ZVSettingsStore s(userFile, "/dev/zero");
            const bool told = s.Problems().size() == 2 && s.Problems()[0].find(userFile) != std::string::npos &&
                              s.Problems()[1].find("/dev/zero") != std::string::npos;
            const bool defaults = s.GetInt("Misc", "ExportPrecision", 10) == 10 && !s.PutInt("Misc", "A", 1, 0);
            std::_Exit(told && defaults ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ZVSettingsStore, ProfileFilesFollowTheXdgFolders) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir / "sys1:" + dir.Path().string() + "/sys2").c_str(), 1);
    EXPECT_EQ(ZVSettingsStore::UserFileFor("ZOLVEN\\0.1"), dir / "home/ZOLVEN Corporation/ZOLVEN/0.1.conf");
    EXPECT_EQ(ZVSettingsStore::MachineFileFor("ZOLVEN\\0.1"),
              dir / "sys1/ZOLVEN Corporation/ZOLVEN/0.1.conf");
}

}  // namespace

/*
 * Tests the list of named print configurations: checking a typed name, renaming, deleting,
 * choosing the default, and importing and exporting files. The names are kept apart from the
 * stored values of each configuration, so the tests look at both after a change. Refusals are read
 * from the recorded message boxes.
 */
#include "display/ZVPrintConfigList.h"

#include "display/ZVPrintConfig.h"
#include "services/ZVSettingsStore.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

namespace {

using List = ZVPrintConfigList;

class PrintConfigList : public ZVHeadlessFixture {
protected:
    // Storing the values and listing the name are separate steps, and a complete configuration
    // needs both.
    void Make(const std::string& name, double keyin) {
        ZVPrintConfig c;
        c.Keyin = keyin;
        c.SaveToRegistry(name);
        List::Add(name);
    }
    static std::vector<std::string> Names() { return ZVPrintConfig::Names(); }
};

TEST_F(PrintConfigList, NamesAreRefusedWithTheirMessageAndNothingStored) {
    Make("Plotter", 2);
    struct Case {
        std::string typed;
        unsigned message;  // 0: accepted
    };
    // Case and outer blanks do not make a name different, so " plotter " clashes with Plotter.
    // Separators, the other forbidden characters, control characters and an overlong name share
    // one message.
    const Case cases[] = {
        {"", 10919},
        {"   ", 10919},
        {"PLOTTER", 10920},
        {" plotter ", 10920},
        {"a/b", 10921},
        {"a\\b", 10921},
        {"a*", 10921},
        {"a|b", 10921},
        {"a\tb", 10921},
        {std::string("a\x01", 2), 10921},
        {std::string(10000, 'n'), 10921},
        {"A4 landscape  ", 0},
    };
    for (const Case& c : cases) {
        boxes->Clear();
        const std::optional<std::string> name = List::CheckName(c.typed);
        EXPECT_EQ(name.has_value(), c.message == 0) << c.typed.substr(0, 20);
        if (c.message != 0) {
            ASSERT_EQ(boxes->Shown().size(), 1u) << c.typed.substr(0, 20);
            // Just the first 12 characters of the message are looked for, so the check does not
            // depend on the rest of its text.
            EXPECT_NE(boxes->Shown()[0].text.find(ZVWinApp::LoadString(c.message).substr(0, 12)),
                      std::string::npos)
                << c.typed.substr(0, 20) << ": " << boxes->Shown()[0].text;
        }
    }
    EXPECT_EQ(*List::CheckName("A4 landscape  "), "A4 landscape") << "stored without the trailing blanks";
    // The second argument is the name being renamed, which does not count as a clash with itself.
    EXPECT_EQ(*List::CheckName("plotter", "Plotter"), "plotter") << "a rename may change the case";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Plotter"}));
}

TEST_F(PrintConfigList, RenamingTheDefaultKeepsItTheDefault) {
    Make("A", 1);
    Make("B", 0.5);
    List::SetDefault("B");
    // The " *" belongs to the entry as listed, not to the stored name; NameOf strips it again.
    EXPECT_EQ(List::Entries(), (std::vector<std::string>{"A", "B *"}));
    List::Rename("B", "Big");
    EXPECT_EQ(List::Entries(), (std::vector<std::string>{"A", "Big *"}));
    EXPECT_EQ(ZVPrintConfig::DefaultName(), "Big");
    ZVPrintConfig moved;
    moved.LoadFromRegistry("Big");
    EXPECT_EQ(moved.Keyin, 0.5) << "the stored values moved with the name";
    List::Rename("A", "Another");
    EXPECT_EQ(List::Entries(), (std::vector<std::string>{"Another", "Big *"})) << "no mark added";
    EXPECT_EQ(List::NameOf("Big *"), "Big");
}

TEST_F(PrintConfigList, DeletingStartsANewConfigurationOfThatNameFromTheDefaults) {
    Make("Only", 0.25);
    List::SetDefault("Only");
    List::Delete("Only");
    EXPECT_TRUE(Names().empty());
    // With no configuration left, the list has the text of string 252 as its single entry.
    EXPECT_EQ(List::Entries(), (std::vector<std::string>{ZVWinApp::LoadString(252)}));
    EXPECT_FALSE(ZVWinApp::Settings()->Exists("PrintConfig", "Default"));
    ZVPrintConfig again;
    again.LoadFromRegistry("Only");
    // 1.0 and not 0.25: the deleted values must not come back under the same name.
    EXPECT_EQ(again.Keyin, 1.0);
    EXPECT_TRUE(ZVWinApp::Settings()->ChildGroups("Settings\\Printers").empty());
}

TEST_F(PrintConfigList, ImportingAnOldFileGivesTheDefaultsItLacks) {
    ZVPrintConfig odd;
    odd.ExtractHLR = true, odd.FastPrint = false, odd.PrintedLY = 3, odd.Keyin = 0.5;
    std::vector<std::uint8_t> bytes = odd.Write();
    // Before version 2: no version word, and nothing after the stamp formats.
    std::vector<std::uint8_t> old(bytes.begin() + 4, bytes.end() - (2 + 6 * 8));
    // What was cut off is the 4-byte version word in front and 50 bytes at the end, which are two
    // flags and six doubles.
    ZVScratchFolder::WriteFile(dir / "old.zpc", std::string(old.begin(), old.end()));
    ASSERT_TRUE(List::Import(dir / "old.zpc", "Old"));
    ZVPrintConfig imported;
    imported.LoadFromRegistry("Old");
    // Keyin is in the shortened file and arrives as 0.5. The flags and PrintedLY are not, so they
    // show the defaults and not the values of odd.
    EXPECT_EQ(imported.Keyin, 0.5);
    EXPECT_FALSE(imported.ExtractHLR);
    EXPECT_TRUE(imported.FastPrint);
    EXPECT_EQ(imported.PrintedLY, 1.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old"}));

    // Ten bytes hold the 4-byte Region and 6 of the 8 bytes of the double after it.
    ZVScratchFolder::WriteFile(dir / "cut.zpc", std::string(old.begin(), old.begin() + 10));
    EXPECT_FALSE(List::Import(dir / "cut.zpc", "Cut"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old"})) << "a failed import adds nothing";

    ASSERT_TRUE(List::Export("Old", dir / "out.zpc"));
    ZVPrintConfig back;
    ASSERT_TRUE(back.Load(dir / "out.zpc").ok());
    EXPECT_EQ(back, imported);
}

}  // namespace

/*
 * Pins down how dated copies of a saved file are named and how old ones are chosen for deletion.
 * The tests pass in a fixed time, so the expected names can be written out literally. One test
 * checks names alone, one runs naming, writing and pruning in a real folder, and the last checks
 * the choice on plain lists of names. In the folder test the new copy is written before pruning,
 * so it is among the copies counted against the limit.
 */
#include "platform/storage/ZVSaveVersions.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// std::tm counts years from 1900 and months from 0, so 2026, 3 is stored as 126, 2. The weekday
// and day of the year stay zero, as nothing normalises the value.
std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// Directory iteration has no defined order, so the names are sorted before they are compared.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ZVSaveVersions, NamesCarryTheMarkTheMinuteAndTheFilesOwnExtension) {
    using K = ZVSaveVersions::Kind;
    const std::tm t = At(2026, 3, 4, 5, 6);
    struct Case {
        const char* what;
        const char* path;
        K kind;
        int keep;
        const char* folder;
        const char* want;
    };
    // The mark is followed by year, month, day, hour and minute, padded to twelve digits: 4 March
    // 2026, 05:06 becomes 202603040506. An empty folder means beside the file, and keeping 0
    // copies yields an empty name.
    const Case cases[] = {
        {"backup beside the file", "/d/part.zvd", K::Backup, 3, "", "/d/part-B202603040506.zvd"},
        {"auto-save in a folder without a slash", "/d/part.zvd", K::AutoSave, 1, "/bak",
         "/bak/part-A202603040506.zvd"},
        {"folder with a slash", "/d/part.zvd", K::Backup, 1, "/bak/", "/bak/part-B202603040506.zvd"},
        {"extension kept as written", "/d/Part.ZVD", K::Backup, 1, "", "/d/Part-B202603040506.ZVD"},
        {"dots in the folder only", "/d.x/part", K::Backup, 1, "", "/d.x/part-B202603040506"},
        {"relative path", "part.zvd", K::Backup, 1, "", "part-B202603040506.zvd"},
        {"no copies wanted", "/d/part.zvd", K::Backup, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVSaveVersions::VersionName(c.path, c.kind, c.keep, c.folder, t), c.want);
    }
}

TEST(ZVSaveVersions, PruningKeepsTheNewestCopiesAndTouchesNothingElse) {
    ZVScratchFolder dir;
    const std::vector<std::string> copies{"a-B202601010000.zvd", "a-B202602010000.zvd",
                                          "a-B202603010000.zvd"};
    // Files that only look like copies: letters for digits, thirteen digits, another extension,
    // another base name, the other mark.
    const std::vector<std::string> others{"a.zvd",
                                          "a-Bxxxxxxxxxxxx.zvd",
                                          "a-B2026030100001.zvd",
                                          "a-B202603010000.txt",
                                          "ab-B202601010000.zvd",
                                          "a-A202601010000.zvd"};
    for (const auto& n : copies) ZVScratchFolder::WriteBytes(dir / n, {1});
    for (const auto& n : others) ZVScratchFolder::WriteBytes(dir / n, {1});

    std::string file = dir / "a.zvd";
    std::string name = ZVSaveVersions::VersionName(file, ZVSaveVersions::Kind::Backup, 3, "", At(2026, 4, 1, 0, 0));
    EXPECT_EQ(name, dir / "a-B202604010000.zvd");
    ZVScratchFolder::WriteBytes(name, {2});
    // Four copies match now and three may stay, so only the January one goes. The limit includes
    // the copy just written.
    ASSERT_TRUE(ZVSaveVersions::Prune(file, ZVSaveVersions::Kind::Backup, 3, "", name).ok());
    std::vector<std::string> want = others;
    want.insert(want.end(), {"a-B202602010000.zvd", "a-B202603010000.zvd", "a-B202604010000.zvd"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Listing(dir.Path()), want);

    // A second save in the same minute replaces that minute's copy and deletes nothing more.
    name = ZVSaveVersions::VersionName(file, ZVSaveVersions::Kind::Backup, 3, "", At(2026, 4, 1, 0, 0));
    // The name equals the one from the first save, so this overwrites it; three copies remain and
    // pruning finds none in excess.
    ZVScratchFolder::WriteBytes(name, {3});
    ASSERT_TRUE(ZVSaveVersions::Prune(file, ZVSaveVersions::Kind::Backup, 3, "", name).ok());
    EXPECT_EQ(Listing(dir.Path()), want);

    // No copies wanted: no name, nothing deleted.
    name = ZVSaveVersions::VersionName(file, ZVSaveVersions::Kind::Backup, 0, "", At(2026, 5, 1, 0, 0));
    EXPECT_EQ(name, "");
    // A limit of 0 turns the feature off: the three existing copies stay, where reading it as
    // "keep none" would delete them.
    ASSERT_TRUE(ZVSaveVersions::Prune(file, ZVSaveVersions::Kind::Backup, 0, "", name).ok());
    EXPECT_EQ(Listing(dir.Path()), want);
}

TEST(ZVSaveVersions, ToDeleteTakesTheOldestBeyondTheLimit) {
    const std::vector<std::string> found{"x-B1", "x-B2", "x-B3", "x-B4"};
    struct Case {
        const char* what;
        std::string newName;
        int keep;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"room for one more", "x-B5", 5, {}},
        {"at the limit", "x-B5", 4, {"x-B1"}},
        {"keep one", "x-B5", 1, {"x-B1", "x-B2", "x-B3", "x-B4"}},
        {"new name already there", "x-B4", 4, {}},
        {"new name already there, keep two", "x-B4", 2, {"x-B1", "x-B2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new name counts towards the limit once, whether or not it is already in the list.
        // With x-B5 and a limit of 4 there are five names, so x-B1 goes; with x-B4 already listed
        // there are four, so a limit of 2 removes x-B1 and x-B2.
        EXPECT_EQ(ZVSaveVersions::ToDelete(found, c.newName, c.keep), c.want);
    }
}

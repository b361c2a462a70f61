#include "app/documents/ZVRecentFileList.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <filesystem>

namespace {

using ZVRecentFileListTest = ZVHeadlessFixture;

TEST_F(ZVRecentFileListTest, ReadsWritesAndKeepsTheNewestFirst) {
    // Stored with a gap and a repeat: both are passed over.
    ASSERT_TRUE(host.settings->PutString("Recent File List", "File1", "/a.zvd", "", false));
    ASSERT_TRUE(host.settings->PutString("Recent File List", "File2", "/b.zvd", "", false));
    ASSERT_TRUE(host.settings->PutString("Recent File List", "File4", "/a.zvd", "", false));
    ASSERT_TRUE(host.settings->PutString("Recent File List", "File8", "/c.zvd", "", false));
    ASSERT_TRUE(host.settings->PutString("Recent File List", "File9", "/beyond.zvd", "", false));
    ZVRecentFileList list;
    list.ReadList();
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/a.zvd", "/b.zvd", "/c.zvd"}));

    list.Add("/b.zvd");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/b.zvd", "/a.zvd", "/c.zvd"}))
        << "moved, not repeated";
    for (int i = 0; i < 8; ++i) list.Add("/n" + std::to_string(i) + ".zvd");
    ASSERT_EQ(list.Entries().size(), 8u) << "the oldest fall off";
    EXPECT_EQ(list.Entries().front(), "/n7.zvd");
    EXPECT_EQ(list.Entries().back(), "/n0.zvd");
    list.Remove(0);
    list.Remove(99);
    list.Add("");
    EXPECT_EQ(list.Entries().size(), 7u);

    list.WriteList();
    ZVRecentFileList again;
    again.ReadList();
    EXPECT_EQ(again.Entries(), list.Entries());
    EXPECT_EQ(host.settings->GetString("Recent File List", "File8", ""), "") << "unused names are removed";
}

// A file named as typed on a command line is remembered by its whole path, so that it opens again
// from any folder; the same file by another name is one entry.
TEST_F(ZVRecentFileListTest, KeepsTheWholePathOfAFileNamedRelatively) {
    ZVRecentFileList list;
    list.Add("demo/../demo/bracket.zvd");
    list.Add("demo/bracket.zvd");
    const std::string whole = (std::filesystem::current_path() / "demo" / "bracket.zvd").string();
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{whole}));
}

}  // namespace

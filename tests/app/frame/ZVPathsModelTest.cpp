// The Paths page without its controls: Cancel puts back the stored values as they were, a new
// user-data folder re-resolves the relative named rows at once, Apply records only what changed,
// and an empty base folder is refused with nothing applied.
#include "app/frame/ZVPathsModel.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kAbsent = "<absent>";

class ZVPathsModelTest : public ZVHeadlessFixture {
protected:
    ZVPathsModelTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        EXPECT_EQ(folders->SetSupportPath(support), 0);
        EXPECT_EQ(folders->SetUserDataPath(data), 0);
        EXPECT_EQ(folders->RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro"), 0);
        EXPECT_EQ(folders->RegisterPath("Templates", ZVRegisteredPath::UserData, "Templates", "./Tpl"), 0);
        host.folders = std::move(folders);
        EXPECT_EQ(ZVWinApp::PutSetting("Paths", "Templates", std::string("../Shared"), std::string("./Tpl")),
                  1);
        model.Load();
    }
    static std::string Stored(const char* name) { return ZVWinApp::GetSetting("Paths", name, kAbsent); }

    const std::string support = dir.Path().string() + "/support";
    const std::string data = dir.Path().string() + "/base/data";
    ZVPathsModel model;
};

}  // namespace

TEST_F(ZVPathsModelTest, RowsShowTheResolvedFoldersInTheApplicationsOrder) {
    ASSERT_EQ(model.rows.size(), 4u);
    EXPECT_EQ(model.rows[0].folder, support);
    EXPECT_EQ(model.rows[1].folder, data);
    EXPECT_EQ(model.rows[2].name, "Macro");
    EXPECT_EQ(model.rows[2].folder, data + "/Macro");
    EXPECT_EQ(model.rows[3].folder, dir.Path().string() + "/base/Shared");
}

TEST_F(ZVPathsModelTest, ANewUserDataFolderReResolvesTheRelativeRowsAndCancelPutsBackTheStoredValues) {
    const std::string before = Stored("UserData");
    ASSERT_TRUE(model.EditFolder(2, "/elsewhere/macros"));
    const std::string moved = dir.Path().string() + "/other/moved";
    ASSERT_TRUE(model.EditFolder(1, moved));
    EXPECT_EQ(ZVWinApp::GetUserDataPath(), moved) << "a base folder applies as soon as it is edited";
    EXPECT_EQ(model.rows[3].folder, dir.Path().string() + "/other/Shared")
        << "the relative setting follows the new folder";

    model.Cancel();
    EXPECT_EQ(Stored("UserData"), before);
    EXPECT_EQ(ZVWinApp::GetUserDataPath(), data);
    EXPECT_EQ(Stored("Macro"), kAbsent) << "a folder the user never chose stays unchosen";
    EXPECT_EQ(Stored("Templates"), "../Shared") << "a relative setting stays relative";
}

TEST_F(ZVPathsModelTest, ApplyRecordsOnlyWhatChangedEscaped) {
    struct Case {
        const char* what;
        std::size_t row;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string other = dir.Path().string() + "/other \"data\"";
    const std::string otherEscaped = dir.Path().string() + "/other \\\"data\\\"";
    const Case cases[] = {
        {"nothing changed", 0, "", {"// Paths", ""}},
        {"a named folder",
         2,
         "/tmp/m \"x\"",
         {"// Paths", "zv_set_path \"Macro\", \"/tmp/m \\\"x\\\"\"", ""}},
        {"a named folder set to where it is", 3, dir.Path().string() + "/base/Shared", {"// Paths", ""}},
        {"the user-data folder", 1, other, {"// Paths", "zv_set_userdata_path \"" + otherEscaped + "\"", ""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVPathsModel m;
        m.Load();
        if (!k.text.empty()) {
            ASSERT_TRUE(m.EditFolder(k.row, k.text));
        }
        ASSERT_TRUE(m.Apply());
        EXPECT_EQ(m.Record(), k.lines);
        m.Cancel();
    }
    StartRecording();
    ASSERT_TRUE(model.EditFolder(2, "/tmp/macros"));
    ASSERT_TRUE(model.ApplyAndRecord());
    EXPECT_EQ(Recorded(), "zv_set_path \"Macro\", \"/tmp/macros\"\n\n");
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("Macro", folder), 0);
    EXPECT_EQ(folder, "/tmp/macros");
}

TEST_F(ZVPathsModelTest, AnEmptyBaseFolderIsRefusedAndNothingIsApplied) {
    EXPECT_FALSE(model.EditFolder(1, "  "));
    EXPECT_EQ(model.rows[1].folder, data) << "the cell goes back";
    ASSERT_TRUE(model.EditFolder(2, "/tmp/macros"));
    model.rows[0].folder = "";
    EXPECT_FALSE(model.Apply());
    EXPECT_EQ(ZVWinApp::GetSupportPath(), support);
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("Macro", folder), 0);
    EXPECT_EQ(folder, data + "/Macro");
}

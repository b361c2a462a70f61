// The folder statements the Paths page records: what the page recorded replays to the same stored
// folders; the folders modules and texts load from move only when somebody says yes, and a run
// without anybody stops at the statement with its line; other named folders are set as recorded.
#include "app/frame/ZVPathsModel.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs folder statements through the interpreter against folders held in a scratch directory and
// checks what ZVWinApp then reports. The constructor gives the host its own set of folders, Run
// executes a text and turns its outcome into a string, and Named reads one folder back. The host's
// asksUser flag says whether somebody can be asked, and the queued box answers stand for what that
// person says. Both have to be set before Run. The host's folders outlast a single run, so a test
// that runs several texts has to put them back itself.
class ZVMLPathsTest : public ZVHeadlessFixture {
protected:
    ZVMLPathsTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        EXPECT_EQ(folders->RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro"), 0);
        EXPECT_EQ(folders->RegisterPath("Languages", ZVRegisteredPath::Support, "Languages", "./Lang"), 0);
        // The pointer is given away here, so the paths and names have to be registered before this
        // line.
        host.folders = std::move(folders);
        // The quotes in the last name make the recorded statement escape its path. "/missing" is
        // left out on purpose, for the case that needs an absent folder.
        for (const char* sub : {"/support", "/data", "/zv", "/new \"data\""})
            std::filesystem::create_directories(root + sub);
    }
    // "" when the run ended well, else "line: reason".
    std::string Run(const std::string& text) {
        ZVMLInterpreter interpreter(part);
        if (interpreter.RunText(text, "paths.zml").ok()) return "";
        return std::to_string(interpreter.ErrorLine()) + ": " + interpreter.ErrorReason();
    }
    static std::string Named(const char* name) {
        // The status is dropped, so a failed lookup shows only in the text, which starts empty.
        std::string folder;
        (void)ZVWinApp::GetPath(name, folder);
        return folder;
    }

    const std::string root = dir.Path().string();
    ZVPartDoc part;
};

}  // namespace

TEST_F(ZVMLPathsTest, WhatThePageRecordedReplaysToTheSameFolders) {
    ZVPathsModel model;
    model.Load();
    ASSERT_TRUE(model.EditFolder(1, root + "/new \"data\""));
    // Stays 0 if no row is called "Macro", and the edit below would then land on row 0 instead of
    // failing here.
    std::size_t macroRow = 0;
    for (std::size_t i = 2; i < model.rows.size(); ++i)
        if (model.rows[i].name == "Macro") macroRow = i;
    ASSERT_TRUE(model.EditFolder(macroRow, root + "/elsewhere/macros"));
    ASSERT_TRUE(model.Apply());
    std::string text;
    for (const std::string& line : model.Record()) text += line + "\n";
    // Read between Apply and Cancel, the only time the edited folders are in force. The check
    // after Cancel proves that the replay has something to change.
    const std::string userData = ZVWinApp::GetUserDataPath(), macro = Named("Macro");
    model.Cancel();
    ASSERT_NE(ZVWinApp::GetUserDataPath(), userData);

    host.asksUser = true;
    boxes->QueueAnswer(ZVID::Yes);
    EXPECT_EQ(Run(text), "");
    EXPECT_EQ(ZVWinApp::GetUserDataPath(), userData);
    EXPECT_EQ(Named("Macro"), macro);
    EXPECT_EQ(boxes->Shown().size(), 1u) << "only the user-data folder asked";
}

TEST_F(ZVMLPathsTest, LoadFoldersMoveOnlyWhenSomebodySaysYes) {
    struct Case {
        const char* what;
        bool asks;
        int answer;
        std::string statement;
        std::string error;      // "" when the run ends well
        std::string support;    // the support folder afterwards
        std::string languages;  // the "Languages" folder afterwards
    };
    // "Languages" is registered as "./Lang" under the support folder, so it follows that folder:
    // moving support to root/zv gives root/zv/Lang.
    const std::string support = root + "/support", languages = root + "/support/Lang";
    std::ofstream(root + "/a file") << "x";
    const Case cases[] = {
        {"support, yes", true, ZVID::Yes, "zv_set_support_path \"" + root + "/zv\"", "", root + "/zv", root + "/zv/Lang"},
        {"support, no", true, ZVID::No, "zv_set_support_path \"" + root + "/zv\"", "", support, languages},
        {"support, nobody", false, 0, "zv_set_support_path \"" + root + "/zv\"", "2: ", support, languages},
        {"languages, nobody", false, 0, "zv_set_path \"languages\", \"/opt/lang\"", "2: ", support,
         languages},
        {"languages, yes", true, ZVID::Yes, "zv_set_path \"Languages\", \"/opt/lang\"", "", support,
         "/opt/lang"},
        {"unknown name", false, 0, "zv_set_path \"Nope\", \"/opt/x\"", "2: ", support, languages},
        {"empty user-data folder", true, 0, "zv_set_userdata_path \"\"", "2: ", support, languages},
        {"missing support folder, refused before asking", true, 0,
         "zv_set_support_path \"" + root + "/missing\"", "2: ", support, languages},
        {"user-data folder that is a file", true, 0, "zv_set_userdata_path \"" + root + "/a file\"", "2: ",
         support, languages},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one host, so each starts from the same support folder and without a
        // "Languages" folder of its own.
        ASSERT_EQ(ZVWinApp::SetSupportPath(support), 0);
        ASSERT_EQ(ZVWinApp::SetPath("Languages", std::nullopt), 0);
        host.asksUser = k.asks;
        boxes->Clear();
        if (k.answer) boxes->QueueAnswer(k.answer);
        const std::string error = Run("x = 1\n" + k.statement + "\nzv_set_path \"Macro\", \"/opt/macros\"\n");
        if (k.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(Named("Macro"), "/opt/macros") << "the macro goes on";
        } else {
            EXPECT_EQ(error.substr(0, k.error.size()), k.error) << error;
        }
        EXPECT_EQ(ZVWinApp::GetSupportPath(), k.support);
        EXPECT_EQ(Named("Languages"), k.languages);
        // A Yes or a No means one box. With nobody to ask, or a folder refused before asking (asks
        // true, answer 0), there is none.
        EXPECT_EQ(boxes->Shown().size(), k.asks && k.error.empty() ? 1u : k.asks && k.answer ? 1u : 0u);
        // Without this, "/opt/macros" left by one case would let the next pass even if its third
        // line never ran.
        ASSERT_EQ(ZVWinApp::SetPath("Macro", std::nullopt), 0);
    }
}

// The Paths page without its controls: Cancel puts back the stored values as they were, a new
// user-data folder re-resolves the relative named rows at once, Apply records only what changed,
// and an empty, missing, file, looped or (user data) unwritable base folder is refused with nothing
// applied.
#include "app/frame/ZVPathsModel.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Used as the fallback when reading a setting, so a key that is not stored can be told from one
// that holds a folder.
constexpr const char* kAbsent = "<absent>";

// Sets up the two base folders and two named ones: Macro keeps its default, while Templates has a
// stored relative setting. Rows 0 and 1 of the model are the support and user-data folders, and
// the named rows follow in the order of registration.
class ZVPathsModelTest : public ZVHeadlessFixture {
protected:
    ZVPathsModelTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        EXPECT_EQ(folders->SetSupportPath(support), 0);
        EXPECT_EQ(folders->SetUserDataPath(data), 0);
        EXPECT_EQ(folders->RegisterPath("Macro", ZVRegisteredPath::UserData, "Macros", "./Macro"), 0);
        EXPECT_EQ(folders->RegisterPath("Templates", ZVRegisteredPath::UserData, "Templates", "./Tpl"), 0);
        host.folders = std::move(folders);
        // A base folder must exist to be accepted, so the targets of later edits are created here.
        // The one with quotes in its name serves the escaping test.
        for (const char* sub : {"/support", "/base/data", "/other/moved", "/other \"data\""})
            std::filesystem::create_directories(dir.Path().string() + sub);
        // Seen from base/data, "../Shared" is base/Shared. It differs from the default "./Tpl", so
        // it is really stored.
        EXPECT_EQ(ZVWinApp::PutSetting("Paths", "Templates", std::string("../Shared"), std::string("./Tpl")),
                  1);
        // Load comes last because Cancel goes back to the settings as they were when the model was
        // loaded.
        model.Load();
    }
    static std::string Stored(const char* name) { return ZVWinApp::GetSetting("Paths", name, kAbsent); }

    // These initialisers run before the constructor body, which already uses both paths.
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
    // Macro gets an absolute folder before the base moves, so Cancel has both an edited named row
    // and a base folder already in force to undo.
    ASSERT_TRUE(model.EditFolder(2, "/elsewhere/macros"));
    const std::string moved = dir.Path().string() + "/other/moved";
    ASSERT_TRUE(model.EditFolder(1, moved));
    EXPECT_EQ(ZVWinApp::GetUserDataPath(), moved) << "a base folder applies as soon as it is edited";
    // The stored text "../Shared" is resolved again from other/moved, which gives other/Shared.
    EXPECT_EQ(model.rows[3].folder, dir.Path().string() + "/other/Shared")
        << "the relative setting follows the new folder";

    model.Cancel();
    EXPECT_EQ(Stored("UserData"), before);
    EXPECT_EQ(ZVWinApp::GetUserDataPath(), data);
    // Writing back the resolved folder would turn a default into a fixed choice, so Cancel must
    // leave the key absent.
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
    // The same folder as it must appear in a recorded command, with a backslash before each quote.
    const std::string otherEscaped = dir.Path().string() + "/other \\\"data\\\"";
    // An empty text means no edit. The third row types the folder already shown, which must count
    // as no change and give only the heading and the closing empty line.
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
        // A fresh model for each row takes its starting state from the settings, and the Cancel at
        // the end undoes even an accepted Apply, so the rows do not affect each other.
        ZVPathsModel m;
        m.Load();
        if (!k.text.empty()) {
            ASSERT_TRUE(m.EditFolder(k.row, k.text));
        }
        ASSERT_TRUE(m.Apply());
        EXPECT_EQ(m.Record(), k.lines);
        m.Cancel();
    }
    // Recording starts after the loop, so only the following apply can appear in it.
    StartRecording();
    ASSERT_TRUE(model.EditFolder(2, "/tmp/macros"));
    ASSERT_TRUE(model.ApplyAndRecord());
    // The "// Paths" heading does not reach the recording, while the closing empty line does,
    // hence the two line ends.
    EXPECT_EQ(Recorded(), "zv_set_path \"Macro\", \"/tmp/macros\"\n\n");
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("Macro", folder), 0);
    EXPECT_EQ(folder, "/tmp/macros");
}

TEST_F(ZVPathsModelTest, AnEmptyBaseFolderIsRefusedAndNothingIsApplied) {
    // A text of blanks only counts as empty.
    EXPECT_FALSE(model.EditFolder(1, "  "));
    EXPECT_EQ(model.rows[1].folder, data) << "the cell goes back";
    ASSERT_TRUE(model.EditFolder(2, "/tmp/macros"));
    // The row is set directly, past the check in EditFolder, so that Apply has to find the empty
    // folder itself.
    model.rows[0].folder = "";
    EXPECT_FALSE(model.Apply());
    EXPECT_EQ(ZVWinApp::GetSupportPath(), support);
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("Macro", folder), 0);
    // The valid edit of Macro must not be applied either: one refused base folder stops the whole
    // page.
    EXPECT_EQ(folder, data + "/Macro");
}

namespace {

// Runs `check` (0 when it saw what it should) where `folder` cannot be written: made read-only by its
// mode, or for a user who writes anyway (root), behind a read-only bind mount seen only by a child
// process. 77 when neither can be set up here.
int WithUnwritableFolder(const std::string& folder, const std::function<int()>& check) {
    ::chmod(folder.c_str(), 0555);
    // The mode does not stop root from writing, so access decides whether the chmod was enough or
    // the mount is needed.
    if (::access(folder.c_str(), W_OK) != 0) {
        // The check runs while the folder is still read-only, and the mode is put back afterwards
        // so that the folder can be written and cleaned up again.
        const int result = check();
        ::chmod(folder.c_str(), 0755);
        return result;
    }
    ::chmod(folder.c_str(), 0755);
    // The mounts are made in a child so that they vanish with it and the test process keeps its
    // own view of the folder.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters. A new mount namespace comes first, then private propagation so that
        // nothing spreads back to the parent, then the folder bound onto itself, and last the
        // remount that makes this bind read-only. The child leaves through _exit, so it does not
        // run the test program's exit handlers.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(77);
        ::_exit(check());
    }
    int status = 0;
    // A failed fork or wait, or a child ended by a signal, gives 1, which differs from the check's
    // own codes 2 to 5 and from 77.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST_F(ZVPathsModelTest, AFolderThatCannotBeUsedIsRefusedAndTheCellGoesBack) {
    const std::string root = dir.Path().string();
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the cases use it.
        std::ofstream(root + "/a file") << "x";
    }
    // Each link points to the other, so resolving either never ends; a link may be created before
    // its target exists.
    std::filesystem::create_symlink(root + "/loop2", root + "/loop1");
    std::filesystem::create_symlink(root + "/loop1", root + "/loop2");
    std::filesystem::create_directories(root + "/good");
    struct Case {
        const char* what;
        std::size_t row;
        std::string text;
        const char* reason;  // nullptr when the folder is taken
    };
    // The reason depends on where the path fails: the file itself "is a file", but a path below it
    // "does not exist".
    const Case cases[] = {
        {"support, missing", 0, root + "/missing", "does not exist"},
        {"support, a file", 0, root + "/a file", "is a file"},
        {"support, behind a loop of links", 0, root + "/loop1/sub", "loop of links"},
        {"user data, missing", 1, root + "/missing", "does not exist"},
        {"user data, below a file", 1, root + "/a file/sub", "does not exist"},
        {"user data, a file", 1, root + "/a file", "is a file"},
        {"user data, a loop of links", 1, root + "/loop1", "loop of links"},
        {"user data, good", 1, root + "/good", nullptr},
        {"support, good", 0, root + "/good", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVPathsModel m;
        m.Load();
        // What the cell and the settings hold before the edit is kept, to compare with after a
        // refusal.
        const std::string shown = m.rows[k.row].folder;
        const std::string storedSupport = Stored("Support"), storedData = Stored("UserData");
        EXPECT_EQ(m.EditFolder(k.row, k.text), k.reason == nullptr);
        if (k.reason) {
            EXPECT_EQ(m.rows[k.row].folder, shown) << "the cell goes back";
            EXPECT_NE(m.refusal.find(k.reason), std::string::npos) << m.refusal;
            EXPECT_EQ(Stored("Support"), storedSupport) << "nothing applied";
            EXPECT_EQ(Stored("UserData"), storedData) << "nothing applied";
        } else {
            EXPECT_EQ(m.rows[k.row].folder, k.text);
            EXPECT_EQ(k.row == 0 ? ZVWinApp::GetSupportPath() : ZVWinApp::GetUserDataPath(), k.text);
        }
        // The accepted rows have already moved a base folder, so Cancel is needed to give the next
        // row, and the read-only check below, the original folders.
        m.Cancel();
    }

    // A read-only folder can be the support folder (the installed one is), not the user-data folder.
    const std::string readOnly = root + "/read-only";
    std::filesystem::create_directories(readOnly);
    // The check may run in a child process, where a failed expectation would not reach this one,
    // so it reports through its return code.
    const int result = WithUnwritableFolder(readOnly, [&] {
        ZVPathsModel m;
        m.Load();
        const std::string shown = m.rows[1].folder;
        if (m.EditFolder(1, readOnly) || m.rows[1].folder != shown) return 2;
        if (m.refusal.find("cannot be written") == std::string::npos) return 3;
        if (ZVWinApp::GetUserDataPath() != data) return 4;
        // The same folder that was refused as user data must be taken as the support folder.
        if (!m.EditFolder(0, readOnly) || ZVWinApp::GetSupportPath() != readOnly) return 5;
        return 0;
    });
    // Where neither way of making a read-only folder works, the test prints a note instead of
    // failing.
    if (result == 77)
        std::cout << "[  NOTE    ] the unwritable-folder row is not shown: no read-only folder can be made here\n";
    else
        EXPECT_EQ(result, 0) << "2: taken, 3: another reason, 4: applied, 5: support refused";
}

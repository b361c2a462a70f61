/*
 * Runs modeller sessions against a scratch folder and checks the life of the debug file each one
 * writes. Start makes a file whose name is zve and six more characters, messages sent through the
 * default messenger land in it, and Stop deletes it. A later Start in the same folder also clears
 * out what killed runs left there, so the last test has two sessions alive at once.
 */
#include "app/startup/ZVModellerSession.h"

#include "tests/support/ZVAppFixture.h"

#include <gtest/gtest.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using ModellerSessionTest = ZVAppFixture;

TEST_F(ModellerSessionTest, ModellerMessagesGoToAPrivateDebugFileThatTheStopDeletes) {
    ZVModellerSession session;
    session.Start(dir.Path());
    ASSERT_TRUE(session.Started());
    const std::string path = session.DebugFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(dir / "zve", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving only the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Message::DefaultMessenger()->Send("kernel says hello", Message_Warning);
    // Read before Stop, so the text has to be on disk while the session still runs.
    EXPECT_NE(ZVScratchFolder::ReadFile(path).find("kernel says hello"), std::string::npos);
    session.Stop();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(session.Started());
    session.Stop();  // a second stop does nothing
}

TEST_F(ModellerSessionTest, AnUnwritableTemporaryFolderIsReportedOnceAndNothingIsDeleted) {
    ZVModellerSession session;
    session.Start(dir / "no/such/folder");
    session.Start(dir / "no/such/folder");  // started already: no second report
    // Started tells that Start has run, not that it got a file.
    EXPECT_TRUE(session.Started());
    EXPECT_TRUE(session.DebugFilePath().empty());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(dir / "no/such/folder/zveXXXXXX"), std::string::npos);
    session.Stop();
}

// Killed runs leave their empty debug files behind; the next start removes those, and only those:
// a running session's file (locked), a file changed since this run started, and other names stay.
TEST_F(ModellerSessionTest, StartingRemovesTheDebugFilesOfKilledRunsOnly) {
    auto backdate = [](const std::string& path) {
        const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
    };
    // All four are empty and an hour old, so the name alone decides: the last two stay because
    // they are not zve plus exactly six characters.
    for (const char* name : {"zveAb12Cd", "zve0Z9y8X", "zvexyz", "zveAb12Cd.log"}) {
        ZVScratchFolder::WriteFile(dir / name, "");
        backdate(dir / name);
    }
    // This name does fit the pattern; only its fresh time keeps it.
    ZVScratchFolder::WriteFile(dir / "zveFresh1", "");
    ZVModellerSession running;  // another program still running
    running.Start(dir.Path());
    ASSERT_FALSE(running.DebugFilePath().empty());
    // With its age no longer protecting it, the lock is all that can save this file.
    backdate(running.DebugFilePath());

    ZVModellerSession session;
    session.Start(dir.Path());
    EXPECT_FALSE(std::filesystem::exists(dir / "zveAb12Cd"));
    EXPECT_FALSE(std::filesystem::exists(dir / "zve0Z9y8X"));
    for (const char* kept : {"zvexyz", "zveAb12Cd.log", "zveFresh1"})
        EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(running.DebugFilePath()));
    EXPECT_TRUE(std::filesystem::exists(session.DebugFilePath()));
    session.Stop();
    running.Stop();
}

}  // namespace

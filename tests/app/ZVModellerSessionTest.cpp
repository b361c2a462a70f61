/*
 * Follows the modeller session's debug file from creation to deletion, with Open CASCADE's default
 * messenger as the writer, and then the case where the file cannot be created.
 */
#include "app/ZVModellerSession.h"

#include "tests/support/ZVAppFixture.h"

#include <gtest/gtest.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>

#include <filesystem>
#include <sys/stat.h>

namespace {

using ModellerSessionTest = ZVAppFixture;

TEST_F(ModellerSessionTest, ModellerMessagesGoToAPrivateDebugFileThatTheStopDeletes) {
    ZVModellerSession session;
    session.Start(dir.Path());
    ASSERT_TRUE(session.Started());
    const std::string path = session.DebugFilePath();
    ASSERT_FALSE(path.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(path.rfind(dir / "zve", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits: read and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Message::DefaultMessenger()->Send("kernel says hello", Message_Warning);
    // Read before the stop, so the message must already have reached the file.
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
    // The session counts as started even without a debug file.
    EXPECT_TRUE(session.Started());
    EXPECT_TRUE(session.DebugFilePath().empty());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(dir / "no/such/folder/zveXXXXXX"), std::string::npos);
    session.Stop();
}

}  // namespace

// A program killed after an auto-save tick loses none of the model edits made before it: a child
// process opens a design file under a frame with the auto-save timer on, adds a level to a part as
// a command does (nobody tells the file), lets the timer tick and waits to be killed. The copy the
// tick wrote is read afterwards by zvdtool, another program, and holds the level.
#include "tests/app/DesignFileFixture.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using AutoSaveKillTest = DesignFileTest;

// The output of `zvdtool dump FILE PART`.
std::string Dump(const std::string& file, const std::string& part) {
    const std::string command = std::string(ZV_ZVDTOOL) + " dump '" + file + "' " + part + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run zvdtool";
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

TEST_F(AutoSaveKillTest, AModelEditIsInTheAutoSaveCopyOfAProgramKilledAfterTheTick) {
    const std::string path = MakeFile("job.zvd", {"P1"});
    ZVWinApp::PutSetting("Saving", "AutoSaveTimer", 1, 0);
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 1, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ZVDFDocTemplate docs;
        ZVHeadlessFrame frame;
        frame.Core().SetDesignFiles(&docs);
        frame.Core().ResetAutoSaveTimer();
        auto file = docs.OpenDesignFile(path);
        ZVPartDoc* part = file.ok() ? (*file)->GetPart("P1") : nullptr;
        if (!part || frame.Timers().count(ZVMainFrameCore::kAutoSaveTimer) == 0) ::_exit(2);
        ZVLevel* level =
            part->GetGDoc().create<ZVLevel>(nullptr, "Added before the kill", 40, true, true, true);
        part->GetDatabase()->AddLevel(level);
        part->NoteState();
        frame.Core().OnTimer(ZVMainFrameCore::kAutoSaveTimer);  // the tick
        const char done = 1;
        (void)!::write(ready[1], &done, 1);
        for (;;) ::pause();  // until killed
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    const bool ticked = ::poll(&wait, 1, 30000) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(ticked) << "the child ended before its tick, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::string copy;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
        if (e.path().filename().string().find("job-A") != std::string::npos) copy = e.path().string();
    ASSERT_FALSE(copy.empty()) << "no auto-save copy was written";
    const std::string dumped = Dump(copy, "P1");
    EXPECT_NE(dumped.find("Added before the kill"), std::string::npos) << dumped;
    EXPECT_EQ(Dump(path, "P1").find("Added before the kill"), std::string::npos)
        << "the file itself is as saved";
}

}  // namespace

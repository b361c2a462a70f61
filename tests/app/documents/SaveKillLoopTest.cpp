// A save killed at any moment: `zvdtool save` (a save over the file with backups) is killed at
// twenty points spread over its run, on a part big enough for the save to take a while. After
// every kill the file is either the old one, whole, or the new one, complete, and every file
// under a backup's name is a whole design file; after the next save that is let finish nothing
// stray is left beside the file.
#include "tests/app/DesignFileFixture.h"

#include "platform/storage/ZVCompoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class SaveKillLoopTest : public DesignFileTest {
protected:
    // Starts `zvdtool save` on the file with two backups, its own temporary folder for settings.
    pid_t StartSave(const std::string& path) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("TMPDIR", tools.c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(ZV_ZVDTOOL, ZV_ZVDTOOL, "save", path.c_str(), "--backups", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }
    // The exit status, or -signal.
    static int Wait(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    // The model of part P1 of the file, or the reason it does not open.
    static std::string ModelOf(const std::string& path) {
        auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
        if (!file.ok()) return "refused: " + file.error().message;
        auto part = (*file)->OnOpenPart("P1");
        if (!part.ok()) return "refused: " + part.error().message;
        return Describe(**part);
    }

    std::string tools = dir / "tmp";
};

TEST_F(SaveKillLoopTest, AKilledSaveLeavesTheOldFileOrTheNewOneAndNoStrayFile) {
    fs::create_directories(tools);
    const std::string path = Path("big.zvd");
    std::string model;
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        AddLines(**part, 100000, 20);
        model = Describe(**part);
        ASSERT_TRUE(file->SaveAs(path).ok());
    }

    // Saves let run through: how long the whole run takes here. The shortest of three, since a
    // busy machine only makes a run longer; a save that still ends before its kill shortens it.
    Clock::duration run = Clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        ASSERT_EQ(Wait(StartSave(path)), 0);
        run = std::min(run, Clock::now() - start);
    }

    constexpr int kKills = 20;
    int killedWhileRunning = 0;
    for (int i = 1; i <= kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        const pid_t child = StartSave(path);
        std::this_thread::sleep_for(run * i / (kKills + 1));
        ::kill(child, SIGKILL);
        if (Wait(child) == -SIGKILL)
            ++killedWhileRunning;
        else
            run = run * 4 / 5;
        EXPECT_EQ(ModelOf(path), model) << "the file is neither the old one nor the new one";
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("big-B", 0) == 0) {
                EXPECT_TRUE(ZVCompoundFile::Open(e.path().string(), false).ok()) << name << " is no whole backup";
            }
        }
    }
    EXPECT_GE(killedWhileRunning, kKills / 2) << "most kills must land while the save runs";

    ASSERT_EQ(Wait(StartSave(path)), 0);
    EXPECT_EQ(ModelOf(path), model);
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        const bool expected = name == "big.zvd" || name == "tmp" || name == "user.conf" ||
                              (name.rfind("big-B", 0) == 0 && name.size() == std::string("big-B202601010000.zvd").size());
        EXPECT_TRUE(expected) << "stray file " << name;
    }
}

}  // namespace

// What the frame does to the open design files: the out-of-memory recovery and the auto-save timer.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "services/ZVProgressSink.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {
// Ties a template of open design files to a headless frame, so the frame's handlers and timer
// ticks can be driven by hand against real files on disk. The constructor hands docs to the core
// once the members exist. The destructor takes it back before they are destroyed, so the core is
// not left pointing at a template that is gone.
class ZVMainFrameFiles : public DesignFileTest {
protected:
    ZVMainFrameFiles() { core.SetDesignFiles(&docs); }
    ~ZVMainFrameFiles() override { core.SetDesignFiles(nullptr); }
    ZVDFDocTemplate docs;
    ZVHeadlessFrame frame;
    // Bound to the frame's own core, so it has to stay declared after frame: members are
    // initialised in declaration order.
    ZVMainFrameCore& core = frame.Core();
};
}  // namespace

TEST_F(ZVMainFrameFiles, OutOfMemoryRecoversClosesTheFilesAndExits) {
    const std::string path = MakeFile("kept.zvd", {"P1", "P2"});
    auto file = docs.OpenDesignFile(path);
    ASSERT_TRUE(file.ok());
    AddLines(*(*file)->GetPart("P1"), 3, 1, 1000.0);
    (*file)->SetModifiedFlag(true);
    // Taken before the failure, because recovery closes the file and the part can only be compared
    // later through a reopened copy.
    const std::string changed = Describe(*(*file)->GetPart("P1"));
    boxes->QueueAnswer(ZVID::Yes);  // save the changes on the way out
    std::vector<int> pauses;
    std::vector<std::string> prompts;
    // The hook receives the length of the pause instead of the test waiting a minute. The prompt
    // is read inside it to catch the text shown at that very moment.
    core.SetRecoveryPause([&](int ms) {
        pauses.push_back(ms);
        prompts.push_back(frame.Bar().State().prompt);
    });
    // The handler's exception must not escape RunHandler, which still reports true.
    EXPECT_TRUE(core.RunHandler(50000, ZVPreamble::None, [] { throw std::bad_alloc(); }));
    EXPECT_EQ(pauses, std::vector<int>{60000});
    EXPECT_EQ(prompts, std::vector<std::string>{"OUT OF MEMORY ERROR.  Beginning recovery..."});
    EXPECT_TRUE(docs.GetDesignFiles().empty());
    // Two boxes are expected: the exit notice is the second, so the question answered with Yes
    // comes before it.
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[1].text,
              "An out of memory exception occurred.\nZOLVEN is in an unstable state and will now exit.");
    // The answer saved the changed part.
    auto reopened = OpenFile(path);
    ASSERT_NE(reopened, nullptr);
    auto p1 = reopened->OnOpenPart("P1");
    ASSERT_TRUE(p1.ok());
    EXPECT_EQ(Describe(**p1), changed);
    // Recovery only queues the frame's close, so the count stays 0 until the queue is drained.
    EXPECT_EQ(frame.Closes(), 0);
    core.DrainQueue();  // the close it queued
    EXPECT_EQ(frame.Closes(), 1);
}

TEST_F(ZVMainFrameFiles, AutoSaveTimerFollowsTheSetting) {
    struct Case {
        int minutes;
        bool timer;
        int ms;
    };
    // The cases share one core, so their order matters: the 0 after 1 shows that a running timer
    // is removed. Minutes become milliseconds, 5 * 60000 = 300000, and a negative setting counts
    // as off, like 0.
    const Case cases[] = {{0, false, 0}, {5, true, 300000}, {1, true, 60000}, {0, false, 0}, {-7, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        ZVWinApp::PutSetting("Saving", "AutoSaveTimer", c.minutes, 0);
        core.ResetAutoSaveTimer();
        EXPECT_EQ(frame.Timers().count(ZVMainFrameCore::kAutoSaveTimer), c.timer ? 1u : 0u);
        // at() throws for a missing key, so the interval is looked up only where a timer is
        // expected.
        if (c.timer) {
            EXPECT_EQ(frame.Timers().at(ZVMainFrameCore::kAutoSaveTimer), c.ms);
        }
    }
}

TEST_F(ZVMainFrameFiles, AutoSaveTickWaitsForTheTransactionToEnd) {
    ZVWinApp::PutSetting("Saving", "AutoSaveTimer", 5, 0);
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 1, 0);
    const std::string path = MakeFile("auto.zvd", {"P1"});
    auto file = docs.OpenDesignFile(path);
    ASSERT_TRUE(file.ok());
    AddLines(*(*file)->GetPart("P1"), 2, 1);
    (*file)->SetModifiedFlag(true);
    // Counts the copies anywhere below the scratch folder, so the test does not depend on where
    // they are put. The design file itself, auto.zvd, lacks the "-A" and is not counted.
    auto copies = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
            n += e.path().filename().string().find("auto-A") != std::string::npos;
        return n;
    };
    // The lock spans just the first tick. That tick must write nothing yet leave the change
    // pending, or the last tick would have nothing to save.
    ZVWinApp::LockDB();
    core.OnTimer(ZVMainFrameCore::kAutoSaveTimer);
    ZVWinApp::UnlockDB();
    EXPECT_EQ(copies(), 0);
    core.OnTimer(999);  // another timer
    EXPECT_EQ(copies(), 0);
    core.OnTimer(ZVMainFrameCore::kAutoSaveTimer);
    EXPECT_EQ(copies(), 1);
}

// An auto-save that cannot be written is told in the status bar and tried again at the next tick;
// the other files are saved all the same, and the notice goes once a pass saves every file.
TEST_F(ZVMainFrameFiles, AFailedAutoSaveIsToldInTheStatusBarAndTriedAgain) {
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 1, 0);
    // A plain file stands where a parent folder is needed, so no "versions" folder can exist below
    // it and the save has to fail.
    const std::string blocker = Path("blocker");
    ZVScratchFolder::WriteBytes(blocker, {1});
    ZVWinApp::PutSetting("Saving", "AutoSaveDirectory", blocker + "/versions", std::string());
    const std::string path = MakeFile("pending.zvd", {"P1"});
    auto file = docs.OpenDesignFile(path);
    ASSERT_TRUE(file.ok());
    (*file)->SetModifiedFlag(true);
    auto copies = [&] {
        int n = 0;
        const std::filesystem::path folder = blocker + "/versions";
        // The error_code form gives false instead of throwing while the path is blocked, and the
        // iterator is then never built.
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec))
            for (const auto& e : std::filesystem::directory_iterator(folder))
                n += e.path().filename().string().find("pending-A") != std::string::npos;
        return n;
    };
    core.OnTimer(ZVMainFrameCore::kAutoSaveTimer);
    EXPECT_EQ(copies(), 0);
    // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(core.StatusText().rfind("The auto-save of \"pending.zvd\" failed: ", 0), 0u) << core.StatusText();
    EXPECT_TRUE(boxes->Shown().empty()) << "the status bar tells it, no message box";

    std::filesystem::remove(blocker);  // the folder is there now
    std::filesystem::create_directories(blocker + "/versions");
    core.OnTimer(ZVMainFrameCore::kAutoSaveTimer);
    EXPECT_EQ(copies(), 1) << "the changes were still pending";
    EXPECT_EQ(core.StatusText(), "");
}

// The pass shows its progress, one step per open file, with the windows kept from repainting
// until it ends.
TEST_F(ZVMainFrameFiles, AutoSavePassShowsItsProgressOverTheOpenFiles) {
    // Puts every call into one list, so the comparison also covers the order between different
    // kinds of call. An unexpected StepIt would show up as an extra entry.
    struct Recorder : ZVProgressSink {
        std::vector<std::string> seen;
        void Start(std::string_view text, unsigned low, unsigned high, unsigned) override {
            seen.push_back("start " + std::string(text) + " " + std::to_string(low) + ".." + std::to_string(high));
        }
        void SetPos(unsigned position) override { seen.push_back("pos " + std::to_string(position)); }
        void StepIt() override { seen.push_back("step"); }
        void End() override { seen.push_back("end"); }
        void LockRepaint(bool lock) override { seen.push_back(lock ? "lock" : "unlock"); }
    } recorder;
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 1, 0);
    for (const char* name : {"one.zvd", "two.zvd"}) {
        auto file = docs.OpenDesignFile(MakeFile(name, {"P1"}));
        ASSERT_TRUE(file.ok());
        (*file)->SetModifiedFlag(true);
    }
    // Install returns the sink it replaces. That one is put back right after the tick and before
    // the checks, since the recorder is a local object.
    ZVProgressSink* before = ZVProgressSink::Install(&recorder);
    core.OnTimer(ZVMainFrameCore::kAutoSaveTimer);
    (void)ZVProgressSink::Install(before);
    const std::string text = ZVWinApp::LoadString(10477);
    // Two files: the bar moves at every step (fewer steps than the bar's hundred).
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"lock", "start " + text + " 0..2", "pos 0", "pos 1",
                                                        "pos 2", "end", "unlock"}));
}

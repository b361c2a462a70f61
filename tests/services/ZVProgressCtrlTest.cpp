#include "services/ZVProgressCtrl.h"

#include "services/ZVHost.h"
#include "services/ZVWaitMessage.h"

#include "tests/support/ZVRecordingProgressSink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// How often the bar moves over a whole range, and by which call: below 100 steps at every step,
// from 100 on about 100 times (every range / 100 steps), by the bar's own step when that interval
// is exactly 1.
TEST(ZVProgressCtrl, TheBarMovesAboutAHundredTimesOverARange) {
    struct Case {
        unsigned range;
        int updates;           // moves of the bar over the whole range, after the first display
        const char* lastCall;  // the call of the last move
    };
    for (const Case c : {Case{1, 1, "SetPos 1"}, Case{50, 50, "SetPos 50"}, Case{99, 99, "SetPos 99"},
                         Case{100, 100, "StepIt"}, Case{199, 199, "StepIt"}, Case{200, 100, "SetPos 200"},
                         Case{1000, 100, "SetPos 1000"}, Case{12345, 100, "SetPos 12300"}}) {
        SCOPED_TRACE(c.range);
        ZVRecordingProgressSink sink;
        ZVProgressCtrl progress("Loading", c.range);
        EXPECT_EQ(sink.calls,
                  (Calls{"Lock", "Start Loading 0 " + std::to_string(c.range) + " 1", "SetPos 0"}));
        sink.Clear();
        for (unsigned i = 0; i < c.range; ++i) progress.Step();
        EXPECT_EQ(sink.updates, c.updates);
        EXPECT_EQ(sink.calls.back(), c.lastCall);
        EXPECT_EQ(progress.GetData().position, c.range);
    }
}

TEST(ZVProgressCtrl, RangeThousandMovesTheBarEveryTenSteps) {
    ZVRecordingProgressSink sink;
    ZVProgressCtrl progress("Loading", 1000);
    sink.Clear();
    for (int i = 0; i < 9; ++i) progress.Step();
    EXPECT_TRUE(sink.calls.empty());
    progress.Step();
    EXPECT_EQ(sink.calls, (Calls{"SetPos 10"}));
    for (int i = 0; i < 10; ++i) progress.Step();
    EXPECT_EQ(sink.calls, (Calls{"SetPos 10", "SetPos 20"}));
}

TEST(ZVProgressCtrl, ARangeOfZeroShowsNothingAndIgnoresSteps) {
    ZVRecordingProgressSink sink;
    {
        ZVProgressCtrl progress("Nothing to do", 0);
        for (int i = 0; i < 5; ++i) progress.Step();
        progress.Set(3);
        {
            ZVProgressCtrl inner("", 10);
            inner.Step();
        }
        EXPECT_EQ(progress.GetData().position, 0u);
    }
    // The lock of the part windows' area is still taken and given back, and the (absent) bar ended.
    EXPECT_EQ(sink.calls, (Calls{"Lock", "End", "Unlock"}));
    EXPECT_EQ(sink.updates, 0);
}

// An outer scope of range 4 at step 1 and a nested scope of range 10: the bar runs from 10 to 20
// of 40, then the outer scope sets up its own range again at its next step.
TEST(ZVProgressCtrl, ANestedScopeRefinesOneStepOfItsParent) {
    ZVRecordingProgressSink sink;
    ZVProgressCtrl outer("Saving", 4, true, 0, 1);
    EXPECT_EQ(ZVProgressCtrl::Innermost(), &outer);
    sink.Clear();
    {
        ZVProgressCtrl inner("ignored", 10, false);  // subdivide is the parent's
        const ZVProgressCtrl::Data data = inner.GetData();
        EXPECT_EQ(data.position, 10u);
        EXPECT_EQ(data.range, 40u);
        EXPECT_TRUE(data.subdivide);
        EXPECT_EQ(data.text, "Saving");
        EXPECT_EQ(ZVProgressCtrl::Innermost(), &inner);
        EXPECT_TRUE(sink.calls.empty()) << "a nested scope shows itself at its first step";
        inner.Step();
        EXPECT_EQ(sink.calls, (Calls{"Start Saving 0 40 1", "SetPos 11"}));
        for (int i = 0; i < 9; ++i) inner.Step();
        EXPECT_EQ(sink.position, 20u);
        EXPECT_EQ(sink.High(), 40u);
        EXPECT_EQ(sink.locks, 1) << "only the outermost scope locks";
    }
    EXPECT_EQ(ZVProgressCtrl::Innermost(), &outer);
    sink.Clear();
    outer.Step();
    EXPECT_EQ(sink.calls, (Calls{"Start Saving 0 4 1", "SetPos 2"}));
}

// Three levels: the innermost of range 5 at the middle level's step 3 of 10, itself at the
// outer's step 2 of 4, stands at (2 x 10 + 3) x 5 = 115 of 200.
TEST(ZVProgressCtrl, ScopesNestToAnyDepth) {
    ZVRecordingProgressSink sink;
    ZVProgressCtrl outer("Regenerating", 4, true, 0, 2);
    ZVProgressCtrl middle("", 10);
    for (int i = 0; i < 3; ++i) middle.Step();
    ZVProgressCtrl inner("", 5);
    EXPECT_EQ(inner.GetData().position, 115u);
    EXPECT_EQ(inner.GetData().range, 200u);
    sink.Clear();
    for (int i = 0; i < 5; ++i) inner.Step();  // the bar moves every 200 / 100 = 2 steps
    EXPECT_EQ(sink.calls, (Calls{"Start Regenerating 0 200 1", "SetPos 117", "SetPos 119"}));
    EXPECT_EQ(inner.GetData().position, 120u);
}

// An outer scope that does not subdivide: nested scopes do nothing at all (steps, positions,
// ranges, texts) and the outer bar keeps its own pace.
TEST(ZVProgressCtrl, ANonSubdividingOuterScopeMakesNestedScopesInert) {
    ZVRecordingProgressSink sink;
    ZVProgressCtrl outer("Importing", 4, false);
    outer.Step();
    sink.Clear();
    {
        ZVProgressCtrl inner("", 10);
        EXPECT_EQ(ZVProgressCtrl::Innermost(), &outer);
        EXPECT_FALSE(inner.GetData().subdivide);
        EXPECT_EQ(inner.GetData().range, 10u);
        for (int i = 0; i < 10; ++i) inner.Step();
        inner.Set(7);
        inner.SetRange(0, 50, 2);
        inner.SetText("other");
        ZVProgressCtrl innermost("", 3);
        innermost.Step();
    }
    EXPECT_TRUE(sink.calls.empty());
    outer.Step();
    EXPECT_EQ(sink.calls, (Calls{"SetPos 2"}));
    EXPECT_EQ(ZVProgressCtrl::Innermost(), &outer);
}

TEST(ZVProgressCtrl, SetRangeAndTextShowTheBarAgain) {
    ZVRecordingProgressSink sink;
    ZVProgressCtrl progress("Loading", 10);
    sink.Clear();
    progress.Set(4);
    progress.Set(4);  // unchanged: nothing
    progress.SetText("Reading");
    progress.SetRange(5, 20, 2);
    progress.Step();
    EXPECT_EQ(sink.calls, (Calls{"SetPos 4", "Start Reading 0 10 1", "SetPos 4", "Start Reading 5 20 2",
                                 "SetPos 4", "SetPos 6"}));
}

// Nested ranges whose product does not fit the bar's numbers would wrap round and run the bar
// backwards; such a scope keeps out of the display instead.
TEST(ZVProgressCtrl, ANestedRangeTooLargeForTheBarLeavesItAlone) {
    ZVRecordingProgressSink sink;
    ZVProgressCtrl outer("Meshing", 100000);
    outer.Step();
    sink.Clear();
    {
        ZVProgressCtrl inner("", 100000);
        EXPECT_EQ(ZVProgressCtrl::Innermost(), &outer);
        for (int i = 0; i < 1000; ++i) inner.Step();
    }
    EXPECT_TRUE(sink.calls.empty());
}

TEST(ZVProgressCtrl, TheOutermostScopeHoldsTheRepaintLockUntilItEnds) {
    ZVRecordingProgressSink sink;
    {
        ZVProgressCtrl outer("Saving", 3);
        {
            ZVProgressCtrl inner("", 3);
            inner.Step();
            EXPECT_EQ(sink.locks, 1);
        }
        EXPECT_EQ(sink.locks, 1);
        EXPECT_TRUE(sink.shown);
    }
    EXPECT_EQ(sink.locks, 0);
    EXPECT_FALSE(sink.shown);
    EXPECT_EQ(ZVProgressCtrl::Innermost(), nullptr);
}

// Without a sink of its own the program shows the bar through the host's progress, counted from
// the bar's low end.
TEST(ZVProgressCtrl, WithoutASinkTheHostShowsTheBar) {
    struct Host final : ZVHost {
        ZVSettingsStore* Settings() override { return nullptr; }
        ZVNamedFolders* Folders() override { return nullptr; }
        const ZVLanguageCatalog* LanguageTexts() override { return nullptr; }
        ZVMacroRecorder* Recorder() override { return nullptr; }
        int ShowMessageBox(const ZVMessageBoxRequest&) override { return 1; }
        void ShowProgress(std::string_view text, unsigned position, unsigned range) override {
            shown.push_back(std::string(text) + " " + std::to_string(position) + "/" + std::to_string(range));
        }
        void EndProgress() override { shown.push_back("end"); }
        void Beep(unsigned) override {}
        void RedrawPart(ZVPartDoc&) override {}
        void RequestClose(ZVPartDoc&) override {}
        void InContextEditChanged(const ZVPartDoc&) override {}
        void ReportGraphicsError(const ZVGErrorReport&) override {}
        ZVDrawSettings& DrawSettings() override { return settings; }
        ZVDrawSettings settings;
        Calls shown;
    } host;
    ZVHost* previous = ZVHost::Install(&host);
    {
        ZVProgressCtrl progress("Plotting", 12, true, 2, 2, 5);
        progress.Step();
        progress.Step();
    }
    (void)ZVHost::Install(previous);
    EXPECT_EQ(host.shown, (Calls{"Plotting 0/10", "Plotting 5/10", "Plotting 10/10", "end"}));
}

TEST(ZVWaitMessage, NestedMessagesShowTheInnermostActivity) {
    ZVRecordingProgressSink sink;
    EXPECT_EQ(ZVWaitMessage::Activity(), "");
    {
        ZVWaitMessage outer("Loading part");
        EXPECT_EQ(ZVWaitMessage::Activity(), "Loading part  ");
        {
            ZVWaitMessage inner("Reading solids");
            EXPECT_EQ(ZVWaitMessage::Activity(), "Reading solids  ");
            EXPECT_EQ(ZVWaitMessage::Depth(), 2u);
            EXPECT_EQ(sink.waits, 2);
        }
        EXPECT_EQ(ZVWaitMessage::Activity(), "Loading part  ");
        EXPECT_EQ(sink.waits, 1);
    }
    EXPECT_EQ(ZVWaitMessage::Activity(), "");
    EXPECT_EQ(sink.waits, 0);
    EXPECT_EQ(sink.activities, (Calls{"Loading part  ", "Reading solids  ", "Loading part  ", ""}));
}

}  // namespace

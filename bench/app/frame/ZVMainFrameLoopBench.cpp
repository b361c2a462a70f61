// The cost of a prompt's wait in the frame's loop against Qt's own means, in one run:
// - a round trip: a prompt waits in MessageLoop (a nested QEventLoop while the queue is empty) and
//   one posted event ends it, against a bare nested QEventLoop started and quit by a posted event;
// - a flood: mouse moves queued to a keys-only wait and dropped, against as many plain events
//   posted to an object and processed.
// Both sides are checked: every wait ended with what was posted, every event was seen.
#include "app/frame/ZVEventLoopWaitSource.h"
#include "app/frame/ZVHeadlessFrame.h"

#include "bench/app/ZVPlainPostedEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
constexpr int kRounds = 100'000;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "zv_app_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void Check(bool ok, benchmark::State& state, const char* what) {
    if (!ok) state.SkipWithError(what);
}

void BM_PromptRoundTrip_MessageLoop(benchmark::State& state) {
    App();
    ZVEventLoopWaitSource wait;
    ZVHeadlessFrame frame(&wait);
    ZVMainFrameCore& core = frame.Core();
    QObject context;
    for (auto _ : state) {
        int ended = 0;
        for (int i = 0; i < kRounds; ++i) {
            // A view posts a key while the prompt waits.
            QMetaObject::invokeMethod(
                &context, [&core] { core.PostEvent(EvKeyDown); }, Qt::QueuedConnection);
            ended += core.MessageLoop(false, false, true, 0, false) == EvKeyDown;
        }
        Check(ended == kRounds, state, "a wait did not end with the posted key");
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}

void BM_PromptRoundTrip_BareEventLoop(benchmark::State& state) {
    App();
    QObject context;
    for (auto _ : state) {
        int ended = 0;
        for (int i = 0; i < kRounds; ++i) {
            QEventLoop loop;
            QMetaObject::invokeMethod(
                &context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            ended += loop.exec() == 0;
        }
        Check(ended == kRounds, state, "a loop did not end");
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}

void BM_MouseFlood_KeysOnlyWait(benchmark::State& state) {
    App();
    ZVEventLoopWaitSource wait;
    ZVHeadlessFrame frame(&wait);
    ZVMainFrameCore& core = frame.Core();
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) core.PostEvent(EvMouseMove);
        core.PostEvent(EvKeyDown);
        const Events e = core.MessageLoop(false, false, true, 0, false);
        Check(e == EvKeyDown && core.Queue().Empty(), state, "the flood was not dropped");
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}

void BM_MouseFlood_PlainPostedEvents(benchmark::State& state) {
    App();
    RunPlainPostedEvents(state, kRounds);
}
}  // namespace

BENCHMARK(BM_PromptRoundTrip_MessageLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PromptRoundTrip_BareEventLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseFlood_KeysOnlyWait)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseFlood_PlainPostedEvents)->Unit(benchmark::kMillisecond);

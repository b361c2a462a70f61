// The cost of routing a command to the application's command target, in one run: a million
// extension commands queued with restart step 3, each routed through the frame's controller list
// to ZVMainController, through its preamble and the full command frame (input state, texts,
// recorded description, masks, status text, history) to a function that only counts, against a
// million plain events posted to a receiver and delivered by Qt. Both sides check that every one
// arrived. The frame runs under the program's headless host with a settings store, as in use.
#include "app/extensions/ZVExtensionRegistry.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/commands/ZVMainController.h"
#include "services/ZVSettingsStore.h"

#include "bench/app/ZVPlainPostedEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {
constexpr int kCommands = 1'000'000;
constexpr unsigned kId = 1;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "zv_app_controller_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// One registered command, immediate (it runs inside whatever waits, without a cancel).
class OneCommand final : public ZVExtensionRegistry {
public:
    bool GetFunction(unsigned id, ZVExtensionCommand& entry) const override {
        if (id != kId) return false;
        entry.flags = ZVExtensionCommand::kImmediate;
        entry.run = [this] { ++*calls; };
        return true;
    }
    bool Load(const std::string&) override { return false; }
    std::vector<std::string> ModuleNames() const override { return {}; }
    void Close(const std::string&) override {}
    std::vector<std::string> ExecutableFunctions() const override { return {}; }
    bool ExecuteFunction(const std::string&) override { return false; }
    long* calls = nullptr;
};

void BM_Commands_MainController(benchmark::State& state) {
    App();
    // The program's services: every command frame reads the history setting from the store.
    ZVHeadlessHost host;
    const auto dir =
        std::filesystem::temp_directory_path() / ("zv_ctlbench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    host.SetSettings(std::make_unique<ZVSettingsStore>((dir / "user.conf").string(), ""));
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    core.SetMainController(std::make_unique<ZVMainController>(core));
    long calls = 0;
    OneCommand registry;
    registry.calls = &calls;
    ZVExtensionRegistry::Set(&registry);
    for (auto _ : state) {
        calls = 0;
        for (int i = 0; i < kCommands; ++i) core.PostCommand(kId, ZVMainFrameCore::kRestartStep);
        core.DrainQueue();
        if (calls != kCommands || !core.Queue().Empty()) state.SkipWithError("a command did not run");
    }
    ZVExtensionRegistry::Set(nullptr);
    core.SetMainController(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_Commands_PlainPostedEvents(benchmark::State& state) {
    App();
    RunPlainPostedEvents(state, kCommands);
}
}  // namespace

BENCHMARK(BM_Commands_MainController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commands_PlainPostedEvents)->Unit(benchmark::kMillisecond);

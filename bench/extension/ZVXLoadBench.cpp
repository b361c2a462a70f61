// Loading, installing and unloading a large module over the recording host, 100 times, beside
// plain dlopen and dlclose of the same library. After the cycles every registry must equal its
// state before the first one; the benchmark stops with an error otherwise.
#include "extension/ZVExtensionHost.h"
#include "extension/ZVRecordingExtensionHost.h"
#include "extension/ZVX.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegisteredPath.h"
#include "services/ZVSettingsStore.h"
#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Both benchmarks use this count, so their times per iteration compare directly: 250 ms would be
// 2.5 ms a cycle.
constexpr int kCycles = 100;

// Everything the loader keeps, as text.
std::string Registries(const ZVRecordingExtensionHost& host) {
    std::ostringstream out;
    out << host.Summary() << "|modules " << ZVX::FirstName() << "|exec " << ZVX::GetExecFuncs().size();
    for (const std::string& name : ZVX::GetClassicAddIns()) out << "|classic " << name;
    // Entries are found by asking for every id from 1 to 32767 and writing only those that answer,
    // so an id left behind makes the text longer.
    for (unsigned id = 1; id <= 32767; ++id) {
        const ZVX_Function* entry = nullptr;
        const ZVLanguageCatalog* texts = nullptr;
        std::string help;
        if (ZVX::GetFunction(id, entry, texts, help)) out << "|id " << id;
    }
    ZVXOverlayList* list = nullptr;
    // Lists are probed by name, bench_1 to bench_1000; a list under another name would not show
    // here.
    for (int i = 1; i <= 1000; ++i)
        if (ZVX::GetList("bench_" + std::to_string(i), list)) out << "|list " << i;
    return out.str();
}

// Members are destroyed in reverse order, so the scratch folder, declared first, outlives the host
// whose settings lie in it.
struct Setup {
    Setup() {
        // The settings come first because the folders are built on a raw pointer to them.
        host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
        const std::filesystem::path support = dir.Path() / "support";
        // copy_file makes no parent folders, so the target folder has to exist before the module
        // is copied.
        std::filesystem::create_directories(support / "ZVX");
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        folders->SetSupportPath(support.string());
        (void)folders->RegisterPath("ZVX", ZVRegisteredPath::Support, "Extension modules", "./ZVX");
        host.folders = std::move(folders);
        module = (support / "ZVX" / "Bench.zvx").string();
        std::filesystem::copy_file(ZV_BENCH_MODULE, module);
        ZVCallbackLists::RegisterCallbacks();
        ZVExtensionHost::Set(&recording);
    }
    ~Setup() {
        // Shutdown runs while the recording host is still set. The global pointer is cleared next,
        // before the member it points to is destroyed.
        ZVX::Shutdown();
        ZVExtensionHost::Set(nullptr);
    }
    ZVScratchFolder dir;
    ZVTestHost host;
    ZVRecordingExtensionHost recording;
    std::string module;
};

void BM_LoadInstallUnload(benchmark::State& state) {
    Setup setup;
    // Taken after Setup, so whatever Setup itself registers is in both texts and cannot count as a
    // difference.
    const std::string before = Registries(setup.recording);
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            ZVX* bench = ZVX::Load("Bench", false);
            if (bench == nullptr) {
                state.SkipWithError(("the module did not load: " + ZVX::LastError()).c_str());
                return;
            }
            // A result of 0 is taken as unloaded. Anything else ends the run, since the next Load
            // would then not be a fresh one.
            if (bench->Decrement() != 0) {
                state.SkipWithError("the module did not unload");
                return;
            }
        }
    }
    // Compared after the loop, so the thousands of lookups are not timed.
    if (Registries(setup.recording) != before)
        state.SkipWithError("the registries differ from before the cycles");
    state.counters["cycles"] = kCycles;
}
BENCHMARK(BM_LoadInstallUnload)->Unit(benchmark::kMillisecond);

void BM_PlainDlopen(benchmark::State& state) {
    // The same setup is used so that dlopen gets the same copied module file.
    Setup setup;
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            // RTLD_NOW resolves the symbols at opening, so that cost falls inside the cycle. Each
            // open is paired with a dlclose; without it later opens would only raise the library's
            // reference count.
            void* library = ::dlopen(setup.module.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr || ::dlsym(library, "ZVXModuleExports") == nullptr) {
                state.SkipWithError("the module did not load");
                return;
            }
            ::dlclose(library);
        }
    }
    state.counters["cycles"] = kCycles;
}
BENCHMARK(BM_PlainDlopen)->Unit(benchmark::kMillisecond);

}  // namespace

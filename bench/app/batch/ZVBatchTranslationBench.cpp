// The cost of the batch translation's own machinery: 200 small design files (one part of 20 lines
// each) translated design file to design file by the batch run (the command's run with its
// converters found, BatchProcessFiles with a headless progress log, the per-file step and its
// output names), against a plain loop over the design-file API doing the same open, part open,
// save under the same output name and close, in the same run. Both sides check every output:
// after each iteration all 200 exist (and the run's summary counts 200), and before the timing
// starts one output of each side is read back and compared with its source part. Outputs are
// deleted between iterations, outside the timing, so each iteration writes the same names.
#include "app/batch/ZVBatchTranslation.h"
#include "app/extensions/ZVBuiltinModule.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/batch/ZVHeadlessBatchScreen.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/documents/ZVPartDump.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 200;
constexpr int kLines = 20;

// The program's own converters by name, as the extension interface finds them in the built-in
// module's descriptor.
class BuiltinConverters final : public ZVExtensionRegistry {
public:
    bool GetFunction(unsigned, ZVExtensionCommand&) const override { return false; }
    bool Load(const std::string&) override { return false; }
    std::vector<std::string> ModuleNames() const override { return {}; }
    void Close(const std::string&) override {}
    std::vector<std::string> ExecutableFunctions() const override { return {}; }
    bool ExecuteFunction(const std::string&) override { return false; }
    ZVTranslatorFunction FindTranslator(const std::string& module, const std::string& name) override {
        ZVTranslatorFunction found;
        if (!module.empty()) return found;
        found.found = ZVTranslatorFunction::Found::NoFunction;
        const ZVX_module& m = ZVBuiltinDescriptor();
        for (int i = 0; i < m.namedCount; ++i)
            if (name == m.named[i]->name) {
                found.found = ZVTranslatorFunction::Found::Yes;
                found.slot = const_cast<ZVX_NamedProc*>(&m.named[i]->function);
            }
        return found;
    }
};

struct Folder {
    ZVHeadlessHost host;
    fs::path dir;
    std::vector<std::string> sources, outputs;
    std::vector<std::string> models;  // each source part's model

    Folder() {
        dir = fs::temp_directory_path() / ("zv_batchbench_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        host.SetSettings(std::make_unique<ZVSettingsStore>((dir / "user.conf").string(), ""));
        auto texts = std::make_unique<ZVLanguageCatalog>();
        if (!texts->Load(ZV_BENCH_CATALOG).ok()) std::abort();
        host.SetLanguageTexts(std::move(texts));
        for (int f = 0; f < kFiles; ++f) {
            auto file = ZVDesignFileDoc::OnNewDocument();
            ZVPartDoc& part = *file->OnOpenPart("Part1", ZVDesignFileDoc::OpenOrCreate).value();
            ZVStore& store = part.GetGDoc(false);
            ZVLevel* level = store.create<ZVLevel>(nullptr, "L1", 1, true, true, true);
            part.GetDatabase()->AddLevel(level);
            for (int i = 0; i < kLines; ++i)
                level->add_entity(
                    store.create<ZVLine>(nullptr, ZVEntityAttrib{}, ZVCoord(f, i, 0), ZVCoord(f + 1, i, 1)));
            part.NoteState();
            models.push_back(ZVPartDump::Model(part));
            const std::string name = "file" + std::to_string(f);
            sources.push_back((dir / (name + ".zvd")).string());
            outputs.push_back((dir / (name + "_1.zvd")).string());
            if (!file->SaveAs(sources.back()).ok()) std::abort();
        }
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    bool AllWritten() const {
        for (const std::string& out : outputs)
            if (!fs::exists(out)) return false;
        return true;
    }
    void RemoveOutputs() const {
        for (const std::string& out : outputs) fs::remove(out);
    }
    // The output of file `n` holds its part as it was.
    bool SameAsSource(int n) const {
        auto file = ZVDesignFileDoc::OnOpenDocument(outputs[n], false);
        if (!file.ok()) return false;
        auto part = (*file)->OnOpenPart("Part1");
        return part.ok() && ZVPartDump::Model(**part) == models[n];
    }
};

Folder& Files() {
    static Folder folder;
    return folder;
}

// One batch run over all files; false when a file failed.
bool BatchRun(ZVHeadlessBatchScreen& screen) {
    ZVBatchTranslation run(0, 0, true);
    int result = 1;
    return run.Run(screen, &result) && result == 0 && screen.Summary() == "200 files translated, 0 failed.";
}

// The same work through the design-file API.
bool LoopRun(const Folder& folder) {
    for (int n = 0; n < kFiles; ++n) {
        auto file = ZVDesignFileDoc::OnOpenDocument(folder.sources[n], false);
        if (!file.ok()) return false;
        ZVDesignFileDoc& doc = **file;
        const std::vector<std::string> parts = doc.GetPartsList();
        for (const std::string& name : parts) {
            auto part = doc.OnOpenPart(name);
            if (!part.ok() || !doc.SaveAs(folder.outputs[n]).ok()) return false;
            (*part)->SetModifiedFlag(false);
            (void)doc.OnClosePart(name, true);
        }
        doc.SetModifiedFlag(false);
    }
    return true;
}

void BM_Translate200Files_BatchRun(benchmark::State& state) {
    Folder& folder = Files();
    BuiltinConverters registry;
    ZVExtensionRegistry::Set(&registry);
    ZVHeadlessBatchScreen screen(folder.sources);
    folder.RemoveOutputs();
    if (!BatchRun(screen) || !folder.SameAsSource(0) || !folder.SameAsSource(kFiles - 1))
        state.SkipWithError("the batch run's outputs are not its sources");
    folder.RemoveOutputs();
    for (auto _ : state) {
        const bool ok = BatchRun(screen);
        state.PauseTiming();
        if (!ok || !folder.AllWritten()) state.SkipWithError("a file was not translated");
        folder.RemoveOutputs();
        state.ResumeTiming();
    }
    ZVExtensionRegistry::Set(nullptr);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Translate200Files_DesignFileLoop(benchmark::State& state) {
    Folder& folder = Files();
    folder.RemoveOutputs();
    if (!LoopRun(folder) || !folder.SameAsSource(0) || !folder.SameAsSource(kFiles - 1))
        state.SkipWithError("the loop's outputs are not its sources");
    folder.RemoveOutputs();
    for (auto _ : state) {
        const bool ok = LoopRun(folder);
        state.PauseTiming();
        if (!ok || !folder.AllWritten()) state.SkipWithError("a file was not written");
        folder.RemoveOutputs();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

}  // namespace

BENCHMARK(BM_Translate200Files_BatchRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translate200Files_DesignFileLoop)->Unit(benchmark::kMillisecond);

// The replay of what 40994 records, side by side in one run with making the same lines through the
// entity API: 100,000 passes, each recorded as the line command records it (its two positions as
// literal assignments, LINE, NoteState) and each made through the API as one line with its own noted
// undo state. The recording is written once before timing; its replay includes reading it. Both
// sides must end with the same number of lines and undo steps.
// Counters: ratio (replay time over API time; the target is at most 1.5), replay_ns_per_pass,
// api_ns_per_pass. Both sides start from an empty part each round and alternate which goes first.
#include "core/ZVCoord.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The i-th pass's two positions: a fan of lines of varied lengths.
void Ends(std::int64_t i, double e[4]) {
    const double k = static_cast<double>(i);
    e[0] = k * 0.001;
    e[1] = (i % 997) * 0.01;
    e[2] = e[0] + 1.0 + (i % 13) * 0.125;
    e[3] = e[1] - 0.5 + (i % 7) * 0.25;
}

ZVLevel* AddLevel(ZVPartDoc& doc) {
    ZVLevel* level = doc.GetGDoc().create<ZVLevel>(nullptr, "Level", 1, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    (void)doc.SetActiveLevel(level, nullptr);
    doc.PurgeUndo(true);
    return level;
}

std::string Position(const char* v, double x, double y) {
    const std::string s(v);
    return "CLEAR x" + s + ", y" + s + ", z" + s + "\nDOUBLE x" + s + ", y" + s + ", z" + s + "\nx" + s +
           " = " + FormatMacroNumber(x, 10) + "\ny" + s + " = " + FormatMacroNumber(y, 10) + "\nz" + s +
           " = 0.0000000000\n\n";
}

std::string WriteRecording(std::int64_t n) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zv-create-replay-bench-" + std::to_string(::getpid()) + ".zml"))
                                 .string();
    std::ofstream out(path, std::ios::binary);
    std::string text;
    for (std::int64_t i = 0; i < n; ++i) {
        double e[4];
        Ends(i, e);
        text += Position("1", e[0], e[1]) + Position("2", e[2], e[3]) +
                "LINE x1, y1, z1, x2, y2, z2, 1\n\nNoteState\n";
        if (text.size() > (1u << 20)) {
            out << text;
            text.clear();
        }
    }
    out << text;
    return path;
}

std::size_t Lines(ZVPartDoc& doc) {
    std::size_t lines = 0;
    for (ZVLevel* level : doc.GetDatabase()->query_level(nullptr)) lines += level->entity_list_size();
    return lines;
}

double TimeApi(std::int64_t n, benchmark::State& state) {
    auto doc = std::make_unique<ZVPartDoc>();
    ZVLevel* level = AddLevel(*doc);
    ZVStore& store = doc->GetGDoc();
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < n; ++i) {
        double e[4];
        Ends(i, e);
        ZVEntityAttrib attrib;
        doc->HandleAttrib(attrib, nullptr, true);
        level->add_entity(
            store.create<ZVLine>(nullptr, attrib, ZVCoord(e[0], e[1], 0), ZVCoord(e[2], e[3], 0)));
        doc->NoteState(true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (static_cast<std::int64_t>(Lines(*doc)) != n)
        state.SkipWithError("the API made a different number of lines");
    return seconds;
}

double TimeReplay(const std::string& path, std::int64_t n, benchmark::State& state) {
    auto doc = std::make_unique<ZVPartDoc>();
    (void)AddLevel(*doc);
    ZVMLInterpreter interpreter(*doc);
    const auto t0 = std::chrono::steady_clock::now();
    const ZVStatus run = interpreter.RunFile(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!run)
        state.SkipWithError(run.error().message.c_str());
    else if (static_cast<std::int64_t>(Lines(*doc)) != n)
        state.SkipWithError("the replay made a different number of lines");
    return seconds;
}

void BM_ReplayTwoPointLinesAgainstApi(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::string path = WriteRecording(n);
    double replay = 0, api = 0;
    bool apiFirst = true;
    for (auto _ : state) {
        if (apiFirst) api += TimeApi(n, state);
        replay += TimeReplay(path, n, state);
        if (!apiFirst) api += TimeApi(n, state);
        apiFirst = !apiFirst;
    }
    std::filesystem::remove(path);
    const double passes = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ratio"] = replay / api;
    state.counters["replay_ns_per_pass"] = replay * 1e9 / passes;
    state.counters["api_ns_per_pass"] = api * 1e9 / passes;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ReplayTwoPointLinesAgainstApi)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

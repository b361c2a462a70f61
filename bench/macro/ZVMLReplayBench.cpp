// Replaying a macro of N LINE statements into a new part, side by side in one run with creating the
// same lines through the C++ API (one change through zv_experiment::run: the store makes each line,
// its level takes it, and the change is one undo step). The replay runs each statement as a change
// of its own inside the run's undo step, as every macro runs. The macro is a file written once
// before timing; its replay includes reading it. Both sides must end with N lines in one undo step.
// Counters: ratio (replay time over API time; the target is at most 2), replay_ns_per_line,
// api_ns_per_line. Both sides start from an empty part each round and alternate which goes first.
#include "core/ZVCoord.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/zv_experiment.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr unsigned char kColour = 3, kStyle = 1, kPen = 1, kWidth = 1;

// The i-th line's ends: a fan of lines of varied lengths, so no two lines are alike.
void Ends(std::int64_t i, double e[4]) {
    const double k = static_cast<double>(i);
    e[0] = k * 0.001;
    e[1] = (i % 997) * 0.01;
    e[2] = e[0] + 1.0 + (i % 13) * 0.125;
    e[3] = e[1] - 0.5 + (i % 7) * 0.25;
}

ZVLevel* AddLevel(ZVPartDoc& doc) {
    ZVLevel* level = doc.GetGDoc().create<ZVLevel>(nullptr, "Lines", 1, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    doc.PurgeUndo(true);
    return level;
}

std::string WriteMacro(std::int64_t n) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zv-replay-bench-" + std::to_string(::getpid()) + ".zml")).string();
    // The level statements as our export writes them, then the lines on that level.
    std::string text = "CLEAR hLines\nHLEVEL hLines\nLEVEL hLines, , \"Lines\", 1, 1, 1, 1, -1, -1, -1, -1\n\n";
    const std::string tail = ", 0, 1, hLines, " + std::to_string(kColour) + ", " + std::to_string(kStyle) + ", 0, 0, " +
                             std::to_string(kPen) + ", " + std::to_string(kWidth) + "\n";
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t i = 0; i < n; ++i) {
        double e[4];
        Ends(i, e);
        text += "LINE " + FormatMacroNumber(e[0], 0) + ", " + FormatMacroNumber(e[1], 0) + ", 0, " +
                FormatMacroNumber(e[2], 0) + ", " + FormatMacroNumber(e[3], 0) + tail;
        if (text.size() > (1u << 20)) {
            out << text;
            text.clear();
        }
    }
    out << text << "NoteState\n";
    return path;
}

// The lines of the part and whether they came as one undo step; an error text when they did not.
const char* Check(ZVPartDoc& doc, std::int64_t n) {
    std::size_t lines = 0;
    for (ZVLevel* level : doc.GetDatabase()->query_level(nullptr)) lines += level->entity_list_size();
    if (static_cast<std::int64_t>(lines) != n) return "a different number of lines was built";
    if (doc.GetGDoc().undo_count() != 1 || !doc.GetGDoc().open_step_empty())
        return "the lines are not one undo step";
    return nullptr;
}

double TimeApi(std::int64_t n, benchmark::State& state) {
    auto doc = std::make_unique<ZVPartDoc>();
    ZVLevel* level = AddLevel(*doc);
    ZVStore& store = doc->GetGDoc();
    ZVEntityAttrib attrib;
    attrib.basic.colour = kColour;
    attrib.basic.style = kStyle;
    attrib.basic.pen = kPen;
    attrib.basic.width = kWidth;
    const auto t0 = std::chrono::steady_clock::now();
    const bool made = zv_experiment::run(doc.get(), [&] {
        for (std::int64_t i = 0; i < n; ++i) {
            double e[4];
            Ends(i, e);
            level->add_entity(store.create<ZVLine>(nullptr, attrib, e[0], e[1], 0.0, e[2], e[3], 0.0));
        }
        return true;
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (const char* wrong = made ? Check(*doc, n) : "the change failed") state.SkipWithError(wrong);
    return seconds;
}

double TimeReplay(const std::string& path, std::int64_t n, benchmark::State& state) {
    auto doc = std::make_unique<ZVPartDoc>();
    doc->PurgeUndo(true);
    ZVMLInterpreter interpreter(*doc);
    const auto t0 = std::chrono::steady_clock::now();
    const ZVStatus run = interpreter.RunFile(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!run)
        state.SkipWithError(run.error().message.c_str());
    else if (const char* wrong = Check(*doc, n))
        state.SkipWithError(wrong);
    return seconds;
}

void BM_ReplayLinesAgainstApi(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::string path = WriteMacro(n);
    double replay = 0, api = 0;
    bool apiFirst = true;
    for (auto _ : state) {
        if (apiFirst) api += TimeApi(n, state);
        replay += TimeReplay(path, n, state);
        if (!apiFirst) api += TimeApi(n, state);
        apiFirst = !apiFirst;
    }
    std::filesystem::remove(path);
    const double lines = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ratio"] = replay / api;
    state.counters["replay_ns_per_line"] = replay * 1e9 / lines;
    state.counters["api_ns_per_line"] = api * 1e9 / lines;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ReplayLinesAgainstApi)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

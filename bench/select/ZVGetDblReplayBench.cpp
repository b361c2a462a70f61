// Replaying N GETDBL statements whose prompts an input script answers, side by side in one run with
// N DOUBLE assignments of the same values. The GETDBL side is what a recorded macro in input-recording
// mode costs on replay without a window: the statement reads its arguments, the program's floating
// prompt saves the bar's state, shows its prompt and value, waits in the main frame's loop (a frame
// of the run's own, whose wait plays the script: the step types the value into the field, the next
// presses accept), reads the field through the calculator's plain-number rule and restores the bar;
// then the statement stores the value and sets its registers. The other side assigns each value with
// "v = <value>". Both macro texts and the script are made once before timing; the script is read by
// each run (it is the run's answers file). Both sides must end with the last value in v and all N
// statements run, and the GETDBL side with no script error.
// Counters: ratio (GETDBL time over assignment time; the target is at most 5), getdbl_ns and
// assign_ns per statement. The sides alternate which goes first.
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "base/ZVNumText.h"
#include "select/ZVSelectMacroInput.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double Value(std::int64_t i) {
    return static_cast<double>(i % 1000) * 0.25 + static_cast<double>(i) * 1e-3;
}

struct Texts {
    std::string getdbl;
    std::string assign;
    std::string script;  // path of the answers file
};

Texts Make(std::int64_t n) {
    Texts t;
    t.getdbl = "DOUBLE v\n";
    t.assign = "DOUBLE v\n";
    std::string script;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string v = zv::FormatShortest(Value(i));
        t.getdbl += "GETDBL \"Length\", 0, v\n";
        t.assign += "v = " + v + "\n";
        script += "type 0 " + v + "\naccept\n";
    }
    t.script =
        (std::filesystem::temp_directory_path() / ("zv-getdbl-bench-" + std::to_string(::getpid()) + ".txt"))
            .string();
    std::ofstream(t.script, std::ios::binary) << script;
    return t;
}

double TimeRun(const std::string& text, const std::string& answers, std::int64_t n, benchmark::State& state) {
    ZVPartDoc doc;
    ZVMLVars::ClearAllVariables(nullptr);
    ZVMLInterpreter::Options options;
    options.answersFile = answers;
    ZVMLInterpreter interpreter(doc, options);
    const auto t0 = std::chrono::steady_clock::now();
    const ZVStatus run = interpreter.RunText(text, answers.empty() ? "assign.zml" : "getdbl.zml");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double v = -1;
    if (!run)
        state.SkipWithError(run.error().message.c_str());
    else if (interpreter.StatementsRun() != static_cast<std::size_t>(n) + 1)
        state.SkipWithError("not every statement ran");
    else if (ZVMLVars::GetValue("v", v, &doc, nullptr) != 0 || v != Value(n - 1))
        state.SkipWithError("v does not hold the last value");
    return seconds;
}

void BM_GetDblFromScriptAgainstAssignments(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const Texts texts = Make(n);
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    double getdbl = 0, assign = 0;
    bool assignFirst = true;
    for (auto _ : state) {
        if (assignFirst) assign += TimeRun(texts.assign, {}, n, state);
        getdbl += TimeRun(texts.getdbl, texts.script, n, state);
        if (!assignFirst) assign += TimeRun(texts.assign, {}, n, state);
        assignFirst = !assignFirst;
    }
    ZVMacroInput::Set(nullptr);
    std::filesystem::remove(texts.script);
    const double statements = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ratio"] = getdbl / assign;
    state.counters["getdbl_ns"] = getdbl * 1e9 / statements;
    state.counters["assign_ns"] = assign * 1e9 / statements;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_GetDblFromScriptAgainstAssignments)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(4);

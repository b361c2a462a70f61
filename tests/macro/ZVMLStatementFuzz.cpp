// libFuzzer target for the macro interpreter's statement layer (and the calculator beneath it):
// the bytes run as a macro in a new part. Whatever they hold, the run ends with a success or an
// error that names the macro and a line inside it, within bounded steps, memory and recursion, and
// nothing is loaded. Built only with clang (see scripts/fuzz-macro.sh); ZV_FUZZ_SEEDS=<folder>
// writes seed macros there at start-up.
#include "entities/document/ZVPartDoc.h"
#include "entities/document/database/ZVRegisterEntityTypes.h"
#include "macro/ZVMLInterpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void WriteSeeds(const char* folder) {
    const char* macros[] = {
        "CLEAR hL\nHLEVEL hL\nLEVEL hL, , \"A \\\"b\\\"\", 1, 1, 1, 1, -1, -1, -1, -1\n"
        "LINE 0, 0, 0, 10, 5, 0, 1, hL, 3, 1, 0, 0, 1, 1\nNoteState\n",
        "DOUBLE w = 80, h = w / 2\nINT n = 0\nloop:\nCIRCLE n * 10, h, 0, 2, 1, , 1, 1, 0, 0, 1, 1\n"
        "n = n + 1\nIF (n < 4) GOTO loop\nEXIT\n",
        "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1, 0, 0, \\\n 0, 1, 0, \\\n 0, 0, 1, \\\n"
        " 5, 5, 0}\nMATRIXA 9, adValues\nARC 0,0,0, 3, 0, 90, 9, , 2, 1, 0, 0, 1, 1\n",
        "STRING s = \"x\\ty\"\n%pi2 = @pi * 2\nIF (%pi2 > 6)\n    ABORT\n",
        "POLYLINE 3, 0, 0, 0, 1, 1, 0, 2, 0, 0\nSPLINE C3\nGETDBL \"d\", d\n// note\n",
    };
    int i = 0;
    for (const char* text : macros)
        std::ofstream(std::string(folder) + "/macro" + std::to_string(i++) + ".zml") << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZVRegisterEntityTypes();
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ZVPartDoc part;
    ZVMLInterpreterOptions options;
    options.maxSteps = 20'000;
    options.maxLineBytes = 1u << 16;
    options.maxArrayElements = 1u << 16;
    options.maxEntities = 20'000;
    options.maxVariableBytes = 64u << 20;
    options.answers = {"1", "2, 3, 4", "text", "", "ESCAPE"};
    ZVMLInterpreter interpreter(part, options);
    const ZVStatus run = interpreter.RunText(text, "fuzz.zml");
    if (!run) {
        // An error names the macro and a line of it (0 for a fault of the whole text).
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (interpreter.ErrorFile() != "fuzz.zml") std::abort();
        if (interpreter.ErrorLine() < 0 || interpreter.ErrorLine() > lines) std::abort();
        if (run.error().message.rfind("fuzz.zml:", 0) != 0) std::abort();
    }
    // Only completed statements count: never more than the budget lets begin.
    if (interpreter.StatementsRun() > options.maxSteps) std::abort();
    return 0;
}

// libFuzzer target for the calculator's expression engine. Whatever the bytes, a line gives one
// of the three line results and nothing else happens: no crash, no unbounded recursion or memory.
// Built only with clang (see scripts/fuzz-macro.sh); ZV_FUZZ_SEEDS=<folder> writes seed lines
// there at start-up.
#include "FakeMacroEnvironment.h"
#include "macro/ZVMLExpressionEngine.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void WriteSeeds(const char* folder) {
    const char* lines[] = {
        "10 ft 6 in + MM(25.4) * 2^3^2",
        "a = x ? SIN(30) : ATAN2(1, 2) % 7 << 3",
        "ARRAY arr[2][3] = {1, , \"s\", 0x1F}",
        "INT \"n\", , \"m\",",
        "s = \"a\\tb\\x41\\101\\\"\"",
        "arr[1] = -'A' # \\x1f | 017 & ~0 >> 1 // note",
        "CLEAR \"n\" REM",
        "COPSIZE(TCODE) + SIZEOF(arr) + DMS(1, 2, 3) + @pi + $s + @1",
    };
    int i = 0;
    for (const char* line : lines)
        std::ofstream(std::string(folder) + "/line" + std::to_string(i++) + ".txt") << line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeMacroEnvironment env;
    env.doubles["x"] = 1.5;
    env.arrays["arr"] = {1, 2, 3};
    env.partUnits = 1;
    ZVMLExpressionEngine engine(env);
    double value = 0;
    const int result =
        engine.EvaluateLine(std::string_view(reinterpret_cast<const char*>(data), size), value);
    if (result < ZVMLExpressionEngine::kValue || result > ZVMLExpressionEngine::kDeclared) std::abort();
    return 0;
}

// The main of every benchmark program: it registers the stored types of the libraries the program
// links (zv_bench in cmake/ZolvenLibrary.cmake picks them), as every program does at start-up, then
// runs the benchmarks.
#include "tests/ZVRegisterLinkedTypes.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    ZVRegisterLinkedTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of every test program: it registers the stored types of the libraries the program links
// (zv_test in cmake/ZolvenLibrary.cmake picks them), as every program does at start-up, and those
// of the tests' own stored classes (zv_test's TYPES), then runs the tests.
#include "tests/ZVRegisterLinkedTypes.h"

// Programs that link the library tree stop its worker threads before the exit (a test program of
// the tools alone does not see it).
#if __has_include("base/ZVBeforeExit.h")
#include "base/ZVBeforeExit.h"
#define ZV_STOP_WORKERS_AT_EXIT 1
#endif

#include <gtest/gtest.h>

#ifdef ZV_TEST_TYPES
void ZV_TEST_TYPES();
#endif

int main(int argc, char** argv) {
#ifdef ZV_STOP_WORKERS_AT_EXIT
    const ZVBeforeExit::Guard stopWorkers;
#endif
    ZVRegisterLinkedTypes();
#ifdef ZV_TEST_TYPES
    ZV_TEST_TYPES();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

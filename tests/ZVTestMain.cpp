// The main of every test program: it registers the stored types of the libraries the program links
// (zv_test in cmake/ZolvenLibrary.cmake picks them), as every program does at start-up, and those
// of the tests' own stored classes (zv_test's TYPES), then runs the tests.
#include "tests/ZVRegisterLinkedTypes.h"

#include <gtest/gtest.h>

#ifdef ZV_TEST_TYPES
void ZV_TEST_TYPES();
#endif

int main(int argc, char** argv) {
    ZVRegisterLinkedTypes();
#ifdef ZV_TEST_TYPES
    ZV_TEST_TYPES();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

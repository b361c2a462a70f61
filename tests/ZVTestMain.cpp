// The main of every test program: it registers the stored types of the libraries the program links
// (zv_test in cmake/ZolvenLibrary.cmake picks them), as every program does at start-up, then runs
// the tests.
#include "tests/ZVRegisterLinkedTypes.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ZVRegisterLinkedTypes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

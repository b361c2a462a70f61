// The one Qt application of the dialog tests.
#include "tests/support/ZVQtTestApp.h"

namespace {
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_tests"));
}  // namespace

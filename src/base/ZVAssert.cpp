/*
 * Prints the failed condition to stderr, then aborts or throws depending on the build, so control
 * never returns to the failed check.
 */
#include "base/ZVAssert.h"

#include <cstdio>
#include <cstdlib>

namespace zv::detail {

void AssertFailed(const char* condition, const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, what, condition);
#if defined(ZV_ASSERT_FATAL) || !defined(NDEBUG)
    std::abort();
#else
    throw ZVInternalError(std::string(what) + " (" + condition + ")");
#endif
}

}  // namespace zv::detail

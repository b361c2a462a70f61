#pragma once
// Assertions for bugs in our own code (broken invariants, impossible states).
// Test and debug builds abort with the message; release builds log and throw ZVInternalError,
// which the command runner catches so that the open transaction is rejected.
#include <stdexcept>
#include <string>

class ZVInternalError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace zv::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* what, const char* file, int line);
}

#define ZV_ASSERT(cond, what)                                                 \
    do {                                                                      \
        if (!(cond)) ::zv::detail::AssertFailed(#cond, (what), __FILE__, __LINE__); \
    } while (false)

#pragma once
// Makes the program run out of memory on purpose: while a ZVAllocFailure lives, the allocations
// its thread makes through operator new are counted, and the one numbered `failAt` (from 1)
// throws std::bad_alloc as an exhausted heap would. The others, and those of other threads, go
// through. A test walks failAt from 1 until an operation runs without meeting it, so that every
// allocation the operation makes fails once. Memory taken with malloc or realloc directly (the
// store's grow-by-remapping tables) is not counted.
//
// The program's operator new and delete are replaced for this: link zv_alloc_failure into the
// test program (an object library, so that the replacement is always taken in).
#include <cstddef>

namespace zv::test {

class ZVAllocFailure {
public:
    explicit ZVAllocFailure(std::size_t failAt);
    ~ZVAllocFailure();
    ZVAllocFailure(const ZVAllocFailure&) = delete;
    ZVAllocFailure& operator=(const ZVAllocFailure&) = delete;

    // Stops counting (the destructor does too): what the test does next allocates freely.
    void disarm();
    std::size_t count() const;  // allocations made while armed, the failed one included
    bool failed() const;        // the allocation numbered failAt was made (and failed)
};

// Runs `operation` with allocation 1, 2, ... failing in turn until it runs through without the
// failure; `check(failAt, threw)` follows every attempt. Answers the number of attempts.
template <typename Operation, typename Check>
std::size_t ForEachAllocationFailure(Operation&& operation, Check&& check, std::size_t limit = 1000000) {
    for (std::size_t n = 1; n <= limit; ++n) {
        bool threw = false;
        bool failed = false;
        {
            ZVAllocFailure inject(n);
            try {
                operation();
            } catch (...) {
                threw = true;
            }
            failed = inject.failed();
        }
        check(n, threw);
        if (!failed) return n;
    }
    return limit;
}

}  // namespace zv::test

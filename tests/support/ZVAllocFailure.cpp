#include "tests/support/ZVAllocFailure.h"

#include <cstdlib>
#include <new>

namespace {

struct Injection {
    bool armed = false;
    std::size_t failAt = 0;
    std::size_t count = 0;
};

thread_local Injection tInjection;

// Every failure passes here: a place for a debugger to stop at a given allocation
// (break AllocationFails if failAt == N).
[[gnu::noinline]] void AllocationFails(std::size_t failAt) {
    asm volatile("" : : "r"(failAt));
    throw std::bad_alloc();
}

void* Allocate(std::size_t size) {
    Injection& in = tInjection;
    if (in.armed && ++in.count == in.failAt) AllocationFails(in.failAt);
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateNoThrow(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace zv::test {

ZVAllocFailure::ZVAllocFailure(std::size_t failAt) {
    tInjection = {true, failAt, 0};
}
ZVAllocFailure::~ZVAllocFailure() {
    disarm();
}
void ZVAllocFailure::disarm() {
    tInjection.armed = false;
}
std::size_t ZVAllocFailure::count() const {
    return tInjection.count;
}
bool ZVAllocFailure::failed() const {
    return tInjection.count >= tInjection.failAt;
}

}  // namespace zv::test

// The replacements. Every form that the library pairs with free() is replaced, so that a block
// from one of these is never handed to another allocator's delete (the sanitizers check pairs).
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

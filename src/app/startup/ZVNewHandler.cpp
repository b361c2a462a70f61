/*
 * Holds a spare block in a function-local static, frees it at the first failed allocation and
 * throws at the next, until Install refills it.
 */
#include "app/startup/ZVNewHandler.h"

#include <memory>
#include <new>

namespace {
std::unique_ptr<char[]>& Pool() {
    static std::unique_ptr<char[]> pool;
    return pool;
}
}  // namespace

void ZVNewHandler::Install() {
    // With nothrow, too little memory leaves the pool empty instead of throwing.
    if (!Pool()) Pool().reset(new (std::nothrow) char[kSafetyPool]);
    std::set_new_handler(&Handler);
}

void ZVNewHandler::Handler() {
    if (Pool()) {
        Pool().reset();
        return;
    }
    throw std::bad_alloc();
}

bool ZVNewHandler::PoolHeld() {
    return Pool() != nullptr;
}

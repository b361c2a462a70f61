#pragma once
// The program's handler for a failed allocation of operator new (start-up installs it): it first
// gives up a small safety pool, so that the allocation that failed, and the reporting that follows
// it, may still find room; when the pool is gone it throws std::bad_alloc, which the command
// exception frame turns into the out-of-memory recovery. Allocations of the C library (malloc)
// return null as they always do: they have no handler to call on this platform.
#include <cstddef>

namespace ZVNewHandler {
constexpr std::size_t kSafetyPool = 4096;

// Makes Handler the new handler and sets the safety pool aside (again, when it was given up).
void Install();
// Gives up the pool and returns (the allocation tries again); throws std::bad_alloc without one.
void Handler();
bool PoolHeld();
}  // namespace ZVNewHandler

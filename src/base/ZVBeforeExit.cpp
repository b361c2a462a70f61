/*
 * Keeps a mutex-guarded stack of callbacks, which Run pops and calls from the newest to the oldest
 * until none is left.
 */
#include "base/ZVBeforeExit.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Pending {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};

Pending& ThePending() {
    static Pending pending;
    return pending;
}

}  // namespace

void ZVBeforeExit::Add(std::function<void()> work) {
    Pending& p = ThePending();
    const std::lock_guard lock(p.mutex);
    p.work.push_back(std::move(work));
}

void ZVBeforeExit::Run() {
    Pending& p = ThePending();
    for (;;) {
        std::function<void()> next;
        {
            const std::lock_guard lock(p.mutex);
            if (p.work.empty()) return;
            next = std::move(p.work.back());
            p.work.pop_back();
        }
        // Called with the lock released, so the work may itself call Add; the loop then runs that
        // addition too.
        next();
    }
}

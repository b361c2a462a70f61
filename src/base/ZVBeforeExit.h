#pragma once
// Work that has to stop while the program is still whole: worker threads that may be inside a
// library whose own static objects the program's exit destroys first. A program's main holds a
// ZVBeforeExit::Guard; when main returns, the guard runs what was added, the last added first.
#include <functional>

class ZVBeforeExit {
public:
    static void Add(std::function<void()> work);
    static void Run();

    class Guard {
    public:
        Guard() = default;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { Run(); }
    };
};

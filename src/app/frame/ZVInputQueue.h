#pragma once
// The main frame's one first-in, first-out queue: input events and command messages as the views,
// the conversation bar, menus, toolbars, accelerators, the interpreter and tests post them, the
// frame's own close request, a quit, and (headless only) calls that stand in for other window
// traffic. Its order is what lets a cancel reach a waiting loop before the command re-posted
// after it. Holds items only; taking them is the frame's business.
#include <cstddef>
#include <deque>
#include <functional>

struct ZVQueuedInput {
    enum class Kind {
        Event,    // message 0x8001: `code` is the event code
        Command,  // a command message: `id` and its restart `step` (0 menu or toolbar, 1 accelerator, 3+
                  // re-post)
        Close,    // the main window's close request
        Quit,     // the application quits with exit code `code`
        Call,     // other traffic of a window, run when dispatched (tests and the headless frame)
    };
    Kind kind = Kind::Event;
    int code = 0;
    unsigned id = 0;
    int step = 0;
    std::function<void()> call;

    static ZVQueuedInput Event(int code) { return {Kind::Event, code, 0, 0, {}}; }
    static ZVQueuedInput Command(unsigned id, int step) { return {Kind::Command, 0, id, step, {}}; }
    static ZVQueuedInput Close() { return {Kind::Close, 0, 0, 0, {}}; }
    static ZVQueuedInput Quit(int exitCode) { return {Kind::Quit, exitCode, 0, 0, {}}; }
    static ZVQueuedInput Call(std::function<void()> f) { return {Kind::Call, 0, 0, 0, std::move(f)}; }
};

class ZVInputQueue {
public:
    void Post(ZVQueuedInput item) { items_.push_back(std::move(item)); }
    bool Empty() const { return items_.empty(); }
    std::size_t Size() const { return items_.size(); }
    // The oldest item; the queue must not be empty.
    ZVQueuedInput Take() {
        ZVQueuedInput item = std::move(items_.front());
        items_.pop_front();
        return item;
    }
    void Clear() { items_.clear(); }

private:
    std::deque<ZVQueuedInput> items_;
};

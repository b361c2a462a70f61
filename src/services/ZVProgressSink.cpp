/*
 * Picks where progress is shown: Current looks up the installed sink at each call and otherwise
 * falls back to one shared HostSink, which remembers the bar's state because the host takes text,
 * position and span together.
 */
#include "services/ZVProgressSink.h"

#include "services/ZVHost.h"

#include <string>

namespace {

// Without a sink of its own the program shows the indicator through the host's progress, which
// takes positions counted from 0.
class HostSink final : public ZVProgressSink {
public:
    void Start(std::string_view text, unsigned low, unsigned high, unsigned step) override {
        text_ = text;
        low_ = low;
        high_ = high;
        step_ = step;
        position_ = low;
    }
    void SetPos(unsigned position) override {
        position_ = position;
        Show();
    }
    void StepIt() override {
        position_ += step_;
        Show();
    }
    void End() override { ZVHost::Get().EndProgress(); }

private:
    // Comparing before subtracting keeps the unsigned values from wrapping. For a bar from 10 to
    // 30, position 15 shows 5 of 20, position 5 shows 0 and position 40 shows 20.
    void Show() const {
        const unsigned span = high_ > low_ ? high_ - low_ : 0;
        const unsigned done = position_ > low_ ? position_ - low_ : 0;
        ZVHost::Get().ShowProgress(text_, done < span ? done : span, span);
    }

    std::string text_;
    unsigned low_ = 0, high_ = 0, step_ = 1, position_ = 0;
};

HostSink& Host() {
    static HostSink sink;
    return sink;
}

ZVProgressSink* g_sink = nullptr;

}  // namespace

ZVProgressSink& ZVProgressSink::Current() {
    return g_sink != nullptr ? *g_sink : Host();
}

ZVProgressSink* ZVProgressSink::Install(ZVProgressSink* sink) {
    ZVProgressSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

#pragma once
// Where the progress scopes and wait messages show themselves: the status bar's progress
// indicator, the repaint lock of the window area that holds the part windows, the wait cursor and
// the name of the current activity. The main window installs one over its status bar; tests and
// benchmarks install their own to see what reaches the screen. Without one installed, the
// indicator goes to the host's progress (ZVHost::ShowProgress) and the rest is dropped.
#include <string_view>

class ZVProgressSink {
public:
    virtual ~ZVProgressSink() = default;

    // The sink in charge: the one installed last, else the one that forwards to the host.
    static ZVProgressSink& Current();
    // Makes `sink` the sink in charge (kept, not owned; null: the host's) and returns the one it
    // replaces, which the caller puts back before `sink` goes.
    static ZVProgressSink* Install(ZVProgressSink* sink);

    // (Re)initialises the indicator: `text` over a bar from `low` to `high`, stepped by `step`.
    virtual void Start(std::string_view text, unsigned low, unsigned high, unsigned step) = 0;
    virtual void SetPos(unsigned position) = 0;
    // Advances the bar by the step given to Start.
    virtual void StepIt() = 0;
    // Removes the indicator.
    virtual void End() = 0;
    // The window area that holds the part windows stops (true) or resumes (false) repainting.
    virtual void LockRepaint(bool /*lock*/) {}
    virtual void WaitCursor(bool /*on*/) {}
    // The current activity changed (empty: none left).
    virtual void ActivityChanged(std::string_view /*text*/) {}
};

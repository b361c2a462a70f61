#pragma once
// A progress sink for tests: the sink in charge while it lives (the one before comes back when it
// goes), it keeps every call it receives as a line of text, in order, and what the bar and the
// repaint lock stand at now.
#include "services/ZVProgressSink.h"

#include <string>
#include <vector>

class ZVRecordingProgressSink final : public ZVProgressSink {
public:
    ZVRecordingProgressSink() { previous_ = ZVProgressSink::Install(this); }
    ~ZVRecordingProgressSink() override { (void)ZVProgressSink::Install(previous_); }
    ZVRecordingProgressSink(const ZVRecordingProgressSink&) = delete;
    ZVRecordingProgressSink& operator=(const ZVRecordingProgressSink&) = delete;

    void Start(std::string_view text, unsigned low, unsigned high, unsigned step) override {
        calls.push_back("Start " + std::string(text) + " " + std::to_string(low) + " " +
                        std::to_string(high) + " " + std::to_string(step));
        shown = true;
        low_ = low;
        high_ = high;
        step_ = step;
        ++updates;
    }
    void SetPos(unsigned p) override {
        calls.push_back("SetPos " + std::to_string(p));
        position = p;
        ++updates;
    }
    void StepIt() override {
        calls.push_back("StepIt");
        position += step_;
        ++updates;
    }
    void End() override {
        calls.push_back("End");
        shown = false;
    }
    void LockRepaint(bool lock) override {
        calls.push_back(lock ? "Lock" : "Unlock");
        locks += lock ? 1 : -1;
    }
    void WaitCursor(bool on) override { waits += on ? 1 : -1; }
    void ActivityChanged(std::string_view text) override { activities.emplace_back(text); }

    // The calls that moved or set up the bar since the last Clear, as text.
    std::vector<std::string> calls;
    std::vector<std::string> activities;
    bool shown = false;
    unsigned position = 0;
    int updates = 0;  // Start, SetPos and StepIt calls: the bar's repaints
    int locks = 0;    // repaint locks held now
    int waits = 0;    // wait cursors shown now
    unsigned Low() const { return low_; }
    unsigned High() const { return high_; }
    void Clear() {
        calls.clear();
        updates = 0;
    }

private:
    ZVProgressSink* previous_ = nullptr;
    unsigned low_ = 0, high_ = 0, step_ = 1;
};

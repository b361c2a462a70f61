#pragma once
// The data display without a window: it keeps every report shown (its text, help id and the
// numbers its values took), answers each with the next answer it was given (Next or Cancel; once
// they are used up, the standing answer), and can print the report's lines to standard output.
// While it lives it is the registered data display view; the one before it comes back after it.
#include "app/commands/ZVDataDisplay.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class ZVHeadlessDataDisplay : public ZVDataDisplayView {
public:
    explicit ZVHeadlessDataDisplay(int standing = ZVDataDisplay::kCancel, bool print = false);
    ~ZVHeadlessDataDisplay() override;
    ZVHeadlessDataDisplay(const ZVHeadlessDataDisplay&) = delete;
    ZVHeadlessDataDisplay& operator=(const ZVHeadlessDataDisplay&) = delete;

    struct Report {
        unsigned helpId = 0;
        std::string text;    // as the window shows it
        int nextNumber = 1;  // its values are the numbered values 1 .. nextNumber - 1
    };

    // The answers to the next reports, in order.
    void Answer(int answer) { answers_.push_back(answer); }
    void SetStanding(int answer) { standing_ = answer; }

    int DoModal(ZVDataDisplay& display) override;

    const std::vector<Report>& Reports() const { return reports_; }
    std::size_t Count() const { return reports_.size(); }
    // The lines of a report, without their line breaks.
    static std::vector<std::string> Lines(const std::string& text);

private:
    std::deque<int> answers_;
    int standing_;
    bool print_;
    std::vector<Report> reports_;
    ZVDataDisplayView* previous_;
};

/*
 * Stands in for the data display window: DoModal records each report, prints it if asked and
 * returns a queued or standing answer without waiting for anyone.
 */
#include "app/commands/ZVHeadlessDataDisplay.h"

#include <cstdio>

ZVHeadlessDataDisplay::ZVHeadlessDataDisplay(int standing, bool print)
    : standing_(standing), print_(print), previous_(ZVDataDisplay::GetView()) {
    ZVDataDisplay::SetView(this);
}

ZVHeadlessDataDisplay::~ZVHeadlessDataDisplay() {
    // A view registered later over this one stays in place, since previous_ goes back only while
    // this view is still the current one.
    if (ZVDataDisplay::GetView() == this) ZVDataDisplay::SetView(previous_);
}

int ZVHeadlessDataDisplay::DoModal(ZVDataDisplay& display) {
    Report report;
    report.helpId = display.HelpId();
    report.text = display.text;
    report.nextNumber = display.GetNextIndex();
    reports_.push_back(report);
    if (print_) {
        for (const std::string& line : Lines(display.text)) std::printf("%s\n", line.c_str());
        std::printf("\n");
        std::fflush(stdout);
    }
    if (answers_.empty()) return standing_;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::vector<std::string> ZVHeadlessDataDisplay::Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last break still counts as a line, while a closing break adds none:
    // "a\n\nb\n" gives a, an empty line and b.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

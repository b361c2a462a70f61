/*
 * Sorts a tool's arguments into plain words and options with a fixed number of values, and gives
 * the tool's answer when that fails. Parse clears earlier results first, so an object can be used
 * again. It keeps only the first mistake but reads on after an unknown or repeated option, so a
 * later help request is still noticed and takes precedence in Finish.
 */
#include "tools/common/ZVToolCommandLine.h"

#include <cstdio>
#include <utility>

ZVToolCommandLine::ZVToolCommandLine(std::string program, std::string usage)
    : program_(std::move(program)), usage_(std::move(usage)) {}

bool ZVToolCommandLine::Parse(int argc, char** argv, int first, std::initializer_list<Option> options) {
    words_.clear();
    given_.clear();
    help_ = false;
    mistake_.clear();
    bool onlyWords = false;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyWords || arg.size() < 2 || arg.front() != '-') {
            words_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyWords = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // Help wins over any mistake, wherever it stands.
            help_ = true;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : options)
            if (arg == o.name || (o.alias && arg == o.alias)) option = &o;
        if (!option) {
            if (mistake_.empty()) mistake_ = "unknown option " + arg;
            continue;
        }
        const std::string name = option->name;
        if (given_.count(name)) {
            if (mistake_.empty()) mistake_ = "option " + name + " is given twice";
            // Skips the repeated option's values, which would otherwise be read as words. This may
            // carry i past argc, which just ends the loop.
            i += option->values;
            continue;
        }
        // Counts the arguments left after this one: with argc 5 and i 3, one remains.
        if (argc - 1 - i < option->values) {
            if (mistake_.empty())
                mistake_ = "option " + name +
                           (option->values == 1 ? std::string(" needs a value")
                                                : " needs " + std::to_string(option->values) + " values");
            break;
        }
        // Creates the entry even for an option without values, which is what makes Has true for
        // it. Values are taken as they stand, even with a leading '-'.
        std::vector<std::string>& values = given_[name];
        for (int v = 0; v < option->values; ++v) values.push_back(argv[++i]);
    }
    return !help_ && mistake_.empty();
}

const std::vector<std::string>& ZVToolCommandLine::Values(const std::string& option) const {
    // Static, so that the returned reference outlives the call.
    static const std::vector<std::string> none;
    const auto it = given_.find(option);
    return it == given_.end() ? none : it->second;
}

std::string ZVToolCommandLine::Value(const std::string& option, const std::string& fallback) const {
    if (!Has(option)) return fallback;
    const std::vector<std::string>& values = Values(option);
    // An option given without values yields an empty string, not the fallback.
    return values.empty() ? std::string() : values.front();
}

int ZVToolCommandLine::Help() const {
    std::fputs(usage_.c_str(), stdout);
    return 0;
}

int ZVToolCommandLine::Wrong(const std::string& what) const {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), what.c_str());
    std::fputs(usage_.c_str(), stderr);
    return 2;
}

int ZVToolCommandLine::Finish() const { return help_ ? Help() : Wrong(mistake_); }

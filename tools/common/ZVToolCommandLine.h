#pragma once
// The command line of one of our tools: words, and options of the form "--name" followed by the
// values the option takes. A tool declares its options; parsing names what is wrong (an option the
// tool does not know, one given twice, one without its values) instead of guessing. "--help" or
// "-h" anywhere asks for the usage. The tools answer alike: the usage on standard output with status
// 0 when it was asked for; the mistake and the usage on standard error with status 2 otherwise.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class ZVToolCommandLine {
public:
    struct Option {
        const char* name;           // "--record"
        int values = 0;             // how many arguments follow it
        const char* alias = nullptr;  // a short form, "-p"; reported under `name`
    };

    // `program` starts every message; `usage` is printed as it is and ends with a line break.
    ZVToolCommandLine(std::string program, std::string usage);

    // Reads argv[first] .. argv[argc - 1]. An argument that starts with '-' (other than "-" alone)
    // is an option; after "--" every argument is a word. False when help was asked for or something
    // was wrong; Finish then gives the answer.
    [[nodiscard]] bool Parse(int argc, char** argv, int first, std::initializer_list<Option> options);

    const std::vector<std::string>& Words() const { return words_; }
    bool Has(const std::string& option) const { return given_.count(option) != 0; }
    // The values given with an option (empty when it was not given or takes none).
    const std::vector<std::string>& Values(const std::string& option) const;
    // The first value of an option, or `fallback` when it was not given.
    std::string Value(const std::string& option, const std::string& fallback = {}) const;

    bool HelpAsked() const { return help_; }
    const std::string& Mistake() const { return mistake_; }

    // The usage on standard output: 0.
    int Help() const;
    // "<program>: <what>" and the usage on standard error: 2.
    int Wrong(const std::string& what) const;
    // After Parse returned false: Help() or Wrong(Mistake()).
    int Finish() const;

private:
    std::string program_;
    std::string usage_;
    std::vector<std::string> words_;
    std::map<std::string, std::vector<std::string>> given_;
    bool help_ = false;
    std::string mistake_;
};

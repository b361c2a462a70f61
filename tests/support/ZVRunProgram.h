#pragma once
// Runs one of our programs the way a user would, from a test: the command line through the shell,
// standard output and error together, and the exit status (-1 when it did not exit normally).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

struct ZVProgramOutcome {
    int status = -1;
    std::string output;  // standard output and error together
};

// `program` is an absolute path; `arguments` are passed through the shell as written.
inline ZVProgramOutcome RunProgram(const std::string& program, const std::string& arguments) {
    ZVProgramOutcome out;
    const std::string command = program + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// One command line a test gives a program, the status it must end with and a text its output holds.
struct ZVCommandLineCase {
    std::string arguments;
    int status;
    std::string says;
};

// Runs `program` once per case and checks its status and output.
inline void ExpectCommandLines(const std::string& program, std::initializer_list<ZVCommandLineCase> cases) {
    for (const ZVCommandLineCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ZVProgramOutcome out = RunProgram(program, c.arguments);
        EXPECT_EQ(out.status, c.status) << out.output;
        EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
    }
}

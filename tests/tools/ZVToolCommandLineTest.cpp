/*
 * Checks how a tool's command line is split into words, options and option values, and which
 * mistake is reported. Parse feeds a list of strings to a fresh line with three fixed options and
 * returns the verdict with the filled line. One test reads a good line back, the other runs a
 * table of lines that must fail.
 */
#include "tools/common/ZVToolCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses `args` (the program name first) as a tool with --record FILE, --print-to FILE PRINTER
// (alias -pt) and the flag --quiet would.
struct Parsed {
    bool ok;
    ZVToolCommandLine line{"tool", "usage: tool\n"};
};

Parsed Parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    // Taken by reference, so that argv points into args itself and not into a copy that dies with
    // each pass.
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p{false};
    p.ok = p.line.Parse(static_cast<int>(argv.size()), argv.data(), 1,
                        {{"--record", 1}, {"--print-to", 2, "-pt"}, {"--quiet", 0}});
    return p;
}

}  // namespace

TEST(ZVToolCommandLine, SortsWordsFromOptionsAndTheirValues) {
    // "-" counts as the value of --record despite its dash; after "--" the second --quiet is a
    // plain word, not a repeat of the flag.
    const Parsed p = Parse({"tool", "a.zvd", "-pt", "b.zvd", "lp0", "--quiet", "--record", "-", "--", "--quiet"});
    ASSERT_TRUE(p.ok) << p.line.Mistake();
    EXPECT_EQ(p.line.Words(), (std::vector<std::string>{"a.zvd", "--quiet"}));
    EXPECT_EQ(p.line.Values("--print-to"), (std::vector<std::string>{"b.zvd", "lp0"}));
    EXPECT_EQ(p.line.Value("--record"), "-");
    EXPECT_TRUE(p.line.Has("--quiet"));
    EXPECT_EQ(p.line.Value("--absent", "fallback"), "fallback");
}

TEST(ZVToolCommandLine, NamesTheFirstMistakeAndLetsHelpWin) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool help;
        const char* mistake;
    };
    const Case cases[] = {
        {"unknown option", {"tool", "--frob", "x"}, false, "unknown option --frob"},
        {"unknown short option", {"tool", "-x"}, false, "unknown option -x"},
        {"given twice, once by its alias", {"tool", "--print-to", "a", "b", "-pt", "c", "d"}, false,
         "option --print-to is given twice"},
        {"flag given twice", {"tool", "--quiet", "--quiet"}, false, "option --quiet is given twice"},
        {"missing value", {"tool", "--record"}, false, "option --record needs a value"},
        {"missing second value", {"tool", "--print-to", "a"}, false, "option --print-to needs 2 values"},
        {"the first of two mistakes", {"tool", "--frob", "--record"}, false, "unknown option --frob"},
        {"help after a mistake", {"tool", "--frob", "--help"}, true, "unknown option --frob"},
        {"short help", {"tool", "-h"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = Parse(c.args);
        // Help alone fails the parse too, with an empty mistake, so a caller must ask HelpAsked to
        // tell it from an error.
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.line.HelpAsked(), c.help);
        EXPECT_EQ(p.line.Mistake(), c.mistake);
    }
}

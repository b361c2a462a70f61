#include "macro/ZVMLInterpreter.h"

#include "ZVMLInterpreterTestKit.h"
#include "entities/variables/ZVMLSystemVars.h"

#include <random>
#include <string>

namespace {

class ZVMLInterpreterTest : public ZVMLInterpreterFixture {
protected:
    void SetUp() override {
        ZVMLInterpreterFixture::SetUp();
        ZVMLSystemVars::SetErrorVal(0);
    }
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST_F(ZVMLInterpreterTest, DeclaresBareNamesWithInitialisersArraysAndContinuedLines) {
    const ZVStatus st =
        Run("// what the macro does\n"
            "REM an older comment form\n"
            "INT n = 3, m\n"
            "double d = n * 1.5  // a trailing comment\n"
            "INT t = 7.9\n"
            "STRING $s = \"a\\\\b\\\"c\\n\"\n"
            "\n"
            "DOUBLE adValues[0]\n"
            "ARRAY adValues[4] = {1, 2, \\\n"
            "                     3, 4}\n"
            "total = adValues[0] + adValues[3] + sizeof(adValues)\n"
            "line = 2\n"
            "CLEAR m, neverDeclared\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("d"), 4.5);
    EXPECT_EQ(Number("t"), 7);  // an INT truncates
    EXPECT_EQ(Text("$s"), "a\\b\"c\n");
    EXPECT_EQ(Number("total"), 9);
    EXPECT_EQ(Number("line"), 2);  // a variable may share a statement's name
    EXPECT_FALSE(Exists("m"));
    EXPECT_EQ(interp->StatementsRun(), 9u);
}

TEST_F(ZVMLInterpreterTest, ControlFlowFollowsIfGotoAndExit) {
    struct Case {
        const char* what;
        const char* text;
        double r;
    };
    const Case cases[] = {
        {"IF true, same line", "INT r = 0\nIF (1 < 2) r = 5\n", 5},
        {"IF false, same line", "INT r = 0\nIF (2 < 1) r = 5\n", 0},
        {"if on its own line, true", "INT r = 0\nif (r == 0)\n    r = 7\nr = r + 1\n", 8},
        {"if on its own line, false", "INT r = 1\nif (r == 0)\n    r = 7\nr = r + 1\n", 2},
        {"parentheses inside the condition", "INT r = 0\nIF ((1 + 2) * (2) == 6) r = 3\n", 3},
        {"backward GOTO loop", "INT r = 0\ntop:\nr = r + 1\nIF (r < 10) GOTO top\n", 10},
        {"forward GOTO skips", "INT r = 1\nGoTo done\nr = 2\ndone:  // the end\n", 1},
        {"EXIT ends the run", "INT r = 1\nEXIT\nr = 2\n", 1},
        {"the recorded guard passes", "INT r = 1\nif (@error != 0)\n    exit\n\nr = 2\n", 2},
        {"IF guards an IF", "INT r = 0\nIF (1)\n  IF (0)\n    r = 4\nr = r + 1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        const ZVStatus st = Run(c.text);
        ASSERT_TRUE(st.ok()) << st.error().message;
        EXPECT_EQ(Number("r"), c.r);
    }
    ZVMLSystemVars::SetErrorVal(2);
    ASSERT_TRUE(Run("INT r = 1\nif (@error != 0)\n    exit\n\nr = 2\n").ok());
    EXPECT_EQ(Number("r"), 1);
}

TEST_F(ZVMLInterpreterTest, PercentNamesAreThePartsVariablesAndPercentStaysTheRemainder) {
    const ZVStatus st = Run("%count = 4\n%count = %count * 2\nINT r = %count % 3\n%$label = \"x\"\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_TRUE(doc.GetVariables().VariableExists("%count"));
    EXPECT_EQ(Number("%count"), 8);
    EXPECT_EQ(Number("r"), 2);
    EXPECT_EQ(Text("%$label"), "x");
    // The part keeps them; the program's own variables do not hold them.
    EXPECT_FALSE(ZVMLVars::VariableExists("count", &doc));
}

TEST_F(ZVMLInterpreterTest, ErrorsNameTheFileLineAndReason) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* reason;  // a part of the reason
    };
    const Case cases[] = {
        {"unknown statement", "INT a\nFROB 1, 2\n", 2, "unknown statement FROB"},
        {"too few arguments", "LINE 1, 2, 3\n", 1, "LINE needs 6 arguments"},
        {"too many arguments", "LINE 1,2,3,4,5,6,1,,0,0,0,0,0,0,9\n", 1, "at most 14"},
        {"bad number", "INT a = 1 +\n", 1, "syntax error"},
        {"undefined variable", "INT a\na = nothere + 1\n", 2, "nothere"},
        {"undefined argument", "LINE 0, 0, 0, 1, 1, nothere\n", 1, "nothere"},
        {"continued statement: its first line", "INT a\nLINE 0, 0, 0, \\\n  1, 1, nothere\n", 2, "nothere"},
        {"a text where a number goes", "LINE 0, 0, 0, 1, 1, \"one\"\n", 1, "argument 6"},
        {"GOTO without its label", "\nGOTO nowhere\n", 2, "no label nowhere"},
        {"ABORT", "INT a\nABORT\n", 2, "aborted"},
        {"IF with nothing to guard", "INT a\nIF (1)\n", 2, "IF without a statement"},
        {"IF without parentheses", "IF 1 a = 2\n", 1, "\"(\" expected"},
        {"label defined twice", "a:\na:\n", 2, "defined twice"},
        {"a module reference", "INT a\n<mymodule>run \"x\"\n", 2, "module reference"},
        {"input without answers", "DOUBLE d\nGETDBL \"Size\", 1, d\n", 2, "GETDBL needs an answer"},
        {"a selection without a view", "GENSEL \"Pick\", n, 1, 0, 0, 0, 0, 0\n", 1,
         "GENSEL selects entities"},
        {"a pick without answers", "HENTITY h\nGETENT \"Pick\", h, hi, 1, 0, 0, 0, 0\n", 2,
         "GETENT needs an answer"},
        {"an unsupported statement", "CHAIN \"other\"\n", 1, "CHAIN is not supported"},
        {"an unknown setting", "SET NOSUCHTHING, 1\n", 1, "unknown setting"},
        {"a level handle of the wrong kind", "INT h\nLINE 0,0,0,1,1,1,1,h\n", 2, "not an HLEVEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVStatus st = Run(c.text);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(interp->ErrorFile(), "test.zvm");
        EXPECT_EQ(interp->ErrorLine(), c.line);
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
        EXPECT_EQ(st.error().message, "test.zvm:" + std::to_string(c.line) + ": " + interp->ErrorReason());
    }
}

TEST_F(ZVMLInterpreterTest, StatementsBeforeAnErrorStayDone) {
    ASSERT_FALSE(Run("INT a = 1\na = 2\nFROB\na = 3\n").ok());
    EXPECT_EQ(Number("a"), 2);
    EXPECT_EQ(interp->StatementsRun(), 3u);
}

TEST_F(ZVMLInterpreterTest, HostileTextsStopWithBoundedWork) {
    ZVMLInterpreter::Options small;
    small.maxSteps = 1000;
    small.maxLineBytes = 4096;
    small.maxArrayElements = 1000;
    std::mt19937 random(7);
    std::string junk(20000, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // empty: any outcome, as long as the run returns
    };
    const Case cases[] = {
        {"a GOTO loop", "top:\nGOTO top\n", "stopped after 1000 statements"},
        {"a loop through IF", "INT i = 0\nagain:\ni = i + 1\nIF (1) GOTO again\n", "stopped after 1000"},
        {"deep nesting", "INT a = " + Repeat("(", 1000) + "1" + Repeat(")", 1000) + "\n",
         "nested too deeply"},
        {"a huge array", "DOUBLE a[0]\nARRAY a[100000000] = {1}\n", "too large"},
        {"a huge declared array", "DOUBLE b[100000][100000]\n", "too large"},
        {"a very long line", "INT a = " + Repeat("1+", 5000) + "1\n", "longer than 4096"},
        {"endless continuation", Repeat("LINE 0, \\\n", 2000), "longer than 4096"},
        {"IFs on one line", Repeat("IF (1) ", 500) + "INT z\n", "nested too deeply"},
        {"IFs on their own lines", Repeat("IF (1)\n", 500) + "INT z\n", "nested too deeply"},
        {"binary junk", junk, ""},
        {"junk in a statement", std::string("LINE \x01\x02\xff, 3\n", 16), "LINE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        const ZVStatus st = Run(c.text, small);
        if (*c.reason == '\0') continue;
        ASSERT_FALSE(st.ok());
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
    }
}

TEST_F(ZVMLInterpreterTest, RunFileReadsTheFileAndNamesItInErrors) {
    const std::string path = dir / "macro.zvm";
    ZVScratchFolder::WriteFile(path, "INT a = 1\r\na = a + 1\r\nFROB\r\n");
    ZVMLInterpreter interpreter(doc);
    const ZVStatus st = interpreter.RunFile(path);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, path + ":3: unknown statement FROB");
    EXPECT_EQ(Number("a"), 2);

    const ZVStatus missing = interpreter.RunFile(dir / "none.zvm");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(interpreter.ErrorLine(), 0);
    EXPECT_NE(interpreter.ErrorReason().find("cannot read"), std::string::npos);

    ZVMLInterpreter::Options small;
    small.maxFileBytes = 16;
    ZVMLInterpreter bounded(doc, small);
    EXPECT_FALSE(bounded.RunFile(path).ok());  // 33 bytes: refused before anything runs
    EXPECT_EQ(bounded.StatementsRun(), 0u);
}

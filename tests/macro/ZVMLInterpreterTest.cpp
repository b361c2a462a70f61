#include "macro/ZVMLInterpreter.h"

#include "ZVMLInterpreterTestKit.h"
#include "core/ZVMath.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "macro/CalculatorEvaluate.h"
#include "macro/ZVMLModuleHost.h"
#include "app/extensions/ZVExtensionRegistry.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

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
            "INT n = 3, k\n"
            "double d = n * 1.5  // a trailing comment\n"
            "INT t = 7.9\n"
            "STRING $s = \"a\\\\b\\\"c\\n\"\n"
            "\n"
            "DOUBLE adValues[0]\n"
            "ARRAY adValues[4] = {1, 2, \\\n"
            "                     3, 4}\n"
            "total = adValues[0] + adValues[3] + sizeof(adValues)\n"
            "line = 2\n"
            "CLEAR k, neverDeclared\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("d"), 4.5);
    EXPECT_EQ(Number("t"), 7);  // an INT truncates
    EXPECT_EQ(Text("$s"), "a\\b\"c\n");
    EXPECT_EQ(Number("total"), 9);
    EXPECT_EQ(Number("line"), 2);  // a variable may share a statement's name
    EXPECT_FALSE(Exists("k"));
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
        {"a pick without answers", "HENTITY h\nHDRAWINST hi\nGETENT \"Pick\", h, hi, 1, 0, 0, 0, 0\n", 3,
         "GETENT needs an answer"},
        {"an unsupported statement", "CHAIN \"other\"\n", 1, "CHAIN is not supported"},
        {"an unknown setting", "SET NOSUCHTHING, 1\n", 1, "unknown setting"},
        {"a level handle of the wrong kind", "INT h\nLINE 0,0,0,1,1,1,1,h\n", 2, "not an HLEVEL"},
        {"a string left open", "INT a\nSTRING $s = \"abc\n", 2, "unterminated string (opened at column 13)"},
        {"a string left open in a condition", "STRING $s\nIF ($s == \"abc) $s = \"x\"\n", 2,
         "IF: unterminated string"},
        {"a unit word as a name", "DOUBLE ft = 3\n", 1, "ft is a unit word and cannot name a variable"},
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

// The count is of completed statements: the one that stopped the run is not among them.
TEST_F(ZVMLInterpreterTest, StatementsBeforeAnErrorStayDone) {
    ASSERT_FALSE(Run("INT a = 1\na = 2\nFROB\na = 3\n").ok());
    EXPECT_EQ(Number("a"), 2);
    EXPECT_EQ(interp->StatementsRun(), 2u);

    ZVMLInterpreter::Options small;
    small.maxSteps = 1000;
    ASSERT_FALSE(Run("INT i = 0\ntop:\ni = i + 1\nGOTO top\n", small).ok());
    EXPECT_EQ(interp->ErrorReason(), "stopped after 1000 statements (a loop that never ends?)");
    EXPECT_EQ(interp->StatementsRun(), 1000u);
    EXPECT_EQ(Number("i"), 500);
}

// Recordings clear a position's variables and declare them again before each use, so the same
// pair of lines comes over and over. However the run carries such a pair out, the variables end as
// clearing and declaring leave them: new variables at 0 of the declared kind, names the
// declaration leaves out gone, gone too when the run stops on the declaration itself, and the
// declaration reckoned against the memory budget like any other.
TEST_F(ZVMLInterpreterTest, ClearedNamesDeclaredAgainAreNewVariablesOfTheDeclaredKind) {
    struct Case {
        const char* what;
        std::string text;
        ZVMLBudget stop;  // None: the run succeeds
        std::size_t limit;  // the statements (Statements) or bytes (VariableMemory) the run may take
        std::vector<std::pair<const char*, double>> values;
        std::vector<const char*> gone;
    };
    const Case cases[] = {
        {"a position declared again starts at 0",
         Repeat("CLEAR x1, y1\nDOUBLE x1, y1\nx1 = 5\ny1 = -2.5\n", 6) + "CLEAR x1, y1\nDOUBLE x1, y1\n",
         ZVMLBudget::None, 0, {{"x1", 0}, {"y1", 0}}, {}},
        {"an INT declared again starts at 0", Repeat("CLEAR n\nINT n\nn = 5\n", 6) + "CLEAR n\nINT n\n",
         ZVMLBudget::None, 0, {{"n", 0}}, {}},
        {"a DOUBLE declared again as an INT truncates",
         Repeat("CLEAR k\nDOUBLE k\nk = 2.5\n", 4) + "CLEAR k\nINT k\nk = 7.9\n", ZVMLBudget::None, 0, {{"k", 7}},
         {}},
        {"an INT declared again as a DOUBLE by the repeated pair keeps fractions",
         Repeat("CLEAR k\nDOUBLE k\nk = 2.5\n", 4) + "CLEAR k\nINT k\nk = 3\nCLEAR k\nDOUBLE k\nk = 7.9\n",
         ZVMLBudget::None, 0, {{"k", 7.9}}, {}},
        {"a text declared again as a DOUBLE",
         Repeat("CLEAR t\nDOUBLE t\nt = 1.5\n", 4) + "CLEAR t\nSTRING t\nCLEAR t\nDOUBLE t\nt = 0.25\n",
         ZVMLBudget::None, 0, {{"t", 0.25}}, {}},
        {"a name the declaration leaves out goes",
         Repeat("CLEAR a, b\nDOUBLE a\nDOUBLE b\na = 1\nb = 2\n", 5) + "CLEAR a, b\nDOUBLE a\na = 3\n",
         ZVMLBudget::None, 0, {{"a", 3}}, {"b"}},
        {"a variable first made by an assignment", "v = 4\n" + Repeat("CLEAR v\nDOUBLE v\nv = v + 1\n", 5),
         ZVMLBudget::None, 0, {{"v", 1}}, {}},
        {"a run stopped on the declaration leaves the name cleared", Repeat("CLEAR x\nDOUBLE x\nx = 1\n", 5),
         ZVMLBudget::Statements, 13, {}, {"x"}},
        // v made again by an assignment holds nothing in the reckoning; declared, it takes its
        // bytes, which the budget no longer has.
        {"a declaration over the memory budget",
         Repeat("CLEAR v\nDOUBLE v\nv = 1\n", 4) + "CLEAR v\nv = 5\nDOUBLE w\nCLEAR v\nDOUBLE v\n",
         ZVMLBudget::VariableMemory, 64, {{"w", 0}}, {"v"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVMLInterpreter::Options options;
        if (c.stop == ZVMLBudget::Statements) options.maxSteps = c.limit;
        if (c.stop == ZVMLBudget::VariableMemory) options.maxVariableBytes = c.limit;
        const ZVStatus st = Run(c.text, options);
        if (c.stop == ZVMLBudget::None) {
            ASSERT_TRUE(st.ok()) << st.error().message;
        } else {
            ASSERT_FALSE(st.ok());
            EXPECT_EQ(interp->SpentBudget(), c.stop);
            EXPECT_EQ(interp->StatementsRun(), c.stop == ZVMLBudget::Statements ? c.limit : 16u);
        }
        for (const auto& [name, value] : c.values) EXPECT_EQ(Number(name), value) << name;
        for (const char* name : c.gone) EXPECT_FALSE(Exists(name)) << name;
    }
}

// A recording sets and reads the same names statement after statement, so a run keeps the variables
// it found for them. A name cleared and declared anew in between, as another kind or not at all,
// must be read and set as it is now: an INT truncates, a handle or no variable stops the run there.
TEST_F(ZVMLInterpreterTest, RepeatedStatementsUseTheVariablesTheirNamesGiveNow) {
    struct Case {
        const char* what;
        std::string tail;   // after four passes that set x to 2.5 and measure it into d
        double d;           // what d holds at the end of a run that succeeds
        int line;           // the line of the statement that stops the run; 0: it succeeds
        const char* reason;
    };
    const std::string measure = "DISTANCE d, x, 0, 0, 0, 0, 0\n";
    const std::string pass = "CLEAR x\nDOUBLE x\nx = 2.5\n" + measure;
    const Case cases[] = {
        {"declared again as an INT", "CLEAR x\nINT x\nx = 3.75\n" + measure, 3, 0, ""},
        {"declared again by the same pair", pass + "x = -4.5\n" + measure, 4.5, 0, ""},
        {"cleared and not declared", "CLEAR x\n" + measure, 0, 19, "x is not a defined number variable"},
        {"declared again as a handle and read", "CLEAR x\nHLEVEL x\n" + measure, 0, 20,
         "x is not a defined number variable"},
        {"declared again as a handle and set", "CLEAR x\nHLEVEL x\nx = 1.5\n", 0, 20, "cannot assign to x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        const ZVStatus st = Run("DOUBLE d\n" + Repeat(pass, 4) + c.tail);
        if (c.line == 0) {
            ASSERT_TRUE(st.ok()) << st.error().message;
            EXPECT_EQ(Number("d"), c.d);
            continue;
        }
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(interp->ErrorLine(), c.line);
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
        EXPECT_EQ(Number("d"), 2.5);  // the passes before it measured
    }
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
        {"junk in a statement", std::string("LINE \x01\x02\xff, 3\n"), "LINE"},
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

// A registry that serves one module function, "<Tool>run", and refuses every other reference.
class OneModuleRegistry final : public ZVExtensionRegistry {
public:
    bool GetFunction(unsigned, ZVExtensionCommand&) const override { return false; }
    bool Load(const std::string&) override { return false; }
    std::vector<std::string> ModuleNames() const override { return {"Tool"}; }
    void Close(const std::string&) override {}
    std::vector<std::string> ExecutableFunctions() const override { return {}; }
    bool ExecuteFunction(const std::string&) override { return false; }
    bool RunModuleFunction(const std::string& reference, std::string& reason) override {
        asked.push_back(reference);
        if (reference == "<Tool>run") return ++runs, true;
        reason = "no module Evil in the module folders";
        return false;
    }
    std::vector<std::string> asked;
    int runs = 0;
};

// Module references run only through the registry, which knows the registered modules; chaining to
// other macros stays refused.
TEST_F(ZVMLInterpreterTest, ModuleReferencesReachOnlyRegisteredModules) {
    OneModuleRegistry registry;
    ZVExtensionRegistry::Set(&registry);
    EXPECT_TRUE(Run("INT a = 1\n<Tool>run  // a comment\n<Tool>run\na = 2\n").ok());
    EXPECT_EQ(registry.runs, 2);
    EXPECT_EQ(Number("a"), 2);
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"an unknown module", "INT a\n<Evil>run\n", 2, "cannot run: no module Evil"},
        {"a path", "<../evil>run\n", 1, "base name only"},
        {"a full path", "</tmp/evil>run\n", 1, "base name only"},
        {"arguments", "<Tool>run 1, 2\n", 1, "takes no arguments"},
        {"CHAIN", "CHAIN \"other\"\n", 1, "CHAIN is not supported"},
        {"DOSUB", "INT a\nDOSUB \"other\"\n", 2, "DOSUB is not supported"},
        {"ON", "ON 1 GOTO a\n", 1, "ON is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVStatus st = Run(c.text);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(interp->ErrorLine(), c.line);
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
        EXPECT_EQ(st.error().message, "test.zvm:" + std::to_string(c.line) + ": " + interp->ErrorReason());
    }
    EXPECT_EQ(registry.asked, (std::vector<std::string>{"<Tool>run", "<Tool>run", "<Evil>run"}));
    ZVExtensionRegistry::Set(nullptr);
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
    EXPECT_EQ(interpreter.ErrorReason(),
              "cannot read the macro file " + (dir / "none.zvm") + ": it does not exist");
    EXPECT_FALSE(interpreter.RunFile(dir.Path().string()).ok());
    EXPECT_EQ(interpreter.ErrorReason(),
              "cannot read the macro file " + dir.Path().string() + ": it is not a regular file");

    // A binary file chosen by mistake runs none of its lines, not even the readable first one.
    const std::string binary = dir / "picture.zml";
    ZVScratchFolder::WriteFile(binary, std::string("INT c = 1\n\x89PNG\x1a\n\0\0\0\rIHDR", 22));
    EXPECT_FALSE(interpreter.RunFile(binary).ok());
    EXPECT_EQ(interpreter.StatementsRun(), 0u);
    EXPECT_EQ(interpreter.ErrorReason(),
              "cannot read the macro file " + binary + ": it is a binary file, not text (byte 26 at offset 14)");
    EXPECT_FALSE(Exists("c")) << "nothing of it ran";
    ZVScratchFolder::WriteFile(binary, "INT c = 1\r\n\x1a");  // the end mark of old editors
    EXPECT_TRUE(interpreter.RunFile(binary).ok()) << interpreter.ErrorReason();

    ZVMLInterpreter::Options small;
    small.maxFileBytes = 16;
    ZVMLInterpreter bounded(doc, small);
    EXPECT_FALSE(bounded.RunFile(path).ok());  // 33 bytes: refused before anything runs
    EXPECT_EQ(bounded.StatementsRun(), 0u);
    EXPECT_EQ(bounded.ErrorReason(), "cannot read the macro file " + path + ": it is larger than 16 bytes");

    ZVMLInterpreter::Options answers;
    answers.answersFile = dir / "no-answers.txt";
    ZVMLInterpreter asking(doc, answers);
    EXPECT_FALSE(asking.RunText("INT b = 1\n", "asks.zvm").ok());
    EXPECT_EQ(asking.ErrorLine(), 0);
    EXPECT_EQ(asking.ErrorReason(),
              "cannot read the answers file " + (dir / "no-answers.txt") + ": it does not exist");
}

// The part-setting variables read the part the macro runs in.
// The text check of a macro file looks at many bytes at once: a control character anywhere in a
// long file is found where it is, and the white space characters pass wherever they stand.
TEST_F(ZVMLInterpreterTest, EveryControlCharacterOfALongFileIsFoundWhereItStands) {
    const std::string path = dir / "long.zml";
    const std::string text = "INT c = 1\n// " + std::string(90, '/') + "\n";  // a line feed leaves comments
    ZVMLInterpreter interpreter(doc);
    // The control characters, and bytes above them that a text holds (DEL, UTF-8's).
    std::vector<int> bytes = {0x7f, 0x80, 0xa0, 0xc3, 0xff};
    for (int byte = 0; byte < 0x20; ++byte) bytes.push_back(byte);
    for (const int byte : bytes) {
        const bool readable = (byte >= 9 && byte <= 13) || byte >= 0x7f;  // white space or above
        for (std::size_t at = 13; at < 100; ++at) {
            SCOPED_TRACE(std::to_string(byte) + " at " + std::to_string(at));
            std::string file = text;
            file[at] = static_cast<char>(byte);
            ZVScratchFolder::WriteFile(path, file);
            const bool ran = interpreter.RunFile(path).ok();
            if (readable) {
                EXPECT_TRUE(ran) << interpreter.ErrorReason();
            } else {
                EXPECT_FALSE(ran);
                EXPECT_EQ(interpreter.ErrorReason(), "cannot read the macro file " + path +
                                                         ": it is a binary file, not text (byte " +
                                                         std::to_string(byte) + " at offset " + std::to_string(at) + ")");
            }
        }
    }
}

TEST_F(ZVMLInterpreterTest, PartSettingVariablesReadTheRunningPart) {
    ASSERT_EQ(doc.Set(147, 1), 0);   // millimetres
    ASSERT_EQ(doc.Set(15, 7), 0);    // the active colour
    ASSERT_EQ(doc.Set(26, 2.5), 0);  // the working depth
    const ZVStatus st = Run("INT u = @units\nINT c = @color\nDOUBLE d = @depth\nINT r = @palr[64]\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(interp->ErrorLine(), 4);  // palette colour 64 does not exist
    EXPECT_EQ(Number("u"), 1);
    EXPECT_EQ(Number("c"), 7);
    EXPECT_EQ(Number("d"), 2.5);
    // Outside a run nothing names a part: the same reads answer "no part".
    int units = -1;
    EXPECT_EQ(ZVMLVars::GetValue("@units", units, nullptr, nullptr), 29);
}

// The calculator's short form works on the program's variables: in the part that macros run in
// when there is one, else in the global scope; "@" names and units read that part.
TEST_F(ZVMLInterpreterTest, TheCalculatorsShortFormUsesTheActivePartOrTheGlobalScope) {
    double v = 0;
    EXPECT_EQ(CalculatorEvaluate("INT \"n\"", v), 2);
    EXPECT_TRUE(ZVMLVars::VariableExists("n", nullptr));
    EXPECT_EQ(CalculatorEvaluate("n = 4.7", v), 0);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(CalculatorEvaluate("@pi", v), 0);
    EXPECT_DOUBLE_EQ(v, ZVMath::PI);
    EXPECT_EQ(CalculatorEvaluate("2 in", v), 0);
    EXPECT_EQ(v, 2);  // no part: the value stays as written

    ASSERT_EQ(doc.Set(147, 1), 0);
    ZVMLModuleHost::SetTarget(&doc);
    EXPECT_EQ(CalculatorEvaluate("2 in", v), 0);
    EXPECT_DOUBLE_EQ(v, 50.8);
    EXPECT_EQ(CalculatorEvaluate("@units + n", v), 0);
    EXPECT_EQ(v, 5);
    ZVMLModuleHost::SetTarget(nullptr);
    EXPECT_TRUE(boxes->Shown().empty());
}

// Budgets on entities made, memory held by variables and time: the statement that would go over
// stops the run and is taken back; what the statements before it did stays.
TEST_F(ZVMLInterpreterTest, BudgetsStopTheRunAtTheStatementThatWouldGoOver) {
    const std::string text1000 = Repeat("x", 1000);
    std::string newNames;  // 64 bytes a variable: the sixteenth goes over 1000
    for (int i = 0; i < 40; ++i) newNames += "DOUBLE v" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxEntities;
        std::size_t maxVariableBytes;
        double maxSeconds;
        int line;            // 0: the run ends well
        const char* reason;  // the whole reason
    };
    const Case cases[] = {
        {"entities in a loop", "top:\nLINE 0,0,0,1,1,1\nGOTO top\n", 10, 1u << 30, 3600, 2,
         "stopped: the macro would make more than 10 entities (the entity budget)"},
        {"one large array", "DOUBLE a[0]\nARRAY a[20000]\n", 1000, 100000, 3600, 2,
         "stopped: the macro's variables would hold more than 100000 bytes (the memory budget)"},
        {"texts piling up in an array",
         "STRING $s[1000]\nINT i = 0\ntop:\n$s[i] = \"" + text1000 + "\"\ni = i + 1\nGOTO top\n", 1000, 50000,
         3600, 4, "stopped: the macro's variables would hold more than 50000 bytes (the memory budget)"},
        {"one text replaced again and again",
         "STRING $t\nINT i = 0\ntop:\n$t = \"" + text1000 + "\"\ni = i + 1\nIF (i < 500) GOTO top\n", 1000,
         50000, 3600, 0, ""},
        {"an array shrunk and grown",
         "DOUBLE b[0]\nINT i = 0\ntop:\nARRAY b[5000]\nARRAY b[1]\ni = i + 1\nIF (i < 50) GOTO top\n", 1000,
         60000, 3600, 0, ""},
        {"names cleared and declared again and again",
         "INT i = 0\ntop:\nCLEAR a, b\nDOUBLE a, b\na = 1.5\ni = i + 1\nIF (i < 2000) GOTO top\n", 1000, 1000,
         3600, 0, ""},
        {"ever new names declared", newNames, 1000, 1000, 3600, 16,
         "stopped: the macro's variables would hold more than 1000 bytes (the memory budget)"},
        {"a loop that never ends", "top:\nGOTO top\n", 1000, 1u << 30, 0.05, 2,
         "stopped: the macro ran longer than 0.05 seconds (the time budget)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter::Options options;
        options.maxEntities = c.maxEntities;
        options.maxVariableBytes = c.maxVariableBytes;
        options.maxSeconds = c.maxSeconds;
        ZVMLInterpreter interpreter(part, options);
        const ZVStatus st = interpreter.RunText(c.text, "budget.zvm");
        if (c.line == 0) {
            EXPECT_TRUE(st.ok()) << st.error().message;
            continue;
        }
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(interpreter.ErrorLine(), c.line);
        EXPECT_EQ(interpreter.ErrorReason(), c.reason);
        if (c.maxEntities == 10) {
            EXPECT_EQ(part.GetActiveLevel(false)->entities().size(), 10u);
        }
    }
}

// An array dimensioned again with as many dimensions keeps its values in their places, as the
// recorded polyline grows its point array a vertex at a time; a new number of dimensions starts
// from nothing.
TEST_F(ZVMLInterpreterTest, ArrayDimensionedAgainKeepsItsValues) {
    const ZVStatus st = Run(
        "DOUBLE a[0], b[0]\n"
        "ARRAY a[3] = {1, 2, 3}\n"
        "ARRAY a[6]\n"
        "a[4] = 5\n"
        "kept = a[0] + a[1] + a[2]\n"
        "fresh = a[3] + a[5]\n"
        "ARRAY a[2]\n"
        "shrunk = a[0] + a[1] + sizeof(a)\n"
        "ARRAY b[2] = {7, 8}\n"
        "ARRAY b[2][2]\n"
        "reshaped = b[0][0] + b[1][1]\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Number("kept"), 6);
    EXPECT_EQ(Number("fresh"), 0);
    EXPECT_EQ(Number("shrunk"), 5);
    EXPECT_EQ(Number("reshaped"), 0);
}

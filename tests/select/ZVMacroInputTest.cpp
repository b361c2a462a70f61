// The interpreter's input statements through the program's prompts: a run without a main frame
// plays its answers as an input script in a frame of its own; the registers each statement sets;
// escapes, answers used up, older answers files, and statements with wrong arguments.
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVInputScript.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "select/ZVSelectMacroInput.h"
#include "tests/macro/ZVMLInterpreterTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ZVMacroInputTest : public ZVMLInterpreterFixture {
protected:
    // The macro input is one setting shared by all tests, so it is installed after the base
    // fixture is up and taken out again before that goes down.
    void SetUp() override {
        ZVMLInterpreterFixture::SetUp();
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVMLInterpreterFixture::TearDown();
    }
    // Runs the macro with the answers file's text.
    ZVStatus RunWith(const std::string& macro, const std::string& answers) {
        // The path is the same for each call within a test, so a later run replaces the earlier
        // answers, and a test can build the path itself to check messages that name the file.
        const std::string path = dir / "answers.txt";
        ZVScratchFolder::WriteFile(path, answers);
        ZVMLInterpreter::Options options;
        options.answersFile = path;
        return Run(macro, options);
    }
    double Element(const std::string& name, int index) {
        // The odd starting value shows up in the checks if the read fails and leaves it untouched.
        double v = -12345;
        EXPECT_EQ(ZVMLVars::GetValue(name, index, v, &doc), 0) << name;
        return v;
    }
};

TEST_F(ZVMacroInputTest, EveryInputStatementWaitsInItsPromptAndSetsItsRegisters) {
    // Registers are shared by the statements, so the macro copies each one to a variable before
    // the next statement can overwrite it. The answers stand in the order of the prompts: GET3DBL
    // takes three type steps, for fields 1 to 3, before its accept, while the menu and the cursor
    // need one step each.
    const ZVStatus st = RunWith(
        "STRING $name\nGETSTR \"Name\", \"none\", $name\nDOUBLE e1 = @error\n"
        "INT count\nGETINT \"Count\", 5, count\nDOUBLE n1 = @nread\n"
        "DOUBLE len\nGETDBL \"Length\", 1, len\n"
        "GET3DBL \"Corner\"\nDOUBLE n3 = @nread\nDOUBLE d0, d1, d2\nd0 = @DBLDAT[0]\nd1 = @DBLDAT[1]\nd2 = "
        "@DBLDAT[2]\n"
        "GETMENU \"Side\", \"Left|Right|Both\", 1\nINT side = @key\n"
        "DOUBLE cx, cy, cz\nGETCUR \"Where\", 1, 0, cx, cy, cz, 0, 0, \"\", 24\n"
        "PAUSE \"Look\"\nDOUBLE e2 = @error\n",
        "type 0 hello world\naccept\n"
        "type 0 7/2\naccept\n"
        "type 0 2*3\naccept\n"
        "type 1 1\ntype 2 2.5\ntype 3 -3\naccept\n"
        "menu 3\n"
        "click active 4 5 6\n"
        "accept\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Text("$name"), "hello world");
    EXPECT_EQ(Number("e1"), 0);
    EXPECT_EQ(Number("count"), 3);  // 7/2 truncated toward zero
    EXPECT_EQ(Number("n1"), 1);
    // The typed 2*3 is worked out to 6 by the statement; the script only delivers the text.
    EXPECT_EQ(Number("len"), 6);
    EXPECT_EQ(Number("d0"), 1);
    EXPECT_EQ(Number("d1"), 2.5);
    EXPECT_EQ(Number("d2"), -3);
    // GET3DBL had left -3 in this element, which d2 kept. The click at (4, 5, 6) has since
    // replaced it.
    EXPECT_EQ(Element("@dbldat", 2), 6);  // GETCUR's position too
    EXPECT_EQ(Number("n3"), 3);
    EXPECT_EQ(Number("side"), 3);
    EXPECT_EQ(Number("cx"), 4);
    EXPECT_EQ(Number("cy"), 5);
    EXPECT_EQ(Number("cz"), 6);
    EXPECT_EQ(Number("e2"), 0);
    EXPECT_EQ(ZVMainFrameCore::Get(), nullptr);  // the run's own frame went with it
}

TEST_F(ZVMacroInputTest, EscapedPromptsSetTheEventAndKeepTheVariables) {
    // The first two prompts are escaped, the pause is backed out of, and GETINT gets 12 typed in
    // before its escape. The macro's exit then ends the run, which still counts as a success.
    const ZVStatus st = RunWith(
        "DOUBLE len = 2\nGETDBL \"Length\", 1, len\nDOUBLE e1 = @error\n"
        "GETMENU \"Side\", \"Left|Right\", 1\nDOUBLE e2 = @error\n"
        "PAUSE \"Look\"\nDOUBLE e3 = @error\n"
        "INT count = 4\nGETINT \"Count\", 5, count\nif (@error != 0)\n    exit\ncount = 99\n",
        "escape\nescape\nbackup\ntype 0 12\nescape\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    // The variable keeps its own 2 and does not take the prompt's default of 1.
    EXPECT_EQ(Number("len"), 2);
    EXPECT_EQ(Number("e1"), 14);
    EXPECT_EQ(Number("e2"), 14);
    // A backup is reported as 13, which lets a macro tell it from an escape, 14.
    EXPECT_EQ(Number("e3"), 13);
    // The value from before the prompt: not the default 5, not the typed 12, and not 99, since
    // exit came first.
    EXPECT_EQ(Number("count"), 4);
}

TEST_F(ZVMacroInputTest, AnOlderAnswersFileAnswersThePrompts) {
    // Seven prompts are answered by six lines, because the pause takes none. The empty line
    // answers GETINT, 1, 2, 3 fills the three fields of GET3DBL, ESCAPE ends the first menu and 2
    // presses a button of the second.
    const ZVStatus st = RunWith(
        "CLEAR size\nDOUBLE size\nGETDBL \"Size\", 1, size\n"
        "INT count\nGETINT \"Count\", 7, count\n"
        "PAUSE \"Look\"\n"
        "STRING $name\nGETSTR \"Name\", \"none\", $name\n"
        "GET3DBL \"Point\"\nDOUBLE px, py, pz\npx = @DBLDAT[0]\npy = @DBLDAT[1]\npz = @DBLDAT[2]\n"
        "INT key = -1\nGETMENU \"Choose\", \"A|B\", 1\nINT escaped = @error\n"
        "GETMENU \"Choose\", \"A|B\", 1\nkey = @key\n",
        "2.5\r\n\nhello world\n1, 2, 3\nESCAPE\n2\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Number("size"), 2.5);
    EXPECT_EQ(Number("count"), 7);  // the empty answer keeps the default
    EXPECT_EQ(Text("$name"), "hello world");
    EXPECT_EQ(Number("px"), 1);
    EXPECT_EQ(Number("py"), 2);
    EXPECT_EQ(Number("pz"), 3);
    EXPECT_EQ(Number("escaped"), 14);
    EXPECT_EQ(Number("key"), 2);
}

// A recorded pick asked again in a run of its own is answered by the entity's ID, with the segment
// and parameter of the pick; an ID the part does not have stops the run naming it.
TEST_F(ZVMacroInputTest, AnEntityPickIsAnsweredByTheEntitysID) {
    ASSERT_TRUE(Run("LINE 0, 0, 0, 4, 0, 0\nLINE 0, 0, 0, 0, 4, 0\n").ok()) << interp->ErrorReason();
    ZVLevel* level = doc.GetActiveLevel(false);
    ASSERT_TRUE(level && level->entities().size() == 2u);
    const unsigned long second = level->entities()[1]->GetID();
    const std::string pick =
        "CLEAR e, ei, es, ep\nHENTITY e\nHDRAWINST ei\nINT es\nDOUBLE ep\n"
        "GETENT \"Pick a line\", e, ei, 0, 0, 1, 0, 1\nINT err = @error\nes = @selsnum\nep = @selpval\n"
        "DOUBLE len\nENTLENGTH e, len\n";
    // The answer gives the entity's ID, then the segment and the parameter, which come back
    // through @selsnum and @selpval.
    ZVStatus st = RunWith(pick, std::to_string(second) + ", 1, 0.25\n");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Number("err"), 0);
    EXPECT_EQ(Number("es"), 1);
    EXPECT_EQ(Number("ep"), 0.25);
    EXPECT_EQ(Number("len"), 4);
    zv_ptr<ZVEntity> last;
    ZVMLSystemVars::GetLastEntity(last);
    // Both lines are 4 long, so the length above cannot tell them apart; this check shows that the
    // second one was picked.
    EXPECT_EQ(last.get(), level->entities()[1]);

    st = RunWith(pick, "99999\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, "test.zvm:6: GETENT: the part has no entity with ID 99999");
}

TEST_F(ZVMacroInputTest, AnswersUsedUpOrWrongStopTheRunNamingBothLines) {
    ZVStatus st =
        RunWith("DOUBLE a\nGETDBL \"A\", 1, a\nDOUBLE b\nGETDBL \"Bee\", 1, b\n", "type 0 3\naccept\n");
    ASSERT_FALSE(st.ok());
    const std::string answers = dir / "answers.txt";
    EXPECT_EQ(st.error().message, "test.zvm:4: GETDBL: " + answers +
                                      ":2: the script ended while a prompt waited (\"Bee\"); it was escaped");
    EXPECT_EQ(Number("a"), 3);
    EXPECT_EQ(Number("b"), 0);

    st = RunWith("DOUBLE a\nGETDBL \"A\", 1, a\n", "type 2 3\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message,
              "test.zvm:2: GETDBL: " + answers + ":1: type: field 2 is not shown by the waiting prompt");

    // A wrong line is found when the answers are read, before any statement runs, so the macro's
    // line is given as 0.
    st = RunWith("DOUBLE a\nGETDBL \"A\", 1, a\n", "menu 0\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, "test.zvm:0: the answers file has a wrong line: " + answers +
                                      ":1: menu: the button must be a number from 1 to 11");

    // Without an answers file there is no script line to name, so the reason is a different one.
    st = Run("DOUBLE a\nGETDBL \"A\", 1, a\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message,
              "test.zvm:2: GETDBL: no answers were given, so the waiting prompt was escaped (give an answers "
              "file)");
}

TEST_F(ZVMacroInputTest, WrongArgumentsStopTheMacroWithFileLineAndReason) {
    struct Case {
        const char* statement;
        const char* reason;
    };
    // Both limits on the number of arguments are tried, then their types and ranges. 3000000000
    // lies above 2147483647, the largest 32-bit integer, and 12 is one past the highest menu
    // choice.
    const Case cases[] = {
        {"GETDBL \"A\", 1", "GETDBL needs 3 arguments, not 2"},
        {"GETDBL \"A\", 1, x, 4", "GETDBL takes at most 3 arguments, not 4"},
        {"GETDBL 5, 1, x", "GETDBL, argument 1: a text expected"},
        {"GETINT \"A\", \"one\", n", "GETINT, argument 2: a number expected, not a text"},
        {"GETINT \"A\", 3000000000, n", "GETINT, argument 2: the number is out of range"},
        {"GETSTR \"A\", \"b\", 3", "GETSTR, argument 3: a variable name expected"},
        {"GET3DBL", "GET3DBL needs 1 arguments, not 0"},
        {"GETMENU \"A\", \"B|C\", 12", "GETMENU, argument 3: the default choice must be 0 to 11"},
        {"GETCUR \"A\", 1, 0, x, y", "GETCUR needs 6 arguments, not 5"},
        {"GETCUR \"A\", \"s\", 0, x, y, z", "GETCUR, argument 2: a number expected, not a text"},
        {"PAUSE \"A\", \"B\"", "PAUSE takes at most 1 arguments, not 2"},
        {"PAUSE 3", "PAUSE, argument 1: a text expected"},
    };
    for (const Case& c : cases) {
        const ZVStatus st = RunWith(std::string("INT n\nDOUBLE x, y, z\n") + c.statement + "\n", "accept\n");
        ASSERT_FALSE(st.ok()) << c.statement;
        EXPECT_EQ(st.error().message, std::string("test.zvm:3: ") + c.reason) << c.statement;
    }
}

TEST_F(ZVMacroInputTest, WithAFrameInChargeItsOwnInputAnswers) {
    ZVHeadlessFrame frame;
    frame.SetActivePartDoc(&doc);
    // This stands in for a user: each time a loop waits, it fills field 0 and accepts. The cast to
    // a reference throws if the frame's bar is of another class.
    frame.WhenWaiting([](ZVMainFrameCore& core) {
        auto& bar = dynamic_cast<ZVBasicConvBar&>(core.ConvBar());
        bar.MutableState().fieldTexts[0] = "41";
        core.OnAccept();
    });
    ASSERT_TRUE(Run("INT n\nGETINT \"N\", 1, n\n").ok()) << interp->ErrorReason();
    EXPECT_EQ(Number("n"), 41);
    // Answers for a run in a frame that answers by itself are refused before anything runs.
    const ZVStatus st = RunWith("INT n = 2\n", "3\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message,
              "test.zvm:0: answers cannot be given to a macro run while the main frame's own "
              "input answers its prompts");
    // Had the macro run, n would now be 2; the 41 of the first run shows that it was refused
    // before its first statement.
    EXPECT_EQ(Number("n"), 41);
}

}  // namespace

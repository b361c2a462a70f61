// The other prompt forms: text, points and three values, a menu choice, a cursor position with
// its rubber band, the go-ahead and the plain prompt, and what each records in both modes.
#include "core/ZVCoord.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/CalculatorEvaluate.h"
#include "select/ZVPrompts.h"
#include "tests/select/ZVPromptsFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {
using Prompts = ZVPromptsFixture;
// The lines expected after each recorded input statement in the input-recording mode: the macro
// leaves when the statement reports an error. PAUSE is the one statement below that is recorded
// without them.
constexpr const char* kFormsGuard = "if (@error != 0)\n    exit\n\n";
}  // namespace

// The answers are queued before each GetInput call, because the call itself takes them from the
// queue while it waits. An accepted text is stored with its blanks, not trimmed or calculated, and
// a back up returns its own code and drops what was typed.
TEST_F(Prompts, TextTakesTheFieldAsTyped) {
    std::string value = "old";
    Type("  two words  ");
    Event(EvAccept);
    EXPECT_EQ(ZVPrompts::GetInput(value), EvNone);
    EXPECT_EQ(value, "  two words  ");
    Event(EvAccept);  // untouched: the value shown
    EXPECT_EQ(ZVPrompts::GetInput(value), EvNone);
    EXPECT_EQ(value, "  two words  ");
    Type("lost");
    Event(EvBackup);
    EXPECT_EQ(ZVPrompts::GetInput(value), EvBackup);
    EXPECT_EQ(value, "  two words  ");
}

// Each accept moves the focus one field on, and the accept in the last field ends the prompt.
// Fields 1 to 3 hold the three values; field 0 is the one a single-value prompt uses.
TEST_F(Prompts, ThreeValuesStepThroughTheirFields) {
    double a = 1, b = 2, c = 3;
    std::vector<int> focus;
    std::vector<std::string> texts;
    // Queues a look at the bar. It runs when the prompt reaches it in the queue, so each look
    // shows the bar between the steps queued around it.
    const auto see = [&] {
        core.Post(ZVQueuedInput::Call([&] {
            focus.push_back(bar.FocusField());
            texts.push_back(bar.State().fieldTexts[2] + "," + bar.State().fieldTexts[3]);
        }));
    };
    see();
    Type("10", 1);
    Event(EvAccept);
    see();
    Event(EvAccept);
    see();
    Event(EvAccept);
    EXPECT_EQ(ZVPrompts::GetInput("A", "B", "C", a, b, c), EvNone);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(focus, (std::vector<int>{1, 2, 3}));
    // A default is filled in when its field gets the focus: fields 2 and 3 are both empty at
    // first, the first accept brings the "2" and the second the "3".
    EXPECT_EQ(texts, (std::vector<std::string>{",", "2,", "2,3"}));
}

TEST_F(Prompts, PointsTakeTheLabelsOfTheirKind) {
    ZVCoord p(1, 2, 3);
    // Kinds outside 0 to 5 are refused at once. Nothing is queued here, so the calls must return
    // before they wait, and also before they save or change the bar.
    EXPECT_EQ(ZVPrompts::GetInput(6, p, false), EvNotActive);
    EXPECT_EQ(ZVPrompts::GetInput("Where", -1, p, "Pt", 0, nullptr, 0, false), EvNotActive);
    EXPECT_EQ(bar.SavedStates(), 0u);
    EXPECT_EQ(bar.State().prompt, "");  // nothing shown

    struct Case {
        int kind;
        bool twoD;
        const char* labels;
        // Bit n of the mask stands for field n: 0xE shows fields 1, 2 and 3, while 0x6 shows only
        // 1 and 2.
        unsigned long fields;
    };
    // Kinds 2 and 5 show two fields even when twoD is false; kinds 0 and 4 lose their third field
    // only when it is true.
    const Case cases[] = {{0, false, "X,Y,Z", 0xE},
                          {0, true, "X,Y,", 0x6},
                          {2, false, "X,Y,", 0x6},
                          // Positions are typed as coordinates, vectors as components, in the
                          // world (0, 3) or in the construction plane (1, 4).
                          {1, false, "X,Y,Z", 0xE},
                          {3, false, "dX,dY,dZ", 0xE},
                          {4, false, "dX,dY,dZ", 0xE},
                          {4, true, "dX,dY,", 0x6},
                          {5, false, "Distance,Angle,", 0x6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string labels;
        unsigned long fields = 0;
        // The labels and the mask have to be copied during the wait, because the prompt puts the
        // earlier bar state back before it returns.
        core.Post(ZVQueuedInput::Call([&] {
            const ZVMenuState& s = bar.State();
            labels = s.fieldLabels[1] + "," + s.fieldLabels[2] + "," + s.fieldLabels[3];
            fields = s.fieldMask;
        }));
        Type("4", 1);
        Type("5", 2);
        // Typed even where field 3 is hidden, to show that a text left in a hidden field does not
        // reach the point.
        Type("6", 3);
        Event(EvAccept);
        p = ZVCoord(1, 2, 3);
        EXPECT_EQ(ZVPrompts::GetInput(c.kind, p, c.twoD), EvNone);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(fields, c.fields);
        // A field not shown keeps its default.
        EXPECT_EQ(p.x(), 4);
        EXPECT_EQ(p.y(), 5);
        // 0x8 is the bit of field 3. With 0xE the typed 6 is taken; with 0x6 z stays at the 3 set
        // just before the call.
        EXPECT_EQ(p.z(), (c.fields & 0x8) ? 6 : 3);
    }

    // The prompt form shows all menu buttons, back up and escape when given no mask.
    bool backup = false, accept = true;
    // Both flags start as the opposite of what is expected, so the test also fails if this look at
    // the bar never runs.
    core.Post(ZVQueuedInput::Call([&] {
        backup = bar.State().backup;
        accept = bar.State().accept;
    }));
    Event(EvEscape);
    EXPECT_EQ(ZVPrompts::GetInput("Where", "X", "Y", "Z", p, "Pt", 0, nullptr, 0), EvEscape);
    EXPECT_TRUE(backup);
    EXPECT_FALSE(accept);
}

// The result is the button pressed, or the current choice on accept. The choice variable changes
// only if a default was given and the setting keeps menu defaults: from 3, button 5 gives 5 with
// the setting at 1, but leaves 3 with it at 0.
TEST_F(Prompts, MenuChoiceFollowsTheButtonsAndTheMaintainSetting) {
    struct Case {
        const char* what;
        int maintain;
        int choice;
        int event;
        int result;
        int choiceAfter;
    };
    const Case cases[] = {
        {"a button becomes the choice", 1, 3, 5, 5, 5},
        {"accept returns the choice", 1, 3, EvAccept, 3, 3},
        {"without maintained defaults the choice stays", 0, 3, 5, 5, 3},
        {"no default choice: a button does not become one", 1, 0, 2, 2, 0},
        {"escape ends it", 1, 3, EvEscape, EvEscape, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written for every row, so that the 0 of the third row does not carry over into the
        // fourth.
        ZVWinApp::PutSetting("Misc", "MaintainMenuDefaults", c.maintain, 1);
        int choice = c.choice;
        bool accept = false;
        int highlight = -1;
        core.Post(ZVQueuedInput::Call([&] {
            accept = bar.State().accept;
            highlight = bar.State().highlight;
        }));
        // If one of these ended the wait, the result would not be the one in the table.
        for (int code : {0, 18, 19, 22, 29}) Event(code);  // none of these is an answer
        Event(c.event);
        EXPECT_EQ(ZVPrompts::GetInput("Style", "A|B|C|D|E", choice, nullptr, 0x101F), c.result);
        EXPECT_EQ(choice, c.choiceAfter);
        EXPECT_EQ(accept, c.choice != 0);  // the accept button comes with a default choice
        EXPECT_EQ(highlight, c.choice);
    }
}

// The rubber band exists only during the wait: one band at both looks, before and after the mouse
// moves, and none once the prompt has returned.
TEST_F(Prompts, CursorPromptRunsItsRubberBandWhileItWaits) {
    double x = 1, y = 2, z = 3;
    std::vector<std::size_t> bands;
    const auto see = [&] {
        core.Post(ZVQueuedInput::Call([&] { bands.push_back(doc->Rubberbands().size()); }));
    };
    see();
    MoveTo(ZVCoord(4, 4, 0));
    Event(EvMouseLeave);
    Event(EvButtonDown);  // presses and releases alone are no answer
    Event(EvButtonUp);
    for (int code : {18, 19, 25, 26, 29}) Event(code);
    see();
    // ClickAt first records the world point and then sends press, release and click. The click
    // ends the wait, and the values come from that record, (7, 8, 9), not from the earlier move to
    // (4, 4, 0).
    ClickAt(ZVCoord(7, 8, 9));
    EXPECT_EQ(ZVPrompts::GetInput("Corner", x, y, z, "Free|Snap", 3, false, 0, 0.0, 1, nullptr, 0x1803),
              EvNone);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(z, 9);
    EXPECT_EQ(bands, (std::vector<std::size_t>{1, 1}));
    EXPECT_TRUE(doc->Rubberbands().empty());

    // Ending events stop the band and come back; the values stay.
    for (int code : {2, 13, 14, 15, 17}) {
        SCOPED_TRACE(code);
        Event(code);
        EXPECT_EQ(ZVPrompts::GetInput("Corner", x, y, z, "Free|Snap", 7, false, 0, 5.0, 0, nullptr, 0x1803),
                  code);
        EXPECT_EQ(x, 7);
        EXPECT_TRUE(doc->Rubberbands().empty());
    }
}

TEST_F(Prompts, PauseWaitsForAGoAhead) {
    Event(3);  // no menu buttons: not an answer
    Event(EvBackup);
    EXPECT_EQ(ZVPrompts::Pause("Look at it"), EvBackup);
    // Read after the return: Pause leaves its prompt and buttons in the bar, whereas GetInput puts
    // back the state it found.
    EXPECT_EQ(bar.State().prompt, "Look at it");
    EXPECT_EQ(bar.State().buttonMask, 0u);
    EXPECT_TRUE(bar.State().accept);
    EXPECT_TRUE(bar.State().backup);
    Event(EvAccept);
    // Without a text, Pause shows the program's text 267.
    EXPECT_EQ(ZVPrompts::Pause(), EvAccept);
    EXPECT_EQ(bar.State().prompt, "Press Accept to continue");
    Event(EvDeactivate);
    EXPECT_EQ(ZVPrompts::Pause(10017u), EvDeactivate);
    EXPECT_EQ(bar.State().prompt, "X");
}

// No event is queued, so Prompt has to return by itself. A text clears the secondary text and the
// fields but keeps the menu; a null text sets the whole bar back to its defaults, menu included.
TEST_F(Prompts, PromptShowsATextWithoutWaiting) {
    core.SetMenuText("A|B", 0x3);
    core.SetEditValue("field");
    core.SetSecondary("second");
    ZVPrompts::Prompt("Now this");
    EXPECT_EQ(bar.State().prompt, "Now this");
    EXPECT_EQ(bar.State().secondary, "");
    EXPECT_EQ(bar.State().fieldMask, 0u);
    EXPECT_EQ(bar.State().buttonMask, 0x3u);  // the menu stays
    ZVPrompts::Prompt(nullptr);               // empty: the bar is reset first
    EXPECT_EQ(bar.State(), ZVMenuState());
    ZVPrompts::Prompt(267u);
    EXPECT_EQ(bar.State().prompt, "Press Accept to continue");
}

// Normal recording writes the prompt as a comment and the answer as an assignment, while the input
// mode writes the statement that asks again. The answers are the same in both rounds, so only the
// recorded form differs.
TEST_F(Prompts, EveryFormRecordsItsAnswer) {
    for (bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input-recording mode" : "normal");
        StartRecording(inputMode);
        std::string name = "x";
        // Holds a quote and a backslash, which both modes must escape in the recorded string.
        Type("a \"b\"\\c");
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput("Name?", name, "sName", 0x1800, nullptr, 0), EvNone);
        double length = 1;
        Type("2.3456789");
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput("Length", length, "dLen", 0x1800, nullptr, 0), EvNone);
        double a = 1, b = 2, c = 3;
        // Field 3 is filled before the first accept, so two accepts end this prompt, not three.
        // The sum is recorded as its value, 0.30000000000000004, with enough digits to give the
        // same double when read back.
        Type("0.1+0.2", 3);
        Event(EvAccept);
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput("Offsets", "A", "B", "C", a, b, c, "Off", 0x1800, nullptr, 0), EvNone);
        ZVCoord p(0, 0, 0);
        // With all three fields typed beforehand, a single accept is enough.
        Type("1", 1);
        Type("2", 2);
        Type("-3", 3);
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput("Where", 0, p, "Pt", 0, nullptr, 0, false), EvNone);
        int choice = 2;
        Event(4);
        EXPECT_EQ(ZVPrompts::GetInput("Style", "A|B|C|D", choice, "nStyle", 0x100F), 4);
        int none = 0;
        Event(EvEscape);  // the menu choice records whatever ended it
        EXPECT_EQ(ZVPrompts::GetInput("Side", "L|R", none, "nSide", 0x1003), EvEscape);
        double x = 0, y = 0, z = 0;
        ClickAt(ZVCoord(1.5, -2, 0.25));
        EXPECT_EQ(ZVPrompts::GetInput("Corner", x, y, z, "Free", 7, true, 4, 0.5, 0, "Cur", 0x1801), EvNone);
        Event(EvAccept);
        // Pause yields no value, so normal recording writes nothing for it.
        EXPECT_EQ(ZVPrompts::Pause("Check \"it\""), EvAccept);

        // A name such as "Off" becomes the three variables xOff, yOff and zOff. GET3DBL and
        // GETMENU do not name the variables, so assignments from @DBLDAT and @key follow their
        // guard; GETSTR, GETDBL and GETCUR name theirs directly.
        const std::string want =
            inputMode
                ? std::string("GETSTR \"Name?\", \"a \\\"b\\\"\\\\c\", $sName\n\n") + kFormsGuard +
                      "CLEAR dLen\nDOUBLE dLen\nGETDBL \"Length\", 2.3456789, dLen\n\n" + kFormsGuard +
                      "CLEAR xOff, yOff, zOff\nDOUBLE xOff, yOff, zOff\nGET3DBL \"Offsets\"\n\n" +
                      kFormsGuard +
                      "xOff = @DBLDAT[0]\nyOff = @DBLDAT[1]\nzOff = @DBLDAT[2]\n\n"
                      "CLEAR xPt, yPt, zPt\nDOUBLE xPt, yPt, zPt\nGET3DBL \"Where\"\n\n" +
                      kFormsGuard +
                      "xPt = @DBLDAT[0]\nyPt = @DBLDAT[1]\nzPt = @DBLDAT[2]\n\n"
                      "CLEAR nStyle\nINT nStyle\nGETMENU \"Style\", \"A|B|C|D\", 4\n\n" +
                      kFormsGuard +
                      "nStyle = @key\n\n"
                      "CLEAR nSide\nINT nSide\nGETMENU \"Side\", \"L|R\", 14\n\n" +
                      kFormsGuard +
                      "nSide = @key\n\n"
                      "CLEAR xCur, yCur, zCur\nDOUBLE xCur, yCur, zCur\n"
                      "GETCUR \"Corner\", 7, 1, xCur, yCur, zCur, 4, 0.5, \"Free\", 24\n\n" +
                      kFormsGuard + "PAUSE \"Check \\\"it\\\"\"\n\n"
                : std::string(
                      "// Name?\n$sName = \"a \\\"b\\\"\\\\c\"\n\n"
                      "// Length\nCLEAR dLen\nDOUBLE dLen\ndLen = 2.3456789\n\n"
                      "// Offsets\nCLEAR xOff, yOff, zOff\nDOUBLE xOff, yOff, zOff\n"
                      "xOff = 1\nyOff = 2\nzOff = 0.30000000000000004\n\n"
                      "// Where\nCLEAR xPt, yPt, zPt\nDOUBLE xPt, yPt, zPt\nxPt = 1\nyPt = 2\nzPt = -3\n\n"
                      "// Style\nCLEAR nStyle\nINT nStyle\nnStyle = 4\n\n"
                      "// Side\nCLEAR nSide\nINT nSide\nnSide = 14\n\n"
                      "// Corner\nCLEAR xCur, yCur, zCur\nDOUBLE xCur, yCur, zCur\n"
                      "xCur = 1.5\nyCur = -2\nzCur = 0.25\n\n");
        EXPECT_EQ(Recorded(), want);
    }
}

// An unusable variable name does not disturb the prompt, which still returns its value; only the
// recording is left out.
TEST_F(Prompts, NamesThatAreNoPlainNamesAreNotRecorded) {
    StartRecording(false);
    // The second name holds a line break, which would put ABORT on a line of its own in the
    // recorded macro. A "%" alone is no name either, though it may lead one, as in %nPart_2 below.
    for (const char* var : {"a b", "x\nABORT", "q\"", "", "%"}) {
        int value = 1;
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput("N", value, var, 0x1800, nullptr, 0), EvNone);
    }
    int value = 1;
    Event(EvAccept);
    EXPECT_EQ(ZVPrompts::GetInput("N", value, "%nPart_2", 0x1800, nullptr, 0), EvNone);
    EXPECT_EQ(Recorded(), "// N\nCLEAR %nPart_2\nINT %nPart_2\n%nPart_2 = 1\n\n");
}

// With nothing queued the prompt goes idle and the hook throws from inside the wait. The exception
// must reach the caller only after the saved bar state is back and the rubber band is gone.
TEST_F(Prompts, AnExceptionLeavesThroughThePromptWithTheBarAndBandPutBack) {
    core.SetPrompt("The command's own");
    const ZVMenuState before = bar.State();
    frame.SetIdleHook([](long) -> bool { throw std::runtime_error("broken while waiting"); });
    double x = 0, y = 0, z = 0;
    EXPECT_THROW(ZVPrompts::GetInput("Corner", x, y, z, "Free", 2, false, 0, 0.0, 0, "Cur", 0x1801),
                 std::runtime_error);
    EXPECT_EQ(bar.State(), before);
    EXPECT_EQ(bar.SavedStates(), 0u);
    EXPECT_TRUE(doc->Rubberbands().empty());
    int value = 1;
    EXPECT_THROW(ZVPrompts::GetInput("Count", value, "nCount", 0x1800, nullptr, 0), std::runtime_error);
    EXPECT_EQ(bar.State(), before);
    frame.SetIdleHook(nullptr);
}

TEST_F(Prompts, WhatTheAcceptButtonReadIsNotEvaluatedAgain) {
    double ignored = 0;
    // Declares the variable that counts the evaluations; 2 is what a declaration returns.
    ASSERT_EQ(CalculatorEvaluate("INT \"nTimes\"", ignored), 2);
    frame.WhenWaiting([this](ZVMainFrameCore&) {
        bar.MutableState().fieldTexts[0] = "nTimes = nTimes + 1";
        EXPECT_TRUE(bar.OnButton(43548));  // reads the field and posts the accept
    });
    int value = 7;
    EXPECT_EQ(ZVPrompts::GetInput(value), EvNone);
    // nTimes goes from 0 to 1 when the button reads the field. If the prompt evaluated the text
    // again, both the value and the variable would be 2.
    EXPECT_EQ(value, 1);
    int times = 0;
    EXPECT_EQ(ZVMLVars::GetValue("nTimes", times, nullptr, nullptr), 0);
    EXPECT_EQ(times, 1);
    // The variable is not held by the fixture, so it is removed here to keep it from later tests.
    ZVMLVars::DeleteVariable("nTimes", nullptr);
}

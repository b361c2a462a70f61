// The typed-value prompts answered through the conversation bar: bounds, the calculator's reading,
// defaults, refusals, the events that end or do not end a wait, and what they record.
#include "select/ZVPrompts.h"
#include "tests/select/ZVPromptsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Prompts = ZVPromptsFixture;
// A typed empty list, to compare with what Boxes() returns.
const std::vector<std::string> kNoBoxes;
}  // namespace

// Both bounds belong to the range: 12 is refused for a maximum of 10, but 10 itself is taken, and
// so is 1 for a minimum of 1. A refused accept does not end the prompt; it goes on to the next
// queued input.
TEST_F(Prompts, IntegerOutsideItsBoundsIsRefusedAndThePromptKeepsWaiting) {
    int value = 5;
    const int min = 1, max = 10;
    std::string shownAfterRefusal;
    Type("12");
    Event(EvAccept);
    // Queued between the refused accept and the next typing, the only point where the restored
    // field can be seen.
    core.Post(ZVQueuedInput::Call([&] { shownAfterRefusal = bar.State().fieldTexts[0]; }));
    Type("10");
    Event(EvAccept);
    EXPECT_EQ(ZVPrompts::GetInput("Count", value, nullptr, 0x1800, nullptr, 0, &min, &max), EvNone);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(shownAfterRefusal, "5");  // the previous value again
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Enter a whole number between 1 and 10."});

    // One bound alone refuses silently.
    Type("0");
    Event(EvAccept);
    Type("1");
    Event(EvAccept);
    EXPECT_EQ(ZVPrompts::GetInput(value, &min, nullptr), EvNone);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Boxes(), kNoBoxes);
}

TEST_F(Prompts, IntegerFieldsReadThroughTheCalculator) {
    struct Case {
        const char* typed;
        int want;
        const char* why;
    };
    // 7/2 is 3.5 and gives 3; -7/2 is -3.5 and gives -3, where rounding down would give -4. The 4
    // in two rows is the value each round starts with.
    const Case cases[] = {
        {"7/2", 3, "truncated toward zero"},         {"-7/2", -3, "truncated toward zero"},
        {"", 4, "an empty field keeps the default"}, {"INT \"nDeclared\"", 4, "a declaration gives no value"},
        {" 9 ", 9, "a plain number with blanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int value = 4;
        Type(c.typed);
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput(value), EvNone);
        EXPECT_EQ(value, c.want);
        EXPECT_EQ(Boxes(), kNoBoxes);
    }
}

TEST_F(Prompts, RefusedTextsShowTheMessageAndKeepTheValue) {
    const std::string refused = ZVWinApp::LoadString(11012);
    std::string junk;
    // Every byte value from 1 to 255 once, control characters and bytes outside ASCII included.
    for (int i = 1; i < 256; ++i) junk += static_cast<char>(i);
    for (const std::string& typed :
         {std::string("1/0"), std::string("1e999"), std::string("inf"), std::string("nan"),
          std::string("2 +* 3"), std::string(10000, '9') + "+", junk, std::string("3e10")}) {
        SCOPED_TRACE(typed.substr(0, 20));
        int count = 4;
        double length = 2.5;
        Type(typed);
        Event(EvAccept);
        // The refused accept leaves the prompt waiting, so something else has to end it. Getting
        // EvEscape back also proves that the accept was not taken.
        Event(EvEscape);
        EXPECT_EQ(ZVPrompts::GetInput(count), EvEscape);
        EXPECT_EQ(count, 4);
        // 3e10 is too large for a 32-bit int, whose maximum is 2147483647, but is an ordinary
        // double. 1e999 is beyond the range of a double and is refused by both prompts.
        if (typed != "3e10") {  // a floating field holds 3e10
            Type(typed);
            Event(EvAccept);
            Event(EvEscape);
            EXPECT_EQ(ZVPrompts::GetInput(length), EvEscape);
            EXPECT_EQ(length, 2.5);
            EXPECT_EQ(Boxes(), (std::vector<std::string>{refused, refused}));
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{refused});
        }
    }
}

TEST_F(Prompts, OnlyTheEventsOfAPromptEndItsWait) {
    // 0, 18, 19, 29 and above, and mouse and key events, never end a typed-value prompt.
    for (int code : {0, 18, 19, 20, 24, 25, 26, 29, 30, 1000}) Event(code);
    // Reached only if the prompt has passed over all the events above; an earlier end would return
    // another code and leave the value at 1.
    Type("6");
    Event(EvAccept);
    int value = 1;
    EXPECT_EQ(ZVPrompts::GetInput(value), EvNone);
    EXPECT_EQ(value, 6);
    for (int code = EvMenu1; code <= EvDeactivate; ++code) {
        // Accept is left out because it takes the typed value and returns EvNone instead of its
        // own code. The other codes come back unchanged and the typed 8 is dropped.
        if (code == EvAccept) continue;
        SCOPED_TRACE(code);
        Type("8");
        Event(code);
        value = 1;
        EXPECT_EQ(ZVPrompts::GetInput(value), code);
        EXPECT_EQ(value, 1);
    }
}

// The prompt saves the bar, shows its own text and field, and restores the bar on return, so that
// a prompt inside a command leaves that command's text and menu as they were. The depth of saved
// states must match too, or a later restore would bring back the wrong one.
TEST_F(Prompts, APromptPutsBackTheBarItFound) {
    core.SetPrompt("Outer");
    core.SetMenuText("One|Two", 0x1803);
    const ZVMenuState before = bar.State();
    const std::size_t depth = bar.SavedStates();
    std::string prompt;
    unsigned long fields = 0;
    core.Post(ZVQueuedInput::Call([&] {
        prompt = bar.State().prompt;
        fields = bar.State().fieldMask;
    }));
    Event(EvAccept);
    double value = 1.5;
    EXPECT_EQ(ZVPrompts::GetInput("Length", value, nullptr, 0x1800, nullptr, 0), EvNone);
    EXPECT_EQ(prompt, "Length");
    // Only bit 0 is set: a single value uses field 0 alone.
    EXPECT_EQ(fields, 1u);
    EXPECT_EQ(bar.State(), before);
    EXPECT_EQ(bar.SavedStates(), depth);
}

// A quit message in the queue ends the wait as EvClose, and the caller's value stays as it was.
TEST_F(Prompts, AQuitEndsAWaitingPromptWithoutAValue) {
    core.Post(ZVQueuedInput::Quit(0));
    int value = 3;
    EXPECT_EQ(ZVPrompts::GetInput(value), EvClose);
    EXPECT_EQ(value, 3);
}

TEST_F(Prompts, IntegerRecording) {
    for (bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input-recording mode" : "normal");
        StartRecording(inputMode);
        int value = 2;
        // The recording holds the value taken, 3, and not the expression typed.
        Type("7/2");
        Event(EvAccept);
        EXPECT_EQ(ZVPrompts::GetInput("How \"many\"?", value, "nCount", 0x1800, nullptr, 0), EvNone);
        Event(EvEscape);  // nothing is recorded for an escape
        EXPECT_EQ(ZVPrompts::GetInput("How \"many\"?", value, "nCount", 0x1800, nullptr, 0), EvEscape);
        // The quotes of the prompt are escaped inside the GETINT string but stay as they are in
        // the comment line. Each text appears once, although the prompt ran twice, because the
        // escaped run adds nothing.
        const std::string want = inputMode
                                     ? "CLEAR nCount\nINT nCount\nGETINT \"How \\\"many\\\"?\", 3, nCount\n\n"
                                       "if (@error != 0)\n    exit\n\n"
                                     : "// How \"many\"?\nCLEAR nCount\nINT nCount\nnCount = 3\n\n";
        EXPECT_EQ(Recorded(), want);
    }
}

// The conversation bar's model: splitting menu texts, the value forms, reading the fields through
// the installed reader, the accept rule of the labelled fields, the keyboard mode while a field
// has the focus, and a floating bar shown for a prompt.
#include "app/frame/ZVBasicConvBar.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {
class ConvBar : public ZVHeadlessFixture {
protected:
    ConvBar() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse("[texts]\n11012 = Refused.\n");
    }
    ~ConvBar() override { ZVBasicConvBar::SetFieldReader(nullptr); }

    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    ZVBasicConvBar& bar = frame.Bar();
    const ZVMenuState& State() { return bar.State(); }
    // Presses the bar's button: the event it posted, or -1 for none.
    int Press(unsigned id) {
        bar.OnButton(id);
        if (core.Queue().Empty()) return -1;
        ZVInputQueue copy = core.Queue();
        const int code = copy.Take().code;
        core.DrainQueue();
        return code;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    static constexpr unsigned kAccept = 43548;
};

// A reader as the calculator's: "2*3" is 6, "decl" a declaration, "bad" refused.
ZVFieldRead TestReader(std::string_view text) {
    if (text == "2*3") return {ZVFieldRead::Outcome::Value, 6};
    if (text == "7/2") return {ZVFieldRead::Outcome::Value, 3.5};
    if (text == "decl") return {ZVFieldRead::Outcome::NoValue, 0};
    if (text == "bad") return {};
    return {ZVFieldRead::Outcome::Value, std::stod(std::string(text))};
}
int g_reads = 0;
ZVFieldRead CountingReader(std::string_view text) {
    ++g_reads;
    return TestReader(text);
}
}  // namespace

TEST_F(ConvBar, MenuTextsSplitAtSeparators) {
    using Captions = std::array<const char*, 11>;
    struct Case {
        const char* what;
        const char* menu;
        unsigned long mask;
        unsigned long shown;
        Captions captions;
    };
    const Case cases[] = {
        {"a caption, two blanks, a caption", "Line|  |Arc", 0x1807, 0x5, {"Line", "", "Arc"}},
        {"no menu text", "", 0x1800, 0x0, {}},
        {"adjacent and leading separators count as one", "||A|||B|", 0x3, 0x3, {"A", "B"}},
        {"more than eleven tokens: the first eleven",
         "1|2|3|4|5|6|7|8|9|10|11|12|13",
         0x7FF,
         0x7FF,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"tokens count for hidden buttons too", "A|B|C", 0x4, 0x4, {"", "", "C"}},
        {"a missing caption hides its button", "A", 0x3, 0x1, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar.ClearConvBar();
        bar.MenuHighlight(2);
        bar.SetMenuText(c.menu, c.mask);
        EXPECT_EQ(State().buttonMask, c.shown);
        EXPECT_EQ(State().highlight, 0);
        EXPECT_EQ(State().accept, (c.mask & 0x800) != 0);
        EXPECT_EQ(State().backup, (c.mask & 0x1000) != 0);
        for (int n = 0; n < 11; ++n) {
            if (c.shown & (1ul << n)) {
                EXPECT_EQ(State().menuTexts[std::size_t(n)], c.captions[std::size_t(n)]) << n;
            }
        }
    }
    // Buttons, accept, back up and escape post when shown.
    bar.SetMenuText("Line|  |Arc", 0x1807);
    EXPECT_EQ(Press(43537), 1);
    EXPECT_EQ(Press(43538), -1);
    EXPECT_EQ(Press(43539), 3);
    EXPECT_EQ(Press(kAccept), 12);
    EXPECT_EQ(Press(43549), 13);
    EXPECT_EQ(Press(43550), 14);
}

TEST_F(ConvBar, ValueFormsShowTheirValueInTheUnlabelledField) {
    bar.SetEditPrompts("X", "Y", "Z");
    bar.SetEditValue(std::string("text"));
    EXPECT_EQ(State().valueType, ZVMenuState::kText);
    EXPECT_EQ(State().fieldMask, 1u);
    EXPECT_EQ(State().fieldTexts[0], "text");
    bar.SetEditValue(-42);
    EXPECT_EQ(State().valueType, ZVMenuState::kInteger);
    EXPECT_EQ(State().fieldTexts[0], "-42");
    int i = 0;
    bar.GetEditValue(i);
    EXPECT_EQ(i, -42);
    bar.SetEditValue(1.0 / 3.0);
    EXPECT_EQ(State().valueType, ZVMenuState::kFloating);
    EXPECT_EQ(State().fieldTexts[0], "0.333333333333");
    double d = 0;
    bar.GetEditValue(d);
    EXPECT_EQ(d, 1.0 / 3.0);

    bar.SetEditPrompts("X", "Y", "");
    bar.SetEditValues(2.3456789, 5, 6);
    EXPECT_EQ(State().fieldMask, 0x6u);  // left as the labels made it
    EXPECT_EQ(State().fieldTexts[1], "2.34568");
    EXPECT_EQ(State().fieldTexts[2], "");
    // The shown text is rounded; the value taken is the one set.
    EXPECT_EQ(Press(kAccept), -1);  // field 2 takes its default first
    EXPECT_EQ(Press(kAccept), 12);
    double x = 0, y = 0, z = 0;
    bar.GetEditValues(x, y, z);
    EXPECT_EQ(x, 2.3456789);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(z, 6);
}

TEST_F(ConvBar, ThreeAcceptsStepThroughTheEmptyFields) {
    ZVBasicConvBar::SetFieldReader(&TestReader);
    bar.SetEditPrompts("X", "Y", "Z");
    bar.SetEditValues(1, 2, 3);
    bar.MutableState().fieldTexts[1] = "2*3";
    EXPECT_EQ(Press(kAccept), -1);
    EXPECT_EQ(State().fieldTexts[2], "2");
    EXPECT_EQ(bar.FocusField(), 2);
    EXPECT_EQ(Press(kAccept), -1);
    EXPECT_EQ(State().fieldTexts[3], "3");
    EXPECT_EQ(bar.FocusField(), 3);
    EXPECT_EQ(Press(kAccept), 12);
    double x = 0, y = 0, z = 0;
    bar.GetEditValues(x, y, z);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
}

TEST_F(ConvBar, FieldsAreReadThroughTheReaderOnce) {
    ZVBasicConvBar::SetFieldReader(&CountingReader);
    g_reads = 0;
    bar.SetEditValue(10);
    // An empty unlabelled field keeps the default and accepts at once.
    bar.MutableState().fieldTexts[0] = "";
    EXPECT_EQ(Press(kAccept), 12);
    int i = 0;
    bar.GetEditValue(i);
    EXPECT_EQ(i, 10);
    EXPECT_EQ(g_reads, 0);

    bar.SetEditValue(10);
    bar.MutableState().fieldTexts[0] = "bad";
    EXPECT_EQ(Press(kAccept), -1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Refused."});
    bar.GetEditValue(i);
    EXPECT_EQ(i, 10);
    bar.MutableState().fieldTexts[0] = "decl";
    EXPECT_EQ(Press(kAccept), 12);
    bar.GetEditValue(i);
    EXPECT_EQ(i, 10);  // a declaration gives no value
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    bar.MutableState().fieldTexts[0] = "7/2";
    g_reads = 0;
    EXPECT_TRUE(bar.TakeAccept());
    EXPECT_TRUE(bar.TakeAccept());  // a prompt taking the posted accept reads nothing again
    EXPECT_EQ(g_reads, 1);
    bar.GetEditValue(i);
    EXPECT_EQ(i, 3);
    double d = 0;
    bar.GetEditValue(d);
    EXPECT_EQ(d, 3.5);

    // Without a reader, plain numbers only.
    ZVBasicConvBar::SetFieldReader(nullptr);
    bar.MutableState().fieldTexts[0] = "2*3";
    EXPECT_FALSE(bar.TakeAccept());
    bar.MutableState().fieldTexts[0] = "1e999";
    EXPECT_FALSE(bar.TakeAccept());
    bar.MutableState().fieldTexts[0] = "8";
    EXPECT_TRUE(bar.TakeAccept());
    bar.GetEditValue(i);
    EXPECT_EQ(i, 8);
    Boxes();
}

TEST_F(ConvBar, AcceptNeedsTheButtonOrAField) {
    bar.SetPrompt("Nothing to accept");
    EXPECT_EQ(Press(kAccept), -1);
    bar.SetEditValue(std::string("a field"));
    EXPECT_EQ(Press(kAccept), 12);
    bar.SetPrompt("The button alone");
    bar.ShowButtons(0x800);
    EXPECT_EQ(Press(kAccept), 12);
}

TEST_F(ConvBar, AFieldWithTheFocusTakesTheKeyboard) {
    core.SetAccelState(ZVS::AccelTree);
    bar.SetEditValue(3);
    bar.SetConvBarFocus(0);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    bar.FieldFocusIn(0);  // the control tells it again
    bar.SetEditPrompts("X", "Y", "");
    bar.SetConvBarFocus(1);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    bar.SetConvBarFocus(3);  // not shown: no focus
    EXPECT_EQ(bar.FocusField(), 1);
    bar.FieldFocusOut(1);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTree);
    EXPECT_EQ(bar.FocusField(), -1);
    // A field that goes away loses the focus.
    bar.SetConvBarFocus(2);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelEditField);
    bar.SetPrompt("No fields");
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTree);
    bar.SetEditValue(1);
    bar.SetConvBarFocus(0);
    core.OnIdle();  // idle clears the bar
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTree);
}

TEST_F(ConvBar, AHiddenFloatingBarIsShownForAPromptAndHiddenAtIdle) {
    bar.SetPrompt("Docked");
    EXPECT_FALSE(bar.ShownForInput());
    bar.SetFloating(true);
    bar.SetVisible(false);  // the user closed it
    core.OnIdle();
    EXPECT_FALSE(bar.IsVisible());
    bar.SetPrompt("Length");
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_TRUE(bar.ShownForInput());
    // Waiting keeps it; the idle moment after the command hides it again.
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvEscape); });
    core.MessageLoop(false, false, false, 0, false);
    EXPECT_TRUE(bar.IsVisible());
    core.OnIdle();
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(State().prompt, "");
    // A docked bar is never hidden by it.
    bar.SetFloating(false);
    bar.SetPrompt("Again");
    core.OnIdle();
    EXPECT_TRUE(bar.IsVisible());
}

// A command that shows a message box between two turns of its prompt (a missed pick, say) idles
// inside the box's own loop: the bar keeps the prompt and its buttons, for the command goes on
// asking once the box is answered. Only the idle moment after the command resets the bar.
TEST_F(ConvBar, ACommandBehindItsMessageBoxKeepsItsPromptAtIdle) {
    ZVMenuState during;
    const bool ran = core.RunHandler(41762, ZVPreamble::None, [&] {
        bar.SetPrompt("Pick the Drawing View");
        bar.SetMenuText("", ZVMenuState::kBackupBit);
        core.OnIdle();  // what the message box's loop runs
        during = State();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(during.prompt, "Pick the Drawing View");
    EXPECT_TRUE(during.backup);
    core.OnIdle();
    EXPECT_EQ(State().prompt, "");
}

TEST_F(ConvBar, StatesAreValuesOnTheStack) {
    bar.PopState();  // an empty stack changes nothing
    EXPECT_EQ(State(), ZVMenuState());
    bar.SetPrompt("Outer");
    bar.SetEditValue(5);
    bar.PushState();
    bar.SetPrompt("Inner");
    bar.SetMenuText("A|B", 0x3);
    bar.MutableState().fieldTexts[0] = "typed";
    bar.PopState();
    EXPECT_EQ(State().prompt, "Outer");
    EXPECT_EQ(State().fieldTexts[0], "5");
    EXPECT_EQ(State().buttonMask, 0u);
    EXPECT_EQ(bar.SavedStates(), 0u);
}

// Prompts push and pop at every step: a state pushed after others were popped is the state of
// then, and a pop of an empty stack never brings back one that was popped before.
TEST_F(ConvBar, APushAfterPopsSavesTheStateOfThen) {
    bar.SetPrompt("First");
    bar.SetMenuText("One|Two|Three", 0x7);
    bar.PushState();
    bar.SetPrompt("Second");
    bar.SetEditValue(2.5);
    bar.PushState();
    bar.PopState();
    bar.PopState();
    EXPECT_EQ(State().prompt, "First");
    bar.SetPrompt("Third");
    bar.SetMenuText("A", 0x1);
    const ZVMenuState third = State();
    bar.PushState();
    bar.SetPrompt("Inner");
    bar.SetMenuText("X|Y", 0x3);
    bar.SetEditValue(7);
    bar.PopState();
    EXPECT_EQ(State(), third);
    EXPECT_EQ(bar.SavedStates(), 0u);
    bar.PopState();
    EXPECT_EQ(State(), third);
}

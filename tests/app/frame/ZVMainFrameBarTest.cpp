// The conversation bar as the frame reaches it: the relays, the events its buttons post, classic
// mode, and the frame's command texts and help ids.
#include "app/frame/ZVCommandTextSource.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
// Drives the real bar logic through the frame core and reads the outcome from the bar's state,
// with no window.
class ZVMainFrameBar : public ZVHeadlessFixture {
protected:
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    const ZVMenuState& State() { return frame.Bar().State(); }
    // What pressing the bar's button `id` posted: the event code, or -1 for nothing.
    int Press(unsigned id) {
        // Goes straight to the command routing. A button that is allowed puts its event into the
        // queue; one that is not leaves the queue empty.
        core.OnCommand(id, 0);
        if (core.Queue().Empty()) return -1;
        // The code is taken from a copy, so the event itself stays in the frame's queue for
        // DrainQueue to dispose of and the next press starts with an empty queue.
        ZVInputQueue copy = core.Queue();
        const int code = copy.Take().code;
        core.DrainQueue();  // no prompt waits: the event goes
        return code;
    }
};
}  // namespace

TEST_F(ZVMainFrameBar, MenuTextSetsLabelsMaskAndButtons) {
    // Set beforehand, so that the 0 checked below proves that new menu texts take the highlight
    // away.
    core.MenuHighlight(3);
    // Separators next to each other count as one: "Circle" is the third caption.
    core.SetMenuText(" Line | Arc ||Circle", 0x80F | 0x1000);
    EXPECT_EQ(State().menuTexts[0], "Line");
    EXPECT_EQ(State().menuTexts[1], "Arc");
    EXPECT_EQ(State().menuTexts[2], "Circle");
    EXPECT_EQ(State().menuTexts[3], "");
    // In the mask, bit 0 is menu button 1. 0x80F asks for buttons 1 to 4 and, with 0x800, for
    // accept; 0x1000 is back up. Those two end up in flags of their own, and 0xF without the
    // fourth bit is 0x7.
    EXPECT_EQ(State().buttonMask, 0x7u);  // no fourth caption: its bit is cleared
    EXPECT_TRUE(State().accept);
    EXPECT_TRUE(State().backup);
    EXPECT_EQ(State().highlight, 0);
    // Labels count from 1, so number 11 sets bit 10, which is 0x400, and the null text clears bit
    // 0: 0x7 becomes 0x406. Number 12 is past the last label and changes nothing.
    core.SetMenuText(11, "Last");
    core.SetMenuText(1, nullptr);
    core.SetMenuText(12, "ignored");
    EXPECT_EQ(State().buttonMask, 0x406u);
    core.MenuHighlight(12);  // out of range: ignored
    core.MenuHighlight(2);
    EXPECT_EQ(State().highlight, 2);
    // 0x2 takes out button 2, so 0x406 becomes 0x404, and 0x800 reaches the accept flag in the
    // same call.
    core.ClearButtons(0x2 | 0x800);
    EXPECT_EQ(State().buttonMask, 0x404u);
    EXPECT_FALSE(State().accept);
    // Fields use the bit of their number, counted from 1: X is bit 1 and Z is bit 3, together 0xA.
    // The empty second prompt leaves its field out.
    core.SetEditPrompts("X", "", "Z");
    EXPECT_EQ(State().fieldMask, 0xAu);
    // A new prompt also takes away the fields and the secondary text of the one before.
    core.SetPrompt("Next");
    EXPECT_EQ(State().fieldMask, 0u);
    EXPECT_EQ(State().secondary, "");
}

TEST_F(ZVMainFrameBar, ButtonsPostTheirEventsWhenTheStateAllowsIt) {
    struct Case {
        const char* what;
        unsigned long mask;
        unsigned id;
        int posted;
    };
    // Back up and escape share the bit 0x1000, so there is no mask that allows only one of them.
    // The toggle button asks for no bit at all.
    const Case cases[] = {
        {"menu 1 shown", 0x001, 43537, 1},     {"menu 11 shown", 0x400, 43547, 11},
        {"menu 2 hidden", 0x001, 43538, -1},   {"accept enabled", 0x800, 43548, 12},
        {"accept disabled", 0x000, 43548, -1}, {"back up enabled", 0x1000, 43549, 13},
        {"escape enabled", 0x1000, 43550, 14}, {"escape disabled", 0x800, 43550, -1},
        {"toggle, always", 0x000, 43536, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.ClearConvBar();
        // Eleven captions, so no button is hidden for want of a text and the mask alone decides.
        core.SetMenuText("a|b|c|d|e|f|g|h|i|j|k", c.mask);
        EXPECT_EQ(Press(c.id), c.posted);
    }
}

TEST_F(ZVMainFrameBar, AcceptFillsAnEmptyLabelledFieldBeforeItPosts) {
    core.SetEditPrompts("X", "Y", "");
    // Three values are offered, but only the first shows as text at once; the others wait until
    // accept needs them.
    frame.Bar().SetEditValues(1, 42, 3);
    EXPECT_EQ(State().fieldTexts[1], "1");
    // The first press finds field 2 labelled but empty, so it fills in 42, moves the focus there
    // and posts nothing. The user sees the value before the second press accepts it. Field 3 has
    // no label and holds nothing up.
    EXPECT_EQ(Press(43548), -1);
    EXPECT_EQ(State().fieldTexts[2], "42");
    EXPECT_EQ(frame.Bar().FocusField(), 2);
    EXPECT_EQ(Press(43548), EvAccept);
}

TEST_F(ZVMainFrameBar, ClassicModeIsStoredAndApplied) {
    EXPECT_FALSE(core.InClassicMode());
    core.SetClassicMode(true);
    EXPECT_TRUE(core.InClassicMode());
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "ClassicMode", 0), 1);
    // This changes the store only; the frame keeps its mode until UpdateClassicMode reads the
    // setting again.
    ZVWinApp::PutSetting("Misc", "ClassicMode", 0, 0);
    EXPECT_TRUE(core.InClassicMode());  // until applied
    core.UpdateClassicMode();
    EXPECT_FALSE(core.InClassicMode());
}

namespace {
// Answers for a few chosen palettes and buttons and gives nullopt for the rest, so the tests see
// both the found and the fallback path.
class Palettes : public ZVCommandTextSource {
public:
    std::optional<std::string> ExtensionText(unsigned) const override { return std::nullopt; }
    std::optional<std::string> PaletteName(int p) const override {
        if (p == 2) return "Sheet metal";
        return std::nullopt;
    }
    std::optional<std::string> PaletteButtonText(int p, int b) const override {
        // Buttons count from 0, hence "Sixth" for 5.
        if (p == 31 && b == 5) return "Sixth button\nPress it";
        return std::nullopt;
    }
    std::optional<std::string> PaletteItemText(int, int, int) const override { return std::nullopt; }
    std::optional<std::string> MacroText(unsigned) const override { return std::nullopt; }
    std::optional<unsigned> PaletteHelpId(int p) const override {
        return p == 2 ? std::optional<unsigned>(9001) : std::nullopt;
    }
    std::optional<unsigned> PaletteButtonHelpId(int p, int b) const override {
        return p == 31 && b == 5 ? std::optional<unsigned>(9002) : std::nullopt;
    }
    std::optional<unsigned> PaletteItemHelpId(int p, int m, int i) const override {
        // An id of 0 is still an answer and must reach the caller as 0, unlike nullopt, which
        // leaves the help data as it was.
        return p == 31 && m == 5 && i == 15 ? std::optional<unsigned>(0) : std::nullopt;
    }
};
}  // namespace

TEST_F(ZVMainFrameBar, PaletteCommandsGetTheirTextsAndHelpIds) {
    Palettes palettes;
    core.SetCommandTextSource(&palettes);
    std::string text;
    // The frame turns command 32991 into palette 31, button 5. The next id, 32992, belongs to
    // something the source has no text for, so it is refused.
    EXPECT_TRUE(core.GetFunctionText(32991, text));
    EXPECT_EQ(text, "Sixth button\nPress it");
    // The part before the line end is the status message and the part after it the tool tip.
    EXPECT_EQ(core.GetMessageString(32991), "Sixth button");
    ASSERT_TRUE(core.GetToolTip(32991, text));
    EXPECT_EQ(text, "Press it");
    EXPECT_FALSE(core.GetFunctionText(32992, text));
    // The id must not be cut to 16 bits, or it would find the text of 32991.
    EXPECT_FALSE(core.GetToolTip(32991 + 65536, text));
    struct Case {
        unsigned data;
        unsigned want;
    };
    // In the first row the upper part 0x10000 is kept and only the command below it is replaced by
    // the help id. The last two rows have no help id and pass through unchanged.
    const Case cases[] = {
        {0x10000u | 32770, 0x10000u | 9001}, {32991, 9002}, {36095, 0}, {32771, 32771}, {43548, 43548}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(core.WinHelpData(c.data), c.want);
    }
    // The source is a local object, so the frame has to let go of it before the test ends.
    core.SetCommandTextSource(nullptr);
}

// The smart cursor's settings: stored in section "Selection", read back at start-up, and
// recorded as SET lines only when they change.
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Changes the smart cursor's static settings through its setters and checks three effects: the
// value in memory, the value stored in section "Selection", and the SET line recorded. Calling
// Init again stands for a restart, because it replaces the values in memory with the stored ones.
// Recording tests call StartRecording before the changes and Recorded once after them, since
// Recorded stops the recorder. The tooltip test adds a control that keeps the look it is given, to
// show when the custom look or the control's own look is in force.
class SmartCurSettings : public ZVHeadlessFixture {
protected:
    void SetUp() override { ZVSmartCur::Init(); }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    // What was recorded, without the recorder's comment lines.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, line;
        // Only lines that begin with the two slashes are dropped; a match further along a line
        // does not count.
        while (std::getline(in, line))
            if (line.rfind("//", 0) != 0) out += line + "\n";
        return out;
    }
};

TEST_F(SmartCurSettings, ANewUserHasTheDefaults) {
    EXPECT_TRUE(ZVSmartCur::IsEntEnabled());
    EXPECT_TRUE(ZVSmartCur::IsPosEnabled());
    // The five low bits are the point, end, centre, midpoint and quadrant snaps; the two crossings
    // are further bits and start off.
    EXPECT_EQ(ZVSmartCur::GetSnap(), 0x1F);
    EXPECT_FALSE(ZVSmartCur::IsX3dEnabled());
    EXPECT_FALSE(ZVSmartCur::IsX2dEnabled());
    EXPECT_EQ(ZVSmartCur::GetSelProx(), 0.2);
    EXPECT_TRUE(ZVSmartCur::IsTooltipEnabled());
    EXPECT_EQ(ZVSmartCur::GetToggleKey(), 9);
}

TEST_F(SmartCurSettings, EachChangeIsRecordedOnceAndNothingElse) {
    StartRecording();
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* recorded;
    };
    // The steps run in order on the same settings, so each expected text depends on the steps
    // before it. The refused radius of -1 is followed by 0.2, which records nothing and so shows
    // that 0.2 was still in force. Entity highlight and the whole snap set do change here, yet
    // have no line of their own.
    const Step steps[] = {
        {"position unchanged", [] { ZVSmartCur::EnablePos(true); }, ""},
        {"position off", [] { ZVSmartCur::EnablePos(false); }, "SET POSSNAP, 0\n"},
        {"position off again", [] { ZVSmartCur::EnablePos(false); }, ""},
        {"points off", [] { ZVSmartCur::EnablePnt(false); }, "SET POSSNAP_PNT, 0\n"},
        {"ends unchanged", [] { ZVSmartCur::EnableEnd(true); }, ""},
        {"centres off", [] { ZVSmartCur::EnableCtr(false); }, "SET POSSNAP_CTR, 0\n"},
        {"midpoints off", [] { ZVSmartCur::EnableMid(false); }, "SET POSSNAP_MID, 0\n"},
        {"quadrants off", [] { ZVSmartCur::EnableQuad(false); }, "SET POSSNAP_QUAD, 0\n"},
        {"crossings on", [] { ZVSmartCur::EnableX3d(true); }, "SET POSSNAP_X3D, 1\n"},
        {"apparent crossings on", [] { ZVSmartCur::EnableX2d(true); }, "SET POSSNAP_X2D, 1\n"},
        {"ends off", [] { ZVSmartCur::EnableEnd(false); }, "SET POSSNAP_END, 0\n"},
        {"negative radius", [] { ZVSmartCur::SetSelProx(-1.0); }, ""},
        {"same radius", [] { ZVSmartCur::SetSelProx(0.2); }, ""},
        {"new radius", [] { ZVSmartCur::SetSelProx(0.125); }, "SET POSSNAP_SIZE, 0.125\n"},
        {"tooltip off", [] { ZVSmartCur::EnableTooltip(false); }, "SET POSSNAP_TT, 0\n"},
        {"entity highlight off", [] { ZVSmartCur::EnableEnt(false); }, ""},
        {"same toggle key", [] { ZVSmartCur::SetToggleKey(9); }, ""},
        {"new toggle key", [] { ZVSmartCur::SetToggleKey(32); }, "SET SELTOGGLE, 32\n"},
        {"whole snap set", [] { ZVSmartCur::SetSnap(0x7F); }, ""},
    };
    std::string expected;
    for (const Step& s : steps) {
        s.change();
        expected += s.recorded;
    }
    // Compared once at the end, as reading the recording stops it; the order of the lines counts
    // too.
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(SmartCurSettings, ChangesAreStoredAndReadBack) {
    ZVSmartCur::EnablePos(false);
    ZVSmartCur::EnableEnt(false);
    ZVSmartCur::EnableX2d(true);
    ZVSmartCur::EnableMid(false);
    ZVSmartCur::SetSelProx(0.3);
    ZVSmartCur::SetToggleKey(32);
    ZVSmartCur::EnableTooltip(false);
    // The fallback passed to GetSetting is the opposite of the expected value, so a setting that
    // was not stored fails the check.
    EXPECT_FALSE(ZVWinApp::GetSetting("Selection", "Position", true));
    EXPECT_EQ(ZVWinApp::GetSetting("Selection", "SearchRadius", 0.2), 0.3);
    // The whole snap set is neither stored nor recorded.
    ZVSmartCur::SetSnap(0);
    // Init must bring the single snaps back from the store, over the empty set just put in memory.
    ZVSmartCur::Init();
    EXPECT_FALSE(ZVSmartCur::IsPosEnabled());
    EXPECT_FALSE(ZVSmartCur::IsEntEnabled());
    // Midpoints off clears 0x08 and apparent crossings on adds 0x40: 0x1F becomes 0x17, then 0x57.
    EXPECT_EQ(ZVSmartCur::GetSnap(), (0x1F & ~0x08) | 0x40);
    EXPECT_EQ(ZVSmartCur::GetSelProx(), 0.3);
    EXPECT_EQ(ZVSmartCur::GetToggleKey(), 32);
    EXPECT_FALSE(ZVSmartCur::IsTooltipEnabled());
}

TEST_F(SmartCurSettings, UnusableStoredValuesFallBackToTheDefaults) {
    // Written straight to the store, past the setters, so that Init itself has to reject the
    // values.
    ZVWinApp::PutSetting("Selection", "SearchRadius", -4.0, 0.2);
    // 70000 is beyond the 65535 an unsigned short holds; simply cut down to 16 bits it would
    // become 4464 instead of falling back to 9.
    ZVWinApp::PutSetting("Selection", "ToggleKey", 70000, 9);
    ZVSmartCur::Init();
    EXPECT_EQ(ZVSmartCur::GetSelProx(), 0.2);
    EXPECT_EQ(ZVSmartCur::GetToggleKey(), 9);
}

}  // namespace

namespace {

// A tooltip control that keeps the look it is given.
struct LookTooltip final : ZVSmartCurTooltip {
    // Showing and hiding do nothing, since this control serves only to test the look.
    void Show(ZVPartView*, int, int, const std::string&) override {}
    void Hide() override {}
    // Supplies the values used for whatever part of the look the user has not customised.
    void DefaultLook(ZVTooltipFont& font, unsigned long& background, unsigned long& text) const override {
        font = ZVTooltipFont{"Plain", 0, 0, false};
        background = 0x00C0FFFF;
        text = 0x00101010;
    }
    void SetLook(const ZVTooltipFont& font, unsigned long background, unsigned long text) override {
        shown = font;
        shownBackground = background;
        shownText = text;
        ++changes;
    }
    ZVTooltipFont shown;
    unsigned long shownBackground = 0, shownText = 0;
    int changes = 0;
};

}  // namespace

TEST_F(SmartCurSettings, TheTooltipsOwnLookIsStoredShownAndGivenUpAgain) {
    LookTooltip tip;
    // The smart cursor keeps using this pointer, so it is detached before the test ends and the
    // control goes.
    ZVSmartCur::SetTooltip(&tip);
    ZVTooltipFont font;
    unsigned long background = 0, text = 0;
    // False means no custom look is set, but the three values are still filled in, from the
    // control's DefaultLook.
    EXPECT_FALSE(ZVSmartCur::GetTooltipFont(&font, &background, &text));
    EXPECT_EQ(font.face, "Plain");
    EXPECT_EQ(background, 0x00C0FFFFu);

    // A custom font with the control's colours: the colours are not stored.
    const ZVTooltipFont big{"DejaVu Sans", 18, 700, true};
    // A null colour means it is not customised, so the control's own is shown.
    ZVSmartCur::SetTooltipFont(true, &big, nullptr, nullptr);
    EXPECT_EQ(tip.shown, big);
    EXPECT_EQ(tip.shownBackground, 0x00C0FFFFu);
    EXPECT_TRUE(ZVWinApp::GetSetting("Selection", "CustomTooltip", false));
    EXPECT_EQ(ZVWinApp::GetSetting("Selection", "Font", std::string()), "DejaVu Sans");
    EXPECT_EQ(ZVWinApp::GetSetting("Selection", "Weight", 0), 700);
    // The fallback of -1 comes back, which shows that no background colour was stored.
    EXPECT_EQ(ZVWinApp::GetSetting("Selection", "BackgroundColor", -1), -1);
    // Then colours alone: the font stays.
    const unsigned long blue = 0x00FF0000, white = 0x00FFFFFF;
    // A null font here leaves the earlier custom font in place rather than returning to the
    // control's own.
    ZVSmartCur::SetTooltipFont(true, nullptr, &blue, &white);
    EXPECT_EQ(tip.shown, big);
    EXPECT_EQ(tip.shownBackground, blue);
    EXPECT_EQ(tip.shownText, white);

    // Read back at start-up and shown again.
    ZVSmartCur::SetTooltip(nullptr);
    // Init runs with no control attached, so the stored look has to wait in the settings until
    // SetTooltip hands it to the new control.
    ZVSmartCur::Init();
    LookTooltip again;
    ZVSmartCur::SetTooltip(&again);
    EXPECT_TRUE(ZVSmartCur::GetTooltipFont(&font, &background, &text));
    EXPECT_EQ(font, big);
    EXPECT_EQ(again.shown, big);
    EXPECT_EQ(again.shownBackground, blue);
    EXPECT_EQ(again.shownText, white);

    // Given up: the control's own look, and start-up keeps it so.
    ZVSmartCur::SetTooltipFont(false, nullptr, nullptr, nullptr);
    // The attached control gets its own look back at once, without a restart or a new SetTooltip.
    EXPECT_EQ(again.shown.face, "Plain");
    EXPECT_EQ(again.shownBackground, 0x00C0FFFFu);
    EXPECT_FALSE(ZVWinApp::GetSetting("Selection", "CustomTooltip", false));
    ZVSmartCur::Init();
    // All three outputs may be null when only the answer whether a custom look is set is wanted.
    EXPECT_FALSE(ZVSmartCur::GetTooltipFont(nullptr, nullptr, nullptr));
    // Detached before `again` goes out of scope, or the static pointer would outlive the control.
    ZVSmartCur::SetTooltip(nullptr);
}

// The text settings: fonts from dialogs and lists, the four text values and the note angle from
// the value prompt, and the arrow direction menu, with their statements and their replay.
#include "app/frame/ZVAttributeBar.h"
#include "core/ZVMath.h"
#include "doccmd/ZVDocDialogs.h"
#include "display/ZVFontManager.h"
#include "doccmd/ZVTextSettingCommands.h"
#include "services/ZVMacroText.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using TextCmds = ZVTextSettingCommands;

class TextSettingCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        ZVAttributeBar::Reset();
        wait.onWait = [this] {
            const ZVMenuState& s = frame.Bar().State();
            highlights.push_back(s.highlight);
        };
    }
    void TearDown() override {
        ZVAttributeBar::Reset();
        ZVDocDialogs::ClearRunners();
        ZVDocCommandFixture::TearDown();
    }
    double Value(int id) const {
        double v = -1;
        EXPECT_EQ(doc->Get(id, v, true), 0);
        return v;
    }
    std::string Text(int id) const {
        std::string v;
        EXPECT_EQ(doc->Get(id, v, true), 0);
        return v;
    }
    std::string RecordedWhole() {
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<int> highlights;
};

}  // namespace

TEST_F(TextSettingCommands, FourHundredDegreesIsFortyAndTheStatementsReplay) {
    StartRecording();
    Run("command 41445\ntype 0 400\naccept\n"
        "command 41447\ntype 0 2.5\naccept\n"
        "command 41450\ntype 0 0.75\naccept\n"
        "command 41451\ntype 0 1.25\naccept\n"
        "command 41448\ntype 0 3.5\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_NEAR(Value(102), 40 * ZVMath::DegToRad, 1e-12);
    EXPECT_DOUBLE_EQ(Value(41), 2.5);
    EXPECT_DOUBLE_EQ(Value(33), 0.75);
    EXPECT_DOUBLE_EQ(Value(142), 1.25);
    EXPECT_DOUBLE_EQ(Value(106), 3.5);
    EXPECT_EQ(Statements(),
              "SET NOTEANG, 40.0000000000\n\nSET DIMHT, 2.5000000000\n\nSET DIMASP, 0.7500000000\n\n"
              "SET TEXTASP, 1.2500000000\n\nSET NOTEHT, 3.5000000000\n\n");

    // The interpreter sets the same values (the angle in degrees, kept in radians).
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    for (int id : {102, 41, 33, 142, 106}) {
        double v = -1;
        ASSERT_EQ(fresh.Get(id, v, true), 0);
        EXPECT_NEAR(v, Value(id), 1e-12) << id;
    }
}

TEST_F(TextSettingCommands, AValueLeftUnansweredStillRecordsTheOneInForce) {
    const double height = Value(41);
    const double angle = Value(102);
    StartRecording();
    // Junk and a division by zero are refused by the field; escape then ends the prompt.
    Run("command 41447\ntype 0 junk\naccept\ntype 0 1/0\naccept\nescape\n"
        "command 41445\nescape\n");
    EXPECT_DOUBLE_EQ(Value(41), height);
    EXPECT_DOUBLE_EQ(Value(102), angle);
    // The note angle records only a value taken.
    EXPECT_EQ(Statements(), "SET DIMHT, " + FormatMacroNumber(height, 0) + "\n\n");
    // Nothing is posted again: the escape ended the command only.
    EXPECT_EQ(core.Queue().Size(), 0u);
}

TEST_F(TextSettingCommands, TheArrowMenuHighlightsTheDirectionAndSetsTheChosenOne) {
    ASSERT_EQ(doc->Set(TextCmds::kArrowSetting, 1, true), 0);
    StartRecording();
    Run("command 43765\nmenu 3\n");
    int direction = -1;
    ASSERT_EQ(doc->Get(TextCmds::kArrowSetting, direction, true), 0);
    EXPECT_EQ(direction, 2);
    ASSERT_FALSE(highlights.empty());
    EXPECT_EQ(highlights.front(), 2);
    // An accept takes the highlighted item: the direction in force again.
    Run("command 43765\naccept\n");
    ASSERT_EQ(doc->Get(TextCmds::kArrowSetting, direction, true), 0);
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(Statements(), "SET ARRDIR, 2\n\nSET ARRDIR, 2\n\n");
}

TEST_F(TextSettingCommands, FontsFromListsAndDialogsAreRecordedQuotedAndEscaped) {
    const std::string name = "Odd \"Font\" \\ Name";
    ZVAttributeBar::Choose(TextCmds::kNoteFontList, 0, name);
    EXPECT_EQ(Text(104), name);
    StartRecording();
    ZVAttributeBar::Choose(TextCmds::kNoteFontList, 0, "Serif");
    ZVDocDialogs::SetTextRunner(
        TextCmds::kDimFontDialog,
        [](ZVPartDoc&, unsigned, const std::string& current) -> std::optional<std::string> {
            return current + " Bold";
        });
    ZVDocDialogs::SetTextRunner(
        TextCmds::kNoteFontDialog,
        [](ZVPartDoc&, unsigned, const std::string&) -> std::optional<std::string> { return std::nullopt; });
    const std::string dimFont = Text(39);
    core.OnCommand(TextCmds::kDimFontDialog, 0);
    core.OnCommand(TextCmds::kNoteFontDialog, 0);  // cancelled
    EXPECT_EQ(Text(39), dimFont + " Bold");
    EXPECT_EQ(Text(104), "Serif");
    ZVAttributeBar::Choose(TextCmds::kDimFontList, 0, name);
    EXPECT_EQ(Statements(), "SETNOTEFONT \"Serif\"\n\nSETDIMFONT \"" + EscapeMacroString(dimFont + " Bold") +
                                "\"\n\nSETDIMFONT \"Odd \\\"Font\\\" \\\\ Name\"\n\n");

    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    std::string v;
    ASSERT_EQ(fresh.Get(39, v, true), 0);
    EXPECT_EQ(v, name);
    ASSERT_EQ(fresh.Get(104, v, true), 0);
    EXPECT_EQ(v, "Serif");
}

TEST_F(TextSettingCommands, AFontListWithoutSelectionChangesNothing) {
    const std::string font = Text(104);
    StartRecording();
    core.OnCommand(TextCmds::kNoteFontList, 0);              // nothing chosen yet
    ZVAttributeBar::Choose(TextCmds::kNoteFontList, 0, "");  // an entry without a name
    EXPECT_EQ(Text(104), font);
    EXPECT_EQ(Statements(), "");
}

// The font lists show the part's font as the font manager's entry of that name (the last one when
// two share it), and no entry for a font the list does not hold.
TEST_F(TextSettingCommands, TheFontListsShowThePartsFontByName) {
    const std::vector<std::string> kept = ZVFontManager::m_FontList;
    ZVFontManager::m_FontList = {"Stroke", "Serif", "Sans", "Serif"};
    const auto shown = [&](unsigned id, int index) {
        ZVCmdUI ui;
        ui.id = id;
        ui.element = ZVCmdUI::Element::List;
        ui.index = index;
        return core.UpdateCommand(ui).select;
    };
    ZVAttributeBar::Choose(TextCmds::kNoteFontList, 2, "Sans");
    EXPECT_EQ(shown(TextCmds::kNoteFontList, 0), 2);
    EXPECT_EQ(shown(TextCmds::kNoteFontList, 2), std::nullopt);
    ZVAttributeBar::Choose(TextCmds::kDimFontList, 1, "Serif");
    EXPECT_EQ(shown(TextCmds::kDimFontList, 1), 3);
    ASSERT_EQ(doc->Set(39, std::string("Gone"), true), 0);
    EXPECT_EQ(shown(TextCmds::kDimFontList, 3), -1);
    ZVFontManager::m_FontList = kept;
}

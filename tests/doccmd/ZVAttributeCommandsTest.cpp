// The active attributes: the toolbar lists, the picker dialogs (scripted runners) and the colour
// well's message, with their statements, their replay, and the values they refuse.
#include "app/frame/ZVAttributeBar.h"
#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/structure/ZVLevel.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace {

using C = ZVAttributeCommands;

struct Active {
    int colour, style, width, pen, leader, witness;
    bool operator==(const Active&) const = default;
};

class AttributeCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        ZVAttributeBar::Reset();
    }
    void TearDown() override {
        ZVAttributeBar::Reset();
        ZVDocDialogs::ClearRunners();
        ZVDocCommandFixture::TearDown();
    }
    static Active Of(const ZVPartDoc& d) {
        return {d.GetActiveColor(true),  d.GetActiveStyle(true),        d.GetActiveWidth(true),
                d.GetActivePen(true),    d.GetActiveLeaderStyle(true), d.GetActiveWitnessStyle(true)};
    }
    std::string RecordedWhole() {
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

struct ListCase {
    unsigned id;
    int position;
    int value;
    const char* statement;
    int Active::*field;
};

}  // namespace

TEST_F(AttributeCommands, EachListSetsItsAttributeRecordsItAndShowsItBack) {
    const ListCase cases[] = {
        {C::kWidthList, 2, 5, "SET LINEWIDTH, 5\n", &Active::width},
        {C::kStyleList, 1, 2, "SET LINESTYLE, 2\n", &Active::style},
        {C::kPenList, 2, 3, "SET PEN, 3\n", &Active::pen},
        {C::kLeaderList, 4, 4, "SET LEADER, 4\n", &Active::leader},
        {C::kWitnessList, 3, 3, "SET WITNESS, 3\n", &Active::witness},
    };
    StartRecording();
    std::string statements;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.id);
        ASSERT_TRUE(ZVAttributeBar::Choose(c.id, c.position));
        EXPECT_EQ(Of(*doc).*c.field, c.value);
        EXPECT_EQ(C::ListIndex(c.id, *doc), c.position);
        statements += c.statement;
    }
    EXPECT_EQ(Recorded(), statements);

    // The statements replay into the same active attributes.
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Of(fresh), Of(*doc));
}

TEST_F(AttributeCommands, AListWithoutSelectionChangesNothingButIsStillDescribed) {
    const Active before = Of(*doc);
    StartRecording();
    (void)Recorded();
    const std::size_t header = Comments().size();
    StartRecording();
    core.OnCommand(C::kWidthList, 0);  // no choice handed over
    EXPECT_EQ(Of(*doc), before);
    EXPECT_EQ(Recorded(), "");
    EXPECT_EQ(Comments().size(), header + 1) << "the description";
}

TEST_F(AttributeCommands, DialogsSetWhatTheyAnswerAndACancelChangesNothing) {
    int asked = -1;
    ZVDocDialogs::SetRunner(C::kWidthDialog, [&](ZVPartDoc&, unsigned, int current) -> std::optional<int> {
        asked = current;
        return 7;
    });
    ZVDocDialogs::SetRunner(C::kPenDialog, [](ZVPartDoc&, unsigned, int) -> std::optional<int> { return 3; });
    ZVDocDialogs::SetRunner(C::kStyleDialog, [](ZVPartDoc&, unsigned, int) -> std::optional<int> { return {}; });
    ZVDocDialogs::SetRunner(C::kColourDialog, [](ZVPartDoc&, unsigned, int) -> std::optional<int> { return 0; });
    const Active before = Of(*doc);
    StartRecording();
    core.OnCommand(C::kWidthDialog, 0);   // dialog frame: at once
    core.OnCommand(C::kPenDialog, 0);     // the pen list sets the pen as the toolbar list does
    core.OnCommand(C::kStyleDialog, 0);   // cancelled
    core.OnCommand(C::kLeaderDialog, 0);  // no dialog: as if cancelled
    core.OnCommand(C::kColourDialog, 1);  // prompt frame, from its accelerator
    EXPECT_EQ(asked, before.width);
    EXPECT_EQ(Recorded(), "SET LINEWIDTH, 7\nSET PEN, 3\nSET COLOR, 1\nMASKCLEAR\n\n");
    Active want = before;
    want.width = 7;
    want.pen = 3;
    want.colour = 0;
    EXPECT_EQ(Of(*doc), want);
}

TEST_F(AttributeCommands, TheColourMessageTakesOnlyColourNumbers) {
    StartRecording();
    const Active before = Of(*doc);
    for (std::intptr_t bad : {64, 300, 256 + 12, -1}) {
        std::intptr_t result = -1;
        EXPECT_TRUE(controller.OnWndMsg(C::kColourMessage, 0, bad, &result)) << bad;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Of(*doc), before) << bad;
    }
    EXPECT_TRUE(controller.OnWndMsg(C::kColourMessage, 0, 0, nullptr));
    EXPECT_EQ(doc->GetActiveColor(true), 0);
    EXPECT_TRUE(controller.OnWndMsg(C::kColourMessage, 0, 63, nullptr));
    EXPECT_EQ(doc->GetActiveColor(true), 63);
    EXPECT_EQ(Recorded(), "SET COLOR, 1\nSET COLOR, 64\n");
}

namespace {
struct ListShown {
    ZVCmdUI::Element element;
    int shows;  // the entry the list shows now
    bool droppedDown;
    std::optional<int> select;  // what the rule makes it show
};
}  // namespace

TEST_F(AttributeCommands, TheWidthListFollowsTheActiveWidthUnlessDroppedDownOrAMenuItem) {
    doc->SetActiveWidth(5, true);
    const ListShown cases[] = {
        {ZVCmdUI::Element::List, 0, false, 2},             // width 5 is entry 2
        {ZVCmdUI::Element::List, 2, false, std::nullopt},  // already shown: nothing to do
        {ZVCmdUI::Element::List, -1, false, 2},            // nothing selected yet
        {ZVCmdUI::Element::List, 0, true, std::nullopt},   // the user is choosing
        {ZVCmdUI::Element::Item, 0, false, std::nullopt},  // a menu item has no entries
    };
    for (const ListShown& c : cases) {
        SCOPED_TRACE(testing::Message() << "shows " << c.shows << " dropped " << c.droppedDown);
        ZVCmdUI ui;
        ui.id = C::kWidthList;
        ui.element = c.element;
        ui.index = c.shows;
        ui.droppedDown = c.droppedDown;
        const ZVCmdUI answer = core.UpdateCommand(ui);
        EXPECT_TRUE(answer.enabled);
        EXPECT_EQ(answer.select, c.select);
    }
    // Each list by its own mapping, chosen through the toolbar and read back by the rule.
    for (const auto& [id, position] : {std::pair{C::kStyleList, 3}, {C::kPenList, 7}, {C::kWitnessList, 2}}) {
        ASSERT_TRUE(ZVAttributeBar::Choose(id, position));
        ZVCmdUI ui;
        ui.id = id;
        ui.element = ZVCmdUI::Element::List;
        ui.index = 0;
        EXPECT_EQ(core.UpdateCommand(ui).select, position) << id;
    }
}

TEST_F(AttributeCommands, TheColourWellShowsTheActiveColourAndFollowsAPaletteChange) {
    ASSERT_TRUE(controller.OnWndMsg(C::kColourMessage, 0, 12, nullptr));
    const auto value = static_cast<std::uint32_t>(doc->GetColorValue(12, true));
    const auto ask = [&](int shows, std::uint32_t shownValue) {
        ZVCmdUI ui;
        ui.id = C::kColourWell;
        ui.element = ZVCmdUI::Element::ColourWell;
        ui.index = shows;
        ui.colourValue = shownValue;
        return core.UpdateCommand(ui);
    };
    EXPECT_EQ(ask(1, value).select, 12);
    EXPECT_EQ(ask(12, value).select, std::nullopt);
    EXPECT_TRUE(ask(12, value).enabled);
    // The same number in a colour the palette no longer has: the well takes the new one.
    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> palette{};
    std::ranges::copy(doc->GetPalette(true), palette.begin());
    palette[12] ^= 0x00FFFFFFu;
    doc->SetPalette(palette, true);
    ASSERT_NE(static_cast<std::uint32_t>(doc->GetColorValue(12, true)), value);
    EXPECT_EQ(ask(12, value).select, 12);
    // Without a part nothing answers: the well is disabled.
    core.RemoveController(&controller);
    EXPECT_FALSE(ask(12, value).enabled);
    core.AddController(&controller);
}

// A command whose dialog the program did not connect tells the user which one is missing and then
// changes and records nothing, whatever kind of dialog it shows.
TEST_F(AttributeCommands, ACommandWithoutItsDialogSaysSoAndChangesNothing) {
    struct Case {
        unsigned id;
        const char* name;  // the command's short text, named in the message
    };
    const Case cases[] = {
        {C::kColourDialog, "Active Colour"},  // a value picker
        {C::kPenDialog, "Pen"},
        {43585, "Active Attributes"},     // the dialog that applies its own values
        {43606, "Grid and Snap"},         // the grid and snap values
        {41443, "Dimension Font"},        // a font
        {43663, "Part Properties"},       // a sheet of pages
        {41664, "Layouts"},               // a dialog inside a transaction
        {43768, "Save the Level List"},   // the file dialog
    };
    ZVDocDialogs::ClearRunners();
    const Active before = Of(*doc);
    for (const Case& c : cases) {
        const std::size_t shown = boxes->Shown().size();
        StartRecording();
        Command(c.id);
        ASSERT_EQ(boxes->Shown().size(), shown + 1) << c.id;
        const std::string& text = boxes->Shown().back().text;
        EXPECT_NE(text.find(std::string("\"") + c.name + "\""), std::string::npos) << c.id << ": " << text;
        EXPECT_NE(text.find("not available"), std::string::npos) << text;
        EXPECT_EQ(Statements(), "") << c.id;
    }
    EXPECT_EQ(Of(*doc), before);
}

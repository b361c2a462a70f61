// The hatch edit commands on a hatch of a square's four sides: a side taken away from its borders
// and given back, and another pattern, spacing and angle from the dialog; each change is one undo
// step, and its recording, played back with the same clicks after the undo, makes it again.
#include "modify/ZVHatchEditCommands.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDetailUpdate.h"
#include "app/commands/ZVMacroInput.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/settings/zv_string.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "macro/ZVMLInterpreter.h"
#include "modify/ZVModifyCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using H = ZVHatchEditCommands;

class HatchEdit : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVModifyCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        const ZVCoord c[4] = {{5, -9, 0}, {9, -9, 0}, {9, -5, 0}, {5, -5, 0}};
        for (int i = 0; i < 4; ++i) sides.push_back(AddLine(c[i], c[(i + 1) % 4]));
        // In the view it is drawn in, as the hatch command makes it.
        hatch = store().create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), view->GetDispView(), 1, 0.0,
                                        0.5, ZVHatch::Types{ZVHatch::kSolid}, false, std::string());
        zv_ptr_set<ZVEntity> borders;
        for (ZVLine* l : sides) borders.insert(zv_ptr<ZVEntity>(l, 2));
        hatch->SetBorderEntities(borders);
        level->add_entity(hatch);  // shown with its lines
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        H::SetDialogRunner(nullptr);
        core.RemoveController(&controller);
        ZVModifyCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
    }
    void Replay(const std::string& recorded, const std::string& answers) {
        Play(answers);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(recorded, "recorded.zml");
        ZVMacroInput::Set(nullptr);
        EXPECT_TRUE(st.ok()) << st.error().message;
        EXPECT_EQ(Player()->Error(), "");
    }
    std::size_t Borders() const { return hatch->GetBorderEntities().size(); }

    ZVDBController controller;
    std::vector<ZVLine*> sides;
    ZVHatch* hatch = nullptr;
};

}  // namespace

// The right side leaves the borders and comes back; the recording of each change, replayed after
// its undo with the same clicks, changes the borders the same way.
TEST_F(HatchEdit, BordersLeaveAndJoinAndReplay) {
    ASSERT_GT(hatch->GetNumLines(), 0u);
    const std::string picks = "click active 7 -7 0\nclick active 9 -6.25 0\naccept\n";
    struct Case {
        unsigned id;
        std::size_t before, after;
        const char* statement;
    };
    const Case cases[] = {{H::kRemoveBorder, 4, 3, "HATCHBORDER Hatch, 0\n"},
                          {H::kAddBorder, 3, 4, "HATCHBORDER Hatch, 1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(Borders(), c.before);
        StartRecording();
        Run("command " + std::to_string(c.id) + "\n" + picks + "backup\n");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        EXPECT_EQ(Borders(), c.after);
        EXPECT_NE(recorded.find(c.statement), std::string::npos);
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Borders(), c.before);
        Replay(recorded, picks);
        EXPECT_EQ(Borders(), c.after);
    }
}

// The dialog opens on the hatch's own pattern, angle and spacing; OK gives it the chosen ones,
// Cancel nothing. The recorded HATCHDATA, replayed after the undo, gives the same.
TEST_F(HatchEdit, TheDialogsPatternSpacingAndAngleGoToTheSelectedHatchesAndReplay) {
    std::vector<ZVHatchChoice> opened;
    bool ok = false;
    H::SetDialogRunner([&](ZVHatchChoice& c) {
        opened.push_back(c);
        c.entry = 2;
        c.pattern = 3;
        c.types = {ZVHatch::kSolid, ZVHatch::kDashed};
        c.name.clear();
        c.spacing = 0.25;
        c.radians = 0.5;
        return ok;
    });
    const std::string picks =
        "press active 4.5 -9.5 0\nmove active 9.5 -4.5 0\nrelease active 9.5 -4.5 0\naccept\n";
    Run("command 41460\n" + picks + "backup\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].entry, 0);
    EXPECT_DOUBLE_EQ(opened[0].spacing, 0.5);
    EXPECT_DOUBLE_EQ(opened[0].angle, 0.0);
    EXPECT_EQ(hatch->GetPattern(), 1) << "Cancel changes nothing";

    ok = true;
    StartRecording();
    Run("command 41460\n" + picks + "backup\n");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    const auto check = [&] {
        EXPECT_EQ(hatch->GetPattern(), 3);
        EXPECT_DOUBLE_EQ(hatch->GetSpacing(), 0.25);
        EXPECT_NEAR(hatch->GetAngle(), 0.5, 1e-12);
        EXPECT_GT(hatch->GetNumLines(), 0u);
    };
    check();
    EXPECT_NE(recorded.find("HATCHDATA 3, "), std::string::npos);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(hatch->GetPattern(), 1);
    Replay(recorded, picks);
    check();
}

// A field out of range stops the replay with its reason and changes nothing.
TEST_F(HatchEdit, ABadHatchStatementStopsTheMacro) {
    const char* bad[] = {
        "HATCHDATA 3, 0.25, 0.5\n",                // no selection before it
        "CLEAR h\nHENTITY h\nHATCHBORDER h, 1\n",  // refers to no hatch
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        ZVMLInterpreter run(*doc);
        EXPECT_FALSE(run.RunText(text, "bad.zml").ok());
        EXPECT_EQ(hatch->GetPattern(), 1);
        EXPECT_EQ(Borders(), 4u);
    }
}

namespace {

// The update's rule on a note, a dimension and a leader: the active settings, but a note and a
// dimension keep their colour, and the dimension its modifier symbol the active settings lack.
TEST_F(HatchEdit, TheUpdateGivesTheActiveSettingsButKeepsColourAndAModifier) {
    ZVTextAttrib active;
    doc->HandleTextAttrib(active, nullptr);
    ZVDimAttrib activeDim;
    doc->HandleDimAttrib(activeDim, nullptr, true);
    ASSERT_EQ(activeDim.modifier, 0) << "the part's settings give no modifier";

    ZVNoteAttrib n;
    n.height = active.height * 2 + 0.5;
    n.entity.basic.colour = 5;
    auto* note = Add(store().create<ZVNote>(nullptr, n, ZVMatrix(), zv_string("N"), nullptr, nullptr));
    ZVDimAttrib d = activeDim;
    d.height = activeDim.height * 2 + 0.5;
    d.modifier = 3;
    d.entity.basic.colour = 6;
    ZVLine* measured = AddLine({-9, 8, 0}, {-5, 8, 0});
    auto* first = store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(measured, 2), true, 1, nullptr, nullptr);
    auto* second = store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(measured, 2), false, 1, nullptr, nullptr);
    auto* dim = Add(store().create<ZVLinearDim>(nullptr, d, ZVMatrix(), "", "", nullptr, first, second, 0,
                                                1.0, 0.0, nullptr, false, 0));
    ZVTextAttrib l;
    l.leader.colour = 9;
    l.leader.pen = 3;
    auto* leader = Add(
        store().create<ZVLdrWit>(nullptr, l, ZVMatrix(), nullptr,
                                 ZVLeader(g_array<ZVCoord>{{-9, 6, 0}, {-7, 6, 0}}, ZVArrowhead()), true));
    ZVBasicAttrib activeLeader;
    doc->GetLeaderAttrib(activeLeader);
    doc->PurgeUndo(true);

    {
        zv_experiment change(doc.get());
        ZVDetailUpdate::Apply(*doc, {note, dim, leader});
        change.note_state();
    }
    EXPECT_DOUBLE_EQ(note->GetHeight(), active.height);
    EXPECT_EQ(note->GetColor(), 5);
    EXPECT_DOUBLE_EQ(dim->GetHeight(), activeDim.height);
    EXPECT_EQ(dim->GetModifier(), 3);
    EXPECT_EQ(dim->GetColor(), 6);
    EXPECT_EQ(leader->GetLeaderColor(), activeLeader.colour);
    EXPECT_EQ(leader->GetLeaderPen(), activeLeader.pen);
    ASSERT_TRUE(doc->Undo());
    EXPECT_DOUBLE_EQ(note->GetHeight(), n.height);
    EXPECT_DOUBLE_EQ(dim->GetHeight(), d.height);
}

// 41449 on a note chosen by a window records UpdateDetailEnts after the selection; replayed after
// the undo with the same answers, it gives the note the active settings again.
TEST_F(HatchEdit, TheUpdateCommandRecordsAndReplays) {
    ZVTextAttrib active;
    doc->HandleTextAttrib(active, nullptr);
    ZVNoteAttrib n;
    n.height = active.height * 2 + 0.5;
    ZVMatrix at;
    at.TranslateTo(ZVCoord(-8, 8, 0));
    auto* note = Add(store().create<ZVNote>(nullptr, n, at, zv_string("N"), nullptr, nullptr));
    doc->PurgeUndo(true);
    const std::string window =
        "press active -9.5 6 0\nmove active -2 9.9 0\nrelease active -2 9.9 0\naccept\n";
    StartRecording();
    Run("command 41449\n" + window + "backup\n");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    EXPECT_DOUBLE_EQ(note->GetHeight(), active.height);
    EXPECT_NE(recorded.find("UpdateDetailEnts\n"), std::string::npos);
    ASSERT_TRUE(doc->Undo());
    EXPECT_DOUBLE_EQ(note->GetHeight(), n.height);
    Replay(recorded, window);
    EXPECT_DOUBLE_EQ(note->GetHeight(), active.height);
}

}  // namespace

namespace {

// 41446 runs the sheet on the selection inside one transaction: what it changed stays after OK as
// one undo step and goes back after Cancel.
TEST_F(HatchEdit, TheSettingsSheetsChangesStayOnlyAfterOk) {
    ZVNoteAttrib n;
    n.height = 0.75;
    ZVMatrix at;
    at.TranslateTo(ZVCoord(-8, 8, 0));
    auto* note = Add(store().create<ZVNote>(nullptr, n, at, zv_string("N"), nullptr, nullptr));
    doc->PurgeUndo(true);
    bool ok = false;
    std::vector<std::size_t> given;
    H::SetSettingsRunner([&](ZVPartDoc&, const std::vector<ZVEntity*>& selected) {
        given.push_back(selected.size());
        ZVTextAttrib a;
        static_cast<ZVText*>(selected.front())->GetAttrib(a);
        a.height = 2.0;
        static_cast<ZVText*>(selected.front())->SetAttrib(a);
        return ok;
    });
    const std::string window =
        "press active -9.5 6 0\nmove active -2 9.9 0\nrelease active -2 9.9 0\naccept\n";
    Run("command 41446\n" + window + "backup\n");
    ASSERT_EQ(given, std::vector<std::size_t>{1});
    EXPECT_DOUBLE_EQ(note->GetHeight(), 0.75) << "Cancel takes the sheet's change back";
    EXPECT_FALSE(doc->Undo());
    ok = true;
    Run("command 41446\n" + window + "backup\n");
    EXPECT_DOUBLE_EQ(note->GetHeight(), 2.0);
    ASSERT_TRUE(doc->Undo());
    EXPECT_DOUBLE_EQ(note->GetHeight(), 0.75);
}

}  // namespace

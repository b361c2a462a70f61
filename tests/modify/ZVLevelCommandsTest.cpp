// The level commands in the small input part, answered by input scripts: each change as one undo
// step, its LEVELS statement, and the recording replayed into a fresh part with the same levels.
#include "modify/ZVLevelCommands.h"

#include "app/commands/ZVDBController.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVPartLevels.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "entities/structure/ZVLevelList.h"
#include "macro/ZVMLInterpreter.h"
#include "modify/ZVLevelChanges.h"
#include "modify/ZVModifyCommands.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Levels 3 and 4 with a line each, level 4.1 below 4 with a line, beside the part's level 1.
void AddLevels(ZVPartDoc& doc) {
    ZVDatabase* db = doc.GetDatabase();
    const auto level = [&](ZVLevel* parent, const char* name, int number) {
        auto* l = doc.GetGDoc().create<ZVLevel>(nullptr, name, number, true, true, true);
        if (parent)
            (void)parent->AddLevel(l);
        else
            (void)db->AddLevel(l);
        return l;
    };
    const auto line = [&](ZVLevel* l, double y) {
        l->add_entity(
            doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(30, y, 0), ZVCoord(34, y, 0)));
    };
    ZVLevel* three = level(nullptr, "Three", 3);
    ZVLevel* four = level(nullptr, "Four", 4);
    ZVLevel* sub = level(four, "Sub", 1);
    line(three, 30);
    line(four, 31);
    line(sub, 32);
}

// Every level but 1 (whose entities the fixture fills): number, name, flags and own entity count.
std::string LevelDump(ZVPartDoc& doc) {
    std::ostringstream out;
    std::function<void(const ZVLevel*)> walk = [&](const ZVLevel* l) {
        if (l->GetLevelNumberString() != "1")
            out << l->GetLevelNumberString() << " " << l->GetDescriptor() << " shown "
                << l->IsDisplayedFlagSet() << " pickable " << l->IsSelectableFlagSet() << " ref "
                << l->IsRefDisplayedFlagSet() << " entities " << l->entities().size() << "\n";
        for (const ZVLevel* c : l->GetChildLevels())
            if (c->GetParentLevel() == l) walk(c);
    };
    for (const ZVLevel* l : doc.GetDatabase()->level_list().elements()) walk(l);
    if (ZVLevel* active = doc.GetActiveLevel(false, false))
        out << "active " << active->GetLevelNumberString() << "\n";
    return out.str();
}

class LevelCommands : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVModifyCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        AddLevels(*doc);
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVModifyCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
    }
    ZVLevel* Level(const std::string& number) {
        const std::vector<ZVLevel*> found = ZVLevelChanges::Levels(*doc, number, false);
        return found.empty() ? nullptr : found.front();
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    ZVDBController controller;
};

}  // namespace

// Each command's change, its one undo step and its statement; then the recording replayed into a
// fresh part with the same levels gives the same levels.
TEST_F(LevelCommands, EachChangeIsOneStepRecordedAndReplayedAlike) {
    struct Case {
        const char* what;
        const char* script;
        const char* statement;
    };
    const Case cases[] = {
        {"hide", "command 43776\ntype 0 3\naccept\nbackup\n", "LEVELS \"HIDE\", \"3\""},
        {"lock", "command 43778\ntype 0 4.1\naccept\nbackup\n", "LEVELS \"LOCK\", \"4.1\""},
        {"reference display off", "command 43780\ntype 0 3, 4\naccept\n",
         "LEVELS \"REFDISPLAY\", \"3, 4\", \"0\""},
        {"renumber", "command 43781\ntype 0 3\naccept\nanswer 8\nbackup\n",
         "LEVELS \"NUMBER\", \"3\", \"8\""},
        {"name", "command 43563\ntype 0 4\naccept\nanswer Front\nbackup\n",
         "LEVELS \"NAME\", \"4\", \"Front\""},
        {"move by levels, into a level made",
         "command 43566\nmenu 2\ntype 0 4\naccept\ntype 0 9\naccept\nbackup\n",
         "LEVELS \"MOVEFROM\", \"4\", \"9\""},
        {"move levels", "command 43784\ntype 0 8\naccept\ntype 0 4\naccept\nbackup\n",
         "LEVELS \"MOVELEVELS\", \"8\", \"4\""},
        {"new levels", "command 43561\ntype 0 5,6\naccept\n", "LEVELS \"NEW\", \"5, 6\""},
        {"active, made", "command 43560\ntype 0 12\naccept\n", "LEVELS \"ACTIVE\", \"12\""},
        {"delete entities", "command 43764\ntype 0 9\naccept\n", "LEVELS \"DELETEENTS\", \"9\""},
        {"delete levels", "command 43562\ntype 0 4\naccept\n", "LEVELS \"DELETE\", \"4\""},
    };
    StartRecording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = frame.Bar().SavedStates();
        Run(c.script);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(frame.Bar().SavedStates(), before);
    }
    const std::string recorded = Recorded();
    for (const Case& c : cases)
        EXPECT_NE(recorded.find(c.statement), std::string::npos) << c.what << "\n" << recorded;

    // The end state: 3 renumbered 8 and hidden, moved below 4 with 4.1, 4 deleted with them; the
    // entities of 4 went to 9 and were deleted there; 5, 6 and the active 12 made.
    const std::string state = LevelDump(*doc);
    EXPECT_EQ(Level("4"), nullptr);
    EXPECT_EQ(Level("8"), nullptr);
    ASSERT_NE(Level("9"), nullptr);
    EXPECT_TRUE(Level("9")->entities().empty());
    ASSERT_NE(Level("12"), nullptr);
    EXPECT_EQ(doc->GetActiveLevel(false, false), Level("12"));

    ZVPartDoc fresh;
    fresh.GetDatabase()->AddLevel(fresh.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true));
    AddLevels(fresh);
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    EXPECT_EQ(LevelDump(fresh), state);
}

// On a sheet, typed numbers and names are the sheet's levels, even where the model has a level of
// the same number and name: New Levels makes its levels in the sheet and the single new one becomes
// the sheet's active level, while the model keeps its levels and its active level.
TEST_F(LevelCommands, OnASheetNewLevelsAndLookupsWorkInTheSheetsLevels) {
    ZVDatabase* db = doc->GetDatabase();
    auto* sheet = doc->GetGDoc(false).create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    db->add_layout(sheet);
    ZVLevel* three = doc->GetGDoc(false).create<ZVLevel>(nullptr, "Three", 3, true, true, true);
    ASSERT_EQ(sheet->AddLevel(three), 0);
    ASSERT_EQ(sheet->SetActiveLevel(three), 0);
    ZVLevel* modelActive = db->GetActiveLevel();
    const std::vector<ZVLevel*> modelLevels = db->level_list().elements();
    doc->SetLayoutMode(true);
    doc->SetActiveLayout(sheet);
    doc->NoteState();

    EXPECT_EQ(Level("3"), three);
    EXPECT_EQ(Level("4"), nullptr) << "the model's level 4 is none of the sheet's";
    EXPECT_EQ(db->GetLevelByName("Three", sheet), three);
    EXPECT_EQ(StringToLevel(doc.get(), "Three", false), three);
    EXPECT_EQ(db->FindLevels(level_discriminator({"3", "4.1"}), sheet), std::vector<ZVLevel*>{three});

    Run("command 43561\ntype 0 5,6\naccept\n");
    Run("command 43561\ntype 0 7\naccept\nanswer Title\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Boxes().empty());
    std::vector<std::string> made;
    for (const ZVLevel* l : sheet->GetLevels())
        made.push_back(l->GetLevelNumberString() + " " + l->GetDescriptor());
    std::sort(made.begin(), made.end());
    const std::string fresh = ZVWinApp::LoadString(221);
    EXPECT_EQ(made, (std::vector<std::string>{"3 Three", "5 " + fresh, "6 " + fresh, "7 Title"}));
    EXPECT_EQ(db->level_list().elements(), modelLevels) << "no level made in the model";
    ASSERT_NE(Level("7"), nullptr);
    EXPECT_EQ(sheet->GetActiveLevel(), Level("7"));
    EXPECT_EQ(doc->GetActiveLevel(false, false), Level("7"));
    EXPECT_EQ(db->GetActiveLevel(), modelActive);

    doc->SetLayoutMode(false);
    ASSERT_NE(Level("3"), nullptr);
    EXPECT_NE(Level("3"), three) << "back in the model, 3 is the model's level";
    EXPECT_EQ(Level("7"), nullptr);
    doc->SetActiveLayout(nullptr);
}

TEST_F(LevelCommands, RefusalsAskAgainAndChangeNothing) {
    // A level cannot go below its own sub-level: 10709, the destination is asked again.
    Run("command 43784\ntype 0 4\naccept\ntype 0 4.1\naccept\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ZVWinApp::LoadString(ZVLevelCommands::kOwnSubLevel)});
    EXPECT_EQ(Level("4.1")->GetParentLevel(), Level("4"));

    // Levels without entities of their own: 11061. Only level 4's own line moves, not 4.1's.
    ZVLevel* empty = Level("3");
    for (ZVEntity* e : empty->entities()) Level("4")->entity_list_append({e});
    Run("command 43566\nmenu 2\ntype 0 3\naccept\ntype 0 4\naccept\ntype 0 3\naccept\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ZVWinApp::LoadString(ZVLevelCommands::kNoEntitiesOnLevels)});
    EXPECT_EQ(Level("3")->entities().size(), 2u);
    EXPECT_EQ(Level("4.1")->entities().size(), 1u);

    // A statement naming no level stops the replay with the reason; nothing half-done stays.
    ZVMLInterpreter replay(*doc);
    EXPECT_FALSE(replay.RunText("LEVELS \"HIDE\", \"77\"\n", "bad.zml").ok());
    EXPECT_NE(replay.ErrorReason().find("names no level"), std::string::npos) << replay.ErrorReason();
    EXPECT_FALSE(replay.RunText("LEVELS \"NUMBER\", \"3\", \"0\"\n", "bad.zml").ok());
    EXPECT_NE(Level("3"), nullptr);
}

// With every level unselectable the prompt still takes a pick on one; afterwards only the chosen
// level is selectable, and the change replays.
TEST_F(LevelCommands, SelectableLevelsLetsEveryLevelBePickedAndKeepsOnlyTheChosen) {
    for (ZVLevel* l : ZVLevelChanges::AllLevels(*doc)) l->SetSelectable(false);
    StartRecording();
    Run("command 43777\nclick active 2 2 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("LEVELS \"SELECTABLE\", \"1\""), std::string::npos) << recorded;
    for (ZVLevel* l : ZVLevelChanges::AllLevels(*doc))
        EXPECT_EQ(l->IsSelectableFlagSet(), l == level) << l->GetLevelNumberString();
}

// The count shows one level's entities, or the whole part's with menu button 1, though the prompt's
// set then holds the active level.
TEST_F(LevelCommands, CountShowsALevelOrTheWholePart) {
    std::vector<const ZVLevel*> shown;
    ZVLevelCommands::SetCountRunner([&](ZVPartDoc& part, const ZVLevel* l) {
        EXPECT_EQ(&part, doc.get());
        shown.push_back(l);
    });
    Run("command 43782\ntype 0 4\naccept\n");
    Run("command 43782\nmenu 1\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(shown, (std::vector<const ZVLevel*>{Level("4"), nullptr}));
    ZVLevelCommands::SetCountRunner(nullptr);
}

// Without their dialogs the count and the level attributes say which dialog is missing and change
// nothing, rather than ending as a cancelled dialog would.
TEST_F(LevelCommands, WithoutTheirDialogsTheLevelCommandsSaySo) {
    ZVLevelCommands::SetCountRunner(nullptr);
    ZVLevelCommands::SetAttribRunner(nullptr);
    ZVLevel* four = Level("4");
    (void)four->SetWidth(3);
    (void)Boxes();
    StartRecording();
    Run("command 43782\ntype 0 4\naccept\n");
    Run("command 43783\ntype 0 4\naccept\n");
    const std::vector<std::string> shown = Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("\"Count Level Entities\" is not available"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("\"Level Attributes\" is not available"), std::string::npos) << shown[1];
    EXPECT_EQ(four->GetAttrib().GetWidth(), 3);
    EXPECT_EQ(Recorded().find("LEVELS"), std::string::npos) << Recorded();
}

// The sheet starts from the first level: an inherited colour is not chosen. Choosing width index 2
// stores 5 and keeps the colour inherited; on the active level the part's active width follows
// with its SET line. Cancel asks for the levels again and changes nothing.
TEST_F(LevelCommands, LevelAttributesStartFromTheLevelAndReachTheActiveAttributes) {
    ZVLevel* four = Level("4");
    (void)four->SetColor(255);
    (void)four->SetWidth(3);
    ASSERT_EQ(doc->SetActiveLevel(four, nullptr), 0);
    std::vector<ZVLevelChanges::AttribChoice> started;
    bool ok = false;
    ZVLevelCommands::SetAttribRunner([&](ZVPartDoc&, ZVLevelChanges::AttribChoice& c) {
        started.push_back(c);
        c.setWidth = true;
        c.width = 2;
        return ok;
    });
    StartRecording();
    Run("command 43783\ntype 0 4\naccept\nbackup\n");  // Cancel, then back out
    EXPECT_EQ(four->GetAttrib().GetWidth(), 3);
    ok = true;
    Run("command 43783\ntype 0 4\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_FALSE(started[0].setColor);
    EXPECT_TRUE(started[0].setWidth);
    EXPECT_EQ(started[0].width, 1);
    EXPECT_EQ(four->GetAttrib().GetWidth(), 5);
    EXPECT_TRUE(four->GetAttrib().GetColorFlags() & 1) << "the colour stays inherited";
    EXPECT_NE(recorded.find("LEVELS \"ATTRIB\", \"4\", \"255\""), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET LINEWIDTH, 5"), std::string::npos) << recorded;
    ZVLevelCommands::SetAttribRunner(nullptr);

    ZVPartDoc fresh;
    AddLevels(fresh);
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ZVLevel* again = ZVLevelChanges::Levels(fresh, "4", false).front();
    EXPECT_EQ(again->GetAttrib().GetWidth(), 5);
}

// Menu button 1 shows the hidden levels to pick from; a pick on one shows it for good, the other
// hidden one goes out of sight again, and a typed number that names no level makes it.
TEST_F(LevelCommands, ShowLevelsOffersTheHiddenOnesAndKeepsThePickedOne) {
    Level("3")->SetDisplayed(false);
    Level("4.1")->SetDisplayed(false);
    ASSERT_EQ(doc->SetActiveLevel(Level("4"), nullptr), 0);
    std::vector<bool> whileOffered;
    wait.onWait = [&] {
        whileOffered.push_back(Level("3")->IsDisplayedFlagSet() && Level("4.1")->IsDisplayedFlagSet());
    };
    StartRecording();
    // Level 3's line runs from (30, 30) to (34, 30).
    Run("command 43775\nmenu 1\nclick active 32 30 0\ntype 0 15\naccept\nbackup\n");
    wait.onWait = nullptr;
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    ASSERT_GE(whileOffered.size(), 2u);
    EXPECT_TRUE(whileOffered[1]) << "both hidden levels are offered after menu button 1";
    EXPECT_TRUE(Level("3")->IsDisplayedFlagSet());
    EXPECT_FALSE(Level("4.1")->IsDisplayedFlagSet());
    ASSERT_NE(Level("15"), nullptr);
    EXPECT_NE(recorded.find("LEVELS \"SHOW\", \"3\""), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("LEVELS \"SHOW\", \"15\""), std::string::npos) << recorded;

    ZVPartDoc fresh;
    fresh.GetDatabase()->AddLevel(fresh.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true));
    AddLevels(fresh);
    ZVLevelChanges::Levels(fresh, "3", false).front()->SetDisplayed(false);
    ZVLevelChanges::Levels(fresh, "4.1", false).front()->SetDisplayed(false);
    ASSERT_EQ(fresh.SetActiveLevel(ZVLevelChanges::Levels(fresh, "4", false).front(), nullptr), 0);
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    EXPECT_EQ(LevelDump(fresh), LevelDump(*doc));
}

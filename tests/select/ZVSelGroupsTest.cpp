// Selection by group, level and plane over the shared input part, answered by input scripts: the
// three ways to the group, a level with and without its child levels, the level text question,
// and which entities count as lying in a plane.
#include "tests/select/ZVInputPartFixture.h"

#include "app/frame/ZVBasicConvBar.h"
#include "app/commands/ZVMask.h"
#include "entities/structure/ZVGroup.h"
#include "select/ZVGenSel.h"
#include "select/ZVPick.h"
#include "select/ZVSelGroups.h"

#include <algorithm>

// A note stands for the annotations: an entity of mask type 9 placed by its own matrix.
class GroupsTestNote : public zv_stored<GroupsTestNote, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "GroupsTestNote", "GTN", 1};
    using zv_stored::zv_stored;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Note; }
};

void RegisterGroupsTestTypes() {
    g_register_types<GroupsTestNote>();
}

namespace {

using Role = ZVInputPartFixture::Role;

class SelGroups : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVDatabase* db = doc->GetDatabase();
        bolts = db->GetGroupByName("Bolts", true);    // group 1
        frames = db->GetGroupByName("Frames", true);  // group 2
        ASSERT_EQ(Entity(Role::LineA)->AddToGroup(1, 1), 0);
        ASSERT_EQ(Entity(Role::Arc)->AddToGroup(1, 2), 0);
        ASSERT_EQ(Entity(Role::MemberA)->AddToGroup(1, 3), 0);
        ASSERT_EQ(Entity(Role::LineB)->AddToGroup(2, 1), 0);
    }
    void TearDown() override {
        SetGroupListRunner(nullptr);
        ZVInputPartFixture::TearDown();
    }

    std::vector<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
        std::vector<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<ZVEntity*> Of(std::vector<ZVEntity*> entities) {
        std::sort(entities.begin(), entities.end());
        return entities;
    }
    std::vector<ZVEntity*> Of(std::initializer_list<Role> roles) {
        std::vector<ZVEntity*> out;
        for (Role r : roles) out.push_back(Entity(r));
        return Of(out);
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    Events Group(const std::string& script, zv_ptr_set<ZVEntity>& set,
                 unsigned long flags = ZVSel::kHighlight, ZVS::SelSetOperation op = ZVS::SelAdd) {
        Play(script);
        return ZVGenSel::SelGroup(*doc, nullptr, set, flags, op);
    }

    ZVGroup* bolts = nullptr;
    ZVGroup* frames = nullptr;
};

using SelLevelsMasks = SelGroups;

int g_listAnswer = 0;
int g_listRuns = 0;
int ListRunner(ZVPartDoc&) {
    ++g_listRuns;
    return g_listAnswer;
}

// By a member: any member picks its whole group, whatever its sub-group; an entity in no group is
// refused with message 656 and the pick is asked again. The members end highlighted, the pick not.
TEST_F(SelGroups, ByMemberSelectsTheWholeGroup) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Group("menu 1\nclick active -5 -3 0\nclick active -5 4 0\n", set), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Members(set), Of({Role::LineA, Role::Arc, Role::Composite}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ZVWinApp::LoadString(656)}));
    EXPECT_TRUE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_FALSE(Entity(Role::Point)->IsHighlighted());
    // Without 0x0200 nothing is highlighted; the group's number is the high byte of the code.
    UnhighlightEntities(set, true, false, false);
    zv_ptr_set<ZVEntity> other;
    EXPECT_EQ(Group("menu 1\nclick active 1 3 0\n", other, 0), EvNone);
    EXPECT_EQ(Members(other), Of({Role::LineB}));
    EXPECT_FALSE(Entity(Role::LineB)->IsHighlighted());
}

// The pick resolver decides for every member: the composite stands in for its member (above), and
// with 0x8000 the member itself is taken.
TEST_F(SelGroups, MembersGoThroughThePickRules) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Group("menu 1\nclick active 1 1 0\n", set, ZVSel::kPickedOnly), EvNone);
    EXPECT_EQ(Members(set), Of({Role::LineA, Role::Arc, Role::MemberA}));
}

// By name (any case); an empty name asks again, an unknown one gives message 658 and asks again.
TEST_F(SelGroups, ByName) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Group("menu 2\naccept\ntype 0 Nuts\naccept\ntype 0 frames\naccept\n", set), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Members(set), Of({Role::LineB}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ZVWinApp::LoadString(658)}));
}

// From the list: without a registered window the list is answered by number or name; a registered
// window's choice is taken, and closing it without one asks the menu again.
TEST_F(SelGroups, FromTheList) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Group("menu 3\ntype 0 7\naccept\ntype 0 2\naccept\n", set), EvNone);
    EXPECT_EQ(Members(set), Of({Role::LineB}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ZVWinApp::LoadString(658)}));

    SetGroupListRunner(&ListRunner);
    g_listRuns = 0;
    g_listAnswer = 0;
    zv_ptr_set<ZVEntity> none;
    EXPECT_EQ(Group("menu 3\nescape\n", none), EvEscape);
    EXPECT_EQ(g_listRuns, 1);
    EXPECT_TRUE(none.empty());
    g_listAnswer = 1;  // Bolts
    EXPECT_EQ(Group("menu 3\n", set, ZVSel::kHighlight, ZVS::SelToggle), EvNone);
    EXPECT_EQ(Members(set), Of({Role::LineB, Role::LineA, Role::Arc, Role::Composite}));
}

// Back up inside a way returns to the menu; at the menu it ends the question, as escape does.
TEST_F(SelGroups, BackUpAndEndings) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Group("menu 1\nbackup\nmenu 2\nbackup\nbackup\n", set), EvBackup);
    EXPECT_EQ(Group("menu 2\nescape\n", set), EvEscape);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(Player()->Error(), "");
}

// Members that the masks refuse are left out; a level's entities are taken whatever the masks say.
TEST_F(SelLevelsMasks, MasksFilterGroupsNotLevels) {
    ZVSystemMask linesOnly;
    linesOnly.SetEntities({ZVMask_Line});
    zv_ptr_set<ZVEntity> group;
    EXPECT_EQ(Group("menu 2\ntype 0 Bolts\naccept\n", group), EvNone);
    // The composite is refused, so its member (a line) stands for itself.
    EXPECT_EQ(Members(group), Of({Role::LineA, Role::MemberA}));
    weak_ptr_set<ZVLevel> levels;
    levels.insert(level);
    zv_ptr_set<ZVEntity> all;
    EXPECT_EQ(ZVGenSel::SelLevelEnt(*doc, &levels, all, 0, ZVS::SelAdd), 0);
    EXPECT_EQ(all.size(), 7u);
}

// Removing a group takes its members out of the set and their highlight off.
TEST_F(SelGroups, RemoveOperation) {
    zv_ptr_set<ZVEntity> set;
    ASSERT_EQ(Group("menu 2\ntype 0 Bolts\naccept\n", set), EvNone);
    set.insert(Ptr(Role::Point));
    EXPECT_EQ(Group("menu 1\nclick active -5 4 0\n", set, ZVSel::kHighlight, ZVS::SelRemove), EvNone);
    EXPECT_EQ(Members(set), Of({Role::Point}));
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
}

class SelLevels : public SelGroups {
protected:
    void SetUp() override {
        SelGroups::SetUp();
        five = Level(nullptr, "Five", 5);
        six = Level(five, "Six", 6);
        seven = Level(five, "Seven", 7);
        deep = Level(seven, "Deep", 1);
        fiveLine = LineOn(five, {10, 0, 0}, {12, 0, 0});
        sixLine = LineOn(six, {10, 1, 0}, {12, 1, 0});
        sevenLine = LineOn(seven, {10, 2, 0}, {12, 2, 0});
        deepLine = LineOn(deep, {10, 3, 0}, {12, 3, 0});
    }
    ZVLevel* Level(ZVLevel* parent, const char* name, int number) {
        auto* l = store().create<ZVLevel>(nullptr, name, number, true, true, true);
        if (parent)
            parent->AddLevel(l);
        else
            doc->GetDatabase()->AddLevel(l);
        return l;
    }
    ZVEntity* LineOn(ZVLevel* l, const ZVCoord& a, const ZVCoord& b) {
        auto* e = store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b);
        l->add_entity(e);
        return e;
    }
    // Level 5's line lies outside the view: levels are typed here.
    Events Level(const std::string& script, zv_ptr_set<ZVEntity>& set,
                 ZVS::SelSetOperation op = ZVS::SelAdd) {
        Play(script);
        return ZVGenSel::SelLevel(*doc, nullptr, set, ZVSel::kHighlight, op);
    }

    ZVLevel *five = nullptr, *six = nullptr, *seven = nullptr, *deep = nullptr;
    ZVEntity *fiveLine = nullptr, *sixLine = nullptr, *sevenLine = nullptr, *deepLine = nullptr;
};

// A level with child levels asks whether to take them: alone, or with every level below.
TEST_F(SelLevels, LevelAloneOrWithItsChildren) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Level("type 0 5\naccept\nmenu 1\n", set), EvNone);
    EXPECT_EQ(Members(set), Of({fiveLine}));
    EXPECT_TRUE(fiveLine->IsHighlighted());
    zv_ptr_set<ZVEntity> all;
    EXPECT_EQ(Level("type 0 Five\naccept\nmenu 2\n", all), EvNone);
    EXPECT_EQ(Members(all), Of({fiveLine, sixLine, sevenLine, deepLine}));
    // Accept takes the default choice: the level alone.
    zv_ptr_set<ZVEntity> byDefault;
    EXPECT_EQ(Level("type 0 5\naccept\naccept\n", byDefault), EvNone);
    EXPECT_EQ(Members(byDefault), Of({fiveLine}));
    EXPECT_EQ(Player()->Error(), "");
}

// A picked entity gives its level; a level without children is taken without the question. Its
// entities are taken, and the pick is not left highlighted twice.
TEST_F(SelLevels, PickedLevelWithoutChildren) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Level("click active 2 -3 0\n", set), EvNone);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Members(set), Of({Role::LineA, Role::LineB, Role::Arc, Role::Point, Role::Polyline, Role::Plane,
                                Role::Composite}));
    // Highlighted once, as a member of the set: the pick's own highlight is gone.
    EXPECT_TRUE(Entity(Role::Polyline)->IsHighlighted());
    UnhighlightEntities(set, true, false, false);
    EXPECT_FALSE(Entity(Role::Polyline)->IsHighlighted());
}

// A typed text that names no level says so and asks again; back up at the child question asks for
// the level again; other events end the question.
TEST_F(SelLevels, BadTextAndEndings) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Level("type 0 42\naccept\naccept\ntype 0 5\naccept\nbackup\ntype 0 5.7.1\naccept\n", set),
              EvNone);
    EXPECT_EQ(Members(set), Of({deepLine}));
    const std::vector<std::string> shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("42"), std::string::npos);
    EXPECT_EQ(Level("escape\n", set), EvEscape);
    EXPECT_EQ(Level("type 0 5\naccept\nescape\n", set), EvEscape);
}

TEST_F(SelLevels, LevelEntWithoutOrWithLevels) {
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelLevelEnt(*doc, nullptr, set, 0, ZVS::SelAdd), 29);
    weak_ptr_set<ZVLevel> levels;
    levels.insert(six);
    levels.insert(seven);
    EXPECT_EQ(ZVGenSel::SelLevelEnt(*doc, &levels, set, 0, ZVS::SelAdd), 0);
    EXPECT_EQ(Members(set), Of({sixLine, sevenLine}));
    EXPECT_EQ(ZVGenSel::SelLevelEnt(*doc, &levels, set, 0, ZVS::SelAdd), 33);
    EXPECT_EQ(ZVGenSel::SelLevelEnt(*doc, &levels, set, 0, ZVS::SelToggle), 0);
    EXPECT_TRUE(set.empty());
}

// The level prompt reads numbers, ranges and names; items that name no level are passed over, and
// a text that names none shows 10600 and asks again. A pick gives the entity's level, menu button
// 1 the active level; an empty prompt asks with text 10252.
TEST_F(SelLevels, LevelPromptReadsPicksTheActiveLevelAndTypedLists) {
    smart_ptr_set<ZVLevel> levels;
    Play("type 0 5.6-5.7, Geometry, nothing, 9\naccept\n");
    EXPECT_EQ(ZVGenSel::SelLevels(*doc, nullptr, levels, false, false, nullptr), EvAccept);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(levels.size(), 3u);
    EXPECT_TRUE(levels.contains(six) && levels.contains(seven) && levels.contains(level));
    EXPECT_TRUE(Boxes().empty()) << "unknown items are passed over";

    struct Case {
        const char* what;
        const char* script;
        bool create, single;
        std::size_t count;
        Events result;
        const char* menu = nullptr;  // the caller's menu: button 1 is offered with one
    };
    const Case cases[] = {
        {"a range of sub-levels, made", "type 0 2.1-2.4\naccept\n", true, false, 4, EvAccept},
        {"a range of levels, made", "type 0 3-7\naccept\n", true, false, 5, EvAccept},
        {"single: the first only", "type 0 5.6, 5.7\naccept\n", false, true, 1, EvAccept},
        {"a pick: the line's level", "click active 2 2 0\n", false, false, 1, EvNone},
        {"menu button 1: the active level", "menu 1\n", false, false, 1, EvMenu1, "Whole part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smart_ptr_set<ZVLevel> got;
        Play(c.script);
        EXPECT_EQ(ZVGenSel::SelLevels(*doc, "Levels", got, c.create, c.single, c.menu), c.result);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(got.size(), c.count);
        EXPECT_TRUE(Boxes().empty());
    }
    smart_ptr_set<ZVLevel> picked;
    Play("click active 2 2 0\n");
    (void)ZVGenSel::SelLevels(*doc, "Levels", picked, false, false, nullptr);
    EXPECT_TRUE(picked.contains(level));

    // Prefixes that differ name nothing, nor does an empty text: 10600 each time, then back up.
    smart_ptr_set<ZVLevel> none;
    std::string prompt;
    wait.onWait = [&] { prompt = frame.Bar().State().prompt; };
    Play("type 0 2.1-3.4\naccept\naccept\ntype 0 1000000000, 0\naccept\nbackup\n");
    EXPECT_EQ(ZVGenSel::SelLevels(*doc, "", none, true, false, nullptr), EvBackup);
    wait.onWait = nullptr;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(prompt, ZVWinApp::LoadString(10252));
    // Level numbers run from 1 to 999,999,999: none is made beyond them.
    const std::string none600 = ZVWinApp::LoadString(10600);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{none600, none600, none600}));
}

// The loop's level step fills the caller's level set, or empties it in remove mode; without a set
// it asks nothing at all.
TEST_F(SelLevels, DrawingInstanceLevelStep) {
    weak_ptr_set<ZVLevel> levels;
    // "6" would be a top-level level 6, which the part does not have: it is passed over.
    Play("type 0 5, 6\naccept\ntype 0 5.6, 5.7\naccept\ntype 0 5, 5.7\naccept\n");
    EXPECT_EQ(SelDrawInstLevels(*doc, nullptr, &levels, ZVS::SelAdd), EvNone);
    EXPECT_EQ(SelDrawInstLevels(*doc, nullptr, &levels, ZVS::SelAdd), EvNone);
    EXPECT_EQ(levels.size(), 3u);
    EXPECT_EQ(SelDrawInstLevels(*doc, nullptr, &levels, ZVS::SelRemove), EvNone);
    EXPECT_EQ(levels.size(), 1u);
    EXPECT_TRUE(levels.contains(six));
    EXPECT_TRUE(Boxes().empty());
    Play("");
    EXPECT_EQ(SelDrawInstLevels(*doc, nullptr, nullptr, ZVS::SelAdd), EvBackup);
    EXPECT_EQ(Player()->Error(), "");
}

// In the plane: curves that lie in it, and annotations whose own plane is it; a note lying in the
// plane but tilted is not.
TEST_F(SelGroups, WhatLiesInAPlane) {
    ZVMatrix plane;  // the XY plane lifted to z = 1
    plane.Translate(ZVCoord(0, 0, 1));
    const auto note = [&](const ZVMatrix& m) {
        return Add(store().create<GroupsTestNote>(nullptr, ZVEntityAttrib(), m));
    };
    ZVEntity* inPlane = AddLine({0, 0, 1}, {3, 2, 1});
    ZVEntity* crossing = AddLine({0, 0, 0}, {0, 0, 2});
    ZVEntity* above = AddLine({0, 0, 2}, {3, 0, 2});
    ZVMatrix flat = plane, flipped, tilted, off;
    flat.Translate(ZVCoord(4, 4, 0));
    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(1, 1, 1), ZVCoord(1, 1, 0), flipped), 0);
    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(2, 2, 1), ZVCoord(3, 2, 2), tilted), 0);
    off.Translate(ZVCoord(0, 0, 1.001));
    ZVEntity* flatNote = note(flat);
    ZVEntity* flippedNote = note(flipped);
    ZVEntity* tiltedNote = note(tilted);
    ZVEntity* offNote = note(off);
    zv_ptr_set<ZVEntity> candidates, taken;
    for (ZVEntity* e : {inPlane, crossing, above, flatNote, flippedNote, tiltedNote, offNote})
        candidates.insert(Ptr(e));
    EXPECT_EQ(CollectInPlane(plane, candidates, taken), 3);
    EXPECT_EQ(Members(taken), Of({inPlane, flatNote, flippedNote}));
    // The part's own curves lie in its XY plane.
    zv_ptr_set<ZVEntity> curves, flatOnes;
    for (Role r : {Role::LineA, Role::Arc, Role::Point, Role::Polyline}) curves.insert(Ptr(r));
    EXPECT_EQ(CollectInPlane(ZVMatrix(), curves, flatOnes), 4);
    for (int t : {9, 21, 23, 25, 29, 31, 37, 51}) EXPECT_TRUE(IsAnnotationMaskType(t)) << t;
    for (int t : {1, 8, 22, 26, 30, 43, 52}) EXPECT_FALSE(IsAnnotationMaskType(t)) << t;
}

// The plane through the document's plane input by each of its ways, the view without a question
// (one view), then what the view shows in that plane: the part's curves lie in its XY plane, the
// tilted note does not; a plane one unit up holds nothing, which is no failure. A refused plane is
// told and asked again, and escape ends the selection with nothing taken. Whatever way it ends,
// the selection leaves no plane or location of its own in the part.
TEST_F(SelGroups, PlaneSelectionByEveryWayOfThePlaneInput) {
    ZVMatrix tilted;
    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(2, 2, 0), ZVCoord(3, 2, 1), tilted), 0);
    Add(store().create<GroupsTestNote>(nullptr, ZVEntityAttrib(), tilted));
    zv_ptr_set<ZVEntity> shown;
    if (ZVGenSel::SelAllEnt(*doc, 4, view.get(), shown, 0, ZVS::SelAdd) == 29)
        GTEST_SKIP() << "the all-displayed selection is not there to give the candidates";
    struct Case {
        const char* name;
        const char* script;
        Events result;
        bool inXY;  // the plane is the part's XY plane
        std::vector<unsigned> told;
    };
    const std::vector<Case> cases = {
        {"the picked plane entity", "click active 6.5 5 0\n", EvNone, true, {}},
        {"three points, the second backed up",
         "menu 1\nclick active 6 -6 0\nclick active 9 -6 0\nbackup\nclick active 7 -6 0\nclick active 6 -5 0\n",
         EvNone, true, {}},
        {"three points on one line, the third again",
         "menu 1\nclick active 6 -6 0\nclick active 7 -6 0\nclick active 8 -6 0\nclick active 6 -5 0\n", EvNone,
         true, {3116}},
        {"origin and direction", "menu 5\nclick active 6 -6 0\nclick active 6 -6 3\n", EvNone, true, {}},
        {"construction plane 1 at depth 0", "menu 4\nanswer 1\nmenu 1\nanswer 0\n", EvNone, true, {}},
        {"construction plane 1 at depth 1", "menu 4\nanswer 1\nmenu 1\nanswer 1\n", EvNone, false, {}},
        {"escape inside a method", "menu 1\nclick active 6 -6 0\nescape\n", EvEscape, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_ptr_set<ZVEntity> set;
        Play(c.script);
        const std::size_t atoms = store().live_count();
        EXPECT_EQ(ZVGenSel::SelPlane(*doc, nullptr, set, ZVSel::kHighlight, ZVS::SelAdd), c.result);
        EXPECT_EQ(store().live_count(), atoms);
        const ZVEntity* picked = Ptr(Role::Plane).get();
        EXPECT_TRUE(picked && !picked->is_ghost()) << "the picked plane is the part's own";
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_TRUE(Player()->Finished());
        if (c.inXY) {
            for (Role r : {Role::LineA, Role::LineB, Role::Arc, Role::Polyline})
                EXPECT_TRUE(set.contains(Ptr(r))) << static_cast<int>(r);
            for (auto it = set.begin(); it.valid(); ++it)
                EXPECT_NE(zv_ptr_set<ZVEntity>::element(it)->GetMaskType(), ZVMask_Note);
        } else {
            EXPECT_TRUE(set.empty());
        }
        std::vector<std::string> told;
        for (unsigned id : c.told) told.push_back(ZVWinApp::LoadString(id));
        EXPECT_EQ(Boxes(), told);
        UnhighlightEntities(set, true, false, true);
    }
}

// In a layout the plane method is not offered: it answers 29 without asking anything.
TEST_F(SelGroups, NoPlaneInALayout) {
    doc->SetLayoutMode(true);
    zv_ptr_set<ZVEntity> set;
    Play("click active 6 -6 0\n");
    EXPECT_EQ(ZVGenSel::SelPlane(*doc, "Plane", set, 0, ZVS::SelAdd), EvNotActive);
    doc->SetLayoutMode(false);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(frame.Bar().State().prompt, "");
}

}  // namespace

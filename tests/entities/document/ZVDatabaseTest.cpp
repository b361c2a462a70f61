/*
 * Checks a part's database: which units, scales, active levels and level numbers it accepts, what
 * undo and redo restore, what list listeners hear, and when a deletion asks the user first. The
 * tests act through db(), doc() and store(), close undo steps with NoteState or note_state, then
 * compare return codes, lists and parents. Listeners append to a local log, so one comparison
 * covers both which events came and their order. Where the answer to a message box matters, it is
 * queued in boxes before the call that asks.
 */
#include "tests/support/ZVPartFixture.h"

#include "entities/planes/ZVCPlane.h"
#include "entities/object/ZVCopious.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/planes/ZVDispView.h"
#include "entities/structure/ZVGroup.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

TEST_F(EntityDb, UnitsAndScaleRefuseOutOfRangeValues) {
    struct Case {
        const char* what;
        int units;
        int want;
    };
    // The accepted values are not one run: 5 passes, 6 is refused with 48, 9 passes and 10 is
    // refused, so a check against an upper limit alone would fail on 6.
    const Case cases[] = {{"millimetre", 1, 0}, {"metre", 5, 0}, {"custom", 9, 0}, {"gap after metre", 6, 48},
                          {"beyond custom", 10, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(db()->SetUnits(static_cast<unsigned char>(c.units)), c.want);
    }
    // The two refused values come last in the table, so reading 9 here shows that a refusal leaves
    // the earlier units in place.
    EXPECT_EQ(db()->GetUnits(), 9);
    EXPECT_EQ(db()->SetUnitScale(1e-9), 70);
    // A NaN compares false with every number, so a test written as "scale < limit" would let it
    // through.
    EXPECT_EQ(db()->SetUnitScale(std::numeric_limits<double>::quiet_NaN()), 70);
    EXPECT_EQ(db()->SetUnitScale(1e-8), 0);
    EXPECT_EQ(db()->GetUnitScale(), 1e-8);
}

// Undoing a change of units restores the old units and asks once per update whether to convert
// the part's tolerances; No keeps asking, Yes converts and stops asking.
TEST_F(EntityDb, UndoOfAUnitsChangeAsksAboutConvertingUntilAnswered) {
    ASSERT_EQ(db()->SetUnits(1), 0);  // millimetre
    doc().NoteState();
    // Both tolerances change after the state is noted, yet the undo below must take back the units
    // alone: 0.5 and 2.0 are still there to be converted later.
    doc().SetSurfaceDev(0.5);
    ASSERT_EQ(doc().Set(117, 2.0), 0);

    // Undo itself opens the question, so the answer has to be queued first. After No the flag
    // stays set and the tolerance keeps its number.
    boxes->QueueAnswer(ZVID::No);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(db()->GetUnits(), 0);
    EXPECT_TRUE(db()->UnitsFlag());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(doc().GetSurfaceDev(), 0.5);

    boxes->QueueAnswer(ZVID::Yes);
    // The flag left set by No makes this update ask again. Yes clears it and scales both
    // tolerances by 0.04: 0.5 becomes 0.02 and 2.0 becomes 0.08.
    db()->OnUpdate();
    EXPECT_EQ(boxes->Shown().size(), 2u);
    EXPECT_FALSE(db()->UnitsFlag());
    EXPECT_DOUBLE_EQ(doc().GetSurfaceDev(), 0.5 * 0.04);  // millimetre to inch
    double v = 0;
    ASSERT_EQ(doc().Get(117, v), 0);
    EXPECT_DOUBLE_EQ(v, 2.0 * 0.04);

    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(db()->GetUnits(), 1);
}

TEST_F(EntityDb, SettingTheSameUnitsAgainChangesNothing) {
    ASSERT_EQ(db()->SetUnits(0), 0);
    EXPECT_FALSE(store().note_state()) << "nothing was recorded for undo";
}

// The state-number counter is kept out of the undo image, so a number is never handed out twice.
TEST_F(EntityDb, StateNumbersNeverRepeatAfterUndo) {
    TopLevel(1);
    doc().NoteState();
    TopLevel(2);
    doc().NoteState();
    // The two noted states took numbers 1 and 2. Undo goes back to state 1, but the next state
    // will be 3, since 2 has been handed out already.
    EXPECT_EQ(db()->GetStateNumber(), 2u);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(db()->GetStateNumber(), 1u);
    EXPECT_EQ(db()->GetPendingStateNumber(), 3u);
}

// A state stands for a change: noting one with nothing changed leaves no empty undo step.
TEST_F(EntityDb, NoteStateWithNothingChangedNotesNoState) {
    ZVLevel* level = TopLevel(1);
    doc().NoteState();
    const std::size_t steps = store().undo_count();
    const unsigned long number = db()->GetStateNumber();
    doc().NoteState();
    EXPECT_EQ(store().undo_count(), steps);
    EXPECT_EQ(db()->GetStateNumber(), number);
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(level->is_ghost()) << "undo met an empty step instead of the level's";
}

TEST_F(EntityDb, ActiveLevelRefusesAnotherPartsLevel) {
    ZVLevel* mine = TopLevel(1);
    EXPECT_EQ(db()->SetActiveLevel(mine), 0);
    EXPECT_EQ(db()->GetActiveLevel(), mine);
    ZVPartDoc other;
    auto* foreign = other.GetGDoc().create<ZVLevel>(nullptr, "F", 1, true, true, true);
    other.GetDatabase()->AddLevel(foreign);
    EXPECT_EQ(db()->SetActiveLevel(foreign), 29);
    EXPECT_EQ(db()->GetActiveLevel(), mine);
    EXPECT_EQ(db()->SetActiveLevel(nullptr), 0);
    EXPECT_EQ(db()->GetActiveLevel(), nullptr);
}

// A new level made active and then undone hands the part back the level that was active before
// it (never "no level"); an undo that leaves the active level alone changes nothing; redo keeps
// the level that is active then.
TEST_F(EntityDb, UndoingTheActiveLevelsCreationMakesTheLevelBeforeItActiveAgain) {
    ZVLevel* first = TopLevel(1, "First");
    ASSERT_EQ(db()->SetActiveLevel(first), 0);
    store().note_state();
    ZVLevel* second = TopLevel(2, "Second");
    ASSERT_EQ(db()->SetActiveLevel(second), 0);
    store().note_state();
    ZVLevel* third = TopLevel(3, "Third");
    ASSERT_EQ(db()->SetActiveLevel(third), 0);
    ASSERT_EQ(db()->SetActiveLevel(first), 0);  // back to the first: the third stays, inactive
    store().note_state();

    ASSERT_TRUE(doc().Undo());  // the third goes; the first stays active
    EXPECT_TRUE(third->is_ghost());
    EXPECT_EQ(db()->GetActiveLevel(), first);
    // This activation is not noted as a state, so the next undo still takes back the second
    // level's creation. That level is active as it goes, and the part has to fall back to the
    // first.
    ASSERT_EQ(db()->SetActiveLevel(second), 0);
    ASSERT_TRUE(doc().Undo());  // the second goes while active
    EXPECT_TRUE(second->is_ghost());
    EXPECT_EQ(db()->GetActiveLevel(), first);
    // Redo brings the second level back but leaves the first active, even though the second was
    // active when its step was noted.
    ASSERT_TRUE(doc().Redo());
    EXPECT_FALSE(second->is_ghost());
    EXPECT_EQ(db()->GetActiveLevel(), first);
}

TEST_F(EntityDb, TopLevelNumbersMoveToTheFirstFreeNumber) {
    struct Case {
        const char* what;
        std::vector<int> present;
        int added;
        int want;
    };
    // With 3 and 4 taken, a level asking for 3 tries 3, then 4, and gets 5. The order 4, 3 matters
    // because a single pass over it would move 3 to 4 and stop on a number in use. A free number
    // is kept even if it leaves a gap, as 5 does after 1 and 2.
    const Case cases[] = {{"taken run", {3, 4}, 3, 5}, {"any order", {4, 3}, 3, 5}, {"free", {1, 2}, 5, 5},
                          {"unnumbered stays 0", {1}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc part;
        for (int n : c.present) part.GetDatabase()->AddLevel(part.GetGDoc().create<ZVLevel>(nullptr, "", n, true, true, true));
        auto* l = part.GetGDoc().create<ZVLevel>(nullptr, "", c.added, true, true, true);
        ASSERT_EQ(part.GetDatabase()->AddLevel(l), 0);
        EXPECT_EQ(l->GetLevelNumber(), c.want);
        EXPECT_EQ(l->Parent(), part.GetDatabase());
    }
}

TEST_F(EntityDb, RemovingALevelThatIsNotListedDoesNothing) {
    ZVLevel* listed = TopLevel(1);
    auto* stray = store().create<ZVLevel>(nullptr, "S", 2, true, true, true);
    db()->remove_level(stray);
    EXPECT_EQ(db()->level_list_size(), 1u);
    EXPECT_EQ(listed->Parent(), db());
    db()->remove_level(listed);
    EXPECT_EQ(listed->Parent(), nullptr);
    EXPECT_EQ(db()->level_list_size(), 0u);
}

TEST_F(EntityDb, ListCallbacksTellAdditionsAndRemovals) {
    std::vector<std::string> heard;
    // The lambda captures nothing, so it converts to a plain function pointer, and the log reaches
    // it through the context argument. The element goes from void* to GAtom* first, because a cast
    // straight to ZVGroup* would skip any base-to-derived pointer adjustment.
    auto note = [](void*, void* element, GAtom*, void* context) {
        auto* log = static_cast<std::vector<std::string>*>(context);
        log->push_back(static_cast<ZVGroup*>(static_cast<GAtom*>(element))->GetName());
    };
    db()->add_added_callback(ZVDatabase::GroupList, note, &heard);
    db()->add_removed_callback(ZVDatabase::GroupList, note, &heard);
    ZVGroup* g = db()->GetGroupByName("Bolts", true);
    db()->remove_group(g);
    EXPECT_EQ(heard, (std::vector<std::string>{"Bolts", "Bolts"}));
}

namespace {
// What a list listener heard: '+' added, '-' before removal, 'x' removed, with the element.
using Heard = std::vector<std::pair<char, GAtom*>>;
void Note(char kind, void* element, void* context) {
    static_cast<Heard*>(context)->push_back({kind, static_cast<GAtom*>(element)});
}
// Passing the same log for two lists records the order of events across them. The callbacks keep
// the raw pointer, so the log has to outlive the changes being listened to.
void Listen(ZVDatabase* db, ZVDatabase::ListKind list, Heard* heard) {
    db->add_added_callback(list, [](void*, void* e, GAtom*, void* c) { Note('+', e, c); }, heard);
    db->add_pre_remove_callback(list, [](void*, void* e, GAtom*, void* c) { Note('-', e, c); }, heard);
    db->add_removed_callback(list, [](void*, void* e, GAtom*, void* c) { Note('x', e, c); }, heard);
}
std::vector<std::string> Names(const std::vector<ZVGroup*>& groups) {
    std::vector<std::string> out;
    for (const ZVGroup* g : groups) out.push_back(g->GetName());
    return out;
}
}  // namespace

// Listeners keep their windows in step with the lists, so undo and redo must tell them what the
// restored lists gained and lost, in the order a live change would.
TEST_F(EntityDb, ListCallbacksAreToldAgainOnUndoAndRedo) {
    Heard heard;
    Listen(db(), ZVDatabase::GroupList, &heard);
    Listen(db(), ZVDatabase::LevelList, &heard);
    ZVGroup* g = db()->GetGroupByName("Bolts", true);
    ZVLevel* l = TopLevel(1);
    store().note_state();
    db()->remove_group(g);
    store().note_state();
    ASSERT_EQ(heard, (Heard{{'+', g}, {'+', l}, {'-', g}, {'x', g}}));

    heard.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(heard, (Heard{{'+', g}})) << "undoing a removal reports the element added back";
    EXPECT_TRUE(db()->group_list().contains(g));
    heard.clear();
    // Taking back the first step removes two elements at once, so both '-' come before either 'x',
    // unlike live removals, where the two stay paired.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(heard, (Heard{{'-', l}, {'-', g}, {'x', l}, {'x', g}})) << "newest first, pre-removes before the restore";
    EXPECT_EQ(db()->level_list_size(), 0u);
    heard.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(heard, (Heard{{'+', g}, {'+', l}}));
    heard.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(heard, (Heard{{'-', g}, {'x', g}}));
    EXPECT_FALSE(db()->group_list().contains(g));
}

TEST_F(EntityDb, DeletingAllObjectsTellsListenersOfEachAndUndoBringsThemBack) {
    ZVLevel* l1 = TopLevel(1);
    ZVLevel* l2 = TopLevel(2);
    ZVGroup* g = db()->GetGroupByName("Bolts", true);
    store().note_state();
    Heard heard;
    Listen(db(), ZVDatabase::LevelList, &heard);
    Listen(db(), ZVDatabase::GroupList, &heard);
    // Live deletion takes the levels from the newest back and then the group, with '-' and 'x'
    // paired for each element. Listening began after the additions, so the log holds no '+'.
    db()->DeleteAllObjects();
    store().note_state();
    EXPECT_EQ(heard, (Heard{{'-', l2}, {'x', l2}, {'-', l1}, {'x', l1}, {'-', g}, {'x', g}}));
    EXPECT_EQ(db()->level_list_size(), 0u);
    EXPECT_TRUE(l1->is_ghost());

    heard.clear();
    ASSERT_TRUE(doc().Undo());
    // The undo's events run opposite to the deletion (l2, l1, g becomes g, l1, l2), while the
    // level list itself is back in its old order.
    EXPECT_EQ(db()->level_list().elements(), (std::vector<ZVLevel*>{l1, l2}));
    EXPECT_EQ(heard, (Heard{{'+', g}, {'+', l1}, {'+', l2}}));
}

TEST_F(EntityDb, ALevelMovedUnderAnotherLeavesTheTopListAudibly) {
    ZVLevel* a = TopLevel(1);
    ZVLevel* b = TopLevel(2);
    store().note_state();
    // Two logs, because the move touches two lists: top hears the database's level list, below
    // hears the levels under a. No pre-remove callback is registered on a, so below can hold just
    // '+' and 'x'.
    Heard top, below;
    Listen(db(), ZVDatabase::LevelList, &top);
    a->add_level_added_callback([](void*, void* e, GAtom*, void* c) { Note('+', e, c); }, &below);
    a->add_level_removed_callback([](void*, void* e, GAtom*, void* c) { Note('x', e, c); }, &below);
    ASSERT_EQ(a->AddLevel(b), 0);
    store().note_state();
    EXPECT_EQ(db()->level_list().elements(), (std::vector<ZVLevel*>{a}));
    EXPECT_EQ(top, (Heard{{'-', b}, {'x', b}}));
    EXPECT_EQ(below, (Heard{{'+', b}}));

    top.clear();
    below.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(db()->level_list().elements(), (std::vector<ZVLevel*>{a, b}));
    EXPECT_EQ(top, (Heard{{'+', b}}));
    EXPECT_EQ(below, (Heard{{'x', b}}));
}

TEST_F(EntityDb, CopiousCallbacksAreToldAgainOnUndo) {
    Heard heard;
    Listen(db(), ZVDatabase::CopiousList, &heard);
    store().note_state();
    auto* item = store().create<ZVCopious>(nullptr, std::uint16_t{1}, 0UL, 0L, nullptr);
    db()->add_copious(item);
    store().note_state();
    heard.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(heard, (Heard{{'-', item}, {'x', item}}));
    heard.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(heard, (Heard{{'+', item}}));
}

// Positions [first, last); a last past the end means up to the end. What leaves has no parent.
TEST_F(EntityDb, GroupRangesLeaveTheListAndTheirParent) {
    ZVGroup* a = db()->GetGroupByName("A", true);
    ZVGroup* b = db()->GetGroupByName("B", true);
    ZVGroup* c = db()->GetGroupByName("C", true);
    // Traced on A, B, C: 1..2 takes out position 1 and leaves A and C; 1..1 is empty and removes
    // nothing; 1..99 stops at the end; 5..9 starts past the end and removes nothing.
    const struct {
        std::size_t first, last;
        std::vector<std::string> left;
    } cases[] = {
        {1, 1, {"A", "B", "C"}},
        {1, 2, {"A", "C"}},
        {1, 99, {"A"}},
        {0, 3, {}},
        {5, 9, {"A", "B", "C"}},
    };
    for (const auto& k : cases) {
        // Puts all three groups back before each range, since the case before may have taken some
        // out; they must also regain their parent for the check below.
        db()->group_list({a, b, c});
        db()->remove_group_range(k.first, k.last);
        EXPECT_EQ(Names(db()->group_list().elements()), k.left) << k.first << ".." << k.last;
        for (ZVGroup* g : {a, b, c})
            EXPECT_EQ(g->Parent(), db()->group_list().contains(g) ? db() : nullptr) << g->GetName();
    }
}

TEST_F(EntityDb, AssigningAListKeepsItsOrderAndTellsTheChanges) {
    ZVGroup* a = db()->GetGroupByName("A", true);
    ZVGroup* b = db()->GetGroupByName("B", true);
    ZVGroup* c = db()->GetGroupByName("C", true);
    db()->remove_group(c);
    Heard heard;
    Listen(db(), ZVDatabase::GroupList, &heard);
    // Removals are told before additions, and b, listed before and after, causes no event. The
    // order given, c then b, is not kept, because the list sorts by group number.
    db()->group_list({c, b});
    EXPECT_EQ(Names(db()->group_list().elements()), (std::vector<std::string>{"B", "C"})) << "still by number";
    EXPECT_EQ(heard, (Heard{{'-', a}, {'x', a}, {'+', c}}));
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->Parent(), db());
    // b is already listed and is not added twice, and a goes to the front rather than the end
    // because of its lower number.
    db()->group_list_append({a, b});
    EXPECT_EQ(Names(db()->group_list().elements()), (std::vector<std::string>{"A", "B", "C"}));
}

// Part references, solids and texture images live elsewhere: the lists never reparent them.
TEST_F(EntityDb, WeakListsAssignAppendAndRemoveWithoutReparenting) {
    ZVLevel* home = TopLevel(1);
    std::vector<GAtom*> atoms;
    for (int i = 0; i < 3; ++i) atoms.push_back(ChildLevel(home, i + 1));
    db()->solid_list({atoms[0], atoms[1]});
    // atoms[1] is in both calls, and the list must hold it once: 0, 1 and then 2.
    db()->solid_list_append({atoms[1], atoms[2]});
    EXPECT_EQ(db()->solid_list().elements(), atoms);
    store().note_state();
    Heard heard;
    Listen(db(), ZVDatabase::SolidList, &heard);
    // Positions 0 and 1 go from the front, each '-' with its 'x'. Undo tells the additions in
    // reverse, 1 before 0, yet the elements return to their old positions.
    db()->remove_solid_range(0, 2);
    EXPECT_EQ(db()->solid_list().elements(), (std::vector<GAtom*>{atoms[2]}));
    EXPECT_EQ(heard, (Heard{{'-', atoms[0]}, {'x', atoms[0]}, {'-', atoms[1]}, {'x', atoms[1]}}));
    heard.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(db()->solid_list().elements(), atoms);
    EXPECT_EQ(heard, (Heard{{'+', atoms[1]}, {'+', atoms[0]}}));
    ASSERT_TRUE(doc().Redo());
    db()->solid_list({atoms[0]});
    EXPECT_EQ(db()->solid_list().elements(), (std::vector<GAtom*>{atoms[0]}));
    for (GAtom* a : atoms) EXPECT_EQ(static_cast<ZVLevel*>(a)->Parent(), home);
}

TEST_F(EntityDb, DeletionChecksAskOnlyWhenNeeded) {
    ZVLevel* l = TopLevel(1);
    Entity(l);
    ZVWinApp::s_bWarnOnDelete = false;
    EXPECT_TRUE(db()->OnDeleteAll(std::vector<ZVLevel*>{}));
    EXPECT_TRUE(db()->OnDeleteAll(std::vector<ZVLevel*>{l}));
    EXPECT_TRUE(boxes->Shown().empty());
}

// Deleting many entities that others depend on asks once, and that answer serves them all. The
// question's No is its cancel button, so Escape (and closing the box) keeps the entities.
TEST_F(EntityDb, ADeletionOfManyDependedOnEntitiesAsksOnce) {
    ZVLevel* l = TopLevel(1);
    struct Case {
        const char* what;
        int answer;
        std::size_t deleted;  // of the three
    };
    for (const Case& c : {Case{"yes", ZVID::Yes, 3}, Case{"no", ZVID::No, 0}, Case{"escape", ZVID::Cancel, 0}}) {
        SCOPED_TRACE(c.what);
        ZVWinApp::s_bWarnOnDelete = true;
        std::vector<ZVEntity*> doomed;
        for (int i = 0; i < 3; ++i) {
            ZVEntity* used = Entity(l);
            ASSERT_TRUE(used->add_reference(Entity(l)));
            doomed.push_back(used);
        }
        boxes->Clear();
        boxes->QueueAnswer(c.answer);
        // OnDeleteAny edits the vector in place: what stays in it may be deleted. One Yes keeps
        // all three, while No or Cancel empties it.
        db()->OnDeleteAny(doomed);
        EXPECT_EQ(doomed.size(), c.deleted);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        const std::vector<ZVMessageBoxButton>& buttons = boxes->Shown()[0].buttons;
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                [](const ZVMessageBoxButton& b) { return b.id == ZVID::Cancel; }));
    }
    // Two deletions ask twice.
    std::vector<ZVEntity*> first{Entity(l)}, second{Entity(l)};
    // The two entities refer to each other, so both calls have a reason to ask. The answer to the
    // first must not carry over to the second.
    ASSERT_TRUE(first[0]->add_reference(second[0]));
    ASSERT_TRUE(second[0]->add_reference(first[0]));
    boxes->Clear();
    db()->OnDeleteAny(first);
    db()->OnDeleteAny(second);
    EXPECT_EQ(boxes->Shown().size(), 2u);
}

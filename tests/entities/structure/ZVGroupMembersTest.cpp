// A group's member list answers "already a member?" from an index kept beside the list. Undo,
// redo, a reload and a forgotten member replace or null entries under that index: adding
// afterwards must neither refuse a newcomer nor take a member twice, and the order stays.
#include "tests/support/ZVPartFixture.h"

#include "entities/curves/ZVLine.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/structure/ZVGroup.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

using Members = std::vector<ZVEntity*>;

TEST_F(EntityDb, GroupMembersAreAdmittedOnceAcrossUndoAndRedo) {
    ZVLevel* l = TopLevel(1);
    ZVEntity* a = Entity(l);
    ZVEntity* b = Entity(l);
    ZVGroup* g = db()->GetGroupByName("G", true);
    doc().NoteState();
    g->add_entity(a);
    EXPECT_TRUE(g->contains_entity(a));
    doc().NoteState();

    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(g->contains_entity(a));
    g->add_entity(a);
    EXPECT_EQ(g->entity_list(), Members{a}) << "refused after the undo took it out";
    doc().NoteState();

    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Redo());
    EXPECT_TRUE(g->contains_entity(a));
    g->add_entity(a);
    g->add_entity(b);
    g->add_entity(b);
    EXPECT_EQ(g->entity_list(), (Members{a, b})) << "taken twice after the redo put it back";

    g->remove_entity(a);
    EXPECT_FALSE(g->contains_entity(a));
    g->add_entity(a);
    EXPECT_EQ(g->entity_list(), (Members{b, a}));
}

// A deleted member and undo bringing it back: the member is found again and not taken twice.
TEST_F(EntityDb, AMemberBroughtBackByUndoIsNotTakenTwice) {
    ZVLevel* l = TopLevel(1);
    ZVEntity* a = Entity(l);
    ZVEntity* b = Entity(l);
    ZVGroup* g = db()->GetGroupByName("G", true);
    g->add_entity(a);
    g->add_entity(b);
    EXPECT_TRUE(g->contains_entity(a));
    doc().NoteState();
    g_forget(a);
    doc().NoteState();
    EXPECT_TRUE(g->contains_entity(b));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(g->contains_entity(a));
    g->add_entity(a);
    EXPECT_EQ(g->entity_list(), (Members{a, b}));
}

TEST_F(EntityDb, AReloadedGroupTakesNoDuplicateAndAdmitsNewcomers) {
    ZVLevel* l = TopLevel(1);
    ZVEntity* a = Entity(l);
    ZVEntity* b = Entity(l);
    ZVGroup* g = db()->GetGroupByName("G", true);
    g->add_entity(b);
    g->add_entity(a);
    ZVEntity* c = Entity(l);  // on the level, outside the group

    ZVPartDoc back;
    ASSERT_TRUE(back.Open(doc().Save(g_encoding::binary)).ok());
    ZVGroup* read = back.GetDatabase()->GetGroupByName("G", false);
    ASSERT_NE(read, nullptr);
    const Members members = read->entity_list();
    ASSERT_EQ(members.size(), 2u);
    for (ZVEntity* e : members) read->add_entity(e);
    EXPECT_EQ(read->entity_list(), members);
    for (ZVEntity* e : {a, b, c}) {
        ZVEntity* there = back.GetDatabase()->entity_lookup(e->GetID());
        ASSERT_NE(there, nullptr);
        read->add_entity(there);
    }
    EXPECT_EQ(read->entity_list().size(), 3u);
    EXPECT_EQ(read->entity_list()[0], members[0]);
    EXPECT_EQ(read->entity_list()[1], members[1]);
}

// Members taken out one after another from the back and the front leave the others in their
// order (in the list, a save and the free sub-group), a member taken out and in again comes back
// at the end, undo brings the list back in its order, and taking every member out at once (as
// deleting the group does) leaves each in no group and the list empty, until undone.
TEST_F(EntityDb, MembersErasedOneAfterAnotherKeepTheOrderOfTheRest) {
    ZVLevel* l = TopLevel(1);
    ZVGroup* g = db()->GetGroupByName("G", true);
    const unsigned char number = g->GetID();
    Members all;
    for (int i = 0; i < 40; ++i) {
        all.push_back(Entity(l));
        ASSERT_EQ(all.back()->AddToGroup(number, 1 + i % 3), 0);
    }
    doc().NoteState();
    Members want = all;
    auto erase = [&](ZVEntity* e) {
        EXPECT_EQ(e->RemoveFromGroup(), 0);
        want.erase(std::find(want.begin(), want.end(), e));
        EXPECT_FALSE(g->contains_entity(e));
    };
    for (int i = 39; i >= 0; i -= 3) erase(all[static_cast<std::size_t>(i)]);  // from the back
    for (int i = 1; i < 40; i += 6) erase(all[static_cast<std::size_t>(i)]);   // and from the front
    EXPECT_EQ(g->entity_list_size(), want.size());
    EXPECT_EQ(g->entity_list(), want);
    // Erased and taken again without a reading between: it comes back at the end.
    erase(all[4]);
    ASSERT_EQ(all[4]->AddToGroup(number, 2), 0);
    want.push_back(all[4]);
    erase(all[5]);
    EXPECT_EQ(g->GetNewSubGroup(), 1) << "only sub-groups 2 and 3 are in use among those left";
    EXPECT_EQ(g->entity_list(), want);
    {
        ZVPartDoc back;
        erase(all[8]);
        ASSERT_TRUE(back.Open(doc().Save(g_encoding::binary)).ok());
        const ZVGroup* read = back.GetDatabase()->GetGroupByName("G", false);
        ASSERT_NE(read, nullptr);
        Members ids;
        for (ZVEntity* e : read->entity_list()) ids.push_back(db()->entity_lookup(e->GetID()));
        EXPECT_EQ(ids, want);
    }
    doc().NoteState();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(g->entity_list(), all);
    for (ZVEntity* e : all) EXPECT_EQ(e->GetGroup() >> 8, number);

    EXPECT_EQ(g->RemoveAllFromGroup(), 0);
    EXPECT_TRUE(g->entity_list().empty());
    for (ZVEntity* e : all) EXPECT_EQ(e->GetGroup(), 0);
    doc().NoteState();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(g->entity_list(), all);
}

// The list and the free sub-group follow members that die and come back without the list itself
// changing (the member forgotten, the forgetting undone and redone, and another part closing).
TEST_F(EntityDb, TheListFollowsMembersForgottenAndBroughtBack) {
    ZVLevel* l = TopLevel(1);
    ZVGroup* g = db()->GetGroupByName("G", true);
    const unsigned char number = g->GetID();
    ZVEntity* a = Entity(l);
    ZVEntity* b = Entity(l);
    ASSERT_EQ(a->AddToGroup(number, 1), 0);
    ASSERT_EQ(b->AddToGroup(number, 2), 0);
    doc().NoteState();
    ASSERT_EQ(g->entity_list(), (Members{a, b}));
    ASSERT_EQ(g->GetNewSubGroup(), 3);

    g_forget(b);
    doc().NoteState();
    EXPECT_EQ(g->entity_list(), Members{a});
    EXPECT_EQ(g->entity_list_size(), 1u);
    EXPECT_EQ(g->GetNewSubGroup(), 2) << "a forgotten member still held its sub-group";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(g->entity_list(), (Members{a, b}));
    EXPECT_EQ(g->GetNewSubGroup(), 3) << "the member brought back by undo was left out";
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(g->entity_list(), Members{a});

    {
        // Another part's atoms coming and going leave this list as it is.
        ZVPartDoc other;
        ZVLevel* ol = AddLevel(other, 1, "O");
        ol->add_entity(other.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)));
    }
    EXPECT_EQ(g->entity_list(), Members{a});
    EXPECT_EQ(g->GetNewSubGroup(), 2);
}

// Positions in a set that had many elements taken out by value: what is read by position, the
// position of an element, insertion at a position and removal at one all count only the elements
// left, in their order, whatever holes the removals left behind.
TEST_F(EntityDb, PositionsCountOnlyTheElementsLeft) {
    ZVLevel* l = TopLevel(1);
    Members all;
    ZVAtomSet<ZVEntity> set;
    for (int i = 0; i < 60; ++i) {
        all.push_back(Entity(l));
        ASSERT_TRUE(set.insert(all.back()));
    }
    Members want = all;
    for (const int i : {3, 10, 11, 12, 20, 21, 40, 59, 0, 33}) {  // fewer than half: holes stay
        ASSERT_TRUE(set.erase(all[static_cast<std::size_t>(i)]));
        want.erase(std::find(want.begin(), want.end(), all[static_cast<std::size_t>(i)]));
        EXPECT_FALSE(set.erase(all[static_cast<std::size_t>(i)])) << "erased twice";
    }
    ASSERT_EQ(set.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(set.at(i), want[i]) << i;
        EXPECT_EQ(set.index_of(want[i]), i);
    }
    EXPECT_EQ(set.index_of(all[3]), set.size());
    EXPECT_EQ(set.elements_in(5, 8), Members(want.begin() + 5, want.begin() + 8));
    // Taken out again and back in at a position, and one erased there.
    ASSERT_TRUE(set.erase(want[7]));
    ASSERT_TRUE(set.insert_at(want[7], 2));
    want.insert(want.begin() + 2, want[7]);
    want.erase(want.begin() + 8);
    ASSERT_TRUE(set.erase_at(4));
    want.erase(want.begin() + 4);
    ASSERT_TRUE(set.insert(all[3]));
    want.push_back(all[3]);
    EXPECT_EQ(set.elements(), want);
    for (ZVEntity* e : all) EXPECT_EQ(set.contains(e), std::find(want.begin(), want.end(), e) != want.end());
    // Most of them out one after another: what is left keeps its order.
    for (std::size_t i = 0; i + 3 < want.size(); ++i) ASSERT_TRUE(set.erase(want[i]));
    EXPECT_EQ(set.elements(), Members(want.end() - 3, want.end()));
    EXPECT_EQ(set.size(), 3u);
}

// Adding many entities in one pass ends as adding them one after another does (the group's list in
// its order and every code), through undo and redo: members of other sub-groups and groups,
// entities named twice (they join at their first place) and null among them, and a group the part
// does not have.
TEST_F(EntityDb, AddingManyInOnePassEndsAsAddingThemOneByOne) {
    ZVLevel* l = TopLevel(1);
    ZVGroup* g = db()->GetGroupByName("G", true);
    ZVGroup* h = db()->GetGroupByName("H", true);
    const unsigned char number = g->GetID();
    Members all;
    for (int i = 0; i < 12; ++i) all.push_back(Entity(l));
    for (const int i : {1, 4, 7}) ASSERT_EQ(all[static_cast<std::size_t>(i)]->AddToGroup(number, 1), 0);
    for (const int i : {2, 5}) ASSERT_EQ(all[static_cast<std::size_t>(i)]->AddToGroup(h->GetID(), 1), 0);
    doc().NoteState();
    struct Case {
        const char* what;
        std::vector<int> picks;  // positions in `all`, -1 for null
        unsigned char group, sub;
        std::size_t added;
    };
    const Case cases[] = {
        {"members, others and newcomers", {0, 1, 2, 3, 4, 8}, number, 2, 6},
        {"twice and null", {9, 4, -1, 9, 2, 1}, number, 1, 5},
        {"into another group", {1, 5, 10}, h->GetID(), 3, 3},
        {"a group the part lacks", {0, 1, 2}, 77, 1, 0},
        {"sub-group 0", {0, 1}, number, 0, 0},
    };
    struct State {
        Members g, h;
        std::vector<std::uint16_t> codes;
        bool operator==(const State&) const = default;
    };
    const auto state = [&] {
        State s{g->entity_list(), h->entity_list(), {}};
        for (const ZVEntity* e : all) s.codes.push_back(e->GetGroup());
        return s;
    };
    const State before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Members picked;
        for (const int i : c.picks) picked.push_back(i < 0 ? nullptr : all[static_cast<std::size_t>(i)]);
        std::set<ZVEntity*> once;
        for (ZVEntity* e : picked)
            if (e && once.insert(e).second) (void)e->AddToGroup(c.group, c.sub);
        doc().NoteState();
        const State oneByOne = state();
        ASSERT_TRUE(doc().Undo());
        ASSERT_TRUE(state() == before);
        EXPECT_EQ(ZVEntity::AddAllToGroup(picked, c.group, c.sub), c.added);
        doc().NoteState();
        EXPECT_TRUE(state() == oneByOne) << "the pass ends otherwise than one by one";
        ASSERT_TRUE(doc().Undo());
        EXPECT_TRUE(state() == before) << "the pass is not undone whole";
        ASSERT_TRUE(doc().Redo());
        EXPECT_TRUE(state() == oneByOne) << "the pass is not redone whole";
        ASSERT_TRUE(doc().Undo());
    }
}

// A large group built and changed in bulk, each change one undo step: undo and redo through the
// steps, and a save and reopen, give back each step's members in their order and every entity's
// group code. The changes are drawn at random (a fixed seed): a first assignment of everything,
// many taken out, many moved to another sub-group, and the group deleted whole.
TEST_F(EntityDb, ALargeGroupComesBackWholeThroughUndoRedoAndReopen) {
    constexpr std::size_t kMembers = 200'000;
    ZVLevel* l = TopLevel(1);
    ZVGroup* g = db()->GetGroupByName("Bolts", true);
    const unsigned char number = g->GetID();
    Members all;
    all.reserve(kMembers);
    for (std::size_t i = 0; i < kMembers; ++i) all.push_back(Entity(l));
    doc().NoteState();

    struct State {
        Members list;
        std::vector<std::uint16_t> codes;
    };
    auto state = [&] {
        State s{g->entity_list(), {}};
        s.codes.reserve(all.size());
        for (const ZVEntity* e : all) s.codes.push_back(e->GetGroup());
        return s;
    };
    auto same = [&](const State& want, const char* step) {
        SCOPED_TRACE(step);
        const State now = state();
        ASSERT_EQ(now.list.size(), want.list.size());
        EXPECT_TRUE(now.list == want.list) << "the members or their order differ";
        EXPECT_TRUE(now.codes == want.codes) << "group codes differ";
        EXPECT_EQ(g->entity_list_size(), want.list.size());
    };
    std::mt19937 rng(82);
    std::vector<State> states{state()};
    // 1. Everything into sub-group 1.
    for (ZVEntity* e : all) ASSERT_EQ(e->AddToGroup(number, 1), 0);
    doc().NoteState();
    states.push_back(state());
    // 2. About a third taken out, one after another in a random order.
    Members out;
    for (ZVEntity* e : all)
        if (rng() % 3 == 0) out.push_back(e);
    std::shuffle(out.begin(), out.end(), rng);
    for (ZVEntity* e : out) ASSERT_EQ(e->RemoveFromGroup(), 0);
    doc().NoteState();
    states.push_back(state());
    // 3. About half, members or not, into a new sub-group.
    const unsigned char sub = g->GetNewSubGroup();
    ASSERT_EQ(sub, 2);
    for (ZVEntity* e : all)
        if (rng() % 2 == 0) {
            ASSERT_EQ(e->AddToGroup(number, sub), 0);
        }
    doc().NoteState();
    states.push_back(state());
    EXPECT_EQ(g->GetNewSubGroup(), 3);
    // 3b. About a quarter, members or not and some named twice, into sub-group 3 in one pass.
    Members bulk;
    for (ZVEntity* e : all)
        if (rng() % 4 == 0) bulk.push_back(e);
    for (std::size_t i = 0, n = bulk.size(); i < n; i += 97) bulk.push_back(bulk[i]);
    EXPECT_EQ(ZVEntity::AddAllToGroup(bulk, number, 3), bulk.size());
    doc().NoteState();
    states.push_back(state());
    // 4. Everything out at once.
    ASSERT_EQ(g->RemoveAllFromGroup(), 0);
    doc().NoteState();
    states.push_back(state());
    EXPECT_TRUE(states.back().list.empty());

    for (std::size_t i = states.size() - 1; i > 1; --i) {
        ASSERT_TRUE(doc().Undo());
        same(states[i - 1], "undo");
    }
    for (std::size_t i = 2; i < states.size(); ++i) {
        ASSERT_TRUE(doc().Redo());
        same(states[i], "redo");
    }
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(doc().Undo());
    same(states[states.size() - 3], "undone again");

    ZVPartDoc back;
    ASSERT_TRUE(back.Open(doc().Save(g_encoding::binary)).ok());
    const ZVGroup* read = back.GetDatabase()->GetGroupByName("Bolts", false);
    ASSERT_NE(read, nullptr);
    const State& want = states[states.size() - 3];
    const Members members = read->entity_list();
    ASSERT_EQ(members.size(), want.list.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        ASSERT_EQ(members[i]->GetID(), want.list[i]->GetID()) << "at " << i;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ZVEntity* there = back.GetDatabase()->entity_lookup(all[i]->GetID());
        ASSERT_NE(there, nullptr);
        ASSERT_EQ(there->GetGroup(), want.codes[i]) << "entity " << i;
    }
}

// A group's member list answers "already a member?" from an index kept beside the list. Undo,
// redo, a reload and a forgotten member replace or null entries under that index: adding
// afterwards must neither refuse a newcomer nor take a member twice, and the order stays.
#include "tests/support/ZVPartFixture.h"

#include "entities/structure/ZVGroup.h"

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

#include "tests/support/ZVPartFixture.h"

#include "entities/document/ZVDatabaseIterator.h"

TEST_F(EntityDb, NewIdsFillTheFirstGapAndMoveOnOnlyAfterUse) {
    ZVLevel* l = TopLevel(1);
    EXPECT_EQ(db()->GetNewID(), 1u);
    for (std::uint32_t id : {1u, 2u, 5u}) Entity(l, id);
    EXPECT_EQ(db()->GetNewID(), 3u);
    EXPECT_EQ(db()->GetNewID(), 3u) << "an ID is not reserved until an entity takes it";
    Entity(l, 3);
    EXPECT_EQ(db()->GetNewID(), 4u);
    Entity(l, 4);
    EXPECT_EQ(db()->GetNewID(), 6u);
    EXPECT_EQ(Entity(l)->GetID(), 6u);
}

TEST_F(EntityDb, NewIdStartsAtOneBelowTheLowestTakenId) {
    ZVLevel* l = TopLevel(1);
    Entity(l, 2);
    Entity(l, 3);
    EXPECT_EQ(db()->GetNewID(), 1u);
}

TEST_F(EntityDb, MinimumIdCountsUpFromTheLargerOfItAndTheHighestId) {
    ZVLevel* l = TopLevel(1);
    Entity(l, 40);
    db()->SetMinimumID(100);
    EXPECT_EQ(db()->GetNewID(), 101u);
    EXPECT_EQ(db()->GetNewID(), 102u);
    db()->SetMinimumID(10);
    EXPECT_EQ(db()->GetNewID(), 41u);
    EXPECT_EQ(db()->GetMinimumID(), 41u);
}

TEST_F(EntityDb, IdsNeverWrapToZero) {
    ZVLevel* l = TopLevel(1);
    Entity(l, 0xFFFFFFFFu);
    db()->SetMinimumID(0xFFFFFFFFu);
    EXPECT_EQ(db()->GetNewID(), 1u) << "past the top the search starts again from the lowest free ID";
    Entity(l, 1);
    EXPECT_EQ(db()->GetNewID(), 2u);
}

TEST_F(EntityDb, AnEntityJoiningWithATakenIdGetsANewOne) {
    ZVLevel* l = TopLevel(1);
    ZVEntity* first = Entity(l, 7);
    ZVEntity* second = Entity(l, 7);
    EXPECT_EQ(first->GetID(), 7u);
    EXPECT_NE(second->GetID(), 7u);
    EXPECT_EQ(db()->entity_lookup(7), first);
    EXPECT_EQ(db()->entity_lookup(second->GetID()), second);
    EXPECT_TRUE(db()->contains_entity(second));
}

TEST_F(EntityDb, ADeletedEntityKeepsItsIdAsAGhostAndComesBackWithUndo) {
    ZVLevel* l = TopLevel(1);
    ZVEntity* e = Entity(l, 9);
    doc().NoteState();
    g_forget(e);
    doc().NoteState();
    EXPECT_EQ(db()->entity_lookup(9), nullptr);
    EXPECT_TRUE(db()->contains_entity(9ul));
    EXPECT_TRUE(db()->contains_entity(e));
    EXPECT_FALSE(l->contains_entity(e));
    EXPECT_NE(Entity(l)->GetID(), 9u) << "a ghost's ID is not handed out again";
    ASSERT_TRUE(doc().Undo());  // the new entity
    ASSERT_TRUE(doc().Undo());  // the deletion
    EXPECT_EQ(db()->entity_lookup(9), e);
    EXPECT_TRUE(l->contains_entity(e));
}

// An entry whose entity is gone for good (no undo can bring it back) lends its ID to the next
// entity that joins with it: the entity is found by that ID, never left out of the table.
TEST_F(EntityDb, AnIdOfAnEntityGoneForGoodIsReusedAndFound) {
    ZVLevel* l = TopLevel(1);
    g_forget(Entity(l, 12));
    doc().PurgeUndo(true);
    ZVEntity* again = Entity(l, 12);
    EXPECT_EQ(again->GetID(), 12u);
    EXPECT_EQ(db()->entity_lookup(12), again);
}

TEST_F(EntityDb, IterationVisitsLiveEntitiesByIdBothWays) {
    ZVDatabaseIterator none(nullptr);
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.first(), 0);
    EXPECT_EQ(none.second(), nullptr);
    ZVDatabaseIterator empty(db());
    EXPECT_FALSE(empty.valid());

    ZVLevel* l = TopLevel(1);
    for (std::uint32_t id : {5u, 2u, 8u, 3u}) Entity(l, id);
    g_forget(db()->entity_lookup(3));
    std::vector<long> up;
    for (ZVDatabaseIterator it(db()); it.valid(); ++it) up.push_back(it.first());
    EXPECT_EQ(up, (std::vector<long>{2, 5, 8}));
    ZVDatabaseIterator it(db());
    ++it;
    ++it;
    --it;
    EXPECT_EQ(it.first(), 5);
    EXPECT_EQ(db()->GetNextEntity(nullptr)->GetID(), 2u);
    EXPECT_EQ(db()->GetNextEntity(db()->entity_lookup(2))->GetID(), 5u);
    EXPECT_EQ(db()->GetNextEntity(db()->entity_lookup(8)), nullptr);
}

#include "tests/support/ZVPartFixture.h"

#include "entities/document/database/ZVDatabaseIterator.h"
#include "platform/objstore/g_experiment.h"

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

// A preview makes entities inside a transaction that is then rejected: the IDs and the table
// entries they took are given back, however many previews run.
TEST_F(EntityDb, RejectedPreviewsGiveTheirIdsAndTableEntriesBack) {
    ZVLevel* l = TopLevel(1);
    Entity(l);
    Entity(l);
    doc().NoteState();
    const std::size_t entries = db()->id_table().size();
    for (int i = 0; i < 100000; ++i) {
        g_experiment preview(store());
        Entity(l);
        if (i % 2 == 1) Entity(l);
        preview.reject();
    }
    EXPECT_LE(db()->id_table().size(), entries + 2) << "the table grows with the previews";
    EXPECT_EQ(Entity(l)->GetID(), 3u);
    EXPECT_EQ(Entity(l)->GetID(), 4u);
    EXPECT_EQ(db()->id_table().size(), entries + 2);
    EXPECT_EQ(db()->entity_lookup(3)->GetID(), 3u);
    EXPECT_FALSE(db()->contains_entity(5ul));
}

// An entity taken off its level without being deleted stays in the part, so it keeps its ID and
// stays findable by it, also after the part is saved and read again: no later entity gets its ID.
TEST_F(EntityDb, AnEntityTakenOffItsLevelKeepsItsIdThroughAReload) {
    ZVLevel* l = TopLevel(1);
    ZVEntity* stray = Entity(l);
    Entity(l);
    l->remove_entity(stray);
    EXPECT_EQ(stray->Parent(), nullptr);
    EXPECT_EQ(db()->entity_lookup(1), stray);
    EXPECT_EQ(Entity(l)->GetID(), 3u);

    ZVPartDoc back;
    std::vector<std::string> notes;
    ASSERT_TRUE(back.Open(doc().Save(g_encoding::binary), &notes).ok());
    EXPECT_TRUE(notes.empty());
    ASSERT_NE(back.GetDatabase()->entity_lookup(1), nullptr);
    EXPECT_EQ(back.GetDatabase()->entity_lookup(1)->Parent(), nullptr);
    ZVEntity* next = back.GetGDoc().create<ZVEntity>();
    back.GetDatabase()->GetChildLevel(1)->add_entity(next);
    EXPECT_EQ(next->GetID(), 4u);
    // Saved again, the part holds each ID once.
    ZVPartDoc again;
    ASSERT_TRUE(again.Open(back.Save(g_encoding::binary), &notes).ok());
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(again.GetDatabase()->id_table().size(), 4u);
}

// Files written before that hold two entities under one ID: the read keeps the first it meets
// under the ID, gives the others new IDs, and says so.
TEST_F(EntityDb, APartFileWithDuplicateIdsIsRepairedOnReadWithANote) {
    ZVLevel* l = TopLevel(1);
    Entity(l, 1);
    Entity(l, 2);
    // Entities that never joined the part keep the IDs they were given, as a stray one did.
    for (std::uint32_t id : {1u, 2u}) store().create<ZVEntity>()->SetID(id);

    ZVPartDoc back;
    std::vector<std::string> notes;
    ASSERT_TRUE(back.Open(doc().Save(g_encoding::binary), &notes).ok());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("2 entities"), std::string::npos) << notes[0];
    EXPECT_EQ(back.GetDatabase()->id_table().size(), 4u);
    std::vector<unsigned long> ids;
    for (ZVDatabaseIterator it(back.GetDatabase()); it.valid(); ++it) ids.push_back(it.first());
    EXPECT_EQ(ids, (std::vector<unsigned long>{1, 2, 3, 4}));
    // The entities on the level kept theirs.
    for (ZVEntity* e : back.GetDatabase()->GetChildLevel(1)->entities()) EXPECT_LE(e->GetID(), 2u);
}

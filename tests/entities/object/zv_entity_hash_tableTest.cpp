#include "entities/object/zv_entity_hash_table.h"

#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

class IdTable : public ::testing::Test {
protected:
    IdTable() { store.set_undo(true); }
    ZVEntity* Entity(std::uint32_t id) {
        auto* e = store.create<ZVEntity>();
        e->SetID(id);
        return e;
    }
    std::vector<unsigned long> Keys(bool reverse = false) const {
        std::vector<unsigned long> out;
        for (auto it = reverse ? table.rbegin() : table.begin(); !it.at_end(); ++it) out.push_back(it.first());
        return out;
    }
    ZVStore store;
    zv_entity_hash_table table;
};

}  // namespace

TEST_F(IdTable, InsertionsInAnyOrderIterateInIdOrderBothWays) {
    struct Case {
        const char* what;
        std::uint32_t first, step;
    };
    // Dense IDs live in the vector, spread ones partly in the map above it.
    // A table told how many entries to expect (as a part being read is) behaves the same.
    const Case cases[] = {{"dense", 1, 3}, {"spread", 1, 997}, {"high", 0xFFFFF000u, 1}};
    for (const Case& c : cases) {
        for (std::size_t expected : {std::size_t{0}, std::size_t{2000}, std::size_t{1} << 20}) {
            SCOPED_TRACE(c.what + (" expecting " + std::to_string(expected)));
            zv_entity_hash_table t;
            t.reserve(expected);
            std::vector<std::uint32_t> ids(2000);
            for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = c.first + static_cast<std::uint32_t>(i) * c.step;
            std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
            for (std::uint32_t id : ids) ASSERT_TRUE(t.insert(Entity(id)));
            std::sort(ids.begin(), ids.end());
            std::vector<unsigned long> up, down;
            for (auto it = t.begin(); !it.at_end(); ++it) up.push_back(it.first());
            for (auto it = t.rbegin(); !it.at_end(); ++it) down.push_back(it.first());
            EXPECT_EQ(up, std::vector<unsigned long>(ids.begin(), ids.end()));
            EXPECT_EQ(down, std::vector<unsigned long>(ids.rbegin(), ids.rend()));
            EXPECT_EQ(t.highest_id(), ids.back());
            EXPECT_EQ(t.size(), ids.size());
            EXPECT_EQ(t.find(ids[10]).first(), ids[10]);
            EXPECT_TRUE(t.find(ids[10] + 1).at_end() || c.step == 1);  // between keys
            // Stepping back from an entry reaches the one below it, in the vector and in the map.
            auto it = t.find(ids[1000]);
            --it;
            EXPECT_EQ(it.first(), ids[999]);
        }
    }
}

TEST_F(IdTable, ATakenIdIsRefusedUntilItsEntityIsGoneForGood) {
    ZVEntity* first = Entity(5);
    ASSERT_TRUE(table.insert(first));
    EXPECT_FALSE(table.insert(Entity(5)));  // alive
    g_forget(first);
    ASSERT_TRUE(first->is_ghost());
    EXPECT_FALSE(table.insert(Entity(5)));  // a ghost still holds its ID: undo may bring it back
    EXPECT_EQ(table.find(5).second(), first);

    store.set_undo(false);  // purges the history: the ghost is destroyed
    EXPECT_EQ(table.find(5).second(), nullptr);
    ZVEntity* second = Entity(5);
    EXPECT_TRUE(table.insert(second));
    EXPECT_EQ(table.size(), 1u) << "the dead entry's node is reused";
    EXPECT_EQ(table.find(5).second(), second);
}

TEST_F(IdTable, EmptyAndZeroAndEndBehaviour) {
    EXPECT_EQ(table.highest_id(), 0u);
    EXPECT_TRUE(table.begin().at_end());
    EXPECT_TRUE(table.rbegin().at_end());
    EXPECT_FALSE(table.insert(nullptr));
    ASSERT_TRUE(table.insert(Entity(1)));
    EXPECT_FALSE(table.contains(0ul));
    EXPECT_TRUE(table.find(0).at_end());
    auto it = table.rbegin();
    ++it;
    EXPECT_TRUE(it.at_end());
    EXPECT_EQ(it.first(), 0u);
    EXPECT_EQ(it.second(), nullptr);
    ++it;  // stepping at the end stays there
    EXPECT_TRUE(it == table.end());
}

// Lookups go through a direct index for the low IDs and the tree for the rest. Whatever the order
// and spread of the IDs, both must answer as the table's own entries say, also after an entry is
// taken over and after an iterator sets an entry's entity.
TEST_F(IdTable, LookupsAgreeWithTheEntriesForDenseAndSparseIds) {
    std::vector<std::uint32_t> ids;
    ids.push_back(5000);  // beyond the index when it arrives, inside it once the index has grown
    for (std::uint32_t id = 1; id <= 6000; ++id)
        if (id != 5000 && id % 97 != 0) ids.push_back(id);
    for (std::uint32_t id : {70'000u, 1'000'000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) ids.push_back(id);
    std::shuffle(ids.begin() + 1, ids.end(), std::mt19937(3));
    std::vector<std::pair<std::uint32_t, ZVEntity*>> entries;
    for (std::uint32_t id : ids) {
        ZVEntity* e = Entity(id);
        ASSERT_TRUE(table.insert(e));
        entries.emplace_back(id, e);
    }
    auto check = [&](unsigned long id, const ZVEntity* want) {
        EXPECT_EQ(table.lookup_even_ghost(id), want) << "ID " << id;
        const auto it = table.find(id);
        EXPECT_EQ(it.at_end() ? nullptr : it.second(), want) << "ID " << id;
    };
    for (const auto& [id, e] : entries) check(id, e);
    for (unsigned long absent : {0ul, 97ul, 5820ul, 6001ul, 69'999ul, 0x100000000ul}) check(absent, nullptr);
    const std::vector<unsigned long> keys = Keys();
    EXPECT_EQ(keys.size(), entries.size());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // An entry whose entity is gone for good is taken over by the next entity under its ID; a ghost
    // is still found.
    auto entityOf = [&](std::uint32_t id) {
        for (const auto& [key, e] : entries)
            if (key == id) return e;
        return static_cast<ZVEntity*>(nullptr);
    };
    ZVEntity* ghost = entityOf(20);
    g_forget(ghost);
    check(20, ghost);
    g_forget(entityOf(10));
    g_forget(entityOf(1'000'000u));
    store.set_undo(false);  // the forgotten entities are destroyed
    check(10, nullptr);
    check(1'000'000u, nullptr);
    check(20, nullptr);
    ZVEntity* lowAgain = Entity(10);
    ZVEntity* highAgain = Entity(1'000'000u);
    ASSERT_TRUE(table.insert(lowAgain));
    ASSERT_TRUE(table.insert(highAgain));
    check(10, lowAgain);
    check(1'000'000u, highAgain);

    // Setting an entry's entity through an iterator is seen by lookups.
    ZVEntity* other = Entity(10);
    auto it = table.find(10);
    it.second(other);
    check(10, other);
    EXPECT_EQ(table.size(), entries.size());
}

// Entries arrive in rounds of dense, spread and very high IDs, so that the vector grows over
// entries held above it and the map keeps the rest. After each round every step of an iterator,
// forwards and backwards from any entry, and the highest ID agree with an ordered set of the IDs.
TEST_F(IdTable, SteppingAgreesWithAnOrderedSetWhileTheVectorGrows) {
    std::mt19937 rng(11);
    std::set<std::uint32_t> model;
    auto add = [&](std::uint32_t id) {
        if (id == 0 || !model.insert(id).second) return;
        ASSERT_TRUE(table.insert(Entity(id)));
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 300; ++i) add(static_cast<std::uint32_t>(rng() % (2000u << round)));
        for (int i = 0; i < 20; ++i) add(static_cast<std::uint32_t>(rng() % 200000u));
        add(0xFFFFFFFFu - static_cast<std::uint32_t>(rng() % 5));
        ASSERT_EQ(table.size(), model.size());
        EXPECT_EQ(table.highest_id(), *model.rbegin());
        std::vector<unsigned long> up;
        for (auto it = table.begin(); !it.at_end(); ++it) up.push_back(it.first());
        EXPECT_EQ(up, std::vector<unsigned long>(model.begin(), model.end()));
        for (auto m = model.begin(); m != model.end(); ++m) {
            auto it = table.find(*m);
            ASSERT_FALSE(it.at_end());
            --it;
            EXPECT_EQ(it.first(), m == model.begin() ? 0ul : *std::prev(m)) << "before " << *m;
            auto back = table.find(*m);
            ++back;
            EXPECT_EQ(back.first(), std::next(m) == model.end() ? 0ul : *std::next(m)) << "after " << *m;
        }
    }
}

#include "ContainerTestAtoms.h"

#include <gtest/gtest.h>

namespace {

class PairMap : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestAtoms();
        h = store.create<TestHolder>();
        for (int i = 1; i <= 6; ++i) {
            TestEntity* e = store.create<TestEntity>();
            e->tag = i;
            e_.push_back(e);
        }
    }
    zv_ptr_base P(int tag) { return zv_ptr_base(e_[static_cast<std::size_t>(tag - 1)], 2); }
    zv_ptr_pair Pair(int a, int b) { return zv_ptr_pair(P(a), P(b)); }
    static std::vector<std::string> Walk(zv_ptr_map_base::iterator it) {
        std::vector<std::string> out;
        for (; it.valid(); ++it) out.push_back(std::to_string(Tag(it.first())) + "-" + std::to_string(Tag(it.second())));
        return out;
    }
    ZVStore store;
    TestHolder* h = nullptr;
    std::vector<TestEntity*> e_;
};

}  // namespace

TEST_F(PairMap, RefusesSharedFirstsSharedSecondsAndRepeats) {
    EXPECT_TRUE(h->map.insert(Pair(1, 2)).second);
    EXPECT_FALSE(h->map.insert(Pair(1, 3)).second);
    EXPECT_FALSE(h->map.insert(Pair(4, 2)).second);
    EXPECT_FALSE(h->map.insert(Pair(1, 2)).second);
    EXPECT_FALSE(h->map.insert(zv_ptr_pair(P(5), zv_ptr_base(2))).second);
    EXPECT_EQ(h->map.size(), 1u);
}

TEST_F(PairMap, BothTreesOrderTheirSide) {
    for (auto [a, b] : {std::pair{3, 4}, {1, 6}, {2, 5}}) h->map.insert(Pair(a, b));
    EXPECT_EQ(Walk(h->map.begin()), (std::vector<std::string>{"1-6", "2-5", "3-4"}));
    EXPECT_EQ(Walk(h->map.second_begin()), (std::vector<std::string>{"3-4", "2-5", "1-6"}));
    EXPECT_EQ(Walk(h->map.rbegin()), (std::vector<std::string>{"3-4", "2-5", "1-6"}));
    EXPECT_TRUE(h->map.first_contains(P(2)));
    EXPECT_TRUE(h->map.second_contains(P(4)));
    EXPECT_EQ(Tag(h->map.second_find(P(5)).first()), 2);
    EXPECT_FALSE(h->map.second_contains(P(1)));
}

TEST_F(PairMap, CallbackKindsAndRelativePairs) {
    CallbackLog log;
    log.Watch(h->map);
    h->map.insert(Pair(3, 4));  // first pair: kind 2
    h->map.insert(Pair(5, 6));  // after 3-4 (last): kind 3
    h->map.insert(Pair(1, 2));  // first in the first tree: kind 2
    h->map.erase(Pair(1, 2));   // was first: 2
    h->map.erase(Pair(5, 6));   // followed 3-4: 4
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:2:3-4:0", "add:3:5-6:3", "add:2:1-2:0", "rem:2:1-2:0",
                                                    "rem:4:5-6:3"}));
}

TEST_F(PairMap, DeletingAnEntityRemovesEveryPairItIsIn) {
    h->map.insert(Pair(1, 2));
    h->map.insert(Pair(3, 1));
    h->map.insert(Pair(4, 5));
    store.note_state();
    g_forget(e_[0]);
    EXPECT_EQ(Walk(h->map.begin()), (std::vector<std::string>{"4-5"}));
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Walk(h->map.begin()), (std::vector<std::string>{"1-2", "3-1", "4-5"}));
    EXPECT_EQ(Walk(h->map.second_begin()), (std::vector<std::string>{"3-1", "1-2", "4-5"}));
}

TEST_F(PairMap, OmegaDeletesTheHolderWithTheLastPair) {
    h->omegaMap.insert(Pair(1, 2));
    h->omegaMap.insert(Pair(3, 4));
    g_forget(e_[0]);
    EXPECT_FALSE(h->is_ghost());
    EXPECT_EQ(h->omegaMap.size(), 1u);
    g_forget(e_[3]);
    EXPECT_TRUE(h->is_ghost());
}

TEST_F(PairMap, EmptyValuesAndSelfAlgebra) {
    TestHolder* other = store.create<TestHolder>();
    EXPECT_TRUE(h->map == other->map);
    h->map.insert(Pair(1, 2));
    h->map.insert(Pair(3, 4));
    EXPECT_TRUE(h->map.contains_none(other->map));
    EXPECT_FALSE(other->map.contains_all(h->map));
    EXPECT_FALSE(h->map.contains_any(other->map));
    struct Algebra : zv_ptr_map_base {
        using zv_ptr_map_base::operator_and_equals;
        using zv_ptr_map_base::operator_minus_equals;
    };
    auto& self = static_cast<Algebra&>(h->map);
    self.operator_and_equals(h->map);
    EXPECT_EQ(h->map.size(), 2u);
    other->map = h->map;
    EXPECT_TRUE(other->map == h->map);
    self.operator_minus_equals(h->map);
    EXPECT_TRUE(h->map.empty());
    h->map = other->map;
    other->map = TestHolder().map;  // assigning an empty value clears but keeps the atom
    EXPECT_TRUE(other->map.empty());
    EXPECT_NE(other->map.map(), nullptr);
}

TEST_F(PairMap, StreamRebuildsBothTreesAndEmptyMakesNoAtom) {
    for (auto [a, b] : {std::pair{3, 4}, {1, 6}, {2, 5}}) h->map.insert(Pair(a, b));
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        TestHolder* copy = nullptr;
        for (GAtom* a : *read)
            if (!copy) copy = dynamic_cast<TestHolder*>(a);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Walk(copy->map.begin()), (std::vector<std::string>{"1-6", "2-5", "3-4"}));
        EXPECT_EQ(Walk(copy->map.second_begin()), (std::vector<std::string>{"3-4", "2-5", "1-6"}));
        EXPECT_EQ(copy->omegaMap.map(), nullptr);
        EXPECT_TRUE(copy->omegaMap.is_omega());
        EXPECT_EQ(other.write(enc), store.write(enc));
    }
}

// A damaged stream may name a container's private node as the type of a stored atom; its links
// would then point at atoms of any kind. The read is refused and leaves the store empty.
TEST_F(PairMap, AStreamThatStoresAContainersPrivateNodeIsRefused) {
    // A holder and five entities as the store writes them, but that the holder is stored as an
    // atom of the base type, whose code names the map's private node.
    const std::string stream =
        "ZVOBJ1T\n1\n4\n\"T\" \"TestHolder\" \"THLD\" 1\n\"G\" \"GAtom\" \"GPMN\" 1\n"
        "\"T\" \"TestEntity\" \"TENT\" 1\n\"T\" \"TestEntityBase\" \"TZVE\" 1\n6\n1 1\n2 2\n2 3\n2 4\n"
        "2 5\n2 6\n3 3 2 5 6 2 3 6 3 4 2 2 0 1 2 3 2 2 1 1 4 5 2 2 4 2\n1\n2\n3\n4\n5\n";
    ZVStore other;
    auto read = other.read(stream);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(other.live_atoms().empty());
}

TEST_F(PairMap, UndoRestoresBothTreesAndTellsTheListeners) {
    h->map.insert(Pair(1, 2));
    store.note_state();
    CallbackLog log;
    log.Watch(h->map);
    h->map.insert(Pair(3, 4));
    h->map.erase(Pair(1, 2));
    store.note_state();
    log.Take();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Walk(h->map.begin()), (std::vector<std::string>{"1-2"}));
    EXPECT_EQ(Walk(h->map.second_begin()), (std::vector<std::string>{"1-2"}));
    // 3-4 was placed after 1-2, whose node left in the same step: the position is recorded as 6.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:2:1-2:0", "rem:6:3-4:0"}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(Walk(h->map.begin()), (std::vector<std::string>{"3-4"}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:6:3-4:0", "rem:2:1-2:0"}));
}

// The library's clone of a map atom is a whole, empty map with the default flags: leaving the
// flags, the count and the comparators unset would make the clone unusable.
TEST_F(PairMap, CloneOfAMapAtomIsAnEmptyDefaultMap) {
    h->omegaMap.insert(Pair(1, 2));
    std::unique_ptr<GAtom> clone = h->omegaMap.map()->copy();
    auto* m = dynamic_cast<ZVPtrMap*>(clone.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->size(), 0u);
    EXPECT_TRUE(m->empty());
    EXPECT_FALSE(m->is_omega());
    ZVPtrMap* adopted = static_cast<ZVPtrMap*>(store.adopt(std::move(clone)));
    EXPECT_TRUE(adopted->insert(Pair(3, 4)).second);
    EXPECT_FALSE(adopted->insert(Pair(3, 5)).second);
}

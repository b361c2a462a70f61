#include "entities/object/zv_entity_hash_table.h"

#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Node = zv_entity_hash_table::Node;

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

// Height of a subtree, or -1 when a balance factor, a parent link or the order is wrong.
int Check(const Node* n, const Node* parent) {
    if (!n) return 0;
    if (n->parent != parent) return -1;
    if ((n->left && n->left->key >= n->key) || (n->right && n->right->key <= n->key)) return -1;
    const int l = Check(n->left, n), r = Check(n->right, n);
    if (l < 0 || r < 0 || r - l != n->balance || std::abs(r - l) > 1) return -1;
    return 1 + std::max(l, r);
}

}  // namespace

TEST_F(IdTable, RotationsLeaveTheMiddleKeyAtTheRoot) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {{"single rotation", {1, 2, 3}}, {"double rotation", {3, 1, 2}}, {"mirrored double", {1, 3, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_entity_hash_table t;
        for (std::uint32_t id : c.ids) ASSERT_TRUE(t.insert(Entity(id)));
        ASSERT_NE(t.root(), nullptr);
        EXPECT_EQ(t.root()->key, 2u);
        EXPECT_EQ(t.root()->balance, 0);
        EXPECT_EQ(Check(t.root(), nullptr), 2);
    }
}

TEST_F(IdTable, RandomInsertionsStayBalancedAndIterateInIdOrder) {
    std::mt19937 rng(7);
    std::vector<std::uint32_t> ids(2000);
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i * 3 + 1);
    std::shuffle(ids.begin(), ids.end(), rng);
    for (std::uint32_t id : ids) {
        ASSERT_TRUE(table.insert(Entity(id)));
        ASSERT_GE(Check(table.root(), nullptr), 0) << "after " << id;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(Keys(), std::vector<unsigned long>(ids.begin(), ids.end()));
    std::vector<unsigned long> down(ids.rbegin(), ids.rend());
    EXPECT_EQ(Keys(true), down);
    EXPECT_EQ(table.highest_id(), ids.back());
    EXPECT_EQ(table.find(ids[10]).first(), ids[10]);
    EXPECT_TRUE(table.find(2).at_end());  // between keys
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

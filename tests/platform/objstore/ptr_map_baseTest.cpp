/*
 * Checks a map from weak keys to owned values, read back as integer pairs in which a null value
 * counts as 0. One test covers insertion, replacement and the callbacks these send. The other
 * forgets a key and then a value, and expects a single undo to restore both pairs.
 */
#include "ObjStoreTestFixture.h"

#include <vector>

namespace {

class PtrMap : public ContainerFixture {
protected:
    TNum* K(int i) { return N(i); }
    std::vector<std::pair<int, int>> Pairs() const {
        std::vector<std::pair<int, int>> out;
        for (auto it = bag->map.begin(); it.valid(); ++it)
            out.emplace_back(ValueOf(*it), ValueOf(it.value()));
        return out;
    }
};

struct MapLog {
    std::vector<std::pair<int, int>> removed, added;  // (key, value)
    static void Added(void*, void* d, GAtom*, void* c) { static_cast<MapLog*>(c)->added.push_back(Pair(d)); }
    static void Removed(void*, void* d, GAtom*, void* c) {
        static_cast<MapLog*>(c)->removed.push_back(Pair(d));
    }
    static std::pair<int, int> Pair(void* d) {
        auto* data = static_cast<g_ptr_call_data*>(d);
        // Both sides are fetched even if already ghosts, since a removal may concern an atom that
        // is being forgotten or a value the map is letting go.
        return {ValueOf(data->element.get_even_ghost()), ValueOf(data->value.get_even_ghost())};
    }
};

}  // namespace

TEST_F(PtrMap, KeysOnceInKeyOrderWithTheirValues) {
    EXPECT_TRUE(bag->map.insert(K(3), Num(30)));
    EXPECT_TRUE(bag->map.insert(K(1), nullptr));
    EXPECT_FALSE(bag->map.insert(nullptr, Num(9)));
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{1, 0}, {3, 30}}));
    EXPECT_EQ(ValueOf(bag->map.value(K(3))), 30);
    EXPECT_EQ(bag->map.value(K(2)), nullptr);

    MapLog log;
    bag->map.add_element_added_callback(&MapLog::Added, &log, nullptr);
    bag->map.add_element_removed_callback(&MapLog::Removed, &log, nullptr);
    GAtom* old = bag->map.value(K(3));
    // Inserting an identical pair returns false and calls no listener, so the logs below hold just
    // the change from 30 to 31.
    EXPECT_FALSE(bag->map.insert(K(3), old));  // the same pair
    EXPECT_TRUE(bag->map.insert(K(3), Num(31)));
    EXPECT_EQ(log.removed, (std::vector<std::pair<int, int>>{{3, 30}}));
    EXPECT_EQ(log.added, (std::vector<std::pair<int, int>>{{3, 31}}));
    EXPECT_TRUE(old->is_ghost());  // the map owned the value it let go
}

// Either side's forgetting takes the pair out; undo brings back pair and value together.
TEST_F(PtrMap, ForgettingAKeyOrAValueTakesThePairOut) {
    TNum* v2 = Num(20);
    TNum* v4 = Num(40);
    bag->map.insert(K(2), v2);
    bag->map.insert(K(4), v4);
    // Closes the step that built the map; the two forgets then form the next step, which one undo
    // reverts as a whole.
    store.note_state();
    g_forget(K(2));
    EXPECT_TRUE(v2->is_ghost());  // owned by the pair that left
    g_forget(v4);
    EXPECT_TRUE(bag->map.empty());
    EXPECT_FALSE(K(4)->is_ghost());  // keys are not owned
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int, int>>{{2, 20}, {4, 40}}));
}

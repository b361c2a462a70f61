/*
 * Checks a list that holds the same atom more than once. Insertions aim at the place an iterator
 * stands for, while removal by element and forgetting take out each occurrence. The order is
 * compared after the edits, and after undo the store's bytes as well.
 */
#include "ObjStoreTestFixture.h"

#include <vector>

namespace {

class PtrList : public ContainerFixture {
protected:
    std::vector<int> Values() const { return ::Values(bag->list); }
};

}  // namespace

TEST_F(PtrList, PlacesBesideAPlaceNotBesideAnElement) {
    auto first1 = bag->list.push_back(N(1));
    bag->list.push_back(N(2));
    auto second1 = bag->list.push_back(N(1));
    bag->list.push_front(N(3));
    // With {3, 1, 2, 1} in the list, the iterator picks the last 1, giving {3, 1, 2, 1, 4};
    // searching for the element could not tell the two 1s apart.
    bag->list.insert_after(second1, N(4));
    bag->list.insert_before(first1, N(4));
    EXPECT_EQ(Values(), (std::vector<int>{3, 4, 1, 2, 1, 4}));
    EXPECT_EQ(bag->list.front(), N(3));
    EXPECT_EQ(bag->list.back(), N(4));

    TBag* other = store.create<TBag>();
    auto foreign = other->list.push_back(N(1));
    EXPECT_FALSE(bag->list.insert_after(foreign, N(2)).valid());  // a place of another list
    EXPECT_FALSE(bag->list.push_back(nullptr).valid());

    EXPECT_EQ(bag->list.remove(N(4)), 2u);
    bag->list.pop_front();
    bag->list.pop_back();
    EXPECT_EQ(Values(), (std::vector<int>{1, 2}));
}

// A forgotten atom leaves every place it stood in, and undo puts it back in each.
TEST_F(PtrList, ForgetAndUndoCoverEveryPlace) {
    for (int i : {1, 2, 1, 3, 1}) bag->list.push_back(N(i));
    store.note_state();
    // Taken after note_state, so it is the state that undo must return to.
    const std::string before = store.write(g_encoding::binary);
    g_forget(N(1));
    EXPECT_EQ(Values(), (std::vector<int>{2, 3}));
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Values(), (std::vector<int>{1, 2, 1, 3, 1}));
    EXPECT_EQ(store.write(g_encoding::binary), before);
}

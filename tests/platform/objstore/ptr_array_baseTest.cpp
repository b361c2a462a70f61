/*
 * Edits a pointer array and reads it back by index, comparing the whole contents with a literal
 * vector. One test covers bounds, duplicates and the callbacks a replacement sends. The other
 * reads between edits, undo, redo and an abandoned transaction, so a position remembered from an
 * earlier shape would show as a wrong value.
 */
#include "ObjStoreTestFixture.h"
#include "platform/objstore/g_experiment.h"

#include <vector>

namespace {

class PtrArray : public ContainerFixture {
protected:
    // By index, so that the position cache is what is being read.
    std::vector<int> Indexed() const {
        std::vector<int> out;
        for (std::uint32_t i = 0; i < bag->array.size(); ++i) out.push_back(ValueOf(bag->array[i]));
        return out;
    }
};

}  // namespace

TEST_F(PtrArray, IndexInsertReplaceAndErase) {
    for (int i : {1, 2, 3}) ASSERT_TRUE(bag->array.append(N(i)));
    EXPECT_TRUE(bag->array.insert(0, N(4)));
    EXPECT_TRUE(bag->array.insert(2, N(1)));
    EXPECT_TRUE(bag->array.insert(5, N(5)));   // size() appends
    EXPECT_FALSE(bag->array.insert(7, N(6)));  // beyond the end
    EXPECT_EQ(Indexed(), (std::vector<int>{4, 1, 1, 2, 3, 5}));
    EXPECT_EQ(bag->array[6], nullptr);
    EXPECT_EQ(bag->array.index_of(N(1)), 1u);
    EXPECT_EQ(bag->array.index_of(N(6)), std::nullopt);

    CallbackLog log;
    log.Watch(bag->array);
    // Index 2 is the second of two adjacent 1s, so {4, 1, 1, 2, 3, 5} becomes {4, 1, 6, 2, 3, 5}.
    // The replacement is heard as a removal followed by an addition.
    EXPECT_TRUE(bag->array.replace(2, N(6)));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:4:1", "rem:4:1", "add:3:6"}));
    EXPECT_TRUE(bag->array.erase_at(0));
    EXPECT_FALSE(bag->array.erase_at(5));
    EXPECT_EQ(Indexed(), (std::vector<int>{1, 6, 2, 3, 5}));
}

// Undo, redo and a rejected transaction reshape the array behind the position cache's back.
TEST_F(PtrArray, IndexingStaysRightAcrossUndoRedoAndRejection) {
    for (int i : {1, 2, 3, 4}) bag->array.append(N(i));
    store.note_state();
    EXPECT_EQ(Indexed(), (std::vector<int>{1, 2, 3, 4}));
    bag->array.erase_at(1);
    bag->array.insert(0, N(5));
    store.note_state();
    EXPECT_EQ(Indexed(), (std::vector<int>{5, 1, 3, 4}));
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(bag->array[2], N(3));
    EXPECT_EQ(Indexed(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(bag->array[2], N(3));
    EXPECT_EQ(Indexed(), (std::vector<int>{5, 1, 3, 4}));
    {
        // Nothing in the block keeps the changes, so t's destructor rolls back both the
        // replacement and the forgetting, which had left {1, 3, 6}.
        g_experiment t(store);
        bag->array.replace(3, N(6));
        g_forget(N(5));
        EXPECT_EQ(Indexed(), (std::vector<int>{1, 3, 6}));
    }
    EXPECT_EQ(Indexed(), (std::vector<int>{5, 1, 3, 4}));
}

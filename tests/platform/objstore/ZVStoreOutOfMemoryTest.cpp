// The store when memory runs out: every allocation of an operation fails in turn
// (tests/support/ZVAllocFailure.h), and each time the store must end whole and the program run on.
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"
#include "tests/support/ZVAllocFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zv::test::ForEachAllocationFailure;
using zv::test::ZVAllocFailure;

namespace {

struct Numbers {
    ZVStore store;
    std::vector<TNum*> nums;
    explicit Numbers(int n) {
        for (int i = 1; i <= n; ++i) {
            nums.push_back(store.create<TNum>());
            nums.back()->value(i);
        }
        store.note_state();
    }
};

// Fills an unheld container of a family with the numbers, then destroys it with one allocation
// failing, each in turn: the destructor must not throw (that would end the program), the
// container's own atoms must go from the scratch store all the same, and the numbers stay whole.
template <typename Container, typename Fill>
void DestroyWhileMemoryRunsOut(const char* family, Fill fill) {
    SCOPED_TRACE(family);
    Numbers n(5);
    const std::size_t scratchBefore = ZVStore::scratch().live_count();
    std::size_t failAt = 1;
    for (bool failed = true; failed; ++failAt) {
        SCOPED_TRACE(failAt);
        auto c = std::make_unique<Container>();
        for (TNum* x : n.nums) fill(*c, x);
        {
            ZVAllocFailure inject(failAt);
            c.reset();
            failed = inject.failed();
        }
        ASSERT_EQ(ZVStore::scratch().live_count(), scratchBefore) << "the container's atoms stayed";
        for (TNum* x : n.nums) ASSERT_FALSE(x->is_ghost());
    }
    EXPECT_GT(failAt, 2u) << "destroying it allocated nothing: the test tests nothing";
    // No stale holder is left on the numbers: forgetting them and undoing that meet none.
    for (TNum* x : n.nums) g_forget(x);
    EXPECT_EQ(n.store.live_count(), 0u);
    n.store.note_state();
    ASSERT_TRUE(n.store.undo());
    EXPECT_EQ(n.store.live_count(), n.nums.size());
}

}  // namespace

TEST(ZVStoreOutOfMemory, AContainerThatNoAtomHoldsGoesWholeWithoutThrowing) {
    DestroyWhileMemoryRunsOut<ptr_set<GAtom>>("set", [](auto& c, TNum* x) { c.insert(x); });
    DestroyWhileMemoryRunsOut<ptr_list<GAtom>>("list", [](auto& c, TNum* x) { c.push_back(x); });
    DestroyWhileMemoryRunsOut<ptr_map<GAtom, GAtom>>("map", [](auto& c, TNum* x) { c.insert(x, x); });
}

// A command in a transaction, kept and closed as one undo step, with each allocation failing in
// turn: either it fails and the store is as before, its history as it was, or it is kept whole
// with a step of its own. Several in a row, so that the history grows past its room.
TEST(ZVStoreOutOfMemory, ACommandIsRejectedOrKeptWithItsStep) {
    Numbers n(1);
    TNum* x = n.nums[0];
    std::vector<double> values{x->value()};
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const std::size_t undoBefore = n.store.undo_count();
        const std::size_t liveBefore = n.store.live_count();
        const double before = x->value();
        const double after = 100 + k;
        const std::string streamBefore = n.store.write(g_encoding::binary);
        ForEachAllocationFailure(
            [&] {
                g_experiment t(n.store);
                x->value(after);
                n.store.create<TNum>()->value(k);
                t.accept();
                n.store.note_state();
            },
            [&](std::size_t failAt, bool threw) {
                SCOPED_TRACE(failAt);
                if (n.store.undo_count() == undoBefore) {
                    ASSERT_TRUE(threw) << "the command neither failed nor made its step";
                    ASSERT_EQ(x->value(), before) << "a change was kept without its undo step";
                    ASSERT_EQ(n.store.live_count(), liveBefore);
                    ASSERT_EQ(n.store.write(g_encoding::binary), streamBefore);
                    ASSERT_TRUE(n.store.open_step_empty());
                    return;
                }
                ASSERT_EQ(n.store.undo_count(), undoBefore + 1);
                ASSERT_EQ(x->value(), after);
                ASSERT_EQ(n.store.lock_count(), 0);
                // Kept whole (the failure met something that could do without): taken back for
                // the next try, the last one included, which redo brings back below.
                ASSERT_TRUE(n.store.undo());
                ASSERT_EQ(n.store.write(g_encoding::binary), streamBefore);
            });
        ASSERT_TRUE(n.store.redo());
        ASSERT_EQ(x->value(), after);
        values.push_back(after);
    }
    // The history is whole: undo meets every value, redo brings them back.
    for (std::size_t i = values.size() - 1; i-- > 0;) {
        ASSERT_TRUE(n.store.undo());
        EXPECT_EQ(x->value(), values[i]);
    }
    for (std::size_t i = 1; i < values.size(); ++i) {
        ASSERT_TRUE(n.store.redo());
        EXPECT_EQ(x->value(), values[i]);
    }
}

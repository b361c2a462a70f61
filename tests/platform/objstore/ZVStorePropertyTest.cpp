// A long random sequence of store operations with a fixed seed: after every undo step boundary
// the streamed image of the store is recorded; undoing to the start and redoing to the end must
// meet every recorded image again, and every rejected transaction must leave no trace.
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class Runner {
public:
    explicit Runner(ZVStore& store) : store_(store), rng_(20261212) {}

    GAtom* AnyLive() {
        auto live = store_.live_atoms();
        if (live.empty()) return nullptr;
        return live[Pick(live.size())];
    }
    template <typename T>
    T* AnyOf() {
        std::vector<T*> all;
        for (GAtom* a : store_.live_atoms())
            if (a->type().is_a(T::Type)) all.push_back(static_cast<T*>(a));
        return all.empty() ? nullptr : all[Pick(all.size())];
    }
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    void Operation(int depth) {
        switch (Pick(depth > 0 ? 10 : 11)) {
        case 0:
        case 1: {
            TNum* n = store_.create<TNum>();
            n->value(static_cast<double>(Pick(1000)) / 8);
            break;
        }
        case 2:
            if (TNum* n = AnyOf<TNum>()) {
                n->value(static_cast<double>(Pick(1000)) / 4);
                if (Pick(3) == 0) n->name("n" + std::to_string(Pick(50)));
            }
            break;
        case 3: {
            TNode* node = store_.create<TNode>();
            node->link.set(AnyLive());
            if (Pick(2) == 0) node->owned.set(store_.create<TNum>());
            node->weight = 1;
            break;
        }
        case 4:
            if (TNode* node = AnyOf<TNode>()) node->link.set(AnyLive());
            break;
        case 5:
            if (Pick(3) == 0) g_forget(AnyLive());
            break;
        case 6:
            if (GAtom* a = AnyLive()) g_deep_copy({a});
            break;
        case 7:
            if (TNode* node = AnyOf<TNode>()) {
                GAtom* a = AnyLive();
                if (Pick(3) == 0)
                    node->members.erase(a);
                else if (a != node)
                    node->members.insert(a, static_cast<int>(Pick(5)), node->members.empty() ? nullptr : *node->members.begin());
            }
            break;
        case 8:
            if (TNode* node = AnyOf<TNode>()) {
                if (Pick(2) == 0)
                    node->parts.insert(store_.create<TNum>(), 2);
                else if (!node->parts.empty())
                    node->parts.erase(*node->parts.rbegin());
            }
            break;
        case 9:
            Containers();
            break;
        case 10:
            Transaction(depth + 1);
            break;
        }
    }

    // The list, array, hash table and map families of a bag atom.
    void Containers() {
        TBag* bag = Pick(4) == 0 ? nullptr : AnyOf<TBag>();
        if (!bag) bag = store_.create<TBag>();
        GAtom* a = AnyLive();
        if (!a || a == bag) return;
        switch (Pick(8)) {
        case 0: bag->list.push_back(a); break;
        case 1: bag->list.insert_before(bag->list.begin(), a); break;
        case 2: bag->list.remove(a); break;
        case 3: bag->array.insert(static_cast<std::uint32_t>(Pick(bag->array.size() + 1)), a); break;
        case 4:
            if (!bag->array.empty()) bag->array.replace(static_cast<std::uint32_t>(Pick(bag->array.size())), a);
            break;
        case 5: Pick(2) == 0 ? (void)bag->table.insert(a) : bag->table.erase(a); break;
        case 6: bag->map.insert(a, Pick(2) == 0 ? nullptr : store_.create<TNum>()); break;
        case 7: bag->map.erase(a); break;
        }
    }

    void Transaction(int depth) {
        const std::string before = store_.write(g_encoding::binary);
        g_experiment t(store_);
        EXPECT_EQ(store_.lock_count(), depth);
        const std::size_t n = 1 + Pick(4);
        for (std::size_t i = 0; i < n; ++i) Operation(depth < 2 ? depth : 1);
        if (Pick(2) == 0) {
            t.accept();
        } else {
            t.reject();
            EXPECT_EQ(store_.write(g_encoding::binary), before) << "a rejected transaction left a trace";
        }
    }

private:
    ZVStore& store_;
    std::mt19937 rng_;
};

}  // namespace

TEST(ZVStoreProperty, UndoAndRedoMeetEveryRecordedState) {
    ZVStore store;
    Runner run(store);
    std::vector<std::string> states{store.write(g_encoding::binary)};
    for (int step = 0; step < 400; ++step) {
        const std::size_t ops = 1 + run.Pick(5);
        for (std::size_t i = 0; i < ops; ++i) run.Operation(0);
        if (store.note_state()) states.push_back(store.write(g_encoding::binary));
        ASSERT_EQ(store.undo_count() + 1, states.size());
        if (run.Pick(10) == 0) {  // go back a little, then branch off
            const std::size_t back = 1 + run.Pick(3);
            for (std::size_t i = 0; i < back && store.undo(); ++i) {
                states.pop_back();
                ASSERT_EQ(store.write(g_encoding::binary), states.back()) << "step " << step;
            }
        }
    }
    const std::size_t total = store.undo_count();
    for (std::size_t i = total; i-- > 0;) {
        ASSERT_TRUE(store.undo());
        ASSERT_EQ(store.write(g_encoding::binary), states[i]) << "undo to state " << i;
    }
    EXPECT_EQ(store.live_count(), 0u);
    for (std::size_t i = 1; i <= total; ++i) {
        ASSERT_TRUE(store.redo());
        ASSERT_EQ(store.write(g_encoding::binary), states[i]) << "redo to state " << i;
    }
}

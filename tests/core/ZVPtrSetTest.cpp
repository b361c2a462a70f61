#include "ContainerTestAtoms.h"
#include "core/ZVAvlTreeNode.h"
#include "platform/objstore/g_experiment.h"
#include "tests/support/ZVAllocFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace {

class OrderedSet : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTestAtoms();
        h = store.create<TestHolder>();
        for (int i = 1; i <= 6; ++i) {
            TestEntity* e = store.create<TestEntity>();
            e->tag = i;
            e_.push_back(e);
        }
        log.Watch(h->set);
    }
    zv_ptr_base P(int tag) { return zv_ptr_base(e_[static_cast<std::size_t>(tag - 1)], 2); }
    std::vector<int> Order(const zv_ptr_set_base& s) {
        std::vector<int> out;
        for (auto it = s.begin(); it.valid(); ++it) out.push_back(Tag(*it));
        return out;
    }
    std::vector<int> Backward(const zv_ptr_set_base& s) {
        std::vector<int> out;
        for (auto it = s.rbegin(); it.valid(); ++it) out.push_back(Tag(*it));
        return out;
    }
    ZVStore store;
    TestHolder* h = nullptr;
    std::vector<TestEntity*> e_;
    CallbackLog log;
};

}  // namespace

// Tags 1..6 are created in order, so their sorted order is 1 < 2 < ... < 6.
TEST_F(OrderedSet, IteratesInInsertionOrderWhateverTheSortedOrder) {
    for (int t : {3, 1, 2}) h->set.insert(P(t));
    EXPECT_EQ(Order(h->set), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(Backward(h->set), (std::vector<int>{2, 1, 3}));
}

TEST_F(OrderedSet, InsertionKindsPlaceMoveAndReport) {
    for (int t : {1, 2, 3}) h->set.insert(P(t));
    log.Take();
    struct Case {
        const char* what;
        int tag, kind, relative;
        bool inserted;
        std::vector<int> order;
        std::vector<std::string> reported;
    } cases[] = {
        {"kind 0 on a present element", 1, 0, 0, false, {1, 2, 3}, {}},
        {"kind 1 moves it to the end", 1, 1, 0, true, {2, 3, 1}, {"add:1:1:0"}},
        {"kind 2 puts a new one first", 4, 2, 0, true, {4, 2, 3, 1}, {"add:2:4:0"}},
        {"kind 3 after the last is recorded last", 5, 3, 1, true, {4, 2, 3, 1, 5}, {"add:1:5:1"}},
        {"kind 4 before the first is recorded first", 6, 4, 4, true, {6, 4, 2, 3, 1, 5}, {"add:2:6:4"}},
        {"kind 3 in the middle", 6, 3, 2, true, {4, 2, 6, 3, 1, 5}, {"add:3:6:2"}},
        {"kind 4 in the middle", 1, 4, 2, true, {4, 1, 2, 6, 3, 5}, {"add:4:1:2"}},
        {"relative equal to the value", 2, 3, 2, false, {4, 1, 2, 6, 3, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_ptr_base rel = c.relative ? P(c.relative) : zv_ptr_base(2);
        auto [it, inserted] = h->set.insert(P(c.tag), c.kind, c.relative ? &rel : nullptr);
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(Tag(*it), c.kind == 0 || c.inserted ? c.tag : 0);
        EXPECT_EQ(Order(h->set), c.order);
        EXPECT_EQ(log.Take(), c.reported);
        EXPECT_EQ(h->set.size(), c.order.size());
    }
}

TEST_F(OrderedSet, RelativeElementNotInTheSetRefusesTheInsertion) {
    h->set.insert(P(1));
    zv_ptr_base rel = P(5);
    EXPECT_FALSE(h->set.insert(P(2), 3, &rel).second);
    EXPECT_EQ(Order(h->set), (std::vector<int>{1}));
}

TEST_F(OrderedSet, RemovalKindsFollowTheSequence) {
    for (int t : {3, 1, 2, 4}) h->set.insert(P(t));
    log.Take();
    h->set.erase(P(2));  // between 1 and 4
    h->set.erase(P(4));  // last
    h->set.erase(P(3));  // first
    h->set.erase(P(1));  // only
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:4:2:1", "rem:4:2:1", "pre:1:4:0", "rem:1:4:0", "pre:2:3:0",
                                                    "rem:2:3:0", "pre:2:1:0", "rem:2:1:0"}));
}

// One step of several removals with an insertion among them: undo reports them again newest
// first and redo oldest first, each with the data of its own change (a relative element that
// left in the same step no longer marks a place: kind 6).
TEST_F(OrderedSet, UndoAndRedoReplayEveryChangeOfAStepInOrder) {
    for (int t : {3, 1, 2, 4}) h->set.insert(P(t));
    store.note_state();
    log.Take();
    h->set.erase(P(2));  // between 1 and 4
    h->set.erase(P(4));  // last
    h->set.insert(P(5), 1, nullptr);
    h->set.erase(P(3));  // first
    h->set.erase(P(1));  // first, before 5
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:4:2:1", "rem:4:2:1", "pre:1:4:0", "rem:1:4:0", "add:1:5:0",
                                                    "pre:2:3:0", "rem:2:3:0", "pre:2:1:0", "rem:2:1:0"}));
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Order(h->set), (std::vector<int>{3, 1, 2, 4}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:1:5:0", "add:2:1:0", "add:2:3:0", "rem:1:5:0", "add:1:4:0",
                                                    "add:6:2:0"}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(Order(h->set), (std::vector<int>{5}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:6:2:0", "pre:1:4:0", "pre:2:3:0", "pre:2:1:0", "rem:6:2:0",
                                                    "rem:1:4:0", "add:1:5:0", "rem:2:3:0", "rem:2:1:0"}));
}

// Changes to two sets in turn within one step: undo reports them newest first and redo oldest
// first across both sets, in the order they were made, not set by set.
TEST_F(OrderedSet, UndoAndRedoReplayChangesToSeveralSetsInTheOrderMade) {
    TestHolder* other = store.create<TestHolder>();
    log.Watch(other->set);
    store.note_state();
    log.Take();
    h->set.insert(P(1));
    other->set.insert(P(2));
    h->set.insert(P(3));
    other->set.insert(P(4));
    other->set.erase(P(2));
    h->set.erase(P(1));
    h->set.insert(P(5));
    other->set.insert(P(6));
    const std::vector<std::string> made = log.Take();
    EXPECT_EQ(made, (std::vector<std::string>{"add:1:1:0", "add:1:2:0", "add:1:3:0", "add:1:4:0", "pre:2:2:0",
                                             "rem:2:2:0", "pre:2:1:0", "rem:2:1:0", "add:1:5:0", "add:1:6:0"}));
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    EXPECT_TRUE(h->set.empty());
    EXPECT_TRUE(other->set.empty());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:1:6:0", "pre:1:5:0", "pre:1:4:0", "pre:1:3:0", "pre:1:2:0",
                                                    "pre:1:1:0", "rem:1:6:0", "rem:1:5:0", "add:2:1:0", "add:2:2:0",
                                                    "rem:1:4:0", "rem:1:3:0", "rem:1:2:0", "rem:1:1:0"}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(Order(h->set), (std::vector<int>{3, 5}));
    EXPECT_EQ(Order(other->set), (std::vector<int>{4, 6}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:2:2:0", "pre:2:1:0", "add:1:1:0", "add:1:2:0", "add:1:3:0",
                                                    "add:1:4:0", "rem:2:2:0", "rem:2:1:0", "add:1:5:0", "add:1:6:0"}));
}

// Elements added in sorted order are appended after the last node; a removal, undo or redo in
// between changes which node is last, and every element must still be found in its place.
TEST_F(OrderedSet, AppendingInOrderAfterRemovalsUndoAndRedoKeepsEveryElementFound) {
    store.note_state();
    auto expectHeld = [&](const std::vector<int>& order) {
        EXPECT_EQ(Order(h->set), order);
        EXPECT_EQ(h->set.size(), order.size());
        for (int t = 1; t <= 6; ++t)
            EXPECT_EQ(h->set.contains(P(t)), std::find(order.begin(), order.end(), t) != order.end()) << t;
    };
    for (int t : {1, 2, 3}) h->set.insert(P(t));
    ASSERT_TRUE(store.note_state());
    h->set.erase(P(3));
    h->set.insert(P(4));
    expectHeld({1, 2, 4});
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    expectHeld({1, 2, 3});
    h->set.insert(P(5));
    expectHeld({1, 2, 3, 5});
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    ASSERT_TRUE(store.redo());
    h->set.insert(P(6));
    expectHeld({1, 2, 3, 5, 6});
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    ASSERT_TRUE(store.undo());
    h->set.insert(P(4));
    h->set.insert(P(6));
    expectHeld({1, 2, 3, 4, 6});
}

// A set's node is known to its element from the moment it is made: forgetting the element
// elsewhere takes it out of the set (reported), and undo puts it back in its place.
TEST_F(OrderedSet, ForgettingAnElementElsewhereTakesItOutOfTheSet) {
    for (int t : {2, 4, 6}) h->set.insert(P(t));
    store.note_state();
    log.Take();
    g_forget(e_[3]);  // tag 4
    EXPECT_EQ(Order(h->set), (std::vector<int>{2, 6}));
    EXPECT_FALSE(h->set.contains(P(4)));
    EXPECT_EQ(log.Take().size(), 2u);  // pre-remove and removed
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Order(h->set), (std::vector<int>{2, 4, 6}));
}

TEST_F(OrderedSet, CopiesKeepTheSequenceAndEqualityIgnoresIt) {
    for (int t : {5, 2, 4}) h->set.insert(P(t));
    TestHolder* other = store.create<TestHolder>();
    other->set = h->set;
    EXPECT_EQ(Order(other->set), (std::vector<int>{5, 2, 4}));
    other->set.insert(P(2), 1, nullptr);
    EXPECT_EQ(Order(other->set), (std::vector<int>{5, 4, 2}));
    EXPECT_TRUE(other->set == h->set);
    auto copies = g_deep_copy({h});
    EXPECT_EQ(Order(static_cast<TestHolder*>(copies.front())->set), (std::vector<int>{5, 2, 4}));
}

TEST_F(OrderedSet, CopyElementsSkipsNullsAndKeepsWhatWasThere) {
    h->set.insert(P(3));
    zv_copy_elements(h->set, {P(1), zv_ptr_base(2), P(2), P(3)});
    EXPECT_EQ(Order(h->set), (std::vector<int>{3, 1, 2}));
}

TEST_F(OrderedSet, StreamKeepsInsertionOrderInBothEncodings) {
    for (int t : {6, 1, 4, 2}) h->set.insert(P(t));
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        TestHolder* copy = nullptr;
        for (GAtom* a : *read)
            if (!copy) copy = dynamic_cast<TestHolder*>(a);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Order(copy->set), (std::vector<int>{6, 1, 4, 2}));
        EXPECT_EQ(Backward(copy->set), (std::vector<int>{2, 4, 1, 6}));
        EXPECT_TRUE(copy->set.contains(zv_ptr_base(copy->set.begin().node()->contents())));
    }
}

// Random insertions of every kind and removals, with undo back to every recorded order.
TEST_F(OrderedSet, UndoAndRedoRestoreEveryOrder) {
    std::mt19937 rng(5);
    store.note_state();  // the holder and entities stay
    std::vector<std::vector<int>> orders{Order(h->set)};
    for (int step = 0; step < 120; ++step) {
        const int tag = 1 + static_cast<int>(rng() % 6);
        if (rng() % 4 == 0) {
            h->set.erase(P(tag));
        } else {
            const int kind = static_cast<int>(rng() % 5);
            const int rel = 1 + static_cast<int>(rng() % 6);
            zv_ptr_base r = P(rel);
            h->set.insert(P(tag), kind, (kind >= 3 && h->set.contains(r)) ? &r : nullptr);
        }
        if (store.note_state()) orders.push_back(Order(h->set));
    }
    const std::size_t recorded = orders.size();
    while (orders.size() > 1) {
        ASSERT_TRUE(store.undo());
        orders.pop_back();
        ASSERT_EQ(Order(h->set), orders.back());
    }
    EXPECT_GT(recorded, 60u);
}

namespace {

// What a listener sees of the container at each element callback: the size and the first element.
struct ShapeLog {
    zv_ptr_container_base* c = nullptr;
    std::vector<std::string> lines;
    static void Note(void* data, void* context) {
        auto* self = static_cast<ShapeLog*>(context);
        const auto it = self->c->begin();
        self->lines.push_back(std::to_string(Tag(static_cast<zv_ptr_call_data*>(data)->element)) + "@" +
                              std::to_string(self->c->size()) + ":" + std::to_string(it.valid() ? Tag(*it) : 0));
    }
    static void PreRemove(void*, void* data, GAtom*, void* context) { Note(data, context); }
    static void Removed(void*, void* data, GAtom*, void* context) { Note(data, context); }
};

std::vector<int> Forward(const zv_ptr_container_base& c) {
    std::vector<int> out;
    for (auto it = c.begin(); it.valid(); ++it) out.push_back(Tag(*it));
    return out;
}

std::vector<int> Reversed(std::vector<int> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

}  // namespace

// Clearing a large container while undo records lets its nodes go whole, in one change: each
// element is still told as it leaves, from the front, and a listener sees only those still to
// leave; an owned reference goes with its element. Undo brings back the same nodes (order both
// ways, every search, room for further changes), redo takes them away again, a rejected
// transaction puts them back, and the purge after a redo frees every node.
TEST(WholeClear, ClearingALargeContainerIsOneChangeForUndoRedoAndPurge) {
    InstallTestAtoms();
    constexpr int kCount = 300;
    ZVStore store;
    TestHolder* h = store.create<TestHolder>();
    std::vector<GAtom*> entities;
    for (int i = 1; i <= kCount; ++i) {
        TestEntity* e = store.create<TestEntity>();
        e->tag = i;
        entities.push_back(e);
    }
    std::mt19937 rng(11);
    std::vector<GAtom*> order = entities;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<TestRef*> refs;
    std::vector<std::uint64_t> refSerials;
    std::set<int> viaRef;
    for (GAtom* e : order) {
        GAtom* element = e;
        if (refs.size() * 10 < static_cast<std::size_t>(kCount) && rng() % 5 == 0) {  // some through a reference
            TestRef* r = store.create<TestRef>();
            r->target.set(e);
            refs.push_back(r);
            refSerials.push_back(r->serial());
            viaRef.insert(static_cast<TestEntity*>(e)->tag);
            element = r;
        }
        h->set.insert(zv_ptr_base(element, 2), rng() % 4 == 0 ? 2 : 1, nullptr);
        h->plain.insert(zv_ptr_base(e, 2));
    }
    ASSERT_FALSE(refs.empty());
    store.note_state();
    // The tree first: the set's purge takes the references with it.
    for (zv_ptr_container_base* c : {&h->plain, static_cast<zv_ptr_container_base*>(&h->set)}) {
        SCOPED_TRACE(c == &h->set ? "ordered set" : "tree");
        const std::vector<int> before = Forward(*c);
        ASSERT_EQ(before.size(), static_cast<std::size_t>(kCount));
        std::vector<std::uint64_t> nodes;
        for (auto it = c->begin(); it.valid(); ++it) nodes.push_back(it.location_id());
        const bool withRefs = c == &h->set;
        CallbackLog log;
        log.Watch(*c);
        ShapeLog shape{c, {}};
        c->add_element_pre_remove_callback(&ShapeLog::PreRemove, &shape, nullptr);
        c->add_element_removed_callback(&ShapeLog::Removed, &shape, nullptr);
        std::vector<std::string> told, seen, added, preRedo, remRedo;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const std::string t = std::to_string(before[i]);
            // An owned reference is gone once its element has left: it reaches nothing then.
            const std::string gone = withRefs && viaRef.count(before[i]) ? "-1" : t;
            told.push_back("pre:2:" + t + ":0");
            told.push_back("rem:2:" + gone + ":0");
            const std::string next = i + 1 < before.size() ? std::to_string(before[i + 1]) : "0";
            seen.push_back(t + "@" + std::to_string(before.size() - i) + ":" + t);
            seen.push_back(gone + "@" + std::to_string(before.size() - i - 1) + ":" + next);
            preRedo.push_back("pre:2:" + t + ":0");
        }
        for (int t : Reversed(before)) added.push_back("add:2:" + std::to_string(t) + ":0");

        c->clear();
        EXPECT_EQ(c->size(), 0u);
        EXPECT_FALSE(c->begin().valid());
        EXPECT_EQ(log.Take(), told);
        EXPECT_EQ(shape.lines, seen);
        shape.lines.clear();
        for (TestRef* r : refs) EXPECT_EQ(r->is_ghost(), withRefs);
        for (std::uint64_t n : nodes) EXPECT_TRUE(store.atom(n)->is_ghost());
        ASSERT_TRUE(store.note_state());

        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Forward(*c), before);
        std::vector<int> backward;
        for (auto it = c->rbegin(); it.valid(); ++it) backward.push_back(Tag(*it));
        EXPECT_EQ(backward, Reversed(before));
        EXPECT_EQ(log.Take(), added);
        for (GAtom* e : entities) EXPECT_TRUE(c->contains(zv_ptr_base(e, 2)) || withRefs);
        for (TestRef* r : refs) EXPECT_FALSE(r->is_ghost());
        std::vector<std::uint64_t> back;
        for (auto it = c->begin(); it.valid(); ++it) back.push_back(it.location_id());
        EXPECT_EQ(back, nodes) << "the same nodes";
        ASSERT_TRUE(store.redo());
        EXPECT_EQ(c->size(), 0u);
        std::vector<std::string> redone = log.Take();
        ASSERT_GE(redone.size(), preRedo.size());
        EXPECT_EQ(std::vector<std::string>(redone.begin(), redone.begin() + static_cast<std::ptrdiff_t>(preRedo.size())),
                  preRedo) << "each told before it goes, in order";
        for (std::uint64_t n : nodes) EXPECT_TRUE(store.atom(n)->is_ghost());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Forward(*c), before);
        log.Take();
        {
            g_experiment ex(store);
            c->clear();
            EXPECT_EQ(c->size(), 0u);
            ex.reject();
        }
        EXPECT_EQ(Forward(*c), before);
        EXPECT_EQ(log.Take().size(), told.size() + added.size());
        // The tree takes changes again, and gives them back.
        for (int i = 0; i < kCount; i += 7) c->erase(zv_ptr_base(entities[static_cast<std::size_t>(i)], 2));
        ASSERT_TRUE(store.note_state());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Forward(*c), before);
        for (auto it = c->begin(); it.valid(); ++it) EXPECT_TRUE(c->contains(*it));

        c->remove_element_pre_remove_callback(&ShapeLog::PreRemove, &shape);
        c->remove_element_removed_callback(&ShapeLog::Removed, &shape);
        c->clear();
        ASSERT_TRUE(store.note_state());
        store.commit();  // the purge: nothing can bring the nodes back, and they go
        for (std::uint64_t n : nodes) EXPECT_EQ(store.atom(n), nullptr);
        for (std::uint64_t r : refSerials) EXPECT_EQ(store.live_atom(r) == nullptr, withRefs);
        log.Take();
    }
}

namespace {

// Adds its element to the container the first time it hears of a removal.
struct LateAdder {
    zv_ptr_container_base* c = nullptr;
    GAtom* element = nullptr;
    static void PreRemove(void*, void*, GAtom*, void* context) {
        auto* self = static_cast<LateAdder*>(context);
        if (GAtom* e = std::exchange(self->element, nullptr)) self->c->insert(zv_ptr_base(e, 2));
    }
};

std::size_t LiveNodes(ZVStore& store) {
    std::size_t n = 0;
    const std::uint64_t last = store.create<TestEntity>()->serial();
    for (std::uint64_t s = 1; s < last; ++s) n += dynamic_cast<ZVAvlTreeNode*>(store.live_atom(s)) != nullptr;
    return n;
}

}  // namespace

// An element that a listener adds while the container is cleared leaves with the rest, and no
// node is left behind outside the container; undo brings back just what was there.
TEST(WholeClear, AnElementAddedWhileClearingLeavesToo) {
    InstallTestAtoms();
    ZVStore store;
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> e;
    for (int i = 1; i <= 40; ++i) {
        e.push_back(store.create<TestEntity>());
        e.back()->tag = i;
    }
    for (zv_ptr_container_base* c : {&h->plain, static_cast<zv_ptr_container_base*>(&h->set)}) {
        SCOPED_TRACE(c == &h->set ? "ordered set" : "tree");
        for (int i = 1; i < 40; ++i) c->insert(zv_ptr_base(e[static_cast<std::size_t>(i)], 2));
        store.note_state();
        const std::vector<int> before = Forward(*c);
        const std::size_t nodes = LiveNodes(store);
        LateAdder adder{c, e[0]};
        c->add_element_pre_remove_callback(&LateAdder::PreRemove, &adder, nullptr);
        c->clear();
        c->remove_element_pre_remove_callback(&LateAdder::PreRemove, &adder);
        EXPECT_EQ(c->size(), 0u);
        EXPECT_FALSE(c->contains(zv_ptr_base(e[0], 2)));
        EXPECT_EQ(LiveNodes(store), nodes - before.size());
        ASSERT_TRUE(store.note_state());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Forward(*c), before);
        EXPECT_EQ(LiveNodes(store), nodes);
        c->clear();
        store.note_state();
    }
}

namespace {

// Heights, balance factors, parent links and the count of a tree: -1 when something is wrong.
int ShapeHeight(ZVAvlTreeNode* n, ZVAvlTreeNode* parent, std::uint32_t& count) {
    if (!n) return 0;
    if (n->parent() != parent) return -100;
    ++count;
    const int l = ShapeHeight(n->left(), n, count), r = ShapeHeight(n->right(), n, count);
    if (l < 0 || r < 0 || r - l != n->balance_factor() || std::abs(r - l) > 1) return -100;
    return 1 + std::max(l, r);
}

bool BalancedAndWhole(const zv_ptr_set_base& s) {
    const ZVAvlTree* t = s.tree();
    if (!t) return true;
    std::uint32_t count = 0;
    if (ShapeHeight(t->root(), nullptr, count) < 0 || count != t->size()) return false;
    for (ZVAvlTreeNode* n = t->first_in_tree(); n; n = n->next_in_tree()) {
        ZVAvlTreeNode* next = n->next_in_tree();
        if (next && n->contents().compare(next->contents()) >= 0) return false;
    }
    for (auto it = s.begin(); it.valid(); ++it)
        if (!s.contains(*it)) return false;
    // The sequence read backwards is the sequence read forwards, reversed, and each node's key
    // says rightly whether its element is held through a reference.
    std::vector<const ZVAvlTreeNode*> forward, backward;
    for (const ZVAvlTreeNode* n = t->first_in_sequence(); n; n = n->next_in_sequence()) {
        if (n->via_ref() != (n->contents().GetEntRef() != nullptr)) return false;
        forward.push_back(n);
    }
    for (const ZVAvlTreeNode* n = t->last_in_sequence(); n; n = n->prev_in_sequence()) backward.push_back(n);
    std::reverse(backward.begin(), backward.end());
    return forward == backward && forward.size() == t->size();
}

}  // namespace

// The bulk insertion does what adding each value in turn does: the same sequence, the same
// number placed, the same callbacks; values that reach nothing, values held already and a value
// given twice (also through two references to one entity) are left out.
TEST_F(OrderedSet, AddingAllAtOnceIsAddingEachInTurn) {
    TestHolder* one = store.create<TestHolder>();
    CallbackLog oneLog;
    oneLog.Watch(one->set);
    // Tags 1-6 stand for the entities; minus a tag for a new reference to it; 0 for null.
    auto value = [&](int t) {
        if (t == 0) return zv_ptr_base(2);
        if (t > 0) return P(t);
        TestRef* r = store.create<TestRef>();
        r->target.set(e_[static_cast<std::size_t>(-t - 1)]);
        return zv_ptr_base(r, 2);
    };
    struct Case {
        const char* what;
        std::vector<int> held, values;
    } cases[] = {
        {"into an empty set", {}, {4, 2, 6, 1}},
        {"already sorted", {}, {1, 2, 3, 4, 5, 6}},
        {"nulls and repeats", {}, {3, 0, 3, 5, 0, 5, 1}},
        {"after what it holds", {2, 5}, {6, 5, 1, 2, 3}},
        {"fewer than it holds", {1, 2, 3, 4, 5}, {6, 1}},
        {"nothing new", {1, 2}, {2, 1, 0}},
        {"through references", {1}, {-2, 2, -2, -3, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->set.clear();
        one->set.clear();
        for (int t : c.held) {
            h->set.insert(value(t));
            one->set.insert(value(t));
        }
        log.Take();
        oneLog.Take();
        std::vector<zv_ptr_base> values;
        for (int t : c.values) values.push_back(value(t));
        std::size_t added = 0;
        for (const zv_ptr_base& v : values) added += one->set.add(v) ? 1 : 0;
        EXPECT_EQ(h->set.add_all(values), added);
        EXPECT_EQ(Order(h->set), Order(one->set));
        EXPECT_EQ(h->set.size(), one->set.size());
        EXPECT_EQ(log.Take(), oneLog.Take());
        EXPECT_TRUE(BalancedAndWhole(h->set));
    }
}

// A large bulk insertion is one change: the tree comes out balanced (built whole into an empty
// set, linked afresh or element by element into a full one), undo tells each element removed
// newest first and gives back the set as it was, redo tells them added again oldest first, and a
// rejected transaction takes them back as undo does.
TEST(BulkAdd, IsOneChangeForUndoRedoAndRejection) {
    InstallTestAtoms();
    ZVStore store;
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> entities;
    for (int i = 1; i <= 600; ++i) {
        entities.push_back(store.create<TestEntity>());
        entities.back()->tag = i;
    }
    std::mt19937 rng(3);
    std::shuffle(entities.begin(), entities.end(), rng);
    auto values = [&](std::size_t from, std::size_t to) {
        std::vector<zv_ptr_base> v;
        for (std::size_t i = from; i < to; ++i) v.emplace_back(entities[i], 2);
        return v;
    };
    CallbackLog log;
    log.Watch(h->set);
    store.note_state();
    // Into the empty set, then as many again (linked afresh), then a few (placed one by one).
    for (auto [from, to] : {std::pair<std::size_t, std::size_t>{0, 200}, {200, 400}, {400, 420}}) {
        SCOPED_TRACE(to);
        const std::vector<int> before = Forward(h->set);
        const std::vector<zv_ptr_base> added = values(from, to);
        std::vector<std::string> told, undone;
        for (const zv_ptr_base& v : added) told.push_back("add:1:" + std::to_string(Tag(v)) + ":0");
        for (auto it = added.rbegin(); it != added.rend(); ++it) undone.push_back("pre:1:" + std::to_string(Tag(*it)) + ":0");
        for (auto it = added.rbegin(); it != added.rend(); ++it) undone.push_back("rem:1:" + std::to_string(Tag(*it)) + ":0");
        EXPECT_EQ(h->set.add_all(added), added.size());
        const std::vector<int> after = Forward(h->set);
        ASSERT_EQ(after.size(), before.size() + added.size());
        EXPECT_TRUE(BalancedAndWhole(h->set));
        EXPECT_EQ(log.Take(), told);
        ASSERT_TRUE(store.note_state());

        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Forward(h->set), before);
        EXPECT_TRUE(BalancedAndWhole(h->set));
        EXPECT_EQ(log.Take(), undone);
        for (const zv_ptr_base& v : added) EXPECT_FALSE(h->set.contains(v));
        ASSERT_TRUE(store.redo());
        EXPECT_EQ(Forward(h->set), after);
        EXPECT_TRUE(BalancedAndWhole(h->set));
        EXPECT_EQ(log.Take(), told);
        {
            g_experiment ex(store);
            h->set.add_all(values(to, to + 50));
            log.Take();
            ex.reject();
        }
        EXPECT_EQ(Forward(h->set), after);
        EXPECT_TRUE(BalancedAndWhole(h->set));
        EXPECT_EQ(log.Take().size(), 100u) << "each of the fifty told pre-remove and removed";
    }
}

// A bulk insertion that runs out of memory part way, into an empty set and into one that holds
// members, leaves the set and the store as they were: the nodes made so far go again, none is left
// registered with its element (forgetting the elements afterwards meets no stale holder), and the
// next insertion fills the set whole.
TEST(BulkAdd, RunningOutOfMemoryPartWayLeavesTheSetAsItWas) {
    InstallTestAtoms();
    ZVStore store;
    TestHolder* h = store.create<TestHolder>();
    TestHolder* other = store.create<TestHolder>();
    std::vector<TestEntity*> entities;
    for (int i = 1; i <= 40; ++i) {
        entities.push_back(store.create<TestEntity>());
        entities.back()->tag = i;
        // Held by another set as well: registering a second holder with an element allocates.
        other->set.insert(zv_ptr_base(entities.back(), 2));
    }
    std::shuffle(entities.begin(), entities.end(), std::mt19937(7));
    store.note_state();
    for (const std::size_t held : {std::size_t{0}, std::size_t{5}}) {
        SCOPED_TRACE(held);
        h->set.clear();
        for (std::size_t i = 0; i < held; ++i) h->set.insert(zv_ptr_base(entities[i], 2));
        store.note_state();
        std::vector<zv_ptr_base> values;
        for (TestEntity* e : entities) values.emplace_back(e, 2);
        const std::vector<int> before = Forward(h->set);
        const std::size_t liveBefore = store.live_count();
        const bool hadTree = h->set.tree() != nullptr;  // an empty set makes its tree atom on demand
        const std::size_t attempts = zv::test::ForEachAllocationFailure(
            [&] { h->set.add_all(values); },
            [&](std::size_t failAt, bool threw) {
                SCOPED_TRACE(failAt);
                if (threw) {
                    ASSERT_EQ(Forward(h->set), before);
                    ASSERT_TRUE(BalancedAndWhole(h->set));
                    ASSERT_EQ(store.live_count(), liveBefore + (!hadTree && h->set.tree() ? 1u : 0u))
                        << "a node made before the failure stayed";
                    store.note_state();
                } else {
                    ASSERT_EQ(h->set.size(), entities.size());
                    ASSERT_TRUE(BalancedAndWhole(h->set));
                    store.note_state();
                }
            });
        EXPECT_GT(attempts, 10u) << "the insertion met few failures: the test tests little";
    }
    // Every element forgotten: each leaves both sets, and undo brings them all back.
    for (TestEntity* e : entities) g_forget(e);
    EXPECT_EQ(h->set.size(), 0u);
    EXPECT_EQ(other->set.size(), 0u);
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(h->set.size(), entities.size());
    EXPECT_TRUE(BalancedAndWhole(h->set));
}

// A set filled by bulk insertions, one into the empty set and one into what it holds, is written
// and read back as it stands: the same members in the same sequence, in a tree that is balanced
// and finds each of them.
TEST(BulkAdd, ASetItFilledIsReadBackAsItWasWritten) {
    InstallTestAtoms();
    ZVStore store;
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> entities;
    for (int i = 1; i <= 500; ++i) {
        entities.push_back(store.create<TestEntity>());
        entities.back()->tag = i;
    }
    std::shuffle(entities.begin(), entities.end(), std::mt19937(5));
    std::vector<zv_ptr_base> first, second;
    for (std::size_t i = 0; i < 150; ++i) first.emplace_back(entities[i], 2);
    for (std::size_t i = 140; i < 500; ++i) second.emplace_back(entities[i], 2);  // ten held already
    ASSERT_EQ(h->set.add_all(first), 150u);
    ASSERT_EQ(h->set.add_all(second), 350u);
    const std::vector<int> written = Forward(h->set);
    ASSERT_EQ(written.size(), 500u);
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        TestHolder* back = nullptr;
        for (GAtom* a : *read)
            if (auto* x = dynamic_cast<TestHolder*>(a)) back = x;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Forward(back->set), written);
        EXPECT_TRUE(BalancedAndWhole(back->set));
        std::size_t found = 0;
        for (GAtom* a : *read)
            if (auto* e = dynamic_cast<TestEntity*>(a)) found += back->set.contains(zv_ptr_base(e, 2)) ? 1 : 0;
        EXPECT_EQ(found, 500u);
    }
}

// Bulk insertions into the blocks that large sets let go of (they come back out of order, and
// are taken in order of their addresses): each set holds exactly its values in the order given,
// in a tree that is balanced and finds each of them, over several rounds of sets made and
// dropped, into an empty set and into one that holds members.
TEST(BulkAdd, SetsMadeInTheBlocksOfDroppedSetsHoldTheirValuesInOrder) {
    InstallTestAtoms();
    ZVStore store;
    store.set_undo(false);  // dropped sets free their nodes at once
    std::vector<TestEntity*> entities;
    for (int i = 1; i <= 3000; ++i) {
        entities.push_back(store.create<TestEntity>());
        entities.back()->tag = i;
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::shuffle(entities.begin(), entities.end(), rng);
        TestHolder* h = store.create<TestHolder>();
        const std::size_t held = round % 2 == 0 ? 0 : 100;
        for (std::size_t i = 0; i < held; ++i) h->set.insert(zv_ptr_base(entities[i], 2));
        std::vector<zv_ptr_base> values;
        for (TestEntity* e : entities) values.emplace_back(e, 2);
        ASSERT_EQ(h->set.add_all(values), entities.size() - held);
        std::vector<int> expected;
        for (TestEntity* e : entities) expected.push_back(e->tag);
        EXPECT_EQ(Forward(h->set), expected);
        EXPECT_TRUE(BalancedAndWhole(h->set));
        std::size_t found = 0;
        for (TestEntity* e : entities) found += h->set.contains(zv_ptr_base(e, 2)) ? 1 : 0;
        EXPECT_EQ(found, entities.size());
        g_forget(h);
    }
}

namespace {

// A listener that shows what it hears: an element goes on display when added and comes off when
// removed (pre-remove is only a warning), as the display and selection listeners do.
struct Display {
    std::multiset<int> shown;
    static void Added(void*, void* data, GAtom*, void* context) {
        auto* self = static_cast<Display*>(context);
        const int t = Tag(static_cast<zv_ptr_call_data*>(data)->element);
        if (!self->shown.count(t)) self->shown.insert(t);
    }
    static void Removed(void*, void* data, GAtom*, void* context) {
        auto* self = static_cast<Display*>(context);
        const auto it = self->shown.find(Tag(static_cast<zv_ptr_call_data*>(data)->element));
        if (it != self->shown.end()) self->shown.erase(it);
    }
    void Watch(zv_ptr_container_base& c) {
        c.add_element_added_callback(&Added, this, nullptr);
        c.add_element_removed_callback(&Removed, this, nullptr);
    }
    std::vector<int> Sorted() const { return {shown.begin(), shown.end()}; }
};

}  // namespace

// A member moved within the set never leaves it: undoing or rejecting the move reports it leaving
// its new place and added back at its old one, and redoing it the other way round, so that a
// listener that shows what is added and hides what is removed still shows every member.
TEST_F(OrderedSet, UndoingOrRejectingAMoveReportsAMoveAndKeepsTheMemberShown) {
    for (int t : {1, 2, 3, 4}) h->set.insert(P(t));
    Display display;
    display.Watch(h->set);
    for (int t : {1, 2, 3, 4}) display.shown.insert(t);
    store.note_state();
    log.Take();
    zv_ptr_base rel = P(2);
    h->set.insert(P(4), 3, &rel);  // 1 2 4 3
    h->set.insert(P(1), 1, nullptr);  // 2 4 3 1
    EXPECT_EQ(Order(h->set), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:3:4:2", "add:1:1:0"}));
    ASSERT_TRUE(store.note_state());

    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Order(h->set), (std::vector<int>{1, 2, 3, 4}));
    // Undo tells newest first: 1 leaves the end, 4 its place after 2; then 1 is back at the front
    // and 4 at the end. Redo tells oldest first.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:1:1:0", "pre:4:4:2", "add:2:1:0", "add:1:4:0"}));
    EXPECT_EQ(display.Sorted(), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(Order(h->set), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:1:4:0", "pre:2:1:0", "add:3:4:2", "add:1:1:0"}));
    EXPECT_EQ(display.Sorted(), (std::vector<int>{1, 2, 3, 4}));
    {
        g_experiment ex(store);
        h->set.insert(P(3), 2, nullptr);
        EXPECT_EQ(Order(h->set), (std::vector<int>{3, 2, 4, 1}));
        ex.reject();
    }
    EXPECT_EQ(Order(h->set), (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(display.Sorted(), (std::vector<int>{1, 2, 3, 4}));
    log.Take();
}

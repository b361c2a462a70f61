/*
 * Exercises the entity containers of a TestHolder (plain, set and map) and the balanced trees
 * behind them: inserts, erases and bounds, listener callbacks, undo and redo, writing and reading,
 * experiments, deep copies and forgotten elements. Tests make tagged entities in the fixture's
 * store, put pointers to them into a container, then compare the sequence from Tags, the structure
 * from Balanced and the events from a CallbackLog. The tree sorts by serial, which follows
 * creation order within the store, while the set also keeps the sequence of insertion. Calls to
 * note_state close an undo step, so where they stand decides what a later undo takes back.
 */
#include "ContainerTestAtoms.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

class Containers : public ::testing::Test {
protected:
    void SetUp() override { InstallTestAtoms(); }
    // The tag labels an entity for the expectations and plays no part in sorting; the order of the
    // calls does, since a later entity gets a later serial.
    TestEntity* Entity(int tag) {
        TestEntity* e = store.create<TestEntity>();
        e->tag = tag;
        return e;
    }
    // Reads the container in its own sequence: by serial for plain, by insertion for set. The walk
    // ends when the iterator is no longer valid, not by comparing with an end iterator.
    std::vector<int> Tags(const zv_ptr_container_base& c) {
        std::vector<int> out;
        for (auto it = c.begin(); it.valid(); ++it) out.push_back(Tag(*it));
        return out;
    }
    ZVStore store;
};

// Heights, balance factors, parent links and the count of a tree: -1 when something is wrong.
int CheckShape(ZVAvlTreeNode* n, ZVAvlTreeNode* parent, std::uint32_t& count) {
    if (!n) return 0;
    if (n->parent() != parent) return -100;
    ++count;
    const int l = CheckShape(n->left(), n, count), r = CheckShape(n->right(), n, count);
    // The balance factor is right height minus left height. A node with a single leaf on its right
    // has l = 0 and r = 1, must store 1 and returns height 2. A failure returned from below is
    // negative, so it fails each ancestor in turn up to the root.
    if (l < 0 || r < 0 || r - l != n->balance_factor() || std::abs(r - l) > 1) return -100;
    return 1 + std::max(l, r);
}

// A container that has held nothing may have no tree, which passes. Otherwise the root must have
// no parent, and the nodes reached must match the stored size, which catches a subtree that was
// lost while the rest stayed balanced.
bool Balanced(const ZVAvlTree* t) {
    std::uint32_t count = 0;
    return !t || (CheckShape(t->root(), nullptr, count) >= 0 && count == t->size());
}

}  // namespace

TEST_F(Containers, TreeStaysSortedAndBalancedThroughInsertsAndRemovals) {
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> all;
    for (int i = 0; i < 200; ++i) all.push_back(Entity(i));
    // The fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
    std::mt19937 rng(11);
    std::shuffle(all.begin(), all.end(), rng);
    for (TestEntity* e : all) {
        ASSERT_TRUE(h->plain.insert(zv_ptr_base(e, 2)).second);
        ASSERT_TRUE(Balanced(h->plain.tree()));
    }
    // A second insert of an element already present is refused and reported by second being false.
    EXPECT_FALSE(h->plain.insert(zv_ptr_base(all[0], 2)).second);
    std::vector<int> tags = Tags(h->plain);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));  // serial order is creation order here
    EXPECT_EQ(tags.size(), 200u);
    // Removal follows the shuffled order too, so nodes go from varied places in the tree and not
    // just from one end. Of 200 elements 150 are taken out, which leaves the 50 checked below.
    for (int i = 0; i < 150; ++i) {
        zv_ptr_base e(all[static_cast<std::size_t>(i)], 2);
        h->plain.erase(e);
        ASSERT_FALSE(h->plain.contains(e));
        ASSERT_TRUE(Balanced(h->plain.tree()));
    }
    EXPECT_EQ(h->plain.size(), 50u);
}

// Elements made one after another arrive in order and are appended at the end of the tree: the
// tree stays balanced with every parent link right, and undo and redo give back each shape whole.
TEST_F(Containers, InOrderAppendsStayBalancedAndUndoRestoresEachShape) {
    TestHolder* h = store.create<TestHolder>();
    store.note_state();
    // Shapes after each step: the first appends into an empty tree, the second places a few
    // elements out of order first, then appends past them.
    std::vector<std::vector<int>> shapes;
    // Writes the tree in preorder as tag and balance factor, with -1 for a missing child, so two
    // equal lists mean the same shape and not merely the same elements. A lone node tagged 0 gives
    // 0, 0, -1, -1. A missing tree and an empty one both give a single -1, so the first undo state
    // matches either.
    auto shape = [&] {
        std::vector<int> out;
        std::function<void(ZVAvlTreeNode*)> walk = [&](ZVAvlTreeNode* n) {
            if (!n) {
                out.push_back(-1);
                return;
            }
            out.push_back(Tag(n->contents()));
            out.push_back(n->balance_factor());
            walk(n->left());
            walk(n->right());
        };
        walk(h->plain.tree() ? h->plain.tree()->root() : nullptr);
        return out;
    };
    shapes.push_back(shape());
    std::vector<TestEntity*> made;
    for (int i = 0; i < 300; ++i) made.push_back(Entity(i));
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(h->plain.insert(zv_ptr_base(made[static_cast<std::size_t>(i)], 2)).second);
        ASSERT_TRUE(Balanced(h->plain.tree())) << i;
    }
    store.note_state();
    shapes.push_back(shape());
    for (int i : {290, 170, 200}) ASSERT_TRUE(h->plain.insert(zv_ptr_base(made[static_cast<std::size_t>(i)], 2)).second);
    // Elements 170, 200 and 290 are already in, so the loop meets three duplicates and adds 147:
    // 150 + 3 + 147 = 300. Up to 289 the new elements still go in before 290; from 291 on they are
    // appended at the end.
    for (int i = 150; i < 300; ++i) {
        const zv_ptr_base e(made[static_cast<std::size_t>(i)], 2);
        // Asked before the insert, since afterwards the element is present in either case.
        const bool fresh = !h->plain.contains(e);
        ASSERT_EQ(h->plain.insert(e).second, fresh) << i;
        ASSERT_TRUE(Balanced(h->plain.tree())) << i;
    }
    store.note_state();
    shapes.push_back(shape());
    EXPECT_EQ(h->plain.size(), 300u);
    std::vector<int> tags = Tags(h->plain);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));

    // The first undo takes back the out-of-order inserts and the appends after them; the second
    // takes back the first 150 inserts together with the making of the entities, which belongs to
    // the same step.
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(shape(), shapes[1]);
    EXPECT_TRUE(Balanced(h->plain.tree()));
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(shape(), shapes[0]);
    ASSERT_TRUE(store.redo());
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(shape(), shapes[2]);
    EXPECT_TRUE(Balanced(h->plain.tree()));
}

TEST_F(Containers, CallbackKindsReportThePosition) {
    TestHolder* h = store.create<TestHolder>();
    CallbackLog log;
    log.Watch(h->plain);
    TestEntity* a = Entity(1);
    TestEntity* b = Entity(2);
    TestEntity* c = Entity(3);
    h->plain.insert(zv_ptr_base(b, 2));  // empty: first
    h->plain.insert(zv_ptr_base(c, 2));  // greatest: last
    h->plain.insert(zv_ptr_base(a, 2));  // smallest: first
    // Made but not inserted, so it must leave no entry in the log.
    TestEntity* mid = Entity(4);
    (void)mid;
    // The second field tells the position: 2 for first, 1 for last, 4 for in between; the third is
    // the element's tag. The first element of an empty container counts as first, not last. Take
    // also empties the log, so the next call returns just what came after.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:2:2:0", "add:1:3:0", "add:2:1:0"}));
    // With 1, 2 and 3 present, 2 leaves from the middle and reports 4; then 1 is the first of the
    // remaining two and reports 2. Each removal is heard twice, as pre and then as rem.
    h->plain.erase(zv_ptr_base(b, 2));
    h->plain.erase(zv_ptr_base(a, 2));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:4:2:1", "rem:4:2:1", "pre:2:1:0", "rem:2:1:0"}));
}

TEST_F(Containers, UndoAndRedoReplayTheCallbacksOnce) {
    TestHolder* h = store.create<TestHolder>();
    TestEntity* a = Entity(1);
    // Closes the step that made the entity, so that the undo below takes back the insert alone and
    // a can still be looked up.
    store.note_state();
    CallbackLog log;
    log.Watch(h->plain);
    h->plain.insert(zv_ptr_base(a, 2));
    store.note_state();
    // Drops the entry of the insert itself; what follows is then due to undo and redo alone.
    log.Take();
    const std::size_t steps = store.undo_count();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:2:1:0", "rem:2:1:0"}));
    EXPECT_FALSE(h->plain.contains(zv_ptr_base(a, 2)));
    EXPECT_EQ(store.undo_count(), steps - 1);  // replaying recorded nothing new
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:2:1:0"}));
    EXPECT_TRUE(h->plain.contains(zv_ptr_base(a, 2)));
}

TEST_F(Containers, BoundsOfAnAbsentElementAreTheEnd) {
    TestHolder* h = store.create<TestHolder>();
    TestEntity* a = Entity(1);
    TestEntity* absent = Entity(2);
    TestEntity* c = Entity(3);
    h->plain.insert(zv_ptr_base(a, 2));
    h->plain.insert(zv_ptr_base(c, 2));
    // Unlike std::set, a bound for an absent element does not fall on the next greater one: with 1
    // and 3 present, asking for 2 gives the end and not 3. Callers that want a neighbour must ask
    // with an element that is in the container.
    EXPECT_FALSE(h->plain.lower_bound(zv_ptr_base(absent, 2)).valid());
    EXPECT_FALSE(h->plain.upper_bound(zv_ptr_base(absent, 2)).valid());
    EXPECT_EQ(Tag(*h->plain.lower_bound(zv_ptr_base(a, 2))), 1);
    EXPECT_EQ(Tag(*h->plain.upper_bound(zv_ptr_base(a, 2))), 3);
    EXPECT_EQ(h->plain.count(zv_ptr_base(absent, 2)), 0u);
    zv_ptr_container_base::iterator it;
    // Sets the iterator passed in instead of returning a new one. The same variable is used for
    // both calls, so the second also shows that an iterator left invalid can be set to an element
    // again.
    zv_ptr_container_iterator(it, h->plain, 8, nullptr);
    EXPECT_FALSE(it.valid());
    zv_ptr_container_iterator(it, h->plain, 3, nullptr);
    EXPECT_EQ(Tag(*it), 3);
}

TEST_F(Containers, WholeContainerTestsAndAlgebraWithEmptyAndSelf) {
    TestHolder* h = store.create<TestHolder>();
    TestHolder* empty = store.create<TestHolder>();
    h->plain.insert(zv_ptr_base(Entity(1), 2));
    h->plain.insert(zv_ptr_base(Entity(2), 2));
    // An empty argument satisfies contains_none and contains_all alike, since there is no element
    // to fail the test, and for the same reason contains_any is false.
    EXPECT_TRUE(h->plain.contains_none(empty->plain));
    EXPECT_FALSE(empty->plain.contains_all(h->plain));
    EXPECT_TRUE(h->plain.contains_all(empty->plain));
    EXPECT_FALSE(h->plain.contains_any(empty->plain));
    // Containers of different kinds can be compared, and two empty ones are equal.
    EXPECT_TRUE(empty->plain == empty->set);

    struct Algebra : zv_ptr_container_base {
        using zv_ptr_container_base::operator_and_equals;
        using zv_ptr_container_base::operator_minus_equals;
    };
    auto& self = static_cast<Algebra&>(h->plain);
    self.operator_and_equals(h->plain);
    EXPECT_EQ(h->plain.size(), 2u);
    // The argument is the very container being emptied, so the subtraction has to cope with its
    // operand shrinking as it goes.
    self.operator_minus_equals(h->plain);
    EXPECT_TRUE(h->plain.empty());
    EXPECT_NE(h->plain.tree(), nullptr);  // emptied, the tree stays
}

TEST_F(Containers, DeletingAnElementElsewhereTakesItOut) {
    TestHolder* h = store.create<TestHolder>();
    TestEntity* a = Entity(1);
    TestEntity* b = Entity(2);
    h->plain.insert(zv_ptr_base(a, 2));
    h->plain.insert(zv_ptr_base(b, 2));
    store.note_state();
    CallbackLog log;
    log.Watch(h->plain);
    // No erase is called here: forgetting the entity is enough for the container to drop it, and
    // listeners get two entries as they do for one erase.
    g_forget(a);
    EXPECT_EQ(Tags(h->plain), (std::vector<int>{2}));
    EXPECT_EQ(log.Take().size(), 2u);
    // Closes the step holding both the forgetting and the removal it caused, so a single undo
    // brings back the entity and its place in the container.
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Tags(h->plain), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Balanced(h->plain.tree()));
}

TEST_F(Containers, WithBit4DeletingTheLastElementDeletesTheHolder) {
    struct Case {
        const char* what;
        int elements;
        bool holderGone;
    } cases[] = {{"only element", 1, true}, {"one of two", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHolder* h = store.create<TestHolder>();
        // Set before the inserts. With this bit the holder goes once forgetting an element leaves
        // the container empty: with one element it becomes a ghost, with two it stays and keeps
        // the other.
        h->plain.behaviors(0x04 | 0x02);
        std::vector<TestEntity*> es;
        for (int i = 0; i < c.elements; ++i) {
            es.push_back(Entity(i + 1));
            h->plain.insert(zv_ptr_base(es.back(), 2));
        }
        g_forget(es[0]);
        EXPECT_EQ(h->is_ghost(), c.holderGone);
        // The container is looked at only while its holder is still alive.
        if (!c.holderGone) {
            EXPECT_EQ(h->plain.size(), 1u);
        }
    }
}

TEST_F(Containers, FileStreamRoundTripsAndAnEmptyContainerMakesNoTree) {
    TestHolder* h = store.create<TestHolder>();
    // Left without elements on purpose; after the read it must have no tree at all, not an empty
    // one.
    TestHolder* empty = store.create<TestHolder>();
    (void)empty;
    for (int i = 1; i <= 3; ++i) h->plain.insert(zv_ptr_base(Entity(i), 2));
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        std::vector<TestHolder*> holders;
        for (GAtom* a : *read)
            if (auto* x = dynamic_cast<TestHolder*>(a)) holders.push_back(x);
        ASSERT_EQ(holders.size(), 2u);
        EXPECT_EQ(Tags(holders[0]->plain), (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(Balanced(holders[0]->plain.tree()));
        EXPECT_EQ(holders[1]->plain.tree(), nullptr);
        // Serials are renumbered by a read; from then on the image is stable.
        ZVStore third;
        ASSERT_TRUE(third.read(other.write(enc)).ok());
        // The second and third images are compared, not the first and second, because the first
        // read may change the serials and with them the text.
        EXPECT_EQ(third.write(enc), other.write(enc));
    }
}

// A read builds each tree from its elements: in order already (a plain tree, or an ordered set
// filled in creation order) or not (an ordered set filled out of order), the tree comes back
// sorted, balanced and searchable, and the set keeps its sequence.
TEST_F(Containers, ReadBuildsSortedBalancedTreesWhateverTheSequence) {
    TestHolder* inOrder = store.create<TestHolder>();
    TestHolder* shuffled = store.create<TestHolder>();
    std::vector<TestEntity*> all;
    for (int i = 0; i < 300; ++i) all.push_back(Entity(i));
    for (TestEntity* e : all) {
        inOrder->plain.insert(zv_ptr_base(e, 2));
        inOrder->set.insert(zv_ptr_base(e, 2));
    }
    std::vector<TestEntity*> mixed = all;
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(3));
    // The plain container of this holder stays empty, which is why the loop below skips a
    // container without a tree after comparing the tags.
    for (TestEntity* e : mixed) shuffled->set.insert(zv_ptr_base(e, 2));
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        std::vector<TestHolder*> holders;
        for (GAtom* a : *read)
            if (auto* x = dynamic_cast<TestHolder*>(a)) holders.push_back(x);
        ASSERT_EQ(holders.size(), 2u);
        for (int which = 0; which < 2; ++which) {
            const TestHolder* from = which == 0 ? inOrder : shuffled;
            TestHolder* h = holders[static_cast<std::size_t>(which)];
            for (zv_ptr_container_base* c : std::initializer_list<zv_ptr_container_base*>{&h->plain, &h->set}) {
                const zv_ptr_container_base& original = c == &h->plain ? from->plain : from->set;
                // For the shuffled set this compares the sequence of insertion, which the tree's
                // order cannot supply, so the sequence must survive the read separately.
                EXPECT_EQ(Tags(*c), Tags(original));
                if (!c->tree()) continue;
                EXPECT_TRUE(Balanced(c->tree()));
                std::vector<std::uint64_t> serials;
                // Walks the nodes in tree order instead of using the container's iterator, which
                // for a set follows the insertion sequence and would say nothing about sorting.
                for (ZVAvlTreeNode* n = c->tree()->first_in_tree(); n; n = n->next_in_tree())
                    serials.push_back(n->contents().library_ptr().target_serial());
                EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
                // Sorted serials may still repeat, so equal neighbours are ruled out as well.
                EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end());
                for (auto it = c->begin(); it.valid(); ++it) ASSERT_TRUE(c->contains(*it));
            }
        }
    }
}

// An element that no longer reaches an entity when read (a reference whose target was taken away)
// takes no place: the others keep their order both ways, the tree stays balanced and searchable,
// and no node is left over for it among the store's atoms.
TEST_F(Containers, ReadDropsAnElementThatReachesNoEntity) {
    TestHolder* h = store.create<TestHolder>();
    TestEntity* a = Entity(1);
    TestEntity* b = Entity(2);
    TestEntity* c = Entity(3);
    TestRef* r = store.create<TestRef>();
    // The reference has a target while it is inserted and loses it only before the write, so the
    // element is accepted first and turns out to reach nothing when read.
    r->target.set(b);
    for (GAtom* e : std::initializer_list<GAtom*>{c, r, a}) {
        ASSERT_TRUE(h->set.insert(zv_ptr_base(e, 2), 1, nullptr).second);
        ASSERT_TRUE(h->plain.insert(zv_ptr_base(e, 2)).second);
    }
    r->target.set(nullptr);
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        TestHolder* copy = nullptr;
        for (GAtom* x : *read)
            if (!copy) copy = dynamic_cast<TestHolder*>(x);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Tags(copy->set), (std::vector<int>{3, 1}));
        // Reading from the back as well shows that the sequence was closed up in both directions
        // around the dropped element.
        std::vector<int> backward;
        for (auto it = copy->set.rbegin(); it.valid(); ++it) backward.push_back(Tag(*it));
        EXPECT_EQ(backward, (std::vector<int>{1, 3}));
        // Plain sorts by serial, and a was made before c, so the result is 1, 3 although c was
        // inserted first.
        EXPECT_EQ(Tags(copy->plain), (std::vector<int>{1, 3}));
        for (zv_ptr_container_base* k : std::initializer_list<zv_ptr_container_base*>{&copy->set, &copy->plain}) {
            EXPECT_EQ(k->size(), 2u);
            EXPECT_TRUE(Balanced(k->tree()));
            for (auto it = k->begin(); it.valid(); ++it) EXPECT_TRUE(k->contains(*it));
        }
        // Nodes in use by a container are not listed among the live atoms, so a node appearing
        // here would be one that belongs to no tree.
        for (GAtom* x : other.live_atoms()) EXPECT_EQ(dynamic_cast<ZVAvlTreeNode*>(x), nullptr);
    }
}

TEST_F(Containers, RejectedTransactionRestoresTreeAndCallbacksTell) {
    TestHolder* h = store.create<TestHolder>();
    for (int i = 1; i <= 5; ++i) h->plain.insert(zv_ptr_base(Entity(i), 2));
    // Made before the image is taken, so the entity is part of the state that the experiment
    // returns to, and only its insertion is reversed.
    TestEntity* late = Entity(9);
    store.note_state();
    const std::string before = store.write(g_encoding::binary);
    CallbackLog log;
    log.Watch(h->plain);
    {
        // Nothing accepts the experiment, so leaving the block takes back the changes made inside
        // it.
        g_experiment t(store);
        h->plain.erase(*h->plain.begin());
        h->plain.insert(zv_ptr_base(late, 2));
        // Discards the entries of the erase and the insert, so that the log afterwards holds the
        // reversal alone.
        log.Take();
    }
    EXPECT_EQ(store.write(g_encoding::binary), before);
    EXPECT_TRUE(Balanced(h->plain.tree()));
    // The listeners hear the reversal, newest change first.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:1:9:0", "rem:1:9:0", "add:2:1:0"}));
}

TEST_F(Containers, DeepCopyOfAHolderGetsItsOwnTree) {
    TestHolder* h = store.create<TestHolder>();
    h->plain.insert(zv_ptr_base(Entity(1), 2));
    h->plain.insert(zv_ptr_base(Entity(2), 2));
    auto copies = g_deep_copy({h});
    auto* c = dynamic_cast<TestHolder*>(copies.front());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->plain.tree(), h->plain.tree());
    EXPECT_EQ(Tags(c->plain), (std::vector<int>{1, 2}));
    c->plain.insert(zv_ptr_base(Entity(3), 2));
    EXPECT_EQ(h->plain.size(), 2u);
    // The tree's link back to its container must lead to the copy; left on the original, it would
    // tie the copied tree to the wrong holder.
    EXPECT_EQ(c->plain.tree()->owning_container(), &c->plain);
}

// An owning container's elements belong to its holder: a deep copy of the holder copies them, and
// the copy's tree, ordered by its elements' serials, still finds every one. A weak container's
// elements stay shared. Before, the copy's owning container held the original elements.
TEST_F(Containers, DeepCopyOfAHolderCopiesTheElementsItOwns) {
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> owned;
    for (int i = 1; i <= 9; ++i) owned.push_back(Entity(i));
    // Inserted against serial order, so that the tree's shape differs from the order of the scan.
    for (int i : {5, 2, 8, 0, 7, 3, 6, 1, 4}) h->plain.insert(zv_ptr_base(owned[i], 2));
    TestEntity* weak = Entity(20);
    h->set.insert(zv_ptr_base(weak, 2));
    // This element is in both containers: plain owns it, so it is copied with the holder, and the
    // copied set must then point to that same copy. It was made before weak, but its copy is
    // newer, so the two change places in the tree's order.
    h->set.insert(zv_ptr_base(owned[3], 2));

    auto* c = dynamic_cast<TestHolder*>(g_deep_copy({h}).front());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->plain.size(), owned.size());
    EXPECT_TRUE(Balanced(c->plain.tree()));
    std::vector<int> tags;
    for (auto it = c->plain.begin(); it.valid(); ++it) {
        GAtom* e = (*it).CastToGAtom();
        // A copied element has an original's tag but must not be one of the original atoms.
        EXPECT_EQ(std::find(owned.begin(), owned.end(), e), owned.end()) << "an element shared";
        EXPECT_TRUE(c->plain.contains(zv_ptr_base(e, 2))) << "the copied tree finds its own element";
        tags.push_back(Tag(*it));
    }
    EXPECT_EQ(tags, Tags(h->plain));
    for (TestEntity* e : owned) {
        // Looking up an original in the copied tree must fail although an element with the same
        // tag is there, because the search goes by the atom and not by its tag.
        EXPECT_FALSE(c->plain.contains(zv_ptr_base(e, 2)));
        EXPECT_TRUE(h->plain.contains(zv_ptr_base(e, 2)));
    }
    // A weak container's element outside the copy stays shared; one copied with the holder is its
    // copy, and the tree still finds both, though the copy's serial now sorts after the other.
    EXPECT_TRUE(c->set.contains(zv_ptr_base(weak, 2))) << "a weak container's element stays shared";
    EXPECT_FALSE(c->set.contains(zv_ptr_base(owned[3], 2)));
    std::vector<GAtom*> copied;
    // Finds the copy of owned[3] by its tag, since the copy's address is not known beforehand;
    // tags 1 to 9 are distinct, so exactly one must match.
    for (auto it = c->plain.begin(); it.valid(); ++it)
        if (Tag(*it) == 4) copied.push_back((*it).CastToGAtom());
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_TRUE(c->set.contains(zv_ptr_base(copied.front(), 2)));
    EXPECT_EQ(Tags(c->set), (std::vector<int>{20, 4}));
}

// Commands gather entity lists in local containers that no atom holds.
TEST_F(Containers, LocalContainersWorkAndLeaveNothingBehind) {
    // Taken before the containers exist, so the comparison at the end shows whether their working
    // atoms were cleaned up when the block closed.
    const std::size_t scratch = ZVStore::scratch().live_count();
    TestEntity* a = Entity(1);
    TestEntity* b = Entity(2);
    {
        zv_ptr_set_base picked;
        zv_ptr_map_base pairs;
        picked.insert(zv_ptr_base(b, 2));
        picked.insert(zv_ptr_base(a, 2));
        pairs.insert(zv_ptr_pair(zv_ptr_base(a, 2), zv_ptr_base(b, 2)));
        EXPECT_EQ(Tags(picked), (std::vector<int>{2, 1}));
        // One call affects both containers: the set loses the element, and the map loses its
        // single pair because a was the first half of it.
        g_forget(a);
        EXPECT_EQ(Tags(picked), (std::vector<int>{2}));
        EXPECT_TRUE(pairs.empty());
    }
    EXPECT_EQ(ZVStore::scratch().live_count(), scratch);
}

// The trees and nodes behind entity containers are the containers' own: the store does not list
// them with the user's atoms, and forgetting or copying one from outside leaves the container whole.
TEST_F(Containers, TheirOwnAtomsAreNotListedForgottenOrCopiedFromOutside) {
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> all;
    for (int i = 1; i <= 6; ++i) all.push_back(Entity(i));
    for (TestEntity* e : all) {
        h->plain.insert(zv_ptr_base(e, 2));
        h->set.insert(zv_ptr_base(e, 2));
    }
    // Takes the entities two at a time, giving the pairs 1-2, 3-4 and 5-6 and so the map size of 3
    // expected below.
    for (std::size_t i = 0; i + 1 < all.size(); i += 2)
        h->map.insert(zv_ptr_pair(zv_ptr_base(all[i], 2), zv_ptr_base(all[i + 1], 2)));
    store.note_state();
    for (GAtom* a : store.live_atoms())
        EXPECT_TRUE(a->type().is_a(TestHolder::Type) || a->type().is_a(TestEntity::Type))
            << a->type().class_name() << " is listed";
    const std::string start = store.write(g_encoding::binary);

    std::vector<GAtom*> inner{h->plain.tree(), h->plain.tree()->root(), h->set.tree(), h->set.tree()->root(),
                              h->map.map(), h->map.map()->first_tree_root()};
    for (GAtom* a : inner) ASSERT_NE(a, nullptr);
    // Asked to copy just a container's internal atoms, the deep copy returns nothing.
    EXPECT_TRUE(g_deep_copy(inner).empty());
    // Forgetting these atoms directly has no effect, which the unchanged image below confirms;
    // they go only with their holder, as the end of the test shows.
    for (GAtom* a : inner) g_forget(a);
    for (GAtom* a : inner) EXPECT_FALSE(a->is_ghost());
    EXPECT_EQ(store.write(g_encoding::binary), start);
    EXPECT_EQ(Tags(h->plain), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(h->set.size(), 6u);
    EXPECT_EQ(h->map.size(), 3u);
    EXPECT_TRUE(Balanced(h->plain.tree()));

    // Forgetting the holder still takes them along, and undo brings them back.
    g_forget(h);
    // The pointers in inner are still usable here: the forgotten tree and root remain as ghosts
    // that undo can revive.
    EXPECT_TRUE(inner[0]->is_ghost());
    EXPECT_TRUE(inner[1]->is_ghost());
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(store.write(g_encoding::binary), start);
}

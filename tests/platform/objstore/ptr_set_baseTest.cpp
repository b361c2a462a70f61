#include "ObjStoreTestFixture.h"
#include "platform/objstore/g_experiment.h"
#include "platform/objstore/g_ptr_visit_stream.h"

namespace {

class PtrSet : public ContainerFixture {
protected:
    void SetUp() override {
        node = store.create<TNode>();
        ContainerFixture::SetUp();
    }
    TNode* node = nullptr;
};

using Log = CallbackLog;

}  // namespace

TEST_F(PtrSet, KeepsInsertionOrderPlacesAndMoves) {
    for (int i : {3, 1, 2}) EXPECT_TRUE(node->members.insert(N(i)));
    EXPECT_FALSE(node->members.insert(N(1)));  // kind 0 leaves a member where it is
    EXPECT_EQ(Values(node->members), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(node->members.insert(N(3), 1));
    EXPECT_TRUE(node->members.insert(N(4), 2));
    EXPECT_TRUE(node->members.insert(N(5), 3, N(1)));
    EXPECT_FALSE(node->members.insert(N(2), 4, N(2)));
    EXPECT_EQ(Values(node->members), (std::vector<int>{4, 1, 5, 2, 3}));
    EXPECT_TRUE(node->members.contains(N(5)));
    ptr_set_base::iterator it;
    _g_ptr_container_iterator(it, node->members, ptr_set_base::last_action, nullptr);
    EXPECT_EQ(*it, N(3));
    _g_ptr_container_iterator(it, node->members, ptr_set_base::find_action, N(5));
    EXPECT_EQ(*it, N(5));
    _g_ptr_container_iterator(it, node->members, 9, nullptr);
    EXPECT_FALSE(it.valid());
    TNode* other = store.create<TNode>();
    other->members.insert(N(2));
    _g_copy_elements(other->members, node->members);
    EXPECT_EQ(Values(other->members), (std::vector<int>{4, 1, 5, 2, 3}));
}

TEST_F(PtrSet, ForgottenMemberLeavesAndUndoReplaysTheCallbacks) {
    for (int i : {1, 2, 3}) node->members.insert(N(i));
    store.note_state();
    Log log;
    log.Watch(node->members);
    g_forget(N(2));
    EXPECT_EQ(Values(node->members), (std::vector<int>{1, 3}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:4:2", "rem:4:2"}));
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Values(node->members), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:3:2"}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:4:2", "rem:4:2"}));
}

TEST_F(PtrSet, OwningSetTakesItsElementsAlong) {
    node->parts.insert(N(1));
    node->parts.insert(N(2));
    node->members.insert(N(2));
    node->parts.erase(N(1));
    EXPECT_TRUE(N(1)->is_ghost());
    store.note_state();
    g_forget(node);
    EXPECT_TRUE(N(2)->is_ghost());
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_FALSE(N(2)->is_ghost());
    EXPECT_EQ(Values(node->parts), (std::vector<int>{2}));
    EXPECT_EQ(Values(node->members), (std::vector<int>{2}));
}

TEST_F(PtrSet, SortedSetIteratesInItsOrder) {
    struct ByValueDescending : g_atom_comparator {
        int operator()(const GAtom* a, const GAtom* b) const override {
            const double x = static_cast<const TNum*>(a)->value(), y = static_cast<const TNum*>(b)->value();
            return x > y ? -1 : x < y ? 1 : 0;
        }
        std::unique_ptr<g_atom_comparator> copy() const override { return std::make_unique<ByValueDescending>(); }
    };
    struct Holder : TNode {
        sorted_ptr_set<TNum> byValue{ByValueDescending()};
        void stream(g_stream& s) override { s << byValue; }
    };
    auto* h = static_cast<Holder*>(store.adopt(std::make_unique<Holder>()));
    for (int i : {2, 5, 1, 4}) h->byValue.insert(N(i));
    EXPECT_EQ(Values(h->byValue), (std::vector<int>{5, 4, 2, 1}));
    ptr_set_base::iterator it;
    _g_ptr_container_iterator(it, h->byValue, ptr_set_base::upper_bound_action, N(4));
    EXPECT_EQ(*it, N(2));
}

TEST_F(PtrSet, StreamsKeepTheOrderAndAnEmptySetMakesNoAtom) {
    for (int i : {4, 2, 5}) node->members.insert(N(i));
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        auto* copy = dynamic_cast<TNode*>(read->front());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Values(copy->members), (std::vector<int>{4, 2, 5}));
        EXPECT_EQ(copy->parts.set(), nullptr);
        g_forget(copy->members.begin().node()->element());
        EXPECT_EQ(Values(copy->members), (std::vector<int>{2, 5}));
    }
}

TEST_F(PtrSet, RejectedTransactionRestoresTheSet) {
    for (int i : {1, 2, 3}) node->members.insert(N(i));
    store.note_state();
    const std::string before = store.write(g_encoding::binary);
    {
        g_experiment t(store);
        node->members.erase(N(1));
        node->members.insert(N(4), 2);
        node->members.insert(N(3), 2);
    }
    EXPECT_EQ(store.write(g_encoding::binary), before);
    EXPECT_EQ(Values(node->members), (std::vector<int>{1, 2, 3}));
}

// A member moved to another place is reported as added, with no removal for its old place. It
// never leaves the set, so undo and rejection report it pre-removed at its new place and added
// back at its old one (redo the other way round), never removed: a listener that takes what is
// removed off the display keeps showing it.
TEST_F(PtrSet, MovedMemberIsReportedAddedAndItsReplayReportsAMove) {
    for (int i : {1, 2, 3}) node->members.insert(N(i));
    store.note_state();
    Log log;
    log.Watch(node->members);
    EXPECT_TRUE(node->members.insert(N(1), 1));
    EXPECT_EQ(Values(node->members), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:1:1"}));
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Values(node->members), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:1:1", "add:2:1"}));
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(Values(node->members), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"pre:2:1", "add:1:1"}));
    {
        g_experiment t(store);
        EXPECT_TRUE(node->members.insert(N(3), 4, N(2)));
        EXPECT_EQ(Values(node->members), (std::vector<int>{3, 2, 1}));
    }
    EXPECT_EQ(Values(node->members), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"add:2:3", "pre:2:3", "add:3:3"}));
    EXPECT_EQ(node->members.size(), 3u);
}

// Downward scans tell owned from weak elements by the collection a pointer stands in.
TEST_F(PtrSet, FileKindVisitShowsTheCollectionOfEachElement) {
    node->members.insert(N(1));
    node->parts.insert(N(2));
    node->link.set(N(3));
    std::vector<std::pair<int, int>> seen;  // (value, collection behaviours)
    struct Visit : g_ptr_visit_stream {
        explicit Visit(std::vector<std::pair<int, int>>* out) : g_ptr_visit_stream(g_stream::file), out_(out) {}
        void on_pointer(g_ptr_base& p) override {
            if (auto* n = dynamic_cast<TNum*>(p.get())) out_->emplace_back(static_cast<int>(n->value()), collection_behaviors());
        }
        std::vector<std::pair<int, int>>* out_;
    } visit(&seen);
    visit.scan(*node);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 0}, {1, 2}, {2, 3}}));
}

// Commands gather result sets in local variables that no atom holds.
TEST_F(PtrSet, ALocalSetWorksAndLeavesNothingBehind) {
    const std::size_t scratch = ZVStore::scratch().live_count();
    const std::size_t part = store.live_count();
    {
        ptr_set<TNum> found;
        for (int i : {2, 1, 3}) found.insert(N(i));
        EXPECT_EQ(Values(found), (std::vector<int>{2, 1, 3}));
        g_forget(N(1));
        EXPECT_EQ(Values(found), (std::vector<int>{2, 3}));
        EXPECT_GT(ZVStore::scratch().live_count(), scratch);
    }
    EXPECT_EQ(ZVStore::scratch().live_count(), scratch);
    EXPECT_EQ(store.live_count(), part - 1);
    store.note_state();
    ASSERT_TRUE(store.undo());  // the part's own history is untouched by the local set
    EXPECT_FALSE(N(1)->is_ghost());
}

// A container's own atoms (its tree atom and nodes) belong to it: the store does not list them
// with the user's atoms, and forgetting or copying one from outside leaves the container whole.
TEST_F(PtrSet, ItsOwnAtomsAreNotListedForgottenOrCopiedFromOutside) {
    for (int i = 1; i <= kNums; ++i) {
        node->members.insert(N(i));
        bag->list.push_back(N(i));
        bag->map.insert(N(i), nullptr);
    }
    store.note_state();
    for (GAtom* a : store.live_atoms())
        EXPECT_TRUE(a->type().is_a(TNum::Type) || a->type().is_a(TNode::Type) || a->type().is_a(TBag::Type))
            << a->type().class_name() << " is listed";
    const std::string start = store.write(g_encoding::binary);
    const std::size_t listed = store.live_atoms().size();

    std::vector<GAtom*> inner{node->members.set(), node->members.find(N(3)).node(), bag->list.set(),
                              bag->list.begin().node(), bag->map.find(N(6)).node()};
    for (GAtom* a : inner) ASSERT_NE(a, nullptr);
    EXPECT_TRUE(g_deep_copy(inner).empty());
    for (GAtom* a : inner) g_forget(a);
    for (GAtom* a : inner) EXPECT_FALSE(a->is_ghost());
    EXPECT_EQ(store.write(g_encoding::binary), start);
    EXPECT_EQ(store.live_atoms().size(), listed);
    EXPECT_EQ(Values(node->members), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Values(bag->list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bag->map.size(), 6u);

    // Copying the holder still copies its container, nodes and all.
    auto copies = g_deep_copy({node});
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(Values(static_cast<TNode*>(copies[0])->members), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// A set whose elements live in another store: undo there turns elements into ghosts without
// telling the set. They keep their place, so the live elements are still found and a member is
// not added twice; redo brings the ghosts back where they were.
TEST(PtrSetAcrossStores, AnElementGhostedByUndoKeepsItsPlace) {
    ZVStore elements;
    std::vector<TNum*> e;
    auto make = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            e.push_back(elements.create<TNum>());
            e.back()->value(i);
        }
        ASSERT_TRUE(elements.note_state());
    };
    make(1, 3);
    make(4, 7);
    ptr_set<GAtom> set;
    sorted_ptr_set<GAtom> sorted;
    for (TNum* n : e) {
        set.insert(n);
        sorted.insert(n);
    }
    ASSERT_TRUE(elements.undo());  // 4 to 7 are ghosts now
    EXPECT_FALSE(set.insert(e[0]));
    for (ptr_set_base* s : {static_cast<ptr_set_base*>(&set), static_cast<ptr_set_base*>(&sorted)}) {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(s->contains(e[static_cast<std::size_t>(i)])) << i + 1;
        s->insert(e[0]);
        s->insert(e[2]);
        EXPECT_EQ(s->size(), 7u);
    }
    ASSERT_TRUE(elements.redo());
    EXPECT_FALSE(set.insert(e[5]));
    for (ptr_set_base* s : {static_cast<ptr_set_base*>(&set), static_cast<ptr_set_base*>(&sorted)}) {
        for (TNum* n : e) EXPECT_TRUE(s->contains(n)) << n->value();
        s->insert(e[5]);
        EXPECT_EQ(s->size(), 7u);
    }
    EXPECT_EQ(Values(sorted), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

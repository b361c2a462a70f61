// Long random sequences of changes to two ordered entity sets: insertions of every kind (moves of
// members among them), removals, bulk insertions, clearing, entities forgotten elsewhere, and
// transactions kept or rejected. At every step boundary the sequences are recorded; undo and redo
// (also from the middle of the history, then branching off) and rejections must meet them
// exactly, every tree must stay sorted, balanced and searchable, and a listener that shows what
// it hears added and hides what it hears leaving must show exactly the members.
//
// Twenty seeds run in the test command. ZV_PTR_SET_PROPERTY_SEED runs one seed of your choosing.
#include "ContainerTestAtoms.h"
#include "core/ZVAvlTreeNode.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSteps = 200;
constexpr int kEntities = 40;

std::vector<std::uint32_t> Seeds() {
    if (const char* seed = std::getenv("ZV_PTR_SET_PROPERTY_SEED"))
        return {static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))};
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t s = 1; s <= 20; ++s) seeds.push_back(s);
    return seeds;
}

using Id = std::pair<std::uint32_t, std::uint64_t>;  // an element's store and serial

Id IdOf(const zv_ptr_base& p) { return {p.library_ptr().target_store(), p.library_ptr().target_serial()}; }

// Shows an element when it hears it added, hides it when it hears it is leaving (pre-remove) or
// removed. (A removal redone after its element was forgotten elsewhere is heard only as a
// pre-remove: the element reaches nothing by the time it is gone.)
struct PropertyDisplay {
    std::set<Id> shown;
    static void Added(void*, void* data, GAtom*, void* context) {
        static_cast<PropertyDisplay*>(context)->shown.insert(
            IdOf(static_cast<zv_ptr_call_data*>(data)->element));
    }
    static void Removed(void*, void* data, GAtom*, void* context) {
        static_cast<PropertyDisplay*>(context)->shown.erase(
            IdOf(static_cast<zv_ptr_call_data*>(data)->element));
    }
};

int Height(ZVAvlTreeNode* n, ZVAvlTreeNode* parent, std::uint32_t& count) {
    if (!n) return 0;
    if (n->parent() != parent) return -100;
    ++count;
    const int l = Height(n->left(), n, count), r = Height(n->right(), n, count);
    if (l < 0 || r < 0 || r - l != n->balance_factor() || std::abs(r - l) > 1) return -100;
    return 1 + std::max(l, r);
}

class Runner {
public:
    Runner(ZVStore& store, std::uint32_t seed) : store_(store), rng_(seed) {
        for (int i = 0; i < 2; ++i) {
            holders_.push_back(store_.create<TestHolder>());
            displays_.emplace_back();
        }
        for (int i = 0; i < 2; ++i) {
            holders_[i]->set.add_element_added_callback(&PropertyDisplay::Added, &displays_[i], nullptr);
            holders_[i]->set.add_element_pre_remove_callback(&PropertyDisplay::Removed, &displays_[i],
                                                             nullptr);
            holders_[i]->set.add_element_removed_callback(&PropertyDisplay::Removed, &displays_[i], nullptr);
        }
        for (int i = 0; i < kEntities; ++i) entities_.push_back(store_.create<TestEntity>()->serial());
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    // An entity of the pool: undo or a rejection may have made it a ghost or taken it away.
    zv_ptr_base Any() {
        GAtom* a = store_.atom(entities_[Pick(entities_.size())]);
        return a ? zv_ptr_base(a, 2) : zv_ptr_base(2);
    }

    void Operation(int depth) {
        zv_ptr_set_base& set = holders_[Pick(2)]->set;
        switch (Pick(depth < 2 ? 9 : 8)) {
            case 0:
            case 1: {  // an insertion of any kind: a present element moves for kinds 1 to 4
                const int kind = static_cast<int>(Pick(5));
                zv_ptr_base relative = Any();
                set.insert(Any(), kind, kind >= 3 && set.contains(relative) ? &relative : nullptr);
                break;
            }
            case 2:
                set.erase(Any());
                break;
            case 3:
            case 4: {  // a bulk insertion: a few or many, with nulls and repeats, some held already
                std::vector<zv_ptr_base> values;
                const std::size_t n = Pick(2) == 0 ? Pick(6) : 10 + Pick(30);
                for (std::size_t i = 0; i < n; ++i) values.push_back(Pick(12) == 0 ? zv_ptr_base(2) : Any());
                set.add_all(values);
                break;
            }
            case 5:
                if (Pick(3) == 0) set.clear();
                break;
            case 6:  // an element forgotten elsewhere leaves every set; a new one takes its place
                if (Pick(3) == 0) {
                    const std::size_t i = Pick(entities_.size());
                    if (GAtom* a = store_.live_atom(entities_[i])) g_forget(a);
                    entities_[i] = store_.create<TestEntity>()->serial();
                }
                break;
            case 7: {  // an element moved next to another
                zv_ptr_base relative = Any();
                if (set.contains(relative)) set.insert(Any(), 3 + static_cast<int>(Pick(2)), &relative);
                break;
            }
            case 8:
                Transaction(depth + 1);
                break;
        }
    }

    // A few operations in a transaction, kept or rejected; a rejection leaves the sets as they were.
    void Transaction(int depth) {
        const State before = Record();
        g_experiment t(store_);
        for (std::size_t i = 0, n = 1 + Pick(4); i < n; ++i) Operation(depth);
        if (Pick(2) == 0) {
            t.accept();
        } else {
            t.reject();
            Check(before, "rejected transaction");
        }
    }

    struct State {
        std::vector<Id> order[2];
    };
    State Record() const {
        State s;
        for (int i = 0; i < 2; ++i)
            for (auto it = holders_[i]->set.begin(); it.valid(); ++it) s.order[i].push_back(IdOf(*it));
        return s;
    }
    void Check(const State& want, const std::string& where) const {
        const State now = Record();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(where + ", set " + std::to_string(i));
            const zv_ptr_set_base& set = holders_[i]->set;
            EXPECT_EQ(now.order[i], want.order[i]);
            EXPECT_EQ(set.size(), now.order[i].size());
            EXPECT_EQ(displays_[i].shown, std::set<Id>(now.order[i].begin(), now.order[i].end()))
                << "the listener does not show the members";
            if (const ZVAvlTree* t = set.tree()) {
                std::uint32_t count = 0;
                EXPECT_GE(Height(t->root(), nullptr, count), 0) << "unbalanced";
                EXPECT_EQ(count, t->size());
                for (ZVAvlTreeNode* n = t->first_in_tree(); n && n->next_in_tree(); n = n->next_in_tree())
                    EXPECT_LT(n->contents().compare(n->next_in_tree()->contents()), 0) << "out of order";
            }
            for (auto it = set.begin(); it.valid(); ++it) EXPECT_TRUE(set.contains(*it)) << "not found";
        }
    }

private:
    ZVStore& store_;
    std::mt19937 rng_;
    std::vector<TestHolder*> holders_;
    std::vector<PropertyDisplay> displays_;
    std::vector<std::uint64_t> entities_;  // by serial
};

class ZVPtrSetProperty : public ::testing::TestWithParam<std::uint32_t> {};

}  // namespace

TEST_P(ZVPtrSetProperty, UndoRedoAndRejectionMeetEveryRecordedOrderAndTheListenersAgree) {
    InstallTestAtoms();
    const std::uint32_t seed = GetParam();
    SCOPED_TRACE("ZV_PTR_SET_PROPERTY_SEED=" + std::to_string(seed));
    ZVStore store;
    Runner run(store, seed);
    store.note_state();
    std::vector<Runner::State> states{run.Record()};
    std::size_t at = 0;
    for (int step = 0; step < kSteps; ++step) {
        const std::string where = "step " + std::to_string(step);
        for (std::size_t i = 0, n = 1 + run.Pick(4); i < n; ++i) run.Operation(0);
        if (store.note_state()) {
            states.resize(at + 1);
            states.push_back(run.Record());
            ++at;
        }
        ASSERT_NO_FATAL_FAILURE(run.Check(states[at], where));
        if (run.Pick(6) == 0) {  // back a little, maybe forward part of the way, then branch off
            const std::size_t back = 1 + run.Pick(4);
            for (std::size_t i = 0; i < back && at > 0; ++i) {
                ASSERT_TRUE(store.undo()) << where;
                run.Check(states[--at], where + ", undo");
            }
            const std::size_t forward = run.Pick(back + 1);
            for (std::size_t i = 0; i < forward && at + 1 < states.size(); ++i) {
                ASSERT_TRUE(store.redo()) << where;
                run.Check(states[++at], where + ", redo");
            }
        }
        if (HasFailure()) return;
    }
    while (at > 0) {
        ASSERT_TRUE(store.undo());
        --at;
        run.Check(states[at], "undo to state " + std::to_string(at));
        if (HasFailure()) return;
    }
    while (at + 1 < states.size()) {
        ASSERT_TRUE(store.redo());
        ++at;
        run.Check(states[at], "redo to state " + std::to_string(at));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ZVPtrSetProperty, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

namespace {

std::vector<int> Tags(const zv_ptr_set_base& set) {
    std::vector<int> out;
    out.reserve(set.size());
    for (auto it = set.begin(); it.valid(); ++it) out.push_back(Tag(*it));
    return out;
}

// The members' serials in the set's order, read from the pointers alone (no atom is visited: a
// large set is recorded many times).
std::vector<std::uint64_t> Serials(const zv_ptr_set_base& set) {
    std::vector<std::uint64_t> out;
    out.reserve(set.size());
    for (auto it = set.begin(); it.valid(); ++it) out.push_back((*it).library_ptr().target_serial());
    return out;
}

// What add_all leaves: the set's order, then each value new to it in the order given (the first of
// repeats; nulls take no place).
std::vector<std::uint64_t> AfterBulk(std::vector<std::uint64_t> order, const std::vector<zv_ptr_base>& values) {
    std::vector<char> held;
    const auto mark = [&](std::uint64_t serial) {
        if (serial >= held.size()) held.resize(2 * serial + 1, 0);
        const bool was = held[serial];
        held[serial] = 1;
        return was;
    };
    for (std::uint64_t s : order) mark(s);
    for (const zv_ptr_base& v : values) {
        const std::uint64_t s = v.library_ptr().target_serial();
        if (s != 0 && !mark(s)) order.push_back(s);
    }
    return order;
}

// The tree of a large set: balanced, in key order, and members found through it.
void ExpectSoundTree(const zv_ptr_set_base& set, const std::string& where) {
    SCOPED_TRACE(where);
    const ZVAvlTree* t = set.tree();
    if (!t) return;
    std::uint32_t count = 0;
    EXPECT_GE(Height(t->root(), nullptr, count), 0) << "unbalanced";
    EXPECT_EQ(count, set.size());
    std::size_t unordered = 0, missing = 0;
    for (ZVAvlTreeNode* n = t->first_in_tree(); n && n->next_in_tree(); n = n->next_in_tree())
        unordered += n->contents().compare(n->next_in_tree()->contents()) >= 0;
    std::size_t i = 0;
    for (auto it = set.begin(); it.valid(); ++it)
        if (i++ % 97 == 0) missing += !set.contains(*it);  // a sample: each search walks the atoms
    EXPECT_EQ(unordered, 0u);
    EXPECT_EQ(missing, 0u);
}

}  // namespace

// A selection of half a million members made in bulk, taken apart and made again: each change is
// one undo step, undo and redo give back every member in its order, and the part written and read
// back holds the same sets in the same order.
TEST(ZVPtrSetBulkProperty, HalfAMillionMembersComeBackThroughUndoRedoAndAReadInOrder) {
    InstallTestAtoms();
    constexpr std::size_t kMembers = 500'000;
    std::uint32_t seed = 11;
    if (const char* s = std::getenv("ZV_PTR_SET_PROPERTY_SEED")) seed = static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
    SCOPED_TRACE("ZV_PTR_SET_PROPERTY_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    ZVStore store;
    TestHolder* holders[2] = {store.create<TestHolder>(), store.create<TestHolder>()};
    std::vector<zv_ptr_base> entities;
    entities.reserve(kMembers);
    for (std::size_t i = 0; i < kMembers; ++i) {
        auto* e = store.create<TestEntity>();
        e->tag = static_cast<std::int32_t>(i + 1);
        entities.emplace_back(e, 2);
    }
    // The second set holds a few members already, in an order of their own.
    for (int i = 0; i < 50; ++i) holders[1]->set.insert(entities[pick(kMembers)], 2, nullptr);
    store.note_state();

    using State = std::vector<std::vector<std::uint64_t>>;
    const auto record = [&] { return State{Serials(holders[0]->set), Serials(holders[1]->set)}; };
    std::vector<State> states{record()};
    // Every entity in a random order, with repeats and nulls among them.
    const auto shuffled = [&] {
        std::vector<zv_ptr_base> values = entities;
        for (int i = 0; i < 2000; ++i) values.push_back(entities[pick(kMembers)]);
        for (int i = 0; i < 100; ++i) values.emplace_back(2);
        std::shuffle(values.begin(), values.end(), rng);
        return values;
    };
    const auto step = [&](const std::string& what) {
        const std::size_t before = store.undo_count();
        ASSERT_TRUE(store.note_state()) << what;
        ASSERT_EQ(store.undo_count(), before + 1) << what << " is not one step";
        states.push_back(record());
    };

    // Both sets filled in bulk in one step: the empty one and the one that held a few, one reading
    // the values' atoms and one told that each reaches an entity (as a pass over hits tells it).
    for (TestHolder* h : holders) {
        const std::vector<zv_ptr_base> values = shuffled();
        const std::vector<std::uint64_t> want = AfterBulk(Serials(h->set), values);
        EXPECT_EQ(h->set.add_all(values, h == holders[1]), want.size() - h->set.size());
        EXPECT_EQ(Serials(h->set), want);
    }
    ASSERT_EQ(holders[0]->set.size(), kMembers);
    ASSERT_NO_FATAL_FAILURE(step("the bulk insertion"));
    // One in ten members leaves the first set, the second is cleared.
    for (std::size_t i = 0; i < kMembers / 10; ++i) holders[0]->set.erase(entities[pick(kMembers)]);
    holders[1]->set.clear();
    ASSERT_NO_FATAL_FAILURE(step("the removals"));
    // The second set filled again in bulk, the first topped up with what it lost.
    for (TestHolder* h : holders) {
        const std::vector<zv_ptr_base> values = shuffled();
        const std::vector<std::uint64_t> want = AfterBulk(Serials(h->set), values);
        h->set.add_all(values, h == holders[0]);
        EXPECT_EQ(Serials(h->set), want);
    }
    ASSERT_NO_FATAL_FAILURE(step("the second bulk insertion"));

    for (std::size_t at = states.size() - 1; at > 0; --at) {
        ASSERT_TRUE(store.undo());
        ASSERT_EQ(record(), states[at - 1]) << "undo to state " << at - 1;
    }
    for (std::size_t at = 1; at < states.size(); ++at) {
        ASSERT_TRUE(store.redo());
        ASSERT_EQ(record(), states[at]) << "redo to state " << at;
    }
    for (TestHolder* h : holders) ExpectSoundTree(h->set, "redone");

    ZVStore other;
    auto read = other.read(store.write(g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    std::vector<TestHolder*> copies;
    for (GAtom* a : *read)
        if (auto* h = dynamic_cast<TestHolder*>(a)) copies.push_back(h);
    ASSERT_EQ(copies.size(), 2u);
    // The copies are other atoms: they are told by their tags, which follow the serials.
    const std::uint64_t firstSerial = entities.front().library_ptr().target_serial();
    for (int i = 0; i < 2; ++i) {
        std::vector<int> want;
        for (std::uint64_t serial : states.back()[i]) want.push_back(static_cast<int>(serial - firstSerial + 1));
        EXPECT_EQ(Tags(copies[i]->set), want) << "set " << i;
    }
    for (TestHolder* h : copies) ExpectSoundTree(h->set, "read back");
}

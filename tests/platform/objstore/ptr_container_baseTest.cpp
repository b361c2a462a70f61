// What every container family shares with the pointer set: callbacks in the set's order on a
// change, undo and redo, streams, copies, forget events and the iterator actions.
#include "ObjStoreTestFixture.h"
#include "platform/objstore/g_ptr_visit_stream.h"

#include <string>
#include <vector>

namespace {

struct Family {
    const char* name;
    ptr_container_base& (*container)(TBag&);
    bool (*add)(TBag&, GAtom*);
};

const Family kFamilies[] = {
    {"list", [](TBag& b) -> ptr_container_base& { return b.list; },
     [](TBag& b, GAtom* a) { return b.list.push_back(a).valid(); }},
    {"array", [](TBag& b) -> ptr_container_base& { return b.array; },
     [](TBag& b, GAtom* a) { return b.array.append(a); }},
    {"hash table", [](TBag& b) -> ptr_container_base& { return b.table; },
     [](TBag& b, GAtom* a) { return b.table.insert(a); }},
    {"map", [](TBag& b) -> ptr_container_base& { return b.map; },
     [](TBag& b, GAtom* a) { return b.map.insert(a, nullptr); }},
};

class Containers : public ContainerFixture {};

}  // namespace

// A listener of any family hears what a set's listener hears, in the same order, whether the
// change is made, undone or redone.
TEST_F(Containers, CallbacksFollowTheSetOnChangeUndoAndRedo) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        ZVStore s;
        TBag* b = s.create<TBag>();
        std::vector<TNum*> n;
        for (int i = 1; i <= 3; ++i) {
            n.push_back(s.create<TNum>());
            n.back()->value(i);
        }
        s.note_state();
        CallbackLog setLog, log;
        setLog.Watch(b->set);
        log.Watch(f.container(*b));
        for (TNum* a : n) {
            b->set.insert(a);
            ASSERT_TRUE(f.add(*b, a));
        }
        s.note_state();
        b->set.erase(n[1]);
        f.container(*b).erase(n[1]);
        g_forget(n[2]);
        s.note_state();
        ASSERT_TRUE(s.undo());
        ASSERT_TRUE(s.undo());
        ASSERT_TRUE(s.redo());
        EXPECT_EQ(log.lines, setLog.lines);
        EXPECT_EQ(setLog.lines.size(), 18u);  // live 3 adds and 2 removals, undo 2 + 3, redo 3
        EXPECT_EQ(Values(f.container(*b)), (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(Containers, StreamsKeepElementsAndOrderInBothEncodings) {
    bag->list.push_back(N(3));
    bag->list.push_back(N(1));
    bag->list.push_back(N(3));  // a list and an array may hold an atom twice
    bag->array.append(N(2));
    bag->array.append(N(2));
    bag->array.append(N(1));
    bag->table.insert(N(4));
    bag->table.insert(N(2));
    bag->map.insert(N(3), Num(30));
    bag->map.insert(N(1), Num(10));
    bag->map.insert(N(2), nullptr);
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(enc == g_encoding::binary ? "binary" : "text");
        const std::string bytes = store.write(enc);
        ZVStore other;
        auto read = other.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        TBag* copy = nullptr;
        for (GAtom* a : *read)
            if (auto* b = dynamic_cast<TBag*>(a)) copy = b;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Values(copy->list), (std::vector<int>{3, 1, 3}));
        EXPECT_EQ(Values(copy->array), (std::vector<int>{2, 2, 1}));
        EXPECT_EQ(Values(copy->table), (std::vector<int>{4, 2}));
        EXPECT_EQ(Values(copy->map), (std::vector<int>{1, 2, 3}));  // key order: serial order
        std::vector<int> values;
        for (auto it = copy->map.begin(); it.valid(); ++it) values.push_back(ValueOf(it.value()));
        EXPECT_EQ(values, (std::vector<int>{10, 0, 30}));
        // Ids are serials, which the nodes made while reading renumber once; from then on the
        // stream is stable.
        const std::string again = other.write(enc);
        ZVStore third;
        ASSERT_TRUE(third.read(again).ok());
        EXPECT_EQ(third.write(enc), again);
    }
}

// The map's pairs have their own header; a cut anywhere in it or in a collection is refused.
TEST_F(Containers, TruncatedContainersAreRefused) {
    bag->map.insert(N(1), Num(10));
    bag->list.push_back(N(2));
    const std::string bytes = store.write(g_encoding::binary);
    for (std::size_t cut = 8; cut < bytes.size(); cut += 3) {
        ZVStore other;
        auto read = other.read(bytes.substr(0, cut));
        EXPECT_FALSE(read.ok()) << cut;
        EXPECT_EQ(other.live_count(), 0u);
    }
}

// The holder hears of a forgotten element first, as an event meant for the container. One that
// keeps the event to itself still loses the element: a container holds no null elements.
TEST_F(Containers, AForgottenElementReachesTheHolderAsAnEvent) {
    struct Watcher : TBag {
        void forget(const g_forget_event& e) override {
            events.emplace_back(e.via, ValueOf(e.forgotten));
            if (passOn) GAtom::forget(e);
        }
        std::vector<std::pair<g_forget_listener*, int>> events;
        bool passOn = true;
    };
    for (const Family& f : kFamilies) {
        for (bool passOn : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (passOn ? ", passed on" : ", kept"));
            auto* w = static_cast<Watcher*>(store.adopt(std::make_unique<Watcher>()));
            w->passOn = passOn;
            TNum* gone = Num(7);
            for (TNum* a : {N(2), gone, N(1)}) f.add(*w, a);
            g_forget(gone);
            ptr_container_base& c = f.container(*w);
            EXPECT_EQ(w->events, (std::vector<std::pair<g_forget_listener*, int>>{{&c, 7}}));
            EXPECT_EQ(c.size(), 2u);
            EXPECT_TRUE(c.contains(N(1)));
            EXPECT_TRUE(c.contains(N(2)));
        }
    }
}

TEST_F(Containers, DeepCopyAndCopyElements) {
    bag->list.push_back(N(2));
    bag->list.push_back(N(1));
    bag->map.insert(N(1), Num(10));
    std::vector<GAtom*> copies = g_deep_copy({bag});
    auto* copy = dynamic_cast<TBag*>(copies.front());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Values(copy->list), (std::vector<int>{2, 1}));  // weak elements: the same atoms
    EXPECT_EQ(*copy->list.begin(), N(2));
    GAtom* value = copy->map.value(N(1));
    EXPECT_EQ(ValueOf(value), 10);
    EXPECT_NE(value, bag->map.value(N(1)));  // an owned value is copied with its map
    copy->list.push_back(N(3));
    EXPECT_EQ(Values(bag->list), (std::vector<int>{2, 1}));

    // Across families: a hash table keeps each element once; a map takes the list's keys.
    bag->list.push_back(N(2));
    _g_copy_elements(bag->table, bag->list);
    EXPECT_EQ(Values(bag->table), (std::vector<int>{2, 1}));
    _g_copy_elements(bag->array, bag->list);
    EXPECT_EQ(Values(bag->array), (std::vector<int>{2, 1, 2}));
    _g_copy_elements(bag->list, bag->map);
    EXPECT_EQ(Values(bag->list), (std::vector<int>{1}));
}

// Downward scans tell a map's owned values from its weak keys by the byte each stands under.
TEST_F(Containers, FileKindVisitShowsEachSideOfAPairUnderItsOwnBehaviours) {
    bag->map.insert(N(1), Num(10));
    bag->list.push_back(N(2));
    std::vector<std::pair<int, int>> seen;  // (value, collection behaviours)
    struct Visit : g_ptr_visit_stream {
        explicit Visit(std::vector<std::pair<int, int>>* out)
            : g_ptr_visit_stream(g_stream::file), out_(out) {}
        void on_pointer(g_ptr_base& p) override {
            out_->emplace_back(ValueOf(p.get()), collection_behaviors());
        }
        std::vector<std::pair<int, int>>* out_;
    } scan(&seen);
    scan.scan(*bag);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 2}, {1, 2}, {10, 3}}));
}

TEST_F(Containers, IteratorActions) {
    for (int i : {3, 1, 2}) {
        bag->list.push_back(N(i));
        bag->map.insert(N(i), nullptr);
    }
    struct Case {
        const char* what;
        const ptr_container_base& container;
        int action;
        int element;
        int want;  // 0: not valid
    };
    const Case cases[] = {
        {"list first", bag->list, 1, 0, 3},       {"list end", bag->list, 2, 0, 0},
        {"list last", bag->list, 3, 0, 2},        {"list find", bag->list, 5, 1, 1},
        {"list lower bound", bag->list, 6, 1, 0}, {"list upper bound", bag->list, 7, 1, 0},
        {"map first", bag->map, 1, 0, 1},         {"map last", bag->map, 3, 0, 3},
        {"map find", bag->map, 5, 2, 2},          {"map find missing", bag->map, 5, 4, 0},
        {"map lower bound", bag->map, 6, 2, 2},   {"map upper bound", bag->map, 7, 2, 3},
        {"unknown action", bag->map, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ptr_container_base::iterator it;
        _g_ptr_container_iterator(it, c.container, c.action, c.element ? N(c.element) : nullptr);
        EXPECT_EQ(it.valid() ? ValueOf(*it) : 0, c.want);
    }
    // Before the first: not an element, and one step on reaches the first in the family's order.
    for (const ptr_container_base* c : {static_cast<const ptr_container_base*>(&bag->list),
                                        static_cast<const ptr_container_base*>(&bag->map)}) {
        ptr_container_base::iterator it;
        _g_ptr_container_iterator(it, *c, ptr_container_base::before_first_action, nullptr);
        EXPECT_FALSE(it.valid());
        ++it;
        EXPECT_EQ(*it, *c->begin());
    }
}

// Long random sequences of store operations. At every undo step boundary the state is recorded:
// the streamed store, the undo image of every live atom, the live count and the ghosts that the
// history still needs. Undo, redo (also from the middle of the history, then branching off) and
// rejected transactions, nested and resumed, must meet the recorded states exactly, also when a
// ghost was changed meanwhile; the element callbacks of every watched set must add up to its
// size (members moved within the set included), and every atom that undo or redo changes must
// hear of it. The operations reach only the user's atoms, never a container's own.
//
// Running out of memory: a command (a few operations in a transaction, kept and closed as one step)
// runs again and again with each of its allocations failing in turn. Each time the store must be
// as before the command with its history as it was, or (where the failure met something that could
// do without) the command kept whole as one more step; afterwards undo and redo meet every state.
//
// Twenty seeds run in the test command. ZV_STORE_PROPERTY_SEED runs one seed of your choosing and
// ZV_STORE_PROPERTY_STEPS sets the number of steps (default 300), to chase a failure further.
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"
#include "tests/support/ZVAllocFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultSteps = 300;
constexpr std::uint32_t kCiSeeds = 20;

std::vector<std::uint32_t> Seeds() {
    if (const char* seed = std::getenv("ZV_STORE_PROPERTY_SEED"))
        return {static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10))};
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t s = 1; s <= kCiSeeds; ++s) seeds.push_back(s);
    return seeds;
}

int Steps() {
    const char* steps = std::getenv("ZV_STORE_PROPERTY_STEPS");
    return steps ? std::atoi(steps) : kDefaultSteps;
}

struct State {
    std::string stream;
    std::map<std::uint64_t, std::string> images;  // every live user atom
    std::size_t liveCount = 0;                    // containers' own atoms included
    std::set<std::uint64_t> ghosts;               // ghosts that undo or redo may bring back
};

bool IsUserAtom(const GAtom* a) {
    return a->type().is_a(TNum::Type) || a->type().is_a(TNode::Type) || a->type().is_a(TBag::Type);
}

// Hears a node's member set: adds minus removals must equal the set's size while the node lives.
// The library makes no undo record for a change heard by a holder that is a ghost (its own
// forgetting), so a node that has been a ghost since the last check starts counting afresh. By
// serial: an atom may be destroyed while the test runs.
//
// A member moved to another place in the set (inserted again with kind 1 to 4) is reported as
// added, with no removal for its old place, and its undo record replays it as a move: undoing,
// rejecting or redoing it reports the member pre-removed at one place and added at the other,
// never removed, for it stays. The size does not change, so the runner keeps the moves of every step and
// transaction and takes each one back out of the count, as it happens and whenever its record
// is replayed (Runner::Moved, Runner::Replayed).
struct MemberCount {
    std::map<std::uint64_t, long> count;
    std::set<std::uint64_t> afresh;
    static void Added(void*, void*, GAtom* owner, void* c) { Hear(owner, c, 1); }
    static void Removed(void*, void*, GAtom* owner, void* c) { Hear(owner, c, -1); }
    static void Hear(GAtom* owner, void* c, long change) {
        auto* self = static_cast<MemberCount*>(c);
        if (owner->is_ghost())
            self->afresh.insert(owner->serial());
        else
            self->count[owner->serial()] += change;
    }
};

// Counts each number's update callbacks.
struct UpdateCount {
    std::map<std::uint64_t, long> count;
    static void Call(GAtom* atom, void*, void* c) { ++static_cast<UpdateCount*>(c)->count[atom->serial()]; }
};

class Runner {
public:
    Runner(ZVStore& store, std::uint32_t seed) : store_(store), rng_(seed), ghostRng_(seed + 1000) {}

    // Starts the operations afresh from a seed: the same store then meets the same operations.
    void Reseed(std::uint32_t seed) {
        rng_.seed(seed);
        ghostRng_.seed(seed + 1000);
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    GAtom* AnyLive() {
        auto live = store_.live_atoms();
        for (GAtom* a : live)
            if (!IsUserAtom(a)) ADD_FAILURE() << "the store lists a " << a->type().class_name();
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

    void Operation(int depth) {
        switch (Pick(depth < 3 ? 13 : 12)) {
            case 0:
            case 1:
                store_.create<TNum>()->value(static_cast<double>(Pick(1000)) / 8);
                break;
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
                        Place(node, a, static_cast<int>(Pick(5)),
                              node->members.empty() ? nullptr : *node->members.begin());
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
                if (TNum* n = AnyOf<TNum>()) n->backup();  // recorded, but no change
                break;
            case 11:  // a member moved to another place
                if (TNode* node = AnyOf<TNode>(); node && !node->members.empty()) {
                    std::vector<GAtom*> members;
                    for (auto it = node->members.begin(); it.valid(); ++it) members.push_back(*it);
                    Place(node, members[Pick(members.size())], 1 + static_cast<int>(Pick(4)),
                          members[Pick(members.size())]);
                }
                break;
            case 12:
                Transaction(depth + 1);
                break;
        }
    }

    // An insertion into a node's members; one that moves a member is noted as a move.
    void Place(TNode* node, GAtom* a, int kind, GAtom* relative) {
        const bool present = node->members.contains(a);
        if (node->members.insert(a, kind, relative) && present) Moved(node->serial());
    }
    // The move's addition was heard (or, by a node not yet watched, will be counted afresh when
    // it is), and its record now belongs to the innermost open transaction or else to the step.
    void Moved(std::uint64_t node) {
        if (watchedNodes_.count(node) != 0) --members_.count[node];
        moves_.back().push_back(node);
    }
    // The records of these moves were replayed: undo, a rejection and redo alike reported each
    // member added at the place it took (after a pre-remove at the one it left).
    void Replayed(const std::vector<std::uint64_t>& moves, bool /*undone*/) {
        for (std::uint64_t node : moves)
            if (watchedNodes_.count(node) != 0) --members_.count[node];
    }
    // The moves of the step just closed, for undo and redo to take back out of the count.
    std::vector<std::uint64_t> TakeStepMoves() { return std::exchange(moves_.front(), {}); }

    // Nothing records a change to a ghost, and undo or redo must revive it as it was all the same.
    // Drawn from a generator of its own, so that the other operations stay as they are for a seed.
    void ChangeAGhost() {
        std::vector<TNum*> ghosts;
        for (std::uint64_t serial : knownSerials_)
            if (auto* n = TNum::downcast(store_.atom(serial)); n && n->is_ghost()) ghosts.push_back(n);
        if (ghosts.empty()) return;
        auto pick = [this](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(ghostRng_);
        };
        TNum* n = ghosts[pick(ghosts.size())];
        n->value(static_cast<double>(pick(1000)) / 2);
        if (pick(2) == 0) n->name("ghost" + std::to_string(pick(50)));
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

    // A transaction of a few operations, maybe nested: kept, rejected, or kept, resumed and then
    // kept or rejected; a rejection must leave the store as it was when the transaction (re)opened.
    void Transaction(int depth) {
        std::string mark = store_.write(g_encoding::binary);
        g_experiment t(store_);
        moves_.emplace_back();
        auto accept = [&] {
            t.accept();
            auto& outer = moves_[moves_.size() - 2];
            outer.insert(outer.end(), moves_.back().begin(), moves_.back().end());
            moves_.back().clear();
        };
        EXPECT_EQ(store_.lock_count(), depth);
        Some(depth);
        if (Pick(3) == 0) {
            accept();
            mark = store_.write(g_encoding::binary);
            t.resume();
            EXPECT_EQ(store_.lock_count(), depth);
            Some(depth);
        }
        if (Pick(2) == 0) {
            accept();
        } else {
            t.reject();
            Replayed(moves_.back(), true);
            EXPECT_EQ(store_.write(g_encoding::binary), mark) << "a rejected transaction left a trace";
        }
        moves_.pop_back();
        EXPECT_EQ(store_.lock_count(), depth - 1);
        Watch();
    }
    void Some(int depth) {
        const std::size_t n = 1 + Pick(4);
        for (std::size_t i = 0; i < n; ++i) Operation(depth);
    }

    // Listens to every live node's members and every live number's updates (copies and atoms
    // made since the last call included).
    void Watch() {
        for (GAtom* a : store_.live_atoms()) {
            if (auto* node = TNode::downcast(a)) {
                if (watchedNodes_.insert(node->serial()).second) {
                    node->members.add_element_added_callback(&MemberCount::Added, &members_, node);
                    node->members.add_element_removed_callback(&MemberCount::Removed, &members_, node);
                    members_.count[node->serial()] = node->members.size();
                }
            } else if (auto* num = TNum::downcast(a)) {
                if (watchedNums_.insert(num->serial()).second)
                    num->add_update_callback(&UpdateCount::Call, &updates_);
            }
        }
    }

    State Record() const {
        State s;
        s.stream = store_.write(g_encoding::binary);
        for (GAtom* a : store_.live_atoms()) s.images[a->serial()] = store_.image(*a);
        s.liveCount = store_.live_count();
        for (std::uint64_t serial : knownSerials_)
            if (GAtom* a = store_.atom(serial); a && a->is_ghost()) s.ghosts.insert(serial);
        return s;
    }
    void Remember() {
        for (GAtom* a : store_.live_atoms()) knownSerials_.insert(a->serial());
    }

    // Without `members`, the element callbacks' count is not checked (a command that fails
    // half-way leaves the runner's own count of moves behind).
    void Check(const State& want, const std::string& where, bool members = true) {
        const State now = Record();
        ASSERT_EQ(now.stream, want.stream) << where;
        ASSERT_EQ(now.liveCount, want.liveCount) << where;
        ASSERT_EQ(now.images.size(), want.images.size()) << where;
        for (const auto& [serial, image] : want.images) {
            auto it = now.images.find(serial);
            ASSERT_NE(it, now.images.end()) << where << ": atom " << serial << " is not live";
            ASSERT_EQ(it->second, image) << where << ": atom " << serial;
        }
        for (std::uint64_t serial : want.ghosts) {
            GAtom* a = store_.atom(serial);
            ASSERT_TRUE(a && a->is_ghost()) << where << ": ghost " << serial << " is gone or live";
        }
        if (members) CheckMembers(where);
    }
    void CheckMembers(const std::string& where) {
        for (std::uint64_t serial : watchedNodes_) {
            auto* node = static_cast<TNode*>(store_.atom(serial));
            if (!node) continue;
            if (node->is_ghost() || members_.afresh.erase(serial) != 0) {
                members_.afresh.insert(serial);
                if (!node->is_ghost()) {
                    members_.afresh.erase(serial);
                    members_.count[serial] = node->members.size();
                }
                continue;
            }
            EXPECT_EQ(members_.count[serial], static_cast<long>(node->members.size()))
                << where << ": the callbacks of node " << serial << " do not add up";
        }
    }

    // Undo or redo of the step that made `moves`: every number whose image it changes hears of it.
    bool Replay(bool undo, const std::vector<std::uint64_t>& moves) {
        std::map<std::uint64_t, std::string> before;
        std::map<std::uint64_t, long> heard;
        for (std::uint64_t serial : watchedNums_) {
            GAtom* n = store_.atom(serial);
            if (!n || n->is_ghost()) continue;
            before[serial] = store_.image(*n);
            heard[serial] = updates_.count[serial];
        }
        const bool done = undo ? store_.undo() : store_.redo();
        if (done) Replayed(moves, undo);
        for (const auto& [serial, image] : before) {
            GAtom* n = store_.atom(serial);
            if (!n || n->is_ghost() || store_.image(*n) == image) continue;
            EXPECT_GT(updates_.count[serial], heard[serial]) << "number " << serial << " changed unheard";
        }
        return done;
    }

private:
    ZVStore& store_;
    std::mt19937 rng_;
    std::mt19937 ghostRng_;
    std::set<std::uint64_t> watchedNodes_;
    std::set<std::uint64_t> watchedNums_;
    std::set<std::uint64_t> knownSerials_;
    std::vector<std::vector<std::uint64_t>> moves_{1};  // the open step's, then each transaction's
    MemberCount members_;
    UpdateCount updates_;
};

class ZVStoreProperty : public ::testing::TestWithParam<std::uint32_t> {};

}  // namespace

TEST_P(ZVStoreProperty, UndoRedoAndRejectionMeetEveryRecordedState) {
    const std::uint32_t seed = GetParam();
    SCOPED_TRACE("ZV_STORE_PROPERTY_SEED=" + std::to_string(seed));
    ZVStore store;
    Runner run(store, seed);
    std::vector<State> states{run.Record()};
    std::vector<std::vector<std::uint64_t>> moves{{}};  // the members moved by the step to each state
    std::size_t at = 0;  // states[at] is the store now; the later ones can be redone
    const int steps = Steps();
    for (int step = 0; step < steps; ++step) {
        const std::string where = "step " + std::to_string(step);
        const std::size_t ops = 1 + run.Pick(5);
        for (std::size_t i = 0; i < ops; ++i) run.Operation(0);
        run.ChangeAGhost();
        run.Watch();
        run.Remember();
        const bool changed = !store.open_step_empty();
        ASSERT_EQ(store.note_state(), changed) << where;
        std::vector<std::uint64_t> moved = run.TakeStepMoves();
        if (changed) {
            states.resize(at + 1);
            states.push_back(run.Record());
            moves.resize(at + 1);
            moves.push_back(std::move(moved));
            ++at;
        } else {
            ASSERT_NO_FATAL_FAILURE(run.Check(states[at], where + ", nothing changed"));
        }
        ASSERT_EQ(store.undo_count(), at) << where;
        ASSERT_EQ(store.redo_count(), states.size() - 1 - at) << where;
        run.CheckMembers(where);
        if (run.Pick(8) == 0) {  // back a little, maybe forward part of the way, then branch off
            const std::size_t back = 1 + run.Pick(4);
            for (std::size_t i = 0; i < back && at > 0; ++i) {
                ASSERT_TRUE(run.Replay(true, moves[at])) << where;
                ASSERT_NO_FATAL_FAILURE(run.Check(states[--at], where + ", undo"));
            }
            const std::size_t forward = run.Pick(back + 1);
            for (std::size_t i = 0; i < forward && at + 1 < states.size(); ++i) {
                ASSERT_TRUE(run.Replay(false, moves[at + 1])) << where;
                ASSERT_NO_FATAL_FAILURE(run.Check(states[++at], where + ", redo"));
            }
        }
    }
    while (at > 0) {
        ASSERT_TRUE(run.Replay(true, moves[at]));
        --at;
        ASSERT_NO_FATAL_FAILURE(run.Check(states[at], "undo to state " + std::to_string(at)));
    }
    EXPECT_EQ(store.live_count(), 0u);
    EXPECT_FALSE(store.undo());
    while (at + 1 < states.size()) {
        ASSERT_TRUE(run.Replay(false, moves[at + 1]));
        ++at;
        ASSERT_NO_FATAL_FAILURE(run.Check(states[at], "redo to state " + std::to_string(at)));
    }
    EXPECT_FALSE(store.redo());
}

// A few seeds: every command runs once for each allocation it makes.
constexpr std::uint32_t kOutOfMemorySeeds = 6;
constexpr int kOutOfMemoryCommands = 40;

class ZVStoreOutOfMemoryProperty : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ZVStoreOutOfMemoryProperty, EveryFailingAllocationOfACommandLeavesTheStoreAsBeforeOrTheCommandWhole) {
    const std::uint32_t seed = GetParam();
    SCOPED_TRACE("ZV_STORE_PROPERTY_SEED=" + std::to_string(seed));
    ZVStore store;
    Runner run(store, seed);
    for (int step = 0; step < 15; ++step) {  // something to work on, and a history
        for (std::size_t i = 0, ops = 1 + run.Pick(5); i < ops; ++i) run.Operation(0);
        store.note_state();
    }
    run.Remember();
    const std::size_t base = store.undo_count();
    std::vector<State> states{run.Record()};  // states[i] at undo count base + i
    for (int command = 0; command < kOutOfMemoryCommands; ++command) {
        const std::string where = "command " + std::to_string(command);
        const State before = run.Record();
        const std::size_t undoBefore = store.undo_count();
        const std::uint32_t commandSeed = seed * 1000 + static_cast<std::uint32_t>(command);
        bool kept = false;                      // by the last try
        std::size_t redo = store.redo_count();  // a try kept and undone leaves its step for redo
        const std::size_t tries = zv::test::ForEachAllocationFailure(
            [&] {
                run.Reseed(commandSeed);
                g_experiment t(store);
                for (std::size_t i = 0, ops = 1 + run.Pick(8); i < ops; ++i) run.Operation(1);
                t.accept();
                store.note_state();
            },
            [&](std::size_t failAt, bool) {
                const std::string at = where + ", allocation " + std::to_string(failAt) + " failing";
                kept = false;
                ASSERT_EQ(store.lock_count(), 0) << at;
                if (store.undo_count() == undoBefore) {
                    ASSERT_TRUE(store.open_step_empty()) << at << ": changes left outside a step";
                    ASSERT_EQ(store.redo_count(), redo) << at;
                    ASSERT_NO_FATAL_FAILURE(run.Check(before, at, false));
                    return;
                }
                // Kept whole as one step: undo meets the state before; the next try starts there.
                ASSERT_EQ(store.undo_count(), undoBefore + 1) << at;
                ASSERT_EQ(store.redo_count(), 0u) << at;
                kept = true;
                redo = 1;
                ASSERT_TRUE(store.undo()) << at;
                ASSERT_NO_FATAL_FAILURE(run.Check(before, at + ", undone", false));
            });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(tries, 1u) << where;
        if (kept) {  // the try that met no failure, done again
            ASSERT_TRUE(store.redo()) << where;
            states.push_back(run.Record());
        }
        ASSERT_EQ(store.undo_count(), base + states.size() - 1) << where;
        run.Remember();
    }
    // The history is whole: undo and redo meet every state the commands reached.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(store.undo());
        ASSERT_NO_FATAL_FAILURE(run.Check(states[i], "undo to command state " + std::to_string(i), false));
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(store.redo());
        ASSERT_NO_FATAL_FAILURE(run.Check(states[i], "redo to command state " + std::to_string(i), false));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ZVStoreOutOfMemoryProperty,
                         ::testing::Range(std::uint32_t{1}, kOutOfMemorySeeds + 1),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Seeds, ZVStoreProperty, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Snapshot(const ZVStore& store) { return store.write(g_encoding::binary); }

TNum* MakeNum(ZVStore& store, double v) {
    TNum* n = store.create<TNum>();
    n->value(v);
    return n;
}

}  // namespace

TEST(ZVStore, UndoAfterForgetRestoresSameIdentity) {
    ZVStore store;
    TNum* n = MakeNum(store, 1.5);
    const std::uint64_t serial = n->serial();
    ASSERT_TRUE(store.note_state());
    g_forget(n);
    EXPECT_TRUE(n->is_ghost());
    EXPECT_EQ(store.live_count(), 0u);
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(store.atom(serial), n);
    EXPECT_FALSE(n->is_ghost());
    EXPECT_EQ(n->value(), 1.5);
    ASSERT_TRUE(store.redo());
    EXPECT_TRUE(n->is_ghost());
}

TEST(ZVStore, UndoRestoresStateBeforeFirstChangeOfTheStep) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    store.note_state();
    n->value(2);
    n->value(3);  // second change in the step: no second backup
    n->name("x");
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(n->value(), 1);
    EXPECT_EQ(n->name(), "");
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(n->value(), 3);
    EXPECT_EQ(n->name(), "x");
    EXPECT_FALSE(store.redo());
}

TEST(ZVStore, UndoingCreationGhostsTheAtomAndPointersFollowIt) {
    ZVStore store;
    TNode* holder = store.create<TNode>();
    store.note_state();
    TNum* n = MakeNum(store, 4);
    holder->link.set(n);
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_TRUE(n->is_ghost());
    EXPECT_EQ(holder->link.get(), nullptr);
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(holder->link.get(), n);
    EXPECT_EQ(n->value(), 4);
}

TEST(ZVStore, ForgetTellsHoldersAndTakesOwnedAtomsAlong) {
    ZVStore store;
    TNode* a = store.create<TNode>();
    TNode* b = store.create<TNode>();
    TNum* owned = MakeNum(store, 7);
    a->owned.set(owned);
    b->link.set(a);
    store.note_state();
    const std::string before = Snapshot(store);

    g_forget(a);
    EXPECT_TRUE(a->is_ghost());
    EXPECT_TRUE(owned->is_ghost());
    EXPECT_TRUE(b->link.is_null());  // the holder's pointer was cleared, not left dangling
    store.note_state();

    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Snapshot(store), before);
    EXPECT_EQ(b->link.get(), a);
    EXPECT_EQ(a->owned.get(), owned);
}

// The store keeps an atom's holders with the atom: one, or a list once there are more. Every
// holder hears of the forgetting however the list grew and shrank, and one that let go does not.
TEST(ZVStore, ForgetReachesEveryHolderAsTheirNumberGrowsAndShrinks) {
    ZVStore store;
    TNum* target = MakeNum(store, 1);
    std::vector<TNode*> holders;
    for (int i = 0; i < 4; ++i) {
        holders.push_back(store.create<TNode>());
        holders.back()->link.set(target);
    }
    holders[0]->members.insert(target);  // the set's node holds it too
    holders[1]->link.set(nullptr);       // let go from the middle of the list
    store.note_state();
    const std::string before = Snapshot(store);

    g_forget(target);
    for (TNode* h : holders) EXPECT_TRUE(h->link.is_null());
    EXPECT_EQ(holders[0]->members.size(), 0u);
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Snapshot(store), before);
    EXPECT_EQ(holders[1]->link.get(), nullptr);
    EXPECT_EQ(holders[3]->link.get(), target);

    // Down to a single holder again: it alone hears, the others keep what they point to now.
    TNum* other = MakeNum(store, 2);
    holders[0]->members.clear();
    holders[0]->link.set(other);
    holders[2]->link.set(other);
    g_forget(target);
    EXPECT_TRUE(holders[3]->link.is_null());
    EXPECT_EQ(holders[0]->link.get(), other);
    EXPECT_EQ(holders[2]->link.get(), other);
}

// However many hold an atom (a list that outgrows its block again and again, and past the sizes
// the pool keeps) and whichever of them let go, in order or not, exactly the holders left hear of
// its forgetting.
TEST(ZVStore, ForgetReachesExactlyTheHoldersLeftWhateverTheirNumber) {
    struct Case {
        int holders;
        int step;  // every step-th holder lets go, from the back when negative
    };
    for (const Case c : {Case{2, 2}, Case{3, 1}, Case{4, -2}, Case{8, 3}, Case{31, -1}, Case{32, 5}, Case{100, -7},
                         Case{100, 1}}) {
        SCOPED_TRACE(std::to_string(c.holders) + " holders, step " + std::to_string(c.step));
        ZVStore store;
        TNum* target = MakeNum(store, 1);
        TNum* other = MakeNum(store, 2);
        std::vector<TNode*> h;
        for (int i = 0; i < c.holders; ++i) {
            h.push_back(store.create<TNode>());
            h.back()->link.set(target);
        }
        std::vector<bool> left(static_cast<std::size_t>(c.holders), false);
        const int step = c.step < 0 ? -c.step : c.step;
        for (int k = 0; k < c.holders; k += step) {
            const int i = c.step < 0 ? c.holders - 1 - k : k;
            h[static_cast<std::size_t>(i)]->link.set(other);
            left[static_cast<std::size_t>(i)] = true;
        }
        g_forget(target);
        for (int i = 0; i < c.holders; ++i) {
            TNode* node = h[static_cast<std::size_t>(i)];
            if (left[static_cast<std::size_t>(i)])
                EXPECT_EQ(node->link.get(), other) << i;
            else
                EXPECT_TRUE(node->link.is_null()) << i;
        }
        // The other target's list was built by the holders that moved: they all hear of it too.
        g_forget(other);
        for (TNode* node : h) EXPECT_TRUE(node->link.is_null());
    }
}

// A parked link (its target finds the holder itself) leaves the store's list of holders: the
// store no longer tells its holder of a forgotten target, while every other holder still hears,
// in whatever order the links were parked. A change of the link, or a restore of the holder's
// image, brings it back to the list.
TEST(ZVStore, ParkedLinksLeaveTheListOfHoldersUntilTheyChangeOrAreRestored) {
    ZVStore store;
    TNum* target = MakeNum(store, 1);
    TNum* other = MakeNum(store, 2);
    std::vector<TNode*> h;
    for (int i = 0; i < 6; ++i) {
        h.push_back(store.create<TNode>());
        h.back()->link.set(target);
    }
    h[5]->members.insert(target);
    g_ptr_base::park_all({&h[4]->link, &h[0]->link, &h[2]->link, &h[3]->link});
    h[1]->link.park();
    h[1]->link.set(other);  // leaves the target: parked no more
    h[1]->link.set(target);
    store.note_state();

    g_forget(target);
    store.note_state();
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(h[i]->link.target_serial(), target->serial()) << i;
    EXPECT_TRUE(h[1]->link.is_null());
    EXPECT_EQ(h[5]->members.size(), 0u);
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(h[1]->link.get(), target);
    EXPECT_EQ(h[5]->members.size(), 1u);

    // Restored from its image with the same target, a link is listed again.
    h[2]->backup();
    h[2]->weight = 3;
    store.note_state();
    ASSERT_TRUE(store.undo());
    h[3]->link.set(other);
    h[3]->link.set(target);
    g_forget(target);
    for (int i : {1, 2, 3}) EXPECT_TRUE(h[i]->link.is_null()) << i;
    for (int i : {0, 4}) EXPECT_EQ(h[i]->link.target_serial(), target->serial()) << i;
}

// However the links parked together are ordered against the order their holders joined the
// lists, exactly their entries leave: a parked holder no longer hears of its forgotten target,
// every other holder does, and so does a parked holder through a second pointer to the target.
TEST(ZVStore, ParkingLinksTogetherDropsExactlyTheirEntriesInAnyOrder) {
    struct Case {
        const char* name;
        std::vector<int> parked;  // holders 0-7 link to the first target, 8-11 to the second
    };
    const std::vector<Case> cases = {
        {"in the order they joined", {0, 1, 2, 4, 5, 7}},
        {"reversed", {7, 5, 4, 2, 1, 0}},
        {"shuffled, both targets", {9, 4, 0, 11, 7, 2, 8}},
        {"the holder of two pointers among them", {6, 3, 0, 10}},
        {"all", {7, 6, 5, 4, 3, 2, 1, 0, 11, 10, 9, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore store;
        TNum* first = MakeNum(store, 1);
        TNum* second = MakeNum(store, 2);
        std::vector<TNode*> h;
        for (int i = 0; i < 12; ++i) {
            h.push_back(store.create<TNode>());
            h.back()->link.set(i < 8 ? first : second);
        }
        h[3]->owned.set(first);  // its second pointer to the first target
        std::vector<g_ptr_base*> links;
        for (int i : c.parked) links.push_back(&h[static_cast<std::size_t>(i)]->link);
        g_ptr_base::park_all(links);

        g_forget(first);
        g_forget(second);
        EXPECT_TRUE(h[3]->owned.is_null());
        for (int i = 0; i < 12; ++i) {
            const bool parked = std::find(c.parked.begin(), c.parked.end(), i) != c.parked.end();
            const bool told = !parked || i == 3;
            EXPECT_EQ(h[static_cast<std::size_t>(i)]->link.is_null(), told) << i;
        }
    }
}

TEST(ZVStore, ReplacingAnOwnedTargetForgetsTheOldOne) {
    ZVStore store;
    TNode* a = store.create<TNode>();
    TNum* first = MakeNum(store, 1);
    a->owned.set(first);
    a->owned.set(MakeNum(store, 2));
    EXPECT_TRUE(first->is_ghost());
}

TEST(ZVStore, CommitPurgesHistoryAndDestroysGhosts) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    const std::uint64_t serial = n->serial();
    store.note_state();
    g_forget(n);
    store.commit();
    EXPECT_EQ(store.atom(serial), nullptr);
    EXPECT_FALSE(store.undo());
}

TEST(ZVStore, LifePreserverKeepsAForgottenAtomUntilReleased) {
    ZVStore store;
    store.set_undo(false);
    TNum* n = MakeNum(store, 1);
    const std::uint64_t serial = n->serial();
    {
        g_life_preserver keep(n);
        g_forget(n);
        EXPECT_EQ(store.atom(serial), n);
        EXPECT_TRUE(n->is_ghost());
    }
    EXPECT_EQ(store.atom(serial), nullptr);
}

TEST(ZVStore, WithUndoOffChangesAreNotRecordedAndForgetDestroys) {
    ZVStore store;
    store.set_undo(false);
    TNum* n = MakeNum(store, 1);
    const std::uint64_t serial = n->serial();
    n->value(2);
    EXPECT_FALSE(store.note_state());
    EXPECT_FALSE(store.undo());
    g_forget(n);
    EXPECT_EQ(store.atom(serial), nullptr);
    store.set_undo(true);
    TNum* m = MakeNum(store, 3);
    store.note_state();
    EXPECT_TRUE(store.undo());
    EXPECT_TRUE(m->is_ghost());
}

// Inside an unrecorded scope nothing joins the open step, also with a transaction open; the history
// and what it brings back stay as they were, and outside the scope recording goes on.
TEST(ZVStore, UnrecordedChangesJoinNoStep) {
    ZVStore store;
    TNum* kept = MakeNum(store, 1);
    ASSERT_TRUE(store.note_state());
    const std::size_t steps = store.undo_count();
    TNum* made = nullptr;
    {
        ZVStore::Unrecorded quiet(&store);
        EXPECT_FALSE(store.records());
        made = MakeNum(store, 2);
        kept->value(5);
    }
    EXPECT_TRUE(store.records());
    EXPECT_TRUE(store.open_step_empty());
    EXPECT_FALSE(store.note_state());
    EXPECT_EQ(store.undo_count(), steps);
    const std::uint64_t serial = made->serial();
    {
        ZVStore::Unrecorded quiet(&store);
        g_forget(made);
    }
    EXPECT_EQ(store.atom(serial), nullptr) << "nothing can bring it back: destroyed";
    kept->value(7);  // recorded again
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(kept->value(), 5) << "undo goes back to the unrecorded value";
}

TEST(ZVStore, RejectedTransactionLeavesTheStoreExactlyAsBefore) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    TNode* node = store.create<TNode>();
    n->value(5);  // already recorded in the open step before the transaction
    const std::string before = Snapshot(store);
    {
        g_experiment outer(store);
        n->value(6);
        node->link.set(n);
        {
            g_experiment inner(store);
            EXPECT_EQ(store.lock_count(), 2);
            n->value(7);
            g_forget(node);
            MakeNum(store, 8);
            inner.accept();
        }
        EXPECT_EQ(store.lock_count(), 1);
        EXPECT_EQ(n->value(), 7);
    }  // outer not accepted
    EXPECT_EQ(store.lock_count(), 0);
    EXPECT_EQ(Snapshot(store), before);
    EXPECT_EQ(n->value(), 5);
    // The open step still undoes back to the state before the first note.
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_TRUE(n->is_ghost());
}

// Transactions opened one after another over atoms the open step recorded already (a macro's
// statements, each a transaction): each takes back exactly its own changes, whether it changed a
// few such atoms or many, also when an accepted inner transaction handed them to its outer one.
TEST(ZVStore, TransactionsAfterEarlierChangesOfTheStepRollBackExactly) {
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        ZVStore store;
        std::vector<TNum*> nums;
        for (int i = 0; i < count; ++i) nums.push_back(MakeNum(store, i));
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const std::string before = Snapshot(store);
            {
                g_experiment outer(store);
                {
                    g_experiment inner(store);
                    for (TNum* n : nums) n->value(n->value() + 100);
                    for (TNum* n : nums) n->value(n->value() + 100);  // changed twice: one image
                    inner.accept();
                }
                nums.front()->name("outer");
            }
            EXPECT_EQ(Snapshot(store), before);
            {
                g_experiment kept(store);
                {
                    g_experiment dropped(store);
                    nums.back()->value(-1);
                }
                for (TNum* n : nums) n->value(n->value() + 1);
                kept.accept();
            }
            for (int i = 0; i < count; ++i) EXPECT_EQ(nums[i]->value(), i + round + 1);
        }
        store.note_state();
        ASSERT_TRUE(store.undo());
        EXPECT_TRUE(nums.front()->is_ghost());
    }
}

// A run of statements, each a transaction inside the run's own, that change the same atoms field
// by field (a tree node's links one after another): the statement that is rejected takes back its
// own changes only, the statements before it stay, and the run undoes and redoes as one step. The
// image a statement took of an atom must not stand in for the next statement's.
TEST(ZVStore, StatementsChangingTheSameAtomsFieldByFieldRollBackAlone) {
    struct Case {
        const char* what;
        int statements;
        int rejected;    // the statement taken back
        bool alternate;  // each statement changes both atoms in turn, not the first alone
    };
    const Case cases[] = {
        {"the second of two", 2, 1, false},
        {"the last of many", 6, 5, false},
        {"one in the middle, atoms in turn", 6, 3, true},
        {"the first, atoms in turn", 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        TNum* a = MakeNum(store, 0);
        TNum* b = MakeNum(store, 0);
        store.note_state();
        const std::string start = Snapshot(store);
        std::string end;
        {
            g_experiment run(store);
            for (int k = 0; k < c.statements; ++k) {
                const std::string before = Snapshot(store);
                g_experiment statement(store);
                a->value(k + 1);
                if (c.alternate) b->count(k + 1);
                a->count(k + 1);
                if (c.alternate) b->name("b" + std::to_string(k));
                a->name("a" + std::to_string(k));
                if (k == c.rejected) {
                    statement.reject();
                    EXPECT_EQ(Snapshot(store), before) << "statement " << k;
                } else {
                    statement.accept();
                }
            }
            run.accept();
            end = Snapshot(store);
        }
        const int last = c.rejected == c.statements - 1 ? c.statements - 1 : c.statements;
        EXPECT_EQ(a->value(), last);
        EXPECT_EQ(a->count(), last);
        ASSERT_TRUE(store.note_state());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Snapshot(store), start);
        ASSERT_TRUE(store.redo());
        EXPECT_EQ(Snapshot(store), end);
    }
}

TEST(ZVStore, RejectingAnInnerTransactionKeepsTheOuterChanges) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    store.note_state();
    g_experiment outer(store);
    n->value(2);
    {
        g_experiment inner(store);
        n->value(3);
        n->name("inner");
    }
    EXPECT_EQ(n->value(), 2);
    EXPECT_EQ(n->name(), "");
    outer.accept();
    store.note_state();
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(n->value(), 1);
}

TEST(ZVStore, RejectedTransactionKeepsTheRedoHistory) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    store.note_state();
    n->value(2);
    store.note_state();
    ASSERT_TRUE(store.undo());
    {
        g_experiment probe(store);
        n->value(9);
    }
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(n->value(), 2);
}

TEST(ZVStore, TransactionWithUndoOffCanStillBeRejected) {
    ZVStore store;
    store.set_undo(false);
    TNum* n = MakeNum(store, 1);
    {
        g_experiment t(store);
        n->value(2);
        g_forget(n);
    }
    EXPECT_FALSE(n->is_ghost());
    EXPECT_EQ(n->value(), 1);
    {
        g_experiment t(store);
        n->value(3);
        t.accept();
    }
    EXPECT_EQ(n->value(), 3);
    EXPECT_FALSE(store.undo());
}

TEST(ZVStore, AcceptThenResumeKeepsTheFirstPartOnly) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    g_experiment t(store);
    n->value(2);
    t.accept();
    t.resume();
    n->value(3);
    t.reject();
    EXPECT_EQ(n->value(), 2);
}

TEST(ZVStore, NoteStateInsideATransactionKeepsTheStepOpen) {
    ZVStore store;
    TNum* n = MakeNum(store, 1);
    g_experiment t(store);
    n->value(2);
    EXPECT_FALSE(store.note_state());
    EXPECT_FALSE(store.undo());
    t.accept();
    EXPECT_TRUE(store.note_state());
}

// A purge or an undo switch asked for while a transaction is open is refused: the history, the
// transaction's changes and its rejection stay whole, and the program goes on.
TEST(ZVStore, PurgeAndUndoSwitchInsideATransactionAreRefused) {
    for (const bool purge : {true, false}) {
        SCOPED_TRACE(purge ? "commit" : "set_undo");
        ZVStore store;
        TNum* n = MakeNum(store, 1);
        store.note_state();
        n->value(2);
        store.note_state();
        {
            g_experiment t(store);
            n->value(3);
            EXPECT_FALSE(purge ? store.commit() : store.set_undo(false));
            EXPECT_TRUE(store.undo_enabled());
            EXPECT_EQ(store.lock_count(), 1);
        }  // rejected
        EXPECT_EQ(n->value(), 2);
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(n->value(), 1);
        ASSERT_TRUE(store.redo());
        EXPECT_TRUE(purge ? store.commit() : store.set_undo(false));
        EXPECT_FALSE(store.undo());
    }
}

TEST(ZVStore, PointersReachAtomsOfAnotherStore) {
    ZVStore app, part;
    TNum* plane = app.create<TNum>();
    app.note_state();
    TNode* user = part.create<TNode>();
    user->link.set(plane);
    part.note_state();
    EXPECT_EQ(user->link.get(), plane);
    g_forget(plane);
    EXPECT_TRUE(user->link.is_null());
    ASSERT_TRUE(app.undo());
    part.note_state();
    ASSERT_TRUE(part.undo());
    EXPECT_EQ(user->link.get(), plane);
}

TEST(ZVStore, ClearEmptiesTheStore) {
    ZVStore store;
    TNode* a = store.create<TNode>();
    a->owned.set(MakeNum(store, 1));
    store.note_state();
    store.clear();
    EXPECT_EQ(store.live_count(), 0u);
    EXPECT_FALSE(store.undo());
    EXPECT_EQ(store.write(g_encoding::binary), ZVStore().write(g_encoding::binary));
}

// An undo step stands for a change: a step in which every atom ended as it began closes nothing,
// so undo never meets a step that does nothing.
TEST(ZVStore, NoteStateAfterNothingChangedMakesNoStep) {
    struct Case {
        const char* what;
        void (*change)(ZVStore&, TNum*, TNode*);
    };
    const Case cases[] = {
        {"a backup without a change", [](ZVStore&, TNum* n, TNode*) { n->backup(); }},
        {"a change taken back",
         [](ZVStore&, TNum* n, TNode*) {
             n->value(2);
             n->name("two");
             n->value(1);
             n->name("");
         }},
        {"an atom made and forgotten", [](ZVStore& s, TNum*, TNode*) { g_forget(s.create<TNum>()); }},
        {"a member added and taken out",
         [](ZVStore&, TNum* n, TNode* node) {
             node->members.insert(n);
             node->members.erase(n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        TNum* n = MakeNum(store, 1);
        TNode* node = store.create<TNode>();
        node->members.insert(node);  // the set's own atom exists before the step
        node->members.erase(node);
        ASSERT_TRUE(store.note_state());
        const std::string start = Snapshot(store);
        c.change(store, n, node);
        EXPECT_TRUE(store.open_step_empty());
        EXPECT_FALSE(store.note_state());
        EXPECT_EQ(store.undo_count(), 1u);
        EXPECT_EQ(Snapshot(store), start);
        n->value(3);  // a real change still makes a step
        EXPECT_FALSE(store.open_step_empty());
        EXPECT_TRUE(store.note_state());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Snapshot(store), start);
    }
}

// A pointer reads its atom exactly while the atom lives, through every way an atom turns into a
// ghost and back or goes for good: the store's table and the atom's own flag never disagree.
TEST(ZVStore, PointersReadTheirAtomExactlyWhileItLives) {
    ZVStore store;
    std::vector<g_ptr_base> pointers;
    std::vector<GAtom*> made;
    auto make = [&](int n) {
        for (int i = 0; i < n; ++i) {
            GAtom* a = MakeNum(store, i);
            made.push_back(a);
            pointers.emplace_back(a, 0);
        }
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (std::size_t i = 0; i < pointers.size(); ++i) {
            GAtom* a = store.atom(pointers[i].target_serial());
            EXPECT_EQ(pointers[i].get(), a && !a->is_ghost() ? a : nullptr) << "atom " << i;
            EXPECT_EQ(pointers[i].get_even_ghost(), a) << "atom " << i;
        }
    };
    make(6);
    store.note_state();
    check("made");
    g_forget(made[1]);
    g_forget(made[2]);
    store.note_state();
    check("forgotten");
    ASSERT_TRUE(store.undo());
    check("undone");
    ASSERT_TRUE(store.redo());
    check("redone");
    {
        g_experiment t(store);
        g_forget(made[3]);
        make(2);
        check("inside a transaction");
        t.reject();
    }
    check("rejected");
    EXPECT_EQ(pointers[3].get(), made[3]);
    EXPECT_EQ(pointers[6].get(), nullptr);
    store.commit();
    check("committed: the ghosts are gone");
    EXPECT_EQ(pointers[1].get_even_ghost(), nullptr);
    EXPECT_FALSE(store.read("not a stream").ok());
    check("after a refused read");
    store.clear();
    check("cleared");
    EXPECT_EQ(pointers[0].get(), nullptr);
}

// A store that goes takes its atoms out of the holder lists of the stores they point into, so
// that forgetting a target later reaches no holder that is gone.
TEST(ZVStore, AStoreThatGoesLeavesNoHolderBehindInAnother) {
    ZVStore app;
    TNum* plane = MakeNum(app, 1);
    TNode* keeper = app.create<TNode>();
    keeper->link.set(plane);
    app.note_state();
    {
        ZVStore part;
        for (int i = 0; i < 3; ++i) part.create<TNode>()->link.set(plane);
    }
    g_forget(plane);
    EXPECT_TRUE(keeper->link.is_null());
    ASSERT_TRUE(app.undo());
    EXPECT_EQ(keeper->link.get(), plane);
}

// A step whose images run to megabytes (deleting a large part) spreads them over several buffers:
// undo, redo and a transaction rejected in its middle, whose images begin in one buffer and end
// in another, give back exactly the states they stand for.
TEST(ZVStore, StepsOfManyMegabytesUndoRedoAndRollBackExactly) {
    ZVStore store;
    constexpr int kCount = 3000;
    std::vector<TNum*> nums;
    for (int i = 0; i < kCount; ++i) nums.push_back(MakeNum(store, i));
    store.note_state();
    const std::string start = Snapshot(store);
    // Names of uneven lengths, some longer than a buffer, so that images end anywhere in one.
    auto name = [](int i, char fill) {
        const std::size_t length = static_cast<std::size_t>(i * 389 % 2100) + (i % 700 == 0 ? 1500000 : 0);
        return std::string(length, fill);
    };
    for (int i = 0; i < kCount; i += 2) nums[i]->name(name(i, 'a'));
    for (int i = 0; i < kCount; i += 7) g_forget(nums[i]);
    const std::string changed = Snapshot(store);
    {
        g_experiment dropped(store);
        for (int i = 1; i < kCount; i += 2) nums[i]->name(name(i, 'b'));  // new to the step
        for (int i = 2; i < kCount; i += 6)
            if (!nums[i]->is_ghost()) nums[i]->name(name(i + 1, 'c'));  // recorded before it began
        for (int i = 3; i < kCount; i += 11) g_forget(nums[i]);
        for (int i = 0; i < 50; ++i) MakeNum(store, -i)->name(name(i * 13, 'd'));
    }
    EXPECT_EQ(Snapshot(store), changed);
    for (int i = 5; i < kCount; i += 10) nums[i]->value(-i);  // the step goes on after the cut
    const std::string end = Snapshot(store);
    ASSERT_TRUE(store.note_state());
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Snapshot(store), start);
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(Snapshot(store), end);
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(Snapshot(store), start);
}

// A forgotten atom keeps its fields as a ghost and undo revives it as it is; whatever changes the
// ghost afterwards (a setter, its holder, a later step, a redo, a rejected transaction around the
// change) must not reach what undo brings back. Each case forgets a node that holds and is held
// by pointers and owns a number and a set of parts; undo must give every atom its image back,
// redo the ghosts, and a second undo and a purge must find the same.
TEST(ZVStore, AForgottenAtomComesBackAsItWasWhateverTouchesItsGhost) {
    struct Atoms {
        TNode* holder;
        TNode* a;
        TNum* linked;
        TNum* owned;
        TNum* part;
        TNum* member;
    };
    const auto touchGhost = [](Atoms& x) {
        ASSERT_TRUE(x.a->is_ghost() && x.owned->is_ghost());
        x.a->link.set(x.member);
        x.a->members.erase(x.member);
        x.owned->value(42);
        x.owned->name("changed as a ghost");
    };
    struct Case {
        const char* name;
        std::function<void(ZVStore&, Atoms&)> run;  // forgets `a` (or leaves it forgotten)
    };
    const Case cases[] = {
        {"forgotten alone", [](ZVStore&, Atoms& x) { g_forget(x.a); }},
        {"changed earlier in the step",
         [](ZVStore&, Atoms& x) {
             x.a->link.set(x.member);
             x.owned->value(7);
             g_forget(x.a);
         }},
        {"ghost changed in the same step",
         [&](ZVStore&, Atoms& x) {
             g_forget(x.a);
             touchGhost(x);
         }},
        {"ghost changed in a later step",
         [&](ZVStore& store, Atoms& x) {
             g_forget(x.a);
             store.note_state();
             x.linked->value(9);
             touchGhost(x);
         }},
        {"ghost changed after a redo",
         [&](ZVStore& store, Atoms& x) {
             g_forget(x.a);
             store.note_state();
             ASSERT_TRUE(store.undo());
             ASSERT_TRUE(store.redo());
             touchGhost(x);
         }},
        {"ghost changed in a transaction that is rejected",
         [&](ZVStore& store, Atoms& x) {
             g_forget(x.a);
             g_experiment t(store);
             x.linked->value(11);  // an image after the transaction's start
             MakeNum(store, 12);
             touchGhost(x);
             t.reject();
         }},
        {"forgotten in an inner transaction that is rejected",
         [&](ZVStore& store, Atoms& x) {
             g_experiment outer(store);
             x.linked->value(13);
             {
                 g_experiment inner(store);
                 g_forget(x.a);
                 touchGhost(x);
                 inner.reject();
             }
             ASSERT_FALSE(x.a->is_ghost());
             ASSERT_EQ(x.a->link.get(), x.linked);
             g_forget(x.a);
             outer.accept();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore store;
        Atoms x{store.create<TNode>(), store.create<TNode>(), MakeNum(store, 1), MakeNum(store, 2),
                MakeNum(store, 3), MakeNum(store, 4)};
        x.holder->link.set(x.a);
        x.holder->members.insert(x.a);
        x.a->link.set(x.linked);
        x.a->owned.set(x.owned);
        x.a->parts.insert(x.part);
        x.a->members.insert(x.member);
        x.a->members.insert(x.linked);
        x.owned->name("owned");
        ASSERT_TRUE(store.note_state());
        const std::size_t base = store.undo_count();
        const std::vector<GAtom*> all = {x.holder, x.a, x.linked, x.owned, x.part, x.member};
        const std::string stream = Snapshot(store);
        std::vector<std::string> images;
        for (GAtom* atom : all) images.push_back(store.image(*atom));
        const auto expectAsBefore = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(Snapshot(store), stream);
            for (std::size_t i = 0; i < all.size(); ++i) {
                ASSERT_FALSE(all[i]->is_ghost()) << i;
                EXPECT_EQ(store.image(*all[i]), images[i]) << i;
            }
            EXPECT_EQ(x.holder->link.get(), x.a);
            EXPECT_EQ(x.a->owned.get(), x.owned);
        };

        c.run(store, x);
        if (HasFatalFailure()) return;
        store.note_state();
        const std::size_t steps = store.undo_count() - base;
        std::string forgotten = Snapshot(store);
        for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(store.undo());
        expectAsBefore("undone");
        for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(store.redo());
        EXPECT_TRUE(x.a->is_ghost() && x.owned->is_ghost() && x.part->is_ghost());
        EXPECT_TRUE(x.holder->link.is_null());
        EXPECT_EQ(x.holder->members.size(), 0u);
        EXPECT_EQ(Snapshot(store), forgotten);
        for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(store.undo());
        expectAsBefore("undone again");
        store.commit();
        expectAsBefore("purged");
        g_forget(x.a);  // the revived atom is whole: its holders hear of it again
        EXPECT_TRUE(x.holder->link.is_null());
        EXPECT_EQ(x.holder->members.size(), 0u);
    }
}

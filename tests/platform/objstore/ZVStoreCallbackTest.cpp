// What the store's callbacks may do to it. A callback that throws while undo, redo, a rejection or
// a read is under way must not leave the store half-restored or no longer recording; a callback
// that writes to the store joins the step being made or replayed instead of splitting it.
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string CallbackSnapshot(const ZVStore& store) {
    return store.write(g_encoding::binary);
}

// An element callback that throws while armed.
struct Thrower {
    bool armed = false;
    int calls = 0;
    static void Call(void*, void*, GAtom*, void* context) {
        auto* t = static_cast<Thrower*>(context);
        ++t->calls;
        if (t->armed) throw std::runtime_error("callback failed");
    }
    void Watch(ptr_container_base& c) {
        c.add_element_added_callback(&Call, this, nullptr);
        c.add_element_pre_remove_callback(&Call, this, nullptr);
        c.add_element_removed_callback(&Call, this, nullptr);
    }
};

// A node with two members after step one; step two adds a third member and changes a number.
class ThrowingCallback : public ::testing::Test {
protected:
    void SetUp() override {
        node = store.create<TNode>();
        for (int i = 1; i <= 3; ++i) {
            nums.push_back(store.create<TNum>());
            nums.back()->value(i);
        }
        node->members.insert(nums[0]);
        node->members.insert(nums[1]);
        thrower.Watch(node->members);
        ASSERT_TRUE(store.note_state());
        before = CallbackSnapshot(store);
        node->members.insert(nums[2]);
        nums[0]->value(10);
        ASSERT_TRUE(store.note_state());
        after = CallbackSnapshot(store);
    }
    // The store records again and a new change is undone like any other.
    void ExpectUsable() {
        EXPECT_TRUE(store.records());
        EXPECT_EQ(store.lock_count(), 0);
        thrower.armed = false;
        const std::string now = CallbackSnapshot(store);
        nums[1]->value(77);
        ASSERT_TRUE(store.note_state());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(CallbackSnapshot(store), now);
        {
            g_experiment t(store);
            nums[1]->value(78);
            node->members.erase(nums[1]);
            t.reject();
        }
        EXPECT_EQ(CallbackSnapshot(store), now) << "a rejected transaction left a trace";
    }

    ZVStore store;
    TNode* node = nullptr;
    std::vector<TNum*> nums;
    Thrower thrower;
    std::string before, after;
};

}  // namespace

TEST_F(ThrowingCallback, InUndoTheStepIsStillUndoneWholeAndRedoable) {
    thrower.armed = true;
    EXPECT_THROW(store.undo(), std::runtime_error);
    EXPECT_TRUE(store.records());
    EXPECT_EQ(CallbackSnapshot(store), before);
    EXPECT_EQ(store.undo_count(), 1u);
    EXPECT_EQ(store.redo_count(), 1u);
    thrower.armed = false;
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(CallbackSnapshot(store), after);
    ExpectUsable();
}

TEST_F(ThrowingCallback, InRedoTheStepIsStillRedoneWholeAndUndoable) {
    ASSERT_TRUE(store.undo());
    thrower.armed = true;
    EXPECT_THROW(store.redo(), std::runtime_error);
    EXPECT_TRUE(store.records());
    EXPECT_EQ(CallbackSnapshot(store), after);
    EXPECT_EQ(store.redo_count(), 0u);
    thrower.armed = false;
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(CallbackSnapshot(store), before);
    ExpectUsable();
}

TEST_F(ThrowingCallback, InARejectionTheTransactionIsStillRolledBack) {
    const std::string start = CallbackSnapshot(store);
    {
        g_experiment t(store);
        node->members.insert(store.create<TNum>());
        node->members.erase(nums[0]);
        nums[1]->value(20);
        thrower.armed = true;
        EXPECT_THROW(t.reject(), std::runtime_error);
        EXPECT_FALSE(t.active());
    }
    EXPECT_EQ(CallbackSnapshot(store), start);
    EXPECT_EQ(store.undo_count(), 2u);
    ExpectUsable();
}

TEST_F(ThrowingCallback, InARejectionByTheScopesEndTheExceptionStaysInside) {
    const std::string start = CallbackSnapshot(store);
    {
        g_experiment t(store);
        node->members.erase(nums[1]);
        thrower.armed = true;
    }  // a destructor that threw here would end the program
    EXPECT_EQ(CallbackSnapshot(store), start);
    ExpectUsable();
}

TEST_F(ThrowingCallback, InAnAtomTurningIntoAGhostTheUndoStillCompletes) {
    TTrap* trap = store.create<TTrap>();
    trap->value = 3;
    ASSERT_TRUE(store.note_state());
    const std::string withTrap = CallbackSnapshot(store);
    TTrap::armed.ghost = true;
    EXPECT_THROW(store.undo(), std::runtime_error);  // the trap's creation is undone
    EXPECT_TRUE(trap->is_ghost());
    EXPECT_EQ(CallbackSnapshot(store), after);
    EXPECT_THROW(store.redo(), std::runtime_error);
    TTrap::armed.ghost = false;
    EXPECT_FALSE(trap->is_ghost());
    EXPECT_EQ(CallbackSnapshot(store), withTrap);
    ExpectUsable();
}

TEST(ZVStoreRead, AThrowingAtomRefusesTheStreamAndLeavesTheStoreRecording) {
    ZVStore source;
    source.create<TTrap>()->value = 5;
    source.create<TNum>()->value(6);
    const std::string bytes = source.write(g_encoding::binary);

    struct Case {
        const char* what;
        TTrap::Armed armed;
    };
    const Case cases[] = {{"reading its fields", {true, false, false}}, {"initialize", {false, true, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        TNum* kept = store.create<TNum>();
        ASSERT_TRUE(store.note_state());
        const std::string start = CallbackSnapshot(store);
        TTrap::armed = c.armed;
        auto result = store.read(bytes);
        TTrap::armed = {};
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().message.find("trap"), std::string::npos) << result.error().message;
        EXPECT_EQ(CallbackSnapshot(store), start);
        EXPECT_EQ(store.live_count(), 1u);
        EXPECT_TRUE(store.records());
        ASSERT_TRUE(store.read(bytes).ok());
        ASSERT_TRUE(store.note_state());
        kept->value(1);
        ASSERT_TRUE(store.note_state());
        ASSERT_TRUE(store.undo());
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(CallbackSnapshot(store), start);
    }
}

// ---- writes from update callbacks ------------------------------------------------------------

namespace {

// Keeps a log atom in step with a watched number: each update of the number appends a mark, as a
// dependent that rebuilds itself from what it watches would.
struct Follower {
    TNum* log = nullptr;
    int calls = 0;
    static void Call(GAtom* atom, void*, void* context) {
        auto* f = static_cast<Follower*>(context);
        ++f->calls;
        f->log->name(f->log->name() + std::to_string(static_cast<int>(static_cast<TNum*>(atom)->value())));
    }
};

}  // namespace

TEST(ZVStoreUpdateCallbacks, AWriteJoinsTheStepBeingMadeOrReplayed) {
    ZVStore store;
    TNum* watched = store.create<TNum>();
    Follower follower;
    follower.log = store.create<TNum>();
    ASSERT_TRUE(store.note_state());
    watched->add_update_callback(&Follower::Call, &follower);

    watched->value(1);
    ASSERT_TRUE(store.note_state());
    EXPECT_EQ(follower.log->name(), "1");
    EXPECT_TRUE(store.open_step_empty()) << "the callback's write started a step of its own";
    EXPECT_EQ(store.undo_count(), 2u);

    ASSERT_TRUE(store.undo());
    EXPECT_EQ(watched->value(), 0);
    EXPECT_TRUE(store.open_step_empty());
    EXPECT_EQ(store.redo_count(), 1u) << "the callback's write during undo ended the redo history";
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(watched->value(), 1);
    EXPECT_TRUE(store.open_step_empty());

    // Back to the start and forward again through both steps.
    ASSERT_TRUE(store.undo());
    ASSERT_TRUE(store.undo());
    EXPECT_EQ(store.live_count(), 0u);
    ASSERT_TRUE(store.redo());
    ASSERT_TRUE(store.redo());
    EXPECT_EQ(watched->value(), 1);
    EXPECT_EQ(store.undo_count(), 2u);
    EXPECT_TRUE(store.open_step_empty());
}

// The order in which the store runs a time step's hooks, and which of them a record made for an
// atom hears of that atom.
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/g_experiment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Logs each hook with the watched number's value at that moment.
class LoggingStep : public g_tentative_time_step {
public:
    LoggingStep(TNum* atom, Lines* log) : g_tentative_time_step(atom), watched_(atom), log_(log) {}
    // The store owns its steps, so a test's log is declared before the store: it must outlive them.
    ~LoggingStep() override { log_->push_back("destroyed"); }
    void on_initial_insert() override { Add("on_initial_insert"); }
    void note_state() override { Add("note_state"); }
    void pre_undo() override { Add("pre_undo"); }
    void undo() override { Add("undo"); }
    void post_undo() override { Add("post_undo"); }
    void pre_redo() override { Add("pre_redo"); }
    void redo() override { Add("redo"); }
    void post_redo() override { Add("post_redo"); }
    void pre_operation() override { Add("pre_operation"); }
    void post_operation() override { Add("post_operation"); }
    void forget() override { Add("forget"); }
    void forget_ghost() override { Add("forget_ghost"); }

private:
    void Add(const char* hook) {
        log_->push_back(std::string(hook) + "@" + std::to_string(static_cast<int>(watched_->value())));
    }
    TNum* watched_;  // read only while the test knows it exists
    Lines* log_;
};

// A number that reports when its ghost is dropped for good.
class TDroppedNum : public TNum {
public:
    explicit TDroppedNum(Lines* log = nullptr) : log_(log) {}
    void forget_ghost() override { log_->push_back("atom forget_ghost"); }

private:
    Lines* log_;
};

void OnUpdate(GAtom*, void*, void* context) { static_cast<Lines*>(context)->push_back("update"); }
void OnLose(GAtom*, void*, void* context) { static_cast<Lines*>(context)->push_back("lose"); }

}  // namespace

// The hooks see the atoms before the images are restored (pre_) and after (the others); the
// atom's update callbacks run after the step's hooks.
TEST(GTentativeTimeStep, HooksAndUpdateCallbacksRunInOrder) {
    Lines log;
    ZVStore store;
    TNum* n = store.create<TNum>();
    n->value(1);
    store.note_state();
    n->add_update_callback(&OnUpdate, &log);
    n->value(2);
    store.add_time_step(std::make_unique<LoggingStep>(n, &log));
    store.note_state();
    EXPECT_EQ(log, (Lines{"on_initial_insert@2", "note_state@2", "update"}));
    log.clear();
    store.undo();
    EXPECT_EQ(log, (Lines{"pre_undo@2", "undo@1", "post_undo@1", "update"}));
    log.clear();
    store.redo();
    EXPECT_EQ(log, (Lines{"pre_redo@1", "redo@2", "post_redo@2", "update"}));
    log.clear();
    n->add_lose_callback(&OnLose, &log);
    g_forget(n);
    EXPECT_EQ(log, (Lines{"lose", "forget@2"}));
}

TEST(GTentativeTimeStep, HooksRunInOrderOverChangeForgetUndoRedoAndCommit) {
    Lines log;
    ZVStore store;
    TNum* n = store.create<TNum>();
    n->value(1);
    store.note_state();
    {
        g_experiment t(store);
        store.add_time_step(std::make_unique<LoggingStep>(n, &log));
        n->value(2);  // each change is bracketed, also the second one in the step
        n->value(3);
        g_forget(n);
        t.accept();
    }
    store.note_state();
    ASSERT_TRUE(store.undo());
    ASSERT_TRUE(store.redo());
    store.commit();
    EXPECT_EQ(log, (Lines{"on_initial_insert@1", "pre_operation@1", "post_operation@1", "pre_operation@2",
                          "post_operation@2", "pre_operation@3", "forget@3", "post_operation@3",
                          "note_state@3", "pre_undo@3", "undo@1", "post_undo@1", "pre_redo@1", "redo@1",
                          "post_redo@1", "forget_ghost@1", "destroyed"}));
}

// Operation hooks are for changes inside a transaction, and only for the record's own atom.
TEST(GTentativeTimeStep, OperationHooksNeedATransactionAndTheirAtom) {
    Lines log;
    ZVStore store;
    TNum* a = store.create<TNum>();
    TNum* b = store.create<TNum>();
    store.note_state();
    auto step = std::make_unique<LoggingStep>(a, &log);
    LoggingStep* watch = step.get();
    store.add_time_step(std::move(step));
    a->value(1);
    EXPECT_EQ(watch->value(), store.image(*a));
    {
        g_experiment t(store);
        b->value(2);
        a->value(3);
        t.accept();
    }
    EXPECT_EQ(log, (Lines{"on_initial_insert@0", "pre_operation@1", "post_operation@1"}));
}

// A rejected transaction undoes its records and drops them; the atoms it made go for good, and
// both the atom and the record made for it hear that their ghost is dropped.
TEST(GTentativeTimeStep, RejectionUndoesThenDropsTheRecordsOfTheTransaction) {
    Lines log;
    ZVStore store;
    TNum* keep = store.create<TNum>();
    store.note_state();
    {
        g_experiment t(store);
        auto* made = static_cast<TDroppedNum*>(store.adopt(std::make_unique<TDroppedNum>(&log)));
        made->value(5);
        store.add_time_step(std::make_unique<LoggingStep>(made, &log));
        g_life_preserver hold(made);
        t.reject();
        EXPECT_FALSE(g_forget_ghost(made));  // still held
        EXPECT_FALSE(g_forget_ghost(keep));  // live
        log.push_back("released");
    }
    EXPECT_EQ(log, (Lines{"on_initial_insert@5", "pre_undo@5", "undo@5", "post_undo@5", "forget_ghost@5",
                          "destroyed", "released", "atom forget_ghost"}));
    EXPECT_EQ(store.live_count(), 1u);
}

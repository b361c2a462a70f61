#include "entities/object/zv_experiment.h"

#include "tests/support/ZVInContextFixture.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(zv_experiment, AcceptedChangesStayAndTheLockIsReleased) {
    ZVPartDoc doc;
    {
        zv_experiment ex(&doc);
        EXPECT_TRUE(ZVWinApp::DBLocked());
        ASSERT_EQ(doc.GetDatabase()->SetUnits(1), 0);
        ex.accept();
    }
    EXPECT_FALSE(ZVWinApp::DBLocked());
    EXPECT_EQ(doc.GetDatabase()->GetUnits(), 1);
    EXPECT_EQ(doc.ViewUpdateCount(), 0);
}

TEST(zv_experiment, AnExceptionLeavesThePartAsItWasAndRefreshesTheViews) {
    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    try {
        zv_experiment ex(&doc);
        ASSERT_EQ(db->SetUnits(5), 0);
        ASSERT_EQ(db->SetUnitScale(3.0), 0);
        throw std::runtime_error("command failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db->GetUnits(), 0);
    EXPECT_EQ(db->GetUnitScale(), 1.0);
    EXPECT_EQ(doc.ViewUpdateCount(), 1);
    EXPECT_FALSE(ZVWinApp::DBLocked());
}

TEST(zv_experiment, NestedScopesCountTheLock) {
    ZVPartDoc doc;
    {
        zv_experiment outer(&doc);
        {
            zv_experiment inner(&doc);
            EXPECT_EQ(doc.GetGDoc().lock_count(), 2);
            inner.accept();
        }
        EXPECT_TRUE(ZVWinApp::DBLocked());
        outer.accept();
    }
    EXPECT_FALSE(ZVWinApp::DBLocked());
    EXPECT_EQ(doc.GetGDoc().lock_count(), 0);
}

// Everything one scope kept is one undo step: one undo takes all of it back, one redo brings all of
// it again, and a scope that changed nothing leaves no step that undo would have to pass.
TEST(zv_experiment, NoteStateClosesTheScopesChangesAsOneUndoStep) {
    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    {
        zv_experiment ex(&doc);
        ASSERT_EQ(db->SetUnits(5), 0);
        ASSERT_EQ(db->SetUnitScale(3.0), 0);
        ex.note_state();
        EXPECT_FALSE(ex.active());
        EXPECT_EQ(doc.GetGDoc().lock_count(), 0);
        const unsigned long state = db->GetStateNumber();
        ex.resume();
        ex.note_state();  // nothing changed since
        EXPECT_EQ(db->GetStateNumber(), state);
    }
    EXPECT_EQ(doc.GetGDoc().undo_count(), 1u);
    EXPECT_TRUE(doc.GetGDoc().open_step_empty());
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(db->GetUnits(), 0);
    EXPECT_EQ(db->GetUnitScale(), 1.0);
    EXPECT_FALSE(doc.CanUndoRedo(true));
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(db->GetUnits(), 5);
    EXPECT_EQ(db->GetUnitScale(), 3.0);
}

// An inner scope's kept changes join the outer step (no step closes while the outer one is open),
// and an inner scope that is rejected takes back its own changes only.
TEST(zv_experiment, InnerScopesJoinTheOuterStepAndRollBackAlone) {
    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    {
        zv_experiment outer(&doc);
        {
            zv_experiment kept(&doc);
            ASSERT_EQ(db->SetUnits(5), 0);
            kept.note_state();
        }
        EXPECT_FALSE(doc.CanUndoRedo(true));
        {
            zv_experiment failed(&doc);
            ASSERT_EQ(db->SetUnits(2), 0);
            ASSERT_EQ(db->SetUnitScale(3.0), 0);
        }
        EXPECT_EQ(db->GetUnits(), 5);
        EXPECT_EQ(db->GetUnitScale(), 1.0);
        EXPECT_EQ(doc.ViewUpdateCount(), 1);
        outer.note_state();
    }
    EXPECT_EQ(doc.GetGDoc().undo_count(), 1u);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(db->GetUnits(), 0);
}

// The one runner for a change, whatever its result looks like: a success is one undo step, a
// failure or an exception leaves the part as it was (the exception goes on to the caller).
namespace {

enum class Outcome { StatusOk, StatusError, Code0, Code48, True, False, Exception };

// Changes the units, then ends as `outcome` says; true when run handed back a success.
bool RunChange(ZVPartDoc& doc, Outcome outcome) {
    auto change = [&] { return doc.GetDatabase()->SetUnits(5); };
    switch (outcome) {
        case Outcome::StatusOk:
        case Outcome::StatusError:
            return zv_experiment::run(&doc,
                                      [&]() -> ZVStatus {
                                          if (change() != 0 || outcome == Outcome::StatusError)
                                              return ZVError{29, "refused"};
                                          return {};
                                      })
                .ok();
        case Outcome::Code0:
        case Outcome::Code48:
            return zv_experiment::run(&doc, [&] {
                       return change() != 0 ? 29 : outcome == Outcome::Code0 ? 0 : 48;
                   }) == 0;
        case Outcome::True:
        case Outcome::False:
            return zv_experiment::run(&doc, [&] { return change() == 0 && outcome == Outcome::True; });
        case Outcome::Exception:
            EXPECT_THROW(zv_experiment::run(
                             &doc, [&]() -> int { throw std::runtime_error(change() ? "" : "failed"); }),
                         std::runtime_error);
            return false;
    }
    return false;
}

}  // namespace

TEST(zv_experiment, RunNotesASuccessAndRejectsAFailureOrAnException) {
    struct Case {
        const char* what;
        Outcome outcome;
        bool kept;
    };
    const Case cases[] = {
        {"status ok", Outcome::StatusOk, true},
        {"status error", Outcome::StatusError, false},
        {"result 0", Outcome::Code0, true},
        {"result 48", Outcome::Code48, false},
        {"true", Outcome::True, true},
        {"false", Outcome::False, false},
        {"exception", Outcome::Exception, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc doc;
        EXPECT_EQ(RunChange(doc, c.outcome), c.kept);
        EXPECT_FALSE(ZVWinApp::DBLocked());
        EXPECT_EQ(doc.GetGDoc().lock_count(), 0);
        EXPECT_EQ(doc.GetDatabase()->GetUnits(), c.kept ? 5 : 0);
        EXPECT_EQ(doc.GetGDoc().undo_count(), c.kept ? 1u : 0u);
        EXPECT_EQ(doc.ViewUpdateCount(), c.kept ? 0 : 1);
        EXPECT_TRUE(doc.GetGDoc().open_step_empty());
    }
}

using zv_experimentInContextTest = ZVInContextFixture;

// While `a` edits `b` in context, a change begun in `a` goes to `b`, and so does its undo step.
TEST_F(zv_experimentInContextTest, TheStepIsNotedInThePartEditedInContext) {
    a.PurgeUndo(true);
    b.PurgeUndo(true);
    const auto before = b.GetDatabase()->GetUnits();
    a.BeginInContextEdit(Chain({refAB}));
    ASSERT_EQ(a.GetDoc(true), &b);
    EXPECT_EQ(zv_experiment::run(&a, [&] { return b.GetDatabase()->SetUnits(5); }), 0);
    a.EndInContextEdit();
    EXPECT_FALSE(a.CanUndoRedo(true));
    EXPECT_TRUE(b.GetGDoc(false).open_step_empty());
    ASSERT_TRUE(b.Undo());
    EXPECT_EQ(b.GetDatabase()->GetUnits(), before);
    EXPECT_NE(before, 5);
}

// The scope's end takes the changes back even when a listener throws while it does, and the
// exception stays inside: a destructor that let it out would end the program.
TEST(zv_experiment, AListenerThatThrowsDuringTheRollbackIsContained) {
    ZVPartDoc doc;
    ZVDatabase* db = doc.GetDatabase();
    g_update_callback thrower = [](GAtom*, void*, void*) { throw std::runtime_error("listener failed"); };
    db->add_update_callback(thrower, nullptr);
    {
        zv_experiment ex(&doc);
        ASSERT_EQ(db->SetUnitScale(3.0), 0);
    }
    db->remove_update_callback(thrower, nullptr);
    EXPECT_EQ(db->GetUnitScale(), 1.0);
    EXPECT_FALSE(ZVWinApp::DBLocked());
    EXPECT_TRUE(doc.GetGDoc().records());
}

// A macro run when memory runs out: the run goes again and again with each of its allocations
// failing in turn (tests/support/ZVAllocFailure.h). Whatever fails, the program runs on, no change
// is left outside an undo step, and undo takes the part back to what it was before the run while
// redo brings back what the run left.
#include "ZVMLInterpreterTestKit.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVAllocFailure.h"

#include <map>
#include <new>
#include <string>

namespace {

class ZVMLInterpreterOutOfMemoryTest : public ZVMLInterpreterFixture {
protected:
    void SetUp() override {
        ZVMLInterpreterFixture::SetUp();
        doc.PurgeUndo(true);
    }
    // The part as undo sees it: the undo image of every live atom (the file's own counters of
    // saved states, which undo leaves alone, are not in them).
    std::map<std::uint64_t, std::string> Images() {
        std::map<std::uint64_t, std::string> out;
        ZVStore& store = doc.GetGDoc();
        for (GAtom* a : store.live_atoms()) out[a->serial()] = store.image(*a);
        return out;
    }
};

// A level, lines of two colours, a NOTESTATE between them, a circle, a polyline, and a composite
// that takes in the last line.
const char* const kMacro =
    "CLEAR hA, hL, hC, pts\n"
    "HLEVEL hA\n"
    "LEVEL hA, , \"A\", 5, 1, 1, 1, -1, -1, -1, -1\n"
    "LINE 0, 0, 0, 10, 0, 0, 1, hA, 6, 1, 0, 0, 1, 1\n"
    "LINE 0, 0, 0, 0, 10, 0, 1, hA, 2, 1, 0, 0, 1, 1\n"
    "NoteState\n"
    "CIRCLE 0, 0, 0, 5, 1, hA\n"
    "DOUBLE pts[12]\n"
    "pts[3] = 1\n"
    "pts[7] = 2\n"
    "POLYLINE 4, pts\n"
    "HENTITY hL\n"
    "LINE 0, 0, 0, 5, 5, 5, 1, hA, 4, 1, 0, 0, 1, 1\n"
    "LASTENT hL\n"
    "HENTITY hC\n"
    "COMPOSITE hC, \"C\", 1, hA\n"
    "ADDCOMPOSITE hC, hL\n";

}  // namespace

TEST_F(ZVMLInterpreterOutOfMemoryTest, EveryFailingAllocationLeavesTheRunUndoableAndTheProgramRunning) {
    ZVStore& store = doc.GetGDoc();
    std::size_t failAt = 1;
    for (bool failed = true; failed; ++failAt) {
        SCOPED_TRACE(failAt);
        const std::size_t undoBefore = store.undo_count();
        const auto before = Images();
        bool ok = false;
        std::string reason;
        {
            zv::test::ZVAllocFailure inject(failAt);
            try {
                ok = Run(kMacro).ok();
                reason = std::to_string(interp->ErrorLine()) + ": " + interp->ErrorReason();
                interp.reset();  // its selection and variables go too
            } catch (const std::bad_alloc&) {
                // Refused before anything changed (the interpreter was not made): the check below
                // finds the part as it was.
            }
            failed = inject.failed();
        }
        SCOPED_TRACE(reason);
        interp.reset();
        ZVMLVars::ClearAllVariables(nullptr);
        if (!failed) {
            EXPECT_TRUE(ok);
        }
        ASSERT_EQ(store.lock_count(), 0);
        ASSERT_TRUE(store.open_step_empty()) << "a change was left outside an undo step";
        const auto after = Images();
        const std::size_t steps = store.undo_count() - undoBefore;
        for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(doc.Undo());
        ASSERT_TRUE(Images() == before) << "undo did not take the run back";
        for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(doc.Redo());
        ASSERT_TRUE(Images() == after) << "redo did not bring the run back";
        for (std::size_t i = 0; i < steps; ++i) ASSERT_TRUE(doc.Undo());  // the next try starts afresh
    }
    EXPECT_GT(failAt, 50u) << "the run allocated next to nothing: the test tests nothing";
}

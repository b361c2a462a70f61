// Commands on a part's entities when memory runs out: a selection and an attribute change each run
// again and again with each of their allocations failing in turn (tests/support/ZVAllocFailure.h).
// The program runs on, and the part ends as before the command, its undo history as it was, or
// with the whole command as one more undo step.
#include "core/zv_ptr_set.h"
#include "entities/object/zv_experiment.h"
#include "tests/support/ZVAllocFailure.h"
#include "tests/support/ZVPartFixture.h"

#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

class ZVEntityOutOfMemoryTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        for (int i = 0; i < 6; ++i) {
            ZVLine* l = Line(ZVCoord(0, 0, 0), ZVCoord(1 + i, 0, 0));
            l->SetColor(static_cast<unsigned char>(i % 2 == 0 ? 6 : 2));
            lines.push_back(l);
        }
        doc.NoteState();
    }
    // The part as undo sees it: the undo image of every live atom.
    std::map<std::uint64_t, std::string> Images() {
        std::map<std::uint64_t, std::string> out;
        for (GAtom* a : store().live_atoms()) out[a->serial()] = store().image(*a);
        return out;
    }
    // The lines of colour 6 on the level: a selection, as the commands that recolour make one.
    void Select(zv_ptr_set<ZVEntity>& selected) {
        for (auto it = level->entity_list().begin(); it.valid(); ++it) {
            auto* e = dynamic_cast<ZVEntity*>((*it).CastToGAtom());
            if (e && e->GetColor() == 6) selected.insert(E(e));
        }
    }

    std::vector<ZVLine*> lines;
};

}  // namespace

// Selecting changes nothing, whatever fails; the selection's own atoms go with it (its destructor
// must not throw while memory runs out, which would end the program).
TEST_F(ZVEntityOutOfMemoryTest, ASelectionLeavesThePartAndTheScratchStoreAsTheyWere) {
    const auto before = Images();
    const std::size_t scratch = ZVStore::scratch().live_count();
    std::size_t failAt = 1;
    for (bool failed = true; failed; ++failAt) {
        SCOPED_TRACE(failAt);
        std::size_t selected = 0;
        {
            zv::test::ZVAllocFailure inject(failAt);
            try {
                zv_ptr_set<ZVEntity> selection;
                Select(selection);
                selected = selection.size();
            } catch (const std::bad_alloc&) {
            }
            failed = inject.failed();
        }
        if (!failed) {
            EXPECT_EQ(selected, 3u);
        }
        ASSERT_EQ(ZVStore::scratch().live_count(), scratch) << "the selection's atoms stayed";
        ASSERT_TRUE(Images() == before);
        ASSERT_TRUE(store().open_step_empty());
    }
    EXPECT_GT(failAt, 3u);
}

// Recolouring the selected lines in one undo step: rejected whole or kept whole.
TEST_F(ZVEntityOutOfMemoryTest, AnAttributeChangeIsRejectedOrKeptWholeWithItsStep) {
    const auto before = Images();
    const std::size_t undoBefore = store().undo_count();
    std::size_t failAt = 1;
    for (bool failed = true; failed; ++failAt) {
        SCOPED_TRACE(failAt);
        {
            zv::test::ZVAllocFailure inject(failAt);
            try {
                zv_ptr_set<ZVEntity> selection;
                Select(selection);
                zv_experiment::run(&doc, [&] {
                    for (auto it = selection.begin(); it.valid(); ++it)
                        static_cast<ZVEntity*>((*it).CastToGAtom())->SetColor(4);
                    return true;
                });
            } catch (const std::bad_alloc&) {
            }
            failed = inject.failed();
        }
        ASSERT_EQ(store().lock_count(), 0);
        ASSERT_TRUE(store().open_step_empty()) << "a change was left outside an undo step";
        if (store().undo_count() == undoBefore) {
            ASSERT_TRUE(Images() == before) << "a failed change left a trace";
            for (ZVLine* l : lines) ASSERT_NE(l->GetColor(), 4);
            continue;
        }
        ASSERT_EQ(store().undo_count(), undoBefore + 1);
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i]->GetColor(), i % 2 == 0 ? 4 : 2) << i;
        const auto after = Images();
        ASSERT_TRUE(doc.Undo());
        ASSERT_TRUE(Images() == before) << "undo did not take the change back";
        ASSERT_TRUE(doc.Redo());
        ASSERT_TRUE(Images() == after) << "redo did not bring it back";
        ASSERT_TRUE(doc.Undo());  // the next try starts afresh
    }
    EXPECT_GT(failAt, 3u);
}

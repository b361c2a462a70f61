// The drawing-view level pane's rows and toggles without a window: a view row per drawing view
// with the model's level tree under it, a hidden parent greying its children for that view only,
// and each toggle one undo step.
#include "app/views/ZVInstLevelRows.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

namespace {

namespace R = ZVInstLevelRows;

// One sheet whose level holds two views, A and B, both showing the same parent and child levels,
// so a change in one view can be checked against the other.
class InstLevelRows : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        parent = TopLevel(1, "Parent");
        child = ChildLevel(parent, 2, "Child");
        (void)Entity(child);
        sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        db()->add_layout(sheet);
        views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        // Looping over the addresses of the members fills a and b themselves, and the address also
        // picks the name.
        for (ZVDrawInst** v : {&a, &b}) {
            *v = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, v == &a ? "A" : "B");
            ASSERT_TRUE((*v)->add_level(parent));
            ASSERT_TRUE((*v)->add_level(child));
            views->add_entity(*v);
        }
        // Drops the steps made while building the sheet, so a test counts only its own toggles.
        doc().PurgeUndo(true);
    }
    // A null level asks for the row of the view itself. The result refers into the given vector,
    // so it must not be kept once rows is assigned again.
    const R::Row& RowOf(const std::vector<R::Row>& rows, const ZVDrawInst* inst, const ZVLevel* level) {
        for (const R::Row& r : rows)
            if (r.inst == inst && r.level == level) return r;
        ADD_FAILURE() << "no row";
        return rows.front();
    }
    ZVLevel* parent = nullptr;
    ZVLevel* child = nullptr;
    ZVLayout* sheet = nullptr;
    ZVLevel* views = nullptr;
    ZVDrawInst* a = nullptr;
    ZVDrawInst* b = nullptr;
};

}  // namespace

TEST_F(InstLevelRows, AHiddenParentGreysItsChildrenForThatViewOnly) {
    EXPECT_TRUE(R::Rows(nullptr, doc()).empty());
    // With B active, the first row, which is A's, must come out inactive.
    sheet->SetActiveInstance(b, false);
    std::vector<R::Row> rows = R::Rows(sheet, doc());
    // Each view gives its own row and two level rows: 2 * (1 + 2) = 6.
    ASSERT_EQ(rows.size(), 6u) << "two views, two levels each";
    EXPECT_EQ(rows[0].text, "A");
    EXPECT_FALSE(rows[0].active);
    EXPECT_TRUE(RowOf(rows, b, nullptr).active);
    // Depth counts down from the view's row: view 0, parent 1, child 2.
    EXPECT_EQ(RowOf(rows, a, child).depth, 2);
    EXPECT_EQ(RowOf(rows, a, child).count, 1u);
    EXPECT_EQ(RowOf(rows, a, child).number, child->GetLevelNumberString());

    ASSERT_TRUE(R::Toggle(doc(), *a, *parent));
    rows = R::Rows(sheet, doc());
    EXPECT_FALSE(RowOf(rows, a, parent).checked);
    EXPECT_TRUE(RowOf(rows, a, child).checked) << "still chosen";
    EXPECT_TRUE(RowOf(rows, a, child).greyed);
    EXPECT_FALSE(RowOf(rows, b, child).greyed) << "the other view is untouched";
    // The child is still chosen in this view, yet not shown, because its parent is hidden.
    EXPECT_FALSE(a->IsLevelShown(child));
}

TEST_F(InstLevelRows, EachToggleIsOneUndoStepAndRedrawsTheView) {
    ASSERT_TRUE(R::Toggle(doc(), *a, *child));
    EXPECT_FALSE(a->IsLevelDisplayed(child));
    a->ClearChangeFlags();
    ASSERT_TRUE(R::Toggle(doc(), *a, *child));
    EXPECT_TRUE(a->IsLevelDisplayed(child));
    // Cleared after the second toggle, so the geometry change seen below can only come from the
    // undo.
    a->ClearChangeFlags();
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(a->IsLevelDisplayed(child));
    EXPECT_TRUE(a->IsGeometryChanged()) << "undo draws the view again";
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(a->IsLevelDisplayed(child));
    // Two toggles and two undos leave nothing over, so neither toggle recorded an extra step.
    EXPECT_FALSE(doc().CanUndoRedo(true));
    // SetUp gave the view only the parent and child levels, so this one is refused.
    EXPECT_FALSE(R::Toggle(doc(), *a, *views)) << "a sheet's level";
}

/*
 * Checks what a selection set does to the entities put into it and how it takes that back. A set
 * built with its first two arguments true puts its colour on a joining entity and makes it
 * unselectable. Both are undone when the entity is deselected or the set is destroyed. Highlights
 * stack on the entity, so the tests put a second colour beneath or above the set's and look at
 * which one shows. The rest covers copying and assignment, selecting from containers, walking the
 * members and their joint bounding box.
 */
#include "app/commands/ZVSelectionSet.h"

#include "entities/curves/ZVLine.h"
#include "tests/app/ZVMaskTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SelectionSet : public MaskFixture {
protected:
    // Unlike the entities from Make, a line has geometry and so gives FindBBox a box to work with.
    ZVLine* Line(ZVCoord a, ZVCoord b) {
        auto* l = store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b);
        top->add_entity(l);
        return l;
    }
    // Compares the highlight now showing, so a colour pushed over another hides it until it is
    // popped.
    static bool Shown(const ZVEntity* e, unsigned char colour) {
        return e->IsHighlighted() && e->GetCurrentHighlightColor() == colour;
    }
    // Must differ from kSet, or Shown could not tell a foreign highlight from the set's own.
    static constexpr unsigned char kOther = 5;
    static constexpr unsigned char kSet = ZVSelectionSet::kSelectedColour;
};

// Lists the members in GetNext order: null asks for the first, each member for the one after it,
// and null ends the walk.
std::vector<ZVEntity*> Walk(const ZVSelectionSet& set) {
    std::vector<ZVEntity*> out;
    for (ZVEntity* e = set.GetNext(nullptr); e; e = set.GetNext(e)) out.push_back(e);
    return out;
}

}  // namespace

TEST_F(SelectionSet, AMemberIsHighlightedAndUnselectableOnceAndRestoredWhenItLeaves) {
    ZVEntity* e = Make(top, 2);
    e->Highlight(kOther, false, 0);  // someone else's highlight
    ZVSelectionSet set(true, true, kSet);
    set.Select(e, true);
    // Selecting a member again must not push a second highlight, or the one DeSelect below would
    // leave kSet showing.
    set.Select(e, true);
    EXPECT_TRUE(Shown(e, kSet));
    EXPECT_FALSE(e->IsSelectableFlagSet());
    EXPECT_EQ(set.size(), 1u);
    set.DeSelect(e, true);
    EXPECT_TRUE(Shown(e, kOther));  // one pop: the other highlight shows again
    EXPECT_TRUE(e->IsSelectableFlagSet());
    EXPECT_FALSE(set.IsSelected(e));
    set.DeSelect(e, true);  // not a member: nothing
    EXPECT_TRUE(Shown(e, kOther));
    // Select also takes containers of entities, so the cast picks the single-entity form.
    set.Select(static_cast<ZVEntity*>(nullptr), true);
    set.DeSelect(nullptr, true);
    EXPECT_TRUE(set.empty());
}

TEST_F(SelectionSet, DestroyingTheSetUndoesWhatItDidToItsMembers) {
    ZVEntity* a = Make(top, 2);
    ZVEntity* b = Make(top, 2);
    b->Highlight(kOther, false, 0);
    {
        ZVSelectionSet set(true, true, kSet);
        set.Select(a, false);
        set.Select(b, false);
        EXPECT_TRUE(Shown(b, kSet));
    }
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_TRUE(a->IsSelectableFlagSet());
    EXPECT_TRUE(Shown(b, kOther));

    // A set that neither highlights nor hides leaves its members alone, also when it goes.
    {
        ZVSelectionSet plain(false, false, kSet);
        plain.Select(b, true);
        // Cleared by hand while b is a member: a set that restored selectability it had not taken
        // would switch it back on.
        b->SetSelectability(false);
    }
    EXPECT_TRUE(Shown(b, kOther));
    EXPECT_FALSE(b->IsSelectableFlagSet());
}

TEST_F(SelectionSet, CopiesTouchNoEntityAndAssignmentKeepsTheTargetsSettings) {
    ZVEntity* a = Make(top, 2);
    ZVSelectionSet source(true, false, kSet);
    source.Select(a, false);
    ZVSelectionSet target(true, false, kOther);
    target = source;
    EXPECT_TRUE(target.IsSelected(a));
    EXPECT_TRUE(Shown(a, kSet));  // not highlighted again in the target's colour
    // Pushes kOther over the source's kSet; UnhighlightAll pops it again, so kSet shows for the
    // copy below.
    target.HighlightAll(false);
    EXPECT_TRUE(Shown(a, kOther));  // the target kept its colour
    target.UnhighlightAll(false);
    {
        const ZVSelectionSet copy(source);
        EXPECT_TRUE(copy.IsSelected(a));
        EXPECT_TRUE(Shown(a, kSet));
        copy.SetSelectability(false);
        EXPECT_FALSE(a->IsSelectableFlagSet());
        copy.SetSelectability(true);
    }
    // The copy highlighted like its source and let go of its member when it went.
    EXPECT_FALSE(a->IsHighlighted());
}

TEST_F(SelectionSet, SetFormsSelectEachEntityOnceAndHighlightedOnesAreNotHighlightedAgain) {
    ZVEntity* a = Make(top, 2);
    ZVEntity* b = Make(top, 2);
    ZVEntity* c = Make(top, 2);
    zv_ptr_set<ZVEntity> some;
    // Inserted as b, a, against the order of creation, so the walk below shows that insertion
    // order counts. a is in both containers but keeps its first place.
    for (ZVEntity* e : {b, a}) some.insert(zv_ptr_base(e, kPtrStandard));
    smart_ptr_set<ZVEntity> more;
    more.insert(a);
    more.insert(c);
    ZVSelectionSet set(true, true, kSet);
    set.Select(some, true);
    set.Select(more, true);
    EXPECT_EQ(Walk(set), (std::vector<ZVEntity*>{b, a, c}));
    set.DeSelectAll(true);
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(a->IsHighlighted());

    a->Highlight(kOther, false, 0);
    set.SelectHighlighted(a);
    set.SelectHighlighted(more);
    set.SelectHighlighted(some);
    EXPECT_EQ(Walk(set), (std::vector<ZVEntity*>{a, c, b}));
    // a keeps the colour it had and c gets none, yet members taken in this way still become
    // unselectable, as b shows.
    EXPECT_TRUE(Shown(a, kOther));
    EXPECT_FALSE(c->IsHighlighted());
    EXPECT_FALSE(b->IsSelectableFlagSet());
}

TEST_F(SelectionSet, GetNextWalksTheMembersFromNullToNull) {
    ZVSelectionSet set(false, false, kSet);
    EXPECT_EQ(set.GetNext(nullptr), nullptr);
    ZVEntity* a = Make(top, 2);
    ZVEntity* b = Make(top, 2);
    ZVEntity* outsider = Make(top, 2);
    set.Select(b, false);
    set.Select(a, false);
    EXPECT_EQ(Walk(set), (std::vector<ZVEntity*>{b, a}));
    // An entity outside the set ends the walk instead of starting it over.
    EXPECT_EQ(set.GetNext(outsider), nullptr);
}

TEST_F(SelectionSet, FindBBoxTakesInEveryMemberWithABox) {
    ZVSelectionSet set(false, false, kSet);
    ZVCoord min, max;
    EXPECT_EQ(set.FindBBox(min, max, nullptr), 41);
    // Without a box the result stays inverted, min at 1e10 and max at -1e10, so whatever box comes
    // first replaces both.
    EXPECT_EQ(min.x(), 1e10);
    EXPECT_EQ(max.z(), -1e10);
    set.Select(Make(top, 2), false);  // no geometry, no box
    EXPECT_EQ(set.FindBBox(min, max, nullptr), 41);
    set.Select(Line(ZVCoord(0, 0, 0), ZVCoord(2, 1, 0)), false);
    set.Select(Line(ZVCoord(-1, 3, 4), ZVCoord(1, 1, 1)), false);
    ASSERT_EQ(set.FindBBox(min, max, nullptr), 0);
    constexpr double kTol = 1e-9;
    // The lines span x 0 to 2 and -1 to 1, y 0 to 1 and 1 to 3, z 0 to 0 and 1 to 4, which join to
    // (-1, 0, 0) and (2, 3, 4).
    EXPECT_NEAR(min.x(), -1, kTol);
    EXPECT_NEAR(min.y(), 0, kTol);
    EXPECT_NEAR(min.z(), 0, kTol);
    EXPECT_NEAR(max.x(), 2, kTol);
    EXPECT_NEAR(max.y(), 3, kTol);
    EXPECT_NEAR(max.z(), 4, kTol);
}

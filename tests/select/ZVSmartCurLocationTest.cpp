// The locations the smart cursor makes for each kind of snap, and the entities it hands out,
// which must still exist when the user clicks.
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/locations/ZVRadialLoc.h"
#include "tests/select/ZVSmartCurFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Role = ZVInputPartFixture::Role;

// Puts a cursor near a known entity of the part, evaluates a smart cursor there, and checks the
// location or entity it yields. LocationAt runs the whole path for one position snap: settings and
// held keys first, then Evaluate, then MakeLocation, which takes no point and so works from that
// evaluation. The last two tests drive their cursors directly, because they act between evaluating
// and taking, or take more than once. One unit of the view is 20 pixels, so a cursor 0.25 units
// off its target is 5 pixels away, well inside the 25-pixel radius.
class SmartCurLocation : public ZVSmartCurFixture {
protected:
    // The location for the snap at `cursor` with `snaps` (Shift held with `shift`).
    ZVLocation* LocationAt(const ZVCoord& cursor, int snaps, bool shift = false) {
        // A new user's settings have both crossing snaps off, so the whole set is turned on here
        // and `snaps` alone picks the kind.
        ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
        ZVHeldKeys::Set(false, shift);
        ZVSmartCur smart(ZVSmartCur::Position, snaps);
        Evaluate(smart, cursor);
        ZVLocation* loc = smart.MakeLocation();
        // Shift stays held until the location is made; releasing it here lets the next call start
        // with no keys.
        ZVHeldKeys::Set(false, false);
        return loc;
    }
};

TEST_F(SmartCurLocation, EveryKindMakesItsAssociativeLocation) {
    const double root2 = std::sqrt(2.0);
    {  // 0: along the curve from its start
        // This is the one case that holds Shift. The cursor is off the line y = x, and its foot on
        // it is at (2.5 + 2.25) / 2 = 2.375 in both x and y, which lies 2.375 times root 2 from
        // the start at the origin.
        auto* loc = dynamic_cast<ZVAlongEntLoc*>(LocationAt({2.5, 2.25, 0}, ZVSmartCur::kAllSnaps, true));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->GetEntity().get(), Entity(Role::LineA));
        EXPECT_NEAR(loc->GetDistance(), 2.375 * root2, 1e-9);
        EXPECT_TRUE(loc->IsFirst());
        EXPECT_EQ(loc->Point(), ZVCoord(2.375, 2.375, 0));
    }
    {  // 1: the point entity
        auto* loc = dynamic_cast<ZVMidpointLoc*>(LocationAt({-5, -3.5, 0}, ZVSmartCur::kPoint));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->GetEntity().get(), Entity(Role::Point));
        EXPECT_EQ(loc->Point(), ZVCoord(-5, -3, 0));
    }
    {  // 2: a line's far end, and a polyline's vertex as the start of its second segment
        // Segments count from 1, so a plain line reports segment 1, and its far end is told apart
        // only by IsFirstPoint being false.
        auto* loc = dynamic_cast<ZVEndEntLoc*>(LocationAt({3.75, 4, 0}, ZVSmartCur::kEnd));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->GetEntity().get(), Entity(Role::LineA));
        EXPECT_FALSE(loc->IsFirstPoint());
        EXPECT_EQ(loc->GetSegment(), 1);
        EXPECT_EQ(loc->Point(), ZVCoord(4, 4, 0));
        // The vertex is shared by two segments; the expected answer is the start of segment 2, not
        // the end of segment 1.
        auto* vertex = dynamic_cast<ZVEndEntLoc*>(LocationAt({3, -3.5, 0}, ZVSmartCur::kEnd));
        ASSERT_NE(vertex, nullptr);
        EXPECT_EQ(vertex->GetEntity().get(), Entity(Role::Polyline));
        EXPECT_TRUE(vertex->IsFirstPoint());
        EXPECT_EQ(vertex->GetSegment(), 2);
        EXPECT_EQ(vertex->Point(), ZVCoord(3, -4, 0));
    }
    {  // 3: the arc's centre
        // The centre is 2.25 units, or 45 pixels, from the cursor and so outside the radius. It is
        // offered because the cursor is 5 pixels from the arc itself.
        auto* loc = dynamic_cast<ZVCenterLoc*>(LocationAt({-5, 4.25, 0}, ZVSmartCur::kCenter));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->GetArc().get(), Entity(Role::Arc));
        EXPECT_EQ(loc->Point(), ZVCoord(-5, 2, 0));
    }
    {  // 4: a midpoint
        // Midpoints use the same location class as the point entity above, so the entity and the
        // point are what tell the two cases apart.
        auto* loc = dynamic_cast<ZVMidpointLoc*>(LocationAt({-5.75, -6.25, 0}, ZVSmartCur::kMid));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->GetEntity().get(), Entity(Role::MemberA));
        EXPECT_EQ(loc->Point(), ZVCoord(-6, -6, 0));
    }
    {  // 5: the arc's quadrant at 90 degrees
        auto* loc = dynamic_cast<ZVRadialLoc*>(LocationAt({-5, 4.25, 0}, ZVSmartCur::kQuadrant));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->GetArc().get(), Entity(Role::Arc));
        EXPECT_NEAR(loc->GetAngle(), std::numbers::pi / 2.0, 1e-12);
        EXPECT_EQ(loc->Point(), ZVCoord(-5, 4, 0));
    }
    for (const bool apparent : {false, true}) {  // 6 and 7: the crossing of the two lines
        SCOPED_TRACE(apparent ? "apparent" : "in space");
        auto* loc = dynamic_cast<ZVIntersectLoc*>(
            LocationAt({2.25, 2, 0}, apparent ? ZVSmartCur::kX2d : ZVSmartCur::kX3d));
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->Is3D(), !apparent);
        const ZVEntity* a = loc->GetFirstEntity().get();
        const ZVEntity* b = loc->GetSecondEntity().get();
        // The two lines may come in either order. Both cross at their middle, so the parameter
        // checks below hold for either order.
        EXPECT_TRUE((a == Entity(Role::LineA) && b == Entity(Role::LineB)) ||
                    (a == Entity(Role::LineB) && b == Entity(Role::LineA)));
        EXPECT_NEAR(loc->GetParam1(), 0.5, 1e-9);
        EXPECT_NEAR(loc->GetParam2(), 0.5, 1e-9);
        EXPECT_EQ(loc->Point(), ZVCoord(2, 2, 0));
    }
}

TEST_F(SmartCurLocation, NothingUnderTheCursorMakesNoLocation) {
    EXPECT_EQ(LocationAt(kEmpty, ZVSmartCur::kAllSnaps), nullptr);
    // An entity without a centre offers none.
    EXPECT_EQ(LocationAt({3.75, 4, 0}, ZVSmartCur::kCenter), nullptr);
}

TEST_F(SmartCurLocation, AnEntityDeletedBeforeTheClickIsNotTaken) {
    ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
    ZVSmartCur position(ZVSmartCur::Position, ZVSmartCur::kEnd);
    ZVSmartCur entity(ZVSmartCur::OneEntity, 0);
    // The cursor at x = -7.25 is 5 pixels from this line's start, which makes the end snap, kind
    // 2, the expected one.
    ZVLine* line = AddLine({-7.5, 7.5, 0}, {-5, 7.5, 0});
    Evaluate(position, {-7.25, 7.5, 0});
    Evaluate(entity, {-7.25, 7.5, 0});
    ASSERT_EQ(position.CurrentKind(), 2);
    ASSERT_EQ(Chosen(entity), line);
    // Both cursors have already chosen the line, so from here on they must notice by themselves
    // that it is gone; no new Evaluate runs before the taking.
    store().forget(line);
    EXPECT_EQ(position.MakeLocation(), nullptr);
    zv_ptr<ZVEntity> e;
    ZVDrawInst* inst = nullptr;
    EXPECT_FALSE(entity.GetEntity(0, e, inst, nullptr, nullptr, false));
}

TEST_F(SmartCurLocation, GetEntityGivesThePositionNearestTheCursorAndDropsTheHighlight) {
    ZVSmartCur smart(ZVSmartCur::OneEntity, 0);
    Evaluate(smart, {3, 3.25, 0});
    zv_ptr<ZVEntity> e;
    ZVDrawInst* inst = nullptr;
    int segment = 0;
    double t = -1.0;
    // Asking for a second candidate fails without spoiling the first, which the next call still
    // gets.
    EXPECT_FALSE(smart.GetEntity(1, e, inst, &segment, &t, false));  // one candidate only
    ASSERT_TRUE(smart.GetEntity(0, e, inst, &segment, &t, true));
    EXPECT_EQ(e.get(), Entity(Role::LineA));
    EXPECT_EQ(inst, nullptr);
    EXPECT_EQ(segment, 1);
    // The foot of (3, 3.25) on the line is at 3.125, and 3.125 / 4 = 0.78125 of its length.
    EXPECT_NEAR(t, 0.78125, 1e-12);
    EXPECT_TRUE(e->IsHighlighted());
    // The last argument says whether the highlight stays: true above kept it, false here removes
    // it. Segment and parameter may be null when not wanted.
    ASSERT_TRUE(smart.GetEntity(0, e, inst, nullptr, nullptr, false));
    EXPECT_FALSE(e->IsHighlighted());
}

}  // namespace

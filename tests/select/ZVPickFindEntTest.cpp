// The point pick of a view: no view, nothing there, the nearest of several, the related hits past
// an excluded one, the segment and parameter of the picked point, the highlight it leaves, the
// view's selectability lock, and an entity deleted after an earlier pick.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVSelectionSet.h"
#include "platform/graphics/ZVGAttributes.h"
#include "platform/objstore/GAtom.h"
#include "select/ZVPick.h"
#include "select/ZVSmartCur.h"

namespace {

class ZVPickFindEnt : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::SetSelProx(0.2);  // the search radius, in inches of screen
    }
    struct Found {
        int rc = -1;
        ZVEntity* entity = nullptr;
        int segment = 0;
        double parameter = -1.0;
    };
    Found Find(const ZVCoord& p, unsigned long flags = 0, zv_ptr_set<ZVEntity>* exclude = nullptr) {
        Found f;
        zv_ptr<ZVEntity> e;
        ZVDrawInst* inst = nullptr;
        f.rc = doc->FindEnt(view.get(), p, e, inst, flags, &f.segment, &f.parameter, exclude);
        f.entity = e.get();
        EXPECT_EQ(inst, nullptr);
        return f;
    }
};

}  // namespace

TEST_F(ZVPickFindEnt, NoViewAndNothingThereHaveTheirCodes) {
    zv_ptr<ZVEntity> e;
    ZVDrawInst* inst = nullptr;
    EXPECT_EQ(doc->FindEnt(nullptr, ZVCoord(1, 1, 0), e, inst, 0), 54);
    EXPECT_EQ(Find(kEmpty).rc, 33);
    // Points that are not finite find nothing rather than a NaN position.
    const double nan = std::nan("");
    EXPECT_EQ(Find(ZVCoord(nan, 1, 0)).rc, 33);
    EXPECT_EQ(Find(ZVCoord(1, HUGE_VAL, 0)).rc, 33);
    // A view without pixels (no window yet) has nothing under any point.
    view->SetPixelSize(0, 0);
    EXPECT_EQ(Find(ZVCoord(1, 1, 0)).rc, 33);
}

TEST_F(ZVPickFindEnt, TheNearestWithinTheSearchRadiusWins) {
    // About 19 pixels of radius (0.2 inch at 96 dpi): just under a unit of this view.
    struct Case {
        ZVCoord at;
        Role want;
    };
    const Case cases[] = {
        {{2.2, 2.5, 0}, Role::LineA},                               // 0.21 from A, 0.49 from B
        {{1.8, 2.5, 0}, Role::LineB},                               // the other way round
        {{0.5, 0.5, 0}, Role::LineA},   {{-5, 4.6, 0}, Role::Arc},  // 0.6 above the arc's top
        {{-4.6, -3.3, 0}, Role::Point}, {{3, -3.5, 0}, Role::Polyline},
    };
    for (const Case& c : cases) {
        const Found f = Find(c.at);
        EXPECT_EQ(f.rc, 0) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(f.entity, Entity(c.want)) << c.at.x() << ", " << c.at.y();
    }
    EXPECT_EQ(Find(ZVCoord(2, 5.2, 0)).rc, 33);  // 1.2 above LineB's end: outside the radius
}

TEST_F(ZVPickFindEnt, AnExcludedEntityLetsTheNextHitThrough) {
    zv_ptr_set<ZVEntity> exclude;
    exclude.insert(Ptr(Role::LineA));
    EXPECT_EQ(Find(ZVCoord(2.2, 2.5, 0), 0, &exclude).entity, Entity(Role::LineB));
    exclude.insert(Ptr(Role::LineB));
    EXPECT_EQ(Find(ZVCoord(2.2, 2.5, 0), 0, &exclude).rc, 33);
}

TEST_F(ZVPickFindEnt, SegmentAndParameterOfThePickedPoint) {
    struct Case {
        ZVCoord at;
        Role want;
        int segment;
        double parameter;
    };
    const Case cases[] = {
        {{1, 1.1, 0}, Role::LineA, 1, 2.1 / 8},  // projected onto (0, 0)-(4, 4)
        {{4, -3, 0}, Role::Polyline, 2, 0.5},    // the middle of the second piece
        {{3.9, -2.3, 0}, Role::Polyline, 2, (0.9 + 1.7) / 4},
        {{-5, 4.3, 0}, Role::Arc, 1, 0.5},  // straight above the centre: half way
    };
    for (const Case& c : cases) {
        const Found f = Find(c.at, ZVSel::kPickedOnly);
        ASSERT_EQ(f.entity, Entity(c.want)) << c.at.x() << ", " << c.at.y();
        EXPECT_EQ(f.segment, c.segment) << c.at.x() << ", " << c.at.y();
        EXPECT_NEAR(f.parameter, c.parameter, 1e-6) << c.at.x() << ", " << c.at.y();
    }
}

TEST_F(ZVPickFindEnt, HighlightOnlyWhenAsked) {
    EXPECT_EQ(Find(ZVCoord(0.5, 0.5, 0)).entity, Entity(Role::LineA));
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_EQ(Find(ZVCoord(0.5, 0.5, 0), ZVSel::kHighlight).entity, Entity(Role::LineA));
    EXPECT_TRUE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_EQ(Entity(Role::LineA)->GetCurrentHighlightColor(), ZVSelectionSet::kSelectedColour);
}

TEST_F(ZVPickFindEnt, UnselectableEntitiesArePickedOnlyUnderTheLock) {
    Entity(Role::Point)->SetSelectability(false);
    EXPECT_EQ(Find(ZVCoord(-5, -3, 0)).rc, 33);
    EXPECT_EQ(Find(ZVCoord(-5, -3, 0), ZVSel::kLockSelectability).entity, Entity(Role::Point));
    // The lock goes with the pick; the view keeps the rest of the pick options.
    const ZVGAttributes* a = ZVDisplayDB::Get().Attributes(view->GetViewKey());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->locks.mask, 0u);
    EXPECT_EQ(Find(ZVCoord(-5, -3, 0)).rc, 33);
    ASSERT_EQ(a->heuristics.count("related selection limit"), 1u);
    EXPECT_EQ(a->heuristics.at("related selection limit"), "off");
    EXPECT_EQ(a->selectability.value & a->selectability.mask, ZVGParseFlags("geometry = on")->value);
}

TEST_F(ZVPickFindEnt, AnEntityDeletedAfterAPickIsNotTaken) {
    zv_ptr<ZVEntity> held;
    ZVDrawInst* inst = nullptr;
    ASSERT_EQ(doc->FindEnt(view.get(), ZVCoord(-5, -3, 0), held, inst, 0), 0);
    ASSERT_EQ(held.get(), Entity(Role::Point));
    g_forget(Entity(Role::Point));
    // The held pointer is a handle: it reaches nothing now, and nothing accepts it.
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_FALSE(AcceptPickCandidate(held, nullptr, nullptr, nullptr, nullptr));
    zv_ptr_set<ZVEntity> collect;
    EXPECT_FALSE(AcceptPickCandidate(held, nullptr, &collect, &collect, nullptr));
    EXPECT_TRUE(collect.empty());
    // And the click where it was finds nothing.
    EXPECT_EQ(Find(ZVCoord(-5, -3, 0)).rc, 33);
}

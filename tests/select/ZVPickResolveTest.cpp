// The pick resolver: the owner walk under the flags and masks, what it refuses (hidden, masked,
// filtered, excluded, already collected), the collecting set, and the rules of drawing instances
// on a layout (drawing instances whose display maps the test sets, on a layout of its own).
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVMask.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVDrawInst.h"
#include "select/ZVPick.h"
#include "services/ZVWinApp.h"

#include <optional>
#include <set>

namespace {

// A line that lies inside a drawing instance of its own, as the sheet's entities of an instance do.
class OwnedLine : public ZVLine {
public:
    OwnedLine(const ZVCoord& a, const ZVCoord& b, ZVDrawInst* own)
        : ZVLine(nullptr, ZVEntityAttrib(), a, b), own_(own) {}
    // The resolver learns from this which instance a sheet entity belongs to, so a test can hit
    // the line without passing an instance. The pointer is merely kept: the line neither creates
    // nor deletes the instance.
    ZVDrawInst* GetDrawInst() const override { return own_; }

private:
    ZVDrawInst* own_;
};

class ZVPickResolve : public ZVInputPartFixture {
protected:
    struct Result {
        bool accepted = false;
        ZVEntity* entity = nullptr;
        ZVDrawInst* inst = nullptr;
    };
    // Runs one hit through ResolvePickedEntity. The entity and the instance are in-out arguments:
    // they go in as what was hit and come back as what the walk settled on, so the result must be
    // read after the call. With `layout` false, the default, the tests resolve as in the model;
    // the layout tests pass true.
    Result Resolve(ZVEntity* hit, unsigned long flags, ZVDrawInst* hitInst = nullptr, bool layout = false,
                   ZVDrawInst* active = nullptr, zv_ptr_set<ZVEntity>* exclude = nullptr,
                   zv_ptr_set<ZVEntity>* collect = nullptr, ZVMask* filter = nullptr) {
        Result r;
        zv_ptr<ZVEntity> e = Ptr(hit);
        r.inst = hitInst;
        r.accepted =
            ResolvePickedEntity(e, r.inst, flags, layout, active, exclude, collect, nullptr, nullptr, filter);
        r.entity = e.get();
        return r;
    }
    // Copies the members into a std::set, so that comparisons depend on membership and not on the
    // order of collecting.
    std::set<ZVEntity*> Entities(const zv_ptr_set<ZVEntity>& set) {
        std::set<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
};

}  // namespace

TEST_F(ZVPickResolve, ACompositeMemberWalksUpAsTheFlagsAndMasksSay) {
    enum class Mask { None, LinesOnly, CompositesOnly };
    struct Case {
        const char* what;
        unsigned long flags;
        Mask mask;
        std::optional<Role> want;  // nothing: refused
    };
    // The flags decide where the walk may stop, the mask which entities pass. With lines only,
    // flags 0 falls back to the member that passed, while kOwner insists on the owner and refuses.
    // With composites only, kPickedOnly does not stop at the member, since it fails the mask, and
    // goes on to the composite.
    const Case cases[] = {
        {"0x10: the owner", ZVSel::kOwner, Mask::None, Role::Composite},
        {"0x8000: the line only", ZVSel::kPickedOnly, Mask::None, Role::MemberA},
        {"neither: the outermost that passes", 0, Mask::None, Role::Composite},
        {"neither, lines only: the member", 0, Mask::LinesOnly, Role::MemberA},
        {"0x10, lines only: the owner is masked", ZVSel::kOwner, Mask::LinesOnly, std::nullopt},
        {"0x8000, composites only: on to the owner", ZVSel::kPickedOnly, Mask::CompositesOnly,
         Role::Composite},
        {"0x0008 without an instance: the owner", ZVSel::kOwnerUnlessInst | ZVSel::kPickedOnly, Mask::None,
         Role::Composite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mask is never passed to Resolve: it acts for as long as the object lives. Declared
        // inside the loop, it ends with its case and cannot narrow the next one. Left without
        // entries, as for Mask::None, it lets both the line and the composite through.
        ZVSystemMask mask;
        if (c.mask == Mask::LinesOnly) mask.AddEntity(ZVMask_Line);
        if (c.mask == Mask::CompositesOnly) mask.AddEntity(ZVMask_Composite);
        const Result r = Resolve(Entity(Role::MemberA), c.flags);
        EXPECT_EQ(r.accepted, c.want.has_value());
        // A refusal must not leave the caller's entity half way up the walk, so the member that
        // went in is expected back.
        EXPECT_EQ(r.entity, c.want ? Entity(*c.want) : Entity(Role::MemberA));  // refused: left as it was
    }
    // An entity right on the level is itself its outermost owner.
    EXPECT_EQ(Resolve(Entity(Role::LineA), ZVSel::kOwner).entity, Entity(Role::LineA));
}

TEST_F(ZVPickResolve, HiddenMaskedFilteredAndExcludedEntitiesAreRefused) {
    // The line is refused because of its level: nothing is set on the line itself. LineA, on
    // another level, is still accepted afterwards, so hiding one level does not affect the rest.
    ZVLevel* hidden = store().create<ZVLevel>(nullptr, "Hidden", 2, true, true, false);
    doc->GetDatabase()->AddLevel(hidden);
    ZVLine* unseen = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    hidden->add_entity(unseen);
    hidden->SetDisplayed(false);
    EXPECT_FALSE(Resolve(unseen, 0).accepted);
    EXPECT_TRUE(Resolve(Entity(Role::LineA), 0).accepted);
    {
        // The block bounds the life of the mask. The later checks expect a point to be accepted,
        // which this arcs-only mask would refuse if it were still in force.
        ZVSystemMask arcs;
        arcs.AddEntity(ZVMask_Arc);
        EXPECT_FALSE(Resolve(Entity(Role::LineA), 0).accepted);
        EXPECT_TRUE(Resolve(Entity(Role::Arc), 0).accepted);
    }
    {
        ZVUserMask user;
        // The entry goes into the static user mask, not into the local object. It too must be gone
        // after the block, or the point below would be refused.
        ZVUserMask::s_user_mask.AddEntity(ZVMask_Arc);
        EXPECT_FALSE(Resolve(Entity(Role::LineA), 0).accepted);
    }
    // Unlike the two masks above, the filter acts only on the call it is passed to.
    ZVMask filter;
    filter.AddEntity(ZVMask_Point);
    EXPECT_FALSE(
        Resolve(Entity(Role::LineA), 0, nullptr, false, nullptr, nullptr, nullptr, &filter).accepted);
    EXPECT_TRUE(Resolve(Entity(Role::Point), 0, nullptr, false, nullptr, nullptr, nullptr, &filter).accepted);

    zv_ptr_set<ZVEntity> exclude;
    exclude.insert(Ptr(Role::LineA));
    EXPECT_FALSE(Resolve(Entity(Role::LineA), 0, nullptr, false, nullptr, &exclude).accepted);
    // An excluded owner leaves the member that passed below it.
    exclude.insert(Ptr(Role::Composite));
    // With flags 0 the walk would normally answer the composite, the outermost entity that passes.
    // With that excluded, the last one that passed is MemberA. LineA above had no such fallback,
    // as it lies right on the level.
    EXPECT_EQ(Resolve(Entity(Role::MemberA), 0, nullptr, false, nullptr, &exclude).entity,
              Entity(Role::MemberA));
}

TEST_F(ZVPickResolve, TheCollectingSetTakesEveryPassingEntityOfTheWalk) {
    struct Case {
        const char* what;
        unsigned long flags;
        std::set<Role> collected;
    };
    // The set grows by what the walk passes on its way, not by what the composite holds: starting
    // from MemberA, MemberB is expected in none of the cases. kNoMemberLists leaves out the member
    // below the owner, and kPickedOnly stops before the owner is reached.
    const Case cases[] = {
        {"neither flag", 0, {Role::MemberA, Role::Composite}},
        {"0x10: the composite's members too", ZVSel::kOwner, {Role::MemberA, Role::Composite}},
        {"0x10 with 0x4000: no member lists", ZVSel::kOwner | ZVSel::kNoMemberLists, {Role::Composite}},
        {"0x8000: the line only", ZVSel::kPickedOnly, {Role::MemberA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_ptr_set<ZVEntity> collect;
        EXPECT_TRUE(
            Resolve(Entity(Role::MemberA), c.flags, nullptr, false, nullptr, nullptr, &collect).accepted);
        std::set<ZVEntity*> want;
        for (Role r : c.collected) want.insert(Entity(r));
        EXPECT_EQ(Entities(collect), want);
    }
    // Collecting into the exclusion set refuses what it already holds.
    zv_ptr_set<ZVEntity> selected;
    // One set serves as both exclusion and collection. The first call inserts LineA, the second
    // finds it there and refuses it, so the size stays 1. This is how an area pass avoids taking
    // an entity twice.
    EXPECT_TRUE(Resolve(Entity(Role::LineA), 0, nullptr, false, nullptr, &selected, &selected).accepted);
    EXPECT_FALSE(Resolve(Entity(Role::LineA), 0, nullptr, false, nullptr, &selected, &selected).accepted);
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(ZVPickResolve, AMemberOfABaselineSetJoinsTheCollectingSetWithItsSet) {
    ZVWinApp::s_nDimAssociativity = 2;  // free dimensions, without geometry to hang on
    ZVDimAttrib a;
    auto* set = Add(store().create<ZVBaseLinearDim>(a, ZVMatrix(), 2, 0, 1.0, ZVCoord(0, 0, 0), ZVCoord(1, 3, 0)));
    ZVBaseLinearDim* child = set->AddFreeDimension(ZVCoord(5, 0, 0), ZVCoord(3, 3, 0), nullptr);
    // Put back before the ASSERT, which leaves the test when it fails: the setting is static and
    // would otherwise carry over into later tests.
    ZVWinApp::s_nDimAssociativity = 0;
    ASSERT_NE(child, nullptr);
    struct Case {
        const char* what;
        unsigned long flags;
        std::set<ZVEntity*> collected;
    };
    // The walk answers the set in both cases, and the flags change just what is collected: without
    // kNoMemberLists the child that was hit joins as well.
    const Case cases[] = {
        {"0x10: the set and its member", ZVSel::kOwner, {child, set}},
        {"0x10 with 0x4000: the set only", ZVSel::kOwner | ZVSel::kNoMemberLists, {set}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv_ptr_set<ZVEntity> collect;
        const Result r = Resolve(child, c.flags, nullptr, false, nullptr, nullptr, &collect);
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(r.entity, set);
        EXPECT_EQ(Entities(collect), c.collected);
    }
}

TEST_F(ZVPickResolve, DrawingInstancesOnALayout) {
    ZVDrawInst* active = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    ZVDrawInst* other = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    ZVDrawInst* hiddenInst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    // Having model keys is what makes these two instances count as displayed. hiddenInst gets
    // none, so it is refused even when asked for by kDrawInstItself with kAnyDrawInst.
    active->SetModelKeys(101, 101);
    other->SetModelKeys(102, 102);
    // The display maps say which entities an instance shows. LineA is in the active one and LineB
    // in the other, so a hit on LineB cannot be explained by the active instance; MemberA is in
    // both.
    active->AddDisplayMap(-11, Entity(Role::LineA));
    active->AddDisplayMap(-12, Entity(Role::MemberA));
    other->AddDisplayMap(-21, Entity(Role::LineB));
    other->AddDisplayMap(-22, Entity(Role::MemberA));
    hiddenInst->AddDisplayMap(-31, Entity(Role::LineA));  // no segment: not displayed
    auto* owned = Add(store().create<OwnedLine>(ZVCoord(5, 5, 0), ZVCoord(6, 5, 0), active));

    // For Instance the answered entity is the drawing instance itself, so the entity and inst
    // columns name the same object. For Entity, inst is the instance the hit went through, or null
    // for a hit on the sheet.
    enum class Want { Refused, Entity, Instance };
    struct Case {
        const char* what;
        ZVEntity* hit;
        ZVDrawInst* through;
        ZVDrawInst* activeInst;
        unsigned long flags;
        Want want;
        ZVEntity* entity;  // Want::Entity
        ZVDrawInst* inst;  // the instance answered
    };
    ZVEntity* lineA = Entity(Role::LineA);
    ZVEntity* lineB = Entity(Role::LineB);
    ZVEntity* point = Entity(Role::Point);
    ZVEntity* member = Entity(Role::MemberA);
    ZVEntity* composite = Entity(Role::Composite);
    // Without special flags a hit must belong to the active instance, or lie on the sheet when
    // none is active. kAnyDrawInst lifts this, which is why the last two cases carry it: they have
    // no active instance and would be refused before the owner rules count. There kOwnerUnlessInst
    // keeps the member, because the hit came through an instance; in the model the same flag gave
    // the composite.
    const Case cases[] = {
        {"through the active instance", lineA, active, active, 0, Want::Entity, lineA, active},
        {"through another instance", lineB, other, active, 0, Want::Refused, nullptr, nullptr},
        {"through another instance with 0x0002", lineB, other, nullptr, ZVSel::kAnyDrawInst, Want::Entity,
         lineB, other},
        {"on the sheet, an instance active", point, nullptr, active, 0, Want::Refused, nullptr, nullptr},
        {"on the sheet, none active", point, nullptr, nullptr, 0, Want::Entity, point, nullptr},
        {"through an instance, none active", lineB, other, nullptr, 0, Want::Refused, nullptr, nullptr},
        {"an entity of the active instance", owned, nullptr, active, 0, Want::Entity, owned, nullptr},
        {"0x0020: the instance itself", lineA, active, active, ZVSel::kDrawInstItself, Want::Instance,
         active, active},
        // Views are picked on the sheet (no view active) and under another active view: the hit's
        // view is taken whichever it is.
        {"0x0020 through an instance, none active", lineB, other, nullptr, ZVSel::kDrawInstItself,
         Want::Instance, other, other},
        {"0x0020 through an instance the active one does not show", lineB, other, active,
         ZVSel::kDrawInstItself, Want::Instance, other, other},
        {"0x0020, the instance not displayed", lineA, hiddenInst, nullptr,
         ZVSel::kDrawInstItself | ZVSel::kAnyDrawInst, Want::Refused, nullptr, nullptr},
        {"0x0040: the owning instance", owned, nullptr, active, ZVSel::kOwningDrawInst, Want::Instance,
         active, active},
        {"0x0008 through an instance: the member itself", member, other, nullptr,
         ZVSel::kAnyDrawInst | ZVSel::kOwnerUnlessInst | ZVSel::kPickedOnly, Want::Entity, member, other},
        {"0x0010 through an instance: the owner", member, other, nullptr,
         ZVSel::kAnyDrawInst | ZVSel::kOwner | ZVSel::kPickedOnly, Want::Entity, composite, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing true for the layout turns the instance rules on; the hit's instance and the
        // active one are separate arguments, as they may differ.
        const Result r = Resolve(c.hit, c.flags, c.through, true, c.activeInst);
        EXPECT_EQ(r.accepted, c.want != Want::Refused);
        // After a refusal the entity and instance are left unchecked, so the null columns of those
        // cases are no promise about what comes back.
        if (c.want == Want::Refused) continue;
        EXPECT_EQ(r.entity, c.entity);
        EXPECT_EQ(r.inst, c.inst);
    }

    // The active instance a pick works in: the active layout's, unless 0x0002 asks for all.
    ZVLayout layout;
    layout.AddInstance(active);
    layout.AddInstance(other);
    layout.SetActiveInstance(active);
    // The layout already has an active instance, but the document is neither in layout mode nor
    // pointed at this layout, so the answer is null.
    EXPECT_EQ(ActivePickDrawInst(*doc, 0), nullptr);  // not on a layout
    doc->SetLayoutMode(true);
    doc->SetActiveLayout(&layout);
    EXPECT_EQ(ActivePickDrawInst(*doc, 0), active);
    EXPECT_EQ(ActivePickDrawInst(*doc, ZVSel::kAnyDrawInst), nullptr);
    // The document must let go of the layout before the local object is destroyed at the end of
    // the test.
    doc->SetActiveLayout(nullptr);
    doc->SetLayoutMode(false);
}

// An area pick for drawing views collects the view each hit went through, once, whichever of its
// lines the area caught.
TEST_F(ZVPickResolve, AnAreaPickForViewsCollectsTheViewsItsHitsWentThrough) {
    // This local hides the fixture's part view of the same name; here it is a drawing instance,
    // with model keys so that it counts as displayed.
    ZVDrawInst* view = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    view->SetModelKeys(103, 103);
    view->AddDisplayMap(-41, Entity(Role::LineA));
    view->AddDisplayMap(-42, Entity(Role::LineB));
    zv_ptr_set<ZVEntity> collect;
    // Two different lines are hit through one instance. Each resolves to that instance, and the
    // collecting set keeps it once. No exclusion set is passed, so the first hit does not keep the
    // second from answering the view.
    for (ZVEntity* hit : {Entity(Role::LineA), Entity(Role::LineB)}) {
        const Result r = Resolve(hit, ZVSel::kDrawInstItself | ZVSel::kAnyDrawInst, view, true, nullptr, nullptr,
                                 &collect);
        EXPECT_EQ(r.inst, view);
    }
    // Neither line may appear here: kDrawInstItself puts the instance in the set in place of the
    // entity that was hit.
    EXPECT_EQ(Entities(collect), std::set<ZVEntity*>{view});
}

// The shared services of selection: a result combined with a set under add, remove and toggle
// (membership, count, highlight, selectability), highlighting a whole set, and the warning that
// nothing was found (a message box, or a beep once the user has silenced it).
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVSelectionSet.h"
#include "select/ZVPick.h"
#include "services/CKeyData.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <set>

namespace {

// Turns roles of the shared input part into entity sets and back, so that each test can state a
// selection as a list of roles and check both membership and the marks left on the entities.
class ZVPickSets : public ZVInputPartFixture {
protected:
    zv_ptr_set<ZVEntity> SetOf(std::initializer_list<Role> roles) {
        zv_ptr_set<ZVEntity> s;
        for (Role r : roles) s.insert(Ptr(r));
        return s;
    }
    // Looks up each of the fixture's entities in the set, so a member that has no role there does
    // not show in the result.
    std::set<Role> Roles(const zv_ptr_set<ZVEntity>& s) {
        std::set<Role> out;
        for (const auto& [role, e] : roles)
            if (s.contains(Ptr(e))) out.insert(role);
        return out;
    }
    // Needs all three marks at once; an entity that is highlighted but still selectable is neither
    // Selected nor Untouched.
    bool Selected(Role r) {
        const ZVEntity* e = Entity(r);
        return e->IsHighlighted() && e->GetCurrentHighlightColor() == ZVSelectionSet::kSelectedColour &&
               !e->IsSelectableFlagSet();
    }
    bool Untouched(Role r) { return !Entity(r)->IsHighlighted() && Entity(r)->IsSelectableFlagSet(); }
};

}  // namespace

TEST_F(ZVPickSets, AddRemoveAndToggleChangeOnlyWhatChangesMembership) {
    struct Case {
        ZVS::SelSetOperation op;
        std::set<Role> after;
        int changed;
        std::set<Role> selected;  // highlighted and unselectable afterwards
    };
    // The target starts as LineA and LineB, the operand is LineB and Arc. Add gains only Arc (1),
    // remove loses only LineB (1), toggle does both (2).
    const Case cases[] = {
        {ZVS::SelAdd, {Role::LineA, Role::LineB, Role::Arc}, 1, {Role::LineA, Role::LineB, Role::Arc}},
        {ZVS::SelRemove, {Role::LineA}, 1, {Role::LineA}},
        {ZVS::SelToggle, {Role::LineA, Role::Arc}, 2, {Role::LineA, Role::Arc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        zv_ptr_set<ZVEntity> target = SetOf({Role::LineA, Role::LineB});
        // LineA is never in the operand, so its expected highlight and cleared selectable flag
        // come from this call.
        HighlightEntities(target, true, true, false);
        EXPECT_EQ(ApplySelSetOperation(target, SetOf({Role::LineB, Role::Arc}), c.op, true, true, true),
                  c.changed);
        EXPECT_EQ(Roles(target), c.after);
        for (Role r : {Role::LineA, Role::LineB, Role::Arc})
            EXPECT_EQ(Selected(r), c.selected.count(r) == 1) << int(r);
        // Clears what is still in the target; an entity the operation took out must already have
        // been restored by it. The next case relies on this clean start.
        UnhighlightEntities(target, true, true, false);
        for (Role r : {Role::LineA, Role::LineB, Role::Arc}) EXPECT_TRUE(Untouched(r)) << int(r);
    }
    // Without highlight or selectability only the membership changes.
    zv_ptr_set<ZVEntity> target;
    EXPECT_EQ(ApplySelSetOperation(target, SetOf({Role::Point}), ZVS::SelToggle, false, false, true), 1);
    EXPECT_EQ(Roles(target), std::set<Role>{Role::Point});
    EXPECT_TRUE(Untouched(Role::Point));
    // Point is already a member, so nothing changes and even with highlighting asked for it stays
    // unmarked.
    EXPECT_EQ(ApplySelSetOperation(target, SetOf({Role::Point}), ZVS::SelAdd, true, true, true), 0);
    EXPECT_TRUE(Untouched(Role::Point));
}

TEST_F(ZVPickSets, AnUnselectableMemberIsNotPickedAgain) {
    zv_ptr_set<ZVEntity> target;
    ApplySelSetOperation(target, SetOf({Role::Point}), ZVS::SelAdd, true, true, true);
    zv_ptr<ZVEntity> e;
    ZVDrawInst* inst = nullptr;
    EXPECT_EQ(doc->FindEnt(view.get(), ZVCoord(-5, -3, 0), e, inst, 0), 33);
    ApplySelSetOperation(target, SetOf({Role::Point}), ZVS::SelRemove, true, true, true);
    // The same position now finds the point, which shows that the 33 above came from the
    // selectable flag and not from a missed pick.
    EXPECT_EQ(doc->FindEnt(view.get(), ZVCoord(-5, -3, 0), e, inst, 0), 0);
}

TEST_F(ZVPickSets, NothingFoundWarnsOrBeepsWhenSilenced) {
    WarnNoEntityFound();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(672));
    // Comparing with the loaded string alone would also pass if both were empty.
    EXPECT_NE(boxes->Shown()[0].text.find("No entity"), std::string::npos);
    EXPECT_EQ(boxes->Shown()[0].type & 0xF0, ZVMB::IconError);
    EXPECT_TRUE(host.beeps.empty());
    boxes->Clear();

    (void)ZVWinApp::PutSetting(CKey("DontWarn", true), "Selection", 1, 0);
    // The default is 0, so a 1 can only come from the stored setting.
    ASSERT_EQ(ZVWinApp::GetSetting(CKey("DontWarn"), "Selection", 0), 1);
    WarnNoEntityFound();
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(host.beeps.size(), 1u);
}

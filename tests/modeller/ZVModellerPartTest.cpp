/*
 * Checks how a part steps between named states. Bodies are set first and a state name is noted
 * afterwards; a roll then restores the noted bodies and returns a signed count of the states
 * crossed. From "second", rolling to "first" gives -1, rolling forward again gives 1, and rolling
 * to the state already current gives 0.
 */
#include "modeller/ZVModellerPart.h"

#include <gtest/gtest.h>

#include "modeller/geometry/ZVModellerWires.h"

namespace {
ZVModellerShape Body(double x) {
    return *ZVModellerWires::Make({{x, 0, 0}});
}
// IsSame compares identity, so the shapes kept in the test's own lists must be the ones that come
// back; a fresh Body(1) would not match.
bool SameBodies(const std::vector<ZVModellerShape>& a, const std::vector<ZVModellerShape>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].IsSame(b[i])) return false;
    return true;
}
}  // namespace

TEST(ZVModellerPart, RollingBackAndForthBringsBackTheNamedBodies) {
    ZVModellerPart part;
    EXPECT_EQ(part.CurrentStateName(), "");
    const std::vector<ZVModellerShape> one = {Body(1)}, two = {Body(1), Body(2)};
    part.SetBodies(one);
    part.NoteState("first");
    part.SetBodies(two);
    part.NoteState("second");
    part.SetBodies({});  // not noted: lost by any roll

    const ZVModellerResult<int> back = part.RollToState("first");
    ASSERT_TRUE(back.ok()) << back.outcome().ReportText();
    EXPECT_EQ(*back, -1);
    EXPECT_EQ(part.CurrentStateName(), "first");
    EXPECT_TRUE(SameBodies(part.Bodies(), one));

    EXPECT_EQ(*part.RollToState("second"), 1);
    EXPECT_TRUE(SameBodies(part.Bodies(), two));
    EXPECT_EQ(*part.RollToState("second"), 0);
}

TEST(ZVModellerPart, NamingAStateAfterARollBackDropsTheStatesAhead) {
    ZVModellerPart part;
    part.SetBodies({Body(1)});
    part.NoteState("a");
    part.SetBodies({Body(2)});
    part.NoteState("b");
    ASSERT_TRUE(part.RollToState("a").ok());
    part.SetBodies({Body(3)});
    part.NoteState("c");

    const ZVModellerResult<int> gone = part.RollToState("b");
    EXPECT_EQ(gone.outcome().ErrorNumber(), ZVModellerOutcome::kUnknownState);
    EXPECT_EQ(gone.outcome().ReportText().rfind("api_part_roll_to_state, state name=b\n", 0), 0u);
    EXPECT_EQ(part.CurrentStateName(), "c");  // a failed roll leaves the part as it was
    EXPECT_EQ(part.Bodies().size(), 1u);
    // Only "a" and "c" are left, so the step back is -1; with "b" still in the list it would be
    // -2.
    EXPECT_EQ(*part.RollToState("a"), -1);
}

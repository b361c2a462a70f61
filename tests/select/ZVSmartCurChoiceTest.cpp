// The smart cursor's choice in a fixed view: which snap wins within the search radius, Shift,
// Ctrl, the toggle key in the three modes, and what is shown.
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "select/ZVPick.h"
#include "tests/select/ZVSmartCurFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using Role = ZVInputPartFixture::Role;

class SmartCurChoice : public ZVSmartCurFixture {};

// Each row: extra lines, the cursor, the caller's snaps, and the snap expected (kind and point, and
// the line it is on when it is on an extra line).
struct ChoiceCase {
    const char* name;
    std::vector<std::pair<ZVCoord, ZVCoord>> lines;
    ZVCoord cursor;
    int snaps;
    int kind;  // -1: nothing
    ZVCoord point;
    int onLine;  // index into `lines`, -1 when on a part entity
};

TEST_F(SmartCurChoice, TheNearestSnapWithinTheRadiusWinsAndEarlierOnesWinTies) {
    // The arc of the part runs over the top of the circle about (-5, 2) of radius 2.
    const ChoiceCase cases[] = {
        // The centre counts as lying on the radius: a line end exactly on it, coming after the arc
        // in hit order, does not beat the arc's centre ...
        {"end at the radius after a centre", {{{-3.75, 4, 0}, {-3.75, 10, 0}}}, {-5, 4, 0}, 0x06, 3, {-5, 2, 0}, -1},
        // ... one strictly inside does.
        {"end inside the radius", {{{-4, 4, 0}, {-4, 10, 0}}}, {-5, 4, 0}, 0x06, 2, {-4, 4, 0}, 0},
        // On one arc an end exactly on the radius comes before the centre.
        {"end at the radius before the centre", {}, {-3, 3.25, 0}, 0x06, -2, {-3, 2, 0}, -1},
        // Equal distances: the earlier (nearer) hit wins ...
        {"equal midpoints",
         {{{-7.03125, 7.5, 0}, {-7.03125, 8.75, 0}}, {{-8.125, 8.28125, 0}, {-6.875, 8.28125, 0}}},
         {-7.5, 7.5, 0}, 0x08, 4, {-7.03125, 8.125, 0}, 0},
        // ... and on one line its end comes before its midpoint.
        {"end and midpoint at one distance", {{{-8.75, 6.25, 0}, {-7.5, 6.25, 0}}}, {-8.4375, 6.5625, 0}, 0x0A, 2,
         {-8.75, 6.25, 0}, 0},
        // A point beyond the radius is no snap, even on the entity under the cursor.
        {"only points within the radius", {}, {1, 1, 0}, 0x02, -1, {}, -1},
        {"point entity", {}, {-5, -3.5, 0}, 0x7F, 1, {-5, -3, 0}, -1},
        {"polyline vertex", {}, {3, -3.5, 0}, 0x02, 2, {3, -4, 0}, -1},
        {"plane symbol", {}, {7.5, 5, 0}, 0x02, 2, {8, 5, 0}, -1},
        {"quadrant", {}, {-5, 4.25, 0}, 0x10, 5, {-5, 4, 0}, -1},
        {"crossing in space", {}, {2.25, 2, 0}, 0x20, 6, {2, 2, 0}, -1},
        {"apparent crossing", {}, {2.25, 2, 0}, 0x40, 7, {2, 2, 0}, -1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZVLine*> added;
        for (const auto& [a, b] : c.lines) added.push_back(AddLine(a, b));
        ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
        {
            ZVSmartCur cursor(ZVSmartCur::Position, c.snaps);
            Evaluate(cursor, c.cursor);
            if (c.kind == -1) {
                EXPECT_EQ(cursor.CandidateCount(), 0);
                EXPECT_EQ(cursor.CurrentKind(), -1);
            } else {
                // -2: the end, exactly on the radius (checked here, since the row relies on it).
                if (c.kind == -2) {
                    EXPECT_EQ(PixelDistance(c.cursor, c.point), kRadius);
                }
                EXPECT_EQ(cursor.CurrentKind(), c.kind == -2 ? 2 : c.kind);
                EXPECT_EQ(SnapPoint(cursor), c.point);
                if (c.onLine >= 0) {
                    EXPECT_EQ(Chosen(cursor), added[std::size_t(c.onLine)]);
                }
            }
        }
        for (ZVLine* l : added) store().forget(l);
    }
}

TEST_F(SmartCurChoice, ExactDistancesOfTheTableAreWhatTheyClaim) {
    // The rows above rely on exact pixel distances in this view.
    EXPECT_EQ(PixelDistance({-5, 4, 0}, {-3.75, 4, 0}), kRadius);
    EXPECT_EQ(PixelDistance({-7.5, 7.5, 0}, {-7.03125, 8.125, 0}), PixelDistance({-7.5, 7.5, 0}, {-7.5, 8.28125, 0}));
    EXPECT_EQ(PixelDistance({-8.4375, 6.5625, 0}, {-8.75, 6.25, 0}),
              PixelDistance({-8.4375, 6.5625, 0}, {-8.125, 6.25, 0}));
}

TEST_F(SmartCurChoice, ShiftTakesTheNearestPointOfTheNearestEntityOnly) {
    ZVSmartCur cursor(ZVSmartCur::Position, ZVSmartCur::kAllSnaps);
    ZVHeldKeys::Set(false, true);
    // Near the crossing, but nearer LineA.
    Evaluate(cursor, {2.5, 2.25, 0});
    EXPECT_EQ(cursor.CandidateCount(), 1);
    EXPECT_EQ(cursor.CurrentKind(), 0);
    EXPECT_EQ(Chosen(cursor), Entity(Role::LineA));
    EXPECT_EQ(SnapPoint(cursor), ZVCoord(2.375, 2.375, 0));
    EXPECT_EQ(ZVSmartCur::LastTooltipText(), "Nearest");
    // Without Shift the crossing lines are both candidates.
    ZVHeldKeys::Set(false, false);
    Evaluate(cursor, {2.5, 2.25, 0});
    EXPECT_EQ(cursor.CandidateCount(), 2);
}

TEST_F(SmartCurChoice, CtrlInvertsThePositionSetting) {
    ZVSmartCur cursor(ZVSmartCur::Position, ZVSmartCur::kAllSnaps);
    const ZVCoord nearEnd(3.75, 4, 0);
    for (const bool setting : {true, false}) {
        ZVSmartCur::EnablePos(setting);
        for (const bool ctrl : {false, true}) {
            SCOPED_TRACE(std::string("Position ") + (setting ? "on" : "off") + (ctrl ? ", Ctrl" : ""));
            ZVHeldKeys::Set(ctrl, false);
            Evaluate(cursor, nearEnd);
            EXPECT_EQ(cursor.CurrentKind() == 2, setting != ctrl);
            EXPECT_EQ(Entity(Role::LineA)->IsHighlighted(), setting != ctrl);
        }
    }
}

TEST_F(SmartCurChoice, ShowHighlightsMarksAndNamesTheSnapAndEraseTakesItAllBack) {
    ZVLine* lineA = As<ZVLine>(Role::LineA);
    {
        ZVSmartCur cursor(ZVSmartCur::Position, ZVSmartCur::kAllSnaps);
        Evaluate(cursor, {3.75, 4, 0});
        ASSERT_EQ(cursor.CurrentKind(), 2);
        EXPECT_TRUE(lineA->IsHighlighted());
        EXPECT_EQ(lineA->GetCurrentHighlightColor(), 69);
        ZVCoord last;
        core.GetLastWorldSnap(last);
        EXPECT_EQ(last, ZVCoord(4, 4, 0));
        EXPECT_EQ(ZVSmartCur::LastTooltipText(), "End");
        EXPECT_TRUE(tooltip.visible);
        EXPECT_EQ(tooltip.lastView, view.get());
        EXPECT_EQ(tooltip.lastX, 275);
        // The marker at the snap.
        const std::vector<ZVGPoint> marked = Markers(doc->GetSCMarkerKey());
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_EQ(ZVCoord(marked[0].x, marked[0].y, marked[0].z), ZVCoord(4, 4, 0));
        // Moving along the same snap changes nothing on the screen.
        const std::size_t shown = tooltip.shown.size();
        Evaluate(cursor, {3.875, 4, 0});
        EXPECT_EQ(tooltip.shown.size(), shown);
        // Into empty space: nothing is left.
        Evaluate(cursor, kEmpty);
        EXPECT_EQ(cursor.CandidateCount(), 0);
        EXPECT_FALSE(lineA->IsHighlighted());
        EXPECT_FALSE(tooltip.visible);
        EXPECT_TRUE(Markers(doc->GetSCMarkerKey()).empty());
        EXPECT_TRUE(Markers(doc->GetMarker2DKey()).empty());
        Evaluate(cursor, {3.75, 4, 0});
        EXPECT_TRUE(lineA->IsHighlighted());
    }
    // The prompt ends: its smart cursor leaves nothing behind.
    EXPECT_FALSE(lineA->IsHighlighted());
    EXPECT_FALSE(tooltip.visible);
}

TEST_F(SmartCurChoice, TheToggleKeyStepsThroughKindsThenCandidates) {
    ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
    ZVSmartCur cursor(ZVSmartCur::Position, ZVSmartCur::kEnd | ZVSmartCur::kMid | ZVSmartCur::kX3d);
    // Near the crossing: both midpoints and the crossing lie at (2, 2).
    Evaluate(cursor, {2.25, 2, 0});
    ZVEntity* first = Chosen(cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cursor.CurrentKind(), 4);
    cursor.Toggle();
    EXPECT_EQ(cursor.CurrentKind(), 6);
    EXPECT_EQ(Chosen(cursor), first);
    // The choice stays while the cursor moves and it is still offered.
    Evaluate(cursor, {2.125, 2, 0});
    EXPECT_EQ(cursor.CurrentKind(), 6);
    cursor.Toggle();  // back at the midpoint: the other line
    EXPECT_EQ(cursor.CurrentKind(), 4);
    EXPECT_NE(Chosen(cursor), first);
    EXPECT_TRUE(Chosen(cursor)->IsHighlighted());
    EXPECT_FALSE(first->IsHighlighted());
}

TEST_F(SmartCurChoice, OneEntityModeOffersMembersBeforeTheirCompositeAndToggles) {
    ZVSmartCur cursor(ZVSmartCur::OneEntity, 0);
    Evaluate(cursor, {-6, -6.25, 0});
    ASSERT_EQ(cursor.CandidateCount(), 2);
    EXPECT_EQ(Chosen(cursor), Entity(Role::MemberA));
    EXPECT_TRUE(Entity(Role::MemberA)->IsHighlighted());
    cursor.Toggle();
    EXPECT_EQ(Chosen(cursor), Entity(Role::Composite));
    EXPECT_FALSE(Entity(Role::MemberA)->IsHighlighted());
    // The user's choice survives the next mouse move.
    Evaluate(cursor, {-6, -6.125, 0});
    EXPECT_EQ(Chosen(cursor), Entity(Role::Composite));
    cursor.Toggle();
    EXPECT_EQ(Chosen(cursor), Entity(Role::MemberA));
    // With the owner flag the composite is no longer put last.
    ZVSmartCur owner(ZVSmartCur::OneEntity, 0);
    Evaluate(owner, {-6, -6.25, 0}, ZVSel::kOwner);
    EXPECT_EQ(Chosen(owner), Entity(Role::Composite));
}

TEST_F(SmartCurChoice, TwoEntityModeTogglesPairsOnlyAmongThreeOrMore) {
    ZVSmartCur cursor(ZVSmartCur::TwoEntities, 0);
    Evaluate(cursor, {2, 2.125, 0});
    ASSERT_EQ(cursor.CandidateCount(), 2);
    ZVEntity* a = Chosen(cursor, 0);
    ZVEntity* b = Chosen(cursor, 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsHighlighted() && b->IsHighlighted());
    cursor.Toggle();  // two candidates: nothing to step to
    EXPECT_EQ(Chosen(cursor, 0), a);
    EXPECT_EQ(Chosen(cursor, 1), b);

    ZVLine* third = AddLine({2, 0, 0}, {2, 4, 0});
    Evaluate(cursor, {2, 2.125, 0});
    ASSERT_EQ(cursor.CandidateCount(), 3);
    std::vector<std::pair<ZVEntity*, ZVEntity*>> pairs{{Chosen(cursor, 0), Chosen(cursor, 1)}};
    for (int i = 0; i < 3; ++i) {
        cursor.Toggle();
        pairs.emplace_back(Chosen(cursor, 0), Chosen(cursor, 1));
    }
    // (0, 1), (0, 2), (1, 2), then (0, 1) again.
    EXPECT_EQ(pairs[3], pairs[0]);
    EXPECT_EQ(pairs[1].first, pairs[0].first);
    EXPECT_EQ(pairs[2].second, pairs[1].second);
    EXPECT_EQ(pairs[2].first, pairs[0].second);
    bool thirdTaken = false;
    for (const auto& [x, y] : pairs) thirdTaken = thirdTaken || x == third || y == third;
    EXPECT_TRUE(thirdTaken);
}

TEST_F(SmartCurChoice, NoViewOrNoFinitePointGivesNoCandidate) {
    ZVSmartCur cursor(ZVSmartCur::Position, ZVSmartCur::kAllSnaps);
    Evaluate(cursor, {4, 4, 0});
    ASSERT_EQ(cursor.CurrentKind(), 2);
    Evaluate(cursor, {std::nan(""), 4, 0});
    EXPECT_EQ(cursor.CandidateCount(), 0);
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    core.SetLastWorldCoord(nullptr, {4, 4, 0});
    cursor.Evaluate(0, nullptr);
    EXPECT_EQ(cursor.CandidateCount(), 0);
    EXPECT_EQ(cursor.MakeLocation(), nullptr);
}

}  // namespace

/*
 * Checks the ZVGUtility builders by inserting into open segments, then reading extents, colour and
 * contents back from the database; circle points are checked directly.
 */
#include "platform/graphics/ZVGUtility.h"

#include "platform/graphics/ZVGOpenSegment.h"

#include <gtest/gtest.h>

namespace {
constexpr double kUtilityTol = 1e-5;
}

TEST(ZVGUtility, BoxAndArrowHaveTheirExtents)
{
    ZVGraphicsDB db;
    db.DefineAlias("?Axes", "?Include Library/axes");
    ZVGKey arrow;
    {
        ZVGOpenSegment axes(db, "?Axes");
        db.SetColor("grey");
        EXPECT_NE(ZVGUtility::InsertBox(db, {0.05f, 0.05f, 0.05f}, {-0.05f, -0.05f, -0.05f}), kZVGFailed);
        ZVGOpenSegment x(db, "X");
        arrow = ZVGUtility::InsertArrow(db, 0.4f, 0.3f, 0.05f, 0.1f, "X", "red", 6, 0.0f);
        // The turn applies to the open segment X, carrying +Y onto +X, so the extents below are
        // read along X.
        db.RotateObject(0, 0, -90);  // the arrow is built along +Y
    }
    // Stops the test here if X has no box, since its extents are dereferenced below.
    ASSERT_TRUE(db.ExactExtents(db.FindSegment("?Axes/X")));
    // X is left out because the arrow would otherwise stretch the box to 1.0 in x.
    const ZVGBox box = *db.ExactExtents(db.FindSegment("?Axes"), nullptr, {db.FindSegment("?Axes/X")});
    EXPECT_NEAR(box.min[0], -0.05, kUtilityTol);
    EXPECT_NEAR(box.max[2], 0.05, kUtilityTol);
    const ZVGBox x = *db.ExactExtents(db.FindSegment("?Axes/X"));
    EXPECT_NEAR(x.max[0], 1.0, kUtilityTol);  // tip at 0.7, the label 0.1 beyond, its letters 0.2 high
    EXPECT_NEAR(x.min[0], 0.0, kUtilityTol);
    // The arrow's red must win over the grey set on its owner.
    EXPECT_EQ(db.NetRendition(arrow)->Rgb(zvg::kFaces), (ZVGRgb{1, 0, 0}));
    EXPECT_EQ(db.ShowContents(arrow, "shell, text").size(), 2u);
}

TEST(ZVGUtility, CirclePointsAndAxisCircle)
{
    struct Case {
        int plane;
        ZVGPoint want;
    };
    // A quarter turn at radius 1 moves only the sine axis: y in plane 0 (2 + 1 = 3), z in planes 1
    // and 2 (3 + 1 = 4).
    const Case cases[] = {{0, {1, 3, 3}}, {1, {1, 2, 4}}, {2, {1, 2, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        const ZVGPoint p = *ZVGUtility::PointOnCircle({1, 2, 3}, 1, c.plane, std::acos(-1.0) / 2);
        EXPECT_NEAR(p.x, c.want.x, kUtilityTol);
        EXPECT_NEAR(p.y, c.want.y, kUtilityTol);
        EXPECT_NEAR(p.z, c.want.z, kUtilityTol);
    }
    EXPECT_FALSE(ZVGUtility::PointOnCircle({0, 0, 0}, 1, 3, 0));
    EXPECT_EQ(ZVGUtility::PointsOnCircle({0, 0, 0}, 1, 0, 6).size(), 6u);

    ZVGraphicsDB db;
    ZVGOpenSegment s(db, "/c");
    EXPECT_EQ(ZVGUtility::CreateAxisCircle(db, {0, 0, 0}, 0.0f, 0), kZVGFailed);
    EXPECT_NE(ZVGUtility::CreateAxisCircle(db, {0, 0, 0}, 2.0f, 1), kZVGFailed);
    // In plane 1 a radius of 2 spans x and z, leaving y flat at 0.
    const ZVGBox b = *db.Extents(s.Key());
    EXPECT_NEAR(b.max[0], 2, kUtilityTol);
    EXPECT_NEAR(b.max[1], 0, kUtilityTol);
    EXPECT_NEAR(b.min[2], -2, kUtilityTol);
    EXPECT_FALSE(db.NetRendition(s.Key())->visibility & zvg::kFaceBit);
    EXPECT_EQ(ZVGUtility::InsertRectangle(db, ".", 0, 0, 1, 1) != kZVGFailed, true);
}

/*
 * Checks the small geometry helpers and the shape builders. The first two tests call point, clamp
 * and time functions on plain values and need no database; the last one opens a segment, inserts
 * shapes and reads the stored geometry and attributes back by the returned keys. Refused input is
 * expected to give false or kZVGFailed.
 */
#include "display/HUtility.h"

#include "ZVDisplayFixture.h"
#include "display/ZVOpenSegment.h"

#include <cmath>

// The suite has a name of its own because googletest does not let TEST and TEST_F share one.
class HUtilityTest : public ZVDisplayFixture {};

TEST(HUtility, PointsOnCircleLieInTheirPlane) {
    const HPoint c{1, 2, 3};
    const double a = std::acos(-1.0) / 2;  // a quarter turn: cos 0, sin 1
    struct Case {
        int plane;
        bool ok;
        HPoint want;
    };
    const Case cases[] = {
        {0, true, {1, 4, 3}},  // (cx + r cos a, cy + r sin a, cz)
        {1, true, {1, 2, 5}},  // (cx + r cos a, cy, cz + r sin a)
        {2, true, {1, 2, 5}},  // (cx, cy + r cos a, cz + r sin a)
        {3, false, {9, 9, 9}}, {-1, false, {9, 9, 9}},
    };
    for (const Case& k : cases) {
        // The start value 9, 9, 9 shows whether a refused plane left the point alone.
        HPoint p{9, 9, 9};
        EXPECT_EQ(HUtility::GeneratePointOnCircle(&p, c, 2.0f, k.plane, static_cast<float>(a)), k.ok)
            << k.plane;
        EXPECT_NEAR(p.x, k.want.x, 1e-6) << k.plane;
        EXPECT_NEAR(p.y, k.want.y, 1e-6) << k.plane;
        EXPECT_NEAR(p.z, k.want.z, 1e-6) << k.plane;
    }
    std::vector<HPoint> ring;
    // In plane 2 the circle runs through y and z around (2, 3): the quarter turn gives y = 2, z =
    // 3 + 2 = 5, the half turn y = 2 - 2 = 0.
    ASSERT_TRUE(HUtility::GeneratePointsOnCircle(ring, c, 2.0f, 2, 4));
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_NEAR(ring[1].y, 2.0, 1e-6);  // i * 2pi / n: the second point at a quarter turn
    EXPECT_NEAR(ring[1].z, 5.0, 1e-6);
    EXPECT_NEAR(ring[2].y, 0.0, 1e-6);
    EXPECT_FALSE(HUtility::GeneratePointsOnCircle(ring, c, 2.0f, 5, 4));
}

TEST(HUtility, ClampPointToWindowAndOrder) {
    HPoint p{-3.0f, 0.25f, 7.0f};
    HUtility::ClampPointToWindow(&p);
    EXPECT_EQ(p, (HPoint{-1.0f, 0.25f, 1.0f}));
    HUtility::ClampPointToWindow(nullptr);
    HPoint a{5, 5, 5}, b{1, 1, 1};
    HUtility::Order(&a, &b);  // leaves both as they are
    EXPECT_EQ(a, (HPoint{5, 5, 5}));
    EXPECT_EQ(b, (HPoint{1, 1, 1}));
    const float t0 = HUtility::GetTime();
    // volatile keeps the loop from being optimised away. The check after it allows equal times,
    // since a coarse clock may not have moved.
    volatile double spin = 0;
    for (int i = 0; i < 2000000; ++i) spin = spin + std::sqrt(double(i));
    EXPECT_GE(HUtility::GetTime(), t0);
}

TEST_F(HUtilityTest, ShapesGoIntoTheOpenOrNamedSegment) {
    ZVOpenSegment seg("/shapes");
    const HPoint lo{1, 1, 1}, hi{-1, -1, -1};
    const ZVGKey box = HUtility::InsertBox(&hi, &lo);
    ASSERT_NE(box, kZVGFailed);
    const ZVGGeometry* shell = db().Geometry(box);
    EXPECT_EQ(shell->kind, zvg::GeomKind::Shell);
    EXPECT_EQ(shell->points.size(), 8u);
    // Each face is stored as its corner count and four indexes, so 6 * (1 + 4) = 30.
    EXPECT_EQ(shell->faces.size(), 30u);  // six quadrilaterals
    EXPECT_EQ(HUtility::InsertBox(nullptr, &lo), kZVGFailed);

    const ZVGKey rect = HUtility::InsertRectangle("/shapes/frame", 0, 0, 2, 1);
    const ZVGGeometry* line = db().Geometry(rect);
    ASSERT_NE(line, nullptr);
    // The closed outline repeats its first corner, hence five points for four corners.
    ASSERT_EQ(line->points.size(), 5u);
    EXPECT_EQ(line->points.front(), line->points.back());
    EXPECT_EQ(db().ShowSegmentName(db().ShowOwner(rect)), "frame");

    const ZVGKey circle = HUtility::CreateAxisCircle({0, 0, 0}, 1.5f, 1);
    ASSERT_NE(circle, kZVGFailed);
    EXPECT_EQ(db().Geometry(circle)->kind, zvg::GeomKind::Circle);
    // The circle call turns faces off on the open segment itself, so the setting is not limited to
    // the circle.
    EXPECT_EQ(db().Attributes(seg.Key())->visibility.value & zvg::kFaceBit, 0u);
    EXPECT_EQ(HUtility::CreateAxisCircle({0, 0, 0}, 4e-16f, 1), kZVGFailed);
    EXPECT_EQ(HUtility::CreateAxisCircle({0, 0, 0}, 1.0f, 3), kZVGFailed);

    const ZVGKey arrow = HUtility::InsertArrow(0.4f, 0.3f, 0.05f, 0.1f, "X", "red", "blue", 6, 0.0f);
    ASSERT_NE(arrow, kZVGFailed);
    EXPECT_EQ(db().ShowOwner(arrow), seg.Key());
    const ZVGAttributes& a = *db().Attributes(arrow);
    EXPECT_EQ(a.color[zvg::kText], ZVGColorValue::Index(65));  // labels take index 65
    EXPECT_EQ(a.textFont.at("name"), "stroked");
    const std::vector<ZVGContent> texts = db().ShowContents(arrow, "text");
    ASSERT_EQ(texts.size(), 1u);
    // The tip is at 0.4 + 0.3 = 0.7 along y.
    EXPECT_NEAR(db().Geometry(texts[0].key)->points[0].y, 0.8, 1e-6);  // 0.1 above the tip
}

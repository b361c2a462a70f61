// The volume and surface properties of bodies the kernel makes, against their closed forms.
#include "modeller/bodies/ZVModellerMassProps.h"

#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/modeller/ZVModellerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Props = ZVModellerMassProps;

// The check is EXPECT rather than ASSERT because ASSERT can only return from a void function, so a
// failed build is reported but value() is still called.
ZVModellerShape MakeMassBox(const ZVCoord& corner, double dx, double dy, double dz) {
    auto box = ZVModellerPrimitives::Box(corner, dx, dy, dz);
    EXPECT_TRUE(box.ok()) << box.outcome().ReportText();
    return box.value();
}

// The tolerance scales with the size of the expected value, so a want of zero would demand an
// exact match.
void ExpectRelative(double got, double want, double tolerance, const char* what) {
    EXPECT_NEAR(got, want, tolerance * std::fabs(want)) << what;
}

TEST(ZVModellerMassPropsTest, ABoxAwayFromTheOriginHasItsClosedFormTensorAboutTheOrigin) {
    const double a = 10, b = 20, c = 30;
    // With the corner at (1, 2, 3) no centroid coordinate or product of inertia is zero, which
    // keeps every relative check meaningful.
    const ZVCoord corner(1, 2, 3);
    const ZVModellerShape box = MakeMassBox(corner, a, b, c);
    ASSERT_TRUE(Props::IsClosed(box));
    const auto bounds = Props::BodyBox(box);
    ASSERT_TRUE(bounds.ok());
    const ZVCoord normal = Props::ProjectionNormal(*bounds);
    // The root is the box's middle, (6, 12, 18), yet the moments below are expected about the
    // origin, so a tensor taken about the root would fail.
    const ZVCoord root = (bounds->low + bounds->high) * 0.5;
    const auto measured = Props::VolumeProperties(box, root, normal);
    ASSERT_TRUE(measured.ok()) << measured.outcome().ReportText();

    const double v = a * b * c;
    // These offsets feed the parallel axis terms: with v = 6000, Jxx is 6000 * (400 + 900) / 12 =
    // 650000 plus 6000 * (144 + 324) = 2808000, together 3458000.
    const double x = corner.x() + a / 2, y = corner.y() + b / 2, z = corner.z() + c / 2;
    ExpectRelative(measured->volume, v, 1e-9, "volume");
    ExpectRelative(measured->centroid.x(), x, 1e-9, "centroid x");
    ExpectRelative(measured->centroid.y(), y, 1e-9, "centroid y");
    ExpectRelative(measured->centroid.z(), z, 1e-9, "centroid z");
    // Jxx = integral of (y^2 + z^2) dV over the box, Jxy = +integral of x*y dV.
    const double want[6] = {v * (b * b + c * c) / 12 + v * (y * y + z * z),
                            v * (a * a + c * c) / 12 + v * (x * x + z * z),
                            v * (a * a + b * b) / 12 + v * (x * x + y * y),
                            v * x * y,
                            v * y * z,
                            v * x * z};
    const char* names[6] = {"Jxx", "Jyy", "Jzz", "Jxy", "Jyz", "Jxz"};
    for (int i = 0; i < 6; ++i) ExpectRelative(measured->moments[i], want[i], 1e-9, names[i]);
    // The principal moments about the centroid are the box's own, in some order.
    const double own[3] = {v * (b * b + c * c) / 12, v * (a * a + c * c) / 12, v * (a * a + b * b) / 12};
    // Comparing the sum avoids relying on an order: 650000 + 500000 + 250000 = 1400000.
    const double sum =
        measured->principalMoments.x() + measured->principalMoments.y() + measured->principalMoments.z();
    ExpectRelative(sum, own[0] + own[1] + own[2], 1e-9, "principal moments");

    const auto area = Props::SurfaceArea(box);
    ASSERT_TRUE(area.ok());
    ExpectRelative(area->area, 2 * (a * b + b * c + a * c), 1e-9, "area");
}

TEST(ZVModellerMassPropsTest, AFaceIsNotClosedAndHasAnAreaButNoVolume) {
    const ZVModellerShape box = MakeMassBox({0, 0, 0}, 2, 3, 4);
    const auto faces = ZVModellerFaces::Faces(box);
    ASSERT_TRUE(faces.ok());
    // Stops the test before the index below could read an empty list.
    ASSERT_GT(faces->Count(), 0u);
    const ZVModellerShape& face = (*faces)[0];
    EXPECT_FALSE(Props::IsClosed(face));
    EXPECT_FALSE(Props::IsClosed(ZVModellerShape()));
    const auto area = Props::SurfaceArea(face);
    ASSERT_TRUE(area.ok());
    // The faces measure 6, 8 or 12, and which one comes first is not assumed, so only the sign is
    // checked.
    EXPECT_GT(area->area, 0.0);
    const auto volume = Props::VolumeProperties(face, {1, 1, 1}, {0, 0, 1});
    ASSERT_FALSE(volume.ok());
    EXPECT_EQ(volume.outcome().Operation(), "api_body_mass_pr");
    // The box is a closed body, so here the normal, not the shape, is the reason for refusal.
    const auto none = Props::VolumeProperties(box, {1, 1, 1}, {0, 0, 0});
    EXPECT_FALSE(none.ok()) << "a zero normal is refused";
}

TEST(ZVModellerMassPropsTest, TheProjectionFollowsTheSmallestExtentPreferringZThenX) {
    struct Case {
        ZVCoord extent, want;
    };
    // The expected choice starts from z, takes x only if strictly smaller, then y only if strictly
    // smaller than that winner: for (2, 1, 3), x beats z and y beats x.
    const Case cases[] = {
        {{1, 1, 1}, {0, 0, 1}},                          // equal extents: z
        {{2, 1, 2}, {0, 1, 0}},                          // x equal to z, y smaller: y
        {{1, 2, 3}, {1, 0, 0}},                          // x strictly smaller than z
        {{2, 1, 3}, {0, 1, 0}},                          // y smaller than x, which beat z
        {{3, 2, 1}, {0, 0, 1}}, {{1, 1, 2}, {1, 0, 0}},  // y equal to x keeps x
    };
    for (const Case& c : cases) {
        // Small whole numbers keep the extents exact after the shift to (5, 5, 5), so equal
        // extents stay truly equal.
        const ZVCoord n = Props::ProjectionNormal({ZVCoord(5, 5, 5), ZVCoord(5, 5, 5) + c.extent});
        EXPECT_EQ(n.x(), c.want.x());
        EXPECT_EQ(n.y(), c.want.y());
        EXPECT_EQ(n.z(), c.want.z());
    }
}

}  // namespace

#include "modeller/ZVModellerMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/ZVModellerTolerance.h"
#include "ZVModellerTestSupport.h"

namespace {
using Math = ZVModellerMath;
constexpr double kTol = 1e-12;
const double kMathNaN = std::numeric_limits<double>::quiet_NaN();

// Directions that may come either way round.
void ExpectParallel(const ZVCoord& got, const ZVCoord& want, double tol = 1e-9) {
    EXPECT_NEAR(got.Cross(want).Magnitude(), 0.0, tol) << got.x() << " " << got.y() << " " << got.z();
}
}  // namespace

TEST(ZVModellerMath, SamePointUsesResabsUnlessGivenATolerance) {
    const double r = ZVModellerTolerance::SPAresabs();
    EXPECT_TRUE(Math::SamePoint({1, 2, 3}, {1, 2, 3 + 0.9 * r}));
    EXPECT_FALSE(Math::SamePoint({1, 2, 3}, {1, 2 + 1.1 * r, 3}));
    EXPECT_TRUE(Math::SamePoint({0, 0, 0}, {0.3, 0.4, 0}, 0.5));
    EXPECT_FALSE(Math::SamePoint({0, 0, 0}, {kMathNaN, 0, 0}));
}

TEST(ZVModellerMath, OrthogonalAndAxesGiveRightHandedUnitFrames) {
    const ZVCoord directions[] = {{0, 0, 1}, {0, 0, -3}, {1, 0, 0}, {1, 1, 1}, {-2, 5, 0.1}, {1e-9, 0, 0}};
    for (const ZVCoord& z : directions) {
        SCOPED_TRACE(z.x());
        const std::optional<ZVCoord> x = Math::Orthogonal(z);
        ASSERT_TRUE(x);
        EXPECT_NEAR(x->Magnitude(), 1.0, kTol);
        EXPECT_NEAR(x->Dot(z), 0.0, kTol * z.Magnitude());
        EXPECT_EQ(*Math::Orthogonal(z), *x);  // the same choice every time

        const Math::Axes axes = *Math::AxesFromZ(z);
        ExpectNear(axes.x, *x, kTol);
        ExpectNear(axes.z * z.Magnitude(), z, 1e-12 * z.Magnitude());
        ExpectNear(axes.x.Cross(axes.y), axes.z, kTol);
        EXPECT_NEAR(axes.y.Magnitude(), 1.0, kTol);
    }
    EXPECT_FALSE(Math::Orthogonal({0, 0, 0}));
    EXPECT_FALSE(Math::Orthogonal({1e-11, 0, 0}));  // below SPAresnor
    EXPECT_FALSE(Math::AxesFromZ({kMathNaN, 1, 0}));
}

TEST(ZVModellerMath, PlaneFromPointsFitsThroughTheCentroidFacingTheirTurn) {
    // Six points of an ellipse in a tilted plane, counter-clockwise about n.
    const ZVCoord n(1, 2, 2);  // length 3
    const ZVCoord u = *Math::Orthogonal(n);
    const ZVCoord v = (n * (1.0 / 3.0)).Cross(u);
    const ZVCoord centre(4, -1, 2);
    std::vector<ZVCoord> points;
    for (int i = 0; i < 6; ++i) {
        const double t = 0.4 + i * 0.9;
        points.push_back(centre + u * (3 * std::cos(t)) + v * (1.5 * std::sin(t)));
    }
    const std::optional<Math::Plane> plane = Math::PlaneFromPoints(points);
    ASSERT_TRUE(plane);
    ExpectNear(plane->normal, n * (1.0 / 3.0), 1e-9);
    EXPECT_NEAR((plane->root - centre).Dot(plane->normal), 0.0, 1e-9);
    EXPECT_LT(plane->maxDeviation, 1e-9);

    const std::vector<ZVCoord> reversed(points.rbegin(), points.rend());
    ExpectNear(Math::PlaneFromPoints(reversed)->normal, n * (-1.0 / 3.0), 1e-9);

    points[2] += n * 0.1;  // lifted 0.3 off the plane
    const Math::Plane lifted = *Math::PlaneFromPoints(points);
    EXPECT_GT(lifted.maxDeviation, 0.1);
    EXPECT_LT(lifted.maxDeviation, 0.3);

    EXPECT_FALSE(Math::PlaneFromPoints({{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(Math::PlaneFromPoints({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-3, -3, -3}}));
    EXPECT_FALSE(Math::PlaneFromPoints({{0, 0, 0}, {1, 0, 0}, {0, kMathNaN, 0}}));
}

TEST(ZVModellerMath, SolveLinearNeedsASquareRegularSystem) {
    // A 5 x 5 system whose first column is zero but for the last row: pivoting must swap rows.
    const std::vector<double> a = {0, 2, 1, 0, 3,  //
                                   0, 1, 4, 1, 0,  //
                                   0, 0, 1, 5, 1,  //
                                   0, 3, 0, 1, 2,  //
                                   7, 1, 0, 0, 1};
    const std::vector<double> want = {1, -2, 0.5, 3, -1};
    std::vector<double> b(5, 0.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) b[i] += a[i * 5 + j] * want[j];
    const std::optional<std::vector<double>> x = Math::SolveLinear(a, b);
    ASSERT_TRUE(x);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR((*x)[i], want[i], 1e-12);

    EXPECT_FALSE(Math::SolveLinear({1, 2, 2, 4}, {1, 2}));     // singular
    EXPECT_FALSE(Math::SolveLinear({1, 2, 3}, {1, 2}));        // not 2 x 2
    EXPECT_FALSE(Math::SolveLinear({1, 0, 0, kMathNaN}, {1, 2}));  // not finite
    EXPECT_FALSE(Math::SolveLinear({}, {}));
}

TEST(ZVModellerMath, SurfaceCurvaturesOfCylinderQuadricAndSphere) {
    // Cylinder of radius 2 about z at angle u = 0.7: -1/2 around (the outward normal points away from the
    // centre of curvature), 0 along the axis.
    const double R = 2, u = 0.7;
    const Math::Curvatures cyl =
        *Math::SurfaceCurvatures({-R * std::sin(u), R * std::cos(u), 0}, {0, 0, 1},
                                 {-R * std::cos(u), -R * std::sin(u), 0}, {0, 0, 0}, {0, 0, 0});
    EXPECT_NEAR(cyl.k1, -1 / R, kTol);
    EXPECT_NEAR(cyl.k2, 0.0, kTol);
    ExpectParallel(cyl.dir1, {-std::sin(u), std::cos(u), 0});
    ExpectParallel(cyl.dir2, {0, 0, 1});

    // The height field z = Q(x, y) of a quadratic form with eigenvalues 1 and 4 along axes turned by 30
    // degrees: curvatures 2 and 8 along those axes, the smaller one first.
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    const double q11 = c * c * 1 + s * s * 4, q22 = s * s * 1 + c * c * 4, q12 = c * s * (1 - 4);
    const Math::Curvatures quad =
        *Math::SurfaceCurvatures({1, 0, 0}, {0, 1, 0}, {0, 0, 2 * q11}, {0, 0, 2 * q12}, {0, 0, 2 * q22});
    EXPECT_NEAR(quad.k1, 2.0, 1e-12);
    EXPECT_NEAR(quad.k2, 8.0, 1e-12);
    ExpectParallel(quad.dir1, {c, s, 0});
    ExpectParallel(quad.dir2, {-s, c, 0});

    // A sphere is umbilic: one curvature, directions du and its square in the tangent plane.
    const Math::Curvatures sphere =
        *Math::SurfaceCurvatures({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 0}, {0, 0, -1});
    EXPECT_NEAR(sphere.k1, -1.0, kTol);
    EXPECT_NEAR(sphere.k2, -1.0, kTol);
    ExpectNear(sphere.dir1, {1, 0, 0}, kTol);
    ExpectNear(sphere.dir2, {0, 1, 0}, kTol);

    EXPECT_FALSE(Math::SurfaceCurvatures({1, 0, 0}, {2, 0, 0}, {}, {}, {}));  // no tangent plane
    EXPECT_FALSE(Math::SurfaceCurvatures({1, 0, 0}, {0, 1, 0}, {kMathNaN, 0, 0}, {}, {}));
}

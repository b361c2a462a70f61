/*
 * Checks conic arithmetic in the z = 0 plane against known numbers, against Open CASCADE curves
 * and against finite differences. An implicit equation is a list of six coefficients, for x^2, xy,
 * y^2, x, y and the constant. NormalizeConic turns such a list into a kind (3 ellipse, 4 parabola,
 * 5 hyperbola), a centre or vertex, an angle and three coefficients, from which the parabola and
 * hyperbola generators build pieces that Evaluate can follow. Ellipses are generated directly from
 * centre, angle and radii. The random tests use fixed seeds, so a run draws the same sequence
 * again.
 */
#include "core/curves/ZVConicMath.h"

#include "tests/support/ZVTestSupport.h"

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Parabola.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kTol = 1e-9;
// Looser than kTol because the distance comes from a numerical projection and not from a closed
// formula.
constexpr double kOnCurveTol = 1e-7;

gp_Pnt Pnt(const ZVCoord& p) { return gp_Pnt(p.x(), p.y(), 0); }

double DistanceToCurve(const Handle(Geom_Curve) & c, const ZVCoord& p, double* param = nullptr) {
    GeomAPI_ProjectPointOnCurve proj(Pnt(p), c);
    // With no foot point the huge distance makes the callers' upper-limit checks fail, and param
    // is left unset.
    if (proj.NbPoints() == 0) return 1e30;
    if (param) *param = proj.LowerDistanceParameter();
    return proj.LowerDistance();
}

// The derivatives an evaluation reports agree with finite differences of its points.
void ExpectDerivativesConsistent(unsigned char kind, const std::vector<double>& c, double s, double e, double t) {
    ZVCoord p, d1, d2, pm, pp, d1m, d1p;
    // Central differences need t - h and t + h to be valid parameters too, so callers keep t
    // between 0.05 and 0.95.
    const double h = 1e-6;
    ASSERT_EQ(ZVConicMath::Evaluate(kind, c, s, e, false, true, true, 1, t, &p, &d1, &d2, nullptr), 0);
    ASSERT_EQ(ZVConicMath::Evaluate(kind, c, s, e, false, true, true, 1, t - h, &pm, &d1m, nullptr, nullptr), 0);
    ASSERT_EQ(ZVConicMath::Evaluate(kind, c, s, e, false, true, true, 1, t + h, &pp, &d1p, nullptr, nullptr), 0);
    // The allowed error grows with the derivatives, and the 1 keeps it above zero where both
    // vanish.
    const double scale = 1 + d1.Magnitude() + d2.Magnitude();
    ExpectNear((pp - pm) / (2 * h), d1, 1e-5 * scale);
    // The second derivative is checked from differences of first derivatives. A second difference
    // of points would divide their rounding error by h squared, 1e-12, and drown the result.
    ExpectNear((d1p - d1m) / (2 * h), d2, 1e-4 * scale);
}

}  // namespace

TEST(ZVConicMath, SolveQuadraticCountsAndOrdersRoots) {
    struct Case {
        const char* what;
        double a, b, c;
        int count;
        double r0, r1;
    };
    // The first case has discriminant 9 - 8 = 1 and roots (3 - 1) / 2 = 1 and (3 + 1) / 2 = 2. A
    // count of -1 stands for a constant with no unknown, and roots that do not exist are expected
    // as 0.
    const Case cases[] = {
        {"two roots, smaller first", 1, -3, 2, 2, 1, 2},
        {"double root", 1, -2, 1, 1, 1, 0},
        {"no real root", 1, 0, 1, 0, 0, 0},
        {"linear", 0, 2, -4, 1, 2, 0},
        {"no equation", 0, 0, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a value no case expects, so a root that is left unwritten shows up.
        double r0 = -7, r1 = -7;
        EXPECT_EQ(ZVConicMath::SolveQuadratic(c.a, c.b, c.c, r0, r1), c.count);
        EXPECT_NEAR(r0, c.r0, kTol);
        EXPECT_NEAR(r1, c.r1, kTol);
    }
}

TEST(ZVConicMath, NormalizeConicClassifiesAndScales) {
    struct Case {
        const char* what;
        std::vector<double> q;
        int kind;
        double angle, cx, cy, a, b, c;
    };
    // The ellipse is divided by 4, giving 0.25 x^2 + y^2 - 1 = 0. The moved hyperbola is (x - 2)^2
    // - (y - 3)^2 - 1 = 0, divided by 6. For a parabola the third number is the linear coefficient
    // instead of the constant: x^2 + 2(y - 1) = 0 gives 1, 0 and 2 with the vertex at (0, 1).
    const Case cases[] = {
        {"ellipse x^2 + 4y^2 = 4", {1, 0, 4, 0, 0, -4}, 3, 0, 0, 0, 0.25, 1, -1},
        {"parabola y^2 + x = 0", {0, 0, 1, 1, 0, 0}, 4, 0, 0, 0, 0, 1, 1},
        {"parabola x^2 + 2y - 2 = 0 (vertex at y = 1)", {1, 0, 0, 0, 2, -2}, 4, 0, 0, 1, 1, 0, 2},
        {"hyperbola x^2 - y^2 = 1 moved to (2, 3)", {1, 0, -1, -4, 6, -6}, 5, 0, 2, 3, 1.0 / 6, -1.0 / 6, -1.0 / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because NormalizeConic takes the list by non-const reference.
        std::vector<double> q = c.q;
        ZVCoord centre;
        double angle = 9, a = 9, b = 9, cc = 9;
        ASSERT_EQ(ZVConicMath::NormalizeConic(q, centre, angle, &a, &b, &cc), c.kind);
        EXPECT_NEAR(angle, c.angle, kTol);
        ExpectNear(centre, ZVCoord(c.cx, c.cy, 0), kTol);
        EXPECT_NEAR(a, c.a, kTol);
        EXPECT_NEAR(b, c.b, kTol);
        EXPECT_NEAR(cc, c.c, kTol);
    }
}

TEST(ZVConicMath, NormalizeConicRefusesCurvesWithoutRealPoints) {
    struct Case {
        const char* what;
        std::vector<double> q;
        int result;
    };
    // Lines do have real points, but they belong to none of the three kinds and give -1 as well. A
    // list that is not six long is a different error, 29.
    const Case cases[] = {
        {"no real points", {1, 0, 1, 0, 0, 1}, -1},
        {"a single point", {1, 0, 1, 0, 0, 0}, -1},
        {"only a constant", {0, 0, 0, 0, 0, 5}, -1},
        {"a line", {0, 0, 0, 1, 1, 0}, -1},
        {"parallel lines y^2 = 1", {0, 0, 1, 0, 0, -1}, -1},
        {"wrong size", {1, 0, 1, 0, 0}, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> q = c.q;
        ZVCoord centre;
        double angle = 0;
        EXPECT_EQ(ZVConicMath::NormalizeConic(q, centre, angle, nullptr, nullptr, nullptr), c.result);
    }
}

TEST(ZVConicMath, GenEllipsePlacesAxisEndsAndGivesItsImplicitEquation) {
    std::vector<double> c;
    ASSERT_EQ(ZVConicMath::GenEllipse(0, 2, 1, ZVCoord(0, 0, 0), c), 0);
    ASSERT_EQ(c.size(), 15u);
    std::vector<double> q;
    ZVConicMath::PieceImplicit(c.data(), q);
    // This is x^2 + 4y^2 - 4 = 0 multiplied by -4. The factor and sign are part of the check,
    // although any multiple describes the same ellipse.
    const double want[6] = {-4, 0, -16, 0, 0, 16};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(q[i], want[i], kTol) << i;

    const double angle = 0.7, a = 3, b = 1.5;
    const ZVCoord centre(1, -2, 0);
    ZVConicMath::GenEllipse(angle, a, b, centre, c);
    // second is axis turned a quarter counter-clockwise. With these numbers the first axis end is
    // about (3.2945, -0.0673) and the second about (0.0337, -0.8527).
    const ZVCoord axis(std::cos(angle), std::sin(angle), 0), second(-std::sin(angle), std::cos(angle), 0);
    struct Case {
        double t;
        ZVCoord want;
    };
    // Turn fractions: 0 first axis end, 0.25 second axis end, 0.5 opposite first, 0.75 opposite second.
    const Case cases[] = {{0, centre + axis * a}, {0.25, centre + second * b}, {0.5, centre - axis * a},
                          {0.75, centre - second * b}, {1, centre + axis * a}};
    for (const Case& k : cases) {
        ZVCoord p;
        ASSERT_EQ(ZVConicMath::Evaluate(3, c, 0, 1, true, false, false, 1, k.t, &p, nullptr, nullptr, nullptr), 0);
        ExpectNear(p, k.want, kTol);
    }
    ZVCoord mid, firstEnd, secondEnd;
    ZVConicMath::GetEllipse(c, mid, firstEnd, secondEnd);
    ExpectNear(mid, centre, kTol);
    ExpectNear(secondEnd, centre + second * b, kTol);
    double gotAngle = 0, ga = 0, gb = 0;
    // This overload gives the radii back as lengths, where the one above gives the axis ends as
    // points.
    ZVConicMath::GetEllipse(c, mid, gotAngle, ga, gb);
    EXPECT_NEAR(ga, a, kTol);
    EXPECT_NEAR(gb, b, kTol);
}

TEST(ZVConicMath, EllipsePointsLieOnTheOracleEllipseWithMatchingTangents) {
    std::mt19937 rng(9107);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
        // a runs from b up to 4b, because Geom_Ellipse requires the major radius to be no smaller
        // than the minor one.
        const double angle = unit(rng) * 6.28, b = 0.1 + 5 * unit(rng), a = b * (1 + 3 * unit(rng));
        const ZVCoord centre(20 * unit(rng) - 10, 20 * unit(rng) - 10, 0);
        std::vector<double> c;
        ZVConicMath::GenEllipse(angle, a, b, centre, c);
        Handle(Geom_Ellipse) oracle = new Geom_Ellipse(
            gp_Ax2(Pnt(centre), gp_Dir(0, 0, 1), gp_Dir(std::cos(angle), std::sin(angle), 0)), a, b);
        // s and e are drawn independently, so s can be the larger one and the arc then runs
        // through the turn origin.
        const double s = unit(rng), e = unit(rng), t = unit(rng);
        ZVCoord p, d1;
        ASSERT_EQ(ZVConicMath::Evaluate(3, c, s, e, false, false, false, 1, t, &p, &d1, nullptr, nullptr), 0);
        double param = 0;
        // Must stop the test on failure, since param is used next and is set only when a
        // projection was found. The limit grows with the size of the ellipse.
        ASSERT_LT(DistanceToCurve(oracle, p, &param), kOnCurveTol * a);
        gp_Pnt op;
        gp_Vec ov;
        oracle->D1(param, op, ov);
        // Counter-clockwise like the oracle's parametrisation.
        EXPECT_NEAR((d1.x() * ov.Y() - d1.y() * ov.X()) / (d1.Magnitude() * ov.Magnitude()), 0, 1e-7);
        // The cross product above is also zero for a reversed tangent; the positive dot product
        // rules that out.
        EXPECT_GT(d1.x() * ov.X() + d1.y() * ov.Y(), 0);
        ExpectDerivativesConsistent(3, c, s, e, 0.05 + 0.9 * t);
    }
}

TEST(ZVConicMath, ParabolaAndHyperbolaPiecesLieOnTheOracleCurves) {
    std::mt19937 rng(3110);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 100; ++trial) {
        const double angle = unit(rng) * 6.28, S = std::sin(angle), K = std::cos(angle);
        const ZVCoord o(10 * unit(rng) - 5, 10 * unit(rng) - 5, 0);
        // Turns a point of the curve's own frame by the angle and moves it by o, so points can be
        // chosen where the equation is simple.
        const auto toWorld = [&](double x, double y) { return ZVCoord(o.x() + K * x - S * y, o.y() + S * x + K * y, 0); };
        // Parabola y'^2 = 4 f x' about o: implicit in world coordinates by substitution.
        const double f = 0.2 + 2 * unit(rng);
        Handle(Geom_Parabola) parabola = new Geom_Parabola(gp_Ax2(Pnt(o), gp_Dir(0, 0, 1), gp_Dir(K, S, 0)), f);
        // x' = K(x - ox) + S(y - oy), y' = -S(x - ox) + K(y - oy); y'^2 - 4 f x' = 0 expanded.
        const double ox = o.x(), oy = o.y();
        // The quadratic part is the square of y' alone, so B^2 - 4AC = 4S^2K^2 - 4S^2K^2 = 0,
        // which is what makes the curve a parabola.
        std::vector<double> q = {S * S, -2 * S * K, K * K, -2 * S * S * ox + 2 * S * K * oy - 4 * f * K,
                                 2 * S * K * ox - 2 * K * K * oy - 4 * f * S,
                                 S * S * ox * ox - 2 * S * K * ox * oy + K * K * oy * oy + 4 * f * (K * ox + S * oy)};
        std::vector<double> normalized = q;
        ZVCoord vertex;
        double na = 0, nb = 0, nc = 0, nangle = 0;
        ASSERT_EQ(ZVConicMath::NormalizeConic(normalized, vertex, nangle, &na, &nb, &nc), 4);
        ExpectNear(vertex, o, 1e-7);
        const double y1 = 4 * unit(rng) - 2, y2 = 4 * unit(rng) - 2;
        const ZVCoord p1 = toWorld(y1 * y1 / (4 * f), y1), p2 = toWorld(y2 * y2 / (4 * f), y2);
        double piece[9];
        // GenParabola gets the list as NormalizeConic left it, together with the angle and
        // coefficients from the same call; they belong together. Success is 1 here, whereas
        // GenHyperbola below returns 0.
        ASSERT_EQ(ZVConicMath::GenParabola(normalized, na, nb, nc, nangle, p1, p2, vertex, piece), 1);
        std::vector<double> coeffs(piece, piece + 9);
        for (double t : {0.0, 0.3, 0.5, 0.9, 1.0}) {
            ZVCoord p;
            ZVConicMath::Evaluate(4, coeffs, 0, 1, false, false, false, 1, t, &p, nullptr, nullptr, nullptr);
            // The limit grows with the distance from the origin, where rounding of the coordinates
            // weighs more.
            EXPECT_LT(DistanceToCurve(parabola, p), 1e-7 * (1 + p.Magnitude()));
        }
        ExpectDerivativesConsistent(4, coeffs, 0, 1, 0.05 + 0.9 * unit(rng));

        // Hyperbola x'^2/R^2 - y'^2/r^2 = 1 about o; both points on the oracle's branch (x' > 0).
        const double R = 0.5 + 2 * unit(rng), r = 0.5 + 2 * unit(rng);
        Handle(Geom_Hyperbola) hyperbola =
            new Geom_Hyperbola(gp_Ax2(Pnt(o), gp_Dir(0, 0, 1), gp_Dir(K, S, 0)), R, r);
        const double A = 1 / (R * R), B = -1 / (r * r);
        // A x'^2 + B y'^2 - 1 = 0 expanded in world coordinates.
        std::vector<double> h = {A * K * K + B * S * S, 2 * (A - B) * K * S, A * S * S + B * K * K, 0, 0, 0};
        // The gradient must vanish at the centre, which fixes both linear coefficients from the
        // first three. With K = 1, S = 0, R = r = 1 and o = (2, 3) the list becomes 1, 0, -1, -4,
        // 6, -6, the moved hyperbola of the fixed cases.
        h[3] = -2 * h[0] * ox - h[1] * oy;
        h[4] = -2 * h[2] * oy - h[1] * ox;
        h[5] = h[0] * ox * ox + h[1] * ox * oy + h[2] * oy * oy - 1;
        std::vector<double> hn = h;
        ZVCoord centre;
        ASSERT_EQ(ZVConicMath::NormalizeConic(hn, centre, nangle, &na, &nb, &nc), 5);
        ExpectNear(centre, o, 1e-7);
        const double v1 = 2 * unit(rng) - 1, v2 = 2 * unit(rng) - 1;
        // cosh^2 - sinh^2 = 1 puts both points on the curve, and cosh is positive, so they lie on
        // the one branch that Geom_Hyperbola describes.
        const ZVCoord h1 = toWorld(R * std::cosh(v1), r * std::sinh(v1)), h2 = toWorld(R * std::cosh(v2), r * std::sinh(v2));
        double pieces[18];
        ASSERT_EQ(ZVConicMath::GenHyperbola(hn, na, nb, nc, nangle, h1, h2, centre, pieces), 0);
        // The buffer holds eighteen numbers, but only the first nine, one piece, are evaluated
        // here.
        std::vector<double> hc(pieces, pieces + 9);
        double nearest = 1e30;
        for (int i = 0; i <= 2000; ++i) {
            ZVCoord p;
            ZVConicMath::Evaluate(5, hc, 0, 1, false, false, false, 1, i / 2000.0, &p, nullptr, nullptr, nullptr);
            EXPECT_LT(DistanceToCurve(hyperbola, p), 1e-7 * (1 + p.Magnitude()));
            // Keeps the smallest distance from any sample to h1. Lying on the right curve is not
            // enough; the piece must also cover the part that was asked for.
            nearest = std::min(nearest, (p - h1).Magnitude());
        }
        // The piece reaches past the given point.
        EXPECT_LT(nearest, 0.05 * (R + r));
        ExpectDerivativesConsistent(5, hc, 0, 1, 0.05 + 0.9 * unit(rng));
    }
}

TEST(ZVConicMath, PencilConstructionsPassThroughTheirPointsWithTheirTangents) {
    // Five points of the unit circle, so the conic through them must come out with equal x^2 and
    // y^2 coefficients and its centre at the origin.
    const ZVCoord p0(1, 0, 0), p1(0, 1, 0), p2(-1, 0, 0), p3(0, -1, 0), p4(std::sqrt(0.5), -std::sqrt(0.5), 0);
    std::vector<double> q;
    ASSERT_EQ(ZVConicMath::GenConic5P(p0, p1, p2, p3, p4, q), 0);
    ZVCoord centre;
    double angle = 0, a = 0, b = 0, c = 0;
    ASSERT_EQ(ZVConicMath::NormalizeConic(q, centre, angle, &a, &b, &c), 3);
    EXPECT_NEAR(a, b, kTol);
    ExpectNear(centre, ZVCoord(0, 0, 0), kTol);

    // Tangent conditions: the gradient is normal to the given direction at the given point.
    const auto slope = [](const std::vector<double>& k, const ZVCoord& p, const ZVCoord& t) {
        // The gradient (2Ax + By + D, Bx + 2Cy + E) times the direction. For the unit circle at
        // (1, 0) with direction (0, 1) it is 0 * 2 + 1 * 0 = 0.
        return t.x() * (2 * k[0] * p.x() + k[1] * p.y() + k[3]) + t.y() * (k[1] * p.x() + 2 * k[2] * p.y() + k[4]);
    };
    const ZVCoord t0(0.3, 1, 0), t1(-1, 0.2, 0);
    ASSERT_EQ(ZVConicMath::GenConic2P(p0, p1, t0, t1, 0.3, q), 0);
    for (const ZVCoord* p : {&p0, &p1}) EXPECT_NEAR(ZVConicMath::ImplicitValue(q, *p), 0, kTol);
    EXPECT_NEAR(slope(q, p0, t0), 0, kTol);
    EXPECT_NEAR(slope(q, p1, t1), 0, kTol);

    // The indices 0 and 1 tie t0 and t1 to the first and second point, as the slope checks below
    // confirm.
    ASSERT_EQ(ZVConicMath::GenConic3P(p0, p1, ZVCoord(-2, 0.5, 0), 0, 1, t0, t1, q), 0);
    for (const ZVCoord& p : {p0, p1, ZVCoord(-2, 0.5, 0)}) EXPECT_NEAR(ZVConicMath::ImplicitValue(q, p), 0, kTol);
    EXPECT_NEAR(slope(q, p0, t0), 0, kTol);
    EXPECT_NEAR(slope(q, p1, t1), 0, kTol);

    const ZVCoord q3(0.2, -1.5, 0);
    // Index 2 places the single tangent at p2, the third point.
    ASSERT_EQ(ZVConicMath::GenConic4P(p0, p1, p2, q3, 2, ZVCoord(0.4, -1, 0), q), 0);
    for (const ZVCoord& p : {p0, p1, p2, q3}) EXPECT_NEAR(ZVConicMath::ImplicitValue(q, p), 0, kTol);
    EXPECT_NEAR(slope(q, p2, ZVCoord(0.4, -1, 0)), 0, kTol);
}

TEST(ZVConicMath, TwoPointConicShapeValueDecidesTheKind) {
    const ZVCoord p0(0, 0, 0), p1(4, 0, 0), t0(1, 1, 0), t1(1, -1, 0);
    struct Case {
        double rho;
        int kind;
    };
    // The tangents meet at (2, 2) and the chord's middle is (2, 0), so the curve crosses between
    // them at height 2 * rho. Height 1 gives the parabola y = x - x^2/4, a flatter curve is an
    // ellipse and a higher one a hyperbola.
    for (const Case& c : {Case{0.3, 3}, Case{0.5, 4}, Case{0.8, 5}}) {
        SCOPED_TRACE(c.rho);
        std::vector<double> q;
        ASSERT_EQ(ZVConicMath::GenConic2P(p0, p1, t0, t1, c.rho, q), 0);
        ZVCoord centre;
        double angle = 0;
        EXPECT_EQ(ZVConicMath::NormalizeConic(q, centre, angle, nullptr, nullptr, nullptr), c.kind);
    }
    std::vector<double> untouched = {7};
    // Parallel tangents, even of opposite sense, have no meeting point. The call is refused and
    // the caller's list keeps its one value.
    EXPECT_EQ(ZVConicMath::GenConic2P(p0, p1, ZVCoord(0, 1, 0), ZVCoord(0, -2, 0), 0.5, untouched), 29);
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(ZVConicMath, ComputeRhoOfAQuarterCircleIsRootTwoLessOne) {
    const std::vector<double> circle = {1, 0, 1, 0, 0, -1};
    ZVCoord apex;
    double rho = 0;
    ASSERT_EQ(ZVConicMath::ComputeRho(circle, apex, ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), rho), 0);
    ExpectNear(apex, ZVCoord(1, 1, 0), kTol);
    // From the chord's middle (0.5, 0.5) to the apex (1, 1), the circle is crossed at about
    // (0.7071, 0.7071), and 0.2071 / 0.5 = 0.4142.
    EXPECT_NEAR(rho, std::sqrt(2.0) - 1, kTol);
    EXPECT_EQ(ZVConicMath::ComputeRho({1, 0, 1}, apex, ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), rho), 29);
    // Opposite points: parallel tangents never meet.
    EXPECT_EQ(ZVConicMath::ComputeRho(circle, apex, ZVCoord(1, 0, 0), ZVCoord(-1, 0, 0), rho), -1);
}

TEST(ZVConicMath, EllipseEvaluationWrapsThroughTheTurnOrigin) {
    std::vector<double> c;
    ZVConicMath::GenEllipse(0, 2, 1, ZVCoord(0, 0, 0), c);
    ZVCoord p;
    // Start 0.75, end 0.25: the middle of the arc is the turn origin.
    EXPECT_EQ(ZVConicMath::Evaluate(3, c, 0.75, 0.25, false, false, false, 1, 0.5, &p, nullptr, nullptr, nullptr), 0);
    // The arc spans half a turn from 0.75, so its middle is 0.75 + 0.25 = 1, the same place as 0:
    // the first axis end.
    ExpectNear(p, ZVCoord(2, 0, 0), kTol);
    // An open arc does not wrap its parameter, so 1.5 is refused with 76. The next two calls show
    // separate codes for a 2 in place of the 1 and for a coefficient list that is too short.
    EXPECT_EQ(ZVConicMath::Evaluate(3, c, 0.1, 0.4, false, false, false, 1, 1.5, &p, nullptr, nullptr, nullptr), 76);
    EXPECT_EQ(ZVConicMath::Evaluate(3, c, 0.1, 0.4, false, false, false, 2, 0.5, &p, nullptr, nullptr, nullptr), 68);
    EXPECT_EQ(ZVConicMath::Evaluate(3, std::vector<double>(14, 1.0), 0, 1, false, false, false, 1, 0.5, &p, nullptr,
                                    nullptr, nullptr),
              29);
    // A closed ellipse takes parameters outside [0, 1] round the turn.
    ZVCoord wrapped, inside;
    EXPECT_EQ(ZVConicMath::Evaluate(3, c, 0, 1, true, false, false, 1, 1.25, &wrapped, nullptr, nullptr, nullptr), 0);
    ZVConicMath::Evaluate(3, c, 0, 1, true, false, false, 1, 0.25, &inside, nullptr, nullptr, nullptr);
    ExpectNear(wrapped, inside, kTol);

    struct Closed {
        double s, e;
        bool closed;
    };
    // Equal ends mean a full turn and not an empty arc, and so do ends a whole turn apart, such as
    // 1.25 and 0.25.
    for (const Closed& k : {Closed{0.4, 0.4, true}, Closed{0, 1, true}, Closed{1.25, 0.25, true},
                            Closed{0.2, 0.3, false}}) {
        EXPECT_EQ(ZVConicMath::CheckClosedParam(k.s, k.e), k.closed) << k.s << " " << k.e;
    }
}

TEST(ZVConicMath, ReparmPieceKeepsTheCurveAndMovesItsParameter) {
    std::vector<double> c = {1, -2, 0.5, 0.3, 2, -1, 0.4, -0.2, 1};
    std::vector<double> moved = c;
    const double s = 0.25, d = 0.6;
    // Rewrites the nine numbers in place so that u on the new piece means s + d * u on the old
    // one: 0 becomes 0.25, 0.3 becomes 0.43 and 1 becomes 0.85.
    ZVConicMath::ReparmPiece(moved.data(), s, d);
    for (double u : {0.0, 0.3, 1.0}) {
        ZVCoord want, got;
        ZVConicMath::EvaluatePiece(c.data() + 0, c.data() + 6, s + d * u, &want, nullptr, nullptr);
        ZVConicMath::EvaluatePiece(moved.data(), moved.data() + 6, u, &got, nullptr, nullptr);
        ExpectNear(got, want, kTol);
    }
}

TEST(ZVConicMath, FacetPointCountGrowsWithTheSquareRootOfSizeWithinBounds) {
    EXPECT_EQ(ZVConicMath::NumPntForConSeg(0, 0, 1, 0), 40);
    EXPECT_EQ(ZVConicMath::NumPntForConSeg(0, 0, 10000, 0), 999);
    // 18 * sqrt(30) is about 98.59, cut down to 98, which lies between the limits 40 and 999. By
    // the same formula a size of 10000 would give 1800 and is held at 999.
    EXPECT_EQ(ZVConicMath::NumPntForConSeg(0, 0, 30, 40), static_cast<int>(std::floor(18 * std::sqrt(30.0))));
}

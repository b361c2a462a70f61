/*
 * Builds lines, ellipses, conics and splines through ZVModellerEdgeMaker, reads each edge back
 * through ZVModellerEdgeQuery and compares it with points worked out independently from the input.
 * A successful result is checked with ok() before it is dereferenced, then its parameter range,
 * its ends and points in between are measured against a tolerance of Resabs(). Refused input has
 * to come back as an outcome carrying an error number and the operation's name. The coincidence
 * tolerance is state shared by the whole process, so the test that changes it does so through a
 * scope object. The last test calls the exception guard directly, without building an edge.
 */
#include "modeller/geometry/ZVModellerEdgeMaker.h"

#include <gtest/gtest.h>

#include <Standard_ConstructionError.hxx>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/ZVModellerTolerance.h"
#include "ZVModellerTestSupport.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/detail/ZVModellerGuard.h"

namespace {
using Query = ZVModellerEdgeQuery;
constexpr double kPi = std::numbers::pi;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Compares the edge's curve with `want` at `samples` parameters spread over the edge's range.
void ExpectCurveAlong(const ZVModellerShape& edge, const std::function<ZVCoord(double)>& want,
                      int samples = 9) {
    const std::optional<Query::Range> range = Query::ParamRange(edge);
    // A failed ASSERT in a void helper returns from the helper alone, so the calling test carries
    // on. It is needed here because the range is dereferenced next.
    ASSERT_TRUE(range);
    for (int i = 0; i < samples; ++i) {
        // Both ends of the range are sampled: 9 samples give steps of an eighth. The product is
        // formed in double before the division, so nothing is truncated, and samples has to be at
        // least 2 or the divisor is zero.
        const double t = range->lo + (range->hi - range->lo) * i / (samples - 1);
        SCOPED_TRACE(t);
        const std::optional<ZVCoord> got = Query::CurvePoint(edge, t);
        ASSERT_TRUE(got);
        ExpectNear(*got, want(t), Resabs());
    }
}

// Gives the expected point at angle t, counter-clockwise about n from the major axis a. The length
// of a is the major radius, so a is left as it is, while n is normalised to keep its length out of
// the minor axis. For n = (0, 0, 7), a = (1, 1, 0), ratio 0.9 and t = 90 degrees, the cross
// product is (-1, 1, 0) and the offset from c is (-0.9, 0.9, 0).
ZVCoord EllipsePoint(const ZVCoord& c, const ZVCoord& n, const ZVCoord& a, double ratio, double t) {
    ZVCoord unit = n;
    unit.Normalize();
    return c + a * std::cos(t) + unit.Cross(a) * (ratio * std::sin(t));
}

// Sets SPAresabs for one test and restores it afterwards.
class ToleranceScope {
public:
    // The initialiser reads the old tolerance before the body overwrites it. The check is an
    // EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit ToleranceScope(double resabs) : saved_(ZVModellerTolerance::SPAresabs()) {
        EXPECT_TRUE(ZVModellerTolerance::SetCoincidenceTolerance(resabs));
    }
    // Runs on early returns from a failed ASSERT too, so later tests in the process don't inherit
    // the changed tolerance.
    ~ToleranceScope() { (void)ZVModellerTolerance::SetCoincidenceTolerance(saved_); }

private:
    double saved_;
};
}  // namespace

TEST(ZVModellerEdgeMaker, LineRunsFromStartToEndOverItsLength) {
    const ZVCoord start(1, 2, 3), end(4, -2, 3);
    const ZVModellerResult<ZVModellerShape> edge = ZVModellerEdgeMaker::Line(start, end);
    ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
    EXPECT_TRUE(edge->IsEdge());
    EXPECT_TRUE(Query::IsStraight(*edge));
    const Query::Range range = *Query::ParamRange(*edge);
    // The offset from start to end is (3, -4, 0), of length 5, so the parameter has to advance by
    // one per unit of length.
    EXPECT_NEAR(range.hi - range.lo, 5.0, 1e-12);
    ExpectNear(*Query::StartPoint(*edge), start, Resabs());
    ExpectNear(*Query::EndPoint(*edge), end, Resabs());
    // Subtracting range.lo keeps the check independent of where on the line the parameter starts.
    ExpectCurveAlong(*edge, [&](double t) { return start + (end - start) * ((t - range.lo) / 5.0); });
}

TEST(ZVModellerEdgeMaker, EllipsesAndArcsFollowTheirAngleParameters) {
    struct Case {
        const char* what;
        ZVCoord centre, normal, major;
        double ratio, start, end;
        double sweep;  // the angle the edge must cover
    };
    // Equal angles stand for a whole turn, not an empty arc. An end below the start wraps past
    // angle 0: from 5.5 to 0.5 the sweep is 0.5 + 2 pi - 5.5, about 1.283.
    const Case cases[] = {
        {"full circle, equal ends", {0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 1.0, 0.5, 0.5, 2 * kPi},
        {"full circle, one turn apart", {1, 1, 1}, {0, 0, 1}, {0, 3, 0}, 1.0, -1.0, -1.0 + 2 * kPi, 2 * kPi},
        {"quarter arc, tilted plane", {1, 2, 3}, {1, 1, 1}, {1, -1, 0}, 1.0, 0.0, kPi / 2, kPi / 2},
        {"ellipse arc across angle 0", {0, 0, 0}, {0, 0, 1}, {4, 0, 0}, 0.5, 5.5, 0.5, 2 * kPi - 5.0},
        {"ellipse arc, negative start", {-2, 0, 5}, {0, 1, 0}, {0, 0, 3}, 0.25, -2.0, 1.0, 3.0},
        {"unnormalised normal", {0, 0, 0}, {0, 0, 7}, {1, 1, 0}, 0.9, 1.0, 2.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVModellerResult<ZVModellerShape> edge =
            ZVModellerEdgeMaker::Ellipse(c.centre, c.normal, c.major, c.ratio, c.start, c.end);
        ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
        ASSERT_TRUE(Query::IsEllipse(*edge));
        const Query::Ellipse data = *Query::EllipseData(*edge);
        ExpectNear(data.centre, c.centre, Resabs());
        ExpectNear(data.majorAxis, c.major, Resabs());
        EXPECT_EQ(data.ratio, c.ratio);  // exactly 1 for circles: the arc entity tests for that
        const Query::Range range = *Query::ParamRange(*edge);
        // The width of the range is compared rather than its two ends, so a range shifted by whole
        // turns would also pass. The point checks below hold either way, since sine and cosine
        // repeat every turn.
        EXPECT_NEAR(range.hi - range.lo, c.sweep, 1e-12);
        ExpectNear(*Query::StartPoint(*edge), EllipsePoint(c.centre, c.normal, c.major, c.ratio, c.start),
                   Resabs());
        ExpectNear(*Query::EndPoint(*edge), EllipsePoint(c.centre, c.normal, c.major, c.ratio, c.end),
                   Resabs());
        ExpectCurveAlong(*edge,
                         [&](double t) { return EllipsePoint(c.centre, c.normal, c.major, c.ratio, t); });
    }
}

TEST(ZVModellerEdgeMaker, ConicMeetsItsEndsAlongTheTangentsAndPutsTheShoulderByRho) {
    // The apex is off the perpendicular bisector of the chord, so the two tangent lengths differ
    // and a mix-up of the two ends would show.
    const ZVCoord start(0, 0, 0), end(4, 0, 0), apex(1, 3, 0);  // the tangents meet at apex
    // These values cover the three kinds of conic: below 0.5 an ellipse, at 0.5 a parabola, above
    // 0.5 a hyperbola.
    for (double rho : {0.2, 0.5, 0.85}) {
        SCOPED_TRACE(rho);
        const ZVModellerResult<ZVModellerShape> edge =
            ZVModellerEdgeMaker::Conic(start, (apex - start) * 2.5, end, end - apex, rho);
        ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
        EXPECT_TRUE(Query::IsSpline(*edge));
        const Query::Range range = *Query::ParamRange(*edge);
        EXPECT_EQ(range.lo, 0.0);
        EXPECT_EQ(range.hi, 1.0);
        ExpectNear(*Query::CurvePoint(*edge, 0.0), start, Resabs());
        ExpectNear(*Query::CurvePoint(*edge, 1.0), end, Resabs());
        // Rho is the fraction of the way from the chord's middle to the apex at which the curve
        // passes at parameter 0.5. Here the middle is (2, 0, 0), so rho 0.2 gives (1.8, 0.6, 0)
        // and rho 0.5 gives (1.5, 1.5, 0).
        const ZVCoord midChord = (start + end) * 0.5;
        ExpectNear(*Query::CurvePoint(*edge, 0.5), midChord + (apex - midChord) * rho, Resabs());
        // Tangent at each end along the given direction, same sense.
        const ZVCoord d0 = *Query::CurveDerivative(*edge, 0.0), d1 = *Query::CurveDerivative(*edge, 1.0);
        // A zero cross product shows the directions are parallel but would also accept an opposite
        // one; the positive dot product rules that out.
        EXPECT_NEAR(d0.Cross(apex - start).Magnitude(), 0.0, 1e-9);
        EXPECT_GT(d0.Dot(apex - start), 0.0);
        EXPECT_NEAR(d1.Cross(end - apex).Magnitude(), 0.0, 1e-9);
        EXPECT_GT(d1.Dot(end - apex), 0.0);
    }
}

TEST(ZVModellerEdgeMaker, ConicWithRhoBelowHalfIsAnEllipseArc) {
    // The rational quadratic for a quarter of the unit circle has rho = w / (1 + w) with w = cos 45.
    const double w = std::sqrt(0.5);
    const ZVModellerResult<ZVModellerShape> edge =
        ZVModellerEdgeMaker::Conic({1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, w / (1 + w));
    ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
    // The parameter of a rational quadratic is not the angle, so the test checks the distance from
    // the centre instead of comparing with a point at a computed angle.
    for (double t : {0.1, 0.3, 0.5, 0.77})
        EXPECT_NEAR(Query::CurvePoint(*edge, t)->Magnitude(), 1.0, Resabs());
}

TEST(ZVModellerEdgeMaker, SplinesAgreeWithTheirControlPointsAndReadBackTheSame) {
    ZVModellerSpline clamped;  // a cubic with a double inner knot, as cubic splines hand over their pieces
    // Ten knots go with six controls of degree 3, since the count has to be controls + degree + 1.
    // The degree is left at its default here.
    clamped.knots = {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1};
    clamped.controls = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 2, 1, 1}, {3, 0, 1, 1}, {4, -1, 0, 1}, {5, 0, 0, 1}};

    ZVModellerSpline rational = clamped;
    rational.rational = true;
    rational.controls[1] = {1, 2, 0, 3.0};
    rational.controls[4] = {4, -1, 0, 0.25};

    // A closed cubic in the periodic form: the knots run on past both ends of 0..1 and the last three
    // controls repeat the first three.
    ZVModellerSpline closed;
    closed.closed = closed.periodic = true;
    const int p = 3, distinct = 5, n = distinct + p;
    // With p = 3 and n = 8 this gives 12 knots spaced 0.2 apart, from -0.6 to 1.6. Knot p lands on
    // 0 and knot n on 1, which bound the usable domain.
    for (int i = 0; i <= n + p; ++i) closed.knots.push_back((i - p) / static_cast<double>(n - p));
    const ZVCoord ring[distinct] = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 1}, {-1, -2, 0}, {1, -2, -1}};
    for (int i = 0; i < n; ++i) closed.controls.emplace_back(ring[i % distinct], 1.0);

    struct Case {
        const char* what;
        const ZVModellerSpline& spline;
    };
    for (const Case& c :
         {Case{"clamped cubic", clamped}, Case{"rational", rational}, Case{"periodic closed", closed}}) {
        SCOPED_TRACE(c.what);
        const ZVModellerResult<ZVModellerShape> edge = ZVModellerEdgeMaker::Spline(c.spline);
        ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
        ASSERT_TRUE(Query::IsSpline(*edge));
        const Query::Range range = *Query::ParamRange(*edge);
        EXPECT_EQ(range.lo, 0.0);
        EXPECT_EQ(range.hi, 1.0);
        // The 22 steps put samples on both sides of the double knot at 0.4: i = 8 gives about
        // 0.364 and i = 9 about 0.409.
        ExpectCurveAlong(
            *edge, [&](double u) { return DeBoor(c.spline, u); }, 23);

        const std::optional<ZVModellerSpline> back = Query::SplineData(*edge);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->degree, c.spline.degree);
        EXPECT_EQ(back->rational, c.spline.rational);
        EXPECT_EQ(back->closed, c.spline.closed);
        // Has to hold before the data read back is evaluated. The knots themselves are not
        // compared in this loop; the curves are, point by point.
        ASSERT_EQ(back->knots.size(), back->controls.size() + back->degree + 1);
        for (int i = 0; i <= 22; ++i)
            ExpectNear(DeBoor(*back, i / 22.0), DeBoor(c.spline, i / 22.0), Resabs());
    }
    // The clamped input comes back number for number.
    const ZVModellerSpline back = *Query::SplineData(*ZVModellerEdgeMaker::Spline(rational));
    // The knots are compared as exact doubles, which can hold because this input already runs over
    // 0..1. The controls below are allowed rounding of 1e-12.
    EXPECT_EQ(back.knots, rational.knots);
    for (std::size_t i = 0; i < back.controls.size(); ++i) {
        ExpectNear({back.controls[i].x(), back.controls[i].y(), back.controls[i].z()},
                   {rational.controls[i].x(), rational.controls[i].y(), rational.controls[i].z()}, 1e-12);
        EXPECT_NEAR(back.controls[i].w(), rational.controls[i].w(), 1e-12);
    }
}

TEST(ZVModellerEdgeMaker, KnotsWithinTheKnotToleranceAreOneKnot) {
    ZVModellerSpline spline;
    spline.degree = 2;
    spline.knots = {0, 0, 1e-11, 0.5, 0.5 + 5e-11, 1, 1, 1};  // 0 three times and 0.5 twice
    spline.controls = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}};
    const ZVModellerResult<ZVModellerShape> edge = ZVModellerEdgeMaker::Spline(spline);
    ASSERT_TRUE(edge.ok()) << edge.outcome().ReportText();
    // A double knot in a quadratic passes through its control point.
    ExpectNear(*Query::CurvePoint(*edge, 0.5), {2, 0, 0}, Resabs());
    // A quadratic starts on its first control when three knots coincide there, so this point
    // depends on 1e-11 counting as 0.
    ExpectNear(*Query::CurvePoint(*edge, 0.0), {0, 0, 0}, Resabs());
}

TEST(ZVModellerEdgeMaker, BadInputGivesAFailedOutcomeNamedAfterTheOperationNeverAnException) {
    ZVModellerSpline good;
    good.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    good.controls = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    // Wraps a change to the good spline as a deferred call. The inner lambda captures by value, so
    // it owns copies of both good and change; the function object passed in is a temporary that is
    // gone by the time the case runs. Each call alters a fresh copy, so cases don't affect one
    // another.
    auto spline = [&](const std::function<void(ZVModellerSpline&)>& change) {
        return [=] {
            ZVModellerSpline s = good;
            change(s);
            return ZVModellerEdgeMaker::Spline(s);
        };
    };
    using Maker = ZVModellerEdgeMaker;
    using O = ZVModellerOutcome;
    const ZVCoord o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    struct Case {
        const char* what;
        std::function<ZVModellerResult<ZVModellerShape>()> make;
        int error;
        const char* operation;
    };
    // NaN compares false with every number, so a range check alone can let it through; the rows
    // with NaN or infinity therefore expect kNotFinite rather than kDegenerate or kBadSplineData.
    // In "tangents meet behind the start" the lines cross at (1, 1, 0), which is the start minus
    // its tangent (-1, -1, 0). Degree 26 is one above the highest B-spline degree Open CASCADE
    // accepts.
    const Case cases[] = {
        {"zero-length line", [&] { return Maker::Line(x, x); }, O::kDegenerate, "api_mk_ed_line"},
        {"line shorter than SPAresabs", [&] { return Maker::Line(o, x * 5e-7); }, O::kDegenerate,
         "api_mk_ed_line"},
        {"line to NaN",
         [&] {
             return Maker::Line(o, {kNaN, 0, 0});
         },
         O::kNotFinite, "api_mk_ed_line"},
        {"line to infinity",
         [&] {
             // The bad coordinate is in the start point here and in the end point in the NaN case
             // above, so both arguments are covered.
             return Maker::Line({0, kInf, 0}, x);
         },
         O::kNotFinite, "api_mk_ed_line"},
        {"zero radius", [&] { return Maker::Ellipse(o, z, o, 1, 0, 1); }, O::kDegenerate,
         "api_mk_ed_ellipse"},
        {"zero normal", [&] { return Maker::Ellipse(o, o, x, 1, 0, 1); }, O::kDegenerate,
         "api_mk_ed_ellipse"},
        {"axis along normal", [&] { return Maker::Ellipse(o, z, z, 1, 0, 1); }, O::kDegenerate,
         "api_mk_ed_ellipse"},
        {"axis off the plane", [&] { return Maker::Ellipse(o, z, x + z * 0.1, 1, 0, 1); }, O::kDegenerate,
         "api_mk_ed_ellipse"},
        {"ratio 0", [&] { return Maker::Ellipse(o, z, x, 0, 0, 1); }, O::kDegenerate, "api_mk_ed_ellipse"},
        {"ratio above 1", [&] { return Maker::Ellipse(o, z, x, 1.5, 0, 1); }, O::kDegenerate,
         "api_mk_ed_ellipse"},
        {"negative ratio", [&] { return Maker::Ellipse(o, z, x, -0.5, 0, 1); }, O::kDegenerate,
         "api_mk_ed_ellipse"},
        {"infinite end angle", [&] { return Maker::Ellipse(o, z, x, 1, 0, kInf); }, O::kNotFinite,
         "api_mk_ed_ellipse"},
        {"NaN ratio", [&] { return Maker::Ellipse(o, z, x, kNaN, 0, 1); }, O::kNotFinite,
         "api_mk_ed_ellipse"},
        {"conic ends coincide", [&] { return Maker::Conic(x, y, x, y * -1, 0.5); }, O::kDegenerate,
         "api_mk_ed_conic"},
        {"parallel tangents", [&] { return Maker::Conic(o, y, x, y, 0.5); }, O::kDegenerate,
         "api_mk_ed_conic"},
        {"tangents meet behind the start", [&] { return Maker::Conic(o, x * -1 - y, x * 2, x - y, 0.5); },
         O::kDegenerate, "api_mk_ed_conic"},
        {"skew tangents", [&] { return Maker::Conic(o, x + y, x * 2, x - y + z, 0.5); }, O::kDegenerate,
         "api_mk_ed_conic"},
        {"zero tangent", [&] { return Maker::Conic(o, o, x * 2, x - y, 0.5); }, O::kDegenerate,
         "api_mk_ed_conic"},
        {"rho 0", [&] { return Maker::Conic(o, x + y, x * 2, x - y, 0.0); }, O::kDegenerate,
         "api_mk_ed_conic"},
        {"rho 1", [&] { return Maker::Conic(o, x + y, x * 2, x - y, 1.0); }, O::kDegenerate,
         "api_mk_ed_conic"},
        {"NaN rho", [&] { return Maker::Conic(o, x + y, x * 2, x - y, kNaN); }, O::kNotFinite,
         "api_mk_ed_conic"},
        {"degree 0", spline([](ZVModellerSpline& s) { s.degree = 0; }), O::kBadSplineData,
         "api_make_edge_from_curve"},
        {"degree 26", spline([](ZVModellerSpline& s) { s.degree = 26; }), O::kBadSplineData,
         "api_make_edge_from_curve"},
        {"too few controls", spline([](ZVModellerSpline& s) {
             // Both lists shrink together, to 3 controls and 7 knots. The count rule 7 = 3 + 3 + 1
             // still holds, leaving the shortage of controls for a cubic as the fault.
             s.controls.pop_back();
             s.knots.pop_back();
         }),
         O::kBadSplineData, "api_make_edge_from_curve"},
        {"knot count", spline([](ZVModellerSpline& s) { s.knots.pop_back(); }), O::kBadSplineData,
         "api_make_edge_from_curve"},
        {"decreasing knots", spline([](ZVModellerSpline& s) { s.knots = {0, 0, 0, 0, 1, 1, 0.5, 1}; }),
         O::kBadSplineData, "api_make_edge_from_curve"},
        {"empty domain", spline([](ZVModellerSpline& s) { s.knots = {0, 0, 0, 0, 0, 0, 0, 0}; }),
         O::kBadSplineData, "api_make_edge_from_curve"},
        {"inner knot over the degree", spline([](ZVModellerSpline& s) {
             // Six knots match 4 controls + degree 1 + 1, so the count is right and the fault is
             // the knot 0.5 appearing twice where degree 1 allows it once.
             s.degree = 1;
             s.knots = {0, 0, 0.5, 0.5, 1, 1};
         }),
         O::kBadSplineData, "api_make_edge_from_curve"},
        {"zero weight", spline([](ZVModellerSpline& s) {
             s.rational = true;
             s.controls[1] = {1, 1, 0, 0};
         }),
         O::kBadSplineData, "api_make_edge_from_curve"},
        {"NaN control", spline([](ZVModellerSpline& s) {
             s.controls[2] = {kNaN, 1, 0, 1};
         }),
         O::kNotFinite, "api_make_edge_from_curve"},
        {"infinite knot", spline([](ZVModellerSpline& s) { s.knots.back() = kInf; }), O::kNotFinite,
         "api_make_edge_from_curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVModellerResult<ZVModellerShape> edge = c.make();
        EXPECT_FALSE(edge.ok());
        EXPECT_EQ(edge.outcome().ErrorNumber(), c.error);
        EXPECT_EQ(edge.outcome().Operation(), c.operation);
        // Searching backwards from position 0 can match only at the very start, so this requires
        // the report to begin with the operation's name on a line of its own.
        EXPECT_EQ(edge.outcome().ReportText().rfind(std::string(c.operation) + "\n", 0), 0u);
        EXPECT_FALSE(edge.outcome().Message().empty());
        // Reading through a failed result is allowed and has to yield a null shape.
        EXPECT_TRUE(edge->IsNull());
    }
}

TEST(ZVModellerEdgeMaker, FinerResabsStillRefusesLinesTheKernelCannotHold) {
    // Below its own confusion distance the kernel makes an edge whose two vertices overlap; a finer
    // SPAresabs must not let such a line through.
    ToleranceScope fine(1e-10);
    // The length 1e-8 is above the tolerance just set but below Open CASCADE's confusion distance
    // of 1e-7, so the kernel's limit is the one that refuses it.
    const ZVModellerResult<ZVModellerShape> tiny = ZVModellerEdgeMaker::Line({0, 0, 0}, {1e-8, 0, 0});
    EXPECT_EQ(tiny.outcome().ErrorNumber(), ZVModellerOutcome::kDegenerate);
    // Accepted under the finer tolerance, although the bad-input test expects the same length to
    // be refused under the tolerance in force there.
    EXPECT_TRUE(ZVModellerEdgeMaker::Line({0, 0, 0}, {5e-7, 0, 0}).ok());
}

TEST(ZVModellerGuard, KernelExceptionsBecomeOutcomesNamedAfterTheOperation) {
    // The lambda spells out its return type because its body only throws, and the deduced type
    // would be void.
    const ZVModellerResult<ZVModellerShape> thrown = ZVModellerGuarded(
        "api_mk_ed_conic",
        []() -> ZVModellerResult<ZVModellerShape> { throw Standard_ConstructionError("poles coincide"); });
    EXPECT_EQ(thrown.outcome().ErrorNumber(), ZVModellerOutcome::kKernelFailure);
    // The kernel's own message is kept at the end of the report, after the operation's line and
    // the general text.
    EXPECT_EQ(thrown.outcome().ReportText(),
              "api_mk_ed_conic\nthe modeller could not complete the operation: poles coincide");

    // Nothing is thrown here: a failed outcome that the callable returns has to pass through the
    // guard with its number and operation unchanged.
    const ZVModellerOutcome notDone =
        ZVModellerGuarded("api_apply_transf", [] { return ZVModellerNotDone("api_apply_transf"); });
    EXPECT_EQ(notDone.ErrorNumber(), ZVModellerOutcome::kNotDone);
    EXPECT_EQ(notDone.Operation(), "api_apply_transf");
    // A default-constructed outcome means success, and the guard has to leave it so.
    EXPECT_TRUE(ZVModellerGuarded("api_make_wire", [] { return ZVModellerOutcome(); }).ok());
}

#include "entities/object/ZVCurvePair.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax22d.hxx>

#include <cmath>
#include <random>

using ZVCurvePairTest = ZVEntityTestFixture;

namespace {

const double PI = ZVMath::PI;

ZVMatrix At(double x, double y, double z) {
    ZVMatrix m;
    m.Translate(ZVCoord(x, y, z));
    return m;
}

bool OnArc(const ZVArc& arc, const ZVCoord& p, double tol) {
    ZVCoord out;
    int seg = 1;
    double t = 0.0, d = 0.0;
    return arc.NearPt(p, true, out, seg, t, d, false, false, nullptr, nullptr) == 0 && d <= tol;
}

Handle(Geom_TrimmedCurve) ToOcct(const ZVArc& arc) {
    const ZVCoord c = arc.GetWorldCenter();
    ZVCoord x(1, 0, 0), n(0, 0, 1);
    arc.VectorToWorld(x);
    arc.VectorToWorld(n);
    Handle(Geom_Circle) circle = new Geom_Circle(
        gp_Ax2(gp_Pnt(c.x(), c.y(), c.z()), gp_Dir(n.x(), n.y(), n.z()), gp_Dir(x.x(), x.y(), x.z())),
        arc.GetRadius());
    return new Geom_TrimmedCurve(circle, arc.GetSAngle(), arc.GetSAngle() + arc.GetDeltaAngle());
}

}  // namespace

TEST_F(ZVCurvePairTest, IterationOnTwoCrossingLinesMeetsAtOnce) {
    ZVStore store;
    auto* a = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), std::vector{ZVCoord(0, 0, 0), ZVCoord(4, 4, 0)},
                                       false, false);
    auto* b = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), std::vector{ZVCoord(0, 4, 0), ZVCoord(4, 0, 0)},
                                       false, false);
    double dist = std::numeric_limits<double>::max(), ta = 0.1, tb = 0.9;
    ZVCoord pa, pb;
    ASSERT_EQ(ZVCurvePair::MinDistIterate(*a, *b, dist, pa, ta, pb, tb, 0.0, 1.0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(dist, 0.0, 1e-12);
    EXPECT_NEAR(ta, 0.5, 1e-12);
    EXPECT_NEAR(tb, 0.5, 1e-12);
}

TEST_F(ZVCurvePairTest, ConcentricArcsAreAsFarApartAsTheirRadiiDiffer) {
    // No crossing and no isolated nearest pair: every point of one is equally near the other.
    ZVStore store;
    ZVArc* inner = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(1, 2, 0), 2.0, 0.2, 2.0);
    ZVArc* outer = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(1, 2, 0), 3.5, 1.0, 3.0);
    double dist = 0.0, ta = 0.5, tb = 0.0;
    ZVCoord pa, pb;
    ASSERT_EQ(ZVCurvePair::MinDistCurves(*inner, *outer, dist, pa, ta, pb, tb, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(dist, 1.5, 1e-8);
    EXPECT_TRUE(OnArc(*inner, pa, 1e-9));
    EXPECT_TRUE(OnArc(*outer, pb, 1e-9));
    std::vector<ZVCoord> points;
    std::vector<double> u, v;
    EXPECT_EQ(ZVCurvePair::IntersectCurves(*inner, *outer, points, u, v, 0, nullptr, nullptr, nullptr), 65);
    EXPECT_TRUE(points.empty());
}

TEST_F(ZVCurvePairTest, CrossingsOfCirclesAgreeWithTheModeller) {
    std::mt19937 rng(8108);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZVStore store;
    int compared = 0;
    for (int i = 0; i < 200; ++i) {
        const double r1 = 1.0 + 2 * std::fabs(u(rng)), r2 = 1.0 + 2 * std::fabs(u(rng));
        const double cx = 3 * u(rng), cy = 3 * u(rng);
        ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(0, 0, 0), r1, PI * (1 + u(rng)), 0.0);
        ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(cx, cy, 0), r2, PI * (1 + u(rng)), 0.0);
        // The kernel's analytic circle-circle path misses some plain crossings (seen with 7.6), so the
        // circles go to it as B-splines.
        auto circle2d = [](double x, double y, double r) {
            return Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(
                new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(x, y), gp_Dir2d(1, 0)), r), 0.0, 2 * PI));
        };
        Geom2dAPI_InterCurveCurve occt(circle2d(0, 0, r1), circle2d(cx, cy, r2), 1e-9);
        // Nearly tangent circles cross at a glancing angle that sampling need not see.
        const double d = std::hypot(cx, cy);
        if (std::fabs(d - (r1 + r2)) < 0.05 || std::fabs(d - std::fabs(r1 - r2)) < 0.05) continue;
        std::vector<ZVCoord> points;
        std::vector<double> ta, tb;
        (void)ZVCurvePair::IntersectCurves(*a, *b, points, ta, tb, 0, nullptr, nullptr, nullptr);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(occt.NbPoints())) << "pair " << i;
        for (const ZVCoord& p : points) {
            EXPECT_TRUE(OnArc(*a, p, 1e-7));
            EXPECT_TRUE(OnArc(*b, p, 1e-7));
            double nearest = 1e9;
            for (int k = 1; k <= occt.NbPoints(); ++k)
                nearest = std::min(nearest, std::hypot(occt.Point(k).X() - p.x(), occt.Point(k).Y() - p.y()));
            EXPECT_LT(nearest, 1e-7);
        }
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

TEST_F(ZVCurvePairTest, NearestPointsOfSkewArcsAgreeWithTheModellerWhereItsMinimumIsInside) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZVStore store;
    int compared = 0;
    for (int i = 0; i < 200; ++i) {
        ZVMatrix m1, m2;
        m1.Rotate(3 * u(rng), 3 * u(rng), 3 * u(rng));
        m2.Rotate(3 * u(rng), 3 * u(rng), 3 * u(rng));
        m2.Translate(ZVCoord(4 * u(rng), 4 * u(rng), 4 * u(rng)));
        ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), m1, 1 + std::fabs(u(rng)), PI * (1 + u(rng)), 1.5);
        ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), m2, 1 + std::fabs(u(rng)), PI * (1 + u(rng)), 1.5);
        GeomAPI_ExtremaCurveCurve occt(ToOcct(*a), ToOcct(*b));
        if (occt.NbExtrema() == 0) continue;
        double ta = 0.5, tb = 0.5, dist = 0.0;
        ZVCoord pa, pb;
        ASSERT_EQ(ZVCurvePair::MinDistCurves(*a, *b, dist, pa, ta, pb, tb, 0, nullptr, nullptr, nullptr), 0);
        // The modeller's extrema are interior ones only; an end may come nearer.
        double truth = occt.LowerDistance();
        const Handle(Geom_TrimmedCurve) ca = ToOcct(*a), cb = ToOcct(*b);
        for (const auto& [from, onto] : {std::pair{ca, cb}, std::pair{cb, ca}}) {
            for (const double t : {from->FirstParameter(), from->LastParameter()}) {
                const gp_Pnt p = from->Value(t);
                truth = std::min({truth, p.Distance(onto->StartPoint()), p.Distance(onto->EndPoint())});
                GeomAPI_ProjectPointOnCurve proj(p, onto);
                if (proj.NbPoints() > 0) truth = std::min(truth, proj.LowerDistance());
            }
        }
        // Ours is a local search from the middle of A: it must never report less than the true
        // minimum, and its pair must lie on the curves at the distance it reports.
        EXPECT_GE(dist, truth - 1e-8);
        EXPECT_TRUE(OnArc(*a, pa, 1e-8));
        EXPECT_TRUE(OnArc(*b, pb, 1e-8));
        EXPECT_NEAR((pa - pb).Magnitude(), dist, 1e-8);
        if (std::fabs(dist - truth) <= 1e-7) ++compared;
    }
    // The local search finds the global minimum in most random pairs.
    EXPECT_GT(compared, 120);
}

TEST_F(ZVCurvePairTest, ALineCrossesACircleTwiceOrNotAtAll) {
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(0, 0, 0), 2.0, 0.1, 0.0);
    struct Case {
        const char* what;
        ZVCoord a, b;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"through the centre", ZVCoord(-4, 0, 0), ZVCoord(4, 0, 0), {0.75, 0.25}},
        {"a chord", ZVCoord(0, 1, 0), ZVCoord(1, 1, 0), {-std::sqrt(3.0), std::sqrt(3.0)}},
        {"missing it", ZVCoord(-4, 3, 0), ZVCoord(4, 3, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> params;
        ASSERT_EQ(ZVCurvePair::IntersectLineCurve(c.a, c.b, *circle, params, nullptr, nullptr), 0);
        std::sort(params.begin(), params.end());
        std::vector<double> want = c.want;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(params.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(params[i], want[i], 1e-8);
    }
    std::vector<double> params;
    EXPECT_EQ(ZVCurvePair::IntersectLineCurve(ZVCoord(1, 1, 1), ZVCoord(1, 1, 1), *circle, params, nullptr, nullptr),
              29);
}

/*
 * Checks NURBS curves through creation, editing and conversion: text export, the test for being
 * closed, the cache of evaluated spans, trimming, transforms, and round trips through modeller
 * edges, streams and fitted points. Many checks sample the curve in world coordinates before and
 * after a step and compare the points, as knots and controls may change while the shape stays. A
 * curve here has the single segment 1, so a trim on segment 2 gives 68, and a parameter beyond 1
 * gives 69.
 */
#include "entities/curves/ZVNURBSpline.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVStreamImage.h"
#include "core/ZVMath.h"
#include "core/curves/ZVNurbsFit.h"
#include "core/curves/ZVNurbsMath.h"
#include "core/curves/ZVNurbsSpanCache.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVStdioFile.h"

#include <cmath>

using ZVNURBSplineTest = ZVEntityTestFixture;

namespace {

// The components are x, y, z and weight. The weights 2 and 0.5 make the curve rational, so code
// that drops or mixes up weights changes its shape. The first and last weights are 1.
const g_array<ZVCoor4D> kControls = {{0, 0, 0, 1}, {1, 2, 0, 2}, {3, 2, 1, 0.5}, {4, 0, 0, 1}, {6, 1, -1, 1},
                                     {7, 3, 0, 1}};

}  // namespace

TEST_F(ZVNURBSplineTest, ExportWritesTheArraysAndTheStatement) {
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 4;
    a.basic.pen = 2;
    a.basic.style = 1;
    a.basic.width = 3;
    const g_array<ZVCoor4D> four = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    ZVNURBSpline* curve = store.create<ZVNURBSpline>(nullptr, a, 3, four);
    // The two bytes of the group are written apart, low byte first: 0x0302 ends the statement as
    // 2, 3.
    curve->SetGroup(0x0302);
    const std::string path = dir / "nurbs.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Both calls return -1, yet the expected text has the arrays only once, so just one of the
        // calls writes them.
        EXPECT_EQ(curve->Export(&file, 1, 0), -1);
        EXPECT_EQ(curve->Export(&file, 0, 0), -1);
    }
    const std::string matrix = kIdentityMatrixBlock;
    // Four controls of degree 3 need 4 + 3 + 1 = 8 knots. The weights go into their own array,
    // which leaves 4 * 3 = 12 coordinates for the points.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              matrix +
                  "CLEAR adKnots\nDOUBLE adKnots[0]\nARRAY adKnots[8] = {0.000, 0.000, 0.000, 0.000, 1.000, 1.000, "
                  "1.000, 1.000}\n\n"
                  "CLEAR adCtrlPnts\nDOUBLE adCtrlPnts[0]\nARRAY adCtrlPnts[12] = { \\\n"
                  "\t0.000, 0.000, 0.000, \\\n\t1.000, 1.000, 0.000, \\\n\t2.000, 1.000, 0.000, \\\n"
                  "\t3.000, 0.000, 0.000}\n\n"
                  "CLEAR adWeights\nDOUBLE adWeights[0]\nARRAY adWeights[4] = {1.000, 1.000, 1.000, 1.000}\n\n"
                  "NURBSCTRLPNTS 3, 0, 0, 0, 0, 0, 0, 1, adKnots, adCtrlPnts, adWeights, \\\n"
                  "              9, , 4, 1, 3, 2, 2, 3\n\n");
}

TEST_F(ZVNURBSplineTest, OnlyCurvesThatReallyCloseAreClosed) {
    ZVStore store;
    const auto fitted = [&](const g_array<ZVCoord>& fits, bool closed) {
        return store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), ZVMatrix(), 3, false, closed, fits);
    };
    ZVNURBSpline* loop = fitted({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    EXPECT_TRUE(loop->Closed());
    // A closed cubic through 4 points takes 4 + 3 = 7 controls.
    EXPECT_EQ(loop->GetControls().size(), 7u);
    // Ends 2e-6 apart: open.
    g_array<ZVCoor4D> gap = loop->GetControls();
    // The end point and the end direction hang on the last three controls, so moving these
    // together opens a gap without adding a kink.
    for (int i = 4; i < 7; ++i) gap[i][0] += 2e-6;
    ZVNURBSpline* almost = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), ZVMatrix(), 3, false, true,
                                                      loop->GetKnots(), gap);
    EXPECT_FALSE(almost->Closed());
    // Coincident ends meeting at 2 degrees: open.
    const double a = 2 * ZVMath::DegToRad;
    const g_array<ZVCoor4D> kink = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 2, 0, 1}, {1, 4, 0, 1},
                                    {std::cos(a), std::sin(a), 0, 1}, {0, 0, 0, 1}};
    g_array<double> knots;
    // 6 controls of degree 3 take 6 + 3 + 1 = 10 knots, and the collapsed curve below uses the
    // same ones.
    ZVNurbsMath::GenKnots(6, 3, false, knots);
    EXPECT_FALSE(store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), ZVMatrix(), 3, false, true, knots, kink)
                     ->Closed());
    // A curve collapsed to a point is not a loop.
    const g_array<ZVCoor4D> dot(6, ZVCoor4D(1, 1, 1, 1));
    EXPECT_FALSE(
        store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), ZVMatrix(), 3, false, true, knots, dot)->Closed());
    ZVNURBSpline* open = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, kControls);
    // Setting the flag is not enough: the ends are at (0, 0, 0) and (7, 3, 0), and Closed() goes
    // by the geometry as well.
    open->SetClosed(true);
    EXPECT_FALSE(open->Closed());
}

TEST_F(ZVNURBSplineTest, EditingACurveNeverReadsItsOldCachedSpan) {
    ZVStore store;
    ZVNURBSpline* a = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, kControls);
    ZVNURBSpline* b = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 2, kControls);
    // Evaluating fills the shared cache for both curves; without this step the checks after the
    // edit would have no old span to catch.
    for (int i = 0; i <= 20; ++i) {
        (void)World(*a, i / 20.0);
        (void)World(*b, i / 20.0);
    }
    EXPECT_TRUE(ZVNurbsSpanCache::Shared().Holds(a));
    EXPECT_TRUE(ZVNurbsSpanCache::Shared().Holds(b));
    const ZVCoord before = World(*a, 0.1);
    a->SetControl(0, ZVCoor4D(-5, -5, -5, 1));
    // An edit drops the spans of the edited curve alone. If they stayed, the next evaluation at
    // 0.1 could still give the old point.
    EXPECT_FALSE(ZVNurbsSpanCache::Shared().Holds(a));
    EXPECT_TRUE(ZVNurbsSpanCache::Shared().Holds(b));
    EXPECT_GT((World(*a, 0.1) - before).Magnitude(), 0.1);
    ExpectNear(World(*a, 0.0), ZVCoord(-5, -5, -5));
}

TEST_F(ZVNURBSplineTest, TrimAndTransformKeepTheCurvesPoints) {
    ZVStore store;
    ZVNURBSpline* curve = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, true, false,
                                                     g_array<double>{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}, kControls);
    const ZVCoord p1 = World(*curve, 0.2), p2 = World(*curve, 0.7);
    // The trim works on a copy, since the transform further down needs the whole curve.
    ZVNURBSpline* trimmed = ZVNURBSpline::downcast(store.adopt(curve->copy()));
    ASSERT_EQ(trimmed->DoTrim(true, 1, 0.2, true, 1, 0.7), 0);
    // The kept piece from 0.2 to 0.7 is stretched back over 0 to 1, so old parameters no longer
    // fit the trimmed curve.
    ExpectNear(World(*trimmed, 0.0), p1);
    ExpectNear(World(*trimmed, 1.0), p2);
    EXPECT_EQ(trimmed->GetKnots().front(), 0.0);
    EXPECT_EQ(trimmed->GetKnots().back(), 1.0);
    EXPECT_EQ(trimmed->DoTrim(true, 2, 0.2, false, 1, 1), 68);
    EXPECT_EQ(trimmed->DoTrim(false, 1, 0.2, true, 1, 1.2), 69);

    // A rational curve is affine invariant in its homogeneous controls: every point maps.
    const ZVMatrix stretch = Scaling(2, 0.5, 3);
    std::vector<ZVCoord> before;
    for (int i = 0; i <= 10; ++i) before.push_back(World(*curve, i / 10.0) * stretch);
    std::vector<ZVCoord> oldEnds, newEnds;
    ASSERT_EQ(curve->XForm(stretch, ZVS::NonUniform, &oldEnds, &newEnds), 0);
    for (int i = 0; i <= 10; ++i) ExpectNear(World(*curve, i / 10.0), before[i], 1e-8);
    ASSERT_EQ(newEnds.size(), 2u);
    ExpectNear(newEnds[1], before.back(), 1e-8);
}

TEST_F(ZVNURBSplineTest, EdgeStreamAndFitRoundTrips) {
    ZVStore store;
    ZVNURBSpline* curve = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, true, false,
                                                     g_array<double>{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}, kControls);
    ZVModellerShape edge;
    ASSERT_EQ(curve->MakeEdge(edge), 0);
    ZVNURBSpline* back = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, kControls);
    // back starts without the tilted frame, so matching world points show that the edge brought
    // the placement over along with the shape.
    ASSERT_TRUE(back->SetGeometryByEdge(edge));
    for (int i = 0; i <= 10; ++i) ExpectNear(World(*back, i / 10.0), World(*curve, i / 10.0), 1e-8);
    EXPECT_FALSE(back->SetGeometryByEdgeIfChanged(edge));

    ZVNURBSpline read;
    ReadStreamImage(StreamImage(*curve), read);
    EXPECT_EQ(read.GetKnots(), curve->GetKnots());
    EXPECT_EQ(read.GetControls().size(), curve->GetControls().size());
    // The weight of a control must survive the stream as well as its position.
    EXPECT_EQ(read.GetControls()[2].w(), 0.5);

    const g_array<ZVCoord> fits = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {5, 3, 0}, {6, 0, 2}};
    const ZVCoord tangent(0, 1, 0);
    ZVNURBSpline* fitted = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), fits, &tangent, nullptr);
    std::vector<double> u;
    double length = 0;
    // Gives the parameter at which the fitted curve passes through each fit point, so u[i] belongs
    // to fits[i].
    ZVNurbsFit::Parametrize(fits, 3, u, length);
    for (size_t i = 0; i < fits.size(); ++i) ExpectNear(World(*fitted, u[i]), fits[i]);
    ZVCoord box0, box1;
    ASSERT_EQ(fitted->BBox(box0, box1, nullptr, nullptr), 0);
    for (const ZVCoord& p : fits) {
        EXPECT_LE(box0.x(), p.x() + 1e-9);
        EXPECT_GE(box1.y(), p.y() - 1e-9);
    }
    double measured = 0;
    ASSERT_EQ(fitted->Length(1, 0, 1, 1, measured, nullptr, nullptr), 0);
    EXPECT_GT(measured, length - 1e-9);  // no shorter than the chords through the fit points
}

TEST_F(ZVNURBSplineTest, AnEdgeOfAPlacedCurveCountsAsUnchanged) {
    // The edge keeps the curve in its own coordinates under its placement; comparing those with world
    // end points would call every placed curve changed.
    ZVStore store;
    ZVNURBSpline* curve = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, false, false,
                                                     g_array<double>{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}, kControls);
    ZVModellerShape edge;
    ASSERT_EQ(curve->MakeEdge(edge), 0);
    EXPECT_FALSE(curve->SetGeometryByEdgeIfChanged(edge));
    ZVNURBSpline* other = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, false, false,
                                                     g_array<double>{0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}, kControls);
    // Control 5 is the last one, so the curve now ends at (9, 9, 9) in its own frame and differs
    // from the edge. Taking the edge's geometry brings the end back to that of the first curve.
    other->SetControl(5, ZVCoor4D(9, 9, 9, 1));
    EXPECT_TRUE(other->SetGeometryByEdgeIfChanged(edge));
    ExpectNear(World(*other, 1.0), World(*curve, 1.0), 1e-8);
}

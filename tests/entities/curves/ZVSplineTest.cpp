/*
 * Checks a cubic spline entity against independent measures of the same curve: points sampled
 * before an edit, nearest-point queries after it, the modeller's edge and an Open CASCADE
 * B-spline. Four of the five tests fit coefficients through the shared nodes and place the result
 * in a tilted frame; the export test gives its coefficients by hand so that the text is
 * predictable. Parameters run from 0 to 1 over the whole chain, and calls that take a segment
 * number accept 1 for it and refuse 2.
 */
#include "entities/curves/ZVSpline.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVStreamImage.h"
#include "core/curves/ZVSplineMath.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVStdioFile.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>

using ZVSplineTest = ZVEntityTestFixture;

namespace {

// EXPECT rather than ASSERT checks the fit, because ASSERT returns void and cannot stand in a
// function with a result. A failed fit is therefore reported while the test goes on with whatever
// coefficients were left.
g_array<double> Through(const std::vector<ZVCoord>& nodes, bool is3D, bool closed = false) {
    g_array<double> c;
    EXPECT_EQ(ZVSplineMath::NodesToCoeffs(nodes, closed, is3D, false, false, {}, {}, c), 0);
    return c;
}

// The z values differ, so a spline through these nodes has to be created as 3D; a planar one needs
// them flattened first.
const std::vector<ZVCoord> kNodes = {{0, 0, 0}, {2, 1, 0.5}, {3, -1, 1}, {5, 0, 0}, {6, 2, -1}};

}  // namespace

TEST_F(ZVSplineTest, ExportWritesOneLinePerPieceAndTheFormWord) {
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 4;
    a.basic.pen = 2;
    a.basic.style = 1;
    a.basic.width = 3;
    // Sixteen numbers make two planar pieces of eight each.
    const g_array<double> coeffs = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2, 0};
    ZVSpline* spline = store.create<ZVSpline>(nullptr, a, false, false, coeffs);
    // The low and high bytes come out as separate fields: 0x0302 ends the statement as 2, 3.
    spline->SetGroup(0x0302);
    const std::string path = dir / "spline.zml";
    {
        // The block ends the file object's life before the text is read back.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Both calls return -1, yet the exact comparison below allows a single statement in the
        // file.
        EXPECT_EQ(spline->Export(&file, 1, 0), -1);
        EXPECT_EQ(spline->Export(&file, 0, 0), -1);
    }
    const std::string matrix = kIdentityMatrixBlock;
    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              matrix + "CLEAR adCoeffs\nDOUBLE adCoeffs[0]\nARRAY adCoeffs[16] = { \\\n"
                       "\t0.000, 0.000, 1.000, 0.000, 0.000, 0.000, 0.000, 0.000, \\\n"
                       "\t0.000, 0.000, 1.000, 1.000, 0.000, 0.000, 2.000, 0.000 }\n\n"
                       "SPLINE C2, adCoeffs, 2,9, , 4, 1, 3, 2, 2, 3\n\n");
    // Seven numbers cannot fill a planar piece of eight, so the call returns 29 and the two pieces
    // stay.
    EXPECT_EQ(spline->SetCoeffs(false, g_array<double>(7, 1.0)), 29);
    EXPECT_EQ(spline->LocalSegmentCount(), 2);
}

TEST_F(ZVSplineTest, TrimmingKeepsTheCurveBetweenTheTwoParameters) {
    ZVStore store;
    ZVSpline* spline = store.create<ZVSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), true, false,
                                              Through(kNodes, true));
    struct Case {
        double t1, t2;
    };
    for (const Case& c : {Case{0.1, 0.9}, Case{0.3, 0.35}, Case{0.0, 0.6}, Case{0.45, 1.0}}) {
        SCOPED_TRACE(testing::Message() << c.t1 << " " << c.t2);
        // Each case trims its own copy, since a trim changes the spline and the next case needs
        // the full range again.
        ZVSpline* s = ZVSpline::downcast(store.adopt(spline->copy()));
        std::vector<ZVCoord> inside;
        // Sampling has to come before the trim, which renumbers the parameters. For 0.1 and 0.9
        // the five samples lie at 0.1, 0.3, 0.5, 0.7 and 0.9.
        for (int i = 0; i <= 4; ++i) inside.push_back(World(*s, c.t1 + (c.t2 - c.t1) * i / 4));
        ASSERT_EQ(s->DoTrim(true, 1, c.t1, true, 1, c.t2), 0);
        EXPECT_FALSE(s->Closed());
        // What remains runs from 0 to 1 again, so the old t1 is now 0 and the old t2 is now 1.
        ExpectNear(World(*s, 0), inside.front());
        ExpectNear(World(*s, 1), inside.back());
        // One parameter value per joint, both ends included: n pieces have n + 1 values.
        EXPECT_EQ(s->GetParamValues().size(), static_cast<size_t>(s->LocalSegmentCount() + 1));
        // Interior samples are looked up by nearest point, so the check does not depend on their
        // new parameters.
        for (const ZVCoord& p : inside) {
            ZVCoord out;
            int seg = 1;
            double t = 0, dist = 0;
            (void)s->NearPt(p, true, out, seg, t, dist, false, false, nullptr, nullptr);
            EXPECT_LT((out - p).Magnitude(), 1e-7);
        }
    }
    // A wrong segment number gives 68 and a parameter beyond 1 gives 69. With both end flags off
    // the call succeeds.
    EXPECT_EQ(spline->DoTrim(true, 2, 0.5, false, 1, 1), 68);
    EXPECT_EQ(spline->DoTrim(true, 1, 1.5, false, 1, 1), 69);
    EXPECT_EQ(spline->DoTrim(false, 1, 0.5, false, 1, 1), 0);
}

TEST_F(ZVSplineTest, NonRigidTransformMapsTheCurveAndMakesItThreeDimensional) {
    ZVStore store;
    std::vector<ZVCoord> flat;
    // With z at 0 the curve is planar in its own frame, so the later 3D flag can only come from
    // the transform.
    for (const ZVCoord& p : kNodes) flat.emplace_back(p.x(), p.y(), 0);
    ZVSpline* spline = store.create<ZVSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), false, false,
                                              Through(flat, false));
    const ZVMatrix stretch = Scaling(2, 0.5, 3);
    std::vector<ZVCoord> before;
    // World points are taken first and then stretched, which gives the expected curve without
    // using the spline's own transform.
    for (int i = 0; i <= 10; ++i) before.push_back(World(*spline, i / 10.0) * stretch);
    std::vector<ZVCoord> oldEnds, newEnds;
    ASSERT_EQ(spline->XForm(stretch, ZVS::NonUniform, &oldEnds, &newEnds), 0);
    EXPECT_TRUE(spline->Is3D());
    ASSERT_EQ(newEnds.size(), 2u);
    ExpectNear(newEnds[0], before.front());
    ExpectNear(newEnds[1], before.back());
    for (const ZVCoord& p : before) {
        ZVCoord out;
        int seg = 1;
        double t = 0, dist = 0;
        (void)spline->NearPt(p, true, out, seg, t, dist, false, false, nullptr, nullptr);
        EXPECT_LT((out - p).Magnitude(), 1e-7);
    }
}

TEST_F(ZVSplineTest, StoredFormAndModellerEdgeKeepTheCurve) {
    ZVStore store;
    ZVSpline* spline = store.create<ZVSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), true, false,
                                              Through(kNodes, true));
    ZVSpline back;
    // The image is read into a default-built spline, so whatever matches afterwards came from the
    // stream; the comparison is exact, with no tolerance.
    ReadStreamImage(StreamImage(*spline), back);
    EXPECT_EQ(back.GetCoeffs(), spline->GetCoeffs());
    EXPECT_EQ(back.GetParamValues(), spline->GetParamValues());

    ZVModellerShape edge;
    ASSERT_EQ(spline->MakeEdge(edge), 0);
    const auto s = ZVModellerEdgeQuery::StartPoint(edge), e = ZVModellerEdgeQuery::EndPoint(edge);
    ASSERT_TRUE(s && e);
    ExpectNear(*s, World(*spline, 0), 1e-7);
    ExpectNear(*e, World(*spline, 1), 1e-7);
    const auto data = ZVModellerEdgeQuery::SplineData(edge);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->degree, 3);
}

TEST_F(ZVSplineTest, LengthOverPartOfTheChainMatchesTheOracle) {
    ZVStore store;
    ZVSpline* spline = store.create<ZVSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), true, false,
                                              Through(kNodes, true));
    g_array<ZVCoord> controls;
    // GenerateNURBS fills these too, but the oracle takes its knots from the parameter values
    // instead.
    g_array<double> knots;
    spline->GenerateNURBS(controls, knots);
    TColgp_Array1OfPnt poles(1, static_cast<int>(controls.size()));
    for (size_t i = 0; i < controls.size(); ++i)
        poles.SetValue(static_cast<int>(i) + 1, gp_Pnt(controls[i].x(), controls[i].y(), controls[i].z()));
    const int m = spline->LocalSegmentCount();
    TColStd_Array1OfReal kv(1, m + 1);
    TColStd_Array1OfInteger km(1, m + 1);
    for (int i = 0; i <= m; ++i) {
        kv.SetValue(i + 1, spline->GetParamValues()[i]);
        // A cubic clamped at its ends needs multiplicity 4 there; 2 at the inner joints leaves C1
        // continuity. The poles must number the sum of multiplicities less 4, or the constructor
        // throws: four pieces give 4 + 2 + 2 + 2 + 4 - 4 = 10.
        km.SetValue(i + 1, (i == 0 || i == m) ? 4 : 2);
    }
    GeomAdaptor_Curve oracle(new Geom_BSplineCurve(poles, kv, km, 3));
    // From inside the second span to inside the last: only the tail and head of those spans count.
    const double t1 = 0.5 * (spline->GetParamValues()[1] + spline->GetParamValues()[2]), t2 = 0.95;
    double length = 0;
    ASSERT_EQ(spline->Length(1, t1, 1, t2, length, nullptr, nullptr), 0);
    EXPECT_NEAR(length, GCPnts_AbscissaPoint::Length(oracle, t1, t2, 1e-12), 1e-6);
    EXPECT_EQ(spline->Length(2, t1, 1, t2, length, nullptr, nullptr), 68);
}

/*
 * Checks conic entities (ellipse, parabola, hyperbola) from creation through trimming, length,
 * streaming, export, cleaning, modeller edges and transforms. Most tests create a conic in a local
 * store, note points on it, run one operation that edits it in place, then compare end points
 * exactly and interior points by distance, because an operation may change the parametrisation
 * while keeping the curve. Kinds are stored as 3 for ellipse, 4 for parabola and 5 for hyperbola,
 * and ellipse ends are fractions of a turn that may run through turn 0. Methods report 0 on
 * success and a nonzero code on refusal, and several tests also check that a refused call leaves
 * the coefficients as they were. The later tests cover arcs, which an uneven scale or a projection
 * turns into a new ellipse or line.
 */
#include "entities/curves/ZVConic.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVStreamImage.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "core/curves/ZVConicMath.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVStdioFile.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Ellipse.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <random>

using ZVConicTest = ZVEntityTestFixture;

namespace {

constexpr double kConicTol = 1e-9;
const double kConicPi = ZVMath::PI;

// Centre at the origin and no rotation, so the radius a lies along local x and b along local y.
// The array holds 15 coefficients, against 9 for a parabola, and the cleaning test relies on that
// difference.
g_array<double> EllipseData(double a, double b) {
    g_array<double> c;
    ZVConicMath::GenEllipse(0, a, b, ZVCoord(0, 0, 0), c);
    return c;
}

// y = x^2 / 4 for x from -2 to 2 as one polynomial piece (weights 0, 0, 1).
g_array<double> ParabolaData() {
    // Triples run from the square term down to the constant: x = 4t - 2 and y = 4t^2 - 4t + 1 =
    // (2t - 1)^2. At t = 0.25 this gives (-1, 0.25), which satisfies y = x^2 / 4.
    return {0, 4, -2, 4, -4, 1, 0, 0, 1};
}

}  // namespace

TEST_F(ZVConicTest, EllipseEndsAreTurnFractionsAndWrapThroughTheOrigin) {
    ZVStore store;
    // The start lies after the end, so the arc covers 0.75 to 1.25 turns, half an ellipse.
    ZVConic* e = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.75, 0.25, EllipseData(2, 1));
    ZVCoord p;
    // Halfway along is 0.75 + 0.5 * 0.5 = 1.0 turn, which wraps to turn 0, the end of the first
    // axis at (2, 0, 0).
    EXPECT_EQ(e->LocalEvaluate(false, false, 1, 0.5, &p, nullptr, nullptr, nullptr), 0);
    ExpectNear(p, ZVCoord(2, 0, 0));
    EXPECT_FALSE(e->Closed());
    // Whole turns are dropped when an ellipse end is set, so 1.25 is stored as 0.25. Setting the
    // other end to the same value then makes a closed ellipse, not an empty arc.
    e->SetStart(1.25);
    EXPECT_DOUBLE_EQ(e->GetStart(), 0.25);
    e->SetEnd(0.25);
    EXPECT_TRUE(e->Closed());
    // An end at angle 0 is stored as turn 1.0 and not as 0.0, so that a full ellipse can read as 0
    // to 1.
    e->SetEndAngle(0);
    EXPECT_EQ(e->GetEnd(), 1.0);
    // Angles and parameters invert each other on an eccentric ellipse.
    for (double angle : {0.3, kConicPi / 2, 2.0, kConicPi, 4.0, 3 * kConicPi / 2, 6.0}) {
        // The list has an angle inside each quadrant as well as three on the axes, so a conversion
        // that loses the quadrant, or fails where the tangent is infinite, shows up here.
        e->SetStartAngle(angle);
        EXPECT_NEAR(e->GetStartAngle(), angle, 1e-9) << angle;
    }
    ZVConic* para = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, ParabolaData());
    // Wrapping is for ellipses: a parabola's parameter has no period, so 1.25 stays as given.
    para->SetStart(1.25);
    EXPECT_EQ(para->GetStart(), 1.25);
    // The third argument is 1 in the calls that succeed; asking for 2 returns 68.
    EXPECT_EQ(para->LocalEvaluate(false, false, 2, 0.5, &p, nullptr, nullptr, nullptr), 68);
    ZVCoord centre;
    // A parabola has no centre, so the request returns 79 and does not yield a point.
    EXPECT_EQ(para->GetWorldCenter(centre), 79);
    ZVConic* tilted =
        store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.0, 1.0, EllipseData(2, 1));
    ASSERT_EQ(tilted->GetWorldCenter(centre), 0);
    // The local centre is the origin, so its world position is simply the frame applied to the
    // origin. Points are row vectors here, with the matrix on the right.
    ExpectNear(centre, ZVCoord(0, 0, 0) * TiltedFrame());
}

TEST_F(ZVConicTest, TrimmingReparametrisesParabolasAndMapsEllipseTurns) {
    ZVStore store;
    ZVConic* para = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, ParabolaData());
    // The points must be taken before the trim, which changes the conic in place.
    const ZVCoord quarter = World(*para, 0.25), end = World(*para, 1.0);
    // The first three arguments trim the start and the last three the end; a false flag leaves
    // that end alone, whatever parameter comes with it.
    ASSERT_EQ(para->DoTrim(true, 1, 0.25, false, 1, 1.0), 0);
    // A trimmed parabola gets new coefficients, so its ends read 0 and 1 again although a quarter
    // of the old range is gone. Old parameters are not valid on the trimmed curve: what was t =
    // 0.25 is now t = 0.
    EXPECT_EQ(para->GetStart(), 0.0);
    EXPECT_EQ(para->GetEnd(), 1.0);
    ExpectNear(World(*para, 0.0), quarter);
    ExpectNear(World(*para, 1.0), end);
    EXPECT_EQ(para->DoTrim(true, 2, 0.5, false, 1, 1.0), 68);
    // With both flags false there is nothing to trim, and that counts as success.
    EXPECT_EQ(para->DoTrim(false, 1, 0.5, false, 1, 1.0), 0);

    // An arc through the turn origin: t = 0.5 of 0.75 -> 0.25 is turn 0.
    ZVConic* e = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.75, 0.25, EllipseData(2, 1));
    const ZVCoord origin = World(*e, 0.5), later = World(*e, 0.75);
    ASSERT_EQ(e->DoTrim(true, 1, 0.5, true, 1, 0.75), 0);
    // An ellipse keeps its coefficients' turn scale and moves its ends instead. The arc spans half
    // a turn from 0.75, so t = 0.75 is 0.75 + 0.75 * 0.5 = 1.125 turns, stored as 0.125.
    EXPECT_NEAR(e->GetEnd(), 0.125, kConicTol);
    ExpectNear(World(*e, 0.0), origin);
    ExpectNear(World(*e, 1.0), later);
}

TEST_F(ZVConicTest, EllipseLengthsByPiecesMatchTheOracle) {
    ZVStore store;
    const double a = 3, b = 1;
    // The reference ellipse sits untilted at the origin, matching the conic's local coordinates,
    // so points to be projected on it must come from LocalEvaluate and not from the world
    // position.
    Handle(Geom_Ellipse) oracle = new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), a, b);
    GeomAdaptor_Curve adaptor(oracle);
    const double full = GCPnts_AbscissaPoint::Length(adaptor, 0, 2 * kConicPi, 1e-12);
    // Finds the reference ellipse's own parameter for a point, so the expected length does not
    // depend on how the conic turns its turn fractions into angles.
    const auto param = [&](const ZVCoord& p) {
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x(), p.y(), p.z()), oracle);
        return proj.LowerDistanceParameter();
    };
    struct Case {
        const char* what;
        double s, e;
    };
    // The ends are chosen around turn 0 and turn 0.5: arcs that cross neither, one or both of
    // them, two that start and end in the same half but go nearly all the way round, and both ways
    // of writing a whole turn.
    const Case cases[] = {{"through the origin", 0.9, 0.1}, {"inside the first half", 0.1, 0.4},
                          {"across the half", 0.3, 0.8},   {"whole turn", 0.0, 1.0},
                          {"equal ends are the whole turn", 0.4, 0.4}, {"wraps from the first half", 0.3, 0.2},
                          {"second half to second half", 0.9, 0.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVConic* e =
            store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, c.s, c.e, EllipseData(a, b));
        double got = 0;
        ASSERT_EQ(e->Length(1, 0.0, 1, 1.0, got, nullptr, nullptr), 0);
        double want = full;
        // Closed cases take the full perimeter directly. Their ends are the same point, so
        // rounding in the projection could make the span come out as nearly zero instead of a
        // whole turn.
        if (!ZVConicMath::CheckClosedParam(c.s, c.e)) {
            ZVCoord ps, pe;
            e->LocalEvaluate(false, false, 1, 0, &ps, nullptr, nullptr, nullptr);
            e->LocalEvaluate(false, false, 1, 1, &pe, nullptr, nullptr, nullptr);
            double u1 = param(ps), u2 = param(pe);
            // Projection gives parameters within one period. An arc through the origin, such as
            // 0.9 to 0.1, ends at a smaller value than it starts, and without the added 2 pi the
            // length would be measured along the wrong span.
            if (u2 <= u1) u2 += 2 * kConicPi;
            want = GCPnts_AbscissaPoint::Length(adaptor, u1, u2, 1e-12);
        }
        // The tolerance is relative, one part in ten million of the expected length, so short arcs
        // and the whole turn are held to the same accuracy.
        EXPECT_NEAR(got, want, 1e-7 * want);
        // This reuses the output variable, so it has to follow the comparison above.
        EXPECT_EQ(e->Length(2, 0.0, 1, 1.0, got, nullptr, nullptr), 41);
    }
}

TEST_F(ZVConicTest, StoredFormKeepsKindCoefficientsAndEnds) {
    ZVStore store;
    ZVConic* e =
        store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.2, 0.7, EllipseData(2, 1));
    // The target is default constructed, so everything compared below has to come from the stream.
    ZVConic back;
    ReadStreamImage(StreamImage(*e), back);
    EXPECT_EQ(back.GetType(), 3);
    // Coefficients and ends are compared exactly, with no tolerance: the stored form must not
    // round them.
    EXPECT_EQ(back.GetCoeffs(), e->GetCoeffs());
    EXPECT_EQ(back.GetStart(), 0.2);
    EXPECT_EQ(back.GetEnd(), 0.7);
    // The world point also needs the tilted frame, so this fails if the matrix is lost even when
    // the coefficients survive.
    ExpectNear(World(back, 0.5), World(*e, 0.5));
}

TEST_F(ZVConicTest, ExportWritesTheImplicitEquationAndEnds) {
    // The number of decimals is a static setting of the application class, and the expected text
    // below depends on it being 3.
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVEntityAttrib a;
    // The four attributes have different values, so two fields written in the wrong order would
    // change the expected line.
    a.basic.colour = 4;
    a.basic.pen = 2;
    a.basic.style = 1;
    a.basic.width = 3;
    ZVConic* e = store.create<ZVConic>(nullptr, a, 3, 0.0, 1.0, EllipseData(2, 1));
    // The two bytes differ on purpose: the record ends with 2, 3, the low byte first and then the
    // high byte.
    e->SetGroup(0x0302);
    const std::string path = dir / "conic.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Both calls return -1, and together they leave one matrix block and one conic record in
        // the file.
        EXPECT_EQ(e->Export(&file, 1, 0), -1);
        EXPECT_EQ(e->Export(&file, 0, 0), -1);
    }
    // The record starts with the implicit equation -4x^2 - 16y^2 + 16 = 0, which is x^2/4 + y^2 =
    // 1 times -16. The start and end points follow, and both are (2, 0) because the ellipse is a
    // whole turn.
    const std::string matrix = kIdentityMatrixBlock;
    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              matrix + "CONIC -4.000, 0.000, -16.000, 0.000, 0.000, 16.000, \\\n"
                       "      2.000, 0.000, 2.000, 0.000, , 9, , 4, 1, 3, 2, 2, 3\n\n");
}

TEST_F(ZVConicTest, CleaningRepairsOrDeletesDamagedConics) {
    struct Case {
        const char* what;
        unsigned char kind;
        g_array<double> coeffs;
        double s, e;
        bool kept;
        std::string message;
    };
    g_array<double> big = EllipseData(2, 1);
    // A finite value can be damage too: 1e12 is beyond what cleaning accepts, and the message
    // names the index of the coefficient.
    big[3] = 1e12;
    g_array<double> nan = ParabolaData();
    // The first coefficient of this parabola is zero anyway, so resetting it gives the original
    // curve back.
    nan[0] = std::nan("");
    // Damage to the structure (wrong count, unknown kind, nothing but zeros) deletes the entity,
    // while one bad value is set to zero and the entity is kept. The return value tells the two
    // apart: true means kept.
    const Case cases[] = {
        {"ellipse with 14 coefficients", 3, g_array<double>(14, 1.0), 0, 1, false,
         "Wrong number of coefficients for ellipse, entity deleted\r\n"},
        {"parabola with 15", 4, EllipseData(2, 1), 0, 1, false,
         "Wrong number of coefficients for conic, entity deleted\r\n"},
        {"unknown kind", 7, ParabolaData(), 0, 1, false, "Invalid m_ucType for conic, entity deleted\r\n"},
        {"all zero", 4, g_array<double>(9, 0.0), 0, 1, false,
         "No non-zero coefficients, entity deleted.\r\n"},
        {"huge coefficient", 3, big, 0, 1, true, "Coefficient 3 reset to zero.\r\n"},
        {"not a number", 4, nan, 0, 1, true, "Coefficient 0 reset to zero.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), c.kind, c.s, c.e, c.coeffs);
        std::string log;
        EXPECT_EQ(conic->OnCleanObject(log), c.kept);
        // The log is searched and not compared whole, since cleaning may add other messages to it.
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    ZVStore store;
    ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, ParabolaData());
    // A parabola is needed here because its setters store values outside 0 to 1, while an ellipse
    // would wrap them before cleaning could see them.
    conic->SetStart(-2);
    conic->SetEnd(3);
    std::string log;
    EXPECT_TRUE(conic->OnCleanObject(log));
    EXPECT_NE(log.find("Start parameter too small, reset to zero.\r\n"), std::string::npos);
    EXPECT_NE(log.find("End parameter too large, reset to one.\r\n"), std::string::npos);
    EXPECT_EQ(conic->GetStart(), 0.0);
    EXPECT_EQ(conic->GetEnd(), 1.0);
}

TEST_F(ZVConicTest, ModellerEdgesRunBetweenTheConicsEnds) {
    ZVStore store;
    std::vector<double> hyperbola;
    // x^2 - y^2 = 1, right branch from (cosh -1, sinh -1) to (cosh 0.7, sinh 0.7).
    ZVConic* hyp =
        store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 5, 0.0, 1.0, ParabolaData());
    // The branch is parametrised as (cosh u, sinh u), so both ends satisfy the equation exactly,
    // apart from rounding.
    ZVCoord hs(std::cosh(-1.0), std::sinh(-1.0), 0), he(std::cosh(0.7), std::sinh(0.7), 0);
    // The end points are given in world coordinates, hence the frame, while the quadratic is in
    // the conic's local coordinates. Positions 0, 2, 4 and 5 hold the factors of x^2, y^2, y and
    // the constant. The parabola coefficients passed at creation are placeholders that this call
    // replaces.
    ASSERT_EQ(hyp->SetQuadratic(hs * TiltedFrame(), he * TiltedFrame(), {1, 0, -1, 0, 0, -1}), 0);
    EXPECT_EQ(hyp->GetType(), 5);
    struct Case {
        const char* what;
        ZVConic* conic;
    };
    // The second ellipse has radii 1 and 2.5, so its major axis is the second one. Edge building
    // must still start at turn 0.8 and end at 0.3, and not shift the arc by a quarter turn.
    const Case cases[] = {
        {"eccentric ellipse arc",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.1, 0.45, EllipseData(3, 1))},
        {"ellipse arc whose second axis is the major one",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.8, 0.3, EllipseData(1, 2.5))},
        {"whole ellipse",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.0, 1.0, EllipseData(3, 1))},
        {"parabola",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 4, 0.0, 1.0, ParabolaData())},
        {"hyperbola", hyp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVModellerShape edge;
        ASSERT_EQ(c.conic->MakeEdge(edge), 0);
        const auto s = ZVModellerEdgeQuery::StartPoint(edge), e = ZVModellerEdgeQuery::EndPoint(edge);
        ASSERT_TRUE(s && e);
        // World(conic, 0) and World(conic, 1) are the arc's own ends, so the edge must run in the
        // conic's direction as well as lie on it.
        ExpectNear(*s, World(*c.conic, 0.0), 1e-7);
        ExpectNear(*e, World(*c.conic, 1.0), 1e-7);
        const auto range = ZVModellerEdgeQuery::ParamRange(edge);
        ASSERT_TRUE(range);
        // Equal fractions of the edge's range and of the conic's 0 to 1 need not give the same
        // point, so interior points are checked by distance to the conic.
        for (double f : {0.25, 0.5, 0.75}) {
            auto p = ZVModellerEdgeQuery::CurvePoint(edge, range->lo + f * (range->hi - range->lo));
            ASSERT_TRUE(p);
            ZVModellerTransform::OwnerTransform(edge).Multiply(*p);  // the curve's point is in edge coordinates
            EXPECT_LT(DistanceTo(*c.conic, *p), 1e-6);
        }
    }
    // The edge was compared with the conic above; this compares the conic with the points it was
    // built from, which were computed without it.
    ExpectNear(World(*hyp, 0.0), hs * TiltedFrame(), 1e-7);
    ExpectNear(World(*hyp, 1.0), he * TiltedFrame(), 1e-7);
}

TEST_F(ZVConicTest, SetQuadraticBuildsEachKindBetweenTheGivenPoints) {
    ZVStore store;
    struct Case {
        const char* what;
        std::vector<double> q;
        ZVCoord s, e;
        int kind;
    };
    const Case cases[] = {
        {"ellipse x^2/4 + y^2 = 1", {1, 0, 4, 0, 0, -4}, {2, 0, 0}, {0, 1, 0}, 3},
        {"parabola y = x^2 / 4", {1, 0, 0, 0, -4, 0}, {-1, 0.25, 0}, {3, 2.25, 0}, 4},
        {"hyperbola x^2 - y^2 = 1, left branch", {1, 0, -1, 0, 0, -1}, {-std::cosh(0.5), std::sinh(0.5), 0},
         {-std::cosh(1.0), -std::sinh(1.0), 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, ParabolaData());
        // Every conic starts as a parabola, so the call has to change the kind as well as the
        // coefficients for the ellipse and the hyperbola.
        ASSERT_EQ(conic->SetQuadratic(c.s, c.e, c.q), 0);
        EXPECT_EQ(conic->GetType(), c.kind);
        ExpectNear(World(*conic, 0.0), c.s, 1e-6);
        ExpectNear(World(*conic, 1.0), c.e, 1e-6);
        // These conics have no frame, so world and local coordinates agree and a world point can
        // be put straight into the equation.
        for (double t : {0.3, 0.6}) EXPECT_NEAR(ZVConicMath::ImplicitValue(c.q, World(*conic, t)), 0, 1e-8);
    }
    ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, ParabolaData());
    // Three factors instead of six are refused with 84.
    EXPECT_EQ(conic->SetQuadratic({}, {}, {1, 0, 1}), 84);
    // x^2 + y^2 + 1 = 0 has no real point, so there is no curve to build and the result is 79.
    EXPECT_EQ(conic->SetQuadratic({}, {}, {1, 0, 1, 0, 0, 1}), 79);
    // Both refusals must leave the conic as it was created.
    EXPECT_EQ(conic->GetCoeffs(), ParabolaData());
}

TEST_F(ZVConicTest, DistortingTransformsKeepEveryPointOnTheMappedCurve) {
    ZVStore store;
    const ZVMatrix stretch = Scaling(2.0, 0.5, 1.0, ZVCoord(1, 2, 3));
    ZVMatrix skew;
    skew.Rotate(0.2, -0.4, 0.9);
    // Scaling along world axes after a rotation shears the ellipse's frame: the images of its two
    // axes are no longer perpendicular, so new axes have to be found and not just new radii.
    skew *= Scaling(1.5, 1.0, 0.7);
    struct Case {
        const char* what;
        ZVConic* conic;
        ZVS::XFormType type;
        const ZVMatrix* m;
    };
    // The parabola passes the type Scale with an uneven matrix. Any invertible affine map takes a
    // parabola to a parabola, so it keeps its kind.
    const Case cases[] = {
        {"ellipse arc stretched",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.8, 0.35, EllipseData(2, 1)),
         ZVS::NonUniform, &stretch},
        {"whole ellipse skewed",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, 0.0, 1.0, EllipseData(2, 1)),
         ZVS::NonUniform, &skew},
        {"parabola stretched",
         store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 4, 0.0, 1.0, ParabolaData()),
         ZVS::Scale, &stretch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool closed = c.conic->Closed();
        std::vector<ZVCoord> before;
        // Nine points at eighths of the range are mapped by hand first, because the transform
        // overwrites the conic.
        for (int i = 0; i <= 8; ++i) before.push_back(World(*c.conic, i / 8.0) * *c.m);
        std::vector<ZVCoord> oldEnds, newEnds;
        ASSERT_EQ(c.conic->XForm(*c.m, c.type, &oldEnds, &newEnds), 0);
        EXPECT_EQ(c.conic->Closed(), closed);
        // Only distance is compared here, since new axes can move the turn fractions of interior
        // points. The ends are pinned exactly below.
        for (const ZVCoord& p : before) EXPECT_LT(DistanceTo(*c.conic, p), 1e-7);
        ExpectNear(World(*c.conic, 0.0), before.front(), 1e-7);
        ExpectNear(World(*c.conic, 1.0), before.back(), 1e-7);
        // A closed conic reports its shared end once and an open one reports both.
        EXPECT_EQ(newEnds.size(), closed ? 1u : 2u);
    }
}

TEST_F(ZVConicTest, AnArcCopyBecomesAnEllipseUnderANonUniformScale) {
    ZVStore store;
    // The two angles are a start and a sweep, not a start and an end: pi/4 plus a sweep of pi ends
    // at 1.25 pi, the angle used for q.
    ZVConic* conic = ZVConic::FromCircle(store, nullptr, ZVEntityAttrib(), TiltedFrame(), 2.0, kConicPi / 4,
                                         kConicPi, false);
    ASSERT_NE(conic, nullptr);
    ZVCoord p(2 * std::cos(kConicPi / 4), 2 * std::sin(kConicPi / 4), 0),
        q(2 * std::cos(1.25 * kConicPi), 2 * std::sin(1.25 * kConicPi), 0);
    ExpectNear(World(*conic, 0.0), p * TiltedFrame());
    ExpectNear(World(*conic, 1.0), q * TiltedFrame());
    const ZVMatrix stretch = Scaling(3.0, 1.0, 1.0);
    ASSERT_EQ(conic->XForm(stretch, ZVS::NonUniform, nullptr, nullptr), 0);
    // Factors apply from left to right: local point, then the frame, then the stretch.
    ExpectNear(World(*conic, 0.0), p * TiltedFrame() * stretch, 1e-7);
    // With the full-circle flag set, a sweep of 0 gives a closed conic and not an empty arc.
    ZVConic* full = ZVConic::FromCircle(store, nullptr, ZVEntityAttrib(), ZVMatrix(), 1.0, 0.3, 0.0, true);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Closed());
}

TEST_F(ZVConicTest, CopyingAnArcUnderANonUniformScaleGivesAnEllipse) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), TiltedFrame(), 2.0, 0.5, 2.0);
    const ZVMatrix stretch = Scaling(1.0, 2.5, 1.0, ZVCoord(0, 1, 0));
    std::vector<ZVCoord> before;
    for (int i = 0; i <= 8; ++i) {
        ZVCoord p;
        ASSERT_EQ(arc->Evaluate(false, false, 1, i / 8.0, nullptr, &p), 0);
        before.push_back(p * stretch);
    }
    ZVEntity* copy = nullptr;
    // The copy comes back through the reference argument and need not be of the source's class, so
    // it is received as a general entity and downcast.
    ASSERT_EQ(arc->XFormCopyEntity(stretch, ZVS::NonUniform, copy, nullptr, nullptr), 0);
    const ZVConic* conic = ZVConic::downcast(copy);
    ASSERT_NE(conic, nullptr);
    EXPECT_EQ(conic->GetType(), ZVConic::Ellipse);
    for (const ZVCoord& p : before) EXPECT_LT(DistanceTo(*conic, p), 1e-7);
    ExpectNear(World(*conic, 0.0), before.front(), 1e-7);
    ExpectNear(World(*conic, 1.0), before.back(), 1e-7);
    // The arc itself is untouched.
    EXPECT_EQ(arc->GetRadius(), 2.0);
}

TEST_F(ZVConicTest, EllipticalEdgesComeBackAsTheSameEllipse) {
    ZVStore store;
    struct Case {
        const char* what;
        double s, e;
        bool reversed;
    };
    for (const Case& c : {Case{"arc", 0.1, 0.45, false}, Case{"reversed arc", 0.1, 0.45, true},
                          Case{"whole turn", 0.0, 1.0, false}, Case{"through the origin", 0.8, 0.3, true}}) {
        SCOPED_TRACE(c.what);
        ZVConic* source =
            store.create<ZVConic>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, c.s, c.e, EllipseData(3, 1));
        ZVModellerShape edge;
        ASSERT_EQ(source->MakeEdge(edge), 0);
        // Reversing swaps the edge's start and end, so the conic read back must run the other way
        // along the same ellipse.
        if (c.reversed) edge = edge.Reversed();
        // The target starts as a unit circle without a frame, so radii, position and ends must all
        // be taken from the edge.
        ZVConic* back = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.0, 1.0, EllipseData(1, 1));
        ASSERT_TRUE(back->SetGeometryByEdge(edge, false));
        EXPECT_EQ(back->Closed(), source->Closed());
        const auto start = ZVModellerEdgeQuery::StartPoint(edge), end = ZVModellerEdgeQuery::EndPoint(edge);
        ASSERT_TRUE(start && end);
        ExpectNear(World(*back, 0.0), *start, 1e-7);
        ExpectNear(World(*back, 1.0), *end, 1e-7);
        // A reversed edge pairs t with about 1 - t on the source, so points are compared by
        // distance to the source and not at equal parameters.
        for (double t : {0.25, 0.5, 0.75}) EXPECT_LT(DistanceTo(*source, World(*back, t)), 1e-7);
    }
    // Despite its name this holds a parabola's edge: a valid edge, but not an elliptical one,
    // which SetGeometryByEdge must refuse without touching the conic.
    ZVModellerShape line;
    ASSERT_EQ(store.create<ZVConic>(nullptr, ZVEntityAttrib(), 4, 0.0, 1.0, ParabolaData())->MakeEdge(line),
              0);
    ZVConic* untouched = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.0, 1.0, EllipseData(1, 1));
    EXPECT_FALSE(untouched->SetGeometryByEdge(line, false));
    EXPECT_EQ(untouched->GetCoeffs(), EllipseData(1, 1));
}

TEST_F(ZVConicTest, SixPointsOnAnEllipseGiveTheArcThroughThemInOrder) {
    ZVStore store;
    const double a = 3, b = 1.2, tilt = 0.4;
    // Gives the ellipse point at an eccentric angle, turns it by the tilt within the plane and
    // then places it with the frame, so the axes line up with neither the frame nor the world.
    const auto on = [&](double angle) {
        const ZVCoord p(a * std::cos(angle), b * std::sin(angle), 0);
        return ZVCoord(std::cos(tilt) * p.x() - std::sin(tilt) * p.y(), std::sin(tilt) * p.x() + std::cos(tilt) * p.y(),
                       0) *
               TiltedFrame();
    };
    struct Case {
        const char* what;
        double from, step;
    };
    // The points cover 0.3 to 2.8, 2.0 down to -0.25, and -1.0 to 1.0 radians. The negative step
    // checks that the order of the points decides the direction, and the last two ranges pass
    // through angle 0.
    for (const Case& c : {Case{"counter-clockwise", 0.3, 0.5}, Case{"clockwise", 2.0, -0.45},
                          Case{"through the first axis", -1.0, 0.4}}) {
        SCOPED_TRACE(c.what);
        ZVCoord points[6];
        for (int i = 0; i < 6; ++i) points[i] = on(c.from + c.step * i);
        ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.0, 1.0, EllipseData(1, 1));
        ASSERT_TRUE(conic->SetGeometryFromSixPoints(points, false));
        ExpectNear(World(*conic, 0.0), points[0], 1e-7);
        ExpectNear(World(*conic, 1.0), points[5], 1e-7);
        for (const ZVCoord& p : points) EXPECT_LT(DistanceTo(*conic, p), 1e-7);
        double length = 0;
        ASSERT_EQ(conic->Length(1, 0, 1, 1, length, nullptr, nullptr), 0);
        EXPECT_LT(length, 2 * ZVMath::PI * a);  // the short way through the points, not the rest of the turn
    }
    ZVCoord off[6];
    for (int i = 0; i < 6; ++i) off[i] = on(0.5 * i);
    // Five points already fix a conic and the sixth can only confirm it. Moving it by 0.01 takes
    // it off the curve of the other five, so the call must fail.
    off[5] = off[5] + ZVCoord(0.01, 0, 0);
    ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), 3, 0.0, 1.0, EllipseData(1, 1));
    EXPECT_FALSE(conic->SetGeometryFromSixPoints(off, false));
    ZVCoord hyperbola[6];
    // These points all lie on one conic, but it is a hyperbola, so agreement among the six is not
    // enough.
    for (int i = 0; i < 6; ++i) hyperbola[i] = ZVCoord(std::cosh(0.3 * i - 0.7), std::sinh(0.3 * i - 0.7), 0);
    EXPECT_FALSE(conic->SetGeometryFromSixPoints(hyperbola, false));
    EXPECT_EQ(conic->GetCoeffs(), EllipseData(1, 1));
}

TEST_F(ZVConicTest, ParabolaFromFocusAndDirectrixRunsBetweenTheNearestPoints) {
    ZVStore store;
    // Focus (0, 1), directrix y = -1: y = x^2 / 4, in a tilted frame.
    const ZVMatrix m = TiltedFrame();
    ZVConic* conic = store.create<ZVConic>(nullptr, ZVEntityAttrib(), m, 4, 0.0, 1.0, ParabolaData());
    // The directrix points are at x = 5 and x = -3, uneven about the focus, because just the line
    // through them matters. All arguments are world points, hence the frame on each.
    ASSERT_EQ(conic->SetParabolaFromFocus(ZVCoord(0, 1, 0) * m, ZVCoord(5, -1, 0) * m, ZVCoord(-3, -1, 0) * m,
                                          ZVCoord(-2, 1, 0) * m, ZVCoord(3, 2.25, 0) * m),
              0);
    EXPECT_EQ(conic->GetType(), ZVConic::Parabola);
    ExpectNear(World(*conic, 0.0), ZVCoord(-2, 1, 0) * m, 1e-7);
    ExpectNear(World(*conic, 1.0), ZVCoord(3, 2.25, 0) * m, 1e-7);
    for (double t : {0.2, 0.5, 0.8}) {
        ZVCoord p;
        conic->LocalEvaluate(false, false, 1, t, &p, nullptr, nullptr, nullptr);
        // The equation holds in local coordinates, so the call has also kept the conic's tilted
        // frame and not replaced it with one of its own.
        EXPECT_NEAR(p.y(), p.x() * p.x() / 4, 1e-9);
    }
    const g_array<double> before = conic->GetCoeffs();
    // Two equal points do not define a directrix.
    EXPECT_EQ(conic->SetParabolaFromFocus(ZVCoord(0, 1, 0), ZVCoord(1, 1, 0), ZVCoord(1, 1, 0), {}, {}), 29);
    // The focus (0, 1) lies on this directrix, y = 1, so no proper parabola exists.
    EXPECT_EQ(conic->SetParabolaFromFocus(ZVCoord(0, 1, 0), ZVCoord(-1, 1, 0), ZVCoord(1, 1, 0), {}, {}), 29);
    EXPECT_EQ(conic->GetCoeffs(), before);
}

namespace {

// A class built on the conic, as an extension module derives one: it reaches the construction steps.
class ConicExtension : public ZVConic {
public:
    using ZVConic::ConicLineInt;
    using ZVConic::NumPntForConSeg;
};

}  // namespace

// The conic's own construction members build, classify and read back what the entity stores, for
// creation commands and extension modules alike.
TEST(ZVConicMembers, BuildClassifyAndReadBackAnEllipse) {
    const ZVCoord centre(1, 2, 0);
    g_array<double> coeffs;
    ASSERT_EQ(ZVConic::GenEllipse(kConicPi / 6, 3, 1, centre, coeffs), 0);
    ASSERT_EQ(coeffs.size(), 15u);
    ZVCoord c, first, second;
    ZVConic::GetEllipse(coeffs, c, first, second);
    ExpectNear(c, centre, kConicTol);
    // This overload returns the ends of the axes as points, not as directions, so the radii are
    // their distances from the centre.
    EXPECT_NEAR(ZVMath::Distance(c, first, nullptr), 3, kConicTol);
    EXPECT_NEAR(ZVMath::Distance(c, second, nullptr), 1, kConicTol);
    double angle = 0, a = 0, b = 0;
    ZVConic::GetEllipse(coeffs, c, angle, a, b);
    EXPECT_NEAR(angle, kConicPi / 6, kConicTol);

    // Five points of it give its implicit equation back; normalised, it is an ellipse about the centre.
    ZVStore store;
    const ZVConic* ellipse = store.create<ZVConic>(nullptr, ZVEntityAttrib(), ZVConic::Ellipse, 0.0, 1.0, coeffs);
    ZVCoord p[5];
    // The steps stop at 0.8: t = 1 is the same point as t = 0 on a closed ellipse, and a repeated
    // point would leave too few to fix the conic.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ellipse->LocalEvaluate(false, false, 1, 0.2 * i, &p[i], nullptr, nullptr, nullptr), 0);
    g_array<double> implicit;
    ASSERT_EQ(ZVConic::GenConic5P(p[0], p[1], p[2], p[3], p[4], implicit), 0);
    ZVCoord found;
    double na = 0, nb = 0, nc = 0, turn = 0;
    EXPECT_EQ(ZVConic::NormalizeConic(implicit, found, turn, &na, &nb, &nc), ZVConic::Ellipse);
    ExpectNear(found, centre, 1e-7);

    // The line through the centre along the first axis meets it at the axis ends.
    ZVCoord x1, x2;
    // Returns the number of crossings, 2 for a line through the centre.
    EXPECT_EQ(ConicExtension::ConicLineInt(implicit, centre, first, x1, x2), 2);
    // Which crossing comes first is left open, so the nearer of the two is compared with the axis
    // end.
    EXPECT_NEAR(std::min(ZVMath::Distance(x1, first, nullptr), ZVMath::Distance(x2, first, nullptr)), 0, 1e-7);
    EXPECT_GT(ConicExtension::NumPntForConSeg(0, 0, 3, 0), 0);
}

TEST_F(ZVConicTest, AnArcUnderAStretchOrAProjectionIsReplacedByWhatItsImageIs) {
    ZVStore store;
    const ZVMatrix at = Scaling(1, 1, 1, ZVCoord(1, 2, 3));
    // Translation is in the last row, to suit row vectors. This matrix sends (x, y, z) to (5, y,
    // z), flattening onto the plane x = 5.
    const double alongX[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}};
    const double alongY[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const double flatten[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    struct Case {
        const char* what;
        ZVMatrix frame;
        double start, sweep;  // sweep 0: a full circle
        ZVMatrix m;
        ZVS::XFormType type;
        bool line;
        ZVCoord from, to;  // the line's ends
    };
    // The circle has centre (1, 2, 3) and radius 2 in the plane z = 3, so its image on x = 5 runs
    // over y from 0 to 4. The quarter arc goes from (3, 2, 3) to (1, 4, 3), so with y removed it
    // covers x from 3 down to 1, not the whole diameter.
    const Case cases[] = {
        {"circle seen edge-on: a diameter through the projected centre",
         at,
         0.3,
         0.0,
         ZVMatrix(alongX),
         ZVS::Project,
         true,
         {5, 4, 3},
         {5, 0, 3}},
        {"quarter arc seen edge-on: only the arc's own image",
         at,
         0.0,
         kConicPi / 2,
         ZVMatrix(alongY),
         ZVS::Project,
         true,
         {3, 0, 3},
         {1, 0, 3}},
        {"tilted circle flattened: an ellipse",
         TiltedFrame(),
         0.0,
         0.0,
         ZVMatrix(flatten),
         ZVS::Project,
         false,
         {},
         {}},
        {"circle stretched twice along x",
         at,
         0.3,
         0.0,
         Scaling(2, 1, 1, ZVCoord(-1, 0, 0)),
         ZVS::NonUniform,
         false,
         {},
         {}},
        {"tilted arc stretched", TiltedFrame(), 0.5, 2.0, Scaling(1, 2.5, 1), ZVS::NonUniform, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), c.frame, 2.0, c.start, c.sweep);
        const ZVCoord centre = arc->GetWorldCenter();
        std::vector<ZVCoord> images;
        for (int i = 0; i <= 8; ++i) images.push_back(World(*arc, i / 8.0) * c.m);
        std::vector<ZVCoord> before, after;
        ZVEntity* e = arc;
        // The first argument is passed by reference: on success e points to the new entity, while
        // arc still points to the original.
        ASSERT_EQ(ZVEntity::XForm(e, c.m, c.type, &before, &after), 0);
        ASSERT_NE(e, arc);
        // The arc itself is left as it was; each list has one point per end.
        ExpectNear(arc->GetWorldCenter(), centre, 1e-12);
        EXPECT_NEAR(arc->GetRadius(), 2.0, 1e-12);
        // A closed arc has one shared end and an open one has two.
        const std::size_t ends = arc->Closed() ? 1u : 2u;
        ASSERT_EQ(before.size(), ends);
        ASSERT_EQ(after.size(), ends);
        ExpectNear(before[0], World(*arc, 0.0), 1e-9);
        // The lists follow the arc's ends, not those of the replacement. The full circle starts at
        // angle 0.3, so its listed image lies inside the diameter and is not an end of the line.
        ExpectNear(after[0], World(*arc, 0.0) * c.m, 1e-9);
        if (c.line) {
            const ZVLine* line = ZVLine::downcast(e);
            ASSERT_NE(line, nullptr);
            ExpectNear(line->GetWorldStart(), c.from, 1e-9);
            ExpectNear(line->GetWorldEnd(), c.to, 1e-9);
        } else {
            const ZVConic* conic = ZVConic::downcast(e);
            ASSERT_NE(conic, nullptr);
            EXPECT_EQ(conic->GetType(), ZVConic::Ellipse);
            EXPECT_EQ(conic->Closed(), arc->Closed());
            for (const ZVCoord& p : images) EXPECT_LT(DistanceTo(*conic, p), 1e-7);
            // The last point is compared just for open arcs, where it is a real end that the new
            // conic must keep.
            if (!arc->Closed()) ExpectNear(World(*conic, 1.0), images.back(), 1e-7);
        }
    }
}

TEST_F(ZVConicTest, OnlyAnArcUnderAStretchOrAProjectionIsReplaced) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), TiltedFrame(), 2.0, 0.5, 2.0);
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    const ZVMatrix stretch = Scaling(2, 1, 1);
    // The matrix is an uneven stretch every time, so the refusal comes from the transform type
    // given and not from looking at the matrix.
    for (const ZVS::XFormType type : {ZVS::Rigid, ZVS::Scale, ZVS::Mirror}) {
        ZVEntity* e = arc;
        std::vector<ZVCoord> before;
        EXPECT_EQ(ZVEntity::XForm(e, stretch, type, &before, nullptr), 29);
        EXPECT_EQ(e, arc);
        // A refused call must not add to the caller's point list.
        EXPECT_TRUE(before.empty());
    }
    // A line stays a line under a stretch, so it needs no replacement and is refused with the same
    // code, as is a null entity below.
    ZVEntity* e = line;
    EXPECT_EQ(ZVEntity::XForm(e, stretch, ZVS::NonUniform, nullptr, nullptr), 29);
    EXPECT_EQ(e, line);
    e = nullptr;
    EXPECT_EQ(ZVEntity::XForm(e, stretch, ZVS::NonUniform, nullptr, nullptr), 29);
}

TEST_F(ZVConicTest, ACopyOfAnArcSeenEdgeOnIsALine) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), Scaling(1, 1, 1, ZVCoord(1, 2, 3)), 2.0, 0.0, 0.0);
    const double alongY[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ZVEntity* copy = nullptr;
    ASSERT_EQ(arc->XFormCopyEntity(ZVMatrix(alongY), ZVS::Project, copy, nullptr, nullptr), 0);
    const ZVLine* line = ZVLine::downcast(copy);
    ASSERT_NE(line, nullptr);
    // Seen edge-on, the circle of radius 2 becomes its diameter, from x = -1 to x = 3 at y = 0.
    // Length and midpoint are checked instead of the ends, so the line may run either way.
    EXPECT_NEAR((line->GetWorldEnd() - line->GetWorldStart()).Magnitude(), 4.0, 1e-9);
    ExpectNear((line->GetWorldEnd() + line->GetWorldStart()) * 0.5, ZVCoord(1, 0, 3), 1e-9);
    EXPECT_NEAR(arc->GetRadius(), 2.0, 1e-12);
}

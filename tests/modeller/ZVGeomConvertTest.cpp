/*
 * Checks the conversions between the program's coordinates and matrices and the modeller's points,
 * vectors, directions and transforms, in both directions. Most matrix tests build a matrix, turn
 * it into a transform, and compare the two by moving the same sample points through both, so
 * different stored forms may still count as equal. Mirrors and scales get tests of their own,
 * because they need a negative scale or a divisor besides the axes and the offset. Input that
 * gives no usable direction or frame must come back as error 29.
 */
#include "modeller/ZVGeomConvert.h"

#include <gtest/gtest.h>

#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <limits>
#include <vector>

#include "core/ZVMath.h"

namespace {
constexpr double kTol = 1e-12;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectNear(const gp_Pnt& got, const ZVCoord& want, double tol = kTol) {
    EXPECT_NEAR(got.X(), want.x(), tol);
    EXPECT_NEAR(got.Y(), want.y(), tol);
    EXPECT_NEAR(got.Z(), want.z(), tol);
}

// Our matrix and the modeller's transform must move every point alike.
void ExpectSameMapping(const ZVMatrix& m, const gp_Trsf& t) {
    // The origin and the three unit points fix an affine mapping completely; the fifth point, off
    // the axes, mixes all three rows and the offset.
    const ZVCoord samples[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5, -2, 3.25}};
    for (const ZVCoord& p : samples) {
        // Multiply changes the point it is given, so it works on a copy and p stays as the
        // modeller's input.
        ZVCoord mine = p;
        m.Multiply(mine);
        ExpectNear(ZVGeomConvert::ToPnt(p).Transformed(t), mine, 1e-9);
    }
}

// Builds a matrix straight from its stored values, which the Translate and Rotate calls would not
// let a test spoil. The count chooses the form: 3 values are an offset, 9 the three axes, 12 the
// axes and an offset, 16 four rows of four with the offset in the last row and the divisor at its
// end.
ZVMatrix Raw(std::vector<double> values) {
    ZVMatrix m;
    EXPECT_TRUE(m.SetStoredValues(values));
    return m;
}

// One matrix for each way a rigid mapping is put together here: nothing, offset, standard view,
// view with offset, free rotation with offset, and a view numbered above 6.
std::vector<ZVMatrix> RigidForms() {
    ZVMatrix offset, view, viewOffset, general, axo;
    offset.Translate(1, 2, 3);
    view.SetStandardView(6);
    viewOffset.SetStandardView(2);
    viewOffset.Translate(-4, 5, 0.5);
    general.Rotate(0.3, -1.1, 2.0);
    general.Translate(7, 8, 9);
    axo.SetStandardView(8);
    return {ZVMatrix(), offset, view, viewOffset, general, axo};
}
}  // namespace

TEST(ZVGeomConvert, CoordinatesCopyExactlyAndSnapOnTheWayBack) {
    const ZVCoord p(1.0 / 3, -2e-300, 7);
    const gp_Pnt pnt = ZVGeomConvert::ToPnt(p);
    EXPECT_EQ(pnt.X(), 1.0 / 3);
    EXPECT_EQ(ZVGeomConvert::ToVec(p).Z(), 7.0);
    // The x of 1e-17 must become exactly 0, not merely come near it.
    EXPECT_EQ(ZVGeomConvert::ToCoord(gp_Pnt(1e-17, 2, 3)), ZVCoord(0, 2, 3));
    EXPECT_EQ(ZVGeomConvert::ToCoord(gp_Vec(1e-17, 2, 3)).x(), 0.0);
    EXPECT_EQ(ZVGeomConvert::ToCoord(ZVGeomConvert::ToPnt(p)), p);
}

TEST(ZVGeomConvert, DirectionOfAZeroOrNonFiniteVectorIsRefused) {
    const auto dir = ZVGeomConvert::ToDir(ZVCoord(0, 3, 4));
    ASSERT_TRUE(dir.ok());
    // The length of (0, 3, 4) is 5, so y is 3 / 5.
    EXPECT_DOUBLE_EQ(dir->Y(), 0.6);
    EXPECT_EQ(ZVGeomConvert::ToCoord(*dir), ZVCoord(0, 0.6, 0.8));

    struct Case {
        const char* what;
        ZVCoord v;
    };
    // The second vector is not zero, but 1e-200 squared underflows to 0, so its computed length
    // is. Testing the components for zero would let it through.
    const Case cases[] = {{"zero", {0, 0, 0}},
                          {"underflowing length", {1e-200, 0, 0}},
                          {"not a number", {kNaN, 1, 0}},
                          {"infinite", {std::numeric_limits<double>::infinity(), 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refused = ZVGeomConvert::ToDir(c.v);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, 29);
    }
}

TEST(ZVGeomConvert, RigidMatricesRoundTripThroughTheModeller) {
    for (const ZVMatrix& m : RigidForms()) {
        SCOPED_TRACE(m.Count());
        const auto t = ZVGeomConvert::ToTrsf(m);
        ASSERT_TRUE(t.ok());
        EXPECT_FALSE(t->IsNegative());
        ExpectSameMapping(m, *t);
        const ZVMatrix back = ZVGeomConvert::ToMatrix(*t);
        // The isometric and axonometric views are never recognised: they come back as nine values.
        const bool isoOrAxo = m.Count() == 1 && m.StoredValues()[0] >= 7;
        // The count shows that the short form survives: view 6 comes back as one value and a plain
        // offset as three, while view 8 takes nine.
        EXPECT_EQ(back.Count(), isoOrAxo ? 9u : m.Count());
        ExpectSameMapping(back, *t);
    }
    // The form is checked apart from the mapping, since a transform can move points correctly and
    // still not be marked as an identity or a translation.
    EXPECT_EQ(ZVGeomConvert::ToTrsf(ZVMatrix())->Form(), gp_Identity);
    ZVMatrix offset;
    offset.Translate(1, 2, 3);
    EXPECT_EQ(ZVGeomConvert::ToTrsf(offset)->Form(), gp_Translation);
}

// Building z from x and y would turn a mirror into a rotation: a mirrored placement's edges would come
// out on the wrong side. The mirror must reach the modeller as a negative scale.
TEST(ZVGeomConvert, MirrorReachesTheModellerAsNegativeScale) {
    // Each set of axes has a negative determinant. The last takes (1, 2, 3) to (2, 1, 3) by the
    // swap, to (7, 1, 3) by the offset, and to (14, 2, 6) on division by 0.5.
    const ZVMatrix mirrors[] = {
        Raw({-1, 0, 0, 0, 1, 0, 0, 0, 1}), Raw({1, 0, 0, 0, 1, 0, 0, 0, -1, 2, 3, 4}),
        Raw({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 0.5}),  // swap of x and y, scaled by 2
    };
    for (const ZVMatrix& m : mirrors) {
        SCOPED_TRACE(m.Count());
        const auto t = ZVGeomConvert::ToTrsf(m);
        ASSERT_TRUE(t.ok());
        EXPECT_TRUE(t->IsNegative());
        ExpectSameMapping(m, *t);
        const ZVMatrix back = ZVGeomConvert::ToMatrix(*t);
        ExpectSameMapping(back, *t);
        // Compares the two matrices directly, without the modeller's transform between them.
        ZVCoord p(1, 2, 3), q(1, 2, 3);
        m.Multiply(p);
        back.Multiply(q);
        EXPECT_NEAR((p - q).Magnitude(), 0.0, 1e-12);
    }
    // The modeller's own plane mirror comes back as our mirror.
    gp_Trsf plane;
    // A gp_Ax2 mirrors in its plane, here z = 1, so z = 3 goes to 2 - 3 = -1. The gp_Ax1 overload
    // would make a half turn instead.
    plane.SetMirror(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)));
    const ZVMatrix back = ZVGeomConvert::ToMatrix(plane);
    EXPECT_TRUE(back.IsRigidTransform());
    ZVCoord p(1, 2, 3);
    back.Multiply(p);
    EXPECT_NEAR((p - ZVCoord(1, 2, -1)).Magnitude(), 0.0, kTol);
}

TEST(ZVGeomConvert, ScaleTravelsAsTheHomogeneousDivisor) {
    gp_Trsf scaled;
    // SetScale also sets the translation, from its centre, so the translation part has to be set
    // after it.
    scaled.SetScale(gp_Pnt(0, 0, 0), 2);
    scaled.SetTranslationPart(gp_Vec(2, 4, 6));
    const ZVMatrix m = ZVGeomConvert::ToMatrix(scaled);
    ASSERT_EQ(m.Count(), 16u);
    const auto v = m.StoredValues();
    // The offset is stored before division: 2, 4, 6 times 0.5 gives 1, 2, 3, and the divisor 0.5
    // is 1 / 2.
    EXPECT_EQ((std::vector<double>{v.begin() + 12, v.end()}), (std::vector<double>{1, 2, 3, 0.5}));
    const auto back = ZVGeomConvert::ToTrsf(m);
    ASSERT_TRUE(back.ok());
    ExpectNear(gp_Pnt(0, 0, 0).Transformed(*back), {2, 4, 6});
    EXPECT_DOUBLE_EQ(back->ScaleFactor(), 2.0);

    // A divisor within SPAresabs of 1 is not carried.
    ZVMatrix nearOne;
    nearOne.SetScale(1 + 1e-9);
    EXPECT_EQ(ZVGeomConvert::ToTrsf(nearOne)->ScaleFactor(), 1.0);
}

TEST(ZVGeomConvert, UnusableMatricesAreRefused) {
    struct Case {
        const char* what;
        ZVMatrix m;
    };
    // Three values alone are an offset, so the last case has sound axes and fails only by its
    // infinite x.
    const Case cases[] = {
        {"no x direction", Raw({0, 0, 0, 0, 1, 0, 0, 0, 1})},
        {"y along x", Raw({1, 0, 0, 2, 0, 0, 0, 0, 1})},
        {"not finite", Raw({kNaN, 0, 0, 0, 1, 0, 0, 0, 1})},
        {"zero divisor", Raw({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})},
        {"infinite offset", Raw({std::numeric_limits<double>::infinity(), 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = ZVGeomConvert::ToTrsf(c.m);
        ASSERT_FALSE(t.ok());
        EXPECT_EQ(t.error().code, 29);
    }
    // A flattening projection keeps its x and y axes, as a frame.
    EXPECT_TRUE(ZVGeomConvert::ToTrsf(Raw({1, 0, 0, 0, 1, 0, 0, 0, 0})).ok());
}

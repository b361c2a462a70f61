/*
 * Checks ZVMatrix, which stores a transform in as few values as will describe it, and shows that
 * the short forms act like the full ones. Points are row vectors: a product applies its left
 * operand first, and an offset follows the linear part. The tests build matrices with View, Raw,
 * Rigid12 or the member calls, send points through Multiply and Divide, and compare the images;
 * where the form itself matters they compare Stored or Count. Optimizing, inverting and cleaning
 * can each change the form, so the expected length is part of the result.
 */
#include "core/ZVMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/ZVMath.h"
#include "tests/support/ZVTestSupport.h"

namespace {
constexpr double kMatrixTol = 1e-12;
const double kMatrixNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Stored(const ZVMatrix& m) {
    return {m.StoredValues().begin(), m.StoredValues().end()};
}

// Lets a test pick the stored values itself, even a set that is no form at all, such as {1, 2}.
// The check is an EXPECT because ASSERT macros need a function that returns void.
ZVMatrix Raw(std::vector<double> values) {
    ZVMatrix m;
    EXPECT_TRUE(m.SetStoredValues(values));
    return m;
}

ZVMatrix View(int code) {
    ZVMatrix m;
    m.SetStandardView(code);
    return m;
}

// A rotation with an offset, as a general 12-value form.
ZVMatrix Rigid12() {
    ZVMatrix m;
    m.Rotate(0.3, 0.4, 0.5);
    m.Translate(1, -2, 3);
    return m;
}
}  // namespace

TEST(ZVMatrix, ConstructionOptimizesToTheShortestForm) {
    struct Case {
        const char* what;
        std::vector<double> in;
        std::vector<double> want;
    };
    const double n = 3e-7;  // noise below the view tolerance
    // The length tells the form: 0 values for identity, 1 for a view code, 3 for an offset, 4 for
    // code and offset, 9 and 12 for a linear part without and with offset, 16 for a full 4x4. The
    // affine 4x4 can shrink because its fourth column is 0, 0, 0, 1: its linear part is the front
    // view, code 2, and 7, 8, 9 remain as offset.
    const Case cases[] = {
        {"front view with noise", {1, n, 0, 0, n, 1, 0, -1, n}, {2}},
        {"identity and offset", {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 0}, {5, 0, 0}},
        {"identity and tiny offset", {1, 0, 0, 0, 1, 0, 0, 0, 1, 5e-11, 0, 0}, {}},
        {"right view and offset", {0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 2, 3}, {5, 1, 2, 3}},
        {"view and tiny offset", {0, 1, 0, 0, 0, 1, 1, 0, 0, 1e-11, 0, 0}, {5}},
        {"general with tiny offset",
         {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1, 1e-11, 0, 0},
         {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1}},
        {"one value holding 1", {1}, {}},
        {"offset of zero", {0, 0, 1e-11}, {}},
        {"view code 1 with zero offset", {1, 0, 0, 0}, {}},
        {"4x4 affine", {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 7, 8, 9, 1}, {2, 7, 8, 9}},
        {"4x4 with a divisor",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5}},
        {"isometric is never recognised",
         {ZVMatrix::adIsoValues.begin(), ZVMatrix::adIsoValues.end()},
         {ZVMatrix::adIsoValues.begin(), ZVMatrix::adIsoValues.end()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Stored(ZVMatrix(c.in.size(), c.in.data())), c.want);
    }
}

TEST(ZVMatrix, StandardViewsMapPointsAsTabled) {
    struct Case {
        int code;
        ZVCoord want;  // image of (1, 2, 3)
    };
    const Case cases[] = {
        {2, {1, -3, 2}}, {3, {-1, 3, 2}}, {4, {1, -2, -3}}, {5, {3, 1, 2}}, {6, {-3, -1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ZVMatrix::ViewName(c.code));
        const ZVMatrix m = View(c.code);
        ZVCoord p(1, 2, 3);
        m.Multiply(p);
        EXPECT_EQ(p, c.want);
        m.Divide(p);
        EXPECT_EQ(p, ZVCoord(1, 2, 3));
        // The view form agrees with its own 16-value expansion.
        double full[16];
        m.GetValues(full);
        ZVCoord q(1, 2, 3);
        Raw({full, full + 16}).Multiply(q);
        EXPECT_EQ(q, c.want);
    }
    ZVCoord iso(1, 0, 0);
    View(7).Multiply(iso);
    ExpectNear(iso, {ZVMatrix::Cos45, ZVMatrix::Sin45, 0}, kCoordTol);
    // The value is sqrt(2/3), the cosine of about 35.26 degrees as used in an isometric view, and
    // not the cosine of 35 degrees, 0.819.
    EXPECT_NEAR(ZVMatrix::Cos35, 0.816497, 1e-6);
    EXPECT_NEAR(ZVMatrix::adAxoValues[1], -0.8536, 1e-4);
    EXPECT_STREQ(ZVMatrix::ViewName(5), "Right");
    EXPECT_STREQ(ZVMatrix::ViewName(0), "");
    EXPECT_TRUE(View(1).IsIdentity());
}

TEST(ZVMatrix, FourByFourDividesByItsHomogeneousWeight) {
    const ZVMatrix m = Raw({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5});
    ZVCoord p(1, 2, 3);
    // The weight comes from the fourth column: 1*0 + 2*0 + 3*0 + 0.5 = 0.5, and dividing (1, 2, 3)
    // by it gives (2, 4, 6).
    m.Multiply(p);
    EXPECT_EQ(p, ZVCoord(2, 4, 6));
    EXPECT_EQ(m.GetScale(), 0.5);
    ZVCoord v(1, 2, 3);
    m.VectorMultiply(v);  // element 15 takes part in the weight of directions too
    EXPECT_EQ(v, ZVCoord(2, 4, 6));
    // A weight of exactly 0 is not divided by.
    const ZVMatrix flat = Raw({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    ZVCoord q(1, 2, 3);
    flat.Multiply(q);
    EXPECT_EQ(q, ZVCoord(1, 2, 3));
}

TEST(ZVMatrix, SetScaleStoresTheReciprocalInElement15) {
    ZVMatrix m;
    m.SetScale(1);
    EXPECT_TRUE(m.IsIdentity());
    m.SetScale(2);
    ASSERT_EQ(m.Count(), 16u);
    EXPECT_EQ(m.GetScale(), 0.5);
    ZVCoord p(1, 1, 1);
    m.Multiply(p);
    EXPECT_EQ(p, ZVCoord(2, 2, 2));
    m.SetScale(1);  // back to 1: optimised away
    EXPECT_TRUE(m.IsIdentity());

    ZVMatrix offset;
    offset.Translate(1, 2, 3);
    offset.SetScale(4);
    ZVCoord o;
    offset.Multiply(o);
    EXPECT_EQ(o, ZVCoord(4, 8, 12));  // the translation is divided by the weight as well
}

TEST(ZVMatrix, ViewsCombineInShortForms) {
    ZVMatrix front = View(2);
    // Front sends (x, y, z) to (x, -z, y), so twice gives (x, -y, -z), which is code 4. View 3 is
    // its own inverse, and front followed by view 5 matches no code, so that product needs nine
    // values.
    front *= View(2);
    EXPECT_EQ(Stored(front), std::vector<double>{4});

    ZVMatrix back = View(3);
    back *= View(3);
    EXPECT_TRUE(back.IsIdentity());

    ZVMatrix mixed = View(2);
    mixed *= View(5);
    EXPECT_EQ(mixed.Count(), 9u);
    ZVCoord p(1, 2, 3), q(1, 2, 3);
    mixed.Multiply(p);
    View(2).Multiply(q);
    View(5).Multiply(q);
    EXPECT_EQ(p, q);

    // View and offset: the offset travels through the second view, which adds its own.
    ZVMatrix a = View(2);
    a.Translate(1, 2, 3);
    ZVMatrix b = View(5);
    b.Translate(10, 0, 0);
    // Under a, (4, 5, 6) becomes (4, -6, 5) + (1, 2, 3) = (5, -4, 8); b turns that into (8, 5, -4)
    // + (10, 0, 0) = (18, 5, -4). The product's own offset is (3, 1, 2) + (10, 0, 0) = (13, 1, 2).
    ZVMatrix ab = a;
    ab *= b;
    ZVCoord r(4, 5, 6), s(4, 5, 6);
    ab.Multiply(r);
    a.Multiply(s);
    b.Multiply(s);
    EXPECT_EQ(r, s);
}

TEST(ZVMatrix, ProductAppliesLeftFirstForEveryPairOfForms) {
    ZVMatrix offset;
    offset.Translate(1, 2, 3);
    ZVMatrix viewOffset = View(6);
    viewOffset.Translate(-1, 0, 2);
    ZVMatrix scaled = Rigid12();
    scaled.SetScale(0.25);
    ZVMatrix nine;
    nine.Rotate(0.2, 0, 0.7);
    // Holds one matrix of each stored length from 0 to 16 values, plus view 8. Each serves as left
    // and as right operand, which makes 64 pairs.
    const ZVMatrix forms[] = {ZVMatrix(), View(2), offset, viewOffset, nine, Rigid12(), scaled, View(8)};
    const ZVCoord p(0.5, -1.5, 2.25);
    for (const ZVMatrix& a : forms) {
        for (const ZVMatrix& b : forms) {
            SCOPED_TRACE(testing::Message() << a.Count() << " *= " << b.Count());
            ZVMatrix ab = a;
            ab *= b;
            ZVCoord got = p, want = p;
            ab.Multiply(got);
            a.Multiply(want);
            b.Multiply(want);
            ExpectNear(got, want, 1e-12);

            ZVMatrix back = ab;
            // Dividing applies the inverse of b after the product, so b is undone and a remains.
            // The tolerance is looser because the inverse and the second product add rounding.
            back /= b;
            ZVCoord undone = p, once = p;
            back.Multiply(undone);
            a.Multiply(once);
            ExpectNear(undone, once, 1e-11);
        }
    }
}

TEST(ZVMatrix, RotateByQuarterTurnsGivesViewCodes) {
    ZVMatrix m;
    // The computed cosine of pi/2 is about 6e-17 and not 0, yet the result is the bare code 2,
    // since a view is recognised within a tolerance.
    m.Rotate(ZVMath::PI / 2, 0, 0);
    EXPECT_EQ(Stored(m), std::vector<double>{2});

    ZVMatrix z;
    z.Rotate(0, 0, ZVMath::PI / 2);
    ZVCoord p(1, 0, 0);
    z.Multiply(p);
    EXPECT_EQ(p, ZVCoord(0, 1, 0));

    ZVMatrix axis;
    // The axis has length 2 and has to be brought to unit length, or the turn would stretch
    // points.
    axis.Rotate(ZVMath::PI / 2, ZVCoord(0, 0, 2));  // counter-clockwise seen from the axis tip
    ZVCoord q(1, 0, 0);
    axis.Multiply(q);
    ExpectNear(q, {0, 1, 0}, kCoordTol);

    ZVMatrix none;
    none.Rotate(1.0, ZVCoord(0, 0, 0));
    EXPECT_TRUE(none.IsIdentity());

    ZVMatrix general;
    general.Rotate(0.3, ZVCoord(1, 1, 1));
    ZVCoord onAxis(2, 2, 2);
    general.Multiply(onAxis);
    ExpectNear(onAxis, {2, 2, 2}, kCoordTol);
}

TEST(ZVMatrix, RotateLocalActsBeforeTheCurrentTransform) {
    ZVMatrix m;
    m.Translate(10, 0, 0);
    m.RotateLocal(0, 0, ZVMath::PI / 2);
    ZVCoord p(1, 0, 0);
    m.Multiply(p);
    EXPECT_EQ(p, ZVCoord(10, 1, 0));  // turned about the local origin, then moved

    ZVMatrix world;
    world.Translate(10, 0, 0);
    world.Rotate(0, 0, ZVMath::PI / 2);
    ZVCoord q(1, 0, 0);
    world.Multiply(q);
    ExpectNear(q, {0, 11, 0}, kCoordTol);  // moved, then turned about the world origin
}

TEST(ZVMatrix, InvertOfViewFormsAndRigidTransforms) {
    ZVMatrix front = View(2);
    front.Invert();
    // The inverse sends (x, y, z) to (x, z, -y), which none of the codes 2 to 6 does, so it takes
    // nine values. For the same reason the inverse of view 5 with an offset takes twelve.
    EXPECT_EQ(Stored(front), (std::vector<double>{1, 0, 0, 0, 0, -1, 0, 1, 0}));
    ZVCoord p(1, 2, 3);
    front.Multiply(p);
    EXPECT_EQ(p, ZVCoord(1, 3, -2));

    ZVMatrix viewOffset = View(5);
    viewOffset.Translate(1, 2, 3);
    ZVMatrix inv = viewOffset;
    inv.Invert();
    EXPECT_EQ(inv.Count(), 12u);
    ZVCoord q(4, 5, 6);
    viewOffset.Multiply(q);
    inv.Multiply(q);
    EXPECT_EQ(q, ZVCoord(4, 5, 6));

    ZVMatrix offset;
    offset.Translate(1, 2, 3);
    offset.Invert();
    EXPECT_EQ(offset.GetOffset(), ZVCoord(-1, -2, -3));
}

TEST(ZVMatrix, DivideUndoesMultiplyForRigidTransforms) {
    ZVMatrix mirror = Raw({-1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6});
    ZVMatrix axo = View(8);
    axo.Translate(1, 1, 1);
    for (const ZVMatrix& m : {Rigid12(), mirror, axo, View(7)}) {
        SCOPED_TRACE(m.Count());
        ZVCoord p(0.25, -7, 3.5);
        m.Multiply(p);
        m.Divide(p);
        ExpectNear(p, {0.25, -7, 3.5}, 1e-12);
    }
}

// Transposition inverts only orthonormal linear parts; a scaled or sheared 3x3 needs the real inverse,
// or Divide no longer undoes Multiply.
TEST(ZVMatrix, InvertIsExactForNonOrthonormalLinearParts) {
    struct Case {
        const char* what;
        std::vector<double> values;
    };
    // For the test point the projective case has the weight 0.1 * 1.5 + 1 = 1.15, so the way back
    // needs the inverse of the whole 4x4 and not of its linear part alone.
    const Case cases[] = {
        {"non-uniform scale", {2, 0, 0, 0, 3, 0, 0, 0, 4}},
        {"shear with offset", {1, 0, 0, 0.5, 1, 0, 0, 0, 1, 1, 2, 3}},
        {"4x4 shear", {1, 0.2, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}},
        {"4x4 projective", {1, 0, 0, 0.1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVMatrix m = Raw(c.values);
        ZVCoord p(1.5, -2, 0.75);
        m.Multiply(p);
        m.Divide(p);
        ExpectNear(p, {1.5, -2, 0.75}, 1e-12);
        ZVCoord v(1, 1, 1);
        m.VectorMultiply(v);
        m.VectorDivide(v);
        // Directions are compared for the forms whose fourth stored value is 0, here the
        // non-uniform scale and the 4x4 shear. In the projective form the weight depends on the
        // direction itself.
        if (m.StoredValues()[3] == 0.0) ExpectNear(v, {1, 1, 1}, 1e-12);
    }
    // A singular matrix keeps the transposition rather than producing infinities.
    ZVMatrix flat = Raw({1, 0, 0, 0, 1, 0, 0, 0, 0});
    flat.Invert();
    EXPECT_EQ(Stored(flat), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(ZVMatrix, InvertOfAScaledRotationUsesTheUniformDivisor) {
    ZVMatrix m = Rigid12();
    // Element 15 becomes 1/3, so points come out three times as far from the origin, the
    // translation included. The inverse's translation has to fit its own divisor of 3, or the
    // round trip would not close.
    m.SetScale(3);
    ZVMatrix inv = m;
    inv.Invert();
    EXPECT_NEAR(inv.GetScale(), 3.0, kMatrixTol);  // 1 / (1/3)
    ZVCoord p(1, 2, 3);
    m.Multiply(p);
    inv.Multiply(p);
    ExpectNear(p, {1, 2, 3}, 1e-12);
}

TEST(ZVMatrix, TranslationsAddInWorldOrLocalAxes) {
    ZVMatrix m = View(2);
    m.Translate(1, 2, 3);
    EXPECT_EQ(Stored(m), (std::vector<double>{2, 1, 2, 3}));
    m.Translate(ZVCoord(1e-16, 0, 0));  // too short to count
    EXPECT_EQ(Stored(m), (std::vector<double>{2, 1, 2, 3}));

    ZVMatrix local = View(2);
    local.TranslateLocal(0, 0, 1);  // local z is world -y for the front view
    EXPECT_EQ(local.GetOffset(), ZVCoord(0, -1, 0));

    ZVMatrix to = Rigid12();
    // Sets where the local origin lands: the old offset (1, -2, 3) is replaced, not added to.
    to.TranslateTo(7, 8, 9);
    ZVCoord origin;
    to.Multiply(origin);
    ExpectNear(origin, {7, 8, 9}, kCoordTol);

    // In the 4x4 form the stored translation is divided by element 15 when applied.
    ZVMatrix scaled;
    scaled.SetScale(2);
    // To move points by 1 the stored value has to be 0.5, since 0.5 / 0.5 = 1.
    scaled.Translate(1, 0, 0);
    ZVCoord start;
    scaled.Multiply(start);
    EXPECT_EQ(start, ZVCoord(1, 0, 0));

    ZVMatrix nine = Raw({0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1});
    nine.Translate(1, 0, 0);
    EXPECT_EQ(nine.Count(), 12u);
    nine.RemoveTranslation();
    EXPECT_EQ(nine.Count(), 9u);
}

TEST(ZVMatrix, RigidTestAcceptsMirrorsAndRejectsStretch) {
    // Lengths and right angles decide, not the determinant, which is -1 here. A divisor of 2
    // counts as a stretch, and two values are no form.
    EXPECT_TRUE(Raw({-1, 0, 0, 0, 1, 0, 0, 0, 1}).IsRigidTransform());
    EXPECT_FALSE(Raw({1.001, 0, 0, 0, 1, 0, 0, 0, 1}).IsRigidTransform());
    EXPECT_TRUE(Rigid12().IsRigidTransform());
    EXPECT_FALSE(Raw({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}).IsRigidTransform());
    EXPECT_FALSE(Raw({1, 2}).IsRigidTransform());
}

TEST(ZVMatrix, PlaneMatrixFromNormalAndOrigin) {
    ZVMatrix m = View(3);
    // A zero normal gives -1 and resets the matrix to identity, so the view it held before is
    // lost.
    EXPECT_EQ(m.PlaneMatrix(ZVCoord(0, 0, 0), ZVCoord(1, 2, 3)), -1);
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(m.PlaneMatrix(ZVCoord(kMatrixNaN, 0, 1), ZVCoord()), -1);

    ASSERT_EQ(m.PlaneMatrix(ZVCoord(0, 0, 5), ZVCoord(1, 2, 3)), 0);
    EXPECT_EQ(Stored(m), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}));  // not optimised

    // The normal becomes the z axis. For a normal along world x the frame takes world y as its x
    // axis and world z as its y axis, as view 5 does.
    ASSERT_EQ(m.PlaneMatrix(ZVCoord(1, 0, 0), ZVCoord()), 0);
    const auto v = Stored(m);
    EXPECT_EQ((std::vector<double>{v.begin(), v.begin() + 6}), (std::vector<double>{0, 1, 0, 0, 0, 1}));
}

TEST(ZVMatrix, DamagedFormsAreLeftAlone) {
    ZVMatrix damaged = Raw({1, 2});
    ZVCoord p(1, 2, 3);
    damaged.Multiply(p);
    damaged.Divide(p);
    EXPECT_EQ(p, ZVCoord(1, 2, 3));
    damaged *= Rigid12();
    damaged.Invert();
    EXPECT_EQ(Stored(damaged), (std::vector<double>{1, 2}));
    ZVMatrix m = Rigid12();
    const auto before = Stored(m);
    m *= damaged;
    EXPECT_EQ(Stored(m), before);
}

TEST(ZVMatrix, HomogeneousPointsKeepTheirWeight) {
    ZVMatrix m = Rigid12();
    ZVCoor4D p(1, 2, 3, 0.5);
    ZVCoord plain(1, 2, 3);
    m.Multiply(p);
    m.Multiply(plain);
    EXPECT_EQ(p.w(), 0.5);
    ExpectNear({p.x(), p.y(), p.z()}, plain, kCoordTol);
    m.Divide(p);
    ExpectNear({p.x(), p.y(), p.z()}, {1, 2, 3}, kCoordTol);

    ZVMatrix scaled;
    scaled.SetScale(2);  // element 15 = 0.5 becomes part of the weight
    ZVCoor4D q(1, 2, 3, 1);
    scaled.Multiply(q);
    EXPECT_EQ(q.w(), 0.5);
    EXPECT_EQ(q.x(), 2.0);

    ZVMatrix offset;
    offset.Translate(1, 0, 0);
    // The weight takes no part in the translation: although it is 4 here, an offset of 1 moves x
    // from 1 to 2, not to 5.
    ZVCoor4D r(1, 2, 3, 4);
    r *= offset;
    EXPECT_EQ(r.x(), 2.0);
    EXPECT_EQ(r.w(), 4.0);
    r /= offset;
    EXPECT_EQ(r.x(), 1.0);
}

TEST(ZVMatrix, ArraysGiveTheSameResultsAsSinglePoints) {
    ZVMatrix viewOffset = View(4);
    viewOffset.Translate(1, 2, 3);
    for (const ZVMatrix& m : {ZVMatrix(), View(6), viewOffset, Rigid12()}) {
        SCOPED_TRACE(m.Count());
        std::vector<ZVCoord> pts = {{1, 2, 3}, {-4, 0.5, 1e-17}, {0, 0, 0}};
        std::vector<ZVCoord> one = pts;
        m.Multiply(std::span<ZVCoord>(pts));
        for (ZVCoord& p : one) m.Multiply(p);
        for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(pts[i], one[i]);
        m.Divide(std::span<ZVCoord>(pts));
        ExpectNear(pts[0], {1, 2, 3}, kCoordTol);
    }
}

TEST(ZVMatrix, CleanRepairsDamagedStoredValues) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> in;
        std::vector<double> want;
    };
    // The parts are repaired separately and the result is then shortened. In an offset, a value
    // that is not finite becomes 0 and one that is too large is cut to 1e8 with its sign kept. A
    // linear part holding such a value, 1e10 included, becomes identity while its offset stays. A
    // bad divisor becomes 1, a bad projective column becomes zeros, and a bad view code is
    // dropped.
    const Case cases[] = {
        {"identity untouched", {}, {}},
        {"good view kept", {5}, {5}},
        {"view code out of range", {9}, {}},
        {"view code not a number", {kMatrixNaN}, {}},
        {"offset repaired", {kMatrixNaN, 2e10, -3e10}, {0, 1e8, -1e8}},
        {"offset repaired to nothing", {kMatrixNaN, 0, 0}, {}},
        {"view and offset with bad code", {9, 1, 2, 3}, {1, 2, 3}},
        {"view and offset repaired", {3, inf, 2, 3}, {3, 0, 2, 3}},
        {"3x3 with absurd value", {2e10, 0, 0, 0, 1, 0, 0, 0, 1}, {}},
        {"3x3 at the limit", {1e10, 0, 0, 0, 1, 0, 0, 0, 1}, {}},
        {"3x3 fine", {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1}, {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1}},
        {"12 with bad linear part", {kMatrixNaN, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}, {1, 2, 3}},
        {"12 with bad translation", {0, 1, 0, 0, 0, 1, 1, 0, 0, kMatrixNaN, 0, 0}, {5}},
        {"16 with bad divisor", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, kMatrixNaN}, {4, 5, 6}},
        {"16 with bad projective column",
         {1, 0, 0, kMatrixNaN, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}},
        {"no form", {1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMatrix m = Raw(c.in);
        std::string report;
        m.OnCleanObject(report);
        EXPECT_EQ(Stored(m), c.want);
        // The report stays empty even after a repair, so a caller cannot tell from it that values
        // changed.
        EXPECT_TRUE(report.empty());
    }
}

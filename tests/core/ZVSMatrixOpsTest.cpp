// The module kit's transform arithmetic gives the model's own results: every stored form survives
// the trip through ZVMatrix, products and inverses transform points as applying the matrices one
// after the other does, and the results carry the value type's snapping.
#include "core/ZVSMatrixOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
// Applies only to transformed points; stored values are compared exactly, so a last-bit difference
// there fails a test.
constexpr double kOpsTol = 1e-12;
const double kPi = std::acos(-1.0);

// Copies the model's stored values into a vector so that they compare directly with what
// ZVSMatrix::StoredValues() gives.
std::vector<double> StoredOps(const ZVMatrix& m) {
    return {m.StoredValues().begin(), m.StoredValues().end()};
}

struct Form {
    const char* what;
    ZVMatrix matrix;
    // Set for the 4x4 form alone. The product test then leaves out its point checks, which hold
    // between affine transforms.
    bool projective = false;
};

// One matrix of every stored form the model keeps.
std::vector<Form> Forms() {
    std::vector<Form> forms;
    forms.push_back({"identity", ZVMatrix()});
    for (int code : {2, 5, 7}) {
        ZVMatrix view;
        view.SetStandardView(code);
        forms.push_back({code == 7 ? "isometric view" : "standard view", view});
    }
    ZVMatrix shift;
    shift.Translate(1, -2, 3);
    forms.push_back({"offset", shift});
    ZVMatrix viewShift;
    viewShift.SetStandardView(3);
    viewShift.Translate(4, 5, 6);
    forms.push_back({"view and offset", viewShift});
    ZVMatrix rotation;
    rotation.Rotate(0.3, 0.4, 0.5);
    forms.push_back({"rotation", rotation});
    // Works on a copy, because Translate changes the matrix in place and the plain rotation must
    // stay a form of its own.
    ZVMatrix rigid = rotation;
    rigid.Translate(7, -8, 9);
    forms.push_back({"rotation and offset", rigid});
    ZVMatrix scaled = rigid;
    scaled.SetScale(2.5);
    forms.push_back({"scaled", scaled});
    // Both the last row and the last column have non-zero entries beside the corner, so this
    // matrix is not affine whichever way the sixteen values are read, and no shorter form can hold
    // it.
    const double projective[16] = {1, 0, 0, 0.01, 0, 1, 0, 0, 0, 0, 1, 0.02, 3, 4, 5, 1};
    ZVMatrix full;
    full = projective;
    forms.push_back({"projective 4x4", full, true});
    return forms;
}

// The origin shows the offset alone; the other two have unequal coordinates, so swapped axes or a
// lost sign change the result.
const ZVCoord kSamples[] = {ZVCoord(0, 0, 0), ZVCoord(1, 2, 3), ZVCoord(-4.5, 0.25, 10)};

void ExpectNear(const ZVSCoord& got, const ZVCoord& want) {
    EXPECT_NEAR(got.x, want.x(), kOpsTol);
    EXPECT_NEAR(got.y, want.y(), kOpsTol);
    EXPECT_NEAR(got.z, want.z(), kOpsTol);
}

// The point is taken by value because Multiply overwrites its argument, and the shared samples
// must stay as they are.
ZVCoord Applied(const ZVMatrix& m, ZVCoord p) {
    m.Multiply(p);
    return p;
}

}  // namespace

TEST(ZVSMatrixOps, EveryStoredFormCrossesBothWaysUnchanged) {
    for (const Form& f : Forms()) {
        SCOPED_TRACE(f.what);
        const ZVSMatrix s = ZVSMatrixOps::FromMatrix(f.matrix);
        // Comparing the stored lists checks the form as well as the numbers: a view code that came
        // back as nine values would fail.
        EXPECT_EQ(s.StoredValues(), StoredOps(f.matrix));
        EXPECT_EQ(StoredOps(ZVSMatrixOps::ToMatrix(s)), StoredOps(f.matrix));
    }
}

TEST(ZVSMatrixOps, FullValuesOfAShortFormAreStoredInTheShortForm) {
    // storedCount is the length expected once the values are shortened. view is the code expected
    // from StandardView, with 1 for the identity and -1 for a matrix that is no standard view.
    struct Case {
        const char* what;
        ZVMatrix matrix;
        std::size_t storedCount;
        int view;
    };
    ZVMatrix top;
    top.SetStandardView(2);
    ZVMatrix rotation;
    rotation.Rotate(0.1, 0.2, 0.3);
    const Case cases[] = {
        {"identity", ZVMatrix(), 0, 1}, {"view 2", top, 1, 2}, {"rotation", rotation, 9, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double all[16];
        c.matrix.GetValues(all);
        ZVSMatrix s(all);  // sixteen values, stored as given
        EXPECT_EQ(s.StoredValues().size(), 16u);
        // Asked while s still holds sixteen values, so the view has to be recognised from the
        // numbers and not from a stored code.
        EXPECT_EQ(ZVSMatrixOps::StandardView(s), c.view);
        ZVSMatrix set;
        // SetValues shortens at once what the constructor keeps whole: the sixteen numbers of view
        // 2 end up as one stored value.
        ASSERT_TRUE(ZVSMatrixOps::SetValues(set, 16, all));
        EXPECT_EQ(set.StoredValues().size(), c.storedCount);
        ZVSMatrixOps::Optimize(s);
        EXPECT_EQ(s.StoredValues(), set.StoredValues());
    }
    ZVSMatrix kept;
    kept.SetStandardView(4);
    const double many[17] = {};
    // Too many values, or a count with no array, is refused and the earlier view 4 stays. A count
    // of zero needs no array and resets to the empty form, which is the identity.
    EXPECT_FALSE(ZVSMatrixOps::SetValues(kept, 17, many));
    EXPECT_FALSE(ZVSMatrixOps::SetValues(kept, 3, nullptr));
    EXPECT_EQ(kept.StoredValues(), std::vector<double>{4});
    EXPECT_TRUE(ZVSMatrixOps::SetValues(kept, 0, nullptr));
    EXPECT_TRUE(kept.StoredValues().empty());
}

// The product is the model's product; between affine transforms it applies the first, then the
// second, and the quotient undoes the second.
TEST(ZVSMatrixOps, ProductAndQuotientTransformAsTheMatricesOneAfterTheOther) {
    const std::vector<Form> forms = Forms();
    for (const Form& a : forms)
        for (const Form& b : forms) {
            SCOPED_TRACE(std::string(a.what) + " then " + b.what);
            ZVSMatrix product = ZVSMatrixOps::FromMatrix(a.matrix);
            product *= ZVSMatrixOps::FromMatrix(b.matrix);
            // Starts from the finished product, so dividing by b must leave the effect of a alone.
            ZVSMatrix quotient = product;
            quotient /= ZVSMatrixOps::FromMatrix(b.matrix);
            ZVMatrix modelProduct = a.matrix;
            modelProduct *= b.matrix;
            ZVMatrix modelQuotient = modelProduct;
            modelQuotient /= b.matrix;
            // Exact equality for every pair, the projective ones included, since these checks come
            // before the skip below.
            EXPECT_EQ(product.StoredValues(), StoredOps(modelProduct));
            EXPECT_EQ(quotient.StoredValues(), StoredOps(modelQuotient));
            if (a.projective || b.projective) continue;
            for (const ZVCoord& p : kSamples) {
                // With the offset form as both a and b, (1, 2, 3) goes to (2, 0, 6) and then to
                // (3, -2, 9); the quotient must stop at (2, 0, 6).
                ExpectNear(product * ZVSMatrixOps::FromCoord(p), Applied(b.matrix, Applied(a.matrix, p)));
                ExpectNear(quotient * ZVSMatrixOps::FromCoord(p), Applied(a.matrix, p));
            }
        }
}

TEST(ZVSMatrixOps, InverseAndDivideTakePointsBack) {
    for (const Form& f : Forms()) {
        SCOPED_TRACE(f.what);
        const ZVSMatrix m = ZVSMatrixOps::FromMatrix(f.matrix);
        ZVSMatrix inverse = m;
        ZVSMatrixOps::Invert(inverse);
        ZVMatrix modelInverse = f.matrix;
        modelInverse.Invert();
        EXPECT_EQ(inverse.StoredValues(), StoredOps(modelInverse));
        for (const ZVCoord& p : kSamples) {
            // The transformed point is taken back in three ways that must agree: the division
            // operator, the inverse matrix and the in-place Divide. The projective form takes part
            // here too.
            const ZVSCoord world = m * ZVSMatrixOps::FromCoord(p);
            ExpectNear(world / m, p);
            ExpectNear(inverse * world, p);
            ZVSCoord inPlace = world;
            ZVSMatrixOps::Divide(m, inPlace);
            ExpectNear(inPlace, p);
        }
    }
}

TEST(ZVSMatrixOps, DirectionsIgnoreTheOffsetAndComeBack) {
    ZVMatrix rigid;
    rigid.Rotate(kPi / 2, ZVCoord(0, 0, 1));
    rigid.Translate(10, 20, 30);
    const ZVSMatrix m = ZVSMatrixOps::FromMatrix(rigid);
    ZVSCoord v(1, 0, 0);
    ZVSMatrixOps::VectorMultiply(m, v);
    ZVCoord want(1, 0, 0);
    rigid.VectorMultiply(want);
    ExpectNear(v, want);
    // The absolute value leaves the sense of rotation open; the comparison with the model's own
    // result above settles the sign.
    EXPECT_NEAR(std::fabs(v.y), 1.0, kOpsTol);
    // cos(pi/2) is about 6e-17: the value type stores it as exactly 0.
    EXPECT_EQ(v.x, 0.0);
    ZVSMatrixOps::VectorDivide(m, v);
    ExpectNear(v, ZVCoord(1, 0, 0));

    // The same numbers taken as a point do pick up the offset: the rotation brings x to 0 and the
    // translation adds 10.
    ZVSCoord p(1, 0, 0);
    ZVSMatrixOps::Multiply(m, p);
    EXPECT_EQ(p.x, 10.0);
}

TEST(ZVSMatrixOps, PointsCrossWithoutSnappingAndRigidnessAndScaleFollowTheModel) {
    ZVCoord tiny;
    // Set one by one, so that values this close to zero reach FromCoord as they are.
    tiny.x(1e-17);
    tiny.y(2);
    tiny.z(-3e-17);
    const ZVSCoord s = ZVSMatrixOps::FromCoord(tiny);
    EXPECT_EQ(s.x, 1e-17);
    EXPECT_EQ(s.z, -3e-17);
    const ZVCoord back = ZVSMatrixOps::ToCoord(s);
    EXPECT_EQ(back.x(), 1e-17);
    EXPECT_EQ(back.y(), 2.0);

    for (const Form& f : Forms()) {
        SCOPED_TRACE(f.what);
        const ZVSMatrix m = ZVSMatrixOps::FromMatrix(f.matrix);
        EXPECT_EQ(ZVSMatrixOps::IsRigidTransform(m), f.matrix.IsRigidTransform());
        EXPECT_EQ(ZVSMatrixOps::GetScale(m), f.matrix.GetScale());
    }
}

// A stored form no matrix has (five values) is left alone by every operation.
TEST(ZVSMatrixOps, ADamagedStoredFormIsLeftAlone) {
    ZVSMatrix damaged;
    // SetStoredValues accepts the odd count, so it is the operations below that have to recognise
    // it and do nothing.
    ASSERT_TRUE(damaged.SetStoredValues({1, 2, 3, 4, 5}));
    ZVSMatrix m = damaged;
    ZVSMatrixOps::Invert(m);
    m *= ZVSMatrix();
    ZVSMatrixOps::Optimize(m);
    EXPECT_EQ(m.StoredValues(), damaged.StoredValues());
    // Multiplying a point by the damaged matrix hands the point back unchanged, as the identity
    // would.
    const ZVSCoord p = m * ZVSCoord(1, 2, 3);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.z, 3.0);
}

// The transform lists of the transform commands: where each copy takes sample points, and the
// input each builder refuses.
#include "xform/ZVXFormMatrices.h"

#include "core/ZVMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace M = ZVXFormMatrices;
const double kMatricesPi = std::acos(-1.0);

// Multiply changes its argument in place, so the point is taken by value and the caller's sample
// stays as it was.
ZVCoord Apply(const ZVMatrix& m, ZVCoord p) {
    m.Multiply(p);
    return p;
}

// Compares by distance, since sines and cosines leave rounding errors. A NaN coordinate fails too,
// because NaN is never less than the bound.
void ExpectNearMatrix(const ZVCoord& got, const ZVCoord& want) {
    EXPECT_LT((got - want).Magnitude(), 1e-9)
        << "(" << got.x() << ", " << got.y() << ", " << got.z() << ") want (" << want.x() << ", " << want.y()
        << ", " << want.z() << ")";
}

// Uses EXPECT because the fatal ASSERT macros only compile in functions that return void.
ZVMatrix Frame(const ZVCoord& p0, const ZVCoord& p1) {
    ZVMatrix f;
    EXPECT_EQ(M::AxisFrame(p0, p1, f), 0u);
    return f;
}

// Builds a table of transform lists first, then checks them all in one loop. The builders write
// into the same l without clearing it, so the size check also catches a builder that appends to
// old contents.
TEST(XFormMatrices, EachCopyTakesThePointsWhereTheCommandSays) {
    struct Sample {
        int copy;  // 1-based
        ZVCoord from, to;
    };
    struct Case {
        const char* what;
        std::vector<ZVMatrix> list;
        std::size_t size;
        std::vector<Sample> samples;
    };
    std::vector<Case> cases;
    // The list is taken by value: the case keeps its own copy while l goes on to the next builder.
    auto add = [&](const char* what, std::vector<ZVMatrix> list, std::size_t size,
                   std::vector<Sample> samples) {
        cases.push_back({what, std::move(list), size, std::move(samples)});
    };
    std::vector<ZVMatrix> l;
    ASSERT_EQ(M::Translate({1, 2, 3}, 2, l), 0u);
    add("translate twice", l, 2, {{2, {0, 0, 0}, {2, 4, 6}}});
    const ZVMatrix vertical = Frame({0, 0, 0}, {0, 0, 3});
    // Each copy is a pure shift by the way (5, 0, 0) travels. The first quarter moves it by (-5,
    // 5, 0), so (6, 1, 0) lands on (1, 6, 0); a rotation would give (-1, 6, 0).
    ASSERT_EQ(M::ArcPath(vertical, {5, 0, 0}, kMatricesPi / 2, 4, l), 0u);
    add("circular path, 4 x 90: quarter positions, orientation kept", l, 4,
        {{1, {5, 0, 0}, {0, 5, 0}},
         {1, {6, 1, 0}, {1, 6, 0}},
         {3, {5, 0, 0}, {0, -5, 0}},
         {4, {5, 0, 0}, {5, 0, 0}}});
    ASSERT_EQ(M::Rotate(Frame({1, 1, 0}, {1, 1, 1}), 2 * kMatricesPi / 3, 3, l), 0u);
    add("rotate 3 x 120 about (1, 1): the last on its source", l, 3,
        {{3, {4, 1, 2}, {4, 1, 2}},
         {1, {2, 1, 0}, {1 + std::cos(2 * kMatricesPi / 3), 1 + std::sin(2 * kMatricesPi / 3), 0}}});
    // The pitch is the rise of a full turn, so each 90 degree step climbs 10 / 4 = 2.5.
    ASSERT_EQ(M::Helix(vertical, kMatricesPi / 2, 10, 4, l), 0u);
    add("helix 4 x 90, pitch 10", l, 4,
        {{1, {1, 0, 0}, {0, 1, 2.5}}, {2, {1, 0, 0}, {-1, 0, 5}}, {4, {1, 0, 0}, {1, 0, 10}}});
    ZVMatrix frame, mirror;
    EXPECT_EQ(M::MirrorLine({0, 0, 0}, {1, 0, 0}, ZVMatrix(), frame), 0u);
    EXPECT_EQ(M::Mirror(frame, mirror), 0u);
    add("mirror in a line along X: Y to -Y, Z kept", {mirror}, 1, {{1, {2, 3, 4}, {2, -3, 4}}});
    // Factors compound from copy to copy: the X offset from the base point goes 1, 2, 4, giving x
    // = 3 and then 5.
    ASSERT_EQ(M::ScaleAxes({1, 0, 0}, {2, 1, 1}, 2, l), 0u);
    add("per axis (2, 1, 1) twice about (1, 0, 0)", l, 2,
        {{1, {2, 1, 1}, {3, 1, 1}}, {2, {2, 1, 1}, {5, 1, 1}}});
    ASSERT_EQ(M::Scale({1, 1, 1}, 2, 2, l), 0u);
    add("one factor", l, 2, {{2, {2, 1, 1}, {5, 1, 1}}});
    // The direction is not of unit length and must not add to the factor. (1, -1, 5) is
    // perpendicular to it and stays put.
    ASSERT_EQ(M::ScaleAlong({0, 0, 0}, {1, 1, 0}, 3, 1, l), 0u);
    add("along a slanted direction", l, 1, {{1, {1, 1, 0}, {3, 3, 0}}, {1, {1, -1, 5}, {1, -1, 5}}});
    ZVMatrix plane, along, slanted;
    plane.Translate(ZVCoord(3, 4, 5));
    EXPECT_EQ(M::Project(plane, nullptr, along), 0u);
    const ZVCoord d(1, 0, 1);
    // From z = 7 down to the plane at z = 5 takes -2 times d, which also shifts x by -2.
    EXPECT_EQ(M::Project(plane, &d, slanted), 0u);
    add("project along the normal", {along}, 1, {{1, {1, 2, 9}, {1, 2, 5}}});
    add("project along a direction", {slanted}, 1, {{1, {0, 0, 7}, {-2, 0, 5}}});
    // One pair gives only the shift T1 - F1 = (1, 3, 0), applied twice for the second copy.
    ASSERT_EQ(M::Reposition({{1, 0, 0}}, {{2, 3, 0}}, ZVMatrix(), 2, l), 0u);
    add("reposition by one pair", l, 2, {{2, {0, 0, 0}, {2, 6, 0}}});
    ASSERT_EQ(M::Reposition({{1, 0, 0}, {2, 0, 0}}, {{5, 5, 0}, {5, 6, 0}}, ZVMatrix(), 1, l), 0u);
    add("reposition by two pairs: turned about F1, moved by T1 - F1", l, 1,
        {{1, {1, 0, 0}, {5, 5, 0}}, {1, {2, 0, 0}, {5, 6, 0}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must stop the test on a wrong size, as the samples index into the list below.
        ASSERT_EQ(c.list.size(), c.size);
        for (const Sample& s : c.samples)
            ExpectNearMatrix(Apply(c.list[static_cast<std::size_t>(s.copy - 1)], s.from), s.to);
    }
    // The axis frame's Z runs from the first axis point to the second.
    const ZVMatrix slant = Frame({1, 2, 3}, {2, 4, 5});
    // The axis vector (1, 2, 2) has length 3, so three units along the frame's Z reach the second
    // point exactly.
    ExpectNearMatrix(Apply(slant, {0, 0, 3}), {2, 4, 5});
}

TEST(XFormMatrices, InputThatIsNoTransformIsRefusedWithItsMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<ZVMatrix> l;
    ZVMatrix m;
    const ZVCoord inPlane(1, 1, 0), zero(0, 0, 0);
    EXPECT_EQ(M::AxisFrame({1, 1, 1}, {1, 1, 1}, m), M::kSameAxisPoints);
    EXPECT_EQ(M::Project(ZVMatrix(), &inPlane, m), M::kDirectionInPlane);
    EXPECT_EQ(M::Project(ZVMatrix(), &zero, m), M::kBadValue);
    EXPECT_EQ(M::ScaleAxes({0, 0, 0}, {2, 0, 1}, 1, l), M::kZeroAxisFactor);
    // A factor this close to zero is refused like zero itself, though it is positive.
    EXPECT_EQ(M::Scale({0, 0, 0}, 1e-9, 1, l), M::kBadValue);
    EXPECT_EQ(M::Scale({0, 0, 0}, -2, 1, l), M::kBadValue);
    EXPECT_EQ(M::ScaleAlong({0, 0, 0}, {1, 0, 0}, 0, 1, l), M::kBadValue);
    EXPECT_EQ(M::Translate({nan, 0, 0}, 1, l), M::kBadValue);
    EXPECT_EQ(M::Translate({1, 0, 0}, 0, l), M::kBadValue);
    EXPECT_EQ(M::Rotate(ZVMatrix(), nan, 1, l), M::kBadValue);
    EXPECT_EQ(M::MirrorLine({1, 0, 0}, {1, 0, 0}, ZVMatrix(), m), M::kSameAxisPoints);
}

}  // namespace

// Cutting slabs and the common of a body with one: what is kept, and which faces of the result lie on
// the cutting plane, a joint or a break line.
#include "modeller/geometry/ZVModellerSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/bodies/ZVModellerMassProps.h"
#include "modeller/bodies/ZVModellerPrimitives.h"

namespace {

using Mark = ZVModellerSection::Mark;
// Serves both as a depth that must be limited and as a coordinate that must be refused.
constexpr double kSectionNaN = std::numeric_limits<double>::quiet_NaN();

// A square outline in the plane x = 5 spanning y and z from -1 to `top`, its second edge (at y = top)
// a joint and its fourth (at y = -1) a break line.
ZVModellerSection::Slab SlabAtFive(double top, double depth = 100.0) {
    // In z the outline runs from -1 to 11, past the 0 to 10 of the test boxes, so the edges at z =
    // -1 and z = 11 do not cut them. Only the plane x = 5 and the edge at y = `top` can.
    const std::vector<ZVCoord> points = {ZVCoord(5, -1, -1), ZVCoord(5, top, -1), ZVCoord(5, top, 11),
                                         ZVCoord(5, -1, 11)};
    // The marks run parallel to the edges: mark i belongs to the edge from point i to the next
    // point, and the last edge runs back to the first point.
    auto slab = ZVModellerSection::MakeSlab(points, {Mark::kNone, Mark::kJoint, Mark::kNone, Mark::kBreak},
                                            ZVCoord(1, 0, 0), depth);
    EXPECT_TRUE(slab.ok()) << slab.outcome().ReportText();
    return slab.value();
}

double Volume(const ZVModellerShape& body) {
    // A cut that leaves nothing has no faces to measure, so it counts as volume 0 here instead of
    // going to the mass properties.
    if (ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kFace) == 0) return 0.0;
    auto props = ZVModellerMassProps::VolumeProperties(body, ZVCoord(0, 0, 0), ZVCoord(0, 0, 1), 1e-6);
    EXPECT_TRUE(props.ok()) << props.outcome().ReportText();
    return props->volume;
}

std::size_t CountMarks(const std::vector<Mark>& marks, Mark mark) {
    return static_cast<std::size_t>(std::count(marks.begin(), marks.end(), mark));
}

TEST(ZVModellerSection, TheSlabKeepsWhatLiesOnItsNormalSideAndMarksTheCutAndJointFaces) {
    struct Case {
        double cornerX, top;
        double volume;
        std::size_t cutFaces, joints;
    };
    // The box spans 10 in each direction from its corner. Corner 0 cut at x = 5 leaves 5 x 10 x 10
    // = 500, and with the side at y = 6 it leaves 5 x 6 x 10 = 300. Corner 20 lies at x = 20 to
    // 30, inside the depth of 100, and corner -20 ends at x = -10, short of the plane.
    const Case cases[] = {
        {0, 20, 500, 1, 0},    // cut through: the face at x = 5 is on the cutting plane
        {0, 6, 300, 1, 1},     // the joint side at y = 6 passes through the box too
        {20, 20, 1000, 0, 0},  // wholly on the normal side: whole, nothing on the plane
        {-20, 20, 0, 0, 0},    // wholly behind: nothing
    };
    for (const Case& c : cases) {
        auto box = ZVModellerPrimitives::Box(ZVCoord(c.cornerX, 0, 0), 10, 10, 10);
        ASSERT_TRUE(box.ok());
        auto cut = ZVModellerSection::Intersect(*box, SlabAtFive(c.top));
        ASSERT_TRUE(cut.ok()) << cut.outcome().ReportText();
        const ZVModellerShape& result = cut->change.body;
        EXPECT_NEAR(Volume(result), c.volume, 1e-6) << c.cornerX << " " << c.top;
        // The marks must match the faces of the result one for one, since the loop below finds a
        // face's mark by its key. The empty result has to give an empty list.
        EXPECT_EQ(cut->faceMarks.size(),
                  static_cast<std::size_t>(ZVModellerBodyKeys::Count(result, ZVSubShapeKind::kFace)));
        EXPECT_EQ(CountMarks(cut->faceMarks, Mark::kCutFace), c.cutFaces) << c.cornerX << " " << c.top;
        EXPECT_EQ(CountMarks(cut->faceMarks, Mark::kJoint), c.joints) << c.cornerX << " " << c.top;
        // The break side lies at y = -1, outside the boxes, which start at y = 0, so it leaves no
        // face on the result.
        EXPECT_EQ(CountMarks(cut->faceMarks, Mark::kBreak), 0u);
        // Face keys start at 1 and the vector at 0, hence key - 1.
        for (int key = 1; key <= static_cast<int>(cut->faceMarks.size()); ++key)
            if (cut->faceMarks[key - 1] == Mark::kCutFace) {
                // The cut face spans 10 in z and either the full 10 in y (100) or the 6 up to the
                // joint (60).
                EXPECT_NEAR(ZVModellerBodyKeys::Size(result, ZVSubShapeKind::kFace, key),
                            c.top == 6 ? 60 : 100, 1e-6);
            }
    }
    // The box is left as it was.
    auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
    // Intersect is given the body itself, so its volume is measured again afterwards: 1000 shows
    // that the cut went into a new body.
    ASSERT_TRUE(ZVModellerSection::Intersect(*box, SlabAtFive(20)).ok());
    EXPECT_NEAR(Volume(*box), 1000, 1e-6);
}

TEST(ZVModellerSection, TheSlabsSidesCarryTheirEdgesMarks) {
    const ZVModellerSection::Slab slab = SlabAtFive(6);
    // Four sides for the four outline edges plus the two ends of the slab. Both ends carry the cut
    // mark, one side is the joint and one the break, and the two remaining sides have no mark.
    ASSERT_EQ(slab.faceMarks.size(), 6u);
    EXPECT_EQ(CountMarks(slab.faceMarks, Mark::kCutFace), 2u);
    EXPECT_EQ(CountMarks(slab.faceMarks, Mark::kJoint), 1u);
    EXPECT_EQ(CountMarks(slab.faceMarks, Mark::kBreak), 1u);
    // Depths beyond the limit, and a depth that is not a number, stop at it.
    for (const double depth : {1e9, kSectionNaN}) {
        // The normal is +x and the outline lies at x = 5, so the far end of the slab shows the
        // depth in use: 5 + kMaxDepth.
        auto box = ZVModellerMassProps::BodyBox(SlabAtFive(6, depth).body);
        ASSERT_TRUE(box.ok());
        EXPECT_NEAR(box->high.x(), 5 + ZVModellerSection::kMaxDepth, 1e-3) << depth;
    }
}

TEST(ZVModellerSection, BadOutlinesAndNormalsAreRefused) {
    const std::vector<ZVCoord> square = {ZVCoord(5, 0, 0), ZVCoord(5, 1, 0), ZVCoord(5, 1, 1),
                                         ZVCoord(5, 0, 1)};
    const std::vector<Mark> four(4, Mark::kNone);
    struct Case {
        std::vector<ZVCoord> points;
        std::vector<Mark> marks;
        ZVCoord normal;
        double depth;
        int code;
    };
    // Each row spoils one input: too few points, one mark for four edges, a repeated point, a NaN
    // coordinate, a zero normal, a zero depth, a normal lying in the plane x = 5, and a corner
    // moved to x = 6. The code tells the kinds of fault apart.
    const Case cases[] = {
        {{ZVCoord(5, 0, 0), ZVCoord(5, 1, 0)},
         {Mark::kNone, Mark::kNone},
         ZVCoord(1, 0, 0),
         1,
         ZVModellerOutcome::kDegenerate},
        {square, {Mark::kNone}, ZVCoord(1, 0, 0), 1, ZVModellerOutcome::kDegenerate},
        {{ZVCoord(5, 0, 0), ZVCoord(5, 0, 0), ZVCoord(5, 1, 1), ZVCoord(5, 0, 1)},
         four,
         ZVCoord(1, 0, 0),
         1,
         ZVModellerOutcome::kDegenerate},
        {{ZVCoord(kSectionNaN, 0, 0), ZVCoord(5, 1, 0), ZVCoord(5, 1, 1), ZVCoord(5, 0, 1)},
         four,
         ZVCoord(1, 0, 0),
         1,
         ZVModellerOutcome::kNotFinite},
        {square, four, ZVCoord(0, 0, 0), 1, ZVModellerOutcome::kDegenerate},
        {square, four, ZVCoord(1, 0, 0), 0, ZVModellerOutcome::kDegenerate},
        {square, four, ZVCoord(0, 1, 0), 1, ZVModellerOutcome::kInPlane},
        {{ZVCoord(5, 0, 0), ZVCoord(5, 1, 0), ZVCoord(6, 1, 1), ZVCoord(5, 0, 1)},
         four,
         ZVCoord(1, 0, 0),
         1,
         ZVModellerOutcome::kNotPlanar},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto slab = ZVModellerSection::MakeSlab(c.points, c.marks, c.normal, c.depth);
        ASSERT_FALSE(slab.ok()) << i;
        EXPECT_EQ(slab.outcome().ErrorNumber(), c.code) << i << ": " << slab.outcome().ReportText();
    }
    // A null body is refused by Intersect itself, even though the slab is a good one.
    EXPECT_EQ(ZVModellerSection::Intersect(ZVModellerShape(), SlabAtFive(6)).outcome().ErrorNumber(),
              ZVModellerOutcome::kWrongShape);
}

}  // namespace

namespace {

TEST(ZVModellerSection, BoxesAreTakenInTheFrameGiven) {
    auto a = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
    auto b = ZVModellerPrimitives::Box(ZVCoord(20, 0, 0), 1, 1, 1);
    ASSERT_TRUE(a.ok() && b.ok());
    // The cosine and sine of 45 degrees, about 0.7071, which keeps the turned axes at unit length.
    const double r = std::sqrt(0.5);
    struct Case {
        std::vector<ZVModellerShape> bodies;
        ZVCoord origin, x, y, low, high;
    };
    // The limits are coordinates along the frame's axes, measured from its origin. With the origin
    // at x = 5, the box from 0 to 10 runs from -5 to 5. Under the eighth turn the corner (10, 10)
    // lands at 20r = 14.14 along x, while (10, 0) and (0, 10) give -7.07 and 7.07 along y. In the
    // last row the null body is passed over and the second box, from 20 to 21, sets the high x.
    const Case cases[] = {
        {{*a}, ZVCoord(5, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), ZVCoord(-5, 0, 0), ZVCoord(5, 10, 10)},
        // Turned a quarter about z the frame's x runs along the world's y.
        {{*a}, ZVCoord(0, 0, 0), ZVCoord(0, 1, 0), ZVCoord(-1, 0, 0), ZVCoord(0, -10, 0), ZVCoord(10, 0, 10)},
        // An eighth: the box's diagonal lies along x.
        {{*a},
         ZVCoord(0, 0, 0),
         ZVCoord(r, r, 0),
         ZVCoord(-r, r, 0),
         ZVCoord(0, -10 * r, 0),
         ZVCoord(20 * r, 10 * r, 10)},
        // Two bodies and a null one.
        {{*a, ZVModellerShape(), *b},
         ZVCoord(0, 0, 0),
         ZVCoord(1, 0, 0),
         ZVCoord(0, 1, 0),
         ZVCoord(0, 0, 0),
         ZVCoord(21, 10, 10)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto box = ZVModellerSection::BoxInFrame(c.bodies, c.origin, c.x, c.y);
        ASSERT_TRUE(box.ok()) << i << ": " << box.outcome().ReportText();
        // Both corners are compared by distance, which allows for the small margin a computed box
        // may have.
        EXPECT_LT((box->low - c.low).Magnitude(), 1e-5) << i << ": " << box->low.x() << " " << box->low.y();
        EXPECT_LT((box->high - c.high).Magnitude(), 1e-5)
            << i << ": " << box->high.x() << " " << box->high.y();
    }
    // With nothing but null bodies there is no extent to report, so the call fails instead of
    // returning an empty box.
    EXPECT_EQ(ZVModellerSection::BoxInFrame({ZVModellerShape()}, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0),
                                            ZVCoord(0, 1, 0))
                  .outcome()
                  .ErrorNumber(),
              ZVModellerOutcome::kDegenerate);
    // Axes (1, 0, 0) and (2, 0, 0) are parallel and span no plane, so they give no frame.
    EXPECT_EQ(ZVModellerSection::BoxInFrame({*a}, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(2, 0, 0))
                  .outcome()
                  .ErrorNumber(),
              ZVModellerOutcome::kDegenerate);
    EXPECT_EQ(
        ZVModellerSection::BoxInFrame({*a}, ZVCoord(kSectionNaN, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0))
            .outcome()
            .ErrorNumber(),
        ZVModellerOutcome::kNotFinite);
}

}  // namespace

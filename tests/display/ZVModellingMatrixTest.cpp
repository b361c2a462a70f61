/*
 * Tests how a program matrix becomes the modelling matrix of a graphics segment. AddToHDB takes
 * the target as a key, as a path or, when none is given, as the open segment, and ToGraphicsMatrix
 * is the conversion alone. Points are row vectors, so the shift sits in the last row.
 */
#include "display/ZVModellingMatrix.h"

#include "ZVDisplayFixture.h"
#include "core/ZVMatrix.h"
#include "display/ZVOpenSegment.h"

using ZVModellingMatrixTest = ZVDisplayFixture;

TEST_F(ZVModellingMatrixTest, EachFormBecomesTheSegmentsMatrix)
{
    const long key = db().CreateSegment("/part");
    {
        ZVOpenSegment seg(key);
        db().TranslateObject(9, 9, 9);
    }
    // The identity removes the earlier translation: the segment ends with no matrix at all rather
    // than an identity one.
    AddToHDB(ZVMatrix(), key);
    EXPECT_FALSE(db().Attributes(key)->modelling.has_value());

    const double offset[3] = {1, 2, 3};
    AddToHDB(ZVMatrix(3, offset), key);
    EXPECT_EQ(*db().Attributes(key)->modelling, ZVGMatrix::Translation(1, 2, 3));

    // A rotation of 90 degrees about z with a shift: the program maps (1, 0, 0) * M to (5, 1, 0).
    const double m[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}};
    AddToHDB(ZVMatrix(m), "/part");
    const ZVGPoint p = db().Attributes(key)->modelling->Apply(ZVGPoint{1, 0, 0});
    EXPECT_EQ(p, (ZVGPoint{5, 1, 0}));
    // The calls with a key or a path must leave no segment open behind them.
    EXPECT_EQ(db().OpenDepth(), 0u);
}

TEST_F(ZVModellingMatrixTest, ProjectiveColumnAndDivisorAreKept)
{
    const double m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}};
    const ZVGMatrix g = ToGraphicsMatrix(ZVMatrix(m));
    EXPECT_EQ(g.Apply(ZVGPoint{1, 2, 3}), (ZVGPoint{1, 2, 3}));  // a uniform 2 over a divisor of 2
}

TEST_F(ZVModellingMatrixTest, OnTheOpenSegmentAndForUnknownKeys)
{
    ZVOpenSegment seg("/open");
    const double offset[3] = {0, 0, 4};
    AddToHDB(ZVMatrix(3, offset));
    EXPECT_EQ(*db().Attributes(seg.Key())->modelling, ZVGMatrix::Translation(0, 0, 4));
    AddToHDB(ZVMatrix(3, offset), 987654L);  // refused open: the caller's segment stays open
    EXPECT_EQ(db().OpenKey(), seg.Key());
}

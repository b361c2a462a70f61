// The chord test: which chords a curve's faceting must split, and which it must leave alone.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ZVFacetChord.h"

namespace {

struct ChordCase {
    const char* what;
    double p0[3], p1[3], p[3];
    double tolSq, factor;
    int want;
};

}  // namespace

TEST(ZVFacetChord, SplitsOnDistanceOrSagittaAndNeverOnAPointLikeChord) {
    const ChordCase cases[] = {
        // A unit chord, its middle point 0.05 off the line (h = 0.0025).
        {"within the tolerance, sagitta small", {0, 0, 0}, {1, 0, 0}, {0.5, 0.05, 0}, 0.01, 100, 0},
        {"beyond the tolerance", {0, 0, 0}, {1, 0, 0}, {0.5, 0.05, 0}, 0.001, 100, 1},
        {"sagitta large against the chord", {0, 0, 0}, {1, 0, 0}, {0.5, 0.05, 0}, 0.01, 1024, 1},
        {"tolerance 0: only the factor counts (kept)", {0, 0, 0}, {1, 0, 0}, {0.5, 0.05, 0}, 0, 100, 0},
        {"tolerance 0: only the factor counts (split)", {0, 0, 0}, {1, 0, 0}, {0.5, 0.05, 0}, 0, 1024, 1},
        // The distance is from the line, not from the chord's middle: a point on the line beyond
        // the ends needs no split.
        {"on the line beyond an end", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1e-6, 4000, 0},
        {"off the line in z", {0, 0, 0}, {0, 2, 0}, {0, 1, 0.1}, 0.001, 0, 1},
        {"coincident ends, point far", {1, 2, 3}, {1, 2, 3}, {5, 5, 5}, 0.001, 4000, 0},
        {"ends 2e-6 apart, point far", {0, 0, 0}, {2e-6, 0, 0}, {0, 1, 0}, 0.001, 4000, 0},
        {"ends 4e-6 apart, point far", {0, 0, 0}, {4e-6, 0, 0}, {0, 1, 0}, 0.001, 4000, 1},
        {"a point that is not a number", {0, 0, 0}, {1, 0, 0}, {NAN, 0, 0}, 0.001, 4000, 0},
    };
    for (const ChordCase& c : cases)
        EXPECT_EQ(SplitFacetSegment(c.p0, c.p1, c.p, c.tolSq, c.factor), c.want) << c.what;
}

// The sagitta factor bounds the ratio of sagitta to chord: 1024 keeps a chord whose middle lies
// just under 1/32 of its length off the line, and splits one just over it.
TEST(ZVFacetChord, TheFactorIsTheInverseSquareOfTheLargestSagittaRatio) {
    const double a[3] = {0, 0, 0}, b[3] = {32, 0, 0};
    const double under[3] = {16, 0.999, 0}, over[3] = {16, 1.001, 0};
    EXPECT_EQ(SplitFacetSegment(a, b, under, 0, 1024), 0);
    EXPECT_EQ(SplitFacetSegment(a, b, over, 0, 1024), 1);
}

// The division of a face's boundary edges: circles in equal steps that keep within the caller's
// tolerance (and unit circles at the usual count), and the split of one chord of a curve.
#include "modeller/facet/FacetEdgeSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <numbers>

namespace {

double Sagitta(double radius, double span, int inner) {
    return radius * (1 - std::cos(span / (2.0 * (inner + 1))));
}

}  // namespace

TEST(FacetEdgeSteps, ArcsGetTheUsualStepsOrMoreWhenTheToleranceAsks) {
    const double turn = 2 * std::numbers::pi;
    struct Case {
        const char* what;
        double ts, te, radius, tol;
        int want;  // 0: the least count whose chords keep within the tolerance
    };
    const Case cases[] = {
        {"a unit circle at the default tolerance", 0, turn, 1, 0.01, 25},
        {"a unit circle without tolerance", 0, turn, 1, 0, 25},
        {"a circle run backwards", turn, 0, 1, 0.01, 25},
        {"a short arc", 0, 0.1, 1, 0.01, 2},
        {"a circle of radius 100", 0, turn, 100, 0.01, 0},
        {"a cone's wide end", -1, 2, 250, 0.001, 0},
        {"far more than a record may hold", 0, turn, 1e9, 1e-6, kFacetMaxRecordPoints},
        {"a span that is no number", 0, NAN, 1, 0.01, 2},
    };
    for (const Case& c : cases) {
        const int n = FacetArcStepCount(c.ts, c.te, c.radius, c.tol);
        if (c.want != 0) {
            EXPECT_EQ(n, c.want) << c.what;
            continue;
        }
        const double span = std::fabs(c.te - c.ts);
        EXPECT_LE(Sagitta(c.radius, span, n), c.tol) << c.what;
        EXPECT_GT(Sagitta(c.radius, span, n - 1), c.tol) << c.what << ": no more points than needed";
    }
}

// A chord of 10 over an arc of radius 1000 stands 0.0125 from it: fine for the boundary's own
// chord test, too far for a caller's tolerance of 0.01.
TEST(FacetEdgeSteps, AChordIsSplitWhenItsMiddleLeavesTheCallersTolerance) {
    const double r = 1000, half = 0.005;
    const double a[3] = {r * std::sin(-half), r * std::cos(half), 0},
                 b[3] = {r * std::sin(half), r * std::cos(half), 0};
    const auto on = [&](double f) {
        const double angle = -half + 2 * half * f;
        return std::array<double, 3>{r * std::sin(angle), r * std::cos(angle), 0};
    };
    const auto m = on(0.5), p1 = on(0.34056391), p2 = on(0.65943609);
    const double* const probes[3] = {m.data(), p1.data(), p2.data()};
    struct Case {
        const char* what;
        double callerTol;
        int flags;
        bool want;
    };
    for (const Case& c :
         {Case{"no caller's tolerance", 0, 0, false}, Case{"a tolerance of 0.02", 0.02, 0, false},
          Case{"a tolerance of 0.01", 0.01, 0, true},
          Case{"a tolerance of 0.01 with the coarse chord", 0.01, FacetFlagCoarseChord, true}}) {
        FacetOptions options;
        options.callerTolSq = c.callerTol * c.callerTol;
        options.flags = c.flags;
        EXPECT_EQ(FacetChordNeedsSplit(a, b, probes, options), c.want) << c.what;
    }
    // A chord whose probes bulge against its length is split by the sagitta factor alone.
    const double s0[3] = {0, 0, 0}, s1[3] = {1, 0, 0}, bulge[3] = {0.5, 0.1, 0};
    const double* const bulging[3] = {bulge, bulge, bulge};
    FacetOptions loose;
    loose.callerTolSq = 0;
    EXPECT_TRUE(FacetChordNeedsSplit(s0, s1, bulging, loose));
}

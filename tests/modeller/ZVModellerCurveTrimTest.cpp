// The part of a NURBS curve between two parameters is the same curve on a parameter of its own:
// random cubic and rational quadratic curves, cut inside a span, at an inner knot and at the ends.
#include "modeller/geometry/ZVModellerCurveTrim.h"

#include "core/curves/ZVNurbsMath.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

ZVCoord At(const ZVModellerSpline& s, double u) {
    ZVCoord p;
    EXPECT_EQ(ZVNurbsMath::Evaluate(s.degree, s.knots, s.controls, u, &p, nullptr, nullptr, nullptr, nullptr), 0);
    return p;
}

TEST(ZVModellerCurveTrim, ThePartBetweenTwoParametersIsTheSameCurve) {
    std::mt19937 random(61);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), weight(0.5, 2.0), unit(0.0, 1.0);
    struct Case {
        const char* what;
        int degree;
        bool rational;
        int points;
        double u1, u2;  // negative: random
    } cases[] = {
        {"cubic, inside spans", 3, false, 7, -1, -1},
        {"cubic, from an inner knot to the end", 3, false, 7, 0.25, 1.0},
        {"cubic, from the start to an inner knot", 3, false, 7, 0.0, 0.5},
        {"cubic Bezier", 3, false, 4, -1, -1},
        {"rational quadratic, inside spans", 2, true, 6, -1, -1},
        {"rational quadratic, at knots", 2, true, 6, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 20; ++round) {
            ZVModellerSpline s;
            s.degree = c.degree;
            s.rational = c.rational;
            // Clamped, with inner knots evenly spread.
            const int inner = c.points - c.degree - 1;
            s.knots.assign(c.degree + 1, 0.0);
            for (int i = 1; i <= inner; ++i) s.knots.push_back(static_cast<double>(i) / (inner + 1));
            s.knots.insert(s.knots.end(), c.degree + 1, 1.0);
            for (int i = 0; i < c.points; ++i)
                s.controls.emplace_back(coord(random), coord(random), coord(random), c.rational ? weight(random) : 1.0);
            double u1 = c.u1, u2 = c.u2;
            if (u1 < 0) {
                u1 = unit(random);
                u2 = unit(random);
                if (u1 > u2) std::swap(u1, u2);
                if (u2 - u1 < 1e-3) continue;
            }
            ZVModellerSpline part = s;
            ASSERT_EQ(ZVModellerCurveTrim::TrimNurbCurve(part, u1, u2), 0);
            EXPECT_EQ(part.degree, s.degree);
            ASSERT_EQ(part.knots.size(), part.controls.size() + part.degree + 1);
            EXPECT_EQ(part.knots.front(), 0.0);
            EXPECT_EQ(part.knots.back(), 1.0);
            for (int k = 0; k <= 16; ++k) {
                const double t = k / 16.0;
                const ZVCoord want = At(s, u1 + t * (u2 - u1));
                const ZVCoord got = At(part, t);
                EXPECT_LT((want - got).Magnitude(), 1e-9) << "at t = " << t;
            }
        }
    }
    // Refused: parameters the wrong way round or equal, and a curve of too few points.
    ZVModellerSpline s;
    s.degree = 3;
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    s.controls = {ZVCoor4D(0, 0, 0, 1), ZVCoor4D(1, 2, 0, 1), ZVCoor4D(3, -2, 0, 1), ZVCoor4D(4, 0, 0, 1)};
    EXPECT_NE(ZVModellerCurveTrim::TrimNurbCurve(s, 0.6, 0.4), 0);
    EXPECT_NE(ZVModellerCurveTrim::TrimNurbCurve(s, 0.5, 0.5), 0);
    s.controls.pop_back();
    EXPECT_NE(ZVModellerCurveTrim::TrimNurbCurve(s, 0.2, 0.4), 0);
}

}  // namespace

/*
 * Checks ZVMath's number helpers against worked values: constants, tolerant comparisons, division,
 * common factors, angles, rounding and unit factors. Many tests walk a table and put the current
 * entry into SCOPED_TRACE, so a failure names its case. Where a helper writes through a reference,
 * a start value such as -1 shows whether it wrote at all. NaN, infinities and huge values stand
 * beside ordinary ones because the helpers have to give a defined result for them too.
 */
#include "core/ZVMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
const double kMathNaN = std::numeric_limits<double>::quiet_NaN();
const double kMathInf = std::numeric_limits<double>::infinity();
constexpr double kAngleTol = 1e-12;
}  // namespace

TEST(ZVMath, ConstantsHaveTheirStartUpValues) {
    struct Case {
        const char* what;
        double got;
        double want;
    };
    // Compared without tolerance: cos30 and sin60 are equal in mathematics, but their stored
    // values differ in the last digit, and each has to keep its own.
    const Case cases[] = {
        {"PI", ZVMath::PI, 3.141592653589793},
        {"PI1_5", ZVMath::PI1_5, 4.71238898038469},
        {"PI_DIV6", ZVMath::PI_DIV6, 0.5235987755982988},
        {"PI_DIV3", ZVMath::PI_DIV3, 1.0471975511965976},
        {"cos30", ZVMath::cos30, 0.8660254037844387},
        {"sec30", ZVMath::sec30, 1.1547005383792515},
        {"tan30", ZVMath::tan30, 0.5773502691896257},
        {"cos45", ZVMath::cos45, 0.7071067811865476},
        {"sin60", ZVMath::sin60, 0.8660254037844386},
        {"tan60", ZVMath::tan60, 1.7320508075688767},
        {"cos150", ZVMath::cos150, -0.8660254037844387},
        {"DegToRad", ZVMath::DegToRad, 0.017453292519943295},
        {"RadToDeg", ZVMath::RadToDeg, 57.29577951308232},
        {"GradToRad", ZVMath::GradToRad, 0.015707963267948967},
        {"RadToGrad", ZVMath::RadToGrad, 63.66197723675813},
        {"MinAngleRad", ZVMath::MinAngleRad, 1.7453292519943297e-07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(ZVMath, ComparisonsUseTheirTolerances) {
    EXPECT_EQ(ZVMath::CompareDoubles(1, 1 + 3e-16), 0);
    EXPECT_EQ(ZVMath::CompareDoubles(1, 1 + 1e-15), -1);
    EXPECT_EQ(ZVMath::CompareDoubles(1 + 1e-15, 1), 1);
    // A difference equal to the tolerance still counts as equal. 1, 1.5 and 0.5 are exact in
    // binary, so this tests the boundary itself.
    EXPECT_EQ(ZVMath::CompareDoubles(1, 1.5, 0.5), 0);
    EXPECT_EQ(ZVMath::CompareToZero(4.440892098500626e-16), 0);
    EXPECT_EQ(ZVMath::CompareToZero(-4.440892098500626e-16), 0);
    EXPECT_EQ(ZVMath::CompareToZero(5e-16), 1);
    EXPECT_EQ(ZVMath::CompareToZero(kMathNaN), -1);
    EXPECT_EQ(ZVMath::CompareToZero(-0.2, 0.1), -1);
    EXPECT_EQ(ZVMath::CompareToZero(0.1, 0.1), 0);
}

TEST(ZVMath, DivideDoublesRefusesQuotientsThatOverflowOrDivideByZero) {
    struct Case {
        double a, b;
        int want;
    };
    // The result is 0 for a usable quotient and 1 for a refused one. Refusal reaches beyond zero
    // divisors and overflow: 1 / 2.2250738585072014e-308 would be about 4.5e307, still finite, and
    // 1e-200 / 1e200 would underflow to 0.
    const Case cases[] = {
        {1, 0, 1},        {1e300, 1e-300, 1}, {6, 3, 0},      {1, 2.2250738585072014e-308, 1},
        {kMathInf, 1, 1}, {1, kMathNaN, 1},   {-1e10, -2, 0}, {1e-200, 1e200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(ZVMath::DivideDoubles(c.a, c.b), c.want);
    }
}

TEST(ZVMath, FloatHelpers) {
    EXPECT_EQ(ZVMath::CompareFloatSigDigits(1.234567f, 1.2345671f), 0);
    EXPECT_NE(ZVMath::CompareFloatSigDigits(1.23456f, 1.23457f), 0);
    float up = 2.0f;
    ZVMath::AdjustFloatValue(up, true);
    EXPECT_FLOAT_EQ(up, 2.0f * 1.00001f);
    float down = -2.0f;
    ZVMath::AdjustFloatValue(down, true);  // up on a negative value: toward zero
    EXPECT_FLOAT_EQ(down, -2.0f * 0.99999f);
    float tiny = 0.0f;
    // Scaling cannot move 0, so a small fixed step is taken instead, with the sign of the
    // direction asked for.
    ZVMath::AdjustFloatValue(tiny, false);
    EXPECT_EQ(tiny, -1.1920929e-7f);
}

// The subtraction loop that a common factor is usually found with never ends for integer parts of 0 or
// below; these inputs must come back.
TEST(ZVMath, GreatestCommonFactorEndsForAnyInput) {
    EXPECT_EQ(ZVMath::GetGCF(12, 18), 6.0);
    EXPECT_EQ(ZVMath::GetGCF(12.7, 18.2), 6.0);
    // The arguments are not interchangeable: a second integer part of 0 gives 0, while a first one
    // of 0 gives the second argument as passed, fraction included.
    EXPECT_EQ(ZVMath::GetGCF(7, 0), 0.0);
    EXPECT_EQ(ZVMath::GetGCF(0, 7.5), 7.5);
    EXPECT_EQ(ZVMath::GetGCF(0.5, 3), 3.0);
    EXPECT_EQ(ZVMath::GetGCF(-12, 18), 6.0);
    EXPECT_EQ(ZVMath::GetGCF(0.5, 0.25), 0.0);
    EXPECT_EQ(ZVMath::GetGCF(kMathInf, 3), 0.0);
}

TEST(ZVMath, NormalizeBringsAnglesIntoOneTurn) {
    const double twoPi = ZVMath::PI2_0;
    struct Case {
        const char* what;
        double in;
        double want;
    };
    // The result lies from 0 up to, but not including, one turn, so a whole turn becomes 0. The
    // huge angle and the values that are not finite give 0 as well.
    const Case cases[] = {
        {"negative", -0.5, twoPi - 0.5},
        {"one turn", twoPi, 0.0},
        {"beyond 1e10", 1e11, 0.0},
        {"large positive", 250, std::fmod(250.0, twoPi)},
        {"large negative", -250, twoPi - std::fmod(250.0, twoPi)},
        {"not a number", kMathNaN, 0.0},
        {"infinite", -kMathInf, 0.0},
        {"in range", 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVMath::Normalize(c.in), c.want);
    }
    // Checks the reduction without fmod: 39 turns are about 245.044, which leaves 4.956.
    EXPECT_NEAR(ZVMath::Normalize(250), 250 - 39 * twoPi, 1e-12);
}

TEST(ZVMath, RoundAngleSnapsOnlyNearQuarterTurns) {
    struct Case {
        double in;
        double want;
    };
    // The snapping window ends between 1e-7 and 1e-6 from a quarter turn. The angle is also
    // brought into one turn, so -pi/2 becomes 1.5 pi and a value just below a whole turn becomes
    // 0, not 2 pi.
    const Case cases[] = {
        {M_PI / 2 + 1e-8, ZVMath::PI0_5}, {2 * M_PI - 1e-8, 0.0},    {0.3, 0.3},
        {-M_PI / 2, ZVMath::PI1_5},       {M_PI + 1e-7, ZVMath::PI}, {M_PI / 2 + 1e-6, M_PI / 2 + 1e-6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        double a = c.in;
        ZVMath::RoundAngle(a);
        EXPECT_EQ(a, c.want);
    }
}

TEST(ZVMath, Atan3AndAngleRanges) {
    EXPECT_EQ(ZVMath::atan3(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(ZVMath::atan3(-1, 0), 1.5 * M_PI);
    // The arguments are the angle, the start and the end, and the range runs upward from start to
    // end. From 6.0 to 0.5 it passes zero, so 0.1 lies inside and 3.0 outside.
    EXPECT_TRUE(ZVMath::IsAngleBetween(0.1, 6.0, 0.5));  // range through zero
    EXPECT_FALSE(ZVMath::IsAngleBetween(3.0, 6.0, 0.5));
    EXPECT_TRUE(ZVMath::IsAngleBetween(0.5 + 1e-8, 0.2, 0.5));  // end within MinAngleRad
    EXPECT_FALSE(ZVMath::IsAngleBetween(0.5 + 1e-6, 0.2, 0.5));
    EXPECT_TRUE(ZVMath::IsAngleBetween(0.2, 0.2, 0.5));
    EXPECT_FALSE(ZVMath::IsAngleBetween(0.1, 0.2, 0.5));
}

TEST(ZVMath, DegreesMinutesSecondsRoundAndCarry) {
    struct Case {
        double degrees;
        int deg, min, sec;
    };
    // 10.99999999 degrees leave 59.99996 seconds, which round to 60 and carry through the minutes
    // into the degrees. For 12.345, 0.345 * 60 = 20.7 minutes and 0.7 * 60 = 42 seconds.
    const Case cases[] = {{10.5, 10, 30, 0},    {10.99999999, 11, 0, 0}, {45, 45, 0, 0},
                          {12.345, 12, 20, 42}, {kMathNaN, 0, 0, 0},     {1e20, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        int d = -1, m = -1, s = -1;
        ZVMath::DegMinSecFormat(c.degrees, d, m, s);
        EXPECT_EQ(d, c.deg);
        EXPECT_EQ(m, c.min);
        EXPECT_EQ(s, c.sec);
    }
    int d = 0, m = 0, s = 0;
    ZVMath::RadToDegMinSecs(-M_PI / 2, d, m, s);
    EXPECT_EQ(d, 270);
    EXPECT_EQ(m, 0);
}

TEST(ZVMath, RoundDecimalPlacesRoundsThroughTheShownText) {
    struct Case {
        double x;
        int places;
        double want;
    };
    // Halves go away from zero: 0.5 gives 1, and 3000000000.125, exact in binary, gives .13 where
    // rounding half to even would give .12.
    const Case cases[] = {{2.345, 2, 2.35},
                          {2.344, 2, 2.34},
                          {7, 0, 7},
                          {0.5, 0, 1},
                          {1.995, 2, 2.0},
                          {3.14159, 4, 3.1416},
                          {-1.5, 1, -1.5},
                          {2.5, 13, 2.5},
                          // Whole parts beyond 32 bits round like small ones, and the sign stays.
                          {3000000000.125, 2, 3000000000.13},
                          {5e12 + 0.5, 0, 5e12 + 1},
                          {-2.345, 2, -2.35},
                          {1e300, 3, 1e300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " to " << c.places);
        EXPECT_DOUBLE_EQ(ZVMath::RoundDecimalPlaces(c.x, c.places), c.want);
    }
}

TEST(ZVMath, ScaleFactorsBetweenUnits) {
    struct Case {
        unsigned char from, to;
        double customFrom, customTo;
        int result;
        double factor;
    };
    // A length factor is the source unit over the target, ready to multiply a value. A custom
    // unit's size counts in inches, so size 2 gives 2 to the inch. Degree to grad is (pi/200) /
    // (pi/180) = 0.9.
    const Case cases[] = {
        {ZVMath::kInch, ZVMath::kMillimetre, 1, 1, 0, 25.4},
        {ZVMath::kMetre, ZVMath::kCentimetre, 1, 1, 0, 100},
        {ZVMath::kCustom, ZVMath::kInch, 2, 1, 0, 2},
        {ZVMath::kFoot, ZVMath::kInch, 1, 1, 0, 12},
        // Angle factors are the target's radians-per-unit over the source's, as callers expect.
        {ZVMath::kDegree, ZVMath::kRadian, 1, 1, 0, 57.29577951308232},
        {ZVMath::kRadian, ZVMath::kDegree, 1, 1, 0, 0.017453292519943295},
        {ZVMath::kDegree, ZVMath::kGrad, 1, 1, 0, 0.9},
        {ZVMath::kInch, ZVMath::kDegree, 1, 1, 29, 0},
        {ZVMath::kInch, 10, 1, 1, 29, 0},
        {ZVMath::kCustom, ZVMath::kInch, 0, 1, 29, 0},  // a custom unit of no size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        double factor = -1;
        EXPECT_EQ(ZVMath::GetScaleFactor(factor, c.from, c.to, c.customFrom, c.customTo), c.result);
        if (c.result == 0)
            EXPECT_NEAR(factor, c.factor, 1e-12 * c.factor);
        else
            EXPECT_EQ(factor, -1.0);
    }
    double v = 2;
    ZVMath::UnitConversion(v, ZVMath::kInch, ZVMath::kMillimetre);
    EXPECT_DOUBLE_EQ(v, 50.8);
    // A length cannot become an angle, so the value stays at the 50.8 from the call before.
    ZVMath::UnitConversion(v, ZVMath::kInch, ZVMath::kDegree);
    EXPECT_DOUBLE_EQ(v, 50.8);
}

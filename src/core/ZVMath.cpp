// ZVMath: comparisons, angles, displayed numbers and units.
#include "core/ZVMath.h"

#include "base/ZVResultCode.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/ZVNumText.h"

namespace {
constexpr double kTiny = ZVCoord::kSnap;  // 2^-51
}

// A NaN fails both tests and so counts as 0 here, whereas the form without tol gives -1 for it.
int ZVMath::CompareToZero(double v, double tol) {
    if (v > tol) return 1;
    if (v < -tol) return -1;
    return 0;
}

int ZVMath::CompareToZero(double v) {
    if (v > kTiny) return 1;
    if (v >= -kTiny) return 0;
    return -1;
}

int ZVMath::CompareDoubles(double a, double b, double tol) {
    const double d = a - b;
    if (d > tol) return 1;
    if (d >= -tol) return 0;
    return -1;
}

int ZVMath::CompareDoubles(double a, double b) {
    return CompareDoubles(a, b, kTiny);
}

// Looks only at binary exponents, so nothing is divided. For a = 1e300 (exponent 997) and b = 1
// (exponent 1) the gap is 996, above 665, and the answer is 1.
int ZVMath::DivideDoubles(double a, double b) {
    const double smallest = std::numeric_limits<double>::min();
    if (b >= -smallest && b <= smallest) return 1;
    // The exponent test below means nothing for infinities and NaNs: refuse them outright.
    if (!std::isfinite(a) || !std::isfinite(b)) return 1;
    int ea = 0, eb = 0;
    std::frexp(a, &ea);
    std::frexp(b, &eb);
    return std::abs(ea - eb) > 665 ? 1 : 0;
}

int ZVMath::CompareFloatSigDigits(float a, float b) {
    // The sign is the order of the texts, not of the numbers: 10 against 9 gives -1 because '1'
    // sorts before '9'.
    const int c = std::strcmp(zv::FormatGeneral(a, 6).c_str(), zv::FormatGeneral(b, 6).c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void ZVMath::AdjustFloatValue(float& v, bool up) {
    constexpr float kStep = 1.1920929e-7f;  // 2^-23
    if (std::fabs(v) > kStep) {
        // Growing the magnitude raises a positive value but lowers a negative one, so the factor
        // depends on both sign and direction: -2 moved up becomes -1.99998.
        v *= ((up && v > 0) || (!up && v <= 0)) ? 1.00001f : 0.99999f;
    } else {
        // A relative step would leave 0 where it is, so values this small move by a fixed amount.
        v += up ? kStep : -kStep;
    }
}

double ZVMath::GetGCF(double a, double b) {
    if (CompareToZero(b) == 0) return 0.0;
    if (CompareToZero(a) == 0) return b;
    // Euclid on the integer parts of the magnitudes: the same answer as repeated subtraction for
    // positive values, and it ends for zero or negative integer parts too.
    double x = std::trunc(std::fabs(a)), y = std::trunc(std::fabs(b));
    // With an infinity, fmod would soon yield NaN, which never equals 0, and the loop below would
    // not end.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
    // For 12.7 and 8.2 the pairs run (12, 8), (8, 4), (4, 0), and the result is 4.
    while (y != 0.0) {
        const double r = std::fmod(x, y);
        x = y;
        y = r;
    }
    return x;
}

double ZVMath::Normalize(double a) {
    if (!std::isfinite(a) || std::fabs(a) > 1e10) return 0.0;
    // Large magnitudes are reduced in one fmod; up to 100 at most 16 steps of 2*PI are needed.
    // fmod keeps the sign of a, hence the correction after it.
    if (std::fabs(a) > 100) {
        a = std::fmod(a, PI2_0);
        if (a < 0) a += PI2_0;
    } else {
        while (a < 0) a += PI2_0;
    }
    while (a >= PI2_0) a -= PI2_0;
    // Adding a turn to a tiny negative such as -1e-20 rounds to exactly 2*PI; the loop above
    // brings that back to 0, which keeps the range open at its upper end.
    return a;
}

void ZVMath::RoundAngle(double& a) {
    a = Normalize(a);
    const double tol = MinAngleRad;
    if (CompareToZero(a, tol) == 0)
        a = 0.0;
    else if (CompareDoubles(a, PI0_5, tol) == 0)
        a = PI0_5;
    else if (CompareDoubles(a, PI1_0, tol) == 0)
        a = PI;
    else if (CompareDoubles(a, PI1_5, tol) == 0)
        a = PI1_5;
    else if (CompareDoubles(a, PI2_0, tol) == 0)
        a = 0.0;
}

double ZVMath::atan3(double y, double x) {
    // Tested first because atan2 tells signed zeros apart: with y = 0.0 and x = -0.0 it would
    // return PI.
    if (x == 0.0 && y == 0.0) return 0.0;
    return Normalize(std::atan2(y, x));
}

bool ZVMath::IsAngleBetween(double a, double start, double end) {
    a = Normalize(a);
    start = Normalize(start);
    end = Normalize(end);
    const double tol = MinAngleRad;
    // For 350 to 10 degrees, 355 passes the first test and 5 the second, while 180 fails both.
    // Either one is enough here; without the wrap both must hold.
    if (start > end) {  // the range passes through 0
        if (CompareDoubles(start, a, tol) <= 0) return true;
        return CompareDoubles(a, end, tol) <= 0;
    }
    if (CompareDoubles(start, a, tol) > 0) return false;
    return CompareDoubles(a, end, tol) <= 0;
}

void ZVMath::RadToDegMinSecs(double rad, int& deg, int& min, int& sec) {
    DegMinSecFormat(Normalize(rad) * RadToDeg, deg, min, sec);
}

void ZVMath::DegMinSecFormat(double degrees, int& deg, int& min, int& sec) {
    deg = min = sec = 0;
    // The bound comes before the casts because converting a double outside the int range is
    // undefined.
    if (!std::isfinite(degrees) || std::fabs(degrees) >= 2147483647.0) return;
    double whole = 0.0;
    // modf gives both parts the sign of the input, so -1.5 degrees comes out as -1, -30, 0.
    double frac = std::modf(degrees, &whole);
    deg = static_cast<int>(whole);
    if (CompareToZero(frac) == 0) return;
    frac = std::modf(frac * 60, &whole);
    min = static_cast<int>(whole);
    if (CompareToZero(frac) == 0) return;
    frac = std::modf(frac * 60, &whole);
    sec = static_cast<int>(whole);
    // 29.9999 degrees splits into 29, 59, 59 with 0.64 s left; the seconds reach 60, the minutes
    // follow, and the result is 30, 0, 0.
    if (CompareDoubles(frac, 0.5) > 0) {
        if (++sec == 60) {
            sec = 0;
            if (++min == 60) {
                min = 0;
                ++deg;
            }
        }
    }
}

double ZVMath::RoundDecimalPlaces(double x, int places) {
    if (!std::isfinite(x) || places < 0 || places > 12) return x;
    // From 2^52 on every double is a whole number: nothing to round.
    const double magnitude = std::fabs(x);
    if (magnitude >= 4503599627370496.0) return x;
    const std::string t = zv::FormatFixed(magnitude, 12);
    const double v = zv::ParseDouble(t).value_or(magnitude);
    const auto whole = static_cast<std::uint64_t>(std::floor(v));
    const double p = std::pow(10.0, places);
    // The digits kept are the integer part of the scaled fraction's text; the next digit of the
    // 12-decimal text decides the rounding, so that 2.345 shows as 2.35 although it is stored below.
    const std::string scaled = zv::FormatFixed(p * (v - static_cast<double>(whole)), 12 - places);
    // Reads up to the decimal point only. For 2.345 at 2 places the scaled text starts with 34,
    // the deciding digit is 5, and 35 / 100 + 2 gives 2.35.
    unsigned long long digits = 0;
    for (char ch : scaled) {
        if (ch < '0' || ch > '9') break;
        digits = digits * 10 + static_cast<unsigned>(ch - '0');
    }
    const std::size_t point = t.find('.');
    const std::size_t next = point + static_cast<std::size_t>(places) + 1;
    // At 12 places the index falls past the end of the text and nothing is rounded up. A carry
    // needs no special case: 2.999 at 2 places turns 99 into 100, and 100 / 100 + 2 is 3.
    if (point != std::string::npos && next < t.size() && t[next] >= '5' && t[next] <= '9') ++digits;
    const double rounded = static_cast<double>(digits) / p + static_cast<double>(whole);
    return x < 0 ? -rounded : rounded;
}

namespace {
// Relies on the three angle codes being consecutive in the Unit enum.
bool IsAngleUnit(unsigned char code) {
    return code >= ZVMath::kDegree && code <= ZVMath::kGrad;
}

double RadiansPerUnit(unsigned char code) {
    switch (code) {
        case ZVMath::kDegree:
            return ZVMath::DegToRad;
        case ZVMath::kGrad:
            return ZVMath::GradToRad;
        default:
            return 1.0;
    }
}

// Per inch; 0 for a custom value that is not a positive finite number.
double PerInch(unsigned char code, double custom) {
    static constexpr double kFactors[] = {1.0, 25.4, 1.0 / 12, 2.54, 1.0 / 36, 0.0254};
    if (code == ZVMath::kCustom) return (custom > 0.0 && std::isfinite(custom)) ? 1 / custom : 0.0;
    // The table has entries for codes 0 to 5 only; GetScaleFactor turns away angle codes and codes
    // from 10 up before it calls this.
    return kFactors[code];
}
}  // namespace

int ZVMath::GetScaleFactor(double& factor, unsigned char from, unsigned char to, double customFrom,
                           double customTo) {
    if (from >= 10 || to >= 10 || IsAngleUnit(from) != IsAngleUnit(to)) return kZVInvalid;
    if (IsAngleUnit(from)) {
        factor = RadiansPerUnit(to) / RadiansPerUnit(from);
        return 0;
    }
    const double f = PerInch(from, customFrom), t = PerInch(to, customTo);
    // The finite test matters for a tiny custom value, whose reciprocal can overflow to infinity.
    if (f == 0.0 || t == 0.0 || !std::isfinite(f) || !std::isfinite(t)) return kZVInvalid;
    // Inches to millimetres gives 25.4 / 1. From a custom unit of 2 inches to inches, f is 0.5 and
    // the factor 2.
    factor = t / f;
    return 0;
}

void ZVMath::UnitConversion(double& value, unsigned char from, unsigned char to, double customFrom,
                            double customTo) {
    double factor = 1.0;
    if (GetScaleFactor(factor, from, to, customFrom, customTo) == 0) value *= factor;
}

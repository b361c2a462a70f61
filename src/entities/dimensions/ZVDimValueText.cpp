/*
 * Turns a dimension's value into the text shown for it, including units, tolerance, dual value,
 * prefix and suffix. PrimaryText and UpdateDualValueText format a number by the chosen
 * representation, and UpdateValueText joins them as primary|EOL[dual]. GetToleranceText builds its
 * upper and lower texts through the same path, so they carry the same markup. GetMainBodyText then
 * splits value and tolerances at that break and lays the primary parts before the bracketed dual
 * parts. The |EOL[ ] layout is therefore a contract between these methods: change it in one and
 * the others stop finding the dual part.
 */
#include "entities/dimensions/ZVDimValueText.h"

#include "base/ZVNumText.h"
#include "core/ZVMath.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr const char* kDegreeSign = "\xC2\xB0";
constexpr const char* kPlusMinus = "\xC2\xB1";
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// RoundedFixed works on a text with exactly 12 decimals, so a larger precision would make it read
// past the end of that text.
int Places(unsigned char precision) { return std::min<int>(precision, 12); }

std::string Fixed(double v, int places) { return zv::FormatFixed(v, places); }

std::string Int(long long v) { return zv::FormatInt(v); }

// The nearest whole number, halves away from zero.
long long WholeRound(double x) { return std::isfinite(x) ? std::llround(x) : 0; }

// A label goes into a text that is parsed afterwards: its bars must stay bars.
std::string Escaped(const std::string& label) {
    std::string out;
    for (char c : label) {
        out += c;
        // A single bar starts a markup code, so a label such as a|b is written a||b.
        if (c == '|') out += '|';
    }
    return out;
}

void StripLeadingZeros(std::string& s) {
    // Turns 0.25 into .25. A text made only of zeros becomes empty, which the callers turn back
    // into 0.
    const std::size_t first = s.find_first_not_of('0');
    s.erase(0, first == std::string::npos ? s.size() : first);
}

// The magnitude written with `places` decimals, rounded on its 12-decimal text: the digit after the
// last one kept decides, halves up, and nothing beyond it is looked at (so 2.345, stored just below,
// shows as 2.35). The digits are rounded in the text itself, so whole parts of any size keep theirs.
std::string RoundedFixed(double v, int places) {
    // 309 whole digits, the point and 12 decimals come to 322 characters, so the buffer has room.
    // The value must not be negative: a carry that reached a minus sign would treat it as a digit.
    char buf[400];  // the largest double has 309 whole digits
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 12);
    if (written.ec != std::errc()) return Fixed(ZVMath::RoundDecimalPlaces(v, places), places);
    char* const end = written.ptr;
    char* const point = std::find(buf, end, '.');
    char* const next = point + 1 + places;
    // With 12 places nothing follows the last kept digit, next equals end and no further rounding
    // takes place. With 0 places the first decimal decides and the point itself is cut off.
    const bool up = next < end && *next >= '5';
    std::string s(buf, places == 0 ? point : next);
    if (up) {
        // Carries the rounding leftwards through the nines, stepping over the point. For 9.96 at
        // one place the kept text is 9.9 and the next digit 6: both nines become 0, the loop runs
        // off the front and a 1 is inserted, giving 10.0.
        int i = static_cast<int>(s.size()) - 1;
        for (; i >= 0; --i) {
            if (s[i] == '.') continue;
            if (s[i] != '9') {
                ++s[i];
                break;
            }
            s[i] = '0';
        }
        if (i < 0) s.insert(s.begin(), '1');
    }
    return s;
}

// Decimal text: rounded on its shown digits, trailing zeros and a bare point dropped as asked, the
// leading zero of a fraction dropped as asked, and the decimal point character put in.
std::string DecimalText(double v, unsigned char precision, bool trailingZeros, bool leadingZero, char point) {
    std::string s = RoundedFixed(v, Places(precision));
    // Only a text with a point loses zeros at its end, so 100 at precision 0 stays 100. All the
    // trimming looks for '.', so it must come before the decimal point character is replaced. With
    // both zero options off, 0.5 at precision 3 goes from 0.500 to 0.5 to .5.
    if (s.find('.') != std::string::npos && !trailingZeros)
        while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    if (s.find('.') != std::string::npos && !leadingZero) StripLeadingZeros(s);
    if (s.empty()) s = "0";
    std::replace(s.begin(), s.end(), '.', point);
    return s;
}

// Radians and grads: trailing zeros stay, the point is not substituted.
std::string PlainDecimalText(double v, unsigned char precision, bool leadingZero) {
    std::string s = RoundedFixed(v, Places(precision));
    if (!leadingZero && s.find('.') != std::string::npos) StripLeadingZeros(s);
    if (s.empty()) s = "0";
    return s;
}

// A value split into a whole part and a fraction m/n of the denominator, rounded to the nearest
// step; a fraction that rounds to a whole one carries. m/n is reduced while m is even.
struct Fraction {
    long long whole = 0;
    long long m = 0;
    long long n = 0;
};

// Whole parts are kept below 2^53, where every double is whole anyway.
constexpr double kLargestWhole = 9007199254740992.0;

// A roundoff of 0 would count every value as a full carry (m = n = 0): it rounds to whole units.
long long Denominator(unsigned char roundoff) {
    return roundoff == 0 ? 1 : roundoff;
}

Fraction SplitFraction(double v, unsigned char roundoff) {
    Fraction f;
    // Without this cap a huge value would not fit the whole-number type, and the cast below would
    // be undefined.
    v = std::min(v, kLargestWhole);
    const double whole = std::floor(v);
    f.whole = static_cast<long long>(whole);
    f.n = Denominator(roundoff);
    f.m = WholeRound(static_cast<double>(f.n) * (v - whole));
    // The carry must be handled before reducing. With roundoff 8, 2.97 gives 7.76, rounded to 8
    // eighths, so it becomes 3 with no fraction; 2.74 gives 6/8, reduced to 3/4.
    if (f.m == f.n) {
        ++f.whole;
        f.m = 0;
    }
    while (f.m != 0 && f.m % 2 == 0 && f.n % 2 == 0) {
        f.m /= 2;
        f.n /= 2;
    }
    return f;
}

// Feet, inches and a fraction of an inch from a value in inches.
struct FeetInches {
    long long feet = 0;
    long long inches = 0;
    long long m = 0;
    long long n = 0;
};

FeetInches SplitFeetInches(double v, unsigned char roundoff) {
    FeetInches r;
    v = std::min(v, kLargestWhole);
    const double whole = std::floor(v);
    const auto inches = static_cast<long long>(whole);
    r.feet = static_cast<long long>(std::floor(static_cast<double>(inches) / 12));
    r.inches = inches - 12 * r.feet;
    r.n = Denominator(roundoff);
    r.m = WholeRound(static_cast<double>(r.n) * (v - whole));
    // The fraction carries into the inches first and the inches into the feet second; the other
    // order could leave 12 inches standing. At roundoff 16, 23.97 starts as 1 foot 11 and 16/16,
    // becomes 1 foot 12, and ends as 2 feet 0.
    if (r.m == r.n) {
        r.m = 0;
        ++r.inches;
    }
    if (r.inches == 12) {
        r.inches = 0;
        ++r.feet;
    }
    while (r.m != 0 && r.m % 2 == 0 && r.n % 2 == 0) {
        r.m /= 2;
        r.n /= 2;
    }
    return r;
}

std::string FractionPart(long long m, long long n) { return Int(m) + "/" + Int(n); }

// Formats ending in an inch mark.
std::string FormatB(long long feet, long long inches) { return Int(feet) + "'- " + Int(inches) + "\""; }
std::string FormatE(long long feet, long long inches, long long m, long long n) {
    return Int(feet) + "'- " + Int(inches) + "-" + FractionPart(m, n) + "\"";
}

std::string FeetInchesText(const FeetInches& r, bool leadingZero) {
    // Leading zeros here are whole parts, not digits. With them off, 3.5 gives 3-1/2" and 0.5
    // gives 1/2"; with them on, 0.5 gives 0'- 0-1/2". Once there are feet, the inches are written
    // even when zero.
    if (r.m == 0) return !leadingZero && r.feet <= 0 ? Int(r.inches) + "\"" : FormatB(r.feet, r.inches);
    if (!leadingZero && r.feet <= 0)
        return r.inches > 0 ? Int(r.inches) + "-" + FractionPart(r.m, r.n) + "\"" : FractionPart(r.m, r.n) + "\"";
    return FormatE(r.feet, r.inches, r.m, r.n);
}

// Degrees, minutes and seconds (4) or degrees and minutes (7).
std::string DegreesText(int d, int m, int s, unsigned char rep, bool leadingZero) {
    const std::string deg = kDegreeSign;
    if (rep == ZVDimValueText::kDegMin) {
        // The seconds are not shown in this format, so 30 or more round the minute up, and a
        // sixtieth minute carries into the degrees: 12° 59' 45" reads 13° 0'.
        if (s > 29 && ++m == 60) {
            m = 0;
            ++d;
        }
        return !leadingZero && d <= 0 ? Int(m) + "'" : Int(d) + deg + " " + Int(m) + "'";
    }
    if (!leadingZero && d <= 0) return m > 0 ? Int(m) + "' " + Int(s) + "\"" : Int(s) + "\"";
    return Int(d) + deg + " " + Int(m) + "' " + Int(s) + "\"";
}

double NormalisedDegrees(double radians) { return ZVMath::Normalize(radians) * ZVMath::RadToDeg; }

void Convert(double& v, unsigned char from, unsigned char to, double fromScale, double toScale) {
    ZVMath::UnitConversion(v, from, to, fromScale, toScale);
}

// Removes every occurrence of `what`.
void EraseAll(std::string& s, const std::string& what) {
    // The search restarts from the front after each removal, so an occurrence formed by joining
    // the two sides is removed as well. The pattern must not be empty.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what)) s.erase(at, what.size());
}

// TextOf and Parsed go between the entries of a zv_string and its markup text. The methods below
// cut and insert on the markup text, then parse the result back.
std::string TextOf(const zv_string& s) {
    std::string out;
    s.MakeCString(out);
    return out;
}

zv_string Parsed(const std::string& text) {
    zv_string s;
    s.SetString(text.c_str());
    return s;
}

}  // namespace

// Expects a magnitude. With converted set, the value is already in display units: the step from
// the actual units is skipped, and so is the unit label. With dual set, the result is in the dual
// units. An unknown representation gives an empty text.
std::string ZVDimValueText::PrimaryText(double value, bool converted, bool dual) const {
    double v = value;
    std::string s;
    switch (representation_) {
        case kDecimal:
        case kDecimalDegrees: {
            if (representation_ == kDecimal) {
                if (dual) Convert(v, units_, dualUnits_, unitScale_, dualConversion_);
                else if (!converted) Convert(v, actualUnits_, units_, actualUnitScale_, unitScale_);
            } else if (!converted) {
                // A measured angle arrives in radians, while a converted one is taken as degrees
                // already.
                v = NormalisedDegrees(v);
            }
            s = DecimalText(v, precision_, trailingZeros_, leadingZero_, decimalPoint_);
            if (representation_ == kDecimalDegrees) s += kDegreeSign;
            else if (showLabel_ && !converted) s += " " + Escaped(unitLabel_);
            break;
        }
        case kFractional: {
            if (dual) {
                if (converted) Convert(v, units_, dualUnits_, unitScale_, dualConversion_);
                else Convert(v, actualUnits_, dualUnits_, actualUnitScale_, dualConversion_);
            } else if (!converted) {
                Convert(v, actualUnits_, units_, actualUnitScale_, unitScale_);
            }
            const Fraction f = SplitFraction(v, roundoff_);
            if (f.m == 0) {
                s = Fixed(static_cast<double>(f.whole), 0);
            } else {
                s = !leadingZero_ && f.whole == 0 ? FractionPart(f.m, f.n)
                                                  : Int(f.whole) + "-" + FractionPart(f.m, f.n);
                if (showLabel_ && !converted) s += " " + Escaped(unitLabel_);
            }
            break;
        }
        case kFeetInches:
            // A converted value is in display units already; a measured one in the actual units.
            if (converted) Convert(v, units_, ZVMath::kInch, unitScale_, 1.0);
            else Convert(v, actualUnits_, ZVMath::kInch, actualUnitScale_, 1.0);
            s = FeetInchesText(SplitFeetInches(v, roundoff_), leadingZero_);
            break;
        case kDegMinSec:
        case kDegMin: {
            if (dual) Convert(v, units_, ZVMath::kDegree, unitScale_, 1.0);
            else v = NormalisedDegrees(v);
            int d = 0, m = 0, sec = 0;
            ZVMath::DegMinSecFormat(v, d, m, sec);
            s = DegreesText(d, m, sec, representation_, leadingZero_);
            break;
        }
        case kRadians:
            // A measured angle is in radians already and is written as it stands.
            if (converted && dual) Convert(v, units_, ZVMath::kRadian, unitScale_, 1.0);
            s = PlainDecimalText(v, precision_, leadingZero_);
            break;
        case kGrads:
            if (dual) Convert(v, units_, ZVMath::kGrad, unitScale_, 1.0);
            else v *= 200 / ZVMath::PI;
            s = PlainDecimalText(v, precision_, leadingZero_);
            break;
        default:
            break;
    }
    return s;
}

void ZVDimValueText::UpdateValueText(double value, zv_string& out, bool converted, bool dual) const {
    // A value that is not finite leaves out exactly as the caller passed it; it is not cleared.
    if (!std::isfinite(value)) return;
    // The sign is dropped here for good. GetToleranceText looks at the deviation itself to put the
    // sign back.
    const double magnitude = std::fabs(value);
    std::string text = PrimaryText(magnitude, converted, dual);
    if (useDual_) {
        std::string dualText;
        UpdateDualValueText(magnitude, dualText, converted);
        text += dualText;
    }
    if (reference_) text = "(" + text + ")";
    // Most value texts are one plain entry: no need to parse them.
    if (!text.empty() && text.find('|') == std::string::npos) {
        out.ClearEntries();
        out.AddEntry(0, text.c_str());
    } else {
        out.SetString(text.c_str());
    }
}

void ZVDimValueText::UpdateDualValueText(double value, std::string& out, bool converted) const {
    // Clearing first means that each early return, and an unknown dual representation, gives an
    // empty dual part. Value type 1 is text typed by the user, so there is no number to convert.
    out.clear();
    if (valueType_ == 1 || !std::isfinite(value)) return;
    double v = std::fabs(value);
    std::string s;
    switch (dualRep_) {
        case kDecimal:
        case kDecimalDegrees:
            if (converted) Convert(v, units_, dualUnits_, unitScale_, dualConversion_);
            else if (dualRep_ == kDecimalDegrees) v = NormalisedDegrees(v);
            else Convert(v, actualUnits_, dualUnits_, actualUnitScale_, dualConversion_);
            s = DecimalText(v, dualPrecision_, dualTrailingZeros_, dualLeadingZero_, dualDecimalPoint_);
            if (dualRep_ == kDecimalDegrees) s += kDegreeSign;
            else if (showDualLabel_ && !converted) s += " " + Escaped(dualLabel_);
            break;
        case kFractional: {
            if (converted) Convert(v, units_, dualUnits_, unitScale_, dualConversion_);
            else Convert(v, actualUnits_, dualUnits_, actualUnitScale_, dualConversion_);
            const Fraction f = SplitFraction(v, dualRoundoff_);
            s = Fixed(static_cast<double>(f.whole), 0);
            // Unlike the primary fraction, the whole part is kept even at zero, so 0.5 reads
            // 0-1/2.
            if (f.m != 0) s += "-" + FractionPart(f.m, f.n);
            if (showDualLabel_ && !converted) s += " " + Escaped(dualLabel_);
            break;
        }
        case kFeetInches: {
            if (converted) Convert(v, units_, ZVMath::kInch, unitScale_, 1.0);
            else Convert(v, actualUnits_, ZVMath::kInch, actualUnitScale_, 1.0);
            const FeetInches r = SplitFeetInches(v, dualRoundoff_);
            s = r.m == 0 ? FormatB(r.feet, r.inches) : FormatE(r.feet, r.inches, r.m, r.n);
            break;
        }
        case kDegMinSec:
        case kDegMin: {
            int d = 0, m = 0, sec = 0;
            if (converted) {
                Convert(v, units_, ZVMath::kDegree, unitScale_, 1.0);
                ZVMath::DegMinSecFormat(v, d, m, sec);
            } else {
                ZVMath::RadToDegMinSecs(v, d, m, sec);
            }
            s = DegreesText(d, m, sec, dualRep_, leadingZero_);
            break;
        }
        case kRadians:
            if (converted) Convert(v, units_, ZVMath::kRadian, unitScale_, 1.0);
            s = PlainDecimalText(v, precision_, leadingZero_);
            break;
        case kGrads:
            if (converted) Convert(v, units_, ZVMath::kGrad, unitScale_, 1.0);
            else v *= 200 / ZVMath::PI;
            s = PlainDecimalText(v, precision_, leadingZero_);
            break;
        default:
            return;
    }
    // The line break lets GetPrimaryAndDualText find the dual part, and the bracket shows
    // GetToleranceText where the dual sign goes.
    out = "|EOL[" + s + "]";
}

// Writes the tolerance as two texts in the same markup as the value. The symmetric form fills only
// upper and does not touch lower, so pass in empty strings.
void ZVDimValueText::GetToleranceText(zv_string& upper, zv_string& lower, bool flag) const {
    const bool linear = representation_ < kDecimalDegrees;
    auto valueText = [&](double v, bool converted) {
        zv_string t;
        UpdateValueText(v, t, converted, flag);
        return TextOf(t);
    };
    switch (toleranceType_) {
        case kDeviations: {
            auto signed_ = [&](double deviation, bool isUpper) {
                std::string t = valueText(deviation, linear);
                const std::size_t b = t.find('[');
                const bool dualPart = b != std::string::npos && b > 0;
                auto sign = [&](const char* mark) {
                    // The later position has to be filled first: inserting at the front would
                    // shift the bracket position b. 0.1|EOL[0.004] becomes +0.1|EOL[+0.004].
                    if (dualPart) t.insert(b + 1, mark);
                    t.insert(0, mark);
                };
                // A deviation within the tiny margin counts as zero. With shortZero_ it keeps a
                // sign chosen by its side, plus for upper and minus for lower; otherwise a space
                // can stand in the sign's place.
                if (deviation > kTiny) sign("+");
                else if (deviation < -kTiny) sign("-");
                else if (shortZero_) sign(isUpper ? "+" : "-");
                else if (flag) t += "|EOL 0";
                else t = dualPart ? " 0|EOL[ 0]" : " 0";
                return Parsed(t);
            };
            upper = signed_(positiveTolerance_, true);
            lower = signed_(negativeTolerance_, false);
            return;
        }
        case kSymmetric: {
            std::string t = std::string(kPlusMinus) + valueText(positiveTolerance_, linear);
            // The first character of the text is the sign itself (two bytes here).
            const std::size_t b = t.find('[', std::string(kPlusMinus).size());
            if (b != std::string::npos) t.insert(b + 1, kPlusMinus);
            upper = Parsed(t);
            return;
        }
        case kLimitsStacked:
        case kLimitsInline: {
            // Both are emptied before the check for user text, so a typed text has no limits.
            upper.ClearEntries();
            lower.ClearEntries();
            if (valueType_ == 1) return;
            double base = valueType_ >= 2 && valueType_ <= 5 ? suppliedValue_ : measuredValue_;
            std::string u, l;
            if (linear) {
                // Tolerances are given in display units, so a measured base must be brought there
                // before they are added. A measured 10 with +0.1 and -0.05 gives the limits 10.1
                // and 9.95, passed on as converted so they are not scaled twice.
                if (valueType_ == 0) {
                    if (flag) Convert(base, units_, dualUnits_, unitScale_, dualConversion_);
                    else Convert(base, actualUnits_, units_, actualUnitScale_, unitScale_);
                }
                u = valueText(base + positiveTolerance_, true);
                l = valueText(base + negativeTolerance_, true);
            } else {
                // An angular base stays in radians, so the tolerance in degrees is scaled to
                // match: 0.5 degrees adds about 0.0087. The sum is then formatted like a measured
                // angle.
                u = valueText(base + positiveTolerance_ * ZVMath::DegToRad, false);
                l = valueText(base + negativeTolerance_ * ZVMath::DegToRad, false);
            }
            if (toleranceType_ == kLimitsInline) {
                EraseAll(u, "|EOL");
                EraseAll(l, "|EOL");
                const std::size_t a = u.find('['), c = l.find('[');
                if (a == std::string::npos || c == std::string::npos) {
                    u = u + " - " + l;
                } else {
                    // Regroups two value-and-dual pairs by unit. 10.1[0.398] and 9.95[0.392]
                    // become 10.1 - 9.95 and [0.398 - 0.392]; the upper's closing bracket and the
                    // lower's opening one are cut out. With dual placement 0 a space joins them,
                    // so GetPrimaryAndDualText finds no break and keeps everything as primary.
                    const std::string primary = u.substr(0, a) + " - " + l.substr(0, c);
                    const std::string dualPart = u.substr(a, u.size() - 1 - a) + " - " + l.substr(c + 1);
                    u = primary + (dualPlacement_ != 0 ? "|EOL" : " ") + dualPart;
                }
                // The inline form is one text, held in upper; lower ends up empty.
                l.clear();
            }
            upper = Parsed(u);
            lower = Parsed(l);
            if (upper.GetNumEntries() > 0) upper.SetSymbol(0, 0);
            if (lower.GetNumEntries() > 0) lower.SetSymbol(0, 0);
            return;
        }
        case kUserTolerance:
            // User tolerances are handed over as entered, with no formatting or sign added.
            upper = positiveToleranceText_;
            lower = negativeToleranceText_;
            return;
        default:
            upper.ClearEntries();
            lower.ClearEntries();
            return;
    }
}

// Splits at the first line break, in either letter case: 25.4|EOL[1] gives 25.4 and 1. Without a
// break the whole text is primary and dual is not written, so the caller must pass it empty.
void ZVDimValueText::GetPrimaryAndDualText(const zv_string& text, zv_string& primary, zv_string& dual) const {
    const std::string s = TextOf(text);
    std::size_t a = std::string::npos;
    // Starting at 1 means that a break at the very front does not split, so the primary part is
    // never cut down to nothing.
    for (std::size_t i = s.find('|', 1); i != std::string::npos; i = s.find('|', i + 1)) {
        if (i + 3 < s.size() && std::tolower(static_cast<unsigned char>(s[i + 1])) == 'e' &&
            std::tolower(static_cast<unsigned char>(s[i + 2])) == 'o' &&
            std::tolower(static_cast<unsigned char>(s[i + 3])) == 'l') {
            a = i;
            break;
        }
    }
    if (a == std::string::npos) {
        primary = text;
        return;
    }
    std::string rest = s.substr(a + 4);
    // The brackets go because GetMainBodyText puts its own pair around the dual value and its
    // tolerance together.
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == '[' || c == ']'; }), rest.end());
    primary = Parsed(s.substr(0, a));
    dual = Parsed(rest);
}

void ZVDimValueText::GetMainBodyText(zv_string& out) const {
    out.ClearEntries();
    if (!IsValueTextMirrored() && modifier_ != 0 && !(standard_ == 3 && (modifier_ == 1 || modifier_ == 2)))
        out.AddEntry(modifier_, "");
    if (valueType_ == 1) {
        // Text typed by the user stands alone: the assignment replaces the modifier entry that may
        // just have been added.
        out = text_;
        return;
    }
    zv_string p, pDual, u, uDual, l, lDual, upper, lower;
    GetPrimaryAndDualText(text_, p, pDual);
    GetToleranceText(upper, lower, false);
    GetPrimaryAndDualText(upper, u, uDual);
    GetPrimaryAndDualText(lower, l, lDual);

    const bool limits = toleranceType_ == kLimitsStacked || toleranceType_ == kLimitsInline;
    const bool stacked = toleranceType_ == kDeviations || toleranceType_ == kLimitsStacked;
    // Limits take the place of the nominal value, so it is written only for the other tolerance
    // types, followed by a space when a tolerance comes next.
    if (!limits) {
        if (p.GetNumEntries() > 0) out += p;
        if (toleranceType_ != kNoTolerance && toleranceType_ != kBasic) out.AddEntry(0, " ");
    }
    // The piece is taken by value because its first entry gets a new symbol. An empty piece has no
    // entry to mark, hence the check.
    auto addAs = [&](zv_string piece, ZVSSymbolType symbol) {
        if (piece.GetNumEntries() > 0) piece.SetSymbol(0, symbol);
        out += piece;
    };
    if (stacked) {
        addAs(u, ZVSSymbol::Superscript);
        addAs(l, ZVSSymbol::Subscript);
    } else {
        out += u;
        out += l;
    }
    if (!useDual_) return;
    if (dualPlacement_ == 0) out.AddEntry(0, " ");
    else out += Parsed(toleranceType_ == kLimitsStacked ? "|EOL|EOL" : "|EOL");
    // Tracks whether the bracket is open, so that value and tolerance share one pair and no empty
    // pair is written. Inline limits joined by a space, for instance, have no separate dual part
    // and open none here.
    bool opened = false;
    auto open = [&] {
        if (!opened) out.AddEntry(ZVSSymbol::OpenBracket, "");
        opened = true;
    };
    if (!limits) {
        // The opening bracket is parsed together with the dual value, so the flag is set by hand
        // to stop open() from adding a second one.
        out += Parsed("|OBK" + TextOf(pDual));
        opened = true;
    }
    if (stacked) {
        open();
        addAs(uDual, ZVSSymbol::Superscript);
        addAs(lDual, ZVSSymbol::Subscript);
    } else if (uDual.GetNumEntries() > 0 || lDual.GetNumEntries() > 0) {
        open();
        out += uDual;
        out += lDual;
    }
    if (opened) out.AddEntry(ZVSSymbol::CloseBracket, "");
}

// Appends to out without clearing it, so pass an empty string for a fresh text. The result tells
// whether prefix, body or suffix had any entry, whatever out held before.
bool ZVDimValueText::GetFormattedDimensionText(zv_string& out) const {
    zv_string body;
    GetMainBodyText(body);
    out += prefix_;
    out += body;
    out += suffix_;
    return prefix_.GetNumEntries() > 0 || body.GetNumEntries() > 0 || suffix_.GetNumEntries() > 0;
}

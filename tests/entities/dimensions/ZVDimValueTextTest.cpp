// A dimension's value text: each representation's rounding, zero suppression, carries and labels,
// the tolerance forms, the dual part and the assembled main body, compared as text forms.
#include "entities/dimensions/ZVDimValueText.h"

#include "base/ZVNumText.h"
#include "core/ZVMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using Arrange = std::function<void(ZVDimValueText&)>;

// Copies the text out through MakeCString, so the expectations compare plain std::string contents
// and a failure prints both sides.
std::string TextOf(const zv_string& s) {
    std::string out;
    s.MakeCString(out);
    return out;
}

// Each call starts from a freshly built ZVDimValueText, so a row sets only what differs from the
// defaults. The rows lean on those defaults: decimal form, three places, leading and trailing
// zeros off. That is why 0.25 with no setup gives ".25".
std::string ValueText(double value, const Arrange& setup) {
    ZVDimValueText d;
    setup(d);
    zv_string out;
    d.UpdateValueText(value, out, false, false);
    return TextOf(out);
}

// Gives the angle in radians, the unit the angular representations start from. All the parameters
// are doubles, so m / 60 keeps its fraction: 59, 59, 40 makes 59.99444 degrees before the factor.
double Degrees(double d, double m, double s) {
    return (d + m / 60 + s / 3600) * ZVMath::DegToRad;
}

// The degree sign in UTF-8. As a separate string it is joined with +, so a hex digit after it can
// never be read as part of the escape.
const std::string kDeg = "\xC2\xB0";

TEST(ZVDimValueText, ValuesInEachRepresentation) {
    // The name is what SCOPED_TRACE prints when a row fails. The setup runs on the fresh object
    // before the value is formatted, and the result must equal want in every character, blanks
    // included.
    struct Case {
        const char* name;
        double value;
        Arrange setup;
        std::string want;
    };
    const Case cases[] = {
        // The 12-decimal text decides: 2.345 is stored just below, and still shows 2.35.
        {"decimal rounds on its text", 2.345, [](ZVDimValueText& d) { d.precision_ = 2; }, "2.35"},
        {"decimal point character", 2.345,
         [](ZVDimValueText& d) {
             d.precision_ = 2;
             d.decimalPoint_ = ',';
         },
         "2,35"},
        {"a zero keeps its digit", 0.0004, [](ZVDimValueText&) {}, "0"},
        {"a zero keeps its digit with the leading zero off", 0.0004,
         [](ZVDimValueText& d) { d.leadingZero_ = false; }, "0"},
        {"trailing zeros go", 10.50, [](ZVDimValueText& d) { d.precision_ = 2; }, "10.5"},
        {"and a bare point", 100.00, [](ZVDimValueText& d) { d.precision_ = 2; }, "100"},
        {"trailing zeros kept", 10.5,
         [](ZVDimValueText& d) {
             d.precision_ = 2;
             d.trailingZeros_ = true;
         },
         "10.50"},
        {"leading zero off", 0.25, [](ZVDimValueText&) {}, ".25"},
        {"leading zero on", 0.25, [](ZVDimValueText& d) { d.leadingZero_ = true; }, "0.25"},
        {"negative values show their magnitude", -1.5, [](ZVDimValueText&) {}, "1.5"},
        {"whole parts beyond 32 bits", 3000000000.125, [](ZVDimValueText& d) { d.precision_ = 2; },
         "3000000000.13"},
        // A settings file may store any precision; twelve places is the most shown.
        {"precision 44 prints as 12", 1.0 / 3, [](ZVDimValueText& d) { d.precision_ = 44; }, ".333333333333"},
        {"unit label", 2.5,
         [](ZVDimValueText& d) {
             d.showLabel_ = true;
             d.unitLabel_ = "IN";
         },
         "2.5 IN"},
        {"a bar in a label stays a bar", 2.5,
         [](ZVDimValueText& d) {
             // A single bar opens a code such as |DIA or |EOL in these texts. The label's own bar
             // is therefore doubled, or this label would come out as an "a" followed by a diameter
             // sign.
             d.showLabel_ = true;
             d.unitLabel_ = "a|DIA";
         },
         "2.5 a||DIA"},
        {"inches shown in millimetres", 1.0, [](ZVDimValueText& d) { d.units_ = 1; }, "25.4"},
        {"fraction", 0.5,
         [](ZVDimValueText& d) {
             d.representation_ = 1;
             d.roundoff_ = 16;
         },
         "1/2"},
        {"fraction with the leading zero", 0.5,
         [](ZVDimValueText& d) {
             d.representation_ = 1;
             d.roundoff_ = 16;
             d.leadingZero_ = true;
         },
         "0-1/2"},
        {"a fraction that rounds up carries", 1.97,
         [](ZVDimValueText& d) {
             // The roundoff is the denominator: 1.97 * 16 = 31.52 rounds to 32 sixteenths. That is
             // a full 2, so the fraction disappears and the whole part goes up by one.
             d.representation_ = 1;
             d.roundoff_ = 16;
         },
         "2"},
        {"feet and inches", 27.5,
         [](ZVDimValueText& d) {
             // 27.5 inches are 2 feet and 3.5 inches. With halves as the finest step the rest is
             // written 3-1/2.
             d.representation_ = 2;
             d.roundoff_ = 2;
         },
         "2'- 3-1/2\""},
        {"inches that round to twelve carry into a foot", 11.99,
         [](ZVDimValueText& d) {
             // 11.99 * 8 = 95.92 rounds to 96 eighths, which is 12 inches. Without the carry the
             // text would show twelve inches and no foot.
             d.representation_ = 2;
             d.roundoff_ = 8;
         },
         "1'- 0\""},
        // A roundoff of 0 (a damaged or hand-made record) rounds to whole units rather than adding one.
        {"fraction at roundoff 0", 2.3,
         [](ZVDimValueText& d) {
             d.representation_ = 1;
             d.roundoff_ = 0;
         },
         "2"},
        {"fraction at roundoff 0 rounds up", 2.7,
         [](ZVDimValueText& d) {
             d.representation_ = 1;
             d.roundoff_ = 0;
         },
         "3"},
        {"feet and inches at roundoff 0", 27.25,
         [](ZVDimValueText& d) {
             d.representation_ = 2;
             d.roundoff_ = 0;
         },
         "2'- 3\""},
        {"degrees", ZVMath::PI / 4, [](ZVDimValueText& d) { d.representation_ = 3; }, "45" + kDeg},
        {"degrees and minutes carry", Degrees(59, 59, 40), [](ZVDimValueText& d) { d.representation_ = 7; },
         "60" + kDeg + " 0'"},
        {"degrees, minutes and seconds", Degrees(10, 5, 7),
         [](ZVDimValueText& d) {
             // Degrees are divided by blanks from the minutes and seconds: 10.085278 degrees
             // splits into 10, then 5 minutes, then 7 seconds.
             d.representation_ = 4;
             d.leadingZero_ = true;
         },
         "10" + kDeg + " 5' 7\""},
        {"radians keep trailing zeros", 1.0, [](ZVDimValueText& d) { d.representation_ = 5; }, "1.000"},
        {"grads", ZVMath::PI / 2,
         [](ZVDimValueText& d) {
             // A quarter turn is 100 grads. The zero after the point stays although trailingZeros_
             // is not set, as it does for radians.
             d.representation_ = 6;
             d.precision_ = 1;
         },
         "100.0"},
        // The reference parentheses enclose the dual part too.
        {"reference with dual value", 2.345,
         [](ZVDimValueText& d) {
             // The dual value comes from the unrounded one: 2.345 * 25.4 = 59.563, shown as 59.56.
             // Starting from the rounded 2.35 would give 59.69.
             d.precision_ = 2;
             d.dualPrecision_ = 2;
             d.reference_ = true;
             d.useDual_ = true;
         },
         "(2.35|EOL[59.56])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueText(c.value, c.setup), c.want);
    }
}

// The value text rounds on the digits of the 12-decimal text, as RoundDecimalPlaces does: a sweep of
// values and precisions gives the same digits both ways.
TEST(ZVDimValueText, DecimalTextsRoundAsRoundDecimalPlaces) {
    // Both zero settings are on so that the text has the plain fixed layout FormatFixed writes.
    // With either off the two sides would differ in form even where the digits agree.
    ZVDimValueText d;
    d.trailingZeros_ = true;
    d.leadingZero_ = true;
    // A fixed starting state makes a failure repeat with the same values. It must not be 0,
    // because the shifts and exclusive-ors below would then give 0 for ever.
    std::uint64_t state = 88172645463325252ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        // Gives 0 to 12 places, up to the most that a value text shows. Odd steps divide by 1000,
        // so a draw of 12345 gives 12.345, which is a tie at two places.
        const int places = static_cast<int>(next() % 13);
        // Values with few decimals hit the ties; values of every size hit the long whole parts.
        const double v = i % 2 ? static_cast<double>(next() % 100000000) / 1000.0
                               : std::ldexp(static_cast<double>(next() % 1000000) / 1000000.0,
                                            static_cast<int>(next() % 60));
        d.precision_ = static_cast<unsigned char>(places);
        zv_string out;
        d.UpdateValueText(v, out, false, false);
        const double rounded = ZVMath::RoundDecimalPlaces(v, places);
        // Where the rounded value has more digits than a double holds, only the text keeps them all.
        if (rounded * std::pow(10.0, places) >= 1e14) continue;
        ASSERT_EQ(TextOf(out), zv::FormatFixed(rounded, places)) << v << " to " << places;
        ++checked;
    }
    // Makes sure that the skip above leaves more than half of the 200000 draws compared, so the
    // sweep cannot pass by leaving nearly everything out.
    EXPECT_GT(checked, 100000);
}

TEST(ZVDimValueText, AValueThatIsNotFiniteLeavesTheTextAlone) {
    ZVDimValueText d;
    // The text is filled beforehand, so an implementation that cleared it or wrote something for
    // NaN or infinity would be noticed. The same string serves both values, as neither call may
    // touch it.
    zv_string out("2.5");
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        d.UpdateValueText(bad, out, false, false);
        EXPECT_EQ(TextOf(out), "2.5");
    }
}

// The upper and lower texts are what GetToleranceText gives on its own. The body is what
// GetMainBodyText makes of the value text, the tolerance and the modifier together.
struct TolCase {
    const char* name;
    Arrange setup;
    std::string upper, lower, body;
};

// Returns a whole object, and the rows assign it over their own. A row must therefore call this
// first and make its other settings afterwards, or they are overwritten.
ZVDimValueText Deviations(double plus, double minus) {
    ZVDimValueText d;
    d.precision_ = 3;
    d.toleranceType_ = ZVDimValueText::kDeviations;
    d.positiveTolerance_ = plus;
    d.negativeTolerance_ = minus;
    return d;
}

TEST(ZVDimValueText, TolerancesAndTheMainBody) {
    const TolCase cases[] = {
        {"deviations stack after a blank", [](ZVDimValueText& d) { d = Deviations(0.005, -0.005); }, "+.005",
         "-.005", "2.35 |SUP+.005|SUP|SUB-.005|SUB"},
        {"a zero deviation shows a blank and a zero", [](ZVDimValueText& d) { d = Deviations(0.005, 0.0); },
         "+.005", " 0", "2.35 |SUP+.005|SUP|SUB 0|SUB"},
        {"a short zero shows its sign",
         [](ZVDimValueText& d) {
             d = Deviations(0.005, 0.0);
             d.shortZero_ = true;
         },
         "+.005", "-0", "2.35 |SUP+.005|SUP|SUB-0|SUB"},
        {"symmetric",
         [](ZVDimValueText& d) {
             // Only the positive tolerance is shown, behind the plus-minus sign. The lower text
             // stays empty and the zero negative tolerance does not appear.
             d = Deviations(0.005, 0.0);
             d.toleranceType_ = ZVDimValueText::kSymmetric;
         },
         "\xC2\xB1.005", "", "2.35 \xC2\xB1.005"},
        {"limits on one line",
         [](ZVDimValueText& d) {
             // The limits are worked out from the measured value: 2.345 + 0.01 = 2.355 shows as
             // 2.36, and 2.335 shows as 2.34. On one line both go into the upper text and the
             // lower one stays empty.
             d = Deviations(0.01, -0.01);
             d.toleranceType_ = ZVDimValueText::kLimitsInline;
             d.precision_ = 2;
         },
         "2.36 - 2.34", "", "2.36 - 2.34"},
        {"limits stacked leave the value out",
         [](ZVDimValueText& d) {
             d = Deviations(0.01, -0.01);
             d.toleranceType_ = ZVDimValueText::kLimitsStacked;
             d.precision_ = 2;
         },
         "2.36", "2.34", "|SUP2.36|SUP|SUB2.34|SUB"},
        {"dual deviations in brackets",
         [](ZVDimValueText& d) {
             // 0.005 * 25.4 = 0.127 gives the dual deviations. In the single tolerance texts the
             // dual part follows |EOL, while the body puts the dual value and its two deviations
             // together between |OBK and |CBK.
             d = Deviations(0.005, -0.005);
             d.useDual_ = true;
             d.dualPrecision_ = 3;
         },
         "+.005|EOL[+.127]", "-.005|EOL[-.127]",
         "2.35 |SUP+.005|SUP|SUB-.005|SUB |OBK59.563|SUP+.127|SUP|SUB-.127|SUB|CBK"},
        {"a modifier goes in front", [](ZVDimValueText& d) { d.modifier_ = ZVSSymbol::Diameter; }, "", "",
         "|DIA2.35"},
        {"standard 3 shows no diameter sign",
         [](ZVDimValueText& d) {
             d.modifier_ = ZVSSymbol::Diameter;
             d.standard_ = 3;
         },
         "", "", "2.35"},
        {"the user's text replaces everything",
         [](ZVDimValueText& d) {
             d.modifier_ = ZVSSymbol::Diameter;
             d.valueType_ = 1;
             d.text_ = "TYP";
         },
         "", "", "TYP"},
    };
    for (const TolCase& c : cases) {
        SCOPED_TRACE(c.name);
        ZVDimValueText d;
        c.setup(d);
        // Set after the row's setup, since a setup that assigns Deviations replaces the whole
        // object and would lose a value stored earlier.
        d.measuredValue_ = 2.345;
        // A value type of 1 means the user's own text, which the row has already put into text_.
        // Formatting the measured value here would overwrite it.
        if (d.valueType_ != 1) {
            // The value text is made with two places and the tolerances with the row's own
            // precision. The precision is changed only for this call and then put back, so the
            // value reads 2.35 beside a deviation of .005.
            const unsigned char keep = d.precision_;
            d.precision_ = 2;
            d.UpdateValueText(d.measuredValue_, d.text_, false, false);
            d.precision_ = keep;
        }
        zv_string upper, lower, body;
        d.GetToleranceText(upper, lower, false);
        EXPECT_EQ(TextOf(upper), c.upper);
        EXPECT_EQ(TextOf(lower), c.lower);
        d.GetMainBodyText(body);
        EXPECT_EQ(TextOf(body), c.body);
    }
}

TEST(ZVDimValueText, PrefixSuffixAndTheDualSplit) {
    ZVDimValueText d;
    // The dual string starts with a marker text and is not cleared between the calls. The second
    // call, whose input has no separator, must leave the 59.56 of the first one standing.
    zv_string primary, dual("unchanged");
    // The separator is found in lower case as well, and the square brackets are taken off the dual
    // part.
    d.GetPrimaryAndDualText(zv_string("2.35|eol[59.56]"), primary, dual);
    EXPECT_EQ(TextOf(primary), "2.35");
    EXPECT_EQ(TextOf(dual), "59.56");
    d.GetPrimaryAndDualText(zv_string("2.35"), primary, dual);
    EXPECT_EQ(TextOf(primary), "2.35");
    EXPECT_EQ(TextOf(dual), "59.56");

    zv_string out;
    // Nothing has been put into text_ yet, so there is no dimension text to format and the call
    // reports false.
    EXPECT_FALSE(d.GetFormattedDimensionText(out));
    d.text_ = "2.35";
    // Prefix and suffix are joined to the text as they stand. The blanks in the result are the
    // ones written in these two strings.
    d.prefix_ = "2X ";
    d.suffix_ = " THRU";
    EXPECT_TRUE(d.GetFormattedDimensionText(out));
    EXPECT_EQ(TextOf(out), "2X 2.35 THRU");
}

}  // namespace

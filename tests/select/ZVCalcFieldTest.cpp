/*
 * Runs the code behind numeric dialog fields over a table of typed texts. For each case Save picks
 * the bounds that belong to one kind of field, calls the matching ZVCalcField function and hands
 * back whether the exchange goes on, the variable and the field's text. The test host collects the
 * message boxes, and MessageOf reduces the last one to its number and values. The remaining tests
 * look at how values are formatted, at the separate minimum and maximum checks, and at messages
 * built from a loaded language catalog.
 */
#include "select/ZVCalcField.h"

#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The kinds of field a dialog binds, each with the bounds its exchange function gives the core.
enum class Field {
    Int,            // int, no bounds
    Int1to10,       // int, 1..10
    IntMin5,        // int, at least 5
    IntMax5,        // int, at most 5
    Short,          // short: -32768..32767
    Byte,           // unsigned char: 0..255
    UInt,           // unsigned, no bounds
    UIntMin5,       // unsigned, at least 5
    Real,           // double, 12 digits, no bounds
    Real0to10,      // double, 0 <= v <= 10
    RealOpen,       // double, 0 < v < 10
    RealGtLe,       // double, 0 < v <= 10
    RealGeLt,       // double, 0 <= v < 10
    RealGt0,        // double, v > 0
    RealGe0,        // double, v >= 0
    RealLt10,       // double, v < 10
    RealLe10,       // double, v <= 10
    RealMisplaced,  // double, kinds in the wrong positions (3 low, 2 high): no bound at all
    RealThird3,     // double, at most 1/3, shown with 3 digits
    Undefined,      // double that may be left empty
};

// Filled by position in Save's return statement, so the order of the members matters.
struct Outcome {
    bool pass;
    double value;
    std::string shown;
};

// Works on a copy of the typed text, because the core rewrites it: "3*4" comes back as "12", and a
// refused text as the old value. The variable starts at before, so a refusal shows up as an
// unchanged value.
Outcome Save(Field field, const std::string& typed, double before) {
    std::string text = typed;
    bool pass = false;
    double after = before;
    // The variable is a real 32-bit integer during the call and becomes a double only for the
    // comparison. A double holds each 32-bit integer exactly, so the tables can use one number
    // type for all fields.
    const auto signedField = [&](std::int32_t min, std::int32_t max) {
        auto v = static_cast<std::int32_t>(before);
        pass = ZVCalcField::SaveSigned(text, v, min, max);
        after = v;
    };
    // The value before must not be negative, since converting a negative double to an unsigned
    // type is undefined. A typed "-1" is another matter: it wraps to 4294967295, which passes
    // without a maximum but fails a byte field's 255.
    const auto unsignedField = [&](std::uint32_t min, std::uint32_t max) {
        auto v = static_cast<std::uint32_t>(before);
        pass = ZVCalcField::SaveUnsigned(text, v, min, max);
        after = v;
    };
    // Passes the outcome's own double by reference, so nothing is rounded on the way. That lets
    // the tests tell 1e-20 from 0, and a full 1/3 from the 12 digits shown for it.
    const auto realField = [&](ZVS::CalcTextRange lk, double low, ZVS::CalcTextRange hk, double high,
                               int digits = -1) {
        pass = ZVCalcField::SaveDouble(text, after, lk, low, hk, high, digits);
    };
    switch (field) {
        case Field::Int:
            signedField(ZVCalcField::kNoMinimum, ZVCalcField::kNoMaximum);
            break;
        case Field::Int1to10:
            signedField(1, 10);
            break;
        case Field::IntMin5:
            signedField(5, ZVCalcField::kNoMaximum);
            break;
        case Field::IntMax5:
            signedField(ZVCalcField::kNoMinimum, 5);
            break;
        case Field::Short:
            signedField(-32768, 32767);
            break;
        case Field::Byte:
            unsignedField(0, 255);
            break;
        case Field::UInt:
            unsignedField(0, ZVCalcField::kNoUnsignedMaximum);
            break;
        case Field::UIntMin5:
            unsignedField(5, ZVCalcField::kNoUnsignedMaximum);
            break;
        case Field::Real:
            // Beside NoBound the zeros are only fillers, not limits: 2.5 is stored here although
            // it lies above both.
            realField(ZVS::NoBound, 0, ZVS::NoBound, 0);
            break;
        case Field::Real0to10:
            realField(ZVS::AtLeast, 0, ZVS::AtMost, 10);
            break;
        case Field::RealOpen:
            realField(ZVS::Greater, 0, ZVS::Less, 10);
            break;
        case Field::RealGtLe:
            realField(ZVS::Greater, 0, ZVS::AtMost, 10);
            break;
        case Field::RealGeLt:
            realField(ZVS::AtLeast, 0, ZVS::Less, 10);
            break;
        case Field::RealGt0:
            realField(ZVS::Greater, 0, ZVS::NoBound, 0);
            break;
        case Field::RealGe0:
            realField(ZVS::AtLeast, 0, ZVS::NoBound, 0);
            break;
        case Field::RealLt10:
            realField(ZVS::NoBound, 0, ZVS::Less, 10);
            break;
        case Field::RealLe10:
            realField(ZVS::NoBound, 0, ZVS::AtMost, 10);
            break;
        case Field::RealMisplaced:
            // A value of -100 is below 10, so it would be refused if AtLeast 10 were tested in the
            // high position. The table expects it to pass.
            realField(ZVS::Less, 0, ZVS::AtLeast, 10);
            break;
        case Field::RealThird3:
            // The limit is compared in full but printed with three digits, so 0.5 is refused with
            // "0.333" in the message.
            realField(ZVS::NoBound, 0, ZVS::AtMost, 1.0 / 3, 3);
            break;
        case Field::Undefined:
            pass = ZVCalcField::SaveUndefined(text, after, -1);
            break;
    }
    return {pass, after, text};
}

// Without language texts a message shows its number and its values: "[missing text 11006] 1 10".
std::string MessageOf(const ZVTestHost& host) {
    // No box gives an empty string, which is what the table holds for cases that stay silent.
    if (host.boxes.Shown().empty()) return "";
    std::string text = host.boxes.Shown().back().text;
    const std::string prefix = "[missing text ";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the prefix. Texts from a loaded catalog lack it and are returned unchanged.
    if (text.rfind(prefix, 0) == 0) {
        text.erase(0, prefix.size());
        // With the 14 characters of the prefix gone, "11006] 1 10" is left; dropping the bracket
        // gives "11006 1 10".
        text.erase(text.find(']'), 1);
    }
    return text;
}

// A false pass does not by itself mean a refusal. An evaluated expression also stops the exchange,
// so that the user sees the result first: "3*4" gives false, yet 12 is stored and no message
// appears. After a refusal the variable keeps its old value and the text shows it.
struct Case {
    const char* what;
    Field field;
    const char* typed;
    double before;
    bool pass;            // the exchange goes on
    double after;         // the variable afterwards
    const char* shown;    // the field's text afterwards
    const char* message;  // the one box shown ("" none): number and values
};

// The value an empty field leaves in its variable. When it is already there, a refused text puts
// back an empty field instead of a number.
constexpr double kMax = ZVCalcField::kUndefined;

TEST(ZVCalcField, FieldCases) {
    const Case cases[] = {
        // Integer fields.
        {"plain number", Field::Int, "12", 0, true, 12, "12", ""},
        {"expression: stored, shown, exchange stops", Field::Int, "3*4", 0, false, 12, "12", ""},
        {"the confirming second OK passes", Field::Int, "12", 12, true, 12, "12", ""},
        {"truncated toward zero and rewritten", Field::Int, "2.9", 0, true, 2, "2", ""},
        {"negative truncated toward zero", Field::Int, "-2.9", 0, true, -2, "-2", ""},
        {"blanks around: not rewritten", Field::Int, "  7  ", 0, true, 7, "  7  ", ""},
        {"0 is a plain number", Field::Int, "0", 5, true, 0, "0", ""},
        {"-0 goes to the calculator", Field::Int, "-0", 5, false, 0, "0", ""},
        {"+0 goes to the calculator", Field::Int, "+0", 5, false, 0, "0", ""},
        {"empty: refused, old value shown", Field::Int, "", 5, false, 5, "5", "11012"},
        {"refused expression", Field::Int, "2 +* 3", 5, false, 5, "5", "11012"},
        {"1/0 refused", Field::Int, "1/0", 5, false, 5, "5", "11012"},
        {"declaration: no value, no message", Field::Int, "INT \"fieldDecl\"", 5, false, 5, "5", ""},
        {"in range", Field::Int1to10, "10", 5, true, 10, "10", ""},
        {"out of range keeps the dialog open", Field::Int1to10, "12", 5, false, 5, "5", "11006 1 10"},
        {"out of range expression", Field::Int1to10, "6*2", 5, false, 5, "5", "11006 1 10"},
        {"below a lone minimum", Field::IntMin5, "4", 7, false, 7, "7", "11007 5"},
        {"above a lone maximum", Field::IntMax5, "6", 2, false, 2, "2", "11008 5"},
        {"short bounds", Field::Short, "40000", 1, false, 1, "1", "11006 -32768 32767"},
        {"too big for 32 bits is refused, not wrapped", Field::Int, "3000000000", 1, false, 1, "1",
         "11006 -2147483648 2147483647"},
        {"beyond 64 bits", Field::Int, "1e30", 1, false, 1, "1", "11006 -2147483648 2147483647"},
        {"byte over 255", Field::Byte, "300", 9, false, 9, "9", "11011 255"},
        {"byte 255", Field::Byte, "255", 9, true, 255, "255", ""},
        {"negative in an unsigned field wraps", Field::UInt, "-1", 9, true, 4294967295.0, "4294967295", ""},
        {"negative in a byte field wraps out of range", Field::Byte, "-1", 9, false, 9, "9", "11011 255"},
        {"unsigned too big for 32 bits", Field::UInt, "5000000000", 9, false, 9, "9", "11009 0 4294967295"},
        {"unsigned below a lone minimum", Field::UIntMin5, "3", 9, false, 9, "9", "11010 5"},
        // Real fields.
        {"real plain number", Field::Real, "2.5", 0, true, 2.5, "2.5", ""},
        {"tiny plain number kept", Field::Real, "1e-20", 0, true, 1e-20, "1e-20", ""},
        {"tiny expression snaps to 0", Field::Real, "0.0000000001*0.0000000001", 1, false, 0, "0", ""},
        {"real expression shown with 12 digits", Field::Real, "1/3", 0, false, 1.0 / 3, "0.333333333333", ""},
        {"plain text rewritten to the value's", Field::Real, "7.50", 0, true, 7.5, "7.5", ""},
        {"real empty", Field::Real, " ", 4, false, 4, "4", "11012"},
        {"not finite refused", Field::Real, "1e999", 4, false, 4, "4", "11012"},
        {"real out of range keeps the dialog open", Field::Real0to10, "12", 4, false, 4, "4", "11054 0 10"},
        {"inclusive bound passes", Field::Real0to10, "10", 4, true, 10, "10", ""},
        {"open interval at its low end", Field::RealOpen, "0", 4, false, 4, "4", "11051 0 10"},
        {"greater / at most", Field::RealGtLe, "11", 4, false, 4, "4", "11052 0 10"},
        {"at least / less", Field::RealGeLt, "10", 4, false, 4, "4", "11053 0 10"},
        {"greater than alone", Field::RealGt0, "0", 4, false, 4, "4", "11004 0"},
        {"at least alone", Field::RealGe0, "-1", 4, false, 4, "4", "11046 0"},
        {"less than alone", Field::RealLt10, "10", 4, false, 4, "4", "11005 10"},
        {"at most alone", Field::RealLe10, "10.5", 4, false, 4, "4", "11047 10"},
        {"kinds in the wrong positions test nothing", Field::RealMisplaced, "-100", 4, true, -100, "-100",
         ""},
        {"bounds printed to the field's digits", Field::RealThird3, "0.5", 0.25, false, 0.25, "0.25",
         "11047 0.333"},
        // Fields that may be left empty.
        {"empty means not set", Field::Undefined, "", 4, true, kMax, "", ""},
        {"blanks mean not set", Field::Undefined, "  \t", 4, true, kMax, "  \t", ""},
        {"a value as in a real field", Field::Undefined, "3", kMax, true, 3, "3", ""},
        {"refused: not set stays not set, shown empty", Field::Undefined, "2 +* 3", kMax, false, kMax, "",
         "11012"},
        {"refused: a set value is shown", Field::Undefined, "2 +* 3", 4, false, 4, "4", "11012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each case keeps the boxes of earlier cases out of the message and the
        // count below. It has to exist before Save runs, as it collects what Save shows.
        ZVTestHost host;
        const Outcome o = Save(c.field, c.typed, c.before);
        EXPECT_EQ(o.pass, c.pass);
        // An exact comparison on purpose: a tiny expression result must become 0 itself, not
        // merely something close to it.
        EXPECT_EQ(o.value, c.after);
        EXPECT_EQ(o.shown, c.shown);
        EXPECT_EQ(MessageOf(host), c.message);
        // MessageOf reads only the last box, so an extra one before it would go unnoticed without
        // this count.
        EXPECT_LE(host.boxes.Shown().size(), 1u) << "one message at most";
    }
}

TEST(ZVCalcField, ShowingValues) {
    EXPECT_EQ(ZVCalcField::ShowDouble(1.0 / 3, -1), "0.333333333333") << "-1 digits stand for 12";
    EXPECT_EQ(ZVCalcField::ShowDouble(1.0 / 3, 4), "0.3333");
    EXPECT_EQ(ZVCalcField::ShowDouble(2.5e-7, 12), "2.5e-07");
    EXPECT_EQ(ZVCalcField::ShowUndefined(ZVCalcField::kUndefined, -1), "");
    // The smallest normal positive double also counts as not set, besides kUndefined. Zero, on the
    // next line, is an ordinary value and must stay visible.
    EXPECT_EQ(ZVCalcField::ShowUndefined(2.2250738585072014e-308, -1), "");
    EXPECT_EQ(ZVCalcField::ShowUndefined(0, -1), "0");
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be written as one negated int literal.
    EXPECT_EQ(ZVCalcField::ShowSigned(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(ZVCalcField::ShowUnsigned(4294967295u), "4294967295");
}

TEST(ZVCalcField, StandAloneMinimumAndMaximum) {
    ZVTestHost host;
    EXPECT_TRUE(ZVCalcField::CheckMinDouble(1, 1, -1)) << "the minimum itself passes";
    EXPECT_TRUE(ZVCalcField::CheckMaxDouble(1, 1, -1));
    // Must come before the failing checks, which add their boxes to the same host.
    EXPECT_TRUE(host.boxes.Shown().empty());
    // The last argument is the number of digits for the bound in the message: -1 prints 2/3 with
    // 12 digits, while 2 in the maximum check below gives 0.67.
    EXPECT_FALSE(ZVCalcField::CheckMinDouble(0.5, 2.0 / 3, -1));
    EXPECT_EQ(MessageOf(host), "11004 0.666666666667");
    EXPECT_FALSE(ZVCalcField::CheckMaxDouble(3, 2.0 / 3, 2));
    EXPECT_EQ(MessageOf(host), "11005 0.67");
}

TEST(ZVCalcField, MessagesReadTheProgramsTexts) {
    // The language texts take the bounds where the numbers go.
    ZVTestHost host;
    host.texts = std::make_unique<ZVLanguageCatalog>();
    // Stops the test if the catalog does not load, since the wording checked below comes from it.
    ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    std::string text = "12";
    std::int32_t v = 5;
    EXPECT_FALSE(ZVCalcField::SaveSigned(text, v, 1, 10));
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "Enter a whole number from 1 to 10.");
    double d = 1;
    // Set again before each call, because the refusal above has replaced the typed text with the
    // old value.
    text = "20";
    EXPECT_FALSE(ZVCalcField::SaveDouble(text, d, ZVS::Greater, 0, ZVS::AtMost, 12.5, 3));
    EXPECT_EQ(host.boxes.Shown().back().text, "Enter a value greater than 0 and at most 12.5.");
    text = "";
    // This overload takes no bounds, only the digits, so the empty text is the sole reason to
    // refuse.
    EXPECT_FALSE(ZVCalcField::SaveDouble(text, d, -1));
    // Compares just the beginning, leaving open what follows the first sentence.
    EXPECT_EQ(host.boxes.Shown().back().text.rfind("The value could not be read.", 0), 0u);
}

}  // namespace

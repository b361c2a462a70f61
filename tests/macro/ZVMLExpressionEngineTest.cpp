#include "macro/ZVMLExpressionEngine.h"

#include "FakeMacroEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-9;
constexpr double kPi = 3.14159265358979323846;
constexpr int kValue = ZVMLExpressionEngine::kValue;
constexpr int kNoValue = ZVMLExpressionEngine::kNoValue;
constexpr int kDeclared = ZVMLExpressionEngine::kDeclared;

struct Outcome {
    int result;
    double value;
};

Outcome Eval(FakeMacroEnvironment& env, const std::string& line) {
    ZVMLExpressionEngine engine(env);
    Outcome o{};
    o.result = engine.EvaluateLine(line, o.value);
    return o;
}

Outcome Eval(const std::string& line) {
    FakeMacroEnvironment env;
    return Eval(env, line);
}

struct ValueCase {
    const char* line;
    double want;
};

void ExpectValues(FakeMacroEnvironment& env, std::initializer_list<ValueCase> cases) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome o = Eval(env, c.line);
        EXPECT_EQ(o.result, kValue);
        EXPECT_NEAR(o.value, c.want, kTol * std::max(1.0, std::fabs(c.want)));
    }
}

}  // namespace

TEST(ZVMLExpressionEngine, OperatorsGroupAndBindAsTheLanguageDefines) {
    FakeMacroEnvironment env;
    ExpectValues(env, {
                          {"5", 5},
                          {"2^3^2", 64},  // "^" groups from the left
                          {"-2^2", 4},    // a unary operator takes a primary only
                          {"2^-2", 0.25},
                          {"1 ? 2 : 0 ? 3 : 4", 2},
                          {"0 ? 2 : 0 ? 3 : 4", 4},
                          {"1 + 2 * 3", 7},
                          {"(1 + 2) * 3", 9},
                          {"10 - 4 - 3", 3},
                          {"2 * 3 % 4", 2},
                          {"1 < 2 == 1", 1},
                          {"3 & 5 | 8", 9},
                          {"6 # 3", 5},
                          {"6 # 3 & 1", 7},
                          {"1 || 0 && 0", 1},
                          {"1 << 1 + 1", 4},
                          {"5 / 2", 2.5},
                          {"~0", -1},
                          {"!2", 0},
                          {"!0", 1},
                          {"+3", 3},
                          {"5 // a comment", 5},
                          {"  7\t", 7},
                      });
}

TEST(ZVMLExpressionEngine, IntegerOperatorsWorkOnTruncated32BitValues) {
    FakeMacroEnvironment env;
    ExpectValues(env, {
                          {"7.9 % 3", 1},
                          {"-7 % 3", -1},  // the sign of the dividend
                          {"1 << 33", 2},  // counts are taken modulo 32
                          {"1 << -1", -2147483648.0},
                          {"-8 >> 1", -4},          // ">>" keeps the sign
                          {"4294967297.0 | 0", 1},  // low 32 bits of the 64-bit truncation
                          {"1.0e30 | 0", 0},        // beyond 64 bits counts as 0
                          {"0x80000000 % -1", 0},   // the overflowing remainder has the value 0
                          {"0xFFFFFFFF", -1},
                      });
}

TEST(ZVMLExpressionEngine, NumbersAreReadInEveryWrittenForm) {
    FakeMacroEnvironment env;
    ExpectValues(env, {
                          {"0x1F", 31},
                          {"0X1f", 31},
                          {"017", 15},
                          {"08", 8},
                          {"017.5", 17.5},
                          {"0", 0},
                          {".5", 0.5},
                          {"1.0e5", 100000},
                          {"1.5E-1", 0.15},
                          {"1e5", 100000},  // an exponent needs no fractional part
                          {"1e308", 1.0e+308},
                          {"1E+308", 1.0e+308},
                          {"25e-1", 2.5},
                          {"017e1", 170},  // an exponent makes a leading zero decimal
                          {".5e1", 5},
                          {"\\x1F", 31},
                          {"\\17", 15},
                          {"'A'", 65},
                          {"'\\n'", 10},
                          {"'\\''", 39},
                          {"'\\\\'", 92},
                          {"'\\0'", 0},
                          {"'\xE9'", -23},                // a signed 8-bit character code
                          {"0x123456789ABCDEF0123", -1},  // an overflowing hex text saturates
                      });
    EXPECT_TRUE(std::isinf(Eval("1.0e400").value));
    EXPECT_TRUE(std::isinf(Eval("1e400").value));
    EXPECT_EQ(Eval("0.1e-400").value, 0.0);
}

// A decimal number reads as the double nearest to it, bit for bit what the full conversion gives,
// whatever its digits, point and exponent: random texts, and the edges of a quick reading (the
// last integers a double holds exactly and the first it does not, exponents on either side of
// the exactly held powers of ten, nineteen and twenty digits, long runs of zeros).
TEST(ZVMLExpressionEngine, DecimalNumbersReadAsTheNearestDouble) {
    const auto expectExact = [](const std::string& text) {
        SCOPED_TRACE(text);
        double want = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), want);
        ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size());
        const Outcome o = Eval(text);
        ASSERT_EQ(o.result, kValue);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(o.value), std::bit_cast<std::uint64_t>(want)) << o.value;
    };
    for (const char* text : {"9007199254740992", "9007199254740993", "9007199254740995", "18014398509481985",
                             "1e22", "1e23", "3e22", "7e-22", "1e-23", "1234567890123456789", "12345678901234567890",
                             "9999999999999999999", "0.1", "0.3", "2.675", "0.0010000000", "1.7976931348623157e308",
                             "4.9e-324", "2.2250738585072014e-308", "123456789e-22", "0.0000000000000000000001",
                             "100000000000000000000000", "0.0", "0e400", "1.5e000000000000000000000000001"})
        expectExact(text);
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        std::string text(1, static_cast<char>('1' + random() % 9));
        for (int i = 0, n = static_cast<int>(random() % 22); i < n; ++i) text += static_cast<char>('0' + random() % 10);
        if (random() % 2) text.insert(1 + random() % text.size(), ".");
        if (text.back() == '.') text += '5';
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        expectExact(text);
    }
    // The forms recordings write: a point after a few digits (zeros too) or none, zeros leading the
    // fraction, and runs of digits on either side of eight and sixteen.
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(random() % 13); i < n; ++i)
            text += static_cast<char>('0' + random() % 10);
        text += '.';
        const int fraction = 1 + static_cast<int>(random() % 22);
        const int zeros = static_cast<int>(random() % (fraction + 1));
        for (int i = 0; i < fraction; ++i) text += i < zeros ? '0' : static_cast<char>('0' + random() % 10);
        expectExact(text);
    }
}

TEST(ZVMLExpressionEngine, FunctionsTakeAndGiveDegrees) {
    FakeMacroEnvironment env;
    ExpectValues(env, {
                          {"ATAN(-1)", 315},
                          {"ASIN(-1)", 270},
                          {"acos(0)", 90},
                          {"ATAN2(1, 1)", 45},
                          {"ATAN2(-1, 0)", 270},
                          {"sin(30)", 0.5},
                          {"COS(360)", 1},
                          {"TAN(-45)", -1},
                          {"SINH(-30)", std::sinh(2 * kPi - kPi / 6)},
                          {"COSH(0)", 1},
                          {"DMS(10, 30, 0)", 10.5},
                          {"DMS(1, 0, 36)", 1.01},
                          {"ABS(-3)", 3},
                          {"CEIL(1.2)", 2},
                          {"FLOOR(-1.2)", -2},
                          {"EXP(0)", 1},
                          {"LOG(1)", 0},
                          {"LOG10(1000)", 3},
                          {"SQRT(16)", 4},
                          {"FMOD(7, 3)", 1},
                          {"HYPOT(3, 4)", 5},
                          {"POW(2, 10)", 1024},
                          {"COPSIZE(double)", 8},
                          {"COPSIZE(TCODE)", 2},
                          {"COPSIZE(FLOAT)", 4},
                          {"COPSIZE(STRING)", -1},
                      });
    // Domain errors give what the floating-point library gives, not an error.
    EXPECT_EQ(Eval("SQRT(-1)").result, kValue);
    EXPECT_TRUE(std::isnan(Eval("SQRT(-1)").value));
    EXPECT_TRUE(std::isnan(Eval("ASIN(2)").value));
    EXPECT_TRUE(std::isinf(Eval("LOG(0)").value));
}

TEST(ZVMLExpressionEngine, LengthsWithUnitsAreConvertedIntoThePartsUnits) {
    FakeMacroEnvironment inchPart;
    inchPart.partUnits = 0;
    ExpectValues(inchPart, {
                               {"10 ft 6 in", 126},
                               {"10'6\"", 126},
                               {"MM(25.4)", 1},
                               {"2 * mm(25.4)", 2},
                               {"1 yd", 36},
                               {"1 M", 1000 / 25.4},
                               {"2.54 cm + 1", 2},
                               {"5", 5},  // a bare number is not converted
                           });
    FakeMacroEnvironment mmPart;
    mmPart.partUnits = 1;
    ExpectValues(mmPart, {{"1 in", 25.4}, {"1 cm", 10}, {"IN(1 + 1)", 50.8}});
    FakeMacroEnvironment noPart;
    ExpectValues(noPart, {{"1 in", 1}, {"MM(25.4)", 25.4}, {"10 ft 6 in", 16}});
}

TEST(ZVMLExpressionEngine, MalformedLinesGiveNoValue) {
    struct Case {
        const char* line;
        double value;  // the line value set before the failure
    };
    const Case cases[] = {
        {"", 0},           {"   ", 0},       {"// only a comment", 0},
        {"REM a note", 0}, {"REM", 0},       {"1+2\n", 3},  // the appended line break starts a second line
        {"--2", 0},        {"1e", 0},                       // an exponent needs digits
        {"1e+", 0},        {"1.5e-", 0},
        {"1.", 0},         {"10 ft 6", 0},   {"10 ft 6 mm", 0},
        {"M = 5", 0},  // unit words are not names
        {"IN = 3", 0},     {"IF 1", 0},      {"goto x", 0},
        {"EXIT", 0},       {"ABORT", 0},     {"#line 3", 0},
        {"%a + 1", 0},     {"ATAN2(1)", 0},  {"SIN(1, 2)", 0},
        {"sin", 0},        {"MM 5", 0},      {"5 6", 0},
        {"(1", 0},         {"1)", 0},        {"1 ? 2", 0},
        {"\"text\"", 0},   {"1\r", 0},       {"$", 0},
        {"COPSIZE(5)", 0}, {"SIZEOF(1)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome o = Eval(c.line);
        EXPECT_EQ(o.result, kNoValue);
        EXPECT_EQ(o.value, c.value);
    }
}

TEST(ZVMLExpressionEngine, ZeroDivisorsAreEvaluationErrorsEvenInAnUnchosenBranch) {
    for (const char* line : {"5 / 0", "5 / -0.0", "7 % 0.5", "1 % 0", "0 ? 5 / 0 : 1", "0 && 1 / 0"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Eval(line).result, kNoValue);
    }
}

TEST(ZVMLExpressionEngine, VariablesAreReadAsDoubleThenAsInt) {
    FakeMacroEnvironment env;
    env.doubles["x"] = 2.5;
    env.doubles["@pi"] = kPi;
    env.doubles["$$list"] = 4;
    env.ints["n"] = 7;
    env.arrays["arr"] = {10, 20, 30};
    ExpectValues(env, {
                          {"x * 2", 5},
                          {"n + 1", 8},
                          {"x", 2.5},
                          {"x ^ 2", 6.25},
                          {"-x", -2.5},
                          {"@pi", kPi},
                          {"$$list", 4},
                          {"arr[1] + arr[2]", 50},
                          {"arr[1.9]", 20},
                          {"arr[arr[0] / 10]", 20},
                          {"SIZEOF(arr)", 3},
                          {"SIZEOF(nothing)", 0},
                          {"x == 2.5", 1},
                      });
    EXPECT_TRUE(env.unreadable.empty());

    const Outcome o = Eval(env, "missing + 1");
    EXPECT_EQ(o.result, kNoValue);
    ASSERT_EQ(env.unreadable.size(), 1u);
    EXPECT_EQ(env.unreadable[0], "missing");
    EXPECT_EQ(Eval(env, "arr[5]").result, kNoValue);
}

TEST(ZVMLExpressionEngine, AssignmentsStoreAndGiveTheStoredValue) {
    FakeMacroEnvironment env;
    env.ints["n"] = 0;
    env.arrays["arr"] = {0, 0, 0};

    Outcome o = Eval(env, "a = 2 + 3");
    EXPECT_EQ(o.result, kValue);
    EXPECT_EQ(o.value, 5);
    EXPECT_EQ(env.doubles["a"], 5);

    o = Eval(env, "n = 2.7");  // refused as a double, stored truncated as an int
    EXPECT_EQ(o.value, 2);
    EXPECT_EQ(env.ints["n"], 2);

    o = Eval(env, "arr[1] = 7.5");
    EXPECT_EQ(o.value, 7.5);
    EXPECT_EQ(env.arrays["arr"][1], 7.5);

    o = Eval(env, "grid[1][2] = 3");
    EXPECT_EQ(o.value, 3);
    EXPECT_EQ((env.elements[{1, 2}]), 3);

    o = Eval(env, "grid[0][1] = \"t\\x41\"");
    EXPECT_EQ(o.value, 2);
    EXPECT_EQ((env.elementTexts[{0, 1}]), "tA");

    EXPECT_EQ(Eval(env, "sinh2 = 4").value, 4);  // longer than a function name: an ordinary name
    EXPECT_EQ(env.doubles["sinh2"], 4);
    EXPECT_EQ(Eval(env, "$s = 1").value, 1);
    EXPECT_EQ(Eval(env, "a == 5").value, 1);  // a comparison, not an assignment

    for (const char* refused : {"locked = 1", "locked = \"x\"", "arr[9] = 1", "locked[1][2] = 1"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Eval(env, refused).result, kNoValue);
    }
}

TEST(ZVMLExpressionEngine, AnAssignmentStaysWhenTheLineFailsAfterIt) {
    FakeMacroEnvironment env;
    const Outcome o = Eval(env, "a = 5 6");
    EXPECT_EQ(o.result, kNoValue);
    EXPECT_EQ(o.value, 5);
    EXPECT_EQ(env.doubles["a"], 5);
}

TEST(ZVMLExpressionEngine, AssignedStringsHaveTheirEscapesProcessed) {
    struct Case {
        const char* literal;  // as written between the quotes
        const char* stored;
    };
    const Case cases[] = {
        {"a\\tb", "a\tb"},    {"\\\\", "\\"},   {"\\b\\f\\n\\r", "\b\f\n\r"},
        {"\\x41\\x4a", "AJ"}, {"\\x4", "\\x4"},  // cut short: stays
        {"\\x4g", "\\x4g"},   {"\\101x", "Ax"}, {"\\1010", "A0"},
        {"\\10", "\\10"},     {"\\q", "\\q"},   {"say \\\"hi\\\"", "say \"hi\""},
        {"a\\x", "a\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        FakeMacroEnvironment env;
        const Outcome o = Eval(env, std::string("s = \"") + c.literal + "\"");
        EXPECT_EQ(o.result, kValue);
        EXPECT_EQ(env.strings["s"], c.stored);
        EXPECT_EQ(o.value, static_cast<double>(std::string(c.stored).size()));
    }
}

TEST(ZVMLExpressionEngine, DeclarationsNameVariablesOnlyByQuotedNames) {
    FakeMacroEnvironment env;
    Outcome o = Eval(env, "INT \"n\"");
    EXPECT_EQ(o.result, kDeclared);
    EXPECT_EQ(o.value, 0);
    EXPECT_EQ(env.ints.count("n"), 1u);

    o = Eval(env, "DOUBLE \"x\", \"y\"");
    EXPECT_EQ(o.result, kDeclared);
    EXPECT_EQ(env.doubles.count("x") + env.doubles.count("y"), 2u);

    EXPECT_EQ(Eval(env, "string \"$t\"").result, kDeclared);
    EXPECT_EQ(env.strings.count("$t"), 1u);
    EXPECT_EQ(Eval(env, "HENTITY \"h\", ,\"g\",").result, kDeclared);
    EXPECT_EQ(env.declared["h"], 17);
    EXPECT_EQ(env.declared["g"], 17);
    EXPECT_EQ(Eval(env, "INT 1 + 2, x").result, kDeclared);  // expressions name nothing

    o = Eval(env, "INT fresh");  // a bare name is an expression: the variable must exist
    EXPECT_EQ(o.result, kNoValue);
    EXPECT_EQ(env.unreadable, std::vector<std::string>{"fresh"});
    EXPECT_EQ(env.ints.count("fresh"), 0u);

    o = Eval(env, "CLEAR \"n\", \"missing\"");
    EXPECT_EQ(o.result, kDeclared);
    EXPECT_EQ(env.ints.count("n"), 0u);

    for (const char* bad : {"INT", "INT \"a\" \"b\"", "CLEAR \"a\" + 1", "INT \"a\" = 5"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Eval(env, bad).result, kNoValue);
    }
}

TEST(ZVMLExpressionEngine, ArrayDeclarationsSizeAndFillAnExistingArray) {
    FakeMacroEnvironment env;
    env.arrays["arr"] = {};
    Outcome o = Eval(env, "ARRAY arr[2][3] = {1, 2, \"s\", , 5.5}");
    EXPECT_EQ(o.result, kDeclared);
    EXPECT_EQ(env.arraySizes["arr"], (std::vector<int>{2, 3}));
    EXPECT_EQ(env.arrays["arr"], (std::vector<double>{1, 2, 0, 0, 5.5, 0}));

    EXPECT_EQ(Eval(env, "array arr[1+1.9]").result, kDeclared);
    EXPECT_EQ(env.arraySizes["arr"], std::vector<int>{2});

    for (const char* bad : {"ARRAY arr[2] = {}", "ARRAY arr[2] = {1,}", "ARRAY arr",
                            "ARRAY arr[2] =", "ARRAY nothing[2]", "ARRAY arr[2] = {1} 2", "ARRAY 5[2]"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Eval(env, bad).result, kNoValue);
    }
}

TEST(ZVMLExpressionEngine, TheStatementModeRefusesALineThatIsNoStatement) {
    FakeMacroEnvironment env;
    ZVMLExpressionEngine engine(env, ZVMLMode::Statement);
    double v = -1;
    EXPECT_EQ(engine.EvaluateLine("5", v), kNoValue);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(engine.LastError().empty());
}

TEST(ZVMLExpressionEngine, DeepNestingIsRefusedWithBoundedRecursion) {
    const int depth = ZVMLExpressionEngine::kMaxNesting;
    const auto nested = [](const std::string& open, int n, const std::string& core,
                           const std::string& close) {
        std::string s;
        for (int i = 0; i < n; ++i) s += open;
        s += core;
        for (int i = 0; i < n; ++i) s += close;
        return s;
    };
    EXPECT_EQ(Eval(nested("(", depth - 2, "1", ")")).value, 1);

    FakeMacroEnvironment env;
    env.arrays["a"] = {0};
    for (const std::string& line :
         {nested("(", 100000, "1", ")"), nested("-(", 100000, "1", ")"), nested("a[", 100000, "0", "]"),
          nested("1?", 100000, "1", ":1"), nested("SIN(", 100000, "1", ")"), std::string(100000, '(')}) {
        ZVMLExpressionEngine engine(env);
        double v = 0;
        EXPECT_EQ(engine.EvaluateLine(line, v), kNoValue);
        EXPECT_EQ(engine.LastError(), "expression nested too deeply");
    }
}

TEST(ZVMLExpressionEngine, LongAndJunkLinesNeverBreakTheEngine) {
    std::string sum = "1";
    for (int i = 0; i < 200000; ++i) sum += "+1";
    EXPECT_EQ(Eval(sum).value, 200001);
    EXPECT_EQ(Eval(std::string(1 << 20, ' ') + "2").value, 2);
    EXPECT_EQ(Eval(std::string(1 << 20, '9')).result, kValue);

    FakeMacroEnvironment env;
    env.doubles[std::string(1 << 16, 'x')] = 3;
    EXPECT_EQ(Eval(env, std::string(1 << 16, 'x')).value, 3);
    EXPECT_EQ(Eval(std::string("1\0+2", 4)).result, kNoValue);

    std::mt19937 random(13);
    for (int i = 0; i < 2000; ++i) {
        std::string junk(random() % 64, '\0');
        for (char& c : junk) c = static_cast<char>(random() % 256);
        FakeMacroEnvironment scratch;
        const Outcome o = Eval(scratch, junk);
        EXPECT_TRUE(o.result >= kValue && o.result <= kDeclared) << i;
    }
}

// A string opened and never closed is told as such, at the column of its opening quote, in both
// modes; the lone quote after a number stays the inch mark.
TEST(ZVMLExpressionEngine, AnUnterminatedStringIsToldWhereItWasOpened) {
    struct Case {
        ZVMLMode mode;
        const char* line;
        const char* error;  // empty: the line evaluates
    };
    const Case cases[] = {
        {ZVMLMode::Calculator, "s = \"abc", "unterminated string (opened at column 5)"},
        {ZVMLMode::Calculator, "1 + \"", "unterminated string (opened at column 5)"},
        {ZVMLMode::Statement, "STRING $s = \"no end", "unterminated string (opened at column 13)"},
        {ZVMLMode::Statement, "$t = \"a\\\"b", "unterminated string (opened at column 6)"},
        {ZVMLMode::Calculator, "10 ft 6\"", ""},
        {ZVMLMode::Calculator, "\"(2)", ""},  // the inch mark before a bracketed length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeMacroEnvironment env;
        env.partUnits = 0;
        ZVMLExpressionEngine engine(env, c.mode);
        double v = 0;
        const int result = engine.EvaluateLine(c.line, v);
        if (*c.error == '\0') {
            EXPECT_EQ(result, kValue) << engine.LastError();
        } else {
            EXPECT_EQ(result, kNoValue);
            EXPECT_EQ(engine.LastError(), c.error);
        }
    }
    FakeMacroEnvironment env;
    ZVMLExpressionEngine engine(env, ZVMLMode::Statement);
    std::vector<ZVMLExpressionEngine::Argument> args;
    EXPECT_FALSE(engine.EvaluateArguments("\"Name, \"x\", $s", args));
    EXPECT_EQ(engine.LastError(), "unterminated string (opened at column 10)");
    EXPECT_FALSE(engine.EvaluateArguments("1, \"open", args));
    EXPECT_EQ(engine.LastError(), "unterminated string (opened at column 4)");
}

// The unit words read as units wherever an expression goes, so a variable of that name could be
// made but never read: both modes refuse such a name when it is declared or assigned.
TEST(ZVMLExpressionEngine, UnitWordsAreRefusedAsVariableNames) {
    struct Case {
        ZVMLMode mode;
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {ZVMLMode::Calculator, "M = 5", "M"},       {ZVMLMode::Calculator, "in = 3", "in"},
        {ZVMLMode::Calculator, "INT \"ft\"", "ft"}, {ZVMLMode::Calculator, "DOUBLE \"x\", \"YD\"", "YD"},
        {ZVMLMode::Statement, "DOUBLE m = 1", "m"}, {ZVMLMode::Statement, "INT cm, n", "cm"},
        {ZVMLMode::Statement, "mm = 2", "mm"},      {ZVMLMode::Statement, "DOUBLE Ft[0]", "Ft"},
        {ZVMLMode::Statement, "ARRAY in[3]", "in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeMacroEnvironment env;
        ZVMLExpressionEngine engine(env, c.mode);
        double v = 0;
        EXPECT_EQ(engine.EvaluateLine(c.line, v), kNoValue);
        EXPECT_EQ(engine.LastError(), std::string(c.name) + " is a unit word and cannot name a variable");
        EXPECT_TRUE(env.declared.empty());
        EXPECT_TRUE(env.doubles.empty() && env.ints.empty());
    }
    FakeMacroEnvironment env;
    EXPECT_EQ(Eval(env, "INT \"min\", \"mmm\"").result, kDeclared);  // longer words are names
    EXPECT_EQ(env.ints.count("min") + env.ints.count("mmm"), 2u);
}

// A chained assignment, as the recorded rectangle texts write it, assigns right to left: every
// target takes the value (an INT target its truncation, passed on as stored); a name followed by
// "=" only at the start of the value chains, a comparison stays one.
TEST(ZVMLExpressionEngine, ChainedAssignmentsStoreRightToLeft) {
    FakeMacroEnvironment env;
    env.doubles["a"] = 0;
    env.doubles["c"] = 0;
    env.ints["n"] = 0;
    env.arrays["v"] = {0, 0, 0};
    EXPECT_EQ(Eval(env, "a = v[1] = c = 3.5").result, kValue);
    EXPECT_EQ(env.doubles["a"], 3.5);
    EXPECT_EQ(env.arrays["v"][1], 3.5);
    EXPECT_EQ(env.doubles["c"], 3.5);
    EXPECT_EQ(Eval(env, "a = n = 2.75").result, kValue);
    EXPECT_EQ(env.ints["n"], 2);
    EXPECT_EQ(env.doubles["a"], 2.0);
    // Not a chain: the value is an expression that reads the variables.
    EXPECT_EQ(Eval(env, "a = c + v[1]").result, kValue);
    EXPECT_EQ(env.doubles["a"], 7.0);
    EXPECT_EQ(Eval(env, "a = v[1] * 2").result, kValue);
    EXPECT_EQ(env.doubles["a"], 7.0);
}

namespace {

bool SameNumber(double a, double b) {
    return a == b ? std::signbit(a) == std::signbit(b) : std::isnan(a) && std::isnan(b);
}

bool SameVariables(const FakeMacroEnvironment& a, const FakeMacroEnvironment& b) {
    return a.doubles.size() == b.doubles.size() &&
           std::equal(a.doubles.begin(), a.doubles.end(), b.doubles.begin(),
                      [](const auto& x, const auto& y) { return x.first == y.first && SameNumber(x.second, y.second); }) &&
           a.ints == b.ints && a.strings == b.strings && a.declared == b.declared;
}

// A random line of what recorded macros write (a name, "=", a number; CLEAR or a type word and a
// list of names; an argument list) mixed with what must not take the quick reading: unit words,
// functions, keywords, operators, brackets, octal and hexadecimal numbers, strings, comments.
std::string RandomLine(std::mt19937& random) {
    static const char* const names[] = {"x1", "y2", "Count", "locked", "$s", "@7", "n"};
    static const char* const words[] = {"CLEAR", "DOUBLE", "INT", "STRING", "HLEVEL", "ARRAY", "mm",
                                        "in", "sin", "REM", "x1", "locked"};
    static const char* const numbers[] = {"0", "1.5", "0.0010000000", "017", "08", "0x1F", "1e3", "2.",
                                          ".5", "1e", "3000000000", "0.0000000000", "1.7976931348623157e308"};
    static const char* const others[] = {"=", "==", ",", ",", "-", "+", "[1]", "(", ")", "^", "\"a,b\"",
                                         "\"q\\\"\"", "// note", "%p", "\"", "?", ":"};
    const auto pick = [&](const auto& pool) {
        return std::string(pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(random)]);
    };
    std::string line;
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:  // an assignment of a number, perhaps spoilt by a token more
            line = pick(names) + " = " + (random() % 3 == 0 ? "-" : "") + pick(numbers);
            if (random() % 4 == 0) line += " " + pick(others);
            break;
        case 1:  // a declaration or a CLEAR of names
            line = pick(words);
            for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i)
                line += (i == 0 ? " " : ", ") + pick(names);
            if (random() % 4 == 0) line += " " + pick(others);
            break;
        case 2:  // an argument list
            for (int i = 0, n = static_cast<int>(random() % 6); i < n; ++i) {
                if (i > 0) line += random() % 2 ? ", " : ",";
                switch (random() % 4) {
                    case 0: line += pick(names); break;
                    case 1: line += (random() % 3 == 0 ? "-" : "") + pick(numbers); break;
                    case 2: line += pick(others); break;
                    default: break;  // an empty item
                }
            }
            break;
        default:  // anything
            for (int i = 0, n = 1 + static_cast<int>(random() % 6); i < n; ++i) {
                const int k = static_cast<int>(random() % 4);
                line += (i == 0 ? "" : " ") + (k == 0 ? pick(names) : k == 1 ? pick(words) : k == 2 ? pick(numbers) : pick(others));
            }
    }
    return line;
}

}  // namespace

// A line or argument list the engine keeps in its quick form reads exactly as the full reading
// does: the same answer, value, error, variables and arguments, for random lines read both ways
// from the same variables. Enough of the lines take the quick form for the comparison to count.
TEST(ZVMLExpressionEngine, TheQuickFormsReadAsTheFullReading) {
    std::mt19937 random(20261216);
    int compiled = 0, literal = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string line = RandomLine(random);
        SCOPED_TRACE(line);
        FakeMacroEnvironment full, quick;
        for (FakeMacroEnvironment* env : {&full, &quick}) {
            env->doubles["x1"] = 4.0;
            env->ints["Count"] = 3;
            env->strings["$s"] = "text";
        }
        ZVMLExpressionEngine fullEngine(full, ZVMLMode::Statement), quickEngine(quick, ZVMLMode::Statement);
        ZVMLExpressionEngine::Compiled form;
        if (quickEngine.Compile(line, form)) {
            ++compiled;
            double fullValue = -1, quickValue = -2;
            EXPECT_EQ(quickEngine.EvaluateCompiled(form, quickValue), fullEngine.EvaluateLine(line, fullValue));
            EXPECT_TRUE(SameNumber(quickValue, fullValue)) << quickValue << " " << fullValue;
            EXPECT_EQ(quickEngine.LastError(), fullEngine.LastError());
            EXPECT_TRUE(SameVariables(quick, full));
            // Carried out again, as a kept line is, it reads the same once more.
            EXPECT_EQ(quickEngine.EvaluateCompiled(form, quickValue), fullEngine.EvaluateLine(line, fullValue));
            EXPECT_TRUE(SameVariables(quick, full));
        }
        std::vector<ZVMLExpressionEngine::Argument> fullArgs, quickArgs(2);
        if (quickEngine.LiteralArguments(line, quickArgs)) {
            ++literal;
            ASSERT_TRUE(fullEngine.EvaluateArguments(line, fullArgs)) << fullEngine.LastError();
            ASSERT_EQ(quickArgs.size(), fullArgs.size());
            for (std::size_t i = 0; i < fullArgs.size(); ++i) {
                EXPECT_EQ(quickArgs[i].kind, fullArgs[i].kind) << i;
                EXPECT_TRUE(SameNumber(quickArgs[i].number, fullArgs[i].number)) << i;
                EXPECT_EQ(quickArgs[i].text, fullArgs[i].text) << i;
            }
        }
    }
    EXPECT_GT(compiled, 2000);
    EXPECT_GT(literal, 2000);
    // The calculator's lines are never kept.
    FakeMacroEnvironment env;
    ZVMLExpressionEngine calculator(env);
    ZVMLExpressionEngine::Compiled form;
    EXPECT_FALSE(calculator.Compile("x = 1", form));
}

/*
 * Pins down how a set of four bytes (colour, style, width, pen), with a flag byte beside each,
 * takes, refuses, repairs and reports values. In a flag byte the bit of value 1 marks the field as
 * inherited and the bit of value 2 locks it. Bad input fares differently by route: the setters
 * keep the old value, the constructor puts in fallbacks, and cleaning or reading from a file
 * repairs what is stored. The tests send an object down one route and then compare its bytes
 * through the getters.
 */
#include "entities/object/ZVAttrib.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVStreamImage.h"

#include <gtest/gtest.h>

namespace {

// Filled by position here and in the tables: four values, then their flags in the same order. As
// they share one type, a swapped pair would still compile.
struct Bytes {
    unsigned char colour, style, width, pen, cf, sf, wf, pf;
};

Bytes Of(const ZVAttrib& a) {
    return {a.GetColor(), a.GetStyle(), a.GetWidth(), a.GetPen(),
            a.GetColorFlags(), a.GetStyleFlags(), a.GetWidthFlags(), a.GetPenFlags()};
}

void ExpectBytes(const ZVAttrib& a, const Bytes& want) {
    const Bytes got = Of(a);
    EXPECT_EQ(got.colour, want.colour);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.pen, want.pen);
    EXPECT_EQ(got.cf, want.cf);
    EXPECT_EQ(got.sf, want.sf);
    EXPECT_EQ(got.wf, want.wf);
    EXPECT_EQ(got.pf, want.pf);
}

}  // namespace

// Fields are judged one by one, so a 29 does not mean that nothing changed. In the second case 255
// makes the colour inherited (value 0, flag 1) and style 3 is stored, while width 4 and pen 9 are
// refused and leave 3 and 4 in place.
TEST(ZVAttrib, SetValuesAppliesValidFieldsAndReportsInvalidOnes) {
    struct Case {
        const char* what;
        ZVBasicAttrib in;
        int result;
        Bytes want;
    };
    // Start from colour 5, style 2, width 3, pen 4, all own.
    const Case cases[] = {
        {"all valid", {7, 3, 5, 2}, 0, {7, 3, 5, 2, 0, 0, 0, 0}},
        {"inherit colour, one valid, two invalid", {255, 3, 4, 9}, 29, {0, 3, 3, 4, 1, 0, 0, 0}},
        {"all inherited", {255, 255, 255, 255}, 0, {0, 1, 1, 1, 1, 1, 1, 1}},
        {"style 5 and colour 64 refused", {64, 5, 1, 8}, 29, {5, 2, 1, 8, 0, 0, 0, 0}},
        {"style 0 and width 0 refused", {0, 0, 0, 1}, 29, {0, 2, 3, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVAttrib a(5, 2, 3, 4, 0, 0, 0, 0);
        EXPECT_EQ(a.SetValues(c.in), c.result);
        ExpectBytes(a, c.want);
    }
}

TEST(ZVAttrib, SetValuesOfAValueClearsTheLockAsWellAsTheInheritBit) {
    // Colour flag 3 is inherit plus lock. SetValues leaves 0 of it, SetColor leaves the 2.
    ZVAttrib a(5, 2, 3, 4, 3, 2, 0, 0);
    EXPECT_EQ(a.SetValues({9, 255, 255, 255}), 0);
    EXPECT_EQ(a.GetColorFlags(), 0);
    // The single-value setter keeps the lock.
    ZVAttrib b(5, 2, 3, 4, 3, 2, 0, 0);
    EXPECT_EQ(b.SetColor(9), 0);
    EXPECT_EQ(b.GetColorFlags(), 2);
}

TEST(ZVAttrib, EightValueConstructorReplacesBadValuesByFallbacks) {
    struct Case {
        const char* what;
        Bytes in;
        Bytes want;
    };
    // An inherit bit overrides a valid value: in the last row style 3 with flag 3 turns into 1,
    // while pen 2 with flag 2, a lock alone, stays.
    const Case cases[] = {
        {"colour 64 becomes 1", {64, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}},
        {"style 5, even width, pen 9", {3, 5, 4, 9, 0, 0, 0, 0}, {3, 1, 1, 1, 0, 0, 0, 0}},
        {"inherited fields take the inherited values", {9, 3, 5, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 1, 1, 3, 1}},
        {"flag bytes above 3 become 0, 3 stays", {9, 3, 5, 2, 4, 3, 200, 2}, {9, 1, 5, 2, 0, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes& i = c.in;
        ExpectBytes(ZVAttrib(i.colour, i.style, i.width, i.pen, i.cf, i.sf, i.wf, i.pf), c.want);
    }
}

TEST(ZVAttrib, SingleSettersRefuseOutOfRangeAndKeepTheOldValue) {
    ZVAttrib a;
    EXPECT_EQ(a.SetColor(64), -1);
    EXPECT_EQ(a.SetStyle(5), -1);
    EXPECT_EQ(a.SetStyle(0), -1);
    EXPECT_EQ(a.SetWidth(4), -1);
    EXPECT_EQ(a.SetWidth(17), -1);
    EXPECT_EQ(a.SetPen(9), -1);
    ExpectBytes(a, {0, 1, 1, 1, 0, 0, 0, 0});
    a.SetColorFlags(3);  // only 0, 1 and 2 are taken
    EXPECT_EQ(a.GetColorFlags(), 0);
    a.SetColorFlags(2);
    EXPECT_EQ(a.GetColorFlags(), 2);
}

TEST(ZVAttrib, CleaningRepairsWhatTheConstructorWouldReplaceDifferently) {
    // A stored colour of 64 cleans to 0 (the constructor would give 1); flag byte 3 survives.
    ZVAttrib damaged;
    // Values first, then flags. Flags 7 and 0xFF clean to 3, where the constructor would make them
    // 0.
    const std::uint8_t raw[8] = {64, 0, 4, 9, 3, 7, 0xFF, 1};
    g_stream in(g_stream::undo, g_encoding::binary, nullptr, raw, sizeof raw);
    damaged.stream(in);
    ASSERT_TRUE(in.ok());
    std::string log;
    damaged.OnCleanObject(log);
    ExpectBytes(damaged, {0, 1, 1, 1, 3, 3, 3, 1});
    EXPECT_TRUE(log.empty());
}

TEST(ZVAttrib, GetValuesReportsInheritedFieldsAs255) {
    ZVAttrib a(9, 3, 5, 2, 3, 0, 1, 2);
    ZVBasicAttrib v;
    a.GetValues(v);
    EXPECT_EQ(v.colour, 255);
    EXPECT_EQ(v.style, 3);
    EXPECT_EQ(v.width, 255);
    EXPECT_EQ(v.pen, 2);
}

TEST(ZVAttrib, StreamsEightBytesAndRepairsDamagedBytesReadFromAFile) {
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(enc == g_encoding::binary ? "binary" : "text");
        ZVAttrib a(9, 3, 5, 2, 2, 1, 0, 3);
        const std::string bytes = StreamImage(a, enc);
        if (enc == g_encoding::binary) {
            EXPECT_EQ(bytes.size(), 8u);
        }
        ZVAttrib back;
        ASSERT_TRUE(ReadStreamImage(bytes, back, enc));
        EXPECT_TRUE(back == a);
    }
    // Colour 200 falls back to 0; style 9, the even width 2 and pen 0 fall back to 1.
    const std::uint8_t raw[8] = {200, 9, 2, 0, 0, 0, 0, 0};
    g_stream in(g_stream::file, g_encoding::binary, nullptr, raw, sizeof raw);
    ZVAttrib read;
    read.stream(in);
    ExpectBytes(read, {0, 1, 1, 1, 0, 0, 0, 0});
}

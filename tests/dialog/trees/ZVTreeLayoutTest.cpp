// The column layout value of the tree views: its bytes exactly, and every damaged form refused.
#include "dialog/trees/ZVTreeLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Checks the codec that turns a column layout into stored bytes and back. A value for N columns is
// N words of column order, N words of widths and an optional sort word, so Decode needs the column
// count to tell the forms apart by length. The tests compare exact bytes both ways, then feed in
// values with one defect each. Words builds those values, including ones that no valid layout
// would produce.
std::vector<unsigned char> Words(std::initializer_list<std::int64_t> words) {
    std::vector<unsigned char> out;
    for (std::int64_t w : words) {
        // The conversion wraps modulo 2^32, so -2 becomes 0xFFFFFFFE and goes out as FE FF FF FF.
        const auto u = static_cast<std::uint32_t>(w);
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(u >> shift));
    }
    return out;
}

TEST(ZVTreeLayoutCodec, ValueRoundTripsByteForByteInLittleEndianWords) {
    // Three columns shown as 0, 2, 1, widths 300, 80 and 45 by position, sorted by column 2 descending.
    const std::vector<unsigned char> stored = {0,    0,    0,    0,   2,  0, 0, 0, 1,  0, 0, 0,  //
                                               0x2C, 1,    0,    0,   80, 0, 0, 0, 45, 0, 0, 0,  //
                                               0xFE, 0xFF, 0xFF, 0xFF};
    ZVTreeLayout layout;
    ASSERT_EQ(ZVTreeLayoutCodec::Decode(stored, 3, layout), ZVTreeLayoutRead::Ok);
    EXPECT_EQ(layout.order, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(layout.widths, (std::vector<int>{300, 80, 45}));
    // The last word, FE FF FF FF, is -2: the number is the column and the minus sign means
    // descending.
    EXPECT_EQ(layout.sort, -2);
    EXPECT_EQ(ZVTreeLayoutCodec::Encode(layout), stored);

    // 8N bytes (no sort entry) are read too, and written back as they were.
    const std::vector<unsigned char> unsorted(stored.begin(), stored.end() - 4);
    ASSERT_EQ(ZVTreeLayoutCodec::Decode(unsorted, 3, layout), ZVTreeLayoutRead::Ok);
    EXPECT_FALSE(layout.sort.has_value());
    EXPECT_EQ(ZVTreeLayoutCodec::Encode(layout), unsorted);
}

TEST(ZVTreeLayoutCodec, ColumnZeroDescendingIsStoredAsZeroAndReadsAscending) {
    // An int has no negative zero, so -0 is plain 0 and the direction is lost for column 0 alone.
    const ZVTreeLayout descending{{0, 1}, {50, 50}, -0};
    const std::vector<unsigned char> bytes = ZVTreeLayoutCodec::Encode(descending);
    EXPECT_EQ(bytes, Words({0, 1, 50, 50, 0}));
    ZVTreeLayout read;
    ASSERT_EQ(ZVTreeLayoutCodec::Decode(bytes, 2, read), ZVTreeLayoutRead::Ok);
    EXPECT_EQ(read.sort, 0);
}

TEST(ZVTreeLayoutCodec, DamagedValuesAreRefusedAndLeaveTheLayoutAlone) {
    struct Case {
        const char* what;
        std::vector<unsigned char> value;
        ZVTreeLayoutRead want;
    };
    std::vector<unsigned char> odd = Words({0, 1, 2, 50, 50, 50});
    odd.push_back(7);
    // Three columns allow 24 bytes without a sort word or 28 with one. Two columns with a sort
    // word take 20, which is the 8N - 4 case.
    const Case cases[] = {
        {"8N - 4 bytes: a view that gained a column", Words({0, 1, 50, 50, 50}),
         ZVTreeLayoutRead::WrongLength},
        {"odd length", odd, ZVTreeLayoutRead::WrongLength},
        {"8N + 8 bytes", Words({0, 1, 2, 50, 50, 50, 0, 0}), ZVTreeLayoutRead::WrongLength},
        {"empty", {}, ZVTreeLayoutRead::WrongLength},
        {"a column index past the last", Words({0, 3, 2, 50, 50, 50, 0}), ZVTreeLayoutRead::BadContent},
        {"a negative column index", Words({0, -1, 2, 50, 50, 50, 0}), ZVTreeLayoutRead::BadContent},
        {"a column twice", Words({0, 2, 2, 50, 50, 50, 0}), ZVTreeLayoutRead::BadContent},
        {"a negative width", Words({0, 1, 2, 50, -5, 50, 0}), ZVTreeLayoutRead::BadContent},
        {"a huge width", Words({0, 1, 2, 50, 50, INT_MAX, 0}), ZVTreeLayoutRead::BadContent},
        {"a width just past the limit", Words({0, 1, 2, 50, ZVTreeLayoutCodec::kMaxWidth + 1, 50, 0}),
         ZVTreeLayoutRead::BadContent},
        {"sort column past the last", Words({0, 1, 2, 50, 50, 50, 3}), ZVTreeLayoutRead::BadContent},
        {"negated sort column past the last", Words({0, 1, 2, 50, 50, 50, -3}), ZVTreeLayoutRead::BadContent},
        {"the most negative sort entry", Words({0, 1, 2, 50, 50, 50, INT_MIN}), ZVTreeLayoutRead::BadContent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sevens are a marker: a Decode that wrote some fields before finding the defect would
        // change them.
        ZVTreeLayout out{{7}, {7}, 7};
        EXPECT_EQ(ZVTreeLayoutCodec::Decode(c.value, 3, out), c.want);
        EXPECT_EQ(out, (ZVTreeLayout{{7}, {7}, 7}));
    }
    ZVTreeLayout out;
    // With N = 0 an empty value has exactly 8N bytes, yet it is still refused.
    EXPECT_EQ(ZVTreeLayoutCodec::Decode(Words({}), 0, out), ZVTreeLayoutRead::WrongLength) << "no columns";
    // The limit itself is accepted; one more is refused above.
    const ZVTreeLayout widest{{0}, {ZVTreeLayoutCodec::kMaxWidth}, 0};
    EXPECT_EQ(ZVTreeLayoutCodec::Decode(ZVTreeLayoutCodec::Encode(widest), 1, out), ZVTreeLayoutRead::Ok);
}

}  // namespace

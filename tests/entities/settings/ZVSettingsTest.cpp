// The settings of one drawing space: their stored byte layout, copies and comparisons, and a reset
// that keeps the detail settings.
#include "entities/settings/ZVSettings.h"
#include "platform/storage/ZVArchive.h"
#include "tests/support/ZVStreamImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace {

ZVSettings UnusualSettings() {
    ZVSettings s;
    s.colour = 17;
    s.pen = 4;
    s.style = 3;
    s.width = 6;
    s.polylineFill = 0x00A1B2C3;
    s.gridShown = true;
    s.gridIncrements = {0.25, 0.75, 1.5, -2.5};
    s.snapActive = true;
    s.snapIncrements = {0.125, 0.375, -1.0, 3.0};
    s.vectorLength = 2.25;
    s.planeSize = 8.5;
    s.detail.SetDimCharHeight(0.2);
    s.detail.SetNoteFontName("Mono");
    return s;
}

void AppendDouble(std::vector<std::uint8_t>& b, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Part files hold this record inside the part's record with no length of its own: every byte must
// stand where older files have it.
TEST(ZVSettings, StoredRecordHasTheKnownLayout) {
    const ZVSettings s = UnusualSettings();
    std::vector<std::uint8_t> want = {17, 4, 3, 6, 0xC3, 0xB2, 0xA1, 0x00, 1};  // attributes, fill, grid
    for (double v : {0.25, 0.75, 1.5, -2.5}) AppendDouble(want, v);
    want.push_back(1);  // snap
    for (double v : {0.125, 0.375, -1.0, 3.0}) AppendDouble(want, v);
    AppendDouble(want, 2.25);
    AppendDouble(want, 8.5);
    const std::vector<std::uint8_t> detail = ArchiveImage(s.detail);
    want.insert(want.end(), detail.begin(), detail.end());
    EXPECT_EQ(ArchiveImage(s), want);
}

TEST(ZVSettings, StoredRecordReadsBackAndShortOnesChangeNothing) {
    const std::vector<std::uint8_t> bytes = ArchiveImage(UnusualSettings());
    ZVSettings back;
    ZVArchive in(bytes);
    back.Serialize(in);
    ASSERT_FALSE(in.Failed()) << in.Error();
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(ArchiveImage(back), bytes);

    // Cut inside its own fields and inside the detail settings.
    for (std::size_t cut : {std::size_t{5}, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        ZVSettings target;
        ZVArchive shortIn(std::span<const std::uint8_t>(bytes).first(cut));
        target.Serialize(shortIn);
        EXPECT_TRUE(shortIn.Failed());
        EXPECT_EQ(ArchiveImage(target), ArchiveImage(ZVSettings()));
    }
}

TEST(ZVSettings, CopiesHoldWhatStoringAndReadingGives) {
    const ZVSettings s = UnusualSettings();
    const ZVSettings constructed(s);
    ZVSettings assigned;
    assigned = s;
    EXPECT_EQ(ArchiveImage(constructed), ArchiveImage(s));
    EXPECT_EQ(ArchiveImage(assigned), ArchiveImage(s));
    EXPECT_EQ(constructed.gridIncrements[3], -2.5);
    EXPECT_EQ(assigned.detail.GetNoteFontName(), "Mono");
    EXPECT_TRUE(constructed == s);
    assigned.detail.SetPrefix("|DIA");
    EXPECT_FALSE(assigned == s) << "the detail settings take part";
    assigned = s;
    assigned.snapIncrements[2] = 0.0;
    EXPECT_FALSE(assigned == s);
}

TEST(ZVSettings, ResetKeepsTheDetailSettings) {
    ZVSettings s = UnusualSettings();
    s.Reset();
    ZVSettings fresh;
    fresh.detail = s.detail;
    EXPECT_EQ(ArchiveImage(s), ArchiveImage(fresh));
    EXPECT_EQ(s.detail.GetDimCharHeight(), 0.2);
}

}  // namespace

// The settings records of a part's drawing spaces: comparisons, and their stored form in both
// layouts, where a damaged record leaves the records as they were.
#include "entities/settings/ZVSettingsRecords.h"

#include "entities/settings/ZVSettings.h"
#include "platform/storage/ZVArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The prefix gives the detail settings a value of their own, so a comparison or a round trip that
// skipped them would show.
std::unique_ptr<ZVSettings> Settings(std::uint8_t colour) {
    auto s = std::make_unique<ZVSettings>();
    s->colour = colour;
    s->detail.SetPrefix("|DIA");
    return s;
}

// The empty name is a valid key beside "Sheet 1". Each call builds a fresh object, so a test may
// change one result and still compare it with another call's.
ZVSettingsRecords Two() {
    ZVSettingsRecords r;
    r.Put("", Settings(3));
    r.Put("Sheet 1", Settings(9));
    return r;
}

TEST(ZVSettingsRecords, EqualWithTheSameNamesAndRecordsInAnyOrderOfAdding) {
    ZVSettingsRecords reversed;
    reversed.Put("Sheet 1", Settings(9));
    reversed.Put("", Settings(3));
    EXPECT_TRUE(Two() == reversed);
    ZVSettingsRecords other = Two();
    // Find gives access to the held record itself, so this changes "other" alone and leaves the
    // names and colours equal.
    other.Find("Sheet 1")->detail.SetPrefix("|dia x");
    EXPECT_FALSE(Two() == other);
    other = Two();
    // The added record equals that of "Sheet 1", so only the extra name can make the two differ.
    other.Put("Sheet 2", Settings(9));
    EXPECT_FALSE(Two() == other);
}

TEST(ZVSettingsRecords, BothStoredLayoutsReadBack) {
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged);
        ZVArchive out;
        Two().Write(out, tagged);
        ZVArchive in(out.Bytes());
        ZVSettingsRecords back;
        back.Read(in, tagged);
        ASSERT_FALSE(in.Failed()) << in.Error();
        // Bytes left over would be taken for the start of whatever follows the records.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(back == Two());
    }
}

// Every cut, in either layout, is refused with the place named and leaves the records whole.
TEST(ZVSettingsRecords, ARecordCutShortChangesNothing) {
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged);
        ZVArchive out;
        Two().Write(out, tagged);
        const std::vector<std::uint8_t>& whole = out.Bytes();
        // The loop stops one byte short of the full length, which is valid; n = 0 tests an empty
        // archive.
        for (std::size_t n = 0; n < whole.size(); ++n) {
            ZVArchive in(std::span<const std::uint8_t>(whole).first(n));
            ZVSettingsRecords kept;
            kept.Put("Old", Settings(1));
            kept.Read(in, tagged);
            ASSERT_TRUE(in.Failed()) << "cut at " << n;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(in.Error().rfind("the settings records", 0), 0u) << in.Error();
            ASSERT_EQ(kept.Size(), 1u);
            EXPECT_NE(kept.Find("Old"), nullptr);
        }
    }
}

TEST(ZVSettingsRecords, OldLayoutRefusesANegativeCount) {
    ZVArchive out;
    // The old layout begins with the count. The message must say "negative", so merely running out
    // of bytes does not pass.
    out.WriteInt(-1);
    ZVArchive in(out.Bytes());
    ZVSettingsRecords r;
    r.Read(in, false);
    EXPECT_TRUE(in.Failed());
    EXPECT_NE(in.Error().find("negative"), std::string::npos) << in.Error();
}

}  // namespace

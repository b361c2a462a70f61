/*
 * Checks the byte format of the part name list in both directions: Write is compared with exact
 * bytes, Read with lists that Write made and with hand-built input. Cat joins the fields of such
 * input, which starts with a version number followed by a 16-bit count and the names with their
 * lengths. Damaged lists must come back as errors that name the file.
 */
#include "platform/storage/ZVDesignFileContents.h"
#include "platform/storage/ZVStorageError.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The version is a 32-bit little-endian number.
const Bytes kVersion4{4, 0, 0, 0};

}  // namespace

TEST(ZVDesignFileContents, WritesVersionCountAndAnsiNames) {
    // The count takes two bytes, and each short name has one length byte in front. "Größe" has
    // length 5, not its 7 UTF-8 bytes, because ö and ß are stored as the single ANSI bytes F6 and
    // DF.
    EXPECT_EQ(ZVDesignFileContents::Write({"Part 1", "Größe"}),
              Cat({kVersion4, {2, 0}, {6, 'P', 'a', 'r', 't', ' ', '1'}, {5, 'G', 'r', 0xF6, 0xDF, 'e'}}));
    EXPECT_EQ(ZVDesignFileContents::Write({}), Cat({kVersion4, {0, 0}}));
}

TEST(ZVDesignFileContents, NamesOfEveryLengthAndScriptReadBack) {
    // The lengths 254, 255 and 70000 reach the one-byte, 16-bit and 32-bit length forms in turn.
    const std::vector<std::vector<std::string>> lists{
        {},
        {"Part 1", "Part 2", "Größe 5 – €"},
        {std::string(254, 'a'), std::string(255, 'b'), std::string(70000, 'c')},
        {"部品 1", "Welle"},
        // Its ANSI bytes C3 A9 would read back as UTF-8 "é".
        {"Ã©"},
    };
    for (const auto& names : lists) {
        SCOPED_TRACE(names.size());
        auto back = ZVDesignFileContents::Read(ZVDesignFileContents::Write(names), "/d/a.zvd");
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back.value(), names);
    }
    // Long names switch to the wider length forms at 255 and 65534 bytes.
    Bytes written = ZVDesignFileContents::Write({std::string(255, 'b')});
    // Skips the version and the count, six bytes together. The length 255 is then an FF mark
    // followed by the 16-bit value FF 00.
    EXPECT_EQ(Bytes(written.begin() + 6, written.begin() + 9), (Bytes{0xFF, 0xFF, 0x00}));
}

// Bytes that only look like UTF-8 (an overlong '_') are ANSI text and read back the same after a
// write.
TEST(ZVDesignFileContents, AnsiBytesThatAreNotStrictUtf8StayAnsi) {
    const Bytes stored = Cat({kVersion4, {1, 0}, {3, 0xE0, 0x81, 0x9F}});
    auto names = ZVDesignFileContents::Read(stored, "a.zvd");
    ASSERT_TRUE(names.ok());
    // In Windows-1252, E0 is à and 9F is Ÿ; 81 has no character there and is kept as U+0081. In
    // UTF-8 these become C3 A0, C5 B8 and C2 81.
    EXPECT_EQ(names.value(), std::vector<std::string>{"\xC3\xA0\xC2\x81\xC5\xB8"});
    auto again = ZVDesignFileContents::Read(ZVDesignFileContents::Write(names.value()), "a.zvd");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), names.value());
}

TEST(ZVDesignFileContents, ReadsTheWideStringFormOtherWritersUse) {
    // FF FE FF marks a wide string. The 3 after it counts UTF-16 units, so six bytes follow.
    const Bytes wide = Cat({kVersion4, {1, 0}, {0xFF, 0xFE, 0xFF, 3}, {'A', 0, 0xE9, 0, '1', 0}});
    auto names = ZVDesignFileContents::Read(wide, "a.zvd");
    ASSERT_TRUE(names.ok()) << names.error().message;
    EXPECT_EQ(names.value(), std::vector<std::string>{"Aé1"});
}

TEST(ZVDesignFileContents, UnknownVersionsAndDamagedListsAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
    };
    // The oversized counts use the wide forms: FF FF followed by FF FF FF 7F claims 0x7FFFFFFF
    // names, and the name length after its marks reads 0xFFFFFFF0. Both have to be refused by
    // comparison with the bytes that are left.
    const Case cases[] = {
        {"version 3", Cat({{3, 0, 0, 0}, {0, 0}}), zvstg::kBadSchema},
        {"version 5", Cat({{5, 0, 0, 0}, {0, 0}}), zvstg::kBadSchema},
        {"empty", {}, zvstg::kDataError},
        {"no count", kVersion4, zvstg::kDataError},
        {"more names than bytes", Cat({kVersion4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}), zvstg::kDataError},
        {"name cut off", Cat({kVersion4, {1, 0}, {9, 'P', 'a'}}), zvstg::kDataError},
        {"huge name length", Cat({kVersion4, {1, 0}, {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF}}),
         zvstg::kDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto names = ZVDesignFileContents::Read(c.bytes, "/work/parts/a.zvd");
        ASSERT_FALSE(names.ok());
        EXPECT_EQ(names.error().code, c.code);
        EXPECT_NE(names.error().message.find("/work/parts/a.zvd"), std::string::npos);
    }
}

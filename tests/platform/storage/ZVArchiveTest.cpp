// The framework archive's counts, texts and class tags at the widths where their forms change.
#include "platform/storage/ZVArchive.h"

#include <gtest/gtest.h>

namespace {
TEST(ZVArchive, CountsAndTextsSwitchFormAtTheirLimits) {
    struct Case {
        std::size_t length;
        std::size_t prefix;  // bytes before the characters
    };
    const Case texts[] = {{0, 1}, {254, 1}, {255, 3}, {0xFFFD, 3}, {0xFFFE, 7}, {70000, 7}};
    for (const Case& c : texts) {
        SCOPED_TRACE(c.length);
        ZVArchive out;
        const std::string s(c.length, 'q');
        out.WriteString(s);
        ASSERT_EQ(out.Bytes().size(), c.prefix + c.length);
        ZVArchive in(out.Bytes());
        EXPECT_EQ(in.ReadString(), s);
        EXPECT_FALSE(in.Failed());
        EXPECT_TRUE(in.AtEnd());
    }
    const Case counts[] = {{0, 2}, {0xFFFE, 2}, {0xFFFF, 6}, {100000, 6}};
    for (const Case& c : counts) {
        SCOPED_TRACE(c.length);
        ZVArchive out;
        out.WriteCount(c.length);
        ASSERT_EQ(out.Bytes().size(), c.prefix);
        ZVArchive in(out.Bytes());
        EXPECT_EQ(in.ReadCount(0), c.length);
        EXPECT_FALSE(in.Failed());
    }
}

TEST(ZVArchive, ClassReferencesPastTheSmallTagUseTheLongForm) {
    // Each object takes a number too, so a class defined after 0x7FFF objects is referred to by
    // the 0x7FFF escape and a 32-bit tag.
    ZVArchive out;
    for (int i = 0; i < 0x8000; ++i) out.WriteObjectTag("A");
    out.WriteObjectTag("B");  // class 0x8002, after A (1) and its 0x8000 objects
    out.WriteObjectTag("A");
    for (int i = 0; i < 3; ++i) out.WriteObjectTag("B");
    const auto& bytes = out.Bytes();
    // The last tag: 0x7FFF, then 0x80000000 | 0x8002.
    const std::vector<std::uint8_t> tail(bytes.end() - 6, bytes.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0xFF, 0x7F, 0x02, 0x80, 0x00, 0x80}));

    ZVArchive in(bytes);
    const std::vector<std::string> known = {"A", "B"};
    std::size_t a = 0, b = 0;
    while (!in.AtEnd() && !in.Failed()) (in.ReadObjectTag(known, {}) == "A" ? a : b)++;
    EXPECT_FALSE(in.Failed()) << in.Error();
    EXPECT_EQ(a, 0x8001u);
    EXPECT_EQ(b, 4u);
}

TEST(ZVArchive, ReadsPastTheEndFailOnceAndAnswerZero) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    ZVArchive in(bytes);
    EXPECT_EQ(in.ReadWord(), 0x0201);
    EXPECT_EQ(in.ReadDWord(), 0u);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.ReadByte(), 0);  // nothing is read after a fault
    EXPECT_NE(in.Error().find("ends"), std::string::npos);
}

// A record that keeps objects of any version as it read them: the tag gives the schema and says
// whether it defined the class, and a class defined twice is refused.
TEST(ZVArchive, TagsGiveTheirSchemaAndRefuseASecondDefinition) {
    ZVArchive out;
    out.WriteObjectTag("Item", 7);
    out.WriteObjectTag("Item", 7);
    out.WriteObjectTag("Rec");
    out.WriteNullObject();
    ZVArchive in(out.Bytes());
    const std::vector<std::string> known = {"Item", "Rec"};
    const ZVArchive::ObjectTag first = in.ReadTag(known);
    EXPECT_EQ(first.className, "Item");
    EXPECT_EQ(first.schema, 7);
    EXPECT_TRUE(first.definesClass);
    const ZVArchive::ObjectTag second = in.ReadTag(known);
    EXPECT_EQ(second.className, "Item");
    EXPECT_FALSE(second.definesClass);
    EXPECT_EQ(in.ReadTag(known).className, "Rec");
    EXPECT_EQ(in.ReadTag(known).className, "");  // the null object
    EXPECT_FALSE(in.Failed()) << in.Error();
    EXPECT_TRUE(in.AtEnd());

    // The same class defined again where a reference belongs.
    std::vector<std::uint8_t> twice = out.Bytes();
    const std::vector<std::uint8_t> definition(twice.begin(), twice.begin() + 10);
    twice.insert(twice.begin() + 10, definition.begin(), definition.end());
    ZVArchive again(twice);
    EXPECT_TRUE(again.ReadTag(known).definesClass);
    EXPECT_EQ(again.ReadTag(known).className, "");
    EXPECT_TRUE(again.Failed());
    EXPECT_NE(again.Error().find("twice"), std::string::npos) << again.Error();

    // ReadObjectTag keeps to schema 1.
    ZVArchive strict(out.Bytes());
    EXPECT_EQ(strict.ReadObjectTag(known, {}), "");
    EXPECT_NE(strict.Error().find("version 7"), std::string::npos) << strict.Error();
}

TEST(ZVArchive, BlocksOfBytesAreCheckedAgainstTheStreamAndFaultsTakeTheirPlace) {
    ZVArchive out;
    const std::vector<std::uint8_t> block = {9, 8, 7};
    out.WriteBytes(block);
    ZVArchive in(out.Bytes());
    EXPECT_EQ(in.ReadBytes(2), (std::vector<std::uint8_t>{9, 8}));
    in.AddContext("nothing happened");
    EXPECT_FALSE(in.Failed());
    EXPECT_TRUE(in.ReadBytes(2).empty());
    EXPECT_TRUE(in.Failed());
    in.AddContext("the settings of \"Sheet\"");
    EXPECT_EQ(in.Error().rfind("the settings of \"Sheet\": the stream ends", 0), 0u) << in.Error();
}
}  // namespace

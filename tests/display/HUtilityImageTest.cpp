/*
 * Checks the TIFF and BMP writers and the TIFF reader from several sides: byte by byte at fixed
 * offsets, through outside readers (the libtiff tools and Qt), and by reading back what was
 * written. Test pixels go from Pattern into the graphics database through Image, come out as a
 * file in the scratch folder and are compared with the same Pattern. The Le and Put helpers read
 * and patch little-endian fields, which lets the last test damage chosen fields of a good file and
 * look at the result codes.
 */
#include "display/HUtilityImage.h"

#include "ZVDisplayFixture.h"
#include "display/ZVOpenSegment.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>
#include <QImageReader>

#include <cstring>
#include <filesystem>

namespace {

using Bytes = HUtilityImage::Bytes;

// Pixels whose every byte differs, so a swapped channel or a shifted row shows.
std::vector<uint8_t> Pattern(int width, int height) {
    // The factor 7 is odd, so 7 * i + 1 repeats only after 256 bytes. The largest image in these
    // tests, 17 x 5, takes 255 bytes and so has no value twice.
    std::vector<uint8_t> p(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(7 * i + 1);
    return p;
}

// char may be signed, so each byte goes through uint8_t first; otherwise a byte such as 0xE4 (228)
// would spread ones over the higher bits. The top byte is widened before its shift because 0x80 or
// more shifted by 24 does not fit an int. All four bytes must lie inside the string.
uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8) |
           (static_cast<uint8_t>(s[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}
uint16_t Le16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
// Where the entry with `tag` lies in a directory that starts at offset 8.
size_t EntryAt(const std::string& s, uint16_t tag) {
    // The directory opens with a two-byte entry count, so entries start at 10 and are 12 bytes
    // apart. Inside an entry the type is at +2, the value count at +4 and the value at +8, the
    // amounts callers add to the result.
    const uint16_t n = Le16(s, 8);
    for (size_t i = 0; i < n; ++i)
        if (Le16(s, 10 + 12 * i) == tag) return 10 + 12 * i;
    // A missing tag fails the test but does not stop it: the caller goes on with offset 0, which
    // is the file header and not an entry.
    ADD_FAILURE() << "no entry " << tag;
    return 0;
}

}  // namespace

class HUtilityImageTest : public ZVDisplayFixture {
protected:
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        // Made only after the base SetUp has run, hence a pointer and not a plain member. Image
        // needs this segment open to insert into.
        seg = std::make_unique<ZVOpenSegment>("/images");
    }
    void TearDown() override {
        seg.reset();
        ZVDisplayFixture::TearDown();
    }
    long Image(int width, int height, const char* format = "rgb") {
        // Pattern gives three bytes a pixel whatever the format name, so "RGB" instead of "rgb"
        // changes only the label and not the data.
        return db().InsertImage(ZVGPoint(0, 0, 0), width, height, Pattern(width, height), format);
    }
    // The RGB TIFF of a pattern image, as bytes.
    std::string RgbTiff(int width, int height) {
        // Each call writes the same path, so a later image replaces the former. ASSERT is not
        // possible in a function that returns a value.
        const std::string path = scratch / "image.tif";
        EXPECT_TRUE(HUtilityImage::ImageToTiff(Image(width, height), path.c_str()));
        return ZVScratchFolder::ReadFile(path);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = scratch / name;
        ZVScratchFolder::WriteFile(path, bytes);
        return path;
    }

    std::unique_ptr<ZVOpenSegment> seg;
    ZVScratchFolder scratch;
};

TEST_F(HUtilityImageTest, RgbTiffOfThreeByThreeHasThreeStripsAndItsPixelsAt228) {
    const std::string tif = RgbTiff(3, 3);
    // 8 header + 2 entry count + 14 * 12 entries + 4 next directory = 182, then 6 for three bit
    // depths, 16 for two resolutions, 12 for strip byte counts and 12 for strip offsets = 228.
    // Asserted first because the reads below index the string unchecked.
    ASSERT_EQ(tif.size(), 228u + 27u);
    EXPECT_EQ(tif.substr(0, 4), std::string("II*\0", 4));
    EXPECT_EQ(Le32(tif, 4), 8u);
    EXPECT_EQ(Le16(tif, 8), 14u);
    EXPECT_EQ(Le32(tif, 178), 0u);  // no next directory
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Le16(tif, 182 + 2 * i), 8u);
    EXPECT_EQ(Le32(tif, 188), 600u);
    EXPECT_EQ(Le32(tif, 192), 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Le32(tif, 204 + 4 * i), 9u) << "strip byte count " << i;
        EXPECT_EQ(Le32(tif, 216 + 4 * i), 228u + 9 * i) << "strip offset " << i;
    }
    // Entries: tag, type, count, value; in the order a reader expects them (ascending tags).
    const uint32_t entries[14][4] = {{254, 4, 1, 0}, {256, 3, 1, 3},   {257, 3, 1, 3},   {258, 3, 3, 182},
                                     {259, 3, 1, 1}, {262, 3, 1, 2},   {273, 4, 3, 216}, {277, 3, 1, 3},
                                     {278, 4, 1, 1}, {279, 4, 3, 204}, {282, 5, 1, 188}, {283, 5, 1, 196},
                                     {284, 3, 1, 1}, {296, 3, 1, 2}};
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(entries[i][0]);
        EXPECT_EQ(Le16(tif, 10 + 12 * i), entries[i][0]);
        EXPECT_EQ(Le16(tif, 12 + 12 * i), entries[i][1]);
        EXPECT_EQ(Le32(tif, 14 + 12 * i), entries[i][2]);
        // Reading a SHORT as 32 bits works here because its two bytes come first in little-endian
        // order; it also demands that the two unused bytes are zero.
        EXPECT_EQ(Le32(tif, 18 + 12 * i), entries[i][3]);
    }
    const std::vector<uint8_t> p = Pattern(3, 3);
    EXPECT_EQ(tif.substr(228), std::string(p.begin(), p.end()));
}

TEST_F(HUtilityImageTest, LibtiffReadsTheFilesWeWrite) {
    // An RGB image of several strips, a grey one made of the grey header, and the single-strip
    // writer's file with its pad byte.
    const std::string rgb = scratch / "rgb.tif";
    ASSERT_TRUE(HUtilityImage::ImageToTiff(Image(17, 5), rgb.c_str()));

    Bytes grey;
    ASSERT_EQ(HUtilityImage::WriteGrayTIFFHeader(grey, 4, 3, 8), 1);  // two rows a strip: 8 and 4 bytes
    // One bit depth fits in its entry, so the 6-byte array of the RGB layout drops out: 204 - 6 =
    // 198. Each of the two strips then adds a 4-byte count and a 4-byte offset.
    EXPECT_EQ(grey.size(), 198u + 8 * 2);
    for (int i = 0; i < 12; ++i) grey.push_back(static_cast<unsigned char>(20 * i));
    const std::string greyPath = Write("grey.tif", std::string(grey.begin(), grey.end()));

    Bytes single;
    ASSERT_TRUE(HUtilityImage::image_to_TIFF(Image(3, 3), single));
    EXPECT_EQ(single.size(), 8u + 2 + 9 * 12 + 4 + 6 + 27 + 1);  // nine pixels: one pad byte
    const std::string singlePath = Write("single.tif", std::string(single.begin(), single.end()));

    struct Case {
        std::string path, size, photometric, extra;
    } cases[] = {{rgb, "Image Width: 17 Image Length: 5", "RGB color", "Rows/Strip: 1"},
                 {greyPath, "Image Width: 4 Image Length: 3", "min-is-black", "Rows/Strip: 2"},
                 {singlePath, "Image Width: 3 Image Length: 3", "RGB color", "Samples/Pixel: 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ZVProgramOutcome info = RunProgram("/usr/bin/tiffinfo", "-D '" + c.path + "'");
        EXPECT_EQ(info.status, 0) << info.output;
        for (const std::string& says : {c.size, c.photometric, c.extra, std::string("Bits/Sample: 8")})
            EXPECT_NE(info.output.find(says), std::string::npos) << says << "\n" << info.output;
        EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_EQ(info.output.find("rror"), std::string::npos) << info.output;
        const ZVProgramOutcome dump = RunProgram("/usr/bin/tiffdump", "'" + c.path + "'");
        EXPECT_EQ(dump.status, 0) << dump.output;
        EXPECT_NE(dump.output.find("Magic: 0x4949 <little-endian> Version: 0x2a"), std::string::npos)
            << dump.output;
    }
    // The pixels libtiff decodes are ours: -D dumps them as hex bytes after the directory.
    const ZVProgramOutcome pixels = RunProgram("/usr/bin/tiffinfo", "-d '" + greyPath + "'");
    // The first row holds 20 * i for i from 0 to 3: 0, 20, 40, 60, in hex 00 14 28 3c.
    EXPECT_NE(pixels.output.find("00 14 28 3c"), std::string::npos) << pixels.output;
}

TEST_F(HUtilityImageTest, BmpRowsArePaddedToFourBytesAndReadBackByQt) {
    const std::string path = scratch / "image.bmp";
    ASSERT_TRUE(HUtilityImage::ImageToBmp(Image(5, 2), path.c_str()));
    const std::string bmp = ZVScratchFolder::ReadFile(path);
    // A row is 5 * 3 = 15 bytes, padded to 16. The 54 bytes ahead are a 14-byte file header and a
    // 40-byte info header.
    ASSERT_EQ(bmp.size(), 54u + 16 * 2);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le32(bmp, 2), 54u + 32);
    EXPECT_EQ(Le32(bmp, 10), 54u);
    EXPECT_EQ(Le32(bmp, 14), 40u);
    EXPECT_EQ(Le32(bmp, 18), 5u);
    EXPECT_EQ(Le32(bmp, 22), 2u);
    EXPECT_EQ(Le16(bmp, 28), 24u);
    EXPECT_EQ(Le32(bmp, 34), 32u);
    // Row 1 starts at p[15], so its first pixel has blue in p[17] = 120 and red in p[15] = 106.
    const std::vector<uint8_t> p = Pattern(5, 2);
    // The first stored row is the bottom one, blue first, then one pad byte 0.
    EXPECT_EQ(static_cast<uint8_t>(bmp[54]), p[15 + 2]);
    EXPECT_EQ(static_cast<uint8_t>(bmp[56]), p[15 + 0]);
    EXPECT_EQ(bmp[54 + 15], '\0');

    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "bmp");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), QSize(5, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const size_t i = (static_cast<size_t>(y) * 5 + x) * 3;
            EXPECT_EQ(image.pixel(x, y), qRgb(p[i], p[i + 1], p[i + 2])) << x << "," << y;
        }
}

TEST_F(HUtilityImageTest, FormatNamesAndMissingImages) {
    // "RGB" is accepted by the BMP writer, which ignores case, and refused by the TIFF writer;
    // a refused write leaves the path as it was.
    struct Case {
        long image;
        bool tiff, bmp;
    } cases[] = {{Image(2, 2, "rgb"), true, true}, {Image(2, 2, "RGB"), false, true}, {12345, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string tif = scratch / "out.tif", bmp = scratch / "out.bmp";
        // Both names are reused, so the files of the former case must go first: out.tif from the
        // "rgb" case would otherwise make the refused "RGB" case look as if it had written one.
        std::filesystem::remove(tif);
        std::filesystem::remove(bmp);
        EXPECT_EQ(HUtilityImage::ImageToTiff(c.image, tif.c_str()), c.tiff);
        EXPECT_EQ(HUtilityImage::ImageToBmp(c.image, bmp.c_str()), c.bmp);
        EXPECT_EQ(std::filesystem::exists(tif), c.tiff);
        EXPECT_EQ(std::filesystem::exists(bmp), c.bmp);
    }
    Bytes single;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HUtilityImage::image_to_TIFF(Image(2, 2, "RGB"), single));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Image is not in RGB format.\n");
    EXPECT_FALSE(HUtilityImage::ImageToTiff(Image(2, 2), (scratch / "no/such/folder/x.tif").c_str()));
    // The graphics database refuses a format it cannot hold.
    EXPECT_EQ(Image(2, 2, "mapped 8"), kZVGFailed);
}

TEST_F(HUtilityImageTest, HeaderWritersRefuseSizesTheyCannotDescribe) {
    struct Case {
        // 70000 is beyond 65535, the most a SHORT size field can hold. A strip of 8 bytes is less
        // than one RGB row of 3 * 3 = 9, so it could not hold a single row.
        unsigned long width, height, stripBytes;
    } cases[] = {{0, 3, 9}, {3, 0, 9}, {3, 3, 8}, {3, 3, 0}, {70000, 1, 210000}, {1, 70000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " / " << c.stripBytes);
        Bytes rgb, grey;
        EXPECT_EQ(HUtilityImage::WriteRGBTIFFHeader(rgb, c.width, c.height, c.stripBytes), 0);
        EXPECT_TRUE(rgb.empty());
        // A grey pixel has one byte where RGB has three, so the grey header gets a third of the
        // strip size. 8 does not divide by three, so that case is left to the RGB writer.
        if (c.stripBytes % 3 == 0 || c.width == 0 || c.height == 0) {
            EXPECT_EQ(HUtilityImage::WriteGrayTIFFHeader(grey, c.width, c.height, c.stripBytes / 3), 0);
            EXPECT_TRUE(grey.empty());
        }
    }
    // A strip of two rows and a bit: two rows a strip, the last strip holds the rest.
    Bytes out;
    ASSERT_EQ(HUtilityImage::WriteRGBTIFFHeader(out, 2, 5, 13), 1);
    const std::string s(out.begin(), out.end());
    ASSERT_EQ(s.size(), 204u + 8 * 3);  // 30 bytes in strips of 13: 13, 13, 4
    // With three strips the counts stand at 204, 208 and 212 and the offsets at 216, 220 and 224.
    EXPECT_EQ(Le32(s, 204), 13u);
    EXPECT_EQ(Le32(s, 212), 4u);
    EXPECT_EQ(Le32(s, 220), 228u + 13);
    EXPECT_EQ(Le32(s, 224), 228u + 26);
    EXPECT_EQ(Le32(s, EntryAt(s, 278) + 8), 2u);
}

TEST_F(HUtilityImageTest, ReadsBackWhatItWritesInBothKinds) {
    const std::string tif = RgbTiff(7, 4);
    const std::string path = Write("rgb.tif", tif);
    HUtilityImage reader;
    int w = 0, h = 0, photometric = 0;
    ASSERT_EQ(reader.GetImageInfo(path.c_str(), &w, &h, &photometric), 1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(photometric, 2);
    std::vector<uint8_t> pixels(7 * 4 * 3);
    ASSERT_EQ(reader.ReadImage(path.c_str(), pixels.data(), pixels.size()), 1);
    EXPECT_EQ(pixels, Pattern(7, 4));
    EXPECT_TRUE(reader.IsLittleEndian());

    Bytes grey;
    ASSERT_EQ(HUtilityImage::WriteGrayTIFFHeader(grey, 3, 2, 3), 1);
    for (int i = 0; i < 6; ++i) grey.push_back(static_cast<unsigned char>(i + 100));
    const std::string greyPath = Write("grey.tif", std::string(grey.begin(), grey.end()));
    std::vector<uint8_t> greyPixels(6);
    ASSERT_EQ(reader.ReadImage(greyPath.c_str(), greyPixels.data(), greyPixels.size()), 1);
    EXPECT_EQ(greyPixels, (std::vector<uint8_t>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(reader.ReadImage((scratch / "missing.tif").c_str(), greyPixels.data(), greyPixels.size()), 0);
}

TEST_F(HUtilityImageTest, BigEndianFileWithShortValuesInTheFirstTwoBytes) {
    // A 2 x 1 RGB "MM" file made by hand: a SHORT stands in the first two bytes of its value
    // field, a LONG fills it.
    std::string mm("MM\0*\0\0\0\x08", 8);
    auto be16 = [&](uint16_t v) { mm += static_cast<char>(v >> 8), mm += static_cast<char>(v & 0xFF); };
    auto be32 = [&](uint32_t v) {
        be16(static_cast<uint16_t>(v >> 16)), be16(static_cast<uint16_t>(v & 0xFFFF));
    };
    // In big-endian order the SHORT 2 fills the field as 00 02 00 00. Read as a LONG this would be
    // 131072, so the reader has to go by the type to get the width right.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        be16(tag), be16(type), be32(count);
        if (type == 3 && count == 1)
            be16(static_cast<uint16_t>(value)), be16(0);
        else
            be32(value);
    };
    // This gives 110. The 8 entries counted here, the count written next and the number of entry
    // calls must agree, or the strip offset misses the pixels.
    const uint32_t dataAt = 8 + 2 + 8 * 12 + 4;
    be16(8);
    entry(256, 3, 1, 2);
    entry(257, 3, 1, 1);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 3);
    entry(279, 4, 1, 6);
    be32(0);
    mm += std::string("\x01\x02\x03\x04\x05\x06", 6);
    const std::string path = Write("mm.tif", mm);

    HUtilityImage reader;
    int w = 0, h = 0, photometric = 0;
    ASSERT_EQ(reader.GetImageInfo(path.c_str(), &w, &h, &photometric), 1);
    EXPECT_FALSE(reader.IsLittleEndian());
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(photometric, 2);
    std::vector<uint8_t> pixels(6);
    ASSERT_EQ(reader.ReadImage(path.c_str(), pixels.data(), pixels.size()), 1);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    // libtiff agrees on the file.
    const ZVProgramOutcome info = RunProgram("/usr/bin/tiffinfo", "'" + path + "'");
    EXPECT_NE(info.output.find("Image Width: 2 Image Length: 1"), std::string::npos) << info.output;
}

TEST_F(HUtilityImageTest, DamagedFilesAreRefusedWithoutWritingPastTheImage) {
    const std::string good = RgbTiff(3, 3);
    auto entryValue = [&](uint16_t tag) { return EntryAt(good, tag) + 8; };
    auto entryType = [&](uint16_t tag) { return EntryAt(good, tag) + 2; };
    // Some of the numbers: three offsets at 250 would end at 262, past the file's 255 bytes; a
    // first strip of 20 bytes gives 20 + 9 + 9 = 38 for an image of 27; 220 holds the offset of
    // the second strip, so the first is still good.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int code;  // of the RGB read step, on the file
    } cases[] = {
        {"header cut short", [](std::string& s) { s.resize(6); }, HUtilityImage::kShortRead},
        {"directory cut short", [](std::string& s) { s.resize(100); }, HUtilityImage::kShortRead},
        {"pixels cut short", [](std::string& s) { s.resize(s.size() - 1); }, HUtilityImage::kShortRead},
        {"version not 42", [](std::string& s) { Put16(s, 2, 43); }, HUtilityImage::kUnsupported},
        {"directory beyond the file", [](std::string& s) { Put32(s, 4, 100000); }, HUtilityImage::kShortRead},
        {"strip offset beyond the file", [](std::string& s) { Put32(s, 220, 0x7FFFFFF0); },
         HUtilityImage::kShortRead},
        {"strip offsets array beyond the file", [&](std::string& s) { Put32(s, entryValue(273), 250); },
         HUtilityImage::kShortRead},
        {"strip count beyond the file",
         [&](std::string& s) {
             // Both counts change alike, so that the case is not refused for their disagreement,
             // which is tested separately. 0x40000000 entries of 4 bytes are 2^32 bytes, a product
             // that becomes 0 in 32-bit arithmetic.
             Put32(s, EntryAt(s, 273) + 4, 0x40000000);
             Put32(s, EntryAt(s, 279) + 4, 0x40000000);
         },
         HUtilityImage::kShortRead},
        {"strip larger than the image", [](std::string& s) { Put32(s, 204, 20); },
         HUtilityImage::kUnsupported},
        {"offsets and counts disagree", [&](std::string& s) { Put32(s, EntryAt(s, 279) + 4, 2); },
         HUtilityImage::kUnsupported},
        {"four bits a sample",
         [&](std::string& s) {
             // A count of 1 moves the depth from the array at 182 into the entry's own value
             // field, so the 4 has to be written there too.
             Put16(s, 182, 4), Put16(s, 184, 4), Put16(s, 186, 4), Put32(s, EntryAt(s, 258) + 4, 1),
                 Put32(s, entryValue(258), 4);
         },
         HUtilityImage::kUnsupported},
        {"compressed", [&](std::string& s) { Put16(s, entryValue(259), 5); }, HUtilityImage::kUnsupported},
        {"bits as a LONG", [&](std::string& s) { Put16(s, entryType(258), 4); }, HUtilityImage::kUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = good;
        c.damage(damaged);
        // The buffer is the image and a guard after it, which must stay untouched.
        std::vector<uint8_t> buffer(27 + 16, 0xAB);
        FILE* f = fmemopen(damaged.data(), damaged.size(), "rb");
        ASSERT_NE(f, nullptr);
        HUtilityImage reader;
        // The reader is told 27 bytes though the buffer has 43, so a write past the image lands in
        // the guard, where it can be seen. This step tells the reasons apart; ReadImage below
        // gives 0 for each of them.
        EXPECT_EQ(reader.ReadRGBTIFFImage(f, buffer.data(), 27), c.code);
        std::fclose(f);
        const std::string path = Write("damaged.tif", damaged);
        EXPECT_EQ(reader.ReadImage(path.c_str(), buffer.data(), 27), 0);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 27, buffer.end()), std::vector<uint8_t>(16, 0xAB));
    }
    // Palette images are not read; a buffer smaller than the image is refused untouched.
    std::string palette = good;
    Put16(palette, EntryAt(palette, 262) + 8, 3);
    std::vector<uint8_t> buffer(27, 0xAB);
    HUtilityImage reader;
    EXPECT_EQ(reader.ReadImage(Write("palette.tif", palette).c_str(), buffer.data(), buffer.size()), 0);
    // 26 is one byte short of 3 * 3 * 3 = 27. The buffer is compared after both calls, so neither
    // refusal may leave part of an image.
    EXPECT_EQ(reader.ReadImage(Write("good.tif", good).c_str(), buffer.data(), 26), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(27, 0xAB));
    // A zero width is no image.
    std::string empty = good;
    Put16(empty, EntryAt(empty, 256) + 8, 0);
    int w = 0, h = 0, photometric = 0;
    EXPECT_EQ(reader.GetImageInfo(Write("empty.tif", empty).c_str(), &w, &h, &photometric), 0);
}

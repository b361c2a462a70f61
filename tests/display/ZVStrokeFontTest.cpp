/*
 * Feeds font bytes, damaged copies of them and generated fonts to the stroke font reader, then
 * checks the code conversions, line splitting and glyph cache built around it. Each stroke test
 * follows one path: bytes go through ZVReadStrokeHeader, and the resulting header is passed with
 * the same bytes and size to the width and outline readers. The header holds only for the bytes it
 * was read from, so every changed file is read anew. The conversion and cache tests use literal
 * values and load no font, and the cache test depends on the exact order of its stores and
 * lookups.
 */
#include "display/ZVStrokeFont.h"

#include "ZVFontFixture.h"
#include "display/ZVFontCache.h"
#include "display/ZVFontManager.h"
#include "platform/storage/CMemMapFile.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// Reads the header afresh on each call, so the outline can't be paired with a header from another
// file. The result is the reader's own: true doesn't mean that anything was drawn.
bool Outline(const std::vector<uint8_t>& file, unsigned code, ZVGlyphOutline& out, bool doubleWidth = false) {
    const ZVStrokeFontHeader h = ZVReadStrokeHeader(file.data(), file.size());
    return ZVStrokeGlyphOutline(file.data(), file.size(), h, code, doubleWidth, out);
}

TEST(ZVStrokeFont, ReadsHeaderWidthsAndStrokes) {
    ZVFntBuilder b;
    b.glyphs['A'] = SquareGlyph();
    b.widths['A'] = 80;
    const std::vector<uint8_t> file = b.Bytes();
    const ZVStrokeFontHeader h = ZVReadStrokeHeader(file.data(), file.size());
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(h.glyphCount, 256);
    EXPECT_EQ(h.widthCount, 256u);
    EXPECT_EQ(h.blockSize, 64);
    EXPECT_EQ(h.stride, 32);
    // Widths scale as x does: 80 / 160 gives 0.5 for a single-width code, and 80 / 80 gives 1.0
    // for a double-width one.
    EXPECT_FLOAT_EQ(ZVStrokeGlyphWidth(file.data(), file.size(), h, 'A', false), 0.5f);
    EXPECT_FLOAT_EQ(ZVStrokeGlyphWidth(file.data(), file.size(), h, 'A', true), 1.0f);  // double width
    EXPECT_FLOAT_EQ(ZVStrokeGlyphWidth(file.data(), file.size(), h, 'B', false), 1.0f);

    ZVGlyphOutline o;
    ASSERT_TRUE(Outline(file, 'A', o));
    ASSERT_EQ(o.counts, std::vector<int>{5});
    EXPECT_EQ(o.faceCounts, std::vector<int>{0});
    EXPECT_EQ(o.filled, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(o.points[1].x, 0.3f);  // 48 / 160
    EXPECT_FLOAT_EQ(o.points[2].y, 0.2f);  // (112 - 80) * 0.00625
    // Double-width codes map x by 80.
    ZVGlyphOutline wide;
    ASSERT_TRUE(Outline(file, 'A', wide, true));
    EXPECT_FLOAT_EQ(wide.points[1].x, 0.6f);
    // A code without a glyph is empty but readable.
    ZVGlyphOutline none;
    // A missing glyph returns true with an empty outline, while a damaged one returns false with
    // an empty outline. Only the return value tells them apart.
    EXPECT_TRUE(Outline(file, 'B', none));
    EXPECT_TRUE(none.Empty());
}

TEST(ZVStrokeFont, FilledAreasBecomeFacesAndRepeatedPointsAreDropped) {
    ZVFntBuilder b;
    // An area of three points, a repeated draw inside it, a skipped command and a loose stroke.
    b.glyphs[1] = {3,   0, 0, 80, 1, 0, 80, 1, 160, 80, 1, 160, 80, 1,  80,
                   160, 4, 5, 9,  9, 9, 9,  0, 0,   0,  1, 10,  0,  255};
    const std::vector<uint8_t> file = b.Bytes();
    ZVGlyphOutline o;
    // Command 3 opens the area and 4 closes it; 0 moves and 1 draws, each with an x and a y. The
    // first draw repeats the move to (0, 80) and the third repeats (160, 80), so three points
    // remain: (0, 80), (160, 80) and (80, 160). Command 5 is skipped together with its four
    // operand bytes; otherwise the 9s would be taken for commands. 255 ends the glyph.
    ASSERT_TRUE(Outline(file, 1, o));
    // The stroke inside the area, the area itself, then the loose stroke.
    EXPECT_EQ(o.counts, (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(o.filled, (std::vector<bool>{true, true, false}));
    // Counts the integers an entry takes from faceList, not its faces: the area takes 4, which are
    // the length 3 and three point indices.
    EXPECT_EQ(o.faceCounts, (std::vector<int>{0, 4, 0}));
    EXPECT_EQ(o.faceList, (std::vector<int>{3, 0, 1, 2}));
}

// Damaged files: every read stays inside the bytes given and the documented fallbacks hold.
TEST(ZVStrokeFont, DamagedFilesGiveFallbacksAndNeverReadOutside) {
    ZVFntBuilder good;
    good.glyphs['A'] = SquareGlyph();
    good.widths['A'] = 80;

    struct Case {
        const char* what;
        // Each case makes its own bytes from a copy of the good font, so one case's damage can't
        // leak into the next. The lambdas hold that font by reference and must run while it is in
        // scope.
        std::function<std::vector<uint8_t>()> make;
        bool outline;  // an outline is read
        float width;   // of 'A'
    };
    const std::vector<Case> cases = {
        {"short header",
         [&] {
             auto f = good.Bytes();
             // One byte short of the 48-byte header, after which the glyph index starts.
             f.resize(47);
             return f;
         },
         false, 1.0f},
        {"index count beyond the file",
         [&] {
             auto b = good;
             b.glyphCount = 60000;
             auto f = b.Bytes();
             // Leaves room for 100 two-byte index entries out of the 60000 claimed. The entry of
             // 'A' (code 65, at byte 178) is still there, yet the outline is refused and the width
             // falls back to 1.0.
             f.resize(48 + 2 * 100);
             return f;
         },
         false, 1.0f},
        {"width count beyond the file",
         [&] {
             auto f = good.Bytes();
             // Raises the width count far past the file. The outline is refused, but the width of
             // 'A' itself still lies inside the bytes and is read as 0.5.
             f[16] = 0xFF;
             f[17] = 0xFF;
             f[18] = 0xFF;
             return f;
         },
         false, 0.5f},
        {"block size 0",
         [&] {
             auto f = good.Bytes();
             f[26] = 0;
             f[27] = 0;
             return f;
         },
         false, 0.5f},
        {"glyph offset beyond the file",
         [&] {
             auto f = good.Bytes();
             // The index has two bytes per code after the 48-byte header, so this replaces the
             // entry of 'A' alone. Its width is stored elsewhere and survives.
             f[48 + 2 * 'A'] = 0xFE;
             f[49 + 2 * 'A'] = 0x7F;
             return f;
         },
         false, 0.5f},
        {"glyph without its end",
         [&] {
             auto b = good;
             // 64 bytes fill the whole 64-byte block with command 1, leaving no 255 to stop at.
             b.glyphs['A'] = std::vector<uint8_t>(64, 1);
             return b.Bytes();
         },
         false, 0.5f},
        {"unknown command",
         [&] {
             auto b = good;
             // A complete move comes first, so the reader has already accepted a command when it
             // meets the unknown 7.
             b.glyphs['A'] = {0, 1, 1, 7, 255};
             return b.Bytes();
         },
         false, 0.5f},
        {"draw cut by the block end",
         [&] {
             auto b = good;
             b.blockSize = 32;
             // Six skipped commands of five bytes each use up 30 of the 32 bytes. The last two are
             // command 0 and its x, so its y would lie beyond the block.
             std::vector<uint8_t> g(30, 5);
             g.push_back(0);
             g.push_back(1);
             b.glyphs['A'] = g;
             return b.Bytes();
         },
         false, 0.5f},
        {"last block cut short",
         [&] {
             auto f = good.Bytes();
             // A single missing byte at the end of the file is enough for the outline of 'A' to be
             // refused.
             f.resize(f.size() - 1);
             return f;
         },
         false, 0.5f},
        {"no width table",
         [&] {
             auto b = good;
             // Outline and width fail independently: without the table the strokes are still read,
             // and only the width falls back to 1.0.
             b.widthTable = false;
             return b.Bytes();
         },
         true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the file's bytes, so that a read past its end is caught by the sanitizers.
        const std::vector<uint8_t> bytes = c.make();
        // A vector shrunk by resize keeps its old capacity, so a read past its new end could still
        // land in allocated memory. Building a new vector from the range sheds that slack.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        const ZVStrokeFontHeader h = ZVReadStrokeHeader(exact.data(), exact.size());
        ZVGlyphOutline o;
        EXPECT_EQ(ZVStrokeGlyphOutline(exact.data(), exact.size(), h, 'A', false, o), c.outline);
        if (!c.outline) {
            // Failure must leave nothing behind, even when it comes after some commands were read.
            EXPECT_TRUE(o.Empty());
        }
        EXPECT_FLOAT_EQ(ZVStrokeGlyphWidth(exact.data(), exact.size(), h, 'A', false), c.width);
    }
}

TEST(ZVStrokeFont, GeneratedFontsHoldTheLettersAndTheAcknowledgement) {
    for (const char* name : {"Box.fnt", "Bold.fnt"}) {
        SCOPED_TRACE(name);
        CMemMapFile file;
        ASSERT_TRUE(file.Open(GeneratedFontFolder() + "/" + name));
        const size_t size = static_cast<size_t>(file.GetLength());
        const ZVStrokeFontHeader h = ZVReadStrokeHeader(file.Data(), size);
        ASSERT_TRUE(h.valid);
        EXPECT_EQ(h.kind, 0);
        int drawn = 0;
        for (unsigned c = 33; c < 127; ++c) {
            ZVGlyphOutline o;
            ASSERT_TRUE(ZVStrokeGlyphOutline(file.Data(), size, h, c, false, o)) << c;
            drawn += !o.Empty();
            const float w = ZVStrokeGlyphWidth(file.Data(), size, h, c, false);
            EXPECT_GT(w, 0.1f) << c;
            EXPECT_LT(w, 1.6f) << c;
        }
        // Codes 33 to 126 are 94 characters, so each of them must have strokes; the blank is
        // checked apart because it must have none.
        EXPECT_EQ(drawn, 94);
        ZVGlyphOutline blank;
        ASSERT_TRUE(ZVStrokeGlyphOutline(file.Data(), size, h, ' ', false, blank));
        EXPECT_TRUE(blank.Empty());
        // The capitals stand on the baseline and are 0.9 em high.
        ZVGlyphOutline e;
        ASSERT_TRUE(ZVStrokeGlyphOutline(file.Data(), size, h, 'E', false, e));
        float lo = 1, hi = -1;
        for (const HPoint& p : e.points) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        EXPECT_NEAR(lo, 0.0, 0.01);
        EXPECT_NEAR(hi, 0.9, 0.01);
    }
    std::ifstream ack(GeneratedFontFolder() + "/Hershey-Fonts.txt");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that can't be opened gives an empty text, which fails both searches.
    std::string text((std::istreambuf_iterator<char>(ack)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Dr. A. V. Hershey"), std::string::npos);
    EXPECT_NE(text.find("James Hurt"), std::string::npos);
}

TEST(ZVFontConversions, ShiftJisAndBig5) {
    struct Case {
        unsigned char lead, trail;
        // Row times 100 plus cell, or 0 for an invalid pair. Each lead covers two rows of 94
        // cells: 0x88 starts row 15, and a trail of 0x9F begins its second row, giving 1601. Trail
        // 0x7F is left out, so 0x7E is cell 63 and 0x80 is cell 64.
        unsigned short sjis;
    };
    // Rows from the lead byte, then the three trail ranges.
    const Case sjis[] = {
        {0x88, 0x9F, 1601}, {0x81, 0x40, 101}, {0x81, 0x7E, 163}, {0x81, 0x80, 164}, {0x81, 0x9E, 194},
        {0xE0, 0x40, 6301}, {0x80, 0x40, 0},   {0x81, 0x3F, 0},   {0x81, 0xFD, 0},   {0xF0, 0x40, 0},
    };
    // The lead byte goes in the low half of the code and the trail in the high half.
    for (const Case& c : sjis)
        EXPECT_EQ(ZVFontManager::ConvertSJIStoCK(static_cast<unsigned short>(c.lead | (c.trail << 8))),
                  c.sjis)
            << std::hex << int(c.lead) << " " << int(c.trail);
    // BIG5: the lead moves into the SJIS lead range, a high trail comes down by 32.
    EXPECT_EQ(ZVFontManager::ConvertBIG5toCK(0xA0 | (0x40 << 8)), 0);
    EXPECT_EQ(ZVFontManager::ConvertBIG5toCK(0xA1 | (0x40 << 8)),
              ZVFontManager::ConvertSJIStoCK(0x81 | (0x40 << 8)));
    // The lead doesn't move by a fixed distance: 0xA1 becomes 0x81, 32 lower, but 0xA5 becomes
    // 0x86, only 31 lower. The trail 0xA1 less 32 is 0x81.
    EXPECT_EQ(ZVFontManager::ConvertBIG5toCK(0xA5 | (0xA1 << 8)),
              ZVFontManager::ConvertSJIStoCK(0x86 | (0x81 << 8)));
    EXPECT_EQ(ZVFontManager::ConvertBIG5toCK(0xBF | (0x40 << 8)),
              ZVFontManager::ConvertSJIStoCK(0xE0 | (0x40 << 8)));
    EXPECT_EQ(ZVFontManager::ConvertBIG5toCK(0xC9 | (0x40 << 8)),
              ZVFontManager::ConvertSJIStoCK(0xE8 | (0x40 << 8)));
    EXPECT_EQ(ZVFontManager::ConvertBIG5toCK(0xC7 | (0x77 << 8)), 101);  // any other lead: 0x81 0x40
    // Glyph codes: single bytes stand for themselves, double-byte codes follow the 411 glyphs.
    EXPECT_EQ(ZVFontManager::GlyphCode('A', ZVFontManager::kShiftJisCharSet), unsigned('A'));
    EXPECT_EQ(ZVFontManager::GlyphCode(0x88 | (0x9F << 8), ZVFontManager::kShiftJisCharSet), 1601u + 411u);
    EXPECT_EQ(ZVFontManager::GlyphCode(0xA1 | (0x40 << 8), ZVFontManager::kBig5CharSet), 101u + 411u);
    EXPECT_EQ(ZVFontManager::GlyphCode(300, ZVFontManager::kAnsiCharSet), 300u);
}

TEST(ZVFontConversions, TextArraySplitsLinesAndExpandsTabs) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Tabs advance to the next multiple of eight, so one at column 8 adds a full eight blanks.
    // Carriage returns and the bytes 0x0E and 0x0F are dropped. That literal is split before its b
    // because a hex escape would otherwise take the b as another digit.
    const Case cases[] = {
        {"", {}},
        {"abc\tx", {"abc     x"}},  // a tab after three characters adds five blanks
        {"\tx", {"        x"}},
        {"abcdefgh\tx", {"abcdefgh        x"}},
        {"a\nb\r\n", {"a", "b", ""}},  // the last line is always added
        {"a\x0e\x0f"
         "b",
         {"ab"}},
        {"one\n\ntwo", {"one", "", "two"}},
    };
    for (const Case& c : cases) {
        // The old entry shows that the output is replaced and not appended to, even when the text
        // is empty.
        std::vector<std::string> lines{"stale"};
        ZVFontManager::ConvertTextArray(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

// From the top, the key holds the code's high byte, the font's low byte, the code's low byte and
// the font's high byte. Font 0x0102 with code 0x0304 therefore gives 03 02 04 01.
TEST(ZVFontCache, KeyOrdersTheBytesOfFontAndCode) {
    EXPECT_EQ(ZVFontCache::Key(1, 0x8140), 0x81014000u);
    EXPECT_EQ(ZVFontCache::Key(0x0102, 0x0304), 0x03020401u);
}

TEST(ZVFontCache, KeepsTheMostRecentlyUsedAndOneSlotPerKey) {
    ZVFontCache cache;
    // The smallest consistent outline: one unfilled polyline of one point, whose x identifies it
    // when it comes back from the cache.
    auto outline = [](float x) {
        ZVGlyphOutline o;
        o.filled = {false};
        o.counts = {1};
        o.points = {HPoint(x, 0, 0)};
        o.faceCounts = {0};
        return o;
    };
    for (int c = 0; c < 256; ++c) {
        ZVGlyphOutline o = outline(float(c));
        cache.Store(0, static_cast<uint16_t>(c), c * 0.01f, std::move(o));
        EXPECT_TRUE(o.Empty());  // the caller's outline was taken
    }
    EXPECT_EQ(cache.Count(), 256);
    // Looking up character 0 makes it the most recent: the 257th character recycles character 1.
    float w = 0;
    ASSERT_TRUE(cache.LookupWidth(0, 0, w));
    EXPECT_FLOAT_EQ(w, 0.0f);
    ZVGlyphOutline o = outline(999);
    cache.Store(0, 256, 2.56f, std::move(o));
    EXPECT_EQ(cache.Count(), 256);
    EXPECT_TRUE(cache.LookupWidth(0, 0, w));
    EXPECT_FALSE(cache.LookupWidth(0, 1, w));
    // A hit reorders the cache, so this lookup is what puts character 2 ahead of 0 in the list
    // below. The miss on character 1 changes nothing.
    EXPECT_TRUE(cache.LookupWidth(0, 2, w));
    // Most recent first: 2, 0, 256, then 255 down to 3.
    const std::vector<uint32_t> keys = cache.Keys();
    ASSERT_EQ(keys.size(), 256u);
    EXPECT_EQ(keys[0], ZVFontCache::Key(0, 2));
    EXPECT_EQ(keys[1], ZVFontCache::Key(0, 0));
    EXPECT_EQ(keys[2], ZVFontCache::Key(0, 256));
    EXPECT_EQ(keys[3], ZVFontCache::Key(0, 255));
    EXPECT_EQ(keys.back(), ZVFontCache::Key(0, 3));

    // An outline lookup appends the stored arrays to the caller's.
    ZVGlyphOutline got = outline(-1);
    ASSERT_TRUE(cache.LookupOutline(0, 7, w, got));
    // One point is the caller's own, at x = -1, and the other is the stored one, so the cached x
    // of 7 is found at index 1.
    ASSERT_EQ(got.points.size(), 2u);
    EXPECT_FLOAT_EQ(got.points[1].x, 7.0f);

    // Storing a key again refills its slot: it never holds two, and evicting cannot lose it.
    ZVGlyphOutline again = outline(70);
    cache.Store(0, 7, 0.5f, std::move(again));
    EXPECT_EQ(cache.Count(), 256);
    const std::vector<uint32_t> after = cache.Keys();
    EXPECT_EQ(std::count(after.begin(), after.end(), ZVFontCache::Key(0, 7)), 1);
    // Key 7 was the last one used before this loop. The 255 new keys push out the other 255 and
    // leave it the oldest; one more store would evict it.
    for (int c = 1000; c < 1255; ++c) {
        ZVGlyphOutline x = outline(0);
        cache.Store(0, static_cast<uint16_t>(c), 0, std::move(x));
    }
    ASSERT_TRUE(cache.LookupWidth(0, 7, w));  // still there: 255 newer characters, 256 slots
    EXPECT_FLOAT_EQ(w, 0.5f);
}

}  // namespace

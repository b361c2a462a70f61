#pragma once
// The system's outline fonts (TrueType) as the graphics layer knows them: the list of installed
// font files (fontconfig), and each text's glyph outlines and advances (FreeType). The font
// manager measures TrueType text here and both drawing back ends draw TrueType text from these
// outlines, so what is measured, what a picture shows and what a window shows agree.
// Outlines are in units of the text size (1 = one em), x along the baseline from the start of the
// text, y up from the baseline. Safe to call from several threads.
#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/ZVGPoint.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One installed TrueType font file.
struct ZVGFontFile {
    std::string family;    // "DejaVu Sans"
    std::string fullName;  // "DejaVu Sans Bold"
    std::string file;      // absolute path
    int weight = 0;        // fontconfig weight (80 regular, 200 bold)
    bool upright = true;   // neither italic nor oblique
    // The East Asian scripts the font covers: "ja", "ko", "zh-cn", "zh-tw".
    std::vector<std::string> languages;
};

// The outline of a text: closed contours (filled by the non-zero rule) and its advance.
struct ZVGTextOutline {
    std::vector<std::vector<ZVGPoint>> contours;
    double advance = 0.0;
};

// A font's vertical measures in em: above and below the baseline, and from one line to the next.
struct ZVGFontMetrics {
    double ascent = 0.0;
    double descent = 0.0;
    double lineHeight = 0.0;
};

namespace ZVGFontOutlines {

// Every TrueType font file fontconfig knows, sorted by family, then full name.
std::vector<ZVGFontFile> ListFontFiles();
// The file of a text font name: a quoted file name ("\"DejaVuSans.ttf\""), an absolute path, a
// family or a full name (without case). Empty when no such font is installed.
std::string ResolveFont(std::string_view name);
// The outline of UTF-32 text in the font file; false when the file cannot be read as a font.
// Characters the font lacks draw its missing-glyph box.
bool TextOutline(const std::string& file, std::u32string_view text, ZVGTextOutline& out);
// The advance of the text alone (no outlines made).
bool TextAdvance(const std::string& file, std::u32string_view text, double& advance);
bool Metrics(const std::string& file, ZVGFontMetrics& out);

// A text geometry laid out as its text font says, relative to its insertion point, in em: the
// characters follow "path" (x, y, z: along x, against x, down or up), vertical paths a line height
// times "spacing" apart; "slant" (degrees) shears the letters, a negative slant leaning them right;
// the text's box is placed by the alignment (the geometry's own, else the text font's): '<' starts,
// '*' centres or '>' ends it at the point across, then '^' hangs it from, '*' centres it on or 'v'
// stands it on the point; without a second character the first baseline runs through the point.
// Only the first kMostGlyphs characters get outlines: a line of a million characters (a file
// note may hold one) would take minutes and gigabytes to outline, and no window shows that many
// letters of one line legibly; the rest still advance, so the box is the whole text's.
constexpr std::size_t kMostGlyphs = 8192;
bool LayoutText(const std::string& file, std::string_view utf8, const ZVGOptionMap* textFont,
                std::string_view alignment, ZVGTextOutline& out);

}  // namespace ZVGFontOutlines

// UTF-8 to UTF-32; a byte that is not part of a valid sequence stands for itself (Latin-1).
std::u32string ZVGDecodeUtf8(std::string_view text);

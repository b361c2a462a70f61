/*
 * Builds the program's font tables at start-up and turns text into the codes and glyphs of a
 * chosen font. InitFont fills static lists that share one font index, stroked fonts first, and
 * must run before anything that looks up or measures a font; Terminate empties them. A text goes
 * through ConvertTextArray into lines and through ConvertText into 16-bit codes. For a stroked
 * font, GlyphCode then maps a code to a glyph number, and the width or outline is read from the
 * font's mapped file.
 */
#include "display/ZVFontManager.h"

#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGFontOutline.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/storage/CMemMapFile.h"
#include "services/ZVWinApp.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

// Index i means the same font in the name, file, character set and measure lists, so an entry
// added to one must be added to the others. Indices below m_nStrokeFont are stroked fonts.
std::vector<std::string> ZVFontManager::m_FontList;
std::vector<std::string> ZVFontManager::m_FileList;
std::vector<unsigned char> ZVFontManager::m_CharSetList;
int ZVFontManager::m_nStrokeFont = 0;
int ZVFontManager::m_nTrueTypeFont = 0;
unsigned char ZVFontManager::m_SystemCharSet = 0;
std::vector<float> ZVFontManager::m_FontSpaceX;
std::vector<float> ZVFontManager::m_FontSpaceY;
std::vector<float> ZVFontManager::m_FontSpacing;
std::vector<std::string> ZVFontManager::m_FontFolders;
ZVGKey ZVFontManager::m_FontKey = kZVGNoKey;
ZVGKey ZVFontManager::m_FontSubKey = kZVGNoKey;
ZVFontCache ZVFontManager::m_FontCache;

namespace {

// One memory-mapped file per stroked font, open from InitFont to Terminate.
std::vector<std::unique_ptr<CMemMapFile>> s_aStrokeFiles;
// The resolved paths of the TrueType fonts, by font index minus the stroked count.
std::vector<std::string> s_TrueTypePaths;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for negative values, which bytes from 0x80 up are
    // where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

// "ISO.FNT" -> "Iso": the name without its four-character extension, in lower case with an ASCII
// first character in upper case.
std::string StrokeFontName(const std::string& file) {
    // Needs a name of at least four characters, or the subtraction wraps round; InitFont passes in
    // only names longer than that.
    std::string name = Lower(file.substr(0, file.size() - 4));
    if (!name.empty() && static_cast<unsigned char>(name[0]) < 0x80)
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

const char* CodePageOf(unsigned char charSet) {
    switch (charSet) {
        case ZVFontManager::kShiftJisCharSet:
            return "CP932";
        case ZVFontManager::kHangulCharSet:
            return "CP949";
        case ZVFontManager::kJohabCharSet:
            return "JOHAB";
        case ZVFontManager::kGb2312CharSet:
            return "CP936";
        case ZVFontManager::kBig5CharSet:
            return "CP950";
        default:
            return "CP1252";
    }
}

// Tells whether b opens a two-byte character. The single-byte sets have no such byte, so
// ConvertText then gives one code per byte.
bool IsLeadByte(unsigned char charSet, unsigned char b) {
    switch (charSet) {
        case ZVFontManager::kShiftJisCharSet:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case ZVFontManager::kHangulCharSet:
        case ZVFontManager::kGb2312CharSet:
        case ZVFontManager::kBig5CharSet:
            return b >= 0x81 && b <= 0xFE;
        case ZVFontManager::kJohabCharSet:
            return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
        default:
            return false;
    }
}

// UTF-8 to a code page; nothing when some character has no place in it or the text is not UTF-8.
std::optional<std::string> ToCodePage(std::string_view text, const char* codePage) {
    iconv_t cd = iconv_open(codePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(text), out(text.size() * 4 + 8, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    // iconv has lowered outLeft by what it wrote, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char CharSetOfLanguages(const std::vector<std::string>& languages, unsigned char system) {
    auto has = [&](const char* l) {
        return std::find(languages.begin(), languages.end(), l) != languages.end();
    };
    // A font that covers the system's own script keeps the system's character set.
    static const std::pair<const char*, unsigned char> kSets[] = {
        {"ja", ZVFontManager::kShiftJisCharSet},
        {"ko", ZVFontManager::kHangulCharSet},
        {"zh-cn", ZVFontManager::kGb2312CharSet},
        {"zh-tw", ZVFontManager::kBig5CharSet},
    };
    for (const auto& [lang, set] : kSets)
        if (set == system && has(lang)) return system;
    // For a font that does not cover the system's script, the table order decides: on an ANSI
    // system a font listing both "ja" and "ko" gets Shift JIS.
    for (const auto& [lang, set] : kSets)
        if (has(lang)) return set;
    return ZVFontManager::kAnsiCharSet;
}

}  // namespace

ZVFontManager::ZVFontManager() = default;

unsigned char ZVFontManager::SystemCharSetOf(std::string_view locale) {
    const std::string l = Lower(locale);
    if (l.rfind("ja", 0) == 0) return kShiftJisCharSet;
    if (l.rfind("ko", 0) == 0) return kHangulCharSet;
    // These prefixes must be tested before the plain "zh" below, which would match them too:
    // "zh_TW.UTF-8" gives Big5, "zh_CN.UTF-8" falls through to GB2312.
    if (l.rfind("zh_tw", 0) == 0 || l.rfind("zh_hk", 0) == 0 || l.rfind("zh-tw", 0) == 0) return kBig5CharSet;
    if (l.rfind("zh", 0) == 0) return kGb2312CharSet;
    return kAnsiCharSet;
}

void ZVFontManager::InitFont() {
    InitFont(ZVWinApp::GetSupportPath());
}

void ZVFontManager::InitFont(const std::string& supportFolder) {
    // The lists are filled by appending, so a second call has to start from empty ones.
    Terminate();
    namespace fs = std::filesystem;

    // Stroked fonts: Box, Bold, then the other .fnt files by name.
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code the iterator does not throw: a missing folder skips the loop and start-up
    // goes on without stroked fonts.
    for (fs::directory_iterator it(supportFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && SameName(name.substr(name.size() - 4), ".fnt") && it->is_regular_file(ec))
            files.push_back(name);
    }
    // Directory order is unspecified. Comparing without case first and by exact name second gives
    // the same font indices for the same set of files.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return std::make_pair(Lower(a), a) < std::make_pair(Lower(b), b);
    });
    std::vector<std::string> ordered;
    // Box comes first because index 0 is what FindFont answers for an unknown name. If several
    // files differ only in case, the first in sorted order is taken and the loop below skips the
    // rest.
    for (const char* first : {"Box.fnt", "Bold.fnt"})
        for (const std::string& f : files)
            if (SameName(f, first)) {
                ordered.push_back(f);
                break;
            }
    for (const std::string& f : files)
        if (!SameName(f, "Box.fnt") && !SameName(f, "Bold.fnt")) ordered.push_back(f);

    const char* locale = std::getenv("LC_ALL");
    // A variable that is set but empty counts as unset, as POSIX has it for locale variables.
    if (!locale || !*locale) locale = std::getenv("LC_CTYPE");
    if (!locale || !*locale) locale = std::getenv("LANG");
    m_SystemCharSet = SystemCharSetOf(locale ? locale : "");

    for (const std::string& f : ordered) {
        m_FontList.push_back(StrokeFontName(f));
        m_FileList.push_back(f);
        auto file = std::make_unique<CMemMapFile>();
        unsigned char charSet = kDefaultCharSet;
        if (file->Open((fs::path(supportFolder) / f).string())) {
            const ZVStrokeFontHeader h =
                ZVReadStrokeHeader(file->Data(), static_cast<size_t>(file->GetLength()));
            // Kind 0 is a single-byte font. Kind 1 takes the system's set if that is Korean or
            // Chinese, otherwise Shift JIS; an ANSI system therefore gives 128. An unreadable file
            // keeps the default set.
            if (h.valid && h.kind == 0)
                charSet = kAnsiCharSet;
            else if (h.valid && h.kind == 1)
                charSet = (m_SystemCharSet == kHangulCharSet || m_SystemCharSet == kJohabCharSet ||
                           m_SystemCharSet == kGb2312CharSet || m_SystemCharSet == kBig5CharSet)
                              ? m_SystemCharSet
                              : static_cast<unsigned char>(kShiftJisCharSet);
        }
        m_CharSetList.push_back(charSet);
        // Added even when the open failed, so that the position in this list stays equal to the
        // font index; FileData checks IsOpen before use.
        s_aStrokeFiles.push_back(std::move(file));
    }
    m_nStrokeFont = static_cast<int>(m_FontList.size());

    // TrueType fonts: one per family, in alphabetical order without case; the family's upright
    // member nearest the regular weight gives the file.
    std::map<std::string, const ZVGFontFile*> families;  // lower-case family -> chosen member
    // The map holds pointers into this vector, so it must stay alive and unchanged until the loop
    // over the families is done.
    const std::vector<ZVGFontFile> installed = ZVGFontOutlines::ListFontFiles();
    for (const ZVGFontFile& f : installed) {
        if (f.family.empty() || f.family[0] == '@') continue;
        // A stroked font hides a TrueType family of the same name. Name searches stop at the first
        // match, so the second entry could not be reached by name.
        if (std::any_of(m_FontList.begin(), m_FontList.begin() + m_nStrokeFont,
                        [&](const std::string& s) { return SameName(s, f.family); }))
            continue;
        const ZVGFontFile*& chosen = families[Lower(f.family)];
        // The penalty of 1000 puts upright members first: an upright one of weight 200 ranks 120,
        // a slanted one of weight 80 ranks 1000. On a tie the member listed first stays.
        auto rank = [](const ZVGFontFile& x) { return (x.upright ? 0 : 1000) + std::abs(x.weight - 80); };
        if (!chosen || rank(f) < rank(*chosen)) chosen = &f;
    }
    for (const auto& [key, f] : families) {
        const fs::path path(f->file);
        m_FontList.push_back(f->family);
        m_FileList.push_back("\"" + path.filename().string() + "\"");
        m_CharSetList.push_back(CharSetOfLanguages(f->languages, m_SystemCharSet));
        // Appended in step with the font list, so that TrueTypePath finds the entry by subtracting
        // m_nStrokeFont.
        s_TrueTypePaths.push_back(f->file);
        const std::string folder = path.parent_path().string();
        if (std::none_of(m_FontFolders.begin(), m_FontFolders.end(),
                         [&](const std::string& x) { return SameName(x, folder); }))
            m_FontFolders.push_back(folder);
    }
    // Both counts must be final before measuring starts, because TextWidth uses m_nStrokeFont to
    // tell the two kinds of font apart.
    m_nTrueTypeFont = static_cast<int>(m_FontList.size()) - m_nStrokeFont;

    // Measures: half the width and height of "X", and the spacing factor of vertical text. Our
    // measure of a text is half its box widened by one character cell, the measure these rules
    // are written for: 2 x (extent - space) is then the text's own width.
    const size_t n = m_FontList.size();
    m_FontSpaceX.assign(n, 0.0f);
    m_FontSpaceY.assign(n, 0.0f);
    m_FontSpacing.assign(n, 0.0f);
    auto measure = [](int font) {
        double cell = TextWidth(font, "X"), line = 1.0;
        if (font >= m_nStrokeFont) {
            ZVGFontMetrics m;
            if (ZVGFontOutlines::Metrics(TrueTypePath(font), m) && m.lineHeight > 0) line = m.lineHeight;
        }
        const double w = (cell + cell) / 2, h = (line + line) / 2;  // "X"
        const double h2 = (2 * line + line) / 2;                    // "XX" downwards
        m_FontSpaceX[font] = static_cast<float>(w / 2);
        m_FontSpaceY[font] = static_cast<float>(h / 2);
        const double d = 2 * (h2 - h / 2) - 1;
        m_FontSpacing[font] = static_cast<float>(d > 0 ? 1 / d : 1.0);
    };
    // Among the stroked fonts just font 0 is measured here; the others keep the zeros assigned
    // above.
    if (m_nStrokeFont > 0) measure(0);
    for (int f = m_nStrokeFont; f < static_cast<int>(n); ++f) measure(f);

    // The measuring segment, and its subsegment for stroked text.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        // A driver window of its own while the graphics system runs, else a plain segment.
        std::string driver;
        (void)ZVWinApp::OpenDriverSegment(driver);
        ZVGOpenSegment measuring(db, driver.empty() ? std::string("/font measure") : driver);
        m_FontKey = measuring.Key();
        db.SetVisibility("everything = off");
        db.SetTextFont("transforms = on, size = 1.0 oru");
        // Opened while the measuring segment is still open, which puts it below that segment. At
        // the end of the block the two objects are destroyed in reverse order, the inner one
        // first.
        ZVGOpenSegment stroked(db, "stroked");
        m_FontSubKey = stroked.Key();
        db.SetTextFont("name = stroked");
    }
}

void ZVFontManager::Terminate() {
    for (auto& f : s_aStrokeFiles)
        if (f) (void)f->Close();
    s_aStrokeFiles.clear();
    s_TrueTypePaths.clear();
    m_FontList.clear();
    m_FileList.clear();
    m_CharSetList.clear();
    m_FontSpaceX.clear();
    m_FontSpaceY.clear();
    m_FontSpacing.clear();
    m_FontFolders.clear();
    m_nStrokeFont = m_nTrueTypeFont = 0;
    m_FontKey = m_FontSubKey = kZVGNoKey;
    // Cache keys contain font indices, and the next InitFont may give an index to another font,
    // whose text would then be drawn with stale glyphs.
    m_FontCache.Clear();
}

// The first match wins. The answer 0 is also the index of a real font, so a caller cannot tell
// "not found" from "the first font", and with empty lists 0 is no valid index.
int ZVFontManager::FindFont(std::string_view name) {
    if (name.empty()) return 0;
    for (size_t i = 0; i < m_FontList.size(); ++i)
        if (SameName(m_FontList[i], name)) return static_cast<int>(i);
    return 0;
}

unsigned char ZVFontManager::GetFontCharSet(const char* name) {
    if (!name) return 0;
    for (size_t i = 0; i < m_FontList.size(); ++i)
        if (SameName(m_FontList[i], name)) return m_CharSetList[i];
    return 0;
}

std::string ZVFontManager::TrueTypePath(int font) {
    const int i = font - m_nStrokeFont;
    return i >= 0 && i < static_cast<int>(s_TrueTypePaths.size()) ? s_TrueTypePaths[i] : std::string();
}

double ZVFontManager::TextWidth(int font, std::string_view text) {
    // A bad index falls back to font 0, which exists only if the list is not empty; hence the
    // check before the list is read.
    if (font < 0 || font >= static_cast<int>(m_FontList.size())) font = 0;
    if (m_FontList.empty()) return 0.0;
    ZVFontManager fm;
    // The numbers passed are finite, so false here points to a stroked font's header; without a
    // valid one the width is 0.
    if (!fm.SetAttrib(m_FontList[font].c_str(), 1, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 0, 1))
        if (!fm.IsTrueType() && !fm.m_Header.valid) return 0.0;
    return fm.LineMeasure(text, false);
}

// Takes the lead byte in the low half and the trail byte in the high half, as ConvertText packs
// them, and returns 100 x row + cell, or 0 outside the ranges. A lead byte covers two rows of 94
// cells. Bytes 0x88 0x9F: row is 2 x 136 - 257 = 15, d is 159 + 1500 = 1659, and less 58 that is
// 1601, row 16 cell 1.
unsigned short ZVFontManager::ConvertSJIStoCK(unsigned short code) {
    const int lead = code & 0xFF, trail = code >> 8;
    int row;
    if (lead >= 129 && lead <= 159)
        row = 2 * lead - 257;
    else if (lead >= 224 && lead <= 239)
        row = 2 * lead - 385;
    else
        return 0;
    const int d = trail + 100 * row;
    // Cells 1 to 63 come from this range and 64 to 94 from the next; the offset differs by one
    // because 0x7F is no trail byte. From 0x9F on, the result lies in the following row.
    if (trail >= 0x40 && trail <= 0x7E) return static_cast<unsigned short>(d - 63);
    if (trail >= 0x80 && trail <= 0x9E) return static_cast<unsigned short>(d - 64);
    if (trail >= 0x9F && trail <= 0xFC) return static_cast<unsigned short>(d - 58);
    return 0;
}

// Folds the lead byte into the two lead ranges ConvertSJIStoCK accepts: 161 to 190 land within 129
// to 159, and 191 to 198 and 201 to 208 on 224 to 239. Bytes 0xA1 0xA1 become 129 and 129, which
// gives 100 + 129 - 64 = 165. Other lead bytes from 161 up are replaced by the pair 0x81 0x40,
// code 101.
unsigned short ZVFontManager::ConvertBIG5toCK(unsigned short code) {
    int lead = code & 0xFF, trail = code >> 8;
    if (lead < 161) return 0;
    if (lead <= 164)
        lead -= 32;
    else if (lead <= 190)
        lead -= 31;
    else if (lead <= 198)
        lead += 33;
    else if (lead >= 201 && lead <= 208)
        lead += 31;
    else
        lead = 0x81, trail = 0x40;
    if (trail > 159) trail -= 32;
    return ConvertSJIStoCK(static_cast<unsigned short>(lead | (trail << 8)));
}

// Codes below 256 are glyph numbers already. Shift JIS bytes 0x88 0x9F arrive as 0x9F88 and give
// 1601 + 411 = 2012; a code the conversion rejects gives 411. Korean codes pass through unchanged.
unsigned ZVFontManager::GlyphCode(unsigned short code, unsigned char charSet) {
    if (code < 256) return code;
    if (charSet == kShiftJisCharSet) return ConvertSJIStoCK(code) + 411u;
    if (charSet == kGb2312CharSet || charSet == kBig5CharSet) return ConvertBIG5toCK(code) + 411u;
    return code;
}

void ZVFontManager::ConvertTextArray(const char* text, std::vector<std::string>& lines) {
    lines.clear();
    if (!text || !*text) return;
    std::string line;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\t') {
            // Counts the bytes of the line so far: after 3 bytes a tab adds 5 blanks, after 8 it
            // adds 8, so a tab adds at least one.
            line.append(8 - line.size() % 8, ' ');
        } else if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != 13 && c != 14 && c != 15) {
            line.push_back(c);
        }
    }
    // Text ending in a line feed therefore yields an empty last line: "a\n" gives "a" and "".
    lines.push_back(line);
}

int ZVFontManager::ConvertText(std::string_view text, std::vector<unsigned short>& codes) const {
    codes.clear();
    codes.reserve(text.size() + 1);  // a code a byte at most, and the closing 0
    if (IsTrueType()) {
        for (const char32_t c : ZVGDecodeUtf8(text)) {
            if (c >= 0x10000) {
                // Characters above 0xFFFF take two codes, a UTF-16 surrogate pair: U+1F600 leaves
                // 0xF600, which gives 0xD83D and 0xDE00.
                codes.push_back(static_cast<unsigned short>(0xD800 + ((c - 0x10000) >> 10)));
                codes.push_back(static_cast<unsigned short>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                codes.push_back(static_cast<unsigned short>(c));
            }
        }
    } else {
        std::string bytes(text);
        // ASCII text skips the conversion. If the conversion fails, the UTF-8 bytes are kept and
        // split by the same lead byte rule.
        if (!IsAscii(text))
            if (std::optional<std::string> converted = ToCodePage(text, CodePageOf(m_CharSet)))
                bytes = *converted;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            // A lead byte that ends the text has no partner and becomes a code of its own, which
            // keeps the read of bytes[i + 1] in range.
            if (IsLeadByte(m_CharSet, b) && i + 1 < bytes.size()) {
                codes.push_back(
                    static_cast<unsigned short>(b | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
                ++i;
            } else {
                codes.push_back(b);
            }
        }
    }
    // Counted before the closing 0 is added, so the terminator is not part of the result; a
    // surrogate pair counts as two.
    const int count = static_cast<int>(codes.size());
    codes.push_back(0);
    return count;
}

// Gives null and size 0 when no stroked file is selected or its file did not open. The pointer
// leads into the mapping, so it must not be used after Terminate.
const uint8_t* ZVFontManager::FileData(size_t& size) const {
    size = 0;
    if (m_File < 0 || m_File >= static_cast<int>(s_aStrokeFiles.size()) || !s_aStrokeFiles[m_File]->IsOpen())
        return nullptr;
    size = static_cast<size_t>(s_aStrokeFiles[m_File]->GetLength());
    return s_aStrokeFiles[m_File]->Data();
}

float ZVFontManager::GetStrokeCharWidth(unsigned short code) const {
    float width = 0;
    // A hit also makes the glyph the most recent in the shared cache, even though this method is
    // const. A miss reads the width from the file and stores nothing.
    if (m_FontCache.LookupWidth(static_cast<uint16_t>(m_Font), code, width)) return width;
    size_t size = 0;
    const uint8_t* data = FileData(size);
    return ZVStrokeGlyphWidth(data, size, m_Header, GlyphCode(code, m_CharSet), code >= 256);
}

// Reads the font file on each call and neither looks in the cache nor fills it. The code itself,
// not the glyph number, tells whether the character is double-byte: 256 and up is.
bool ZVFontManager::GetStrokeCharOutline(unsigned short code, ZVGlyphOutline& outline) const {
    size_t size = 0;
    const uint8_t* data = FileData(size);
    return ZVStrokeGlyphOutline(data, size, m_Header, GlyphCode(code, m_CharSet), code >= 256, outline);
}

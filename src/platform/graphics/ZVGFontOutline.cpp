/*
 * Lists TrueType files through fontconfig, reads glyph outlines through FreeType and turns text
 * into flattened contours measured in ems. One FontLibrary instance holds the file list, the
 * opened faces and their glyphs; a mutex guards all of it, and results stay cached until the
 * program ends. ResolveFont turns a name into a file path, which the outline, advance and metrics
 * functions take. LayoutText builds on those functions one character at a time, adding direction,
 * slant and alignment.
 */
#include "platform/graphics/ZVGFontOutline.h"

#include "services/ZVRegularFile.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Flattening steps of one Bézier curve: fine enough that letters at screen sizes stay smooth.
constexpr int kCurveSteps = 6;

struct Glyph {
    std::vector<std::vector<ZVGPoint>> contours;  // em units, glyph origin at 0
    double advance = 0.0;
};

// An opened font with the glyphs read from it so far. The glyphs sit behind pointers, so a
// reference from GlyphOf survives later insertions into the map.
struct Face {
    FT_Face face = nullptr;
    double unitsPerEm = 1.0;
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs;
};

// State passed through FreeType's void pointer to the callbacks below. Points are stored scaled to
// ems, but lastX and lastY stay in font units, because the control points of the next curve arrive
// in those units.
struct Decomposer {
    std::vector<std::vector<ZVGPoint>>* contours;
    double scale;
    double lastX = 0, lastY = 0;
    void Add(double x, double y)
    {
        contours->back().push_back(ZVGPoint::FromDoubles(x * scale, y * scale, 0));
        lastX = x, lastY = y;
    }
};

int MoveTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    d->contours->emplace_back();
    d->Add(to->x, to->y);
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->contours->empty()) d->contours->emplace_back();
    d->Add(to->x, to->y);
    return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->contours->empty()) d->contours->emplace_back();
    // The start point is copied before the loop because Add overwrites lastX and lastY at each
    // step.
    const double x0 = d->lastX, y0 = d->lastY;
    // Starts at 1, as the start point is already in the contour; the last step has t = 1 and lands
    // on the end point. At i = 3 the weights are 0.25, 0.5 and 0.25.
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = double(i) / kCurveSteps, u = 1 - t;
        d->Add(u * u * x0 + 2 * u * t * c->x + t * t * to->x, u * u * y0 + 2 * u * t * c->y + t * t * to->y);
    }
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* d = static_cast<Decomposer*>(user);
    if (d->contours->empty()) d->contours->emplace_back();
    const double x0 = d->lastX, y0 = d->lastY;
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = double(i) / kCurveSteps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, e = t * t * t;
        d->Add(a * x0 + b * c1->x + cc * c2->x + e * to->x, a * y0 + b * c1->y + cc * c2->y + e * to->y);
    }
    return 0;
}

// FreeType reads a font through a stream over a descriptor that the regular-file check opened: a
// font may be named by a part's text (by its path), and a FIFO or a device under such a name must
// neither block nor feed the reader. The stream closes its descriptor and goes with the face.
unsigned long ReadFont(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: nonzero refuses it
    const int fd = static_cast<int>(stream->descriptor.value);
    unsigned long done = 0;
    // pread may deliver less than asked or be interrupted, so it repeats until the count is met.
    // At end of file or on an error the short total goes back, which FreeType takes as a failed
    // read.
    while (done < count) {
        const ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

void CloseFont(FT_Stream stream) {
    ::close(static_cast<int>(stream->descriptor.value));
    delete stream;
}

bool OpenFace(FT_Library library, const std::string& file, FT_Face& face) {
    auto opened = ZVRegularFile::Open(file);
    if (!opened.ok()) return false;
    struct stat st {};
    if (::fstat(*opened, &st) != 0) {
        ::close(*opened);
        return false;
    }
    auto stream = std::make_unique<FT_StreamRec>();
    stream->descriptor.value = *opened;
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->read = ReadFont;
    stream->close = CloseFont;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    // FreeType hands the stream back to CloseFont with the face, and at once when the open fails.
    args.stream = stream.release();
    return FT_Open_Face(library, &args, 0, &face) == 0;
}

// Files, Resolve and WithFace take the lock; the methods ending in Locked expect it held. The
// mutex isn't recursive, so a function passed to WithFace must not call those three again, or it
// deadlocks.
class FontLibrary {
public:
    static FontLibrary& Get()
    {
        static FontLibrary library;
        return library;
    }

    ~FontLibrary()
    {
        // Faces go before the library, because FT_Done_FreeType destroys the faces that are still
        // open and a later FT_Done_Face would free them twice.
        for (auto& [path, face] : faces_)
            if (face && face->face) FT_Done_Face(face->face);
        if (ft_) FT_Done_FreeType(ft_);
    }

    std::vector<ZVGFontFile> Files()
    {
        std::lock_guard lock(mutex_);
        return FilesLocked();
    }

    // Tries, in this order, an absolute path, a file name, a full name and a family, the last
    // three without regard to case. Returns an empty string when nothing matches or the file at
    // the path can't be loaded.
    std::string Resolve(std::string_view name)
    {
        std::lock_guard lock(mutex_);
        std::string n(name);
        if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
        if (n.empty()) return {};
        if (n.front() == '/') return LoadLocked(n) ? n : std::string();
        const std::string key = Lower(n);
        const std::vector<ZVGFontFile>& files = FilesLocked();
        for (const ZVGFontFile& f : files)
            if (Lower(BaseName(f.file)) == key) return f.file;
        for (const ZVGFontFile& f : files)
            if (Lower(f.fullName) == key) return f.file;
        // A family: its upright regular member when it has one.
        const ZVGFontFile* best = nullptr;
        for (const ZVGFontFile& f : files)
            if (Lower(f.family) == key) {
                // Upright outweighs a weight difference below 1000, then the weight nearest 80,
                // fontconfig's regular, wins: an upright bold of 200 ranks 120, a slanted regular
                // 1000. On a tie the earlier file in the sorted list stays.
                auto rank = [](const ZVGFontFile& x) { return (x.upright ? 0 : 1000) + std::abs(x.weight - 80); };
                if (!best || rank(f) < rank(*best)) best = &f;
            }
        return best ? best->file : std::string();
    }

    // Calls use(face) with the face of a file under the lock; false when it cannot be loaded.
    template <class F>
    bool WithFace(const std::string& file, F&& use)
    {
        std::lock_guard lock(mutex_);
        Face* face = LoadLocked(file);
        if (!face) return false;
        use(*face);
        return true;
    }

    // Reads a glyph on first use and keeps it. Takes no lock itself, so it must run inside
    // WithFace. A glyph that fails to load is kept as an empty one with advance 0 and isn't tried
    // again.
    const Glyph& GlyphOf(Face& face, char32_t c)
    {
        std::unique_ptr<Glyph>& slot = face.glyphs[c];
        if (slot) return *slot;
        slot = std::make_unique<Glyph>();
        const FT_UInt index = FT_Get_Char_Index(face.face, c);
        // Unscaled loading gives outline and advance in font units, so dividing by unitsPerEm
        // yields ems: 1024 units of 2048 become 0.5.
        if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return *slot;
        const FT_GlyphSlot g = face.face->glyph;
        slot->advance = g->advance.x / face.unitsPerEm;
        if (g->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Funcs funcs{};
            funcs.move_to = MoveTo;
            funcs.line_to = LineTo;
            funcs.conic_to = ConicTo;
            funcs.cubic_to = CubicTo;
            Decomposer d{&slot->contours, 1.0 / face.unitsPerEm};
            FT_Outline_Decompose(&g->outline, &funcs, &d);
            std::erase_if(slot->contours, [](const std::vector<ZVGPoint>& c) { return c.size() < 3; });
        }
        return *slot;
    }

private:
    FontLibrary()
    {
        if (FT_Init_FreeType(&ft_) != 0) ft_ = nullptr;
    }

    // Queries fontconfig once and keeps the answer, even an empty one when the configuration can't
    // be loaded; fonts installed later don't appear until a restart.
    const std::vector<ZVGFontFile>& FilesLocked()
    {
        if (files_) return *files_;
        files_.emplace();
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return *files_;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_FILE, FC_WEIGHT, FC_SLANT, FC_LANG, FC_FONTFORMAT, nullptr);
        FcFontSet* set = FcFontList(config, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* format = nullptr;
            if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
                std::string_view(reinterpret_cast<char*>(format)) != "TrueType")
                continue;
            FcChar8 *family = nullptr, *full = nullptr, *file = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch ||
                FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            ZVGFontFile f;
            f.family = reinterpret_cast<char*>(family);
            f.file = reinterpret_cast<char*>(file);
            f.fullName = FcPatternGetString(p, FC_FULLNAME, 0, &full) == FcResultMatch
                             ? std::string(reinterpret_cast<char*>(full))
                             : f.family;
            int weight = 80, slant = 0;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            f.weight = weight;
            f.upright = slant == FC_SLANT_ROMAN;
            FcLangSet* langs = nullptr;
            if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch)
                for (const char* lang : {"ja", "ko", "zh-cn", "zh-tw"})
                    if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual)
                        f.languages.push_back(lang);
            files_->push_back(std::move(f));
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        std::sort(files_->begin(), files_->end(), [](const ZVGFontFile& a, const ZVGFontFile& b) {
            return std::tie(a.family, a.fullName, a.file) < std::tie(b.family, b.fullName, b.file);
        });
        return *files_;
    }

    Face* LoadLocked(const std::string& file)
    {
        auto it = faces_.find(file);
        if (it != faces_.end()) return it->second.get();
        // The entry goes in as null first, so each failing return below leaves a remembered
        // failure and the file isn't opened again.
        std::unique_ptr<Face>& face = faces_[file];
        if (!ft_) return nullptr;
        FT_Face f = nullptr;
        if (!OpenFace(ft_, file, f)) return nullptr;
        // Bitmap-only fonts have no outlines to scale, and a zero em size would break the later
        // divisions.
        if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) {
            FT_Done_Face(f);
            return nullptr;
        }
        face = std::make_unique<Face>();
        face->face = f;
        face->unitsPerEm = f->units_per_EM;
        return face.get();
    }

    std::mutex mutex_;
    FT_Library ft_ = nullptr;
    std::optional<std::vector<ZVGFontFile>> files_;
    std::map<std::string, std::unique_ptr<Face>> faces_;  // null: the file is not a usable font
};

}  // namespace

namespace ZVGFontOutlines {

std::vector<ZVGFontFile> ListFontFiles() { return FontLibrary::Get().Files(); }

std::string ResolveFont(std::string_view name) { return FontLibrary::Get().Resolve(name); }

// Sets the glyphs side by side on the baseline from x = 0, by their advances alone, without
// kerning. On failure out is empty.
bool TextOutline(const std::string& file, std::u32string_view text, ZVGTextOutline& out)
{
    out = {};
    FontLibrary& lib = FontLibrary::Get();
    return lib.WithFace(file, [&](Face& face) {
        double x = 0;
        for (const char32_t c : text) {
            const Glyph& g = lib.GlyphOf(face, c);
            for (const std::vector<ZVGPoint>& contour : g.contours) {
                out.contours.emplace_back();
                out.contours.back().reserve(contour.size());
                for (const ZVGPoint& p : contour)
                    out.contours.back().push_back(ZVGPoint::FromDoubles(p.x + x, p.y, 0));
            }
            x += g.advance;
        }
        out.advance = x;
    });
}

bool TextAdvance(const std::string& file, std::u32string_view text, double& advance)
{
    advance = 0;
    FontLibrary& lib = FontLibrary::Get();
    return lib.WithFace(file, [&](Face& face) {
        for (const char32_t c : text) advance += lib.GlyphOf(face, c).advance;
    });
}

bool Metrics(const std::string& file, ZVGFontMetrics& out)
{
    return FontLibrary::Get().WithFace(file, [&](Face& face) {
        out.ascent = face.face->ascender / face.unitsPerEm;
        // FreeType normally gives the descender as a negative number below the baseline; the sign
        // is turned so that descent is a positive distance.
        out.descent = -face.face->descender / face.unitsPerEm;
        out.lineHeight = face.face->height / face.unitsPerEm;
    });
}

}  // namespace ZVGFontOutlines

// Decodes UTF-8 without refusing any input: a byte that doesn't start a valid sequence is taken as
// the code point of the same value, and decoding goes on at the next byte. So a lone E9 becomes
// U+00E9.
std::u32string ZVGDecodeUtf8(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
        if (extra == 0 || i + extra >= text.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: E2 82 AC starts with 2, then grows to 82 and
        // 20AC, all in hex.
        char32_t c = b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // Refuses overlong forms, surrogates and values above 10FFFF. Two-byte forms need no
        // length check, since the lead bytes C0 and C1 were excluded above.
        if (!ok || (extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

namespace ZVGFontOutlines {

// Places the glyphs along a pen, collects their common box, then shifts everything by the
// alignment. The box comes from advances and font metrics, not from the drawn points, so the slant
// doesn't change it. Empty text succeeds with no contours and advance 0.
bool LayoutText(const std::string& file, std::string_view utf8, const ZVGOptionMap* textFont,
                std::string_view alignment, ZVGTextOutline& out)
{
    out = {};
    ZVGFontMetrics metrics;
    if (!Metrics(file, metrics)) return false;
    auto option = [&](const char* name) -> std::string {
        if (!textFont) return {};
        const auto it = textFont->find(name);
        return it == textFont->end() ? std::string() : it->second;
    };
    double dx = 1, dy = 0;
    if (const std::string path = option("path"); !path.empty()) {
        double z = 0;
        // Fewer than two numbers fall back to left-to-right; z is read but not used.
        if (std::sscanf(path.c_str(), "%lf , %lf , %lf", &dx, &dy, &z) < 2) dx = 1, dy = 0;
    }
    double spacing = 1.0;
    if (const std::string s = option("spacing"); !s.empty()) spacing = std::atof(s.c_str());
    // Written as a negation so that NaN is caught as well.
    if (!(spacing > 0) || !std::isfinite(spacing)) spacing = 1.0;
    const double shear = std::tan(std::atof(option("slant").c_str()) * M_PI / 180.0);
    std::string align(alignment.empty() ? option("alignment") : std::string(alignment));

    // Only the dominant axis and its sign matter; a slanted path isn't followed, and a tie counts
    // as horizontal.
    const bool vertical = std::fabs(dy) > std::fabs(dx);
    const double step = metrics.lineHeight * spacing;
    double penX = 0, penY = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    const std::u32string text = ZVGDecodeUtf8(utf8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // Past the most glyphs a text draws only the advance counts: the box (and so the
        // alignment) is the whole text's, the letters end there.
        ZVGTextOutline glyph;
        if (i < kMostGlyphs ? !TextOutline(file, std::u32string_view(&c, 1), glyph)
                            : !TextAdvance(file, std::u32string_view(&c, 1), glyph.advance))
            return false;
        // Vertical text centres each glyph on x = 0. Leftward text puts the glyph to the left of
        // the pen, so a first glyph with advance 0.5 spans -0.5 to 0.
        double gx = penX, gy = penY;
        if (vertical) gx = -glyph.advance / 2;
        else if (dx < 0) gx = penX - glyph.advance;
        for (const std::vector<ZVGPoint>& contour : glyph.contours) {
            out.contours.emplace_back();
            for (const ZVGPoint& p : contour)
                out.contours.back().push_back(ZVGPoint::FromDoubles(gx + p.x + shear * p.y, gy + p.y, 0));
        }
        const double x0 = gx, x1 = gx + glyph.advance, y0 = gy - metrics.descent, y1 = gy + metrics.ascent;
        if (!any) minX = x0, maxX = x1, minY = y0, maxY = y1;
        minX = std::min(minX, x0), maxX = std::max(maxX, x1), minY = std::min(minY, y0), maxY = std::max(maxY, y1);
        any = true;
        // Spacing scales the line height and so acts on vertical text only.
        if (vertical) penY += dy < 0 ? -step : step;
        else if (dx < 0) penX -= glyph.advance;
        else penX += glyph.advance;
    }
    double shiftX = 0, shiftY = 0;
    // The first character aligns horizontally: for a box from 0 to 3, * shifts by -1.5, > by -3,
    // and anything else puts the left edge at 0.
    if (!align.empty()) {
        if (align[0] == '*') shiftX = -(minX + maxX) / 2;
        else if (align[0] == '>') shiftX = -maxX;
        else shiftX = -minX;
    }
    // The second character puts the top (^), bottom (v) or middle (*) of the box at y = 0; without
    // it, or with another character, the first glyph's baseline stays there.
    if (align.size() > 1) {
        if (align[1] == '^') shiftY = -maxY;
        else if (align[1] == 'v') shiftY = -minY;
        else if (align[1] == '*') shiftY = -(minY + maxY) / 2;
    }
    for (std::vector<ZVGPoint>& contour : out.contours)
        for (ZVGPoint& p : contour) p = ZVGPoint::FromDoubles(p.x + shiftX, p.y + shiftY, 0);
    out.advance = vertical ? maxY - minY : maxX - minX;
    return true;
}

}  // namespace ZVGFontOutlines

// Text layout and insertion of ZVFontManager: measuring lines, placing them in the text's unit
// cell, drawing stroked characters as polylines and TrueType lines as graphics text, drafting
// symbols, underline and strike-through, and the attributes and user indices of the text segment.
#include "display/ZVFontManager.h"

#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGFontOutline.h"
#include "platform/graphics/ZVGOpenSegment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// User index slots of the text segments. DrawLineText and AddTextAttribute write them, and the
// outline methods at the end take the font number back from slot 11, so changing a number here
// cuts off text segments that already carry the old one.
constexpr int kTrueTypeFontIndex = 11;
constexpr int kSupSubScaleIndex = 14;
constexpr int kWidthRatioIndex = 16;
constexpr int kAspectIndex = 12;
constexpr int kCharHeightIndex = 13;

// SetLineBase asks this to decide whether a line has to start lower to leave room for raised text
// above it.
bool LowersBaseline(unsigned char kind) {
    return kind == 1 || kind == 3 || kind == 4 || kind == 6;
}

// Text typed with line feeds inside one entry: each line feed becomes an end-of-line entry, so
// that the next line is measured on its own and starts where the justification puts it. A symbol
// drawn before its text stays with the first line, one drawn after it with the last.
// Superscripts and subscripts keep their line feeds: they stack within their own line.
std::vector<ZVTextRun> SplitLineFeeds(const std::vector<ZVTextRun>& runs) {
    std::vector<ZVTextRun> out;
    out.reserve(runs.size());
    for (const ZVTextRun& run : runs) {
        if (run.symbol == 52 || run.symbol == 53 || run.text.find('\n') == std::string::npos) {
            out.push_back(run);
            continue;
        }
        // Draw type 2 puts the symbol after the text, so it has to travel with the last piece
        // instead of the first.
        const bool symbolAfter = run.drawType == 2;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = run.text.find('\n', start);
            const bool first = start == 0, last = end == std::string::npos;
            ZVTextRun piece;
            // Only one piece copies the whole run. The others carry nothing but text, otherwise
            // the symbol would be drawn and measured once per line.
            if ((first && !symbolAfter) || (last && symbolAfter)) piece = run;
            // For "ab\ncd" the first pass takes 2 characters from 0 and the second takes the rest
            // from 3. A trailing line feed gives an empty last piece, which still counts as a
            // line.
            piece.text = run.text.substr(start, last ? std::string::npos : end - start);
            out.push_back(std::move(piece));
            if (last) break;
            // MeasureRuns starts a new line at each run with symbol 51.
            out.push_back(ZVTextRun{51, 0, "", 0.0, ""});
            start = end + 1;
        }
    }
    return out;
}

// Six fixed decimals, so 0.7 becomes "0.700000". A number too long for the buffer is cut by
// snprintf instead of running over its end.
std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    return buffer;
}

}  // namespace

// One line of a drafting symbol string: its runs, kind and width.
struct ZVFontManager::Line {
    // These point into the run vector given to MeasureRuns, so that vector must outlive the lines
    // and must not change meanwhile. Both callers keep it as a local next to them.
    std::vector<const ZVTextRun*> runs;
    unsigned char kind = kPlainLine;
    // In cell units along the path, before height and aspect. Superscripts and subscripts are
    // counted at their scaled width.
    double width = 0.0;
};

// Sets the state that later measuring and drawing read, so it comes before them. A number that is
// not finite is refused before any field changes. A stroked font whose header cannot be read also
// returns false, but by then the new attributes are already in place.
bool ZVFontManager::SetAttrib(const char* font, double height, double aspect, double angle,
                              double lineSpacing, unsigned char justification, unsigned char path,
                              double slant, bool mirrored, bool filled, bool underlined, bool struckThrough,
                              unsigned char horAlign, unsigned char vertAlign, double supSubScale) {
    for (const double v : {height, aspect, angle, lineSpacing, slant, supSubScale})
        if (!std::isfinite(v)) return false;
    m_Font = FindFont(font ? font : "");
    m_Height = height;
    m_Aspect = aspect;
    m_Angle = angle;
    m_LineSpacing = lineSpacing;
    // An out-of-range justification or path falls back to 0, so the switches on m_Path further
    // down see only 0 to 3.
    m_Justification = justification <= 2 ? justification : 0;
    m_Path = path <= 3 ? path : 0;
    m_Slant = slant;
    m_Mirrored = mirrored;
    m_Filled = filled;
    m_Underlined = underlined;
    m_StruckThrough = struckThrough;
    m_HorAlign = horAlign;
    m_VertAlign = vertAlign;
    m_SupSubScale = supSubScale;
    m_CharSet = m_Font < static_cast<int>(m_CharSetList.size()) ? m_CharSetList[m_Font]
                                                                : static_cast<unsigned char>(kAnsiCharSet);
    // A TrueType font keeps -1 and an empty header, because only stroked fonts are read from the
    // file data here.
    m_File = -1;
    m_Header = ZVStrokeFontHeader();
    if (!IsTrueType()) {
        m_File = m_Font;
        size_t size = 0;
        const uint8_t* data = FileData(size);
        m_Header = ZVReadStrokeHeader(data, size);
        if (!m_Header.valid) return false;
    }
    return true;
}

// cos(90° + slant) is -sin(slant): a slant of 15° gives -0.2588, the sideways shift of a point one
// cell up. Zero and negative slants give 0.
double ZVFontManager::SlantK() const {
    return m_Slant > 0 ? std::cos(ZVMath::PI0_5 + m_Slant) : 0.0;
}

double ZVFontManager::LineMeasure(std::string_view line, bool scaled) const {
    double measure = 0.0;
    const bool vertical = m_Path == 1 || m_Path == 3;
    if (IsTrueType()) {
        // 2 x (extent - space): with our measure of a text (half its box widened by one cell),
        // the advance along the line.
        const std::u32string text = ZVGDecodeUtf8(line);
        if (vertical) {
            ZVGFontMetrics m;
            // Unlike the stroked case, the last character takes a full step here too, gap
            // included.
            if (ZVGFontOutlines::Metrics(TrueTypePath(m_Font), m) && m.lineHeight > 0)
                measure = text.size() * m.lineHeight * m_FontSpacing[m_Font] * (m_LineSpacing + 1);
        } else {
            double advance = 0;
            if (ZVGFontOutlines::TextAdvance(TrueTypePath(m_Font), text, advance) && advance > 0)
                measure = advance;
        }
    } else {
        std::vector<unsigned short> codes;
        const int n = ConvertText(line, codes);
        if (vertical) {
            measure = n > 0 ? n + (n - 1) * m_LineSpacing : 0.0;
        } else {
            for (int i = 0; i < n; ++i) measure += GetStrokeCharWidth(codes[i]);
        }
    }
    return scaled ? measure * m_SupSubScale : measure;
}

// For horizontal text this stacks the lines: 3 lines at spacing 0.5 give 3 + 2 * 0.5 = 4, and no
// lines give 0. For vertical text the longest line is the height.
double ZVFontManager::CellHeight(size_t lineCount, double widest) const {
    const double n = static_cast<double>(lineCount);
    if (m_Path == 1 || m_Path == 3) return widest;
    return n > 0 ? n + (n - 1) * m_LineSpacing : 0.0;
}

// Gives one width per line, in line order, since SetLineBase looks them up by line number. The gap
// between vertical lines is divided by the aspect because AddTextAttribute later multiplies x by
// it: two lines at spacing 0.5 and aspect 0.5 make a cell 2 + 0.5 / 0.5 = 3 wide, and scaling
// brings the gap back to 0.5 character heights.
void ZVFontManager::MeasureLines(const std::vector<std::string>& lines, std::vector<double>& widths,
                                 double& w, double& h) const {
    widths.clear();
    double widest = 0;
    for (const std::string& line : lines) {
        widths.push_back(LineMeasure(line, false));
        widest = std::max(widest, widths.back());
    }
    h = CellHeight(lines.size(), widest);
    const double n = static_cast<double>(lines.size());
    // Vertical lines stand side by side, one cell wide, the line gap scaled by the aspect.
    w = (m_Path == 1 || m_Path == 3) ? (n > 0 ? n + (n - 1) * m_LineSpacing / m_Aspect : 0.0) : widest;
}

// The extent is that of the unit cell, so the caller still has to apply the character height and
// aspect. Either result pointer may be null.
bool ZVFontManager::GetTextExtent(const char* text, double* width, double* height) {
    std::vector<std::string> lines;
    ConvertTextArray(text, lines);
    std::vector<double> widths;
    double w = 0, h = 0;
    MeasureLines(lines, widths, w, h);
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

// Finds where a line starts in the text's cell, whose lower left corner is the origin and whose
// top is at height. For paths 0 to 2 the base is the top of the line, and the characters hang
// below it.
void ZVFontManager::SetLineBase(HPoint& base, double width, double height, int line,
                                const std::vector<double>& lineWidths,
                                const std::vector<unsigned char>& lineKinds, bool extra) const {
    // A line beyond the list counts as having no width.
    const double w = line < static_cast<int>(lineWidths.size()) ? lineWidths[line] : 0.0;
    const double i = line;
    double x = base.x, y = base.y;
    switch (m_Path) {
        case 0:
            x = m_Justification == 0 ? 0.0 : m_Justification == 1 ? (width - w) / 2 : width - w;
            break;
        case 1:
            // The first line has its right edge at the right of the cell, and the later ones step
            // to the left by one cell plus the gap.
            x = width - (i + i * m_LineSpacing / m_Aspect);
            break;
        case 2:
            // The line runs leftwards, so its base is its right end: the line of 4 in a cell of 10
            // starts at 4, 7 or 10.
            x = m_Justification == 0 ? w : m_Justification == 1 ? width - (width - w) / 2 : width;
            break;
        // The first base is at x = 1, not 0, because DrawLineText places characters to the left of
        // the base on every path but 0.
        default:
            // Upwards: lines stand side by side from the left, characters climb from the bottom.
            base = HPoint::FromDoubles(1.0 + i * (1.0 + m_LineSpacing / m_Aspect), 0.0, 0.0);
            return;
    }
    if (m_Path == 1) {
        base = HPoint::FromDoubles(x, height, 0.0);
        return;
    }
    y = height;
    const unsigned char kind = line < static_cast<int>(lineKinds.size()) ? lineKinds[line] : 0;
    if (LowersBaseline(kind)) {
        // This is how far a superscript rises above the line's top in SetScaleBase. With scale 0.7
        // and spacing 0.5 it is 0.7 * 1.25 - 0.5 = 0.375, so lowering the line by it keeps the
        // superscript within the line. Change both formulas together.
        const double l = m_SupSubScale == 0 ? 0.0 : m_SupSubScale * (m_LineSpacing / 2 + 1) + 0.5 - 1;
        if (l > 0) {
            y -= l;
            // The underline passes extra and drops once more, to clear the subscript: in the same
            // example a subscript ends 1.375 below the lowered base, and the underline lies 0.375
            // + 1.125 = 1.5 below it.
            if (extra) y -= l;
        }
    }
    y -= i * (m_LineSpacing + 1);
    base = HPoint::FromDoubles(x, y, 0.0);
}

// Moves the base past what was just drawn, by advance on the horizontal paths and by step on the
// vertical ones, so callers give both and need not look at the path.
void ZVFontManager::SetNextBase(HPoint& base, double advance, double step) const {
    switch (m_Path) {
        case 0:
            base.x = static_cast<float>(base.x + advance);
            break;
        case 1:
            base.y = static_cast<float>(base.y - step);
            break;
        case 2:
            base.x = static_cast<float>(base.x - advance);
            break;
        default:
            base.y = static_cast<float>(base.y + step);
            break;
    }
}

// Places the two scaled rows evenly about the middle of the line, 0.5 below its base. With scale
// 0.7 and spacing 0.5 the superscript's top is at +0.375 and its bottom at -0.325, while the
// subscript's top is at -0.675, leaving the scaled line gap of 0.35 between them. On vertical
// paths the base stays as it is.
void ZVFontManager::SetScaleBase(HPoint& base, unsigned char kind) const {
    if (m_Path != 0 && m_Path != 2) return;
    const double s = m_SupSubScale;
    if (kind == kSuperLine)
        base.y = static_cast<float>(base.y - 0.5 + m_LineSpacing * s / 2 + s);
    else if (kind == kSubLine)
        base.y = static_cast<float>(base.y - 0.5 - m_LineSpacing * s / 2);
}

// Draws one line from base and leaves base at its end, which is where the next run of the same
// line starts. Stroked characters are scaled point by point here. TrueType text is inserted
// unscaled, and its size comes from the font set on the given segment, so only that branch uses
// the segment.
bool ZVFontManager::DrawLineText(std::string_view line, HPoint& base, unsigned char supSub, ZVGKey segment) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const double scale = supSub ? m_SupSubScale : 1.0;
    if (IsTrueType()) {
        const std::string file = TrueTypePath(m_Font);
        {
            // The scaled segment is open for the insertion alone. It closes with this block, so
            // what follows works on the text's own segment again.
            std::optional<ZVGOpenSegment> sup;
            if (segment != kZVGNoKey) sup.emplace(db, segment);
            db.InsertText(base, line);
        }
        const double advance = LineMeasure(line, false);
        if (!supSub && m_nStrokeFont > 0) {
            // How much wider the TrueType line is than the same line in the first stroked font.
            ZVFontManager stroked;
            // A second manager does the measuring so that this one keeps its font and header. Path
            // and line spacing are the same, which makes the two lengths comparable.
            stroked.SetAttrib(m_FontList[0].c_str(), 1, 1, 0, m_LineSpacing, 0, m_Path, 0, false, false,
                              false, false, 0, 0, 1);
            const double r = stroked.LineMeasure(line, false);
            if (r != 0 && m_Path != 1 && m_Path != 3) {
                const double ratio = advance / r;
                if (segment != kZVGNoKey) {
                    ZVGOpenSegment sup(db, segment);
                    const std::optional<ZVGUserValue> old = db.ShowUserIndex(kWidthRatioIndex);
                    db.SetUserIndex(kWidthRatioIndex,
                                    ZVGUserValue::Float(old ? std::min(old->AsDouble(), ratio) : ratio));
                } else {
                    const std::optional<ZVGUserValue> old = db.ShowUserIndex(kWidthRatioIndex);
                    // The first plain piece stores its ratio: 6 cells against 5 stroked ones gives
                    // 1.2. If the slot already holds a value, -1 replaces it, because one ratio
                    // cannot stand for several pieces.
                    db.SetUserIndex(kWidthRatioIndex, ZVGUserValue::Float(old ? -1.0 : ratio));
                }
            }
        }
        // LineMeasure already measures along the path, so the same length serves as advance and as
        // step.
        SetNextBase(base, advance * scale, advance * scale);
        return true;
    }

    std::vector<unsigned short> codes;
    const int n = ConvertText(line, codes);
    const double shear = m_Slant > 0 ? std::cos(m_Slant + ZVMath::PI0_5) : 0.0;
    ZVGlyphOutline outline;
    // The line's strokes go in as one polyline in pieces, drawn and picked as the strokes they
    // are: one item per line rather than one per stroke. A filled part keeps its place among them.
    // The buffers keep their room from line to line.
    thread_local std::vector<HPoint> pts, strokes;
    thread_local std::vector<int> strokeCounts;
    // The buffers outlive the call, so whatever the line before left in them has to go first.
    strokes.clear();
    strokeCounts.clear();
    // Inserts the strokes gathered so far: one piece as a plain polyline, several as a broken one,
    // none as nothing.
    auto flushStrokes = [&] {
        if (strokeCounts.size() == 1) db.InsertPolyline(strokes);
        else if (!strokeCounts.empty()) db.InsertBrokenPolyline(strokes, strokeCounts);
        strokes.clear();
        strokeCounts.clear();
    };
    for (int c = 0; c < n; ++c) {
        const unsigned short code = codes[c];
        float width = 0;
        // A cached character is drawn from its slot; one read from the file is kept after drawing.
        const ZVGlyphOutline* glyph = nullptr;
        // Outlines are cached by font and code as read from the file. Scale, slant, path and
        // filling are applied below on each drawing, so a cached character serves under any
        // attributes.
        const bool hit = m_FontCache.Find(static_cast<uint16_t>(m_Font), code, width, glyph);
        if (!hit) {
            outline.Clear();
            width = GetStrokeCharWidth(code);
            // A character that fails is not cached, so it is read again the next time it comes up.
            if (!GetStrokeCharOutline(code, outline)) {
                // A damaged glyph draws nothing; the text goes on after its cell.
                SetNextBase(base, width * scale, (1 + m_LineSpacing) * scale);
                continue;
            }
            glyph = &outline;
        }
        // The points of all pieces lie in one list. This is the start of the current piece, and
        // counts, faceCounts and filled are read with the same piece number.
        size_t at = 0;
        for (size_t k = 0; k < glyph->counts.size(); ++k) {
            const int count = glyph->counts[k];
            pts.clear();
            for (int p = 0; p < count; ++p) {
                const HPoint& q = glyph->points[at + p];
                double x = q.x, y = q.y;
                // The base is the right edge of the character on every path but 0, so the
                // character moves left by its width.
                if (m_Path != 0) x -= width;
                // Slanting uses y before it is lowered, so the points at y = 0 stay in place.
                x += shear * y;
                // The base is the top of the cell except when writing upwards. On path 0 with
                // scale 1 and no slant, a point (0.2, 1) drawn from base (3, 2) lands at (3.2, 2).
                if (m_Path != 3) y -= 1;
                pts.push_back(HPoint::FromDoubles(x * scale + base.x, y * scale + base.y, base.z));
            }
            // Moved on before the branches, because the continue below would otherwise leave the
            // next piece reading this one's points.
            at += count;
            // Faces go in whether or not the text is filled, since AddTextAttribute makes them
            // visible only for filled text. The waiting strokes are inserted first to keep the
            // drawing order.
            if (glyph->faceCounts[k] > 0) {
                flushStrokes();
                db.InsertPolygon(pts);
            } else if (!glyph->filled[k] || !m_Filled) {
                if (pts.size() < 2) {
                    // Not a piece of a broken polyline: on its own, as before (refused alike).
                    flushStrokes();
                    db.InsertPolyline(pts);
                    continue;
                }
                strokes.insert(strokes.end(), pts.begin(), pts.end());
                strokeCounts.push_back(static_cast<int>(pts.size()));
            }
        }
        // Stored only after drawing, because glyph points at outline until then and the move takes
        // its contents away.
        if (!hit) m_FontCache.Store(static_cast<uint16_t>(m_Font), code, width, std::move(outline));
        SetNextBase(base, width * scale, (1 + m_LineSpacing) * scale);
    }
    flushStrokes();
    return true;
}

bool ZVFontManager::DrawTextExA(std::string_view text, HPoint& base, unsigned char supSub, ZVGKey segment) {
    std::vector<std::string> lines;
    // A string_view need not end in a zero, so the text is copied to get a terminated string.
    ConvertTextArray(std::string(text).c_str(), lines);
    bool ok = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) base.y = static_cast<float>(base.y - (1 + m_LineSpacing) * (supSub ? m_SupSubScale : 1.0));
        // The call stands before the && so that a line that fails does not keep the later ones
        // from being drawn.
        ok = DrawLineText(lines[i], base, supSub, segment) && ok;
    }
    return ok;
}

// Measures the lines, draws them in unit cell coordinates inside a new segment, and lets
// AddTextAttribute bring the cell to its size and place. Null or empty text succeeds without a
// segment, and m_TextKey then holds no key. If a line fails the result is false, but the segment
// and its key remain.
bool ZVFontManager::DrawTextA(const char* text, const HPoint& base) {
    m_TextKey = kZVGNoKey;
    m_TextPlacing.reset();
    if (!text || !*text) return true;
    std::vector<std::string> lines;
    ConvertTextArray(text, lines);
    std::vector<double> widths;
    std::vector<unsigned char> kinds(lines.size(), kPlainLine);
    double w = 0, h = 0;
    MeasureLines(lines, widths, w, h);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGOpenSegment segment(db, "");
    if (segment.Key() == kZVGFailed) return false;
    m_TextKey = segment.Key();
    bool ok = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        HPoint at;
        SetLineBase(at, w, h, static_cast<int>(i), widths, kinds, false);
        ok = DrawLineText(lines[i], at, 0, kZVGNoKey) && ok;
    }
    // Must run while the segment is still open, because it sets attributes and the matrix on
    // whichever segment is open.
    AddTextAttribute(base, w, h, widths, kinds, kZVGNoKey);
    return ok;
}

// Sorts the runs into lines and adds up each line's width and kind. The tests for pairs, brackets
// and symbols mirror those of DrawTextA, so a change to one needs the same change in the other, or
// the drawn text no longer fits its measured cell.
void ZVFontManager::MeasureRuns(const std::vector<ZVTextRun>& runs, std::vector<Line>& lines, double& w,
                                double& h) const {
    // There is one line from the start, so even an empty list of runs has a line to add to, and
    // the width below needs no check for zero lines.
    lines.assign(1, Line());
    for (size_t i = 0; i < runs.size(); ++i) {
        const ZVTextRun& r = runs[i];
        // Fetched anew for each run, since adding a line can move the whole vector.
        Line& line = lines.back();
        if (r.symbol == 51) {
            lines.emplace_back();
            continue;
        }
        line.runs.push_back(&r);
        double width = 0;
        // A superscript directly followed by a subscript is stacked over it, so the pair takes
        // only the wider of the two: 1.4 and 2.1 give 2.1, not 3.5. In any other order or position
        // they stand side by side and both widths count.
        if (r.symbol == 52 && i + 1 < runs.size() && runs[i + 1].symbol == 53) {
            line.runs.push_back(&runs[i + 1]);
            width = std::max(LineMeasure(r.text, true), LineMeasure(runs[i + 1].text, true));
            line.kind = kSuperSubLine;
            ++i;
        } else if (r.symbol == 52) {
            width = LineMeasure(r.text, true);
            // A line with both a superscript and a subscript ends up with the combined kind even
            // when they are not a pair.
            if (line.kind != kSuperSubLine) line.kind = line.kind == kSubLine ? kSuperSubLine : kSuperLine;
        } else if (r.symbol == 53) {
            width = LineMeasure(r.text, true);
            if (line.kind != kSuperSubLine) line.kind = line.kind == kSuperLine ? kSuperSubLine : kSubLine;
        } else if (r.symbol == 54 || r.symbol == 55) {
            // 0.75 is the room DrawSymbol gives a bracket, and the two must stay equal.
            width = 0.75 + LineMeasure(r.text, false);
        } else {
            width = (r.drawType == 1 || r.drawType == 2 ? r.width : 0.0) + LineMeasure(r.text, false);
        }
        line.width += width;
    }
    double widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    h = CellHeight(lines.size(), widest);
    const double n = static_cast<double>(lines.size());
    w = (m_Path == 1 || m_Path == 3) ? n + (n - 1) * m_LineSpacing / m_Aspect : widest;
}

bool ZVFontManager::GetTextExtent(const std::vector<ZVTextRun>& entries, double* width, double* height) {
    // Splits the text just as DrawTextA does, so that the extent is that of the text as drawn.
    const std::vector<ZVTextRun> runs = SplitLineFeeds(entries);
    std::vector<Line> lines;
    double w = 0, h = 0;
    MeasureRuns(runs, lines, w, h);
    if (width) *width = w;
    if (height) *height = h;
    return true;
}

void ZVFontManager::DrawSymbol(const ZVTextRun& run, HPoint& base, double height, unsigned char kind) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    double width = run.width;
    if (run.symbol == 54 || run.symbol == 55) {
        // A bracket as high as its line: plain lines one cell, superscript or subscript lines the
        // scaled cell, a superscript over a subscript both.
        const double s = m_SupSubScale;
        // With scale 0.7 and spacing 0.5 the combined height is 0.7 * 2.5 = 1.75: two scaled rows
        // of 0.7 and the scaled gap of 0.35.
        const double h = kind == kPlainLine ? 1.0 : kind == kSuperSubLine ? s * (m_LineSpacing + 2) : s;
        // The bracket's 0.75 cells are a margin of 0.25, a bend of 0.25 and another margin of
        // 0.25.
        const double bend = 0.25, x0 = base.x + 0.25, x1 = x0 + bend, top = base.y, bottom = base.y - h;
        std::vector<HPoint> pts;
        if (run.symbol == 54)
            pts = {HPoint::FromDoubles(x1, top, 0), HPoint::FromDoubles(x0, top, 0),
                   HPoint::FromDoubles(x0, bottom, 0), HPoint::FromDoubles(x1, bottom, 0)};
        else
            pts = {HPoint::FromDoubles(x0, top, 0), HPoint::FromDoubles(x1, top, 0),
                   HPoint::FromDoubles(x1, bottom, 0), HPoint::FromDoubles(x0, bottom, 0)};
        db.InsertPolyline(pts);
        width = 0.75;
    } else if (!run.library.empty()) {
        // The symbol gets a segment of its own, so that its scale and shift do not touch the rest
        // of the text.
        ZVGOpenSegment symbol(db, "");
        // Takes back the aspect that AddTextAttribute applies to the whole text, so that the
        // symbol keeps its proportions: at aspect 0.8 it is widened by 1.25, and 1.25 * 0.8 = 1.
        db.ScaleObject(1.0 / m_Aspect, 1.0, 1.0);
        // Puts the symbol's origin in the middle of its cell: on path 0 with width and height 1,
        // base (3, 2) gives (3.5, 1.5).
        const double dx = m_Path == 0 ? width / 2 : -width / 2;
        const double dy = m_Path == 3 ? height / 2 : -height / 2;
        db.TranslateObject(base.x + dx, base.y + dy, base.z);
        db.IncludeSegment("?Include Library/" + run.library + "Symb");
    }
    // Symbol 7 leaves the base alone, so the text after it starts at the same point. A symbol
    // without a library draws nothing but still takes up its width.
    if (run.symbol != 7) SetNextBase(base, width, width);
}

bool ZVFontManager::DrawTextA(const std::vector<ZVTextRun>& entries, const HPoint& base) {
    m_TextKey = kZVGNoKey;
    m_TextPlacing.reset();
    if (entries.empty()) return true;
    const std::vector<ZVTextRun> runs = SplitLineFeeds(entries);
    std::vector<Line> lines;
    double w = 0, h = 0;
    MeasureRuns(runs, lines, w, h);
    std::vector<double> widths;
    std::vector<unsigned char> kinds;
    for (const Line& l : lines) {
        widths.push_back(l.width);
        kinds.push_back(l.kind);
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGOpenSegment segment(db, "");
    if (segment.Key() == kZVGFailed) return false;
    m_TextKey = segment.Key();
    ZVGKey supSegment = kZVGNoKey;
    // A separate segment is needed only where a second font size is: for TrueType text with a
    // superscript or subscript that is not empty and a scale that differs from 1 by more than
    // float rounding. Stroked text scales its own points, so it does without.
    if (IsTrueType() && std::fabs(m_SupSubScale - 1) > std::ldexp(1.0, -23) &&
        std::any_of(runs.begin(), runs.end(),
                    [](const ZVTextRun& r) { return (r.symbol == 52 || r.symbol == 53) && !r.text.empty(); }))
        supSegment = db.CreateSegment("");
    bool ok = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        HPoint at;
        SetLineBase(at, w, h, static_cast<int>(i), widths, kinds, false);
        for (size_t k = 0; k < line.runs.size(); ++k) {
            const ZVTextRun& r = *line.runs[k];
            if (r.symbol == 52 || r.symbol == 53) {
                const bool pair =
                    r.symbol == 52 && k + 1 < line.runs.size() && line.runs[k + 1]->symbol == 53;
                // Both rows start from copies of the same point. The line's own base moves once,
                // below, by the wider of the two.
                HPoint top = at, bottom = at;
                SetScaleBase(top, r.symbol == 52 ? kSuperLine : kSubLine);
                ok = DrawTextExA(r.text, top, r.symbol == 52 ? kSuperLine : kSubLine, supSegment) && ok;
                double advance = LineMeasure(r.text, true);
                if (pair) {
                    // Stepping k here keeps the loop from drawing the subscript a second time.
                    const ZVTextRun& sub = *line.runs[++k];
                    SetScaleBase(bottom, kSubLine);
                    ok = DrawTextExA(sub.text, bottom, kSubLine, supSegment) && ok;
                    advance = std::max(advance, LineMeasure(sub.text, true));
                }
                SetNextBase(at, advance, advance);
                continue;
            }
            // The symbol and the text each move the base, so the order of these calls is the order
            // along the line.
            if (r.symbol == 54 || r.symbol == 55 || r.drawType == 1) DrawSymbol(r, at, 1.0, line.kind);
            if (!r.text.empty()) ok = DrawTextExA(r.text, at, 0, kZVGNoKey) && ok;
            if (r.drawType == 2) DrawSymbol(r, at, 1.0, line.kind);
        }
    }
    AddTextAttribute(base, w, h, widths, kinds, supSegment);
    return ok;
}

// placing is the text's matrix without its last step, the move to the base, as AddTextAttribute
// keeps it in m_TextPlacing. The matrix is replaced, not added to, so repeated moves do not pile
// up.
void ZVFontManager::MoveText(ZVGKey textKey, const ZVGMatrix& placing, const HPoint& base) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGOpenSegment segment(db, textKey);
    if (segment.Key() == kZVGFailed) return;
    db.SetModellingMatrix(ZVGMatrix::Translation(base.x, base.y, base.z) * placing);
}

// Works on the open text segment. The cell is mirrored, aligned, scaled, turned and moved, in that
// order. For example, a 4 by 1 cell centred horizontally with its top at base (10, 5), height 2,
// aspect 0.5 and no angle: corner (4, 1) goes to (2, 0), stays there when scaled by (1, 2), and
// ends at (12, 5).
void ZVFontManager::AddTextAttribute(const HPoint& base, double width, double height,
                                     const std::vector<double>& lineWidths,
                                     const std::vector<unsigned char>& lineKinds, ZVGKey supSegment) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Without this index the outline methods treat the text as stroked, so it is cleared first and
    // set again only for a TrueType font.
    db.UnsetTextFont();
    db.UnsetUserIndex(kTrueTypeFontIndex);
    const double k = SlantK();
    // The text's transforms, each applied after the ones before as the segment would apply them,
    // are composed here and set once: set one by one, each looked the segment up and invalidated
    // it again.
    std::vector<ZVGMatrix> steps;
    steps.reserve(6);

    // Without the fonts read (InitFont) there is no file to name and no measure: the text takes no
    // font, but it is still sized, turned and moved to its base below like any other.
    if (IsTrueType() && m_Font >= 0 && static_cast<size_t>(m_Font) < m_FileList.size()) {
        // The letters follow the text's transform (height, aspect, angle, mirror) like its strokes.
        db.SetTextFont("name = " + m_FileList[m_Font] + ", size = 1.0 oru, transforms = on");
        db.SetUserIndex(kTrueTypeFontIndex, ZVGUserValue::Int(m_Font));
        if (supSegment != kZVGNoKey) {
            ZVGOpenSegment sup(db, supSegment);
            // Only the size is set here, and the other font options come from the text segment
            // around it.
            db.SetTextFont("size = " + Number(m_SupSubScale) + " oru");
            db.SetUserIndex(kSupSubScaleIndex, ZVGUserValue::Float(m_SupSubScale));
        }
        const int d = static_cast<int>(std::lround(ZVMath::Normalize(m_Slant) * 180.0 / ZVMath::PI));
        // Turns the angle into a slant between -75 and 75 with the sign reversed: 15° gives -15,
        // 100° is held at -75, 200° at 75, and 345° gives 15.
        const int slant = d > 0 && d < 180 ? std::max(-d, -75) : d >= 285 ? 360 - d : d >= 180 ? 75 : 0;
        if (slant != 0) db.SetTextFont("slant = " + std::to_string(slant));
        // The same factor as in LineMeasure for vertical lines, so that the drawn steps agree with
        // the measured length.
        const std::string spacing = Number(m_FontSpacing[m_Font] * (m_LineSpacing + 1));
        // The alignments match the side of the base on which SetLineBase expects the text: right
        // and below on path 0, left and below on 1 and 2, left and above on 3.
        switch (m_Path) {
            case 0:
                db.SetTextFont("path = (1, 0, 0), alignment = <^");
                break;
            case 1:
                db.SetTextFont("path = (0, -1, 0), alignment = >^, spacing = " + spacing);
                break;
            case 2:
                db.SetTextFont("path = (-1, 0, 0), alignment = >^");
                break;
            default:
                db.SetTextFont("path = (0, 1, 0), alignment = >v, spacing = " + spacing);
                break;
        }
    }
    // Half a turn about the y axis sends x to -x, and the shift brings the cell back to where it
    // was: in a cell 4 wide, x = 1 becomes -1 and then 3. It comes before the alignment, which
    // counts on the cell starting at 0.
    if (m_Mirrored) {
        steps.push_back(ZVGMatrix::Rotation(0, 180, 0));
        steps.push_back(ZVGMatrix::Translation(width, 0, 0));
    }

    // Underline and strike-through, in the cell, so the transforms below apply to them.
    for (size_t i = 0; i < lineWidths.size(); ++i) {
        const double w = lineWidths[i];
        if (w == 0) continue;  // an empty line: nothing to underline or strike through
        if (m_Underlined) {
            HPoint b;
            SetLineBase(b, width, height, static_cast<int>(i), lineWidths, lineKinds, true);
            const double x = b.x, y = b.y;
            switch (m_Path) {
                case 0:
                    // The line's cell ends 1 below its base, so the underline runs 0.125 under it.
                    // On the vertical paths it runs 0.125 to the right of the line.
                    db.InsertLine(x, y - 1.125, 0, x + w, y - 1.125, 0);
                    break;
                case 1:
                    db.InsertLine(x + 0.125, y, 0, x + 0.125, y - w, 0);
                    break;
                case 2:
                    db.InsertLine(x, y - 1.125, 0, x - w, y - 1.125, 0);
                    break;
                default:
                    db.InsertLine(x + 0.125, y, 0, x + 0.125, y + w, 0);
                    break;
            }
        }
        if (m_StruckThrough) {
            HPoint b;
            SetLineBase(b, width, height, static_cast<int>(i), lineWidths, lineKinds, false);
            // The strike-through crosses at half height, where slanted letters are shifted by half
            // the slant factor, so it is shifted by as much.
            const double x = b.x, y = b.y, h = k / 2;
            switch (m_Path) {
                case 0:
                    db.InsertLine(x + h, y - 0.5, 0, x + h + w, y - 0.5, 0);
                    break;
                case 1:
                    db.InsertLine(x - 0.5, y, 0, x - 0.5, y - w, 0);
                    break;
                case 2:
                    db.InsertLine(x + h, y - 0.5, 0, x + h - w, y - 0.5, 0);
                    break;
                default:
                    db.InsertLine(x - 0.5, y, 0, x - 0.5, y + w, 0);
                    break;
            }
        }
    }

    // Any other value leaves the left edge of the cell at the base.
    if (m_HorAlign == 1)
        steps.push_back(ZVGMatrix::Translation(-width / 2, 0, 0));
    else if (m_HorAlign == 2)
        steps.push_back(ZVGMatrix::Translation(-width, 0, 0));
    // 0 puts the top of the cell at the base and 1 its middle. Any other value leaves the bottom
    // there.
    if (m_VertAlign == 0)
        steps.push_back(ZVGMatrix::Translation(0, -height, 0));
    else if (m_VertAlign == 1)
        steps.push_back(ZVGMatrix::Translation(0, -height / 2, 0));
    // Scaling comes after the alignment shifts, because width and height are still in cell units.
    steps.push_back(ZVGMatrix::Scaling(m_Height * m_Aspect, m_Height, 1));
    steps.push_back(ZVGMatrix::Rotation(0, 0, ZVMath::Normalize(m_Angle) * 180.0 / ZVMath::PI));
    steps.push_back(ZVGMatrix::Translation(base.x, base.y, base.z));
    {
        // Multiplied in the same order as one by one, so the matrix is the same to the last bit.
        const ZVGAttributes* own = db.Attributes(db.OpenKey());
        // A matrix already set on the segment is kept as the innermost step.
        std::optional<ZVGMatrix> placed = own ? own->modelling : std::nullopt;
        // The last step moves the text to its base: what comes before it is kept, so that the
        // text can be moved to another base (MoveText) as drawing it there would place it.
        std::optional<ZVGMatrix> inner;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (i + 1 == steps.size()) inner = placed;
            placed = placed ? steps[i] * *placed : steps[i];
        }
        bool finite = true;
        // There is a matrix to read here, since scaling, rotation and translation are added for
        // each text.
        for (double v : placed->RowMajor()) finite = finite && std::isfinite(v);
        if (finite) {
            db.SetModellingMatrix(*placed);
            // Set only together with the composed matrix. After the fallback below it stays empty,
            // as the draw call left it, so there is no placing to hand to MoveText.
            if (inner) m_TextPlacing = inner;
        } else {
            // A step that is not finite is refused on its own and the others still apply.
            for (const ZVGMatrix& step : steps) db.AppendModellingMatrix(step);
        }
    }

    db.SetLinePattern("[----]");
    db.SetEdgePattern("[----]");
    db.SetLineWeight(1);
    db.SetEdgeWeight(1);
    // Turns everything off first, faces included, then only lines, perimeter edges and text back
    // on. The next block shows the faces again for filled stroked text.
    db.SetVisibility("off, lines = on, edges = perimeters only, text = on");
    db.UnsetRenderingOptions("hlr options");
    if (m_Filled) {
        if (!IsTrueType()) db.SetVisibility("faces = on");
        db.SetRenderingOptions("hlr options = render faces");
    } else if (IsTrueType()) {
        // Unfilled TrueType letters have no strokes to fall back on, so the font itself is
        // switched to outlines.
        db.SetTextFont("outline");
    }
    // Both sizes are in cells, not scaled by height or aspect, which are stored beside them. k is
    // zero or negative: a width of 4 with a slant of 15° is stored as about 3.741.
    db.SetUserIndex(ZVUserIndex::kTextWidth, ZVGUserValue::Float(width + k));
    db.SetUserIndex(ZVUserIndex::kTextHeight, ZVGUserValue::Float(height));
    db.SetUserIndex(kAspectIndex, ZVGUserValue::Float(m_Aspect));
    db.SetUserIndex(kCharHeightIndex, ZVGUserValue::Float(m_Height));
}

namespace {

// Collects the polylines of a text segment's subtree in the coordinates of its owner.
void CollectOutline(const ZVGraphicsDB& db, ZVGKey segment, const ZVGMatrix& above, ZVGOptionMap font,
                    const std::string& trueType, std::vector<HPoint>& points, std::vector<int>& counts) {
    const ZVGAttributes* a = db.Attributes(segment);
    ZVGMatrix m = above;
    if (a) {
        // The segment's own matrix acts first and those of the segments above after it. The font
        // options are a copy for each segment, so what a subsegment overrides does not reach its
        // neighbours.
        if (a->modelling) m = above * *a->modelling;
        for (const auto& [k, v] : a->textFont) font[k] = v;
    }
    // Adds one polyline to the flat point list and its length to counts. Closing repeats the first
    // point, so a square of 4 points is counted as 5. Fewer than two points make no line and are
    // dropped.
    auto add = [&](const std::vector<ZVGPoint>& pts, bool close) {
        if (pts.size() < 2) return;
        for (const ZVGPoint& p : pts) points.push_back(m.Apply(p));
        if (close) points.push_back(m.Apply(pts.front()));
        counts.push_back(static_cast<int>(pts.size() + (close ? 1 : 0)));
    };
    for (const ZVGContent& c : db.ShowContents(segment, "everything")) {
        if (c.kind == ZVGKeyKind::Segment) {
            CollectOutline(db, c.key, m, font, trueType, points, counts);
            continue;
        }
        if (c.kind != ZVGKeyKind::Geometry) continue;
        const ZVGGeometry* g = db.Geometry(c.key);
        if (!g) continue;
        // Asked before the kind, because taking a broken polyline's points as one run would join
        // its pieces with lines that are not there.
        if (g->Broken()) {
            for (const std::vector<ZVGPoint>& piece : g->Outline()) add(piece, false);
        } else if (g->kind == zvg::GeomKind::Line || g->kind == zvg::GeomKind::Polyline) {
            add(g->points, false);
        } else if (g->kind == zvg::GeomKind::Polygon) {
            add(g->points, true);
        } else if (g->kind == zvg::GeomKind::Text && !trueType.empty() && !g->points.empty()) {
            ZVGTextOutline outline;
            if (!ZVGFontOutlines::LayoutText(trueType, g->text, &font, g->alignment, outline)) continue;
            double size = 1.0;
            // atof reads the leading number and stops at the unit, so "0.700000 oru" gives 0.7. A
            // size that is missing, unreadable or not positive counts as 1.
            if (const auto it = font.find("size"); it != font.end()) size = std::atof(it->second.c_str());
            if (!(size > 0)) size = 1.0;
            for (std::vector<ZVGPoint>& contour : outline.contours) {
                // The contours are laid out about the insertion point at size 1, so they are
                // scaled first and then moved to it.
                for (ZVGPoint& p : contour) p = g->points[0] + p * static_cast<float>(size);
                add(contour, true);
            }
        }
    }
}

}  // namespace

// Appends to points and counts without clearing them, and returns true only if something was
// added. Without a stored TrueType font, text items are passed over and only strokes and polygons
// are collected.
bool ZVFontManager::GetTextOutline(ZVGKey textKey, std::vector<HPoint>& points, std::vector<int>& counts) {
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.KindOf(textKey) != ZVGKeyKind::Segment) return false;
    std::string trueType;
    if (const ZVGAttributes* a = db.Attributes(textKey)) {
        if (const auto it = a->userIndices.find(kTrueTypeFontIndex); it != a->userIndices.end())
            trueType = TrueTypePath(static_cast<int>(it->second.AsInt()));
    }
    const size_t before = counts.size();
    CollectOutline(db, textKey, ZVGMatrix(), {}, trueType, points, counts);
    return counts.size() > before;
}

// Does for a single text item what GetTextOutline does for a whole text, but applies no modelling
// matrix, so the points stay in the coordinates of the item's own segment.
bool ZVFontManager::GetTextItemOutline(ZVGKey textItem, std::vector<HPoint>& points, std::vector<int>& counts) {
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.KindOf(textItem) != ZVGKeyKind::Geometry) return false;
    const ZVGGeometry* g = db.Geometry(textItem);
    if (!g || g->kind != zvg::GeomKind::Text || g->points.empty()) return false;
    // The net attributes of the owner are used because the font and its index may be set on a
    // segment further up, as with superscripts.
    const std::optional<ZVGRendition> net = db.NetRendition(db.ShowOwner(textItem));
    if (!net) return false;
    const std::optional<ZVGUserValue> index = net->UserIndex(kTrueTypeFontIndex);
    const std::string trueType = index ? TrueTypePath(static_cast<int>(index->AsInt())) : std::string();
    if (trueType.empty()) return false;
    ZVGOptionMap font = net->textFont ? *net->textFont : ZVGOptionMap();
    ZVGTextOutline outline;
    if (!ZVGFontOutlines::LayoutText(trueType, g->text, &font, g->alignment, outline)) return false;
    double size = 1.0;
    if (const auto it = font.find("size"); it != font.end()) size = std::atof(it->second.c_str());
    if (!(size > 0)) size = 1.0;
    const size_t before = counts.size();
    for (const std::vector<ZVGPoint>& contour : outline.contours) {
        if (contour.size() < 2) continue;
        for (const ZVGPoint& p : contour) points.push_back(g->points[0] + p * static_cast<float>(size));
        // Repeats the first point to close the contour, which is why the count below is one more
        // than its size.
        points.push_back(g->points[0] + contour.front() * static_cast<float>(size));
        counts.push_back(static_cast<int>(contour.size() + 1));
    }
    return counts.size() > before;
}

#pragma once
// The text engine of notes, labels and dimension texts. Its static part knows the fonts: the
// program's stroked fonts (.fnt files of the support folder, drawn from their strokes) and the
// system's TrueType fonts (found through fontconfig, drawn by the graphics layer from FreeType
// outlines). A ZVFontManager object lays out one text in a unit cell and inserts it into the open
// segment: its lines, superscripts and subscripts, drafting symbols, underline and strike-through,
// and the transform that gives it its height, aspect, angle and place.
//
// Texts are UTF-8. A double-byte stroked font numbers its glyphs by code-page characters, so its
// texts are converted to that code page first (CP932, CP949, JOHAB, CP936, CP950).
//
// For measuring: TextWidth gives the width of a one-line text in a font at height 1, the call the
// view's drawing callbacks use for their text boxes.
#include "display/ZVFontCache.h"
#include "display/ZVStrokeFont.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGPoint.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMemMapFile;

// One entry of a drafting symbol string as the text engine draws it: a run of text, or a symbol
// or control with the text that goes with it.
struct ZVTextRun {
    int symbol = 0;    // 0 text; 7 arc; 51 end of line; 52 superscript; 53 subscript; 54/55 brackets
    int drawType = 0;  // 1: an included library symbol before the text; 2: a symbol drawn after it
    std::string text;
    double width = 0.0;   // the symbol's width relative to the text height
    std::string library;  // included symbols: the name in "?Include Library/<name>Symb"
};

class ZVFontManager {
public:
    // Character sets (the code-page families of the fonts).
    enum : unsigned char {
        kAnsiCharSet = 0,
        kDefaultCharSet = 1,
        kShiftJisCharSet = 128,
        kHangulCharSet = 129,
        kJohabCharSet = 130,
        kGb2312CharSet = 134,
        kBig5CharSet = 136,
    };
    // Line kinds of a laid-out line.
    enum : unsigned char { kPlainLine = 0, kSuperLine = 1, kSubLine = 2, kSuperSubLine = 3 };

    ZVFontManager();

    // --- The fonts (static) ------------------------------------------------------------------
    // Start-up: lists the stroked fonts of the support folder and the TrueType fonts, opens the
    // stroked files and measures the fonts. The overload reads a given folder (tests, tools).
    static void InitFont();
    static void InitFont(const std::string& supportFolder);
    // Closes the stroked font files and empties the lists.
    static void Terminate();

    static std::vector<std::string> m_FontList;  // stroked fonts first, then TrueType by name
    static std::vector<std::string> m_FileList;  // .fnt file, or the quoted TrueType file name
    static std::vector<unsigned char> m_CharSetList;
    static int m_nStrokeFont;
    static int m_nTrueTypeFont;
    static unsigned char m_SystemCharSet;
    static std::vector<float> m_FontSpaceX, m_FontSpaceY, m_FontSpacing;
    static std::vector<std::string> m_FontFolders;  // folders of the TrueType files
    static ZVGKey m_FontKey;                        // the measuring segment
    static ZVGKey m_FontSubKey;                     // its subsegment "stroked"
    static ZVFontCache m_FontCache;

    // The character set of a font (case-insensitive name); 0 when it is not listed.
    static unsigned char GetFontCharSet(const char* name);
    // The index of a font (case-insensitive name); 0 for an unknown or empty name.
    static int FindFont(std::string_view name);
    // The character set of the system: from the locale's language (LC_ALL, LC_CTYPE, LANG).
    static unsigned char SystemCharSetOf(std::string_view locale);
    // The absolute path of a TrueType font's file; empty for stroked fonts.
    static std::string TrueTypePath(int font);
    // The width of a one-line text in a font, at height 1 and aspect 1 (no superscripts).
    static double TextWidth(int font, std::string_view text);

    static unsigned short ConvertSJIStoCK(unsigned short code);
    static unsigned short ConvertBIG5toCK(unsigned short code);
    // Splits a text into lines: tabs become blanks up to the next multiple of 8, characters 13,
    // 14 and 15 are dropped; the last line is always added. Empty input gives no lines.
    static void ConvertTextArray(const char* text, std::vector<std::string>& lines);
    // The glyph code (index into a stroked font's tables) of a character code.
    static unsigned GlyphCode(unsigned short code, unsigned char charSet);

    // --- One text ----------------------------------------------------------------------------
    // Selects the font (unknown or empty: font 0) and keeps the attributes. False when the height,
    // aspect, angle, line spacing, slant or scale is not finite, or a stroked font's header cannot
    // be read (the font is selected all the same).
    bool SetAttrib(const char* font, double height, double aspect, double angle, double lineSpacing,
                   unsigned char justification, unsigned char path, double slant, bool mirrored, bool filled,
                   bool underlined, bool struckThrough, unsigned char horAlign, unsigned char vertAlign,
                   double supSubScale);

    // Character codes of a text in the current font, ended by 0; the count is returned.
    int ConvertText(std::string_view text, std::vector<unsigned short>& codes) const;
    float GetStrokeCharWidth(unsigned short code) const;
    bool GetStrokeCharOutline(unsigned short code, ZVGlyphOutline& outline) const;

    bool GetTextExtent(const char* text, double* width, double* height);
    bool GetTextExtent(const std::vector<ZVTextRun>& runs, double* width, double* height);
    // Inserts the text into the open segment, in a new nameless subsegment (LastTextKey). An empty
    // text inserts nothing and succeeds.
    bool DrawTextA(const char* text, const HPoint& base);
    bool DrawTextA(const std::vector<ZVTextRun>& runs, const HPoint& base);
    ZVGKey LastTextKey() const { return m_TextKey; }
    // How the last text inserted was placed before being moved to its base; none when its
    // transforms were applied one by one (one of them not finite).
    const std::optional<ZVGMatrix>& LastTextPlacing() const { return m_TextPlacing; }
    // Moves a text inserted with `placing` (LastTextPlacing) to another base, as inserting it
    // there places it.
    static void MoveText(ZVGKey textKey, const ZVGMatrix& placing, const HPoint& base);

    // The outlines of an inserted text as polylines in its owner's coordinates; false when it has
    // none.
    static bool GetTextOutline(ZVGKey textKey, std::vector<HPoint>& points, std::vector<int>& counts);
    // The outline of one TrueType text item, in the coordinates of the segment that holds it (its
    // net text font and TrueType font index read there): one closed contour each; false when the
    // key is no text or its font gives no outline.
    static bool GetTextItemOutline(ZVGKey textItem, std::vector<HPoint>& points, std::vector<int>& counts);

    // --- Layout steps (public for their tests) -----------------------------------------------
    void SetLineBase(HPoint& base, double width, double height, int line,
                     const std::vector<double>& lineWidths, const std::vector<unsigned char>& lineKinds,
                     bool extra) const;
    void SetNextBase(HPoint& base, double advance, double step) const;
    void SetScaleBase(HPoint& base, unsigned char kind) const;

    int Font() const { return m_Font; }
    unsigned char CharSet() const { return m_CharSet; }
    bool IsTrueType() const { return m_Font >= m_nStrokeFont; }

private:
    struct Line;
    // Line widths of a plain text (lines split by ConvertTextArray), in the cell's units.
    double LineMeasure(std::string_view line, bool scaled) const;
    void MeasureLines(const std::vector<std::string>& lines, std::vector<double>& widths, double& w,
                      double& h) const;
    void MeasureRuns(const std::vector<ZVTextRun>& runs, std::vector<Line>& lines, double& w,
                     double& h) const;
    double CellHeight(size_t lineCount, double widest) const;
    bool DrawLineText(std::string_view line, HPoint& base, unsigned char supSub, ZVGKey segment);
    bool DrawTextExA(std::string_view text, HPoint& base, unsigned char supSub, ZVGKey segment);
    void DrawSymbol(const ZVTextRun& run, HPoint& base, double height, unsigned char kind);
    void AddTextAttribute(const HPoint& base, double width, double height,
                          const std::vector<double>& lineWidths, const std::vector<unsigned char>& lineKinds,
                          ZVGKey supSegment);
    double SlantK() const;
    const uint8_t* FileData(size_t& size) const;

    int m_Font = 0;
    double m_Height = 1.0, m_Aspect = 1.0, m_Angle = 0.0, m_LineSpacing = 0.0, m_Slant = 0.0;
    unsigned char m_Justification = 0, m_Path = 0;
    bool m_Mirrored = false, m_Filled = false, m_Underlined = false, m_StruckThrough = false;
    unsigned char m_HorAlign = 0, m_VertAlign = 0;
    unsigned char m_Mode1 = 0, m_Mode2 = 2;
    double m_SupSubScale = 1.0;
    unsigned char m_CharSet = 0;
    int m_File = -1;  // index into the stroked files
    ZVStrokeFontHeader m_Header;
    ZVGKey m_TextKey = kZVGNoKey;
    std::optional<ZVGMatrix> m_TextPlacing;
};

/*
 * Splits a symbol string into the runs the font manager lays out, and passes a text record's font
 * attributes to that manager. The two jobs do not call each other and share no state: the runs are
 * built from the string's entries and returned by value, while the font goes straight into the
 * manager passed in.
 */
#include "entities/text/ZVTextRuns.h"

#include <string>
#include <string_view>

// The runs the font manager lays out, one per entry of the string.
std::vector<ZVTextRun> ZVTextRuns(const zv_string& text) {
    std::vector<ZVTextRun> runs;
    for (const zv_string_entry& e : text.GetEntries()) {
        ZVTextRun run;
        run.symbol = e.GetSymbol();
        run.text = e.GetText();
        run.width = zv_string_entry::GetSymbolWidth(e.GetSymbol());
        // Any other draw kind leaves drawType at the value a new ZVTextRun starts with.
        switch (zv_string_entry::GetSymbolDraw(e.GetSymbol())) {
            case zv_string_entry::DrawInclude:
                run.drawType = 1;
                break;
            case zv_string_entry::DrawModifier:
                run.drawType = 2;
                break;
            default:
                break;
        }
        std::string_view include = zv_string_entry::GetSymbolInclude(e.GetSymbol());
        constexpr std::string_view kPrefix = "?Include Library/", kSuffix = "Symb";
        // Only the part between prefix and suffix is kept: "?Include Library/BoltSymb" gives
        // "Bolt". The two cannot overlap, because the prefix ends in a slash that "Symb" does not
        // contain, so the length subtraction below cannot go under zero.
        if (include.starts_with(kPrefix) && include.ends_with(kSuffix))
            run.library =
                std::string(include.substr(kPrefix.size(), include.size() - kPrefix.size() - kSuffix.size()));
        runs.push_back(std::move(run));
    }
    return runs;
}

bool ZVUseTextFont(ZVFontManager& fm, const ZVTextAttrib& a, double angle) {
    return fm.SetAttrib(a.font.c_str(), a.height, a.aspect, angle, a.lineSpacing, a.justification, a.path,
                        a.slant, a.mirrored, a.filled, a.underlined, a.strikeThrough, a.horzAlign,
                        a.vertAlign, a.supSubScale);
}

// The record's own horzAlign, vertAlign and supSubScale are not read here; all its other
// attributes still apply.
bool ZVUseTextFont(ZVFontManager& fm, const ZVTextAttrib& a, double angle, unsigned char horAlign,
                   unsigned char vertAlign, double supSubScale) {
    return fm.SetAttrib(a.font.c_str(), a.height, a.aspect, angle, a.lineSpacing, a.justification, a.path,
                        a.slant, a.mirrored, a.filled, a.underlined, a.strikeThrough, horAlign, vertAlign,
                        supSubScale);
}

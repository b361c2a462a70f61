/*
 * Turns a drafting symbol string into runs for the font manager and then measures or draws those
 * runs. The font manager holds the current font between calls: Use sets it from a text entity, and
 * neither Measure nor Draw sets it again, so Use has to come first on the same manager. With an
 * empty font list Use, Measure and Draw return before they touch the manager.
 */
#include "entities/annotations/detail/ZVSymbolStringFont.h"

#include "entities/settings/zv_string_entry.h"
#include "entities/text/ZVText.h"

#include <cmath>
#include <string>
#include <string_view>

namespace zv_symbol_font {

std::vector<ZVTextRun> Runs(const zv_string& text) {
    std::vector<ZVTextRun> runs;
    for (const zv_string_entry& e : text.GetEntries()) {
        ZVTextRun run;
        run.symbol = e.GetSymbol();
        run.text = e.GetText();
        run.width = zv_string_entry::GetSymbolWidth(e.GetSymbol());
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
        // The library name is what stands between the prefix and the suffix: "?Include
        // Library/WeldSymb" gives "Weld". The prefix ends in a slash and the suffix starts with an
        // S, so they cannot overlap and the length below cannot wrap under zero. Text of another
        // form leaves the library empty.
        std::string_view include = zv_string_entry::GetSymbolInclude(e.GetSymbol());
        constexpr std::string_view kPrefix = "?Include Library/", kSuffix = "Symb";
        if (include.starts_with(kPrefix) && include.ends_with(kSuffix))
            run.library =
                std::string(include.substr(kPrefix.size(), include.size() - kPrefix.size() - kSuffix.size()));
        runs.push_back(std::move(run));
    }
    return runs;
}

bool Use(ZVFontManager& fm, const ZVText& t) {
    // Before the fonts are listed (start-up, tools without graphics) nothing can be laid out.
    if (ZVFontManager::m_FontList.empty()) return false;
    return fm.SetAttrib(t.GetFont(), t.GetHeight(), t.GetAspect(), 0.0, t.GetLineSpacing(),
                        t.GetJustification(), t.GetPath(), t.GetSlant(), t.GetMirrored(), t.GetFilled(),
                        t.GetUnderlined(), t.GetStrikeThrough(), 0, 2, 1.0);
}

void Measure(ZVFontManager& fm, const ZVText& text, const zv_string& s, double& width, double& height) {
    width = height = 0;
    if (ZVFontManager::m_FontList.empty()) return;
    const std::vector<ZVTextRun> runs = Runs(s);
    if (runs.empty() || !fm.GetTextExtent(runs, &width, &height)) {
        width = height = 0;
        return;
    }
    // The extent is in the text's unit cell, which the drawing scales by height and aspect.
    width *= text.GetHeight() * text.GetAspect();
    // The aspect stretches the width alone: an extent of 4 by 1 at text height 2.5 and aspect 0.8
    // becomes 8 by 2.5.
    height *= text.GetHeight();
    // One bad value clears both, so a caller adding up compartments gets finite numbers.
    if (!std::isfinite(width) || !std::isfinite(height)) width = height = 0;
}

void Draw(ZVFontManager& fm, const zv_string& s, double x, double y) {
    if (ZVFontManager::m_FontList.empty()) return;
    const std::vector<ZVTextRun> runs = Runs(s);
    if (!runs.empty()) (void)fm.DrawTextA(runs, HPoint::FromDoubles(x, y, 0));
}

}  // namespace zv_symbol_font

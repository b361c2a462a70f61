/*
 * Finds the text of a command by decoding its id and asking the owner of that range: the language
 * catalog for built-in commands, the given source for the others. GetMessageString and GetToolTip
 * both fetch the full text this way and keep the part before or after its first line feed.
 */
#include "app/frame/ZVCommandTexts.h"

#include "app/frame/ZVCommandId.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

bool ZVCommandTexts::GetFunctionText(unsigned id, std::string& text, const ZVCommandTextSource* source) {
    const ZVCommandId c = ZVCommandId::Decode(id);
    std::optional<std::string> found;
    switch (c.kind) {
        case ZVCommandId::Kind::None:
            return false;
        case ZVCommandId::Kind::BuiltIn:
            // Without a catalog `found` stays empty, which ends as "no text", just like a null
            // source.
            if (ZVWinApp::Catalog() != nullptr) found = ZVWinApp::Catalog()->Find(id);
            break;
        case ZVCommandId::Kind::RootMacro:
        case ZVCommandId::Kind::ImmediateMacro:
            if (source) found = source->MacroText(id);
            break;
        case ZVCommandId::Kind::ExtensionFunction:
            if (source) found = source->ExtensionText(id);
            break;
        case ZVCommandId::Kind::PaletteShowHide:
            if (source) found = source->PaletteName(c.palette);
            break;
        case ZVCommandId::Kind::PalettePushButton:
            if (source) found = source->PaletteButtonText(c.palette, c.button);
            break;
        case ZVCommandId::Kind::PaletteMenuItem:
            if (source) found = source->PaletteItemText(c.palette, c.menu, c.item);
            break;
    }
    // The caller's `text` is left untouched on failure.
    if (!found) return false;
    text = std::move(*found);
    return true;
}

std::string ZVCommandTexts::GetMessageString(unsigned id, const ZVCommandTextSource* source) {
    std::string text;
    if (!GetFunctionText(id, text, source)) return {};
    // Without a line feed find gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\n'));
}

std::optional<std::string> ZVCommandTexts::GetToolTip(unsigned id, const ZVCommandTextSource* source) {
    std::string text;
    if (id > 65535 || !GetFunctionText(id, text, source)) return std::nullopt;
    const std::size_t lf = text.find('\n');
    if (lf != std::string::npos) text.erase(0, lf + 1);
    // Cut after 79 characters, never inside a UTF-8 sequence.
    std::size_t chars = 0, i = 0;
    // Each round steps over one lead byte and then its continuation bytes (10xxxxxx), so `i` stops
    // on a character boundary: an "é" of two bytes moves `i` by 2 but `chars` by 1.
    while (i < text.size() && chars < kMaxToolTip) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    text.resize(i);
    return text;
}

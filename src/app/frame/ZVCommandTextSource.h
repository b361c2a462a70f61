#pragma once
// Where the texts of commands that are not built in come from: the extension registry, the
// palettes and the macro menus answer here once they exist. Each answer is empty when the owner
// is missing or has no text.
#include <optional>
#include <string>

class ZVCommandTextSource {
public:
    virtual ~ZVCommandTextSource() = default;
    virtual std::optional<std::string> ExtensionText(unsigned id) const = 0;
    virtual std::optional<std::string> PaletteName(int palette) const = 0;
    virtual std::optional<std::string> PaletteButtonText(int palette, int button) const = 0;
    virtual std::optional<std::string> PaletteItemText(int palette, int menu, int item) const = 0;
    virtual std::optional<std::string> MacroText(unsigned id) const = 0;
    // The help ids the palettes keep for their commands: a palette's own string id, a push
    // button's string id, and for a menu item the string id of its sub-menu (0 for an item that
    // runs a function). Empty when the palette or the entry is missing.
    virtual std::optional<unsigned> PaletteHelpId(int /*palette*/) const { return std::nullopt; }
    virtual std::optional<unsigned> PaletteButtonHelpId(int /*palette*/, int /*button*/) const {
        return std::nullopt;
    }
    virtual std::optional<unsigned> PaletteItemHelpId(int /*palette*/, int /*menu*/, int /*item*/) const {
        return std::nullopt;
    }
};

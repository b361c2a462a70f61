#pragma once
// The texts, menus and accelerators of one language, by number, read from our catalog file
// ("ZVRes.catalog" in the language folder). A number without a text gives a visible stand-in,
// never an empty string, so a message box always says something.
#include "base/ZVResult.h"
#include "services/ZVTextArg.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ZVCatalogMenuItem {
    enum class Kind { Command, Popup, Separator };
    Kind kind = Kind::Command;
    unsigned id = 0;  // the command of a Command item
    std::string text;
    std::vector<ZVCatalogMenuItem> children;  // of a Popup
};

struct ZVCatalogAccelerator {
    unsigned command = 0;
    std::string keys;  // as written in the catalog, e.g. "Ctrl+N"
};

class ZVLanguageCatalog {
public:
    static constexpr const char* kFileName = "ZVRes.catalog";

    // Reads a catalog file. `valueCounts` names the texts that take values and how many: such a
    // text must hold exactly the placeholders %1..%n, else it is dropped (and reads as missing).
    // Fails only when the file cannot be read; bad lines become Warnings().
    [[nodiscard]] ZVStatus Load(const std::string& path, const std::map<unsigned, int>& valueCounts = {});
    // Reads catalog text already in memory (tests, built-in fallbacks).
    void Parse(const std::string& content, const std::map<unsigned, int>& valueCounts = {});

    bool IsLoaded() const { return loaded_; }
    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // The catalog's own version line ("version = 1.2.0.7"); -1 each when absent.
    int Version(int part) const { return part >= 0 && part < 4 ? version_[part] : -1; }

    std::optional<std::string> Find(unsigned id) const;
    // The text, or "[missing text <id>]".
    std::string Text(unsigned id) const;
    // The text with %1..%9 replaced by the values and "%%" by "%"; a missing text shows its number
    // and the values, so nothing the caller wanted to say is lost.
    std::string Format(unsigned id, std::initializer_list<ZVTextArg> values) const;
    static std::string FormatText(const std::string& text, std::initializer_list<ZVTextArg> values);

    const std::vector<ZVCatalogMenuItem>* Menu(unsigned id) const;
    const std::vector<ZVCatalogAccelerator>* Accelerators(unsigned id) const;

private:
    std::map<unsigned, std::string> texts_;
    std::map<unsigned, std::vector<ZVCatalogMenuItem>> menus_;
    std::map<unsigned, std::vector<ZVCatalogAccelerator>> accelerators_;
    std::vector<std::string> warnings_;
    std::string path_;
    int version_[4] = {-1, -1, -1, -1};
    bool loaded_ = false;
};

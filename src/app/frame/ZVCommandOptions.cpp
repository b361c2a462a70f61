/*
 * Keeps option pages as tables: `items_`, `values` and `loaded_` run in parallel, so one index
 * names a setting in all three. Load fills `values` from the store and copies them to `loaded_`,
 * Apply checks and writes them, and Record compares the two copies. ApplyStatement takes the same
 * Load and Apply path for a single keyword on a fresh page of its own.
 */
#include "app/frame/ZVCommandOptions.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// Compares without regard to case. The casts matter because toupper is undefined for negative char
// values.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

ZVCommandOptions::ZVCommandOptions(std::string caption, std::vector<Item> items)
    : caption_(std::move(caption)), items_(std::move(items)) {
    // The page starts on the table's defaults, so it is usable before Load, and Record then
    // reports nothing as changed.
    for (const Item& item : items_) values.push_back(item.key.def);
    loaded_ = values;
}

int* ZVCommandOptions::Value(std::string_view statement) {
    // The pointer leads into `values`, so it holds only until that vector is rebuilt, as Load
    // does.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (SameWord(items_[i].statement, statement)) return &values[i];
    return nullptr;
}

void ZVCommandOptions::Load() {
    values.clear();
    for (const Item& item : items_) values.push_back(ZVOptionKeys::Read(item.key));
    loaded_ = values;
}

bool ZVCommandOptions::Apply() {
    if (values.size() != items_.size()) return false;
    // Every value is checked before the first write, so a refused page leaves the stored options
    // as they were. `loaded_` is not renewed here, so Record still finds the changes after an
    // Apply.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (values[i] < items_[i].key.min || values[i] > items_[i].key.max) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) ZVOptionKeys::Write(items_[i].key, values[i]);
    return true;
}

std::vector<std::string> ZVCommandOptions::Record() const {
    std::vector<std::string> lines{"// " + caption_};
    // A value with no loaded counterpart counts as changed.
    for (std::size_t i = 0; i < items_.size() && i < values.size(); ++i)
        if (i >= loaded_.size() || values[i] != loaded_[i])
            lines.push_back("SET " + std::string(items_[i].statement) + ", " + std::to_string(values[i]));
    return lines;
}

int ZVCommandOptions::ApplyStatement(std::string_view keyword, double value) {
    std::unique_ptr<ZVCommandOptions> pages[] = {std::make_unique<ZVEntityOptions>(),
                                                 std::make_unique<ZVXFormOptions>()};
    for (auto& page : pages) {
        if (!page->Value(keyword)) continue;
        // Must come before the cast: converting a double that does not fit an int is undefined.
        // 2.5, NaN and 2e9 all end here with 1.
        if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e9) return 1;
        // Apply writes the whole page, so the other values must first be the stored ones;
        // otherwise replaying one keyword would reset the rest to their defaults.
        page->Load();
        *page->Value(keyword) = static_cast<int>(value);
        return page->Apply() ? 0 : 1;
    }
    return -1;
}

ZVEntityOptions::ZVEntityOptions()
    : ZVCommandOptions("Entity", {
                                     {{"Break", "UseActiveLevel", 1, 0, 1}, "MODBRKLEVEL", kBreakLevel},
                                     {{"Break", "Attributes", 0, 0, 1}, "MODBRKATTRIB", kBreakAttributes},
                                     // 3: the pieces go into no group.
                                     {{"Break", "GroupOption", 0, 0, 3}, "MODBRKGROUP", kBreakGroup},
                                     {{"CCP", "LevelGrouping", 0, 0, 1}, "MODCCPGROUP", kCcpGrouping},
                                     {{"CCP", "LevelParent", 1, 0, 1}, "MODCCPPARENT", kCcpParent},
                                 }) {}

ZVXFormOptions::ZVXFormOptions()
    : ZVCommandOptions("Transform", {
                                        {{"XForm", "UseActiveLevel", 1, 0, 1}, "XFLEVOPT", kLevel},
                                        {{"XForm", "CopyOption", 1, 0, 1}, "XFCPYOPT", kCopy},
                                        {{"XForm", "JoinOption", 1, 0, 1}, "XFJPTOPT", kJoinActive},
                                        {{"XForm", "ResolveAmbiguity", 0, 0, 1}, "XFJPTRUL", kResolveActive},
                                        {{"XForm", "JoinUseCopyOption", 1, 0, 1}, "XFJPTCPY", kJoinUseCopy},
                                        {{"XForm", "GroupOption", 0, 0, 2}, "XFGRPOPT", kGroup},
                                    }) {}

bool ZVXFormOptions::IsEnabled(int id) const {
    // Index of the XFJPTOPT row in the constructor's table; moving rows there means changing this
    // too.
    constexpr std::size_t kJoinOption = 2;  // its place in the table
    if (id == kResolveActive || id == kResolvePick)
        return values.size() > kJoinOption && values[kJoinOption] == 1;
    return true;
}

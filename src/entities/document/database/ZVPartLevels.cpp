/*
 * Turns level text into levels of a document, by number or by name, looking in a sheet when a
 * layout is given and in the model otherwise. Numbered text goes through StringToLevelList, which
 * splits it into entries and lets the database find or make each one; named levels are looked up
 * directly. Levels made here come from the document's store and must then be hung in a sheet or
 * the model by AddTopLevel. Without a document or database, the functions yield an empty list or
 * null.
 */
#include "entities/document/database/ZVPartLevels.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevelList.h"
#include "entities/structure/detail/ZVLevelTextParse.h"

using zv_level_text::LeadingLevelChars;
using zv_level_text::Trim;

namespace {

// A new level becomes a top level of the sheet, or of the model without one.
void AddTopLevel(ZVDatabase* db, ZVLayout* layout, ZVLevel* level) {
    if (layout)
        (void)layout->AddLevel(level);
    else
        (void)db->AddLevel(level);
}

}  // namespace

void StringToLevelList(ZVPartDoc* doc, const std::string& text, std::vector<ZVLevel*>& out, bool single,
                       bool create, ZVLayout* layout) {
    out.clear();
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return;
    std::vector<std::string> entries;
    StringToLevelNumbers(text, single, entries);
    for (const std::string& entry : entries) {
        // Entries that yield no level are skipped, so with `single` the result is the first level
        // obtained, not necessarily that of the first entry.
        if (ZVLevel* l = db->GetLevelByNumber(entry, layout, create)) {
            out.push_back(l);
            if (single) return;
        }
    }
}

void StringToLevelList(ZVPartDoc* doc, const std::string& text, std::vector<ZVLevel*>& out, bool single,
                       bool create) {
    StringToLevelList(doc, text, out, single, create, doc ? doc->GetActiveLayout() : nullptr);
}

ZVLevel* StringToLevel(ZVPartDoc* doc, const std::string& input, bool create) {
    const std::string text = Trim(input);
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (text.empty() || !db) return nullptr;
    const std::string n = LeadingLevelChars(text);
    // Text that starts as a number is settled here: if the number finds nothing the answer is
    // null, and the text is not tried as a name.
    if (!n.empty() && n[0] != '.') {
        std::vector<ZVLevel*> set;
        StringToLevelList(doc, n, set, true, create);
        return set.empty() ? nullptr : set.front();
    }
    ZVLayout* layout = doc->GetActiveLayout();
    if (ZVLevel* l = db->GetLevelByName(text.c_str(), layout)) return l;
    if (!create) return nullptr;
    auto* level = doc->GetGDoc().create<ZVLevel>(nullptr, text.c_str(), 1, true, true, true);
    AddTopLevel(db, layout, level);
    return level;
}

ZVLevel* GetImportLevel(ZVPartDoc* doc, const std::string& input, int number, ZVLayout* layout) {
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return nullptr;
    std::string name = Trim(input);
    ZVLevel* level = nullptr;
    const auto close = name.rfind(']');
    const auto open = name.rfind('[');
    if (!name.empty() && close == name.size() - 1 && open != std::string::npos && open + 1 < close) {
        // For "Walls [2.3]", '[' is at 6 and ']' at 10, so three characters from 7 give "2.3" and
        // the name becomes "Walls". Brackets holding anything but digits and dots stay part of the
        // name.
        const std::string inner = Trim(name.substr(open + 1, close - open - 1));
        if (!inner.empty() && inner[0] != '.' &&
            inner.find_first_not_of("0123456789.") == std::string::npos) {
            std::vector<ZVLevel*> set;
            StringToLevelList(doc, inner, set, true, true, layout);
            if (!set.empty()) {
                level = set.front();
                name = name.substr(0, open);
                // With "[2.3]" alone nothing precedes the bracket; npos + 1 wraps to 0, the name
                // stays empty and the level keeps its descriptor.
                name.erase(name.find_last_not_of(" \t") + 1);
            }
        }
    }
    if (!level) {
        level = layout ? layout->GetChildLevel(number) : db->GetChildLevel(number);
        if (!level) {
            level = doc->GetGDoc().create<ZVLevel>(nullptr, name.c_str(), number, true, true, true);
            AddTopLevel(db, layout, level);
            return level;
        }
    }
    if (level->entity_list_size() == 0 && level->level_list_size() == 0 && !name.empty())
        level->SetDescriptor(name.c_str());
    return level;
}

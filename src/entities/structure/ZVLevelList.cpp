#include "entities/structure/ZVLevelList.h"

#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <climits>

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string LeadingLevelChars(const std::string& s) {
    return s.substr(0, s.find_first_not_of("0123456789."));
}

// Leading decimal digits; none gives 0. Values past INT_MAX give -1 (refused by every caller).
long long LeadingNumber(const std::string& s) {
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > INT_MAX) return -1;
    }
    return v;
}

}  // namespace

bool name_discriminator::evaluate(const ZVLevel* level) const {
    return !text_.empty() && level && (level->GetDescriptor() == text_ || level->GetLevelNumberString() == text_);
}

bool level_displayed_discrim::evaluate(const ZVLevel* level) const {
    return level && (net_ ? level->IsDisplayed() : level->IsDisplayedFlagSet());
}

bool level_discriminator::evaluate(const ZVLevel* level) const {
    if (!level) return false;
    const std::string n = level->GetLevelNumberString();
    return !n.empty() && std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end();
}

void StringToLevelNumbers(const std::string& input, bool single, std::vector<std::string>& out) {
    out.clear();
    const std::string text = Trim(input);
    if (single) {
        if (!text.empty() && text[0] != '.') out.push_back(LeadingLevelChars(text));
        return;
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = Trim(text.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        const auto dash = item.find('-');
        if (dash == std::string::npos) {
            out.push_back(LeadingLevelChars(item));
            continue;
        }
        const std::string left = Trim(item.substr(0, dash));
        const std::string right = Trim(item.substr(dash + 1));
        if (right.find('-') != std::string::npos) continue;
        const auto dl = left.rfind('.'), dr = right.rfind('.');
        if (dl != dr) continue;
        const std::string prefix = dl == std::string::npos ? std::string() : left.substr(0, dl + 1);
        if (dl != std::string::npos && right.compare(0, dl + 1, prefix) != 0) continue;
        const long long from = LeadingNumber(left.substr(prefix.size()));
        const long long to = LeadingNumber(right.substr(prefix.size()));
        // A mistyped range must not create thousands of levels or overflow.
        if (from < 0 || to < 0 || from > to || to - from >= kMaxLevelRange) continue;
        for (long long v = from; v <= to; ++v) out.push_back(prefix + std::to_string(v));
    }
}

void StringToLevelList(ZVPartDoc* doc, const std::string& text, std::vector<ZVLevel*>& out, bool single,
                       bool create, ZVLayout* layout) {
    out.clear();
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return;
    std::vector<std::string> entries;
    StringToLevelNumbers(text, single, entries);
    for (const std::string& entry : entries) {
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
    if (!n.empty() && n[0] != '.') {
        std::vector<ZVLevel*> set;
        StringToLevelList(doc, n, set, true, create);
        return set.empty() ? nullptr : set.front();
    }
    if (ZVLevel* l = db->GetLevelByName(text.c_str(), doc->GetActiveLayout())) return l;
    if (!create) return nullptr;
    auto* level = doc->GetGDoc().create<ZVLevel>(nullptr, text.c_str(), 1, true, true, true);
    db->AddLevel(level);
    return level;
}

ZVLevel* GetImportLevel(ZVPartDoc* doc, const std::string& input, int number, ZVLayout* layout) {
    (void)layout;  // layouts come with the drawing subsystem: levels go to the model until then
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return nullptr;
    std::string name = Trim(input);
    ZVLevel* level = nullptr;
    const auto close = name.rfind(']');
    const auto open = name.rfind('[');
    if (!name.empty() && close == name.size() - 1 && open != std::string::npos && open + 1 < close) {
        const std::string inner = Trim(name.substr(open + 1, close - open - 1));
        if (!inner.empty() && inner[0] != '.' && inner.find_first_not_of("0123456789.") == std::string::npos) {
            std::vector<ZVLevel*> set;
            StringToLevelList(doc, inner, set, true, true);
            if (!set.empty()) {
                level = set.front();
                name = name.substr(0, open);
                name.erase(name.find_last_not_of(" \t") + 1);
            }
        }
    }
    if (!level) {
        level = db->GetChildLevel(number);
        if (!level) {
            level = doc->GetGDoc().create<ZVLevel>(nullptr, name.c_str(), number, true, true, true);
            db->AddLevel(level);
            return level;
        }
    }
    if (level->entity_list_size() == 0 && level->level_list_size() == 0 && !name.empty())
        level->SetDescriptor(name.c_str());
    return level;
}

std::vector<ZVLevel*> QueryDisplayedLevels(const std::vector<ZVLevel*>& levels) {
    std::vector<ZVLevel*> out;
    for (ZVLevel* l : levels)
        if (l && l->IsDisplayedFlagSet()) out.push_back(l);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (ZVLevel* c : out[i]->level_list())
            if (c->IsDisplayedFlagSet()) out.push_back(c);
    return out;
}

/*
 * Finds levels by number, dotted path, name or discriminator, and makes missing ones on request.
 * GetLevelByNumber goes down the tree one piece of the path at a time and hangs each level it
 * creates under the parent level, the sheet or the database. FindLevel and FindLevels search the
 * whole tree breadth first instead.
 */
#include "entities/document/database/ZVDatabase.h"

#include "entities/structure/ZVLevel.h"
#include "entities/structure/ZVLevelList.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <algorithm>

// A lookup given a sheet works on the sheet's own level tree, else on the model's.

ZVLevel* ZVDatabase::GetChildLevel(int number) const {
    if (number < 1) return nullptr;
    std::vector<ZVLevel*> sorted = levels_.elements();
    std::stable_sort(sorted.begin(), sorted.end(), [](const ZVLevel* a, const ZVLevel* b) { return LevelComparator(a, b) < 0; });
    for (ZVLevel* l : sorted) {
        if (l->GetLevelNumber() == number) return l;
        // Stopping here relies on the sort putting numbers in ascending order with unnumbered
        // levels (0) last, so that no match can follow.
        if (l->GetLevelNumber() == 0 || l->GetLevelNumber() > number) return nullptr;
    }
    return nullptr;
}

namespace {
constexpr long long kMaxLevelNumber = 999999999;
}  // namespace

ZVLevel* ZVDatabase::GetLevelByNumber(const std::string& text, ZVLayout* layout, bool create) {
    if (text.empty()) return nullptr;
    // Levels are made only in a sheet of this part: this store's level in another part's sheet
    // would be lost with it.
    if (layout && !layouts_.contains(layout)) create = false;
    ZVLevel* current = nullptr;
    bool any = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        // For "2.15" the pieces are 2 and 1 * 10 + 5 = 15, which leads to child 15 of top level 2.
        std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        const std::string piece = text.substr(start, dot - start);
        start = dot + 1;
        // Empty pieces are passed over, so "1..2" reads as "1.2"; a text of dots alone leaves any
        // false and gives null.
        if (piece.empty()) continue;
        long long value = 0;
        // Reading stops at the first non-digit: "12a" counts as 12, while "a12" stays 0 and is
        // refused below.
        for (char c : piece) {
            if (c < '0' || c > '9') break;
            value = value * 10 + (c - '0');
            if (value > kMaxLevelNumber) return nullptr;  // level numbers run from 1 to 999,999,999
        }
        if (value < 1) return nullptr;
        const int n = static_cast<int>(value);
        ZVLevel* next = current  ? current->GetChildLevel(n)
                        : layout ? layout->GetChildLevel(n)
                                 : GetChildLevel(n);
        if (!next) {
            if (!create || !molecule()) return nullptr;
            next = molecule()->create<ZVLevel>(nullptr, ZVWinApp::LoadString(221).c_str(), n, true, true, true);
            if (current)
                current->AddLevel(next);
            else if (layout)
                layout->AddLevel(next);
            else
                AddLevel(next);
        }
        current = next;
        any = true;
    }
    return any ? current : nullptr;
}

ZVLevel* ZVDatabase::GetLevelByName(const char* name, ZVLayout* layout) const {
    return FindLevel(name_discriminator(name ? name : ""), layout);
}

ZVLevel* ZVDatabase::FindLevel(const ZVLevelDiscrim& discrim, ZVLayout* layout) const {
    std::vector<ZVLevel*> work = layout ? layout->GetLevels() : levels_.elements();
    // The loop goes by index because push_back may move the vector's storage and invalidate
    // iterators. Children join at the back, so of several matches the one nearest the top is
    // returned.
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (discrim.evaluate(work[i])) return work[i];
        for (ZVLevel* c : work[i]->level_list()) work.push_back(c);
    }
    return nullptr;
}

std::vector<ZVLevel*> ZVDatabase::FindLevels(const ZVLevelDiscrim& discrim, ZVLayout* layout) const {
    std::vector<ZVLevel*> work = layout ? layout->GetLevels() : levels_.elements();
    for (std::size_t i = 0; i < work.size(); ++i)
        for (ZVLevel* c : work[i]->level_list()) work.push_back(c);
    std::vector<ZVLevel*> out;
    for (ZVLevel* l : work)
        if (discrim.evaluate(l)) out.push_back(l);
    return out;
}

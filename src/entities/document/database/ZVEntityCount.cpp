#include "entities/document/database/ZVEntityCount.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"

#include <vector>

namespace {

void Count(const ZVEntity* e, ZVEntityCounts& counts) {
    const int type = e->GetMaskType();
    if (type >= 0 && type < static_cast<int>(counts.size())) ++counts[static_cast<std::size_t>(type)];
}

// Every level below (and including) the given ones, each entity counted once. Collections are
// counted but not opened: their members are part of them for the user.
void CountBelow(const std::vector<ZVLevel*>& levels, ZVEntityCounts& counts) {
    std::vector<ZVLevel*> work = levels;
    for (std::size_t i = 0; i < work.size(); ++i) {
        for (const ZVEntity* e : work[i]->entities()) Count(e, counts);
        for (ZVLevel* c : work[i]->level_list()) work.push_back(c);
    }
}

}  // namespace

ZVEntityCountPair CountLevelEntities(const ZVLevel* level) {
    ZVEntityCountPair out;
    if (!level) return out;
    for (const ZVEntity* e : level->entities()) Count(e, out.first);
    CountBelow({const_cast<ZVLevel*>(level)}, out.second);
    return out;
}

ZVEntityCountPair CountPartEntities(ZVPartDoc* doc) {
    ZVEntityCountPair out;
    ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return out;
    CountBelow(db->level_list().elements(), out.second);
    if (const ZVLevel* active = db->GetActiveLevel())
        for (const ZVEntity* e : active->entities()) Count(e, out.first);
    return out;
}

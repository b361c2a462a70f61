// ZVEntity: from a pick of the display back to the entity it shows.
#include "entities/ZVEntity.h"

#include "platform/graphics/ZVGPick.h"

#include <vector>

// User keys carry the display variant in their lowest bit: even for the part's own display, odd for
// its display through a part reference. Keys of nameless segments are negative and name nothing.
int ZVEntity::ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, bool, ZVPartDoc*) {
    entity = zv_ptr<ZVEntity>();
    std::vector<long> keys;
    keys.push_back(static_cast<long>(hit.geometry));
    for (auto it = hit.path.rbegin(); it != hit.path.rend(); ++it) keys.push_back(static_cast<long>(*it));
    for (const long key : keys)
        if (key > 0 && key % 2 == 1) return 33;
    for (const long key : keys) {
        if (key <= 0) continue;
        ZVBase* object = ConvertHoopsKey(key);
        ZVEntity* e = object ? object->GetEntityPtr() : nullptr;
        if (!e) return 33;
        entity = zv_ptr<ZVEntity>(e, 2);
        return 0;
    }
    return 33;
}

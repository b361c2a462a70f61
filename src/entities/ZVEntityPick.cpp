// ZVEntity: from a pick of the display back to the entity it shows.
#include "entities/ZVEntity.h"

#include "entities/ZVDrawInst.h"
#include "entities/ZVIndirectEntRef.h"
#include "entities/ZVPartDoc.h"
#include "entities/ZVPartRef.h"
#include "entities/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGPick.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The value of a user index nearest to the pick along its path (innermost segment first), as the
// attribute would be inherited; nothing when no segment on the path sets it.
std::optional<long long> UserIndexAlongPath(const ZVGPickHit& hit, int index) {
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    for (auto it = hit.path.rbegin(); it != hit.path.rend(); ++it) {
        if (db.KindOf(*it) != ZVGKeyKind::Segment || db.OpenSegmentByKey(*it) == kZVGFailed) continue;
        const std::optional<ZVGUserValue> value = db.ShowUserIndex(index);
        db.CloseSegment();
        if (value) return value->AsInt();
    }
    return std::nullopt;
}

// A pick inside the display of another part, as a reference to the picked entity: the first
// entity met from the inside is the one picked, part references of other documents on the way
// (nested references) put their IDs in front of its ID, and the document's own part reference
// heads the reference. Other entities met are the containers in between.
int ConvertReferencePick(const std::vector<long>& keys, zv_ptr<ZVEntity>& entity, ZVPartDoc* doc) {
    if (!doc) return 33;
    std::vector<std::uint32_t> ids;
    for (const long key : keys) {
        if (key <= 0) continue;
        ZVBase* object = ZVBase::ConvertHoopsKey(key);
        ZVEntity* e = object ? object->GetEntityPtr() : nullptr;
        if (!e) continue;
        if (ids.empty()) {
            ids.push_back(e->GetID());
            continue;
        }
        ZVPartRef* partRef = ZVPartRef::downcast(e);
        if (!partRef) continue;
        if (partRef->GetDocument() != doc) {
            ids.insert(ids.begin(), partRef->GetID());
            continue;
        }
        entity = zv_ptr<ZVEntity>(doc->GetGDoc().create<ZVIndirectEntRef>(nullptr, partRef, ids), 2);
        return 0;
    }
    return 33;
}

}  // namespace

int ZVEntity::ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, bool asReference,
                                    ZVPartDoc* doc) {
    ZVDrawInst* inst = nullptr;
    return ConvertHoopsSelection(hit, entity, inst, asReference, doc);
}

// User keys carry the display variant in their lowest bit: even for the part's own display, odd for
// its display through a part reference, which the plain pick passes over to the part reference
// itself. Keys of nameless segments are negative and name nothing.
int ZVEntity::ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                    bool asReference, ZVPartDoc* doc) {
    entity = zv_ptr<ZVEntity>();
    inst = nullptr;
    std::vector<long> keys;
    keys.push_back(static_cast<long>(hit.geometry));
    for (auto it = hit.path.rbegin(); it != hit.path.rend(); ++it) keys.push_back(static_cast<long>(*it));
    bool hiddenLine = false;
    if (doc && doc->InLayoutMode()) {
        if (const auto user = UserIndexAlongPath(hit, 26)) inst = ZVDrawInst::FromUserKey(static_cast<long>(*user));
        hiddenLine = inst && UserIndexAlongPath(hit, 27).value_or(0) != 0;
    }
    if (asReference && UserIndexAlongPath(hit, 28).value_or(0) == 1) return ConvertReferencePick(keys, entity, doc);
    if (hiddenLine) {
        ZVEntity* e = inst->ConvertHiddenLineKey(static_cast<long>(hit.geometry));
        if (!e) return 33;
        entity = zv_ptr<ZVEntity>(e, 2);
        return 0;
    }
    for (const long key : keys) {
        // What an instance drew is its own graphics, named through the instance's display map.
        if (const ZVEntity* drawn = inst ? inst->DisplayedEntity(key) : nullptr) {
            entity = zv_ptr<ZVEntity>(const_cast<ZVEntity*>(drawn), 2);
            return 0;
        }
        if (key <= 0 || key % 2 == 1) continue;
        ZVBase* object = ConvertHoopsKey(key);
        ZVEntity* e = object ? object->GetEntityPtr() : nullptr;
        if (!e) return 33;
        entity = zv_ptr<ZVEntity>(e, 2);
        return 0;
    }
    return 33;
}

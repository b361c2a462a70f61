#include "entities/document/ZVDatabase.h"

#include "entities/object/ZVEntity.h"

void ZVDatabase::add_entity(ZVEntity* entity) {
    if (!entity) return;
    const unsigned long id = entity->GetID();
    if (id == 0) {
        entity->SetID(static_cast<std::uint32_t>(GetNewID()));
    } else {
        auto it = idTable_.find(id);
        if (!it.at_end()) {
            ZVEntity* holder = it.second();
            if (holder == entity) return;
            // Another entity (a ghost too) holds the ID. An entry whose entity is gone for good
            // takes the newcomer under the same ID: the table reuses such a node.
            if (holder) entity->ReplaceID(static_cast<std::uint32_t>(GetNewID()));
        }
    }
    idTable_.insert(entity);
}

// IDs are 32-bit and never 0: past the top of the range the search starts again from the lowest
// free ID instead of wrapping to 0.
unsigned long ZVDatabase::GetNewID() const {
    constexpr unsigned long kTop = 0xFFFFFFFFul;
    if (minimumID_ != 0) {
        const unsigned long h = idTable_.highest_id();
        if (minimumID_ < h) minimumID_ = h;
        if (minimumID_ < kTop) return ++minimumID_;
        minimumID_ = 0;
        idCursor_ = idTable_.end();
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (idCursor_.at_end()) {
            idCursor_ = idTable_.begin();
            if (idCursor_.at_end()) return 1;
            if (idCursor_.first() > 1) {
                idCursor_ = idTable_.end();
                return 1;
            }
        }
        for (;;) {
            const unsigned long c = idCursor_.first() + 1;
            if (c > kTop) break;  // the top of the range: search again from the lowest ID
            auto next = idCursor_;
            ++next;
            if (next.at_end() || c < next.first()) return c;
            idCursor_ = next;
        }
        idCursor_ = idTable_.end();
    }
    return 0;  // every ID is taken
}

bool ZVDatabase::contains_entity(const ZVEntity* entity) const {
    if (!entity || entity->GetID() == 0) return false;
    auto it = idTable_.find(entity->GetID());
    return !it.at_end() && it.second() == entity;
}

ZVEntity* ZVDatabase::entity_lookup(unsigned long id) const {
    auto it = idTable_.find(id);
    if (it.at_end()) return nullptr;
    ZVEntity* e = it.second();
    return e && !e->is_ghost() ? e : nullptr;
}

ZVEntity* ZVDatabase::GetNextEntity(const ZVEntity* after) const {
    auto it = idTable_.begin();
    if (after) {
        it = idTable_.find(after->GetID());
        ++it;
    }
    while (!it.at_end() && (!it.second() || it.second()->is_ghost())) ++it;
    return it.second();
}

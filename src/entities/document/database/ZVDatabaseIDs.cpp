#include "entities/document/database/ZVDatabase.h"

#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"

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
            if (holder) {
                entity->ReplaceID(static_cast<std::uint32_t>(GetNewID()));
                if (entity->GetID() != id) ++renumbered_;
            }
        }
    }
    idTable_.insert(entity);
}

void ZVDatabase::index_unlisted_entities(ZVDocumentContext* doc) {
    const ZVStore* store = molecule();
    if (!store || !doc) return;
    // An entity without an ID never joined the part (the plane of a construction plane); one
    // with an ID did, and keeps it.
    auto numbered = [](GAtom* a) {
        ZVEntity* e = ZVEntity::downcast(a);
        return e && e->GetID() != 0 ? e : nullptr;
    };
    const std::vector<GAtom*> atoms = store->live_atoms();
    std::size_t entities = 0;
    for (GAtom* a : atoms)
        if (numbered(a)) ++entities;
    // Each entry of a table just built holds a distinct live entity: equal counts mean none is missing.
    if (entities == idTable_.size()) return;
    for (GAtom* a : atoms)
        if (ZVEntity* e = numbered(a); e && !contains_entity(e)) e->OnAddToDocument(doc);
}

// The search for new IDs moves on from a cursor below which every ID is held; a freed ID below
// it puts the cursor back before it (the entry stays, for the next entity to take over).
void ZVDatabase::release_id(const ZVEntity* entity) {
    if (!entity || idCursor_.at_end() || entity->GetID() > idCursor_.first()) return;
    auto it = idTable_.find(entity->GetID());
    if (it.at_end() || it.second() != entity) return;
    --it;
    idCursor_ = it;  // the end when nothing lies below: the search starts from the lowest ID
}

// IDs are 32-bit and never 0: past the top of the range the search starts again from the lowest
// free ID instead of wrapping to 0. An entry whose entity is gone for good (made in a rejected
// transaction, or deleted beyond undo) is free: its ID is given again and the next entity takes
// over its node, so that previews neither use up IDs nor grow the table.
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
            if (idCursor_.first() > 1 || !idCursor_.second()) {
                idCursor_ = idTable_.end();
                return 1;
            }
        }
        for (;;) {
            const unsigned long c = idCursor_.first() + 1;
            if (c > kTop) break;  // the top of the range: search again from the lowest ID
            auto next = idCursor_;
            ++next;
            if (next.at_end() || c < next.first() || !next.second()) return c;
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
    return static_cast<ZVEntity*>(idTable_.lookup(id));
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

/*
 * Looks up entities by ID in the part a reference shows, with a separate result code for each way
 * a lookup fails.
 */
#include "entities/ZVPartRef.h"

#include "entities/ZVDatabase.h"
#include "entities/ZVLevel.h"
#include "entities/ZVPartDoc.h"

const ZVPartRef::GType ZVPartRef::Type;

std::unique_ptr<GAtom> ZVPartRef::GType::construct() const { return std::make_unique<ZVPartRef>(); }

ZVPartRef* ZVPartRef::downcast(GAtom* atom) { return zv_downcast<ZVPartRef>(atom); }

int ZVPartRef::GetRefEnt(unsigned long id, ZVEntity*& out) const {
    out = nullptr;
    // Tested first, so a refusing reference answers Refused even when it has no part.
    if (refuses_) return Refused;
    ZVDatabase* db = part_ ? part_->GetDatabase() : nullptr;
    if (!db) return NotLoaded;
    out = db->entity_lookup(id);
    return out ? Found : NoSuchEntity;
}

void ZVPartRef::GetNetHighlightedAttrib(ZVBasicAttrib&, ZVBasicAttrib&) const {}

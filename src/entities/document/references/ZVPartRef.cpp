#include "entities/document/references/ZVPartRef.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/ZVStore.h"

int ZVPartRef::GetRefEnt(unsigned long id, ZVEntity*& out) const {
    out = nullptr;
    if (suppressed_) return Refused;
    // A lookup through a reference that is not loaded yet loads it (which may ask the user).
    if (!part_) (void)const_cast<ZVPartRef*>(this)->LoadRefPart(false);
    ZVDatabase* db = part_ ? part_->GetDatabase() : nullptr;
    if (!db) return NotLoaded;
    // The cache holds store handles: an entity deleted since it was cached is looked up afresh.
    const std::uint32_t key = static_cast<std::uint32_t>(id);
    if (const auto hit = cache_.find(key); hit != cache_.end() && db->molecule()) {
        if (auto* cached = dynamic_cast<ZVEntity*>(db->molecule()->live_atom(hit->second))) {
            out = cached;
            return Found;
        }
        cache_.erase(hit);
    }
    out = db->entity_lookup(id);
    if (!out) return NoSuchEntity;
    cache_.emplace(key, out->serial());
    return Found;
}

void ZVPartRef::GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted) const {
    // From the reference outwards, so that what an entity further out overrides or highlights wins.
    for (const ZVEntity* e = this; e; e = e->GetParentEntity()) {
        const ZVAttrib& a = e->GetAttrib();
        if ((a.GetColorFlags() & ZVAttrib::kLock) != 0) normal.colour = a.GetColor();
        if ((a.GetStyleFlags() & ZVAttrib::kLock) != 0) normal.style = a.GetStyle();
        if ((a.GetWidthFlags() & ZVAttrib::kLock) != 0) normal.width = a.GetWidth();
        if ((a.GetPenFlags() & ZVAttrib::kLock) != 0) normal.pen = a.GetPen();
        if (e->IsHighlighted()) {
            highlighted.colour = e->GetCurrentHighlightColor();
            if (const unsigned char w = e->GetCurrentHighlightWidth(); w != 0) highlighted.width = w;
        }
    }
}

ZVMatrix ZVPartRef::PlacementMatrix() const {
    // The referenced part's points are scaled into this part's units and, when exploded, moved by
    // the exploded offset along the reference's own axes.
    const ZVCoord offset = exploded_ ? explodedOffset_ : ZVCoord(0, 0, 0);
    ZVMatrix m;
    m.SetScale(GetScale());
    if (offset != ZVCoord(0, 0, 0)) m.Translate(offset);
    return m;
}

void ZVPartRef::ToWorld(ZVCoord& p) const {
    PlacementMatrix().Multiply(p);
    ZVEntity::ToWorld(p);
}

void ZVPartRef::ToWorld(ZVMatrix& m) const {
    m *= PlacementMatrix();
    ZVEntity::ToWorld(m);
}

void ZVPartRef::FromWorld(ZVCoord& p) const {
    ZVEntity::FromWorld(p);
    PlacementMatrix().Divide(p);
}

void ZVPartRef::FromWorld(ZVMatrix& m) const {
    ZVMatrix toWorld;
    ToWorld(toWorld);
    toWorld.Invert();
    m *= toWorld;
}

/*
 * Looks up entities by ID in the part a reference shows, and converts points and matrices between
 * that part and the world. On the way out the base point and scale apply first and the entity's
 * own placement second; the way in undoes them in reverse order. The two directions must be
 * changed together.
 */
#include "entities/document/ZVPartRef.h"

#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"

int ZVPartRef::GetRefEnt(unsigned long id, ZVEntity*& out) const {
    out = nullptr;
    if (refuses_) return Refused;
    ZVDatabase* db = part_ ? part_->GetDatabase() : nullptr;
    if (!db) return NotLoaded;
    out = db->entity_lookup(id);
    return out ? Found : NoSuchEntity;
}

void ZVPartRef::GetNetHighlightedAttrib(ZVBasicAttrib&, ZVBasicAttrib&) const {}

ZVMatrix ZVPartRef::PlacementMatrix() const {
    ZVMatrix m;
    if (scale_ == 1.0 && basePoint_ == ZVCoord(0, 0, 0)) return m;
    // Points are row vectors, with the offset in the last row. Base point (10, 0, 0) and scale 2
    // take x = 12 to 12 * 2 - 20 = 4.
    const double v[4][4] = {{scale_, 0, 0, 0},
                            {0, scale_, 0, 0},
                            {0, 0, scale_, 0},
                            {-basePoint_.x() * scale_, -basePoint_.y() * scale_, -basePoint_.z() * scale_, 1}};
    m = v;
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
    // Inverting the full outward matrix keeps this form in agreement with ToWorld.
    ZVMatrix toWorld;
    ToWorld(toWorld);
    toWorld.Invert();
    m *= toWorld;
}

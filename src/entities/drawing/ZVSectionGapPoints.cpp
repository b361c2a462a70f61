/*
 * Builds, copies and streams the end point and match records. An end point refers to its entity,
 * solid and plane through pointers that its getters downcast to the real class. Making a match
 * flags both of its end points as matched, so the flag lives in the points rather than in the
 * match.
 */
#include "entities/drawing/ZVSectionGapPoints.h"

#include "entities/drawing/ZVSectionView.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVSolid.h"
#include "platform/objstore/g_stream.h"

CEndPoint::CEndPoint(ZVEntity* entity, const ZVCoord& point, ZVSolid* solid, ZVSectionViewPlane* plane)
    : entity_(entity, kPtrStandard), point_(point), solid_(solid, kPtrStandard) {
    // plane_ is declared as a GAtom pointer, so the plane goes in raw and GetPlane restores its
    // type.
    plane_.set_raw(plane);
}

CEndPoint::CEndPoint(const CEndPoint& other)
    : zv_stored(other), entity_(other.entity_), point_(other.point_), solid_(other.solid_),
      matched_(other.matched_) {
    plane_.set_raw(other.plane_.get());
}

void CEndPoint::stream(g_stream& s) {
    GAtom::stream(s);
    s << entity_;
    point_.stream(s);
    s << solid_;
    s.pointer(plane_, &ZVSectionViewPlane::Type);
    s << matched_;
}

ZVEntity* CEndPoint::GetEntity() const {
    return ZVEntity::downcast(entity_.CastToGAtom());
}

ZVSolid* CEndPoint::GetSolid() const {
    return ZVSolid::downcast(solid_.CastToGAtom());
}

ZVSectionViewPlane* CEndPoint::GetPlane() const {
    return ZVSectionViewPlane::downcast(plane_.get());
}

CMatch::CMatch(double distance, CEndPoint* first, CEndPoint* second) : distance_(distance) {
    first_.set_raw(first);
    second_.set_raw(second);
    if (first) first->SetMatched(true);
    if (second) second->SetMatched(true);
}

// The copy refers to the same two end points and leaves their matched flags as they are.
CMatch::CMatch(const CMatch& other) : zv_stored(other), distance_(other.distance_) {
    first_.set_raw(other.first_.get());
    second_.set_raw(other.second_.get());
}

void CMatch::stream(g_stream& s) {
    GAtom::stream(s);
    s << distance_;
    s.pointer(first_, &CEndPoint::Type);
    s.pointer(second_, &CEndPoint::Type);
}

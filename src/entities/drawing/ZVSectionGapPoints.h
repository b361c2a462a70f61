#pragma once
// The working records of hatch-border gap closing in a section view: the loose end points of the
// entities that border a cut face, and the pairs of them that a short joining line closes. They
// exist only while one cut runs and are never written; a file that holds them all the same reads
// without them.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/zv_stored.h"

class ZVEntity;
class ZVSectionViewPlane;
class ZVSolid;

class CEndPoint : public zv_stored<CEndPoint, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "CEndPoint", "EP", 1, false, true};

    CEndPoint() = default;
    // `solid` is the solid whose cut face `entity` borders (null when there is none), `plane` the
    // plane in whose maps the entity is filed; `point` is in world coordinates.
    CEndPoint(ZVEntity* entity, const ZVCoord& point, ZVSolid* solid, ZVSectionViewPlane* plane);
    CEndPoint(const CEndPoint& other);

    // The entity, the point, the solid, the plane and the matched flag.
    void stream(g_stream& s) override;

    ZVEntity* GetEntity() const;
    const ZVCoord& GetPoint() const { return point_; }
    ZVSolid* GetSolid() const;
    ZVSectionViewPlane* GetPlane() const;
    bool IsMatched() const { return matched_; }
    void SetMatched(bool on) { matched_ = on; }

private:
    zv_ptr_base entity_{kPtrStandard};
    ZVCoord point_;
    zv_ptr_base solid_{kPtrStandard};
    g_ptr<GAtom> plane_{kPtrStandard};
    bool matched_ = false;
};

// Two end points to be joined, and how far apart they are. Making a match marks both as matched.
class CMatch : public zv_stored<CMatch, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "CMatch", "MA", 1, false, true};

    CMatch() = default;
    CMatch(double distance, CEndPoint* first, CEndPoint* second);
    CMatch(const CMatch& other);

    // The distance, then the two end points.
    void stream(g_stream& s) override;

    double GetDistance() const { return distance_; }
    CEndPoint* GetFirst() const { return CEndPoint::downcast(first_.get()); }
    CEndPoint* GetSecond() const { return CEndPoint::downcast(second_.get()); }

private:
    double distance_ = 0;
    g_ptr<GAtom> first_{kPtrStandard};
    g_ptr<GAtom> second_{kPtrStandard};
};

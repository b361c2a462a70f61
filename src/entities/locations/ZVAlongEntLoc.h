#pragma once
// A point a distance along an entity, from its start or from its end, in length
// units or as a fraction of the length.
// Recomputed whenever the entity changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVEntity;

class ZVAlongEntLoc : public zv_stored<ZVAlongEntLoc, ZVLinkedLoc<ZVEntity>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVAlongEntLoc", "AL", 1};

    ZVAlongEntLoc();
    // Computes the point at once.
    ZVAlongEntLoc(const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance, ZVBase* owner);
    // Keep the given point until the first update.
    ZVAlongEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance, ZVBase* owner);
    ZVAlongEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, double distance, bool first, bool absolute, ZVDrawInst* instance,
        ZVBase* owner);
    ZVAlongEntLoc(const ZVAlongEntLoc& other) = default;
    ZVAlongEntLoc& operator=(const ZVAlongEntLoc& other) = default;

    void stream(g_stream& s) override;

    const zv_ptr<ZVEntity>& GetEntity() const { return link_; }
    zv_ptr<ZVEntity>& GetEntity() { return link_; }
    void SetEntity(const zv_ptr<ZVEntity>& entity) { SetLink(entity); }
    double GetDistance() const { return distance_; }
    bool IsFirst() const { return first_; }
    bool IsAbsolute() const { return absolute_; }

private:
    void AddValueRows(ZVDoctorNode* node, int row) const override;
    bool Compute(const ZVEntity& entity, ZVCoord& p) const override;

    double distance_ = 0.0;
    bool first_ = true;
    bool absolute_ = true;
};

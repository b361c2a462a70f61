#pragma once
// The start or the end of one segment of an entity.
// Recomputed whenever the entity changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVEntity;

class ZVEndEntLoc : public zv_stored<ZVEndEntLoc, ZVLinkedLoc<ZVEntity>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEndEntLoc", "EL", 1};

    ZVEndEntLoc();
    // Computes the point at once.
    ZVEndEntLoc(const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner);
    // Keep the given point until the first update.
    ZVEndEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner);
    ZVEndEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance,
        ZVBase* owner);
    ZVEndEntLoc(const ZVEndEntLoc& other) = default;
    ZVEndEntLoc& operator=(const ZVEndEntLoc& other) = default;

    void stream(g_stream& s) override;

    const zv_ptr<ZVEntity>& GetEntity() const { return link_; }
    zv_ptr<ZVEntity>& GetEntity() { return link_; }
    void SetEntity(const zv_ptr<ZVEntity>& entity) { SetLink(entity); }
    bool IsFirstPoint() const { return first_; }
    int GetSegment() const { return segment_; }

private:
    void AddValueRows(ZVDoctorNode* node, int row) const override;
    bool Compute(const ZVEntity& entity, ZVCoord& p) const override;

    bool first_ = true;
    std::int32_t segment_ = 1;
};

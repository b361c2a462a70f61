#pragma once
// The middle of an entity, or of one segment of a curve of several.
// Recomputed whenever the entity changes (see ZVLocation for the shared rules).
#include "entities/locations/ZVLinkedLoc.h"

#include <cstdint>

class ZVEntity;

class ZVMidpointLoc : public zv_stored<ZVMidpointLoc, ZVLinkedLoc<ZVEntity>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVMidpointLoc", "ML", 1};

    ZVMidpointLoc();
    // Computes the point at once.
    ZVMidpointLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner, int segment);
    // Keep the given point until the first update; segment 1.
    ZVMidpointLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner);
    ZVMidpointLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance,
        ZVBase* owner);
    ZVMidpointLoc(const ZVMidpointLoc& other) = default;
    ZVMidpointLoc& operator=(const ZVMidpointLoc& other) = default;

    void stream(g_stream& s) override;

    const zv_ptr<ZVEntity>& GetEntity() const { return link_; }
    zv_ptr<ZVEntity>& GetEntity() { return link_; }
    void SetEntity(const zv_ptr<ZVEntity>& entity) { SetLink(entity); }
    int GetSegment() const { return segment_; }

private:
    void AddValueRows(ZVDoctorNode* node, int row) const override;
    bool Compute(const ZVEntity& entity, ZVCoord& p) const override;

    std::int32_t segment_ = 1;
};

#pragma once
// The middle of an entity, or of one segment of a curve of several.
// Recomputed whenever the entity changes (see ZVLocation for the shared rules).
#include "entities/ZVLocation.h"

#include <cstdint>

class ZVEntity;

class ZVMidpointLoc : public ZVLocation {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVMidpointLoc", "ML", &ZVLocation::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVMidpointLoc();
    // Computes the point at once.
    ZVMidpointLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner, int segment);
    // Keeps the given point until the first update; segment 1.
    ZVMidpointLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner);
    ZVMidpointLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance,
        ZVBase* owner);
    ZVMidpointLoc(const ZVMidpointLoc& other) = default;
    ZVMidpointLoc& operator=(const ZVMidpointLoc& other) = default;

    static ZVMidpointLoc* downcast(GAtom* atom);
    static const ZVMidpointLoc* downcast(const GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVPartDoc* doc) override;
    Result GetStatus() const override;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }
    zv_ptr<ZVEntity>& GetEntity() { return entity_; }
    int GetSegment() const { return segment_; }
    void SetEntity(const zv_ptr<ZVEntity>& entity);

private:
    zv_ptr<ZVEntity> entity_{std::uint8_t{6}};
    std::int32_t segment_ = 1;
};

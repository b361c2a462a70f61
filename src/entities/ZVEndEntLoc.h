#pragma once
// The start or the end of one segment of an entity.
// Recomputed whenever the entity changes (see ZVLocation for the shared rules).
#include "entities/ZVLocation.h"

#include <cstdint>

class ZVEntity;

class ZVEndEntLoc : public ZVLocation {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVEndEntLoc", "EL", &ZVLocation::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVEndEntLoc();
    // Computes the point at once.
    ZVEndEntLoc(const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner);
    // Keeps the given point until the first update.
    ZVEndEntLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance, ZVBase* owner);
    ZVEndEntLoc(const ZVCoord& point, const ZVCoord& offset, const zv_ptr<ZVEntity>& entity, bool first, int segment, ZVDrawInst* instance,
        ZVBase* owner);
    ZVEndEntLoc(const ZVEndEntLoc& other) = default;
    ZVEndEntLoc& operator=(const ZVEndEntLoc& other) = default;

    static ZVEndEntLoc* downcast(GAtom* atom);
    static const ZVEndEntLoc* downcast(const GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVPartDoc* doc) override;
    Result GetStatus() const override;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }
    zv_ptr<ZVEntity>& GetEntity() { return entity_; }
    bool IsFirstPoint() const { return first_; }
    int GetSegment() const { return segment_; }
    void SetEntity(const zv_ptr<ZVEntity>& entity);

private:
    zv_ptr<ZVEntity> entity_{std::uint8_t{6}};
    bool first_ = true;
    std::int32_t segment_ = 1;
};

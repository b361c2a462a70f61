#pragma once
// A point given on an entity that is not recomputed: the owner reads the entity itself, and an
// update from the entity only clears the suppressed flag and passes on to the owner.
#include "entities/locations/ZVLocation.h"

class ZVEntityLoc : public ZVLocation {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVEntityLoc", "ENL", &ZVLocation::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVEntityLoc();
    // The point stays at zero.
    ZVEntityLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner);
    ZVEntityLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner);
    ZVEntityLoc(const ZVEntityLoc& other) = default;
    ZVEntityLoc& operator=(const ZVEntityLoc& other) = default;

    static ZVEntityLoc* downcast(GAtom* atom);
    static const ZVEntityLoc* downcast(const GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;
    void initialize() override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    Result GetStatus() const override;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }
    zv_ptr<ZVEntity>& GetEntity() { return entity_; }
    void SetEntity(const zv_ptr<ZVEntity>& entity);
    void ReplaceEntities(const zv_ptr_map_base& map) override;

private:
    void AddKindRows(ZVDoctorNode* node, int row) const override;

    zv_ptr<ZVEntity> entity_{std::uint8_t{6}};
};

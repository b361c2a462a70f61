#pragma once
// A point given on an entity that is not recomputed: the owner reads the entity itself, and an
// update from the entity only clears the suppressed flag and passes on to the owner.
#include "entities/locations/ZVLocation.h"

class ZVEntityLoc : public zv_stored<ZVEntityLoc, ZVLocation> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEntityLoc", "ENL", 1};

    ZVEntityLoc();
    // The point stays at zero.
    ZVEntityLoc(const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner);
    ZVEntityLoc(const ZVCoord& point, const zv_ptr<ZVEntity>& entity, ZVDrawInst* instance, ZVBase* owner);
    ZVEntityLoc(const ZVEntityLoc& other) = default;
    ZVEntityLoc& operator=(const ZVEntityLoc& other) = default;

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

    zv_ptr<ZVEntity> entity_{kPtrDependency};
};

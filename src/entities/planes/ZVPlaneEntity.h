#pragma once
// An entity's own XY plane moved along its Z axis by an offset.
// Generated again whenever what defines it changes; it keeps its last matrix when that fails and
// is never transformed by itself.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include <cstdint>

class ZVStore;

class ZVPlaneEntity : public zv_stored<ZVPlaneEntity, ZVPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlaneEntity", "ENP", 1};

    ZVPlaneEntity();  // for the reader
    // 0 with the plane made in `store`; 29 and nothing made when what
    // is given does not define a plane.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, double scale, double offset, ZVPlaneEntity*& made);
    ZVPlaneEntity(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, double scale, double offset);
    ZVPlaneEntity(const ZVPlaneEntity& other) = default;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }

    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int XForm(const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*, std::vector<ZVCoord>*) override { return kZVInvalid; }

private:
    int Generate(ZVMatrix& m) const;

    zv_ptr<ZVEntity> entity_{kPtrDependency};
    double offset_ = 0.0;
};

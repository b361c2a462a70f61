#pragma once
// The normal plane of a curve at a position, moved along the tangent by an offset.
// Generated again whenever what defines it changes; it keeps its last matrix when that fails and
// is never transformed by itself.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include <cstdint>

class ZVStore;

class ZVPlaneTangent : public zv_stored<ZVPlaneTangent, ZVPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlaneTangent", "TNP", 1};

    ZVPlaneTangent();  // for the reader
    // 0 with the plane made in `store`; 29 and nothing made when what
    // is given does not define a plane.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, int segment, double parameter, double offset, double scale, ZVPlaneTangent*& made);
    ZVPlaneTangent(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, int segment, double parameter, double offset, double scale);
    ZVPlaneTangent(const ZVPlaneTangent& other) = default;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }

    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int XForm(const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*, std::vector<ZVCoord>*) override { return kZVInvalid; }

private:
    int Generate(ZVMatrix& m) const;

    zv_ptr<ZVEntity> entity_{kPtrDependency};
    std::int32_t segment_ = 1;
    double parameter_ = 0.0;
    double offset_ = 0.0;
};

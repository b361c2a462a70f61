#pragma once
// A plane through a location: parallel to a plane entity, or normal to another entity's
// chord.
// Generated again whenever what defines it changes; it keeps its last matrix when that fails and
// is never transformed by itself.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include <cstdint>

class ZVStore;

class ZVPlaneEntPt : public zv_stored<ZVPlaneEntPt, ZVPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlaneEntPt", "EPP", 1};

    ZVPlaneEntPt();  // for the reader
    // 0 with the plane made in `store` (its locations become its own); 29 and nothing made when what
    // is given does not define a plane.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, bool flag, ZVLocation* point, double scale, ZVPlaneEntPt*& made);
    ZVPlaneEntPt(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& entity, bool flag, ZVLocation* point, double scale);
    ZVPlaneEntPt(const ZVPlaneEntPt& other) = default;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }
    ZVLocation* GetLocation() const { return point_.get(); }

    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int XForm(const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*, std::vector<ZVCoord>*) override { return kZVInvalid; }

private:
    int Generate(ZVMatrix& m) const;

    zv_ptr<ZVEntity> entity_{kPtrDependency};
    bool flag_ = true;
    g_ptr<ZVLocation> point_{7};
};

#pragma once
// The plane of two entities' chords through a location.
// Generated again whenever what defines it changes; it keeps its last matrix when that fails and
// is never transformed by itself.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include <cstdint>

class ZVStore;

class ZVPlane2LinePt : public zv_stored<ZVPlane2LinePt, ZVPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlane2LinePt", "TLP", 1};

    ZVPlane2LinePt();  // for the reader
    // 0 with the plane made in `store` (its locations become its own); 29 and nothing made when what
    // is given does not define a plane.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2, ZVLocation* point, double scale, ZVPlane2LinePt*& made);
    ZVPlane2LinePt(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2, ZVLocation* point, double scale);
    ZVPlane2LinePt(const ZVPlane2LinePt& other) = default;

    const zv_ptr<ZVEntity>& GetEntity1() const { return e1_; }
    const zv_ptr<ZVEntity>& GetEntity2() const { return e2_; }
    ZVLocation* GetLocation() const { return point_.get(); }

    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int XForm(const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*, std::vector<ZVCoord>*) override { return kZVInvalid; }

private:
    int Generate(ZVMatrix& m) const;

    zv_ptr<ZVEntity> e1_{kPtrDependency};
    zv_ptr<ZVEntity> e2_{kPtrDependency};
    bool flag1_ = true;
    bool flag2_ = true;
    g_ptr<ZVLocation> point_{7};
};

#pragma once
// A plane from two entities (points, lines, polylines, planes or vectors) and their end
// flags.
// Generated again whenever what defines it changes; it keeps its last matrix when that fails and
// is never transformed by itself.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include <cstdint>

class ZVStore;

class ZVPlane2Ent : public zv_stored<ZVPlane2Ent, ZVPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlane2Ent", "TEP", 1};

    ZVPlane2Ent();  // for the reader
    // 0 with the plane made in `store`; 29 and nothing made when what
    // is given does not define a plane.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, double scale, bool flag1, bool flag2, ZVPlane2Ent*& made);
    ZVPlane2Ent(ZVBase* parent, const ZVEntityAttrib& attrib, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, double scale, bool flag1, bool flag2);
    ZVPlane2Ent(const ZVPlane2Ent& other) = default;

    const zv_ptr<ZVEntity>& GetEntity1() const { return e1_; }
    const zv_ptr<ZVEntity>& GetEntity2() const { return e2_; }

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
};

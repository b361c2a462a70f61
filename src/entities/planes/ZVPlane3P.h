#pragma once
// A plane through three locations: origin at the first, X axis towards the second.
// Generated again whenever what defines it changes; it keeps its last matrix when that fails and
// is never transformed by itself.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include <cstdint>

class ZVStore;

class ZVPlane3P : public zv_stored<ZVPlane3P, ZVPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPlane3P", "TPP", 1};

    ZVPlane3P();  // for the reader
    // 0 with the plane made in `store` (its locations become its own); 29 and nothing made when what
    // is given does not define a plane.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, ZVLocation* l1, ZVLocation* l2, ZVLocation* l3, double scale, ZVPlane3P*& made);
    ZVPlane3P(ZVBase* parent, const ZVEntityAttrib& attrib, ZVLocation* l1, ZVLocation* l2, ZVLocation* l3, double scale);
    ZVPlane3P(const ZVPlane3P& other) = default;

    ZVLocation* GetL1() const { return l1_.get(); }
    ZVLocation* GetL2() const { return l2_.get(); }
    ZVLocation* GetL3() const { return l3_.get(); }

    void stream(g_stream& s) override;
    void initialize() override;
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int XForm(const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*, std::vector<ZVCoord>*) override { return kZVInvalid; }

private:
    int Generate(ZVMatrix& m) const;

    g_ptr<ZVLocation> l1_{7};
    g_ptr<ZVLocation> l2_{7};
    g_ptr<ZVLocation> l3_{7};
};

#pragma once
// A vector from one location to another; it owns both locations.
// Generated again whenever what defines it changes.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVVector.h"

#include <cstdint>

class ZVStore;

class ZVVector2P : public zv_stored<ZVVector2P, ZVVector> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVVector2P", "TPV", 1};

    ZVVector2P();  // for the reader
    // The locations become the vector's own. A pair that gives no vector is refused (29) and
    // nothing is made, as for the other associative vectors.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, double scale, ZVLocation* base,
                      ZVLocation* tip, ZVVector2P*& made);
    ZVVector2P(ZVBase* parent, const ZVEntityAttrib& attrib, double scale, ZVLocation* base, ZVLocation* tip);
    ZVVector2P(const ZVVector2P& other) = default;

    ZVLocation* GetBaseLocation() const { return loc1_.get(); }
    ZVLocation* GetTipLocation() const { return loc2_.get(); }

    void stream(g_stream& s) override;
    void initialize() override;
    // Generates the matrix again; the last one stays when that fails.
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // The vector follows what defines it and cannot be moved by itself.
    int XForm(const ZVMatrix&, ZVS::XFormType, std::vector<ZVCoord>*, std::vector<ZVCoord>*) override { return kZVInvalid; }

private:
    int Generate(ZVMatrix& m) const;

    g_ptr<ZVLocation> loc1_{7};
    g_ptr<ZVLocation> loc2_{7};
};

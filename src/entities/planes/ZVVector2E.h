#pragma once
// A vector at the crossing of two straight entities, along the cross product of\n// their directions (or from one point entity to another).
// Generated again whenever what defines it changes.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVVector.h"

#include <cstdint>

class ZVStore;

class ZVVector2E : public zv_stored<ZVVector2E, ZVVector> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVVector2E", "TEV", 1};

    ZVVector2E();  // for the reader
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, double scale,
                      const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                      ZVVector2E*& made);
    ZVVector2E(ZVBase* parent, const ZVEntityAttrib& attrib, double scale, const zv_ptr<ZVEntity>& e1,
               const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2);
    ZVVector2E(const ZVVector2E& other) = default;

    const zv_ptr<ZVEntity>& GetEntity1() const { return entity1_; }
    const zv_ptr<ZVEntity>& GetEntity2() const { return entity2_; }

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

    zv_ptr<ZVEntity> entity1_{kPtrDependency};
    zv_ptr<ZVEntity> entity2_{kPtrDependency};
    bool flag1_ = true;
    bool flag2_ = true;
};

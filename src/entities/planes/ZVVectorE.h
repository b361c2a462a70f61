#pragma once
// A vector at a position on an entity, along its tangent or against it.
// Generated again whenever what defines it changes.
#include "base/ZVResultCode.h"
#include "entities/planes/ZVVector.h"

#include <cstdint>

class ZVStore;

class ZVVectorE : public zv_stored<ZVVectorE, ZVVector> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVVectorE", "EV", 1};

    ZVVectorE();  // for the reader
    // 0 with the vector made in `store`; the generation's failure (no entity, a failed
    // evaluation) otherwise, and nothing made.
    static int Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, double scale, bool reversed,
                      const zv_ptr<ZVEntity>& entity, int segment, double parameter, ZVVectorE*& made);
    ZVVectorE(ZVBase* parent, const ZVEntityAttrib& attrib, double scale, bool reversed,
              const zv_ptr<ZVEntity>& entity, int segment, double parameter);
    ZVVectorE(const ZVVectorE& other) = default;

    const zv_ptr<ZVEntity>& GetEntity() const { return entity_; }
    bool IsReversed() const { return reversed_; }
    void SetReversed(bool reversed);
    int GetSegment() const { return segment_; }
    double GetParameter() const { return param_; }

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

    bool reversed_ = false;
    std::int32_t segment_ = 1;
    double param_ = 0.0;
    zv_ptr<ZVEntity> entity_{kPtrDependency};
};

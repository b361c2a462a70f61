#pragma once
// An entity seen through an extra transform: the entity and the matrix it is seen through.
#include "core/ZVMatrix.h"
#include "entities/object/ZVEntRef.h"
#include "platform/objstore/g_ptr_base.h"

class ZVEntRefMatrix : public zv_stored<ZVEntRefMatrix, ZVEntRef> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEntRefMatrix", "ERM", 1};

    ZVEntRefMatrix() = default;
    ZVEntRefMatrix(ZVEntity* entity, const ZVMatrix& m);
    ZVEntRefMatrix(const ZVEntRefMatrix& other);

    void stream(g_stream& s) override;  // the base part, the entity, the matrix

    int GetStatus() override { return Reached; }
    int GetEntity(const ZVEntity*& out) override;
    int GetEntity(ZVEntity*& out) override;
    const ZVMatrix& GetMatrix() const { return matrix_; }

private:
    g_ptr<ZVEntity> entity_{kPtrStandard};
    ZVMatrix matrix_;
};

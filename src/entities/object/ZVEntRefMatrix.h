#pragma once
// An entity seen through an extra transform: the entity and the matrix it is seen through.
#include "core/ZVMatrix.h"
#include "entities/object/ZVEntRef.h"
#include "platform/objstore/g_ptr_base.h"

class ZVEntRefMatrix : public ZVEntRef {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVEntRefMatrix", "ERM", &ZVEntRef::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVEntRefMatrix() = default;
    ZVEntRefMatrix(ZVEntity* entity, const ZVMatrix& m);
    ZVEntRefMatrix(const ZVEntRefMatrix& other);
    static ZVEntRefMatrix* downcast(GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override;  // the base part, the entity, the matrix

    int GetStatus() override { return Reached; }
    int GetEntity(const ZVEntity*& out) override;
    int GetEntity(ZVEntity*& out) override;
    const ZVMatrix& GetMatrix() const { return matrix_; }

private:
    g_ptr<ZVEntity> entity_{2};
    ZVMatrix matrix_;
};

#pragma once
// A named, numbered construction plane: new geometry is placed in the axes of the plane entity it
// owns. The plane entity tells it of changes through its external references.
#include "entities/planes/ZVNamedPlane.h"

class ZVCPlane : public ZVNamedPlane {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVCPlane", "CPL", &ZVBase::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVCPlane() = default;
    ZVCPlane(ZVBase* parent, const char* name, ZVPlane* plane);  // number 0
    ZVCPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVCPlane(const ZVCPlane& other) = default;
    static ZVCPlane* downcast(GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override;
    void stream(g_stream& s) override { StreamNamedPlane(s); }
    void initialize() override;  // listens to its plane
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
};

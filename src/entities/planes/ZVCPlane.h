#pragma once
// A named, numbered construction plane: new geometry is placed in the axes of the plane entity it
// owns. The plane entity tells it of changes through its external references.
#include "entities/planes/ZVNamedPlane.h"

class ZVCPlane : public zv_stored<ZVCPlane, ZVNamedPlane> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCPlane", "CPL", 1};

    ZVCPlane() = default;
    ZVCPlane(ZVBase* parent, const char* name, ZVPlane* plane);  // number 0
    ZVCPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane);
    ZVCPlane(const ZVCPlane& other) = default;

    void stream(g_stream& s) override { StreamNamedPlane(s); }
    void initialize() override;  // listens to its plane
    void Update(const ZVBase* changed) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
};

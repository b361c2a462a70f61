#pragma once
// One drawing view's own attributes for one model entity: a field flagged 2 replaces the entity's
// value in that view only. The view owns its records (one per entity) in its attribute map.
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVBase.h"

class ZVDrawInstAttribMod : public zv_stored<ZVDrawInstAttribMod, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDrawInstAttribMod", "DAM", 1};

    ZVDrawInstAttribMod() = default;
    explicit ZVDrawInstAttribMod(const ZVAttrib& attrib) : attrib_(attrib) {}  // flags included
    ZVDrawInstAttribMod(const ZVDrawInstAttribMod& other) = default;

    void stream(g_stream& s) override;  // the base, then the attribute
    int AddToTree(ZVDoctorNode* node, int item) const override;

    const ZVAttrib& GetAttrib() const { return attrib_; }
    void SetAttrib(const ZVAttrib& attrib);  // noted for undo first

private:
    ZVAttrib attrib_;
};

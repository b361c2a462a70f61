#pragma once
// Stand-in for the part reference entity until the part-reference issue builds the real one
// (which replaces this file): an entity placed by its matrix that shows another part, here a
// document set by the caller. It answers the lookups entity references make: the entity with
// an ID in the referenced part, with the documented result codes. Its stored record is the
// entity part only.
#include "entities/ZVEntity.h"

#include <vector>

class ZVPartRef : public ZVEntity {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVPartRef", "PR", &ZVEntity::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    // Results of GetRefEnt.
    enum Result : int { Found = 0, NoSuchEntity = 1, NotLoaded = 2, Refused = 3 };

    ZVPartRef() = default;
    ZVPartRef(ZVBase* parent, const ZVMatrix& m) : ZVEntity(parent, m) {}
    static ZVPartRef* downcast(GAtom* atom);

    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVPartRef>(*this); }
    ZVMaskTypes GetMaskType() const override { return ZVMask_PartRef; }

    // The entity with that ID in the referenced part; NotLoaded without a referenced part.
    int GetRefEnt(unsigned long id, ZVEntity*& out) const;
    // The reference's own attribute overrides and highlight; the stand-in has none.
    void GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted) const;

    // Not stored: the referenced part is loaded by the real reference from its file name.
    void SetReferencedPart(ZVPartDoc* part) { part_ = part; }
    ZVPartDoc* ReferencedPart() const { return part_; }
    void SetRefusesLookups(bool refuses) { refuses_ = refuses; }
    // Told when an entity of the referenced part moved to another attribute segment; the real
    // reference moves its own display of it, the stand-in keeps the entities it was told of.
    void EntityMovedToNewSegment(const ZVEntity* e) { moved_.push_back(e); }
    const std::vector<const ZVEntity*>& MovedEntities() const { return moved_; }

private:
    ZVPartDoc* part_ = nullptr;
    bool refuses_ = false;
    std::vector<const ZVEntity*> moved_;
};

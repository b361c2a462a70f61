#pragma once
// Stand-in for the part reference entity until the part-reference issue builds the real one
// (which replaces this file): an entity placed by its matrix that shows another part, here a
// document set by the caller. It answers the lookups entity references make: the entity with
// an ID in the referenced part, with the documented result codes. Its stored record is the
// entity part only. The entity base follows it through ZVPartReference.
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVPartReference.h"

#include <vector>

class ZVPartRef : public zv_stored<ZVPartRef, ZVEntity>, public ZVPartReference {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPartRef", "PR", 1};

    ZVPartRef() = default;
    ZVPartRef(ZVBase* parent, const ZVMatrix& m) : zv_stored(parent, m) {}

    std::unique_ptr<GAtom> copy() const override;  // the copy shows the same part
    ZVMaskTypes GetMaskType() const override { return ZVMask_PartRef; }

    ZVEntity& AsEntity() override { return *this; }
    // The entity with that ID in the referenced part; NotLoaded without a referenced part.
    int GetRefEnt(unsigned long id, ZVEntity*& out) const override;
    // The reference's own attribute overrides and highlight; the stand-in has none.
    void GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted) const override;

    // Not stored: the referenced part is loaded by the real reference from its file name.
    // The reference joins the registry of the part it shows (and leaves that of the part it
    // showed before), so that the part knows who shows it.
    void SetReferencedPart(ZVPartDoc* part);
    ZVPartDoc* ReferencedPart() const { return part_; }
    // The document of the referenced part; null while it is not loaded.
    ZVPartDoc* GetPartRefDoc() const { return part_; }

    // How the referenced part is placed: its base point goes to the reference's origin, then it is
    // scaled, then placed by the entity matrix and the parents. Not stored by the stand-in.
    void SetPlacement(const ZVCoord& basePoint, double scale) { basePoint_ = basePoint, scale_ = scale; }
    const ZVCoord& GetBasePoint() const { return basePoint_; }
    double GetRefScale() const { return scale_; }
    // Points and matrices of the referenced part to this part's world and back. Vectors keep the
    // entity's forms: they follow the rotation, not the base point or the scale.
    void ToWorld(ZVCoord& p) const override;
    void ToWorld(ZVMatrix& m) const override;
    void FromWorld(ZVCoord& p) const override;
    void FromWorld(ZVMatrix& m) const override;
    using ZVEntity::VectorFromWorld;
    using ZVEntity::VectorToWorld;
    // Base-point offset and scale, then the net entity matrix, composed onto `m`.
    void GetNetMatrix(ZVMatrix& m) const override { ToWorld(m); }
    void SetRefusesLookups(bool refuses) { refuses_ = refuses; }
    // Told when an entity of the referenced part moved to another attribute segment; the real
    // reference moves its own display of it, the stand-in keeps the entities it was told of.
    void EntityMovedToNewSegment(const ZVEntity* e) override { moved_.push_back(e); }
    const std::vector<const ZVEntity*>& MovedEntities() const { return moved_; }

    // ---- registration and display state (ZVPartRefState.cpp). Hidden: not drawn. Suppressed:
    // neither drawn nor holding its part (a part that closes suppresses the references that show
    // it). Exploded: shown as separate entities. Each change is recorded for undo; the stand-in
    // keeps the flags out of files.
    ~ZVPartRef() override;
    void Hide(bool hide);
    void Suppress(bool suppress);
    void Explode(bool explode);
    bool IsHidden() const { return hidden_; }
    bool IsSuppressed() const { return suppressed_; }
    bool IsExploded() const { return exploded_; }
    // The referenced part went away: the reference shows nothing until it is given a part again.
    void ForgetReferencedPart() { part_ = nullptr; }
    void stream(g_stream& s) override;
    void live_to_ghost() override;  // a deleted reference leaves its part's registry
    void ghost_to_live() override;  // and joins it again when the delete is undone

private:
    bool hidden_ = false;
    bool suppressed_ = false;
    bool exploded_ = false;

    ZVMatrix PlacementMatrix() const;  // base point and scale only

    ZVPartDoc* part_ = nullptr;
    ZVCoord basePoint_{0, 0, 0};
    double scale_ = 1.0;
    bool refuses_ = false;
    std::vector<const ZVEntity*> moved_;
};

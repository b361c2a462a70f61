#pragma once
// STAND-IN for the solid-model issue: the smallest solid that the solid-edge curves need, a body shape
// and the modeller edge behind each of its edge curves. Not stored. The solid-model issue replaces this
// class (and ZVSolidFace) with the real one.
#include "entities/object/ZVEntity.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/g_ptr_base.h"

#include <utility>
#include <vector>

// While set, edge curves answer the mask types of edge selection.
extern bool g_bSelectingEdges;
// While set, a solid face that is not planar answers no mask type, so only planar faces can be picked.
extern bool g_bSelectingPlanarFaces;

class ZVSolidFace;

class ZVSolid : public zv_stored<ZVSolid, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolid", "SOL", 1};

    ZVSolid() = default;
    explicit ZVSolid(ZVBase* parent) : zv_stored(parent) {}

    void SetBody(ZVModellerShape body) { body_ = std::move(body); }
    const ZVModellerShape& GetBody() const { return body_; }
    // The modeller edge shown by an edge curve of this solid; null when the curve has none.
    void SetEdge(const ZVEntity* curve, ZVModellerShape edge);
    const ZVModellerShape* GetEdge(const ZVEntity* curve) const;
    // The edge curve that shows a modeller edge of this solid; null when none does.
    ZVEntity* GetEntity(const ZVModellerShape& edge) const;

    // STAND-IN for picking: one face entity for every face of the body (made by CreateFaces in the
    // solid's store, children of the solid, drawn as triangles in its segment), found again by
    // their modeller face. CreateFaces makes them once: 0, or 29 without a store or when the
    // modeller cannot list the faces.
    int CreateFaces();
    std::vector<ZVSolidFace*> GetFaces() const;  // the live ones, in the body's order
    ZVSolidFace* GetSolidFace(const ZVModellerShape& face) const;

    // A closed solid (mask type 32), or an open body such as a sheet (52).
    ZVMaskTypes GetMaskType() const override;
    // Marks that the body changed under a command, so its curves and faces are to be made again.
    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool IsDirty() const { return dirty_; }

    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;

private:
    ZVModellerShape body_;
    std::vector<std::pair<const ZVEntity*, ZVModellerShape>> edges_;
    std::vector<g_ptr<ZVSolidFace>> faces_;  // children of the solid in its store
    bool dirty_ = false;
};

// STAND-IN for the solid-model issue: a face of a solid, pointed at by edge curves for hidden-line work
// and picked by the solid picks. It holds its modeller face and shows it as triangles in the solid's
// segment (the face itself is not stored: the real solids rebuild their faces from the body).
class ZVSolidFace : public zv_stored<ZVSolidFace, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolidFace", "SOLF", 1};

    ZVSolidFace() = default;
    explicit ZVSolidFace(ZVBase* parent) : zv_stored(parent) {}
    ZVSolidFace(ZVBase* parent, ZVModellerShape face) : zv_stored(parent), face_(std::move(face)) {}

    // The modeller face; null for a face made without one.
    const ZVModellerShape& GetFace() const { return face_; }
    ZVSolid* GetSolid() const { return ZVSolid::downcast(Parent()); }

    // 43 (solid face); none while only planar faces may be picked and this one is not planar.
    ZVMaskTypes GetMaskType() const override;
    // An add-on module's entity when its solid is one.
    bool IsVelmoraEntity() const override;

    int AddToHDB(bool ref) override;  // the triangles, in the solid's segment
    long AddToHDB() const override;

private:
    ZVModellerShape face_;
};

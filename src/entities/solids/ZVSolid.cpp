#include "entities/solids/ZVSolid.h"

#include "base/ZVResultCode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "modeller/ZVModellerEntityList.h"
#include "modeller/ZVModellerFaces.h"
#include "platform/graphics/ZVGPoint.h"
#include "platform/objstore/ZVStore.h"

bool g_bSelectingEdges = false;

void ZVSolid::SetEdge(const ZVEntity* curve, ZVModellerShape edge) {
    for (auto& [c, e] : edges_)
        if (c == curve) {
            e = std::move(edge);
            return;
        }
    edges_.emplace_back(curve, std::move(edge));
}

const ZVModellerShape* ZVSolid::GetEdge(const ZVEntity* curve) const {
    for (const auto& [c, e] : edges_)
        if (c == curve) return &e;
    return nullptr;
}

bool g_bSelectingPlanarFaces = false;

namespace {
// How far the triangles shown for a face may stray from it. The stand-in draws faces only so that
// they can be picked; the solid-model issue brings the display settings for the shading.
constexpr double kFaceDeflection = 0.01;
}  // namespace

ZVEntity* ZVSolid::GetEntity(const ZVModellerShape& edge) const {
    if (edge.IsNull()) return nullptr;
    for (const auto& [c, e] : edges_)
        if (ZVModellerEntityList::SameEntity(e, edge)) return const_cast<ZVEntity*>(c);
    return nullptr;
}

int ZVSolid::CreateFaces() {
    if (!faces_.empty()) return 0;
    ZVStore* store = molecule();
    if (!store) return kZVInvalid;
    const ZVModellerResult<ZVModellerEntityList> faces = ZVModellerFaces::Faces(body_);
    if (!faces) return kZVInvalid;
    for (const ZVModellerShape& face : *faces)
        faces_.emplace_back(store->create<ZVSolidFace>(this, face), kPtrStandard);
    return 0;
}

std::vector<ZVSolidFace*> ZVSolid::GetFaces() const {
    std::vector<ZVSolidFace*> live;
    for (const g_ptr<ZVSolidFace>& f : faces_)
        if (ZVSolidFace* face = f.get()) live.push_back(face);
    return live;
}

ZVSolidFace* ZVSolid::GetSolidFace(const ZVModellerShape& face) const {
    if (face.IsNull()) return nullptr;
    for (ZVSolidFace* f : GetFaces())
        if (ZVModellerEntityList::SameEntity(f->GetFace(), face)) return f;
    return nullptr;
}

ZVMaskTypes ZVSolid::GetMaskType() const {
    const ZVModellerShape::Kind kind = body_.GetKind();
    const bool open = kind != ZVModellerShape::Kind::kNull && kind != ZVModellerShape::Kind::kSolid;
    return static_cast<ZVMaskTypes>(open ? 52 : 32);
}

int ZVSolid::AddToHDB(bool ref) {
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    for (ZVSolidFace* face : GetFaces()) DisplayObject(ref, face);
    for (const auto& [curve, edge] : edges_)
        if (curve->Parent() == this) DisplayObject(ref, const_cast<ZVEntity*>(curve));
    return 0;
}

void ZVSolid::RemovedFromHDB(bool ref) {
    if (GetSegmentKey(ref) != 0) {
        for (ZVSolidFace* face : GetFaces()) face->RemovedFromHDB(ref);
        for (const auto& [curve, edge] : edges_)
            if (curve->Parent() == this) const_cast<ZVEntity*>(curve)->RemovedFromHDB(ref);
    }
    ZVEntity::RemovedFromHDB(ref);
}

ZVMaskTypes ZVSolidFace::GetMaskType() const {
    if (g_bSelectingPlanarFaces && !ZVModellerFaces::IsPlanar(face_)) return ZVMask_None;
    return static_cast<ZVMaskTypes>(43);
}

bool ZVSolidFace::IsVelmoraEntity() const {
    const ZVBase* parent = Parent();
    return parent && parent->IsVelmoraEntity();
}

int ZVSolidFace::AddToHDB(bool ref) {
    return AddGeometryToParent(ref);
}

long ZVSolidFace::AddToHDB() const {
    const ZVModellerResult<ZVModellerFaces::Triangles> mesh = ZVModellerFaces::Facets(face_, kFaceDeflection);
    if (!mesh || mesh->indices.empty()) return 0;
    std::vector<ZVGPoint> points;
    points.reserve(mesh->points.size());
    for (const ZVCoord& p : mesh->points)
        points.emplace_back(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
    std::vector<int> faces;
    faces.reserve(mesh->indices.size() / 3 * 4);
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
        faces.insert(faces.end(), {3, mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]});
    return zv_entity_graphics::DB().InsertShell(points, faces);
}

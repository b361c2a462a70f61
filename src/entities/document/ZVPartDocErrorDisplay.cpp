// ZVPartDoc: how the modeller's error report shows what it blames: each face as its triangles and
// each edge or vertex as lines or a marker, on top of the part in colour 66, in a nameless segment of
// the model that lives until the report's box closes.
#include "entities/document/ZVPartDoc.h"

#include "display/HBaseModel.h"
#include "display/ZVDisplayAttributes.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "modeller/geometry/ZVModellerFaces.h"

namespace {

constexpr float kFaultColour = 66.0f;
// How far the drawing of a blamed entity may stray from it: a highlight, not a picture.
constexpr double kDeflection = 0.01;

ZVGPoint ToPoint(const ZVCoord& p) {
    return {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())};
}

void InsertEntity(ZVGraphicsDB& db, const ZVModellerShape& shape) {
    if (shape.GetKind() == ZVModellerShape::Kind::kFace) {
        const auto mesh = ZVModellerFaces::Facets(shape, kDeflection);
        if (mesh.ok()) (void)zv_entity_graphics::InsertTriangles(mesh->points, mesh->indices);
    }
    // Edges of every entity show its outline (a face's too, so that it shows in wireframe views).
    const auto edges = ZVModellerFaces::Edges(shape);
    std::vector<ZVModellerShape> lines;
    if (shape.GetKind() == ZVModellerShape::Kind::kEdge || shape.GetKind() == ZVModellerShape::Kind::kVertex)
        lines.push_back(shape);
    else if (edges.ok())
        lines.assign(edges->begin(), edges->end());
    for (const ZVModellerShape& edge : lines) {
        const auto points = ZVModellerFaces::EdgePoints(edge, kDeflection);
        if (!points.ok() || points->empty()) continue;
        if (points->size() == 1) {
            db.InsertMarker(ToPoint(points->front()));
            continue;
        }
        std::vector<ZVGPoint> polyline;
        for (const ZVCoord& p : *points) polyline.push_back(ToPoint(p));
        db.InsertPolyline(polyline);
    }
}

long DrawBlamed(const ZVPartDoc& doc, const std::vector<ZVModellerShape>& shapes) {
    const HBaseModel* model = doc.GetDisplayModel();
    const long parent = model ? model->GetModelKey() : 0;
    if (!parent) return 0;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    long key = 0;
    {
        ZVOpenSegment owner(parent);
        if (owner.Key() == kZVGFailed) return 0;
        ZVOpenSegment item("");
        key = item.Key();
        HC_Draw_On_Top();
        db.SetColorByIndex("geometry", kFaultColour);
        db.SetRenderingOptions("attribute lock=color");
        for (const ZVModellerShape& shape : shapes) InsertEntity(db, shape);
    }
    doc.UpdateTempDisplay();
    return key;
}

void EraseBlamed(const ZVPartDoc& doc, long key) {
    long erased = key;
    doc.EraseEntity(erased, true);
}

}  // namespace

void ZVPartDoc::InstallErrorHighlight() {
    ZVErrorHighlight::Install({DrawBlamed, EraseBlamed});
}

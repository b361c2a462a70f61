/*
 * Gives a hidden-line job its bodies and turns the job's visible lines back into curve entities.
 * Going in, CollectBodiesAndEdges sorts the entities into solids, part references and other
 * curves, and each body it adds names the entity that its lines will come from. Coming out,
 * MakeEntitiesFromEdges reads that source pointer back for the attributes, while
 * MakeEntityFromEdge reads them from the edge itself; both leave the geometry to EdgeToEntity. The
 * source entities must therefore stay alive until the lines have been converted, and so must the
 * links when part references were opened up.
 */
#include "entities/solids/ZVSolidHiddenLines.h"

#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVLiveRefTable.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/object/ZVPartReference.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerAttributes.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerFlatten.h"
#include "core/ZVModellerTolerance.h"
#include "platform/objstore/ZVStore.h"

namespace {

// Only the presence of the mark counts, not its value. A body without a table has no marks.
bool Has(const ZVModellerAttribTable* table, ZVModellerAttribTable::Owner owner, int key, const char* name) {
    return table != nullptr && table->Find({owner, key}, name) != nullptr;
}

// With no view nothing is hidden, so callers can pass null to take everything.
bool Hidden(const ZVDrawInstView* view, const ZVEntity* e) {
    return view != nullptr && e != nullptr && (view->IsModelEntExcluded(e) || view->IsBlanked(e));
}

// What a part reference shows, each body and wire standing for the entity of the referenced part it
// was made from, and a solid's faces and edges for their own entities, each with its way in.
int ReferenceInput(const ZVEntity& reference, ZVHiddenLineJob& job, ZVLiveRefLinks& links) {
    using Attribs = ZVModellerEntityAttribs;
    std::vector<ZVModellerShape> shapes;
    // The table's references are only the means of naming the ways in: they go with it, and no
    // undo step ever holds them.
    ZVLiveRefTable table;
    {
        // The braces end the unrecorded stretch right after the bodies are made, while the table
        // lives on because the loop below still reads the references it holds.
        ZVStore::Unrecorded quiet(reference.molecule());
        // Attributes are not asked for, but live references are: they are what GetLiveRef and
        // GetLiveEnt read from the shapes below.
        reference.MakeBodies(shapes, nullptr, false, false, true, false, true, nullptr, &table, false);
    }
    int added = 0;
    for (const ZVModellerShape& shape : shapes) {
        ZVHiddenLineJob::Body body;
        body.shape = shape;
        ZVIndirectEntRef* live = Attribs::GetLiveRef(shape);
        ZVEntity* target = nullptr;
        const ZVLiveRefLinks::Link* link = nullptr;
        // GetEntity answers 0 on success. A missing reference, a failed lookup, a null target or a
        // link that could not be added all end in the fallback below.
        if (live && live->GetEntity(target) == 0 && target) link = links.Add(live);
        if (!link) {
            // No way in to name: the reference stands for it, as it stands for its whole display.
            body.whole.entity = &reference;
            if (job.Add(body).ok()) ++added;
            continue;
        }
        body.whole = {target, link};
        // Leaves `out` untouched when the sub-shape has no entity, its entity has ID 0 or no link
        // can be made; that face or edge then has no source of its own, only the one in
        // body.whole.
        const auto source = [&](const ZVModellerShape& sub, ZVHiddenLineSource& out) {
            const ZVEntity* own = Attribs::GetLiveEnt(sub);
            if (!own || own->GetID() == 0) return;
            if (const ZVLiveRefLinks::Link* way = links.Add(live, own->GetID())) out = {own, way};
        };
        // A shape without faces is a wire: its edges get no sources or flags, and body.whole
        // speaks for all of it.
        const int faces = ZVModellerBodyKeys::Count(shape, ZVSubShapeKind::kFace);
        if (faces > 0) {
            body.faces.resize(static_cast<std::size_t>(faces));
            body.faceFlags.resize(static_cast<std::size_t>(faces));
            for (int key = 1; key <= faces; ++key) {
                // Keys run from 1 and the arrays from 0, so key 1 fills slot 0 and the last key
                // fills slot faces - 1.
                const auto i = static_cast<std::size_t>(key - 1);
                const ZVModellerShape face = ZVModellerBodyKeys::Get(shape, ZVSubShapeKind::kFace, key);
                source(face, body.faces[i]);
                if (ZVModellerAttributes::FindString(face, ZVSolidHiddenLines::kNoHiddenLines))
                    body.faceFlags[i] |= ZVHiddenLineJob::kNoHiddenLines;
            }
            const int edges = ZVModellerBodyKeys::Count(shape, ZVSubShapeKind::kEdge);
            body.edges.resize(static_cast<std::size_t>(edges));
            body.edgeFlags.resize(static_cast<std::size_t>(edges));
            for (int key = 1; key <= edges; ++key) {
                const auto i = static_cast<std::size_t>(key - 1);
                const ZVModellerShape edge = ZVModellerBodyKeys::Get(shape, ZVSubShapeKind::kEdge, key);
                source(edge, body.edges[i]);
                if (ZVModellerAttributes::FindString(edge, ZVSolidHiddenLines::kNoHiddenLines))
                    body.edgeFlags[i] |= ZVHiddenLineJob::kNoHiddenLines;
                // ZVSolid::MakeBodies puts this mark on the copied edge when the edge entity says
                // it is smooth.
                if (ZVModellerAttributes::FindString(edge, ZVSolidHiddenLines::kSmooth))
                    body.edgeFlags[i] |= ZVHiddenLineJob::kSmooth;
            }
        }
        if (job.Add(body).ok()) ++added;
    }
    return added;
}

}  // namespace

// One key addresses the same face or edge in the body, in the solid's entity lists and in the
// attribute table, so the counts are taken from the very body that goes to the job.
ZVHiddenLineJob::Body ZVSolidHiddenLines::SolidInput(const ZVSolid& solid, const ZVDrawInstView* view) {
    ZVHiddenLineJob::Body body;
    body.shape = solid.GetBody(true);
    // Returns before a source is set; callers recognise this case by the null shape.
    if (body.shape.IsNull()) return body;
    // Stored as a ZVEntity pointer because MakeEntitiesFromEdges casts it back to exactly that
    // type; the face pointers below are converted for the same reason.
    body.whole.entity = static_cast<const ZVEntity*>(&solid);
    const ZVModellerAttribTable* table = solid.GetAttributes();
    using Owner = ZVModellerAttribTable::Owner;

    const int faces = ZVModellerBodyKeys::Count(body.shape, ZVSubShapeKind::kFace);
    body.faces.resize(static_cast<std::size_t>(faces));
    body.faceFlags.resize(static_cast<std::size_t>(faces));
    for (int key = 1; key <= faces; ++key) {
        const auto i = static_cast<std::size_t>(key - 1);
        if (const ZVSolidFace* face = solid.GetFaceEntity(key)) body.faces[i].entity = static_cast<const ZVEntity*>(face);
        if (Has(table, Owner::kFace, key, kNoHiddenLines)) body.faceFlags[i] |= ZVHiddenLineJob::kNoHiddenLines;
    }
    const int edges = ZVModellerBodyKeys::Count(body.shape, ZVSubShapeKind::kEdge);
    body.edges.resize(static_cast<std::size_t>(edges));
    body.edgeFlags.resize(static_cast<std::size_t>(edges));
    for (int key = 1; key <= edges; ++key) {
        const auto i = static_cast<std::size_t>(key - 1);
        const ZVEntity* edge = solid.GetEdgeEntity(key);
        if (edge != nullptr) body.edges[i].entity = edge;
        // A blanked edge is flagged rather than taken out, which keeps the arrays in step with the
        // body's keys and leaves the body whole.
        if (Has(table, Owner::kEdge, key, kNoHiddenLines) || Hidden(view, edge))
            body.edgeFlags[i] |= ZVHiddenLineJob::kNoHiddenLines;
        if (Has(table, Owner::kEdge, key, kSmooth)) body.edgeFlags[i] |= ZVHiddenLineJob::kSmooth;
    }
    return body;
}

int ZVSolidHiddenLines::CollectBodiesAndEdges(const std::vector<const ZVEntity*>& entities,
                                              const ZVDrawInstView* view, ZVHiddenLineJob& job, bool withCurves,
                                              ZVLiveRefLinks* links) {
    int added = 0;
    for (const ZVEntity* e : entities) {
        if (e == nullptr || Hidden(view, e)) continue;
        // Solids are handled before the `withCurves` test, so they go in whether or not curves are
        // wanted. The `continue` also holds for a solid whose body is null or refused, so it is
        // not tried again as curves.
        if (const ZVSolid* solid = ZVSolid::downcast(e)) {
            const ZVHiddenLineJob::Body body = SolidInput(*solid, view);
            if (!body.shape.IsNull() && job.Add(body).ok()) ++added;
            continue;
        }
        // Part references come after this test, so without `withCurves` the solids they show stay
        // out as well.
        if (!withCurves || !e->IsHLREnt()) continue;
        if (dynamic_cast<const ZVPartReference*>(e) != nullptr && links) {
            added += ReferenceInput(*e, job, *links);
            continue;
        }
        if (dynamic_cast<const ZVPartReference*>(e) != nullptr) {
            // A part reference hands over what its part shows, placed: the bodies of its solids and
            // its curves as wires, all standing for the reference.
            std::vector<ZVModellerShape> shapes;
            // No live references are requested here, since the reference itself is the source of
            // each shape.
            e->MakeBodies(shapes, nullptr, false, false, true, false, false, nullptr, nullptr, false);
            for (const ZVModellerShape& shape : shapes) {
                ZVHiddenLineJob::Body body;
                body.shape = shape;
                body.whole.entity = e;
                if (job.Add(body).ok()) ++added;
            }
            continue;
        }
        std::vector<ZVModellerShape> edges;
        // An entity that yields no edges adds nothing to the count.
        e->MakeEdges(edges, nullptr);
        for (const ZVModellerShape& edge : edges) {
            ZVHiddenLineJob::Body body;
            body.shape = edge;
            body.whole.entity = e;
            if (job.Add(body).ok()) ++added;
        }
    }
    return added;
}

ZVEntity* ZVSolidHiddenLines::EdgeToEntity(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib,
                                           const ZVModellerShape& source, bool flatten) {
    ZVModellerShape edge = source;
    // Flattening comes first so that the kind is judged on the plan, not on the edge in space. A
    // circle of radius 2 tilted by 60 degrees has a plan with half-axes 2 and 1, which is no
    // longer a circle.
    if (flatten) {
        ZVModellerResult<ZVModellerShape> flat = ZVModellerFlatten::OntoXY(source);
        if (!flat.ok()) return nullptr;
        edge = flat.value();
    }
    switch (ZVModellerEdgeQuery::GetCurveKind(edge)) {
        case ZVModellerEdgeQuery::CurveKind::kStraight: {
            const auto a = ZVModellerEdgeQuery::StartPoint(edge);
            const auto b = ZVModellerEdgeQuery::EndPoint(edge);
            // Ends no further apart than the modeller's tolerance count as one point, as when a
            // line parallel to z is flattened.
            if (!a || !b || (*a - *b).Magnitude() <= ZVModellerTolerance::SPAresabs()) return nullptr;
            return store.create<ZVLine>(parent, attrib, *a, *b);
        }
        case ZVModellerEdgeQuery::CurveKind::kEllipse: {
            const auto e = ZVModellerEdgeQuery::EllipseData(edge);
            if (!e) return nullptr;
            // The comparison is exact: a ratio of 0.9999 goes on to become a conic.
            if (e->ratio == 1.0) return ZVArc::FromEdge(store, parent, attrib, edge);
            g_array<double> coeffs;
            // The conic must exist before it can take the edge's geometry, so it begins as an
            // ellipse of the right ratio about the origin, and SetGeometryByEdge then fits it to
            // the edge.
            if (ZVConic::GenEllipse(0.0, 1.0, e->ratio, ZVCoord(0, 0, 0), coeffs) != 0) return nullptr;
            ZVConic* conic = store.create<ZVConic>(parent, attrib, ZVMatrix(), ZVConic::Ellipse, 0.0, 1.0, coeffs);
            if (conic != nullptr && !conic->SetGeometryByEdge(edge, true)) {
                // The conic is already in the store under `parent`, so returning null alone would
                // leave the unfitted ellipse behind.
                g_forget(conic);
                return nullptr;
            }
            return conic;
        }
        case ZVModellerEdgeQuery::CurveKind::kSpline: {
            g_array<ZVCoor4D> controls;
            // The spline begins as a segment from (0,0,0) to (1,0,0) with weights 1, only so that
            // there is an object for SetGeometryByEdge to shape. If that fails it is forgotten, as
            // the conic is.
            controls.push_back(ZVCoor4D(0, 0, 0, 1));
            controls.push_back(ZVCoor4D(1, 0, 0, 1));
            ZVNURBSpline* spline = store.create<ZVNURBSpline>(parent, attrib, 1, controls);
            if (spline != nullptr && !spline->SetGeometryByEdge(edge)) {
                g_forget(spline);
                return nullptr;
            }
            return spline;
        }
        case ZVModellerEdgeQuery::CurveKind::kOther:
        case ZVModellerEdgeQuery::CurveKind::kNone:
            break;
    }
    return nullptr;
}

// Attributes are settled in three layers, each overwriting the one before: the edge's own, the
// view's, the override text. With own colour 3, a view colour of 5 that is set and an override of
// 255, the result is 5; with an override of 7 it is 7.
ZVEntity* ZVSolidHiddenLines::MakeEntityFromEdge(ZVStore& store, ZVBase* parent, const ZVModellerShape& edge,
                                                bool flatten, bool honourOverrides, const ZVAttrib* view) {
    if (edge.IsNull()) return nullptr;
    ZVBasicAttrib own, mod;
    ZVModellerEntityAttribs::GetAttribAndModFromENTITY(edge, own, mod);
    if (honourOverrides && view && !ZVModellerEntityAttribs::AttrIsNotOverridden(edge)) {
        // A field whose inherit bit is set has no value of the view's own to give, so the edge
        // keeps what it has.
        const auto set = [](unsigned char flags) { return (flags & ZVAttrib::kInherit) == 0; };
        if (set(view->GetColorFlags())) own.colour = view->GetColor();
        if (set(view->GetStyleFlags())) own.style = view->GetStyle();
        if (set(view->GetWidthFlags())) own.width = view->GetWidth();
        if (set(view->GetPenFlags())) own.pen = view->GetPen();
    }
    // This layer applies even when `honourOverrides` is false or the edge refuses the view's
    // values.
    if (mod.colour != ZVBasicAttrib::kUnset) own.colour = mod.colour;
    if (mod.style != ZVBasicAttrib::kUnset) own.style = mod.style;
    if (mod.width != ZVBasicAttrib::kUnset) own.width = mod.width;
    if (mod.pen != ZVBasicAttrib::kUnset) own.pen = mod.pen;
    // Only the basic part is filled; the other fields keep what a fresh ZVEntityAttrib holds.
    ZVEntityAttrib attrib;
    attrib.basic = own;
    return EdgeToEntity(store, parent, attrib, edge, flatten);
}

int ZVSolidHiddenLines::MakeEntitiesFromEdges(ZVStore& store, ZVBase* parent,
                                              const std::vector<ZVHiddenLineEdge>& edges, bool flatten,
                                              std::vector<ZVEntity*>& made) {
    int count = 0;
    for (const ZVHiddenLineEdge& line : edges) {
        const auto* source = static_cast<const ZVEntity*>(line.source.entity);
        ZVEntityAttrib attrib;
        // A line without a source is still converted, with default attributes.
        if (source != nullptr) source->GetNetAttrib(attrib);
        // Edges that give no entity are skipped, so an index into `made` need not match the index
        // into `edges`.
        if (ZVEntity* e = EdgeToEntity(store, parent, attrib, line.edge, flatten)) {
            made.push_back(e);
            ++count;
        }
    }
    return count;
}

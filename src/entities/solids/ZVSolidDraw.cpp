// ZVSolid: the edge and face entities made from the body (Draw), the solid's segment tree, and the
// face entity.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/ZVResultCode.h"
#include "display/ZVUserIndex.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/solids/ZVArcEdge.h"
#include "entities/solids/ZVEllipseEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSplineEdge.h"
#include "entities/solids/detail/ZVSolidEdgeMaker.h"
#include "entities/curves/ZVConic.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/ZVModellerInterrupt.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A body is closed when every edge bounds two faces and it is a solid (or a compound of them);
// manifold when no edge bounds more than two faces and the faces round each vertex form one fan.
void ClosedAndManifold(const ZVModellerShape& body, bool& closed, bool& manifold) {
    ZVModellerBodyKeys::ClosedAndManifold(body, closed, manifold);
    const ZVModellerShape::Kind kind = body.GetKind();
    if (kind != ZVModellerShape::Kind::kSolid && kind != ZVModellerShape::Kind::kCompound) closed = false;
}

// The placement of an elliptical edge: x along its major axis, z along its normal (turned for an edge
// that runs against its curve), at its centre.
ZVMatrix Placement(const ZVModellerEdgeQuery::Ellipse& e, bool reversed, double& radius) {
    radius = e.majorAxis.Magnitude();
    const ZVCoord z = reversed ? e.normal * -1.0 : e.normal;
    const ZVCoord x = e.majorAxis * (1.0 / radius);
    const ZVCoord y = z.Cross(x);
    const double m[4][4] = {{x.x(), x.y(), x.z(), 0},
                            {y.x(), y.y(), y.z(), 0},
                            {z.x(), z.y(), z.z(), 0},
                            {e.centre.x(), e.centre.y(), e.centre.z(), 1}};
    return ZVMatrix(m);
}

// Matrices agree when all 16 values do within 1e-6.
bool SameMatrix(const ZVEntity* entity, const ZVMatrix& m) {
    double a[4][4], b[4][4];
    entity->GetMatrix().GetValues(a);
    m.GetValues(b);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[r][c] - b[r][c]) > 1e-6) return false;
    return true;
}

}  // namespace

// The entity of one edge of the body (or of a flowline), made anew or updated in place when it is of
// the right kind; null for an edge without a curve the program draws.
ZVEntity* MakeSolidEdgeEntity(ZVStore& store, ZVSolid* solid, const ZVModellerShape& edge, ZVEntity* existing,
                              bool flowLine) {
    const ZVEntityAttrib unset;
    switch (ZVModellerEdgeQuery::GetCurveKind(edge)) {
        case ZVModellerEdgeQuery::CurveKind::kStraight: {
            const auto a = ZVModellerEdgeQuery::StartPoint(edge);
            const auto b = ZVModellerEdgeQuery::EndPoint(edge);
            if (!a || !b) return nullptr;
            if (auto* line = ZVLineEdge::downcast(existing)) {
                if ((line->GetStart() - *a).Magnitude() > 1e-6 || (line->GetEnd() - *b).Magnitude() > 1e-6)
                    line->SetStartAndEnd(*a, *b);
                return line;
            }
            return store.create<ZVLineEdge>(solid, unset, *a, *b, flowLine);
        }
        case ZVModellerEdgeQuery::CurveKind::kEllipse: {
            const auto e = ZVModellerEdgeQuery::EllipseData(edge);
            const auto range = ZVModellerEdgeQuery::ParamRange(edge);
            if (!e || !range) return nullptr;
            double radius = 0.0;
            const bool reversed = ZVModellerEdgeQuery::IsReversed(edge);
            // The ellipse in the edge's own coordinates, then the edge's placement in the body.
            ZVMatrix m = Placement(*e, reversed, radius);
            m *= ZVModellerTransform::OwnerTransform(edge);
            if (std::abs(e->ratio - 1.0) <= 1e-12) {
                double sweep = range->hi - range->lo;
                if (std::abs(sweep - kTwoPi) <= 1e-6) sweep = 0.0;
                if (auto* arc = ZVArcEdge::downcast(existing)) {
                    // Only a real change is written (and redrawn).
                    if (std::abs(arc->GetRadius() - radius) > 1e-6 ||
                        std::abs(arc->GetSAngle() - range->lo) > 1e-3 ||
                        std::abs(arc->GetDAngle() - sweep) > 1e-3 || !SameMatrix(arc, m))
                        arc->SetValues(radius, range->lo, sweep, m);
                    return arc;
                }
                return store.create<ZVArcEdge>(solid, unset, m, radius, range->lo, sweep, flowLine);
            }
            g_array<double> coeffs;
            if (ZVConic::GenEllipse(0.0, radius, radius * e->ratio, ZVCoord(0, 0, 0), coeffs) != 0)
                return nullptr;
            double start = std::fmod(range->lo / kTwoPi, 1.0);
            if (start < 0) start += 1.0;
            double end = std::fmod(range->hi / kTwoPi, 1.0);
            if (end <= 0) end += 1.0;
            if (std::abs(end - start) < 1.75e-7) start = 0.0, end = 1.0;
            if (auto* ellipse = ZVEllipseEdge::downcast(existing)) {
                ellipse->SetValues(start, end, coeffs, m);
                return ellipse;
            }
            return store.create<ZVEllipseEdge>(solid, unset, m, start, end, coeffs, flowLine);
        }
        case ZVModellerEdgeQuery::CurveKind::kSpline:
        case ZVModellerEdgeQuery::CurveKind::kOther:
            if (auto* spline = ZVSplineEdge::downcast(existing)) return spline;
            return store.create<ZVSplineEdge>(solid, unset, edge, flowLine);
        case ZVModellerEdgeQuery::CurveKind::kNone:
            break;
    }
    return nullptr;
}

namespace {

// Runs `f` on the edge curve the entity is, with its result; `otherwise` for any other entity.
template <typename R, typename F>
R WithEdgeCurve(const ZVEntity* e, R otherwise, F&& f) {
    if (auto* x = ZVLineEdge::downcast(e)) return f(*const_cast<ZVLineEdge*>(x));
    if (auto* x = ZVArcEdge::downcast(e)) return f(*const_cast<ZVArcEdge*>(x));
    if (auto* x = ZVEllipseEdge::downcast(e)) return f(*const_cast<ZVEllipseEdge*>(x));
    if (auto* x = ZVSplineEdge::downcast(e)) return f(*const_cast<ZVSplineEdge*>(x));
    return otherwise;
}

}  // namespace

bool IsHLRSmoothEdge(const ZVEntity* edge) {
    return WithEdgeCurve(edge, false, [](auto& curve) { return curve.IsHLRSmooth(); });
}

void SetHLRSmoothEdge(ZVEntity* edge, bool smooth) {
    (void)WithEdgeCurve(edge, 0, [smooth](auto& curve) {
        if (curve.IsHLRSmooth() != smooth) curve.SetHLRSmooth(smooth);
        return 0;
    });
}

const ZVSolidFace* GetHLRFaceOf(const ZVEntity* edge) {
    return WithEdgeCurve(edge, static_cast<const ZVSolidFace*>(nullptr),
                         [](auto& curve) { return curve.GetHLRFace(); });
}

void SetHLRFaceOf(const ZVEntity* edge, const ZVSolidFace* face) {
    (void)WithEdgeCurve(edge, 0, [face](auto& curve) {
        curve.SetHLRFace(face);
        return 0;
    });
}

int ZVSolid::Draw(ViewportRenderingStatus status) {
    ZVBlockAcisUserInterrupt block;
    const ZVModellerShape body = GetBody();
    if (body.IsNull()) return -1;
    // Facets are made now when asked, or when a view needs them and faces are always faceted; else
    // a face is meshed for its drawing only.
    const bool facet =
        status == kFacet || (status == kFacetIfRendered && ZVSolidsSettings::CfgVars().bAlwaysFacet == 1);
    const bool wasClosed = closed_, wasManifold = manifold_;
    bool closed = true, manifold = true;
    ClosedAndManifold(body, closed, manifold);
    if (closed != closed_ || manifold != manifold_) backup();
    closed_ = closed;
    manifold_ = manifold;
    dirty_ = false;
    if (DrawEdges() != 0)
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(10980), ZVMB::OK | ZVMB::IconError);
    if (DrawFaces(facet) != 0)
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(10981), ZVMB::OK | ZVMB::IconError);
    if (manifold_ != wasManifold && GetSegmentKey(false) != 0)
        manifoldStatus_ = wasManifold ? kBecameNonManifold : kBecameManifold;
    (void)wasClosed;
    UpdateAll();
    (void)TellAllSectionViewsIveChanged();
    // A new or changed drawing shows at once: the part's windows paint again.
    if (ZVDocumentContext* doc = GetDocumentContext()) doc->UpdateAllViews();
    return 0;
}

int ZVSolid::TellAllSectionViewsIveChanged() {
    ZVDocumentContext* doc = GetDocumentContext();
    return doc ? doc->TellSolidWatchers(this) : 0;
}

int ZVSolid::DrawEdges() {
    ZVStore* store = molecule();
    const ZVModellerShape body = GetBody();
    if (!store || body.IsNull()) return 0;
    ZVDocumentContext* doc = GetDocumentContext();
    const ZVModellerShape own = ZVModellerSolidOps::Unplaced(body);
    const int count = ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kEdge);
    const std::vector<bool> smooth = ZVModellerBodyKeys::SmoothEdges(own);
    // Entities of keys the body no longer has, or of seams, go.
    for (std::size_t i = edges_.keys.size(); i-- > 0;) {
        const int key = edges_.keys[i];
        if (key < 1 || key > count || ZVModellerBodyKeys::IsSeamOrDegenerate(body, key) || !edges_.set.at(i))
            Drop(edges_, i, true);
    }
    for (int key = 1; key <= count; ++key) {
        if (ZVModellerBodyKeys::IsSeamOrDegenerate(body, key)) continue;
        // The edge entities lie in the solid's own coordinates: its matrix is the body's placement.
        const ZVModellerShape edge = ZVModellerBodyKeys::Get(own, ZVSubShapeKind::kEdge, key);
        ZVEntity* existing = Lookup(edges_, key);
        ZVEntity* entity = MakeSolidEdgeEntity(*store, this, edge, existing, false);
        // Smooth edges (between tangent faces) are told apart for hidden-line work.
        if (entity) SetHLRSmoothEdge(entity, smooth[static_cast<std::size_t>(key - 1)]);
        if (entity == existing) continue;
        if (existing) {
            // A curve of another kind: the old entity goes, the new one takes the key.
            Drop(edges_, edges_.set.index_of(existing), true);
        }
        if (!entity) continue;
        Insert(edges_, key, entity);
        if (doc) doc->AddEntity(entity);
        // A solid already shown (entered on its level before its edges were made) shows the new
        // edge at once: views and picks find it without the solid being shown again.
        DisplayObject(entity);
    }
    return 0;
}

int ZVSolid::DrawFaces(bool facet) {
    ZVStore* store = molecule();
    const ZVModellerShape body = GetBody();
    if (!store) return -1;
    ZVDocumentContext* doc = GetDocumentContext();
    const int count = ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kFace);
    for (std::size_t i = faces_.keys.size(); i-- > 0;)
        if (faces_.keys[i] < 1 || faces_.keys[i] > count || !faces_.set.at(i)) Drop(faces_, i, true);
    for (int key = 1; key <= count; ++key) {
        ZVSolidFace* face = Lookup(faces_, key);
        if (!face) {
            face = store->create<ZVSolidFace>(this, key);
            Insert(faces_, key, face);
            if (doc) doc->AddEntity(face);
            DisplayObject(face);  // as a new edge
        }
        std::vector<ZVEntity*> bounding;
        for (int edge : ZVModellerBodyKeys::FaceEdges(body, key))
            if (ZVEntity* entity = Lookup(edges_, edge)) bounding.push_back(entity);
        face->SetBoundingEdges(bounding);
        (void)face->DrawFlowLines();
    }
    if (facet) FacetFaces();
    return 0;
}

bool ZVSolid::FacetUnfacettedFaces(bool force) {
    if (GetBody(true).IsNull()) return false;
    std::size_t before = 0, after = 0;
    if (force) {
        for (ZVSolidFace* face : GetFaces()) face->ClearFacetData();
    } else {
        for (const ZVSolidFace* face : GetFaces()) before += face->NeedsToBeFacetted() ? 0 : 1;
    }
    FacetFaces();
    for (const ZVSolidFace* face : GetFaces()) after += face->NeedsToBeFacetted() ? 0 : 1;
    return after > before;
}

bool ZVSolid::IsCompletelyFacetted(bool countFailed) const {
    for (const ZVSolidFace* face : GetFaces())
        if (face->NeedsToBeFacetted() && !(countFailed && face->GetFacettingFailed())) return false;
    return true;
}

bool ZVSolid::OnRefinementChanged() {
    (void)FacetUnfacettedFaces(true);
    return true;
}

void ZVSolid::FacetFaces() {
    // The faces that need facets, meshed together; a face the mesher makes nothing of is marked and
    // drawn without facets, and is not tried (or told) again until its shape changes.
    const ZVModellerShape body = GetBody();
    bool any = false;
    for (ZVSolidFace* face : GetFaces())
        any = any || (face->NeedsToBeFacetted() && !face->GetFacettingFailed());
    if (!any || body.IsNull()) return;
    backup_rendered();
    std::vector<int> failed;
    const ZVDocumentContext* doc = GetDocumentContext();
    const ZVModellerResult<int> made = ZVModellerMesh::FacetBody(
        ZVModellerSolidOps::Unplaced(body), doc ? doc->GetFacetParams() : ZVModellerMeshParams{},
        [this](int key) -> ZVModellerMeshOutput* {
            ZVSolidFace* face = Lookup(faces_, key);
            return face && face->NeedsToBeFacetted() && !face->GetFacettingFailed() ? face : nullptr;
        },
        &failed);
    if (!made) {
        ErrorMessage(made.outcome(), nullptr, nullptr);
        return;
    }
    for (int key : failed)
        if (ZVSolidFace* face = Lookup(faces_, key)) face->SetFacettingFailed(true);
    if (!failed.empty())
        ErrorMessage(
            ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, ZVModellerOperation::kFacetEntities,
                                      std::to_string(failed.size()) + " faces could not be faceted"),
            nullptr, nullptr);
}

void ZVSolid::OnRenderBothSidesChanged() const {
    const bool bothSides = !closed_ && ZVSolidsSettings::CfgVars().RenderBothSides != 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        db.SetHeuristics(bothSides ? "no backplane cull" : "backplane cull");
        db.CloseSegment();
    }
}

void ZVSolid::SetSelectRendering(bool on) {
    selectRendering_ = on;
    UpdateSelectRendering();
}

int ZVSolid::SelectRenderingValue() const {
    const ZVSolidsCfgVars& cfg = ZVSolidsSettings::CfgVars();
    if (cfg.RenderPromptToSelect == 0 || !selectRendering_) return 0;
    return cfg.bAlwaysFacet != 0 || IsCompletelyFacetted(true) ? 1 : 0;
}

void ZVSolid::UpdateSelectRendering() const {
    const int value = SelectRenderingValue();
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        db.SetUserIndex(ZVUserIndex::kRenderSelected, ZVGUserValue::Int(value));
        db.CloseSegment();
    }
}

void ZVSolid::backup_rendered() {
    backup();
    if (renderedChanged_) return;
    ++renderedCounter_;
    renderedChanged_ = true;
}

void ZVSolid::OnUpdate() {
    const bool rendered = renderedChanged_;
    renderedChanged_ = false;
    ZVEntity::OnUpdate();
    if (rendered) UpdateSelectRendering();
}

int ZVSolid::AddToHDB(bool ref) {
    {
        Segment segment(this, ref);
        ZVEntity::AddToHDB(ref);
        ZVGraphicsDB& db = zv_entity_graphics::DB();
        if (segment.IsOpen()) {
            db.SetCallback("draw segment tree=Solid");
            db.SetColor("faces=(gloss=20)");
            if (!closed_)
                db.SetHeuristics(ZVSolidsSettings::CfgVars().RenderBothSides != 0 ? "no backplane cull"
                                                                                  : "backplane cull");
            db.SetUserIndex(ZVUserIndex::kRenderSelected, ZVGUserValue::Int(SelectRenderingValue()));
        }
    }
    for (ZVSolidFace* face : GetFaces()) DisplayObject(ref, face);
    for (ZVEntity* edge : GetWireframe())
        if (edge->Parent() == this) DisplayObject(ref, edge);
    return 0;
}

void ZVSolid::RemovedFromHDB(bool ref) {
    if (GetSegmentKey(ref) != 0) {
        for (ZVSolidFace* face : GetFaces()) face->RemovedFromHDB(ref);
        for (ZVEntity* edge : GetWireframe())
            if (edge->Parent() == this) edge->RemovedFromHDB(ref);
    }
    ZVEntity::RemovedFromHDB(ref);
}

long ZVSolid::CreateChildSegment(bool ref, const ZVBase* child, const ZVDrawInst* inst) {
    const ZVEntity* entity = child ? child->GetEntityPtr() : nullptr;
    const long own = GetSegmentKey(ref);
    if (!entity || inst || own == 0) return ZVBase::CreateChildSegment(ref, child, inst);
    const bool face = ZVSolidFace::downcast(entity) != nullptr;
    if (entity->IsHighlighted()) return HighlightSegment(own, *entity, face);
    const char* category = face ? "faces" : entity->IsVelmoraEntity() ? "features" : "edges";
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (db.OpenSegmentByKey(own) == kZVGFailed) return 0;
    const bool fresh = db.FindSegment(category) == 0;
    long key = db.OpenSegment(category);
    if (fresh) {
        if (face)
            db.SetCallback("draw segment tree=SolFa");
        else if (!entity->IsVelmoraEntity())
            db.SetCallback("draw segment tree=SolEd");
        db.OpenSegment("u");
        db.SetSelectability("everything=off");
        db.CloseSegment();
    }
    if (!entity->IsSelectableFlagSet()) {
        key = db.OpenSegment("u");
        db.CloseSegment();
    }
    db.CloseSegment();
    db.CloseSegment();
    return key == kZVGFailed ? 0 : key;
}

long ZVSolid::HighlightSegment(long own, const ZVEntity& entity, bool face) const {
    // One segment per highlight colour and width: "h0ew03" holds what is highlighted in colour 14,
    // 3 wide.
    const unsigned char colour = entity.GetCurrentHighlightColor(), width = entity.GetCurrentHighlightWidth();
    char name[8];
    std::snprintf(name, sizeof name, "h%02xw%02x", static_cast<unsigned>(colour),
                  static_cast<unsigned>(width));
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (db.OpenSegmentByKey(own) == kZVGFailed) return 0;
    const bool fresh = db.FindSegment(name) == 0;
    long key = db.OpenSegment(name);
    int open = 2;
    if (fresh) {
        zv_entity_graphics::SetColorAttributes(colour, true, 0);
        if (width != 0) zv_entity_graphics::SetWidthAttributes(width, true);
        zv_entity_graphics::SetHighlightCallbacks();
        db.OpenSegment("u");
        db.SetSelectability("everything=off");
        db.CloseSegment();
    }
    if (face) {
        // A highlighted face's shell is drawn as a face of a solid by the highlight callbacks.
        key = db.OpenSegment("faces");
        db.SetUserIndex(ZVUserIndex::kSolidFaces, ZVGUserValue::Int(1));
        ++open;
    }
    if (!entity.IsSelectableFlagSet()) {
        key = db.OpenSegment("u");
        ++open;
    }
    while (open-- > 0) db.CloseSegment();
    return key == kZVGFailed ? 0 : key;
}

// The cut of a section view: slabs along the cutting-plane line's segments, the common of each
// sectioned solid's body with each slab, the hidden-line output of the pieces and the other solids
// filed under the model entities they came from, gap closing along the cut faces' borders, the
// hatches and the notes. The modeller only ever sees copies of the bodies, and what becomes of each
// face and edge is followed through the operations' histories, so that no body carries anything
// of a cut afterwards.
#include "entities/drawing/ZVSectionView.h"

#include "core/ZVModellerTolerance.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/drawing/ZVSectionViewRules.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/zv_experiment.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSolidHiddenLines.h"
#include "modeller/display/ZVHiddenLines.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerFlatten.h"
#include "modeller/geometry/ZVModellerSection.h"
#include "modeller/geometry/ZVModellerTransform.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <atomic>

namespace {

constexpr int kFailed = 29;
constexpr double kCoincident = 4.440892098500626e-16;  // 2^-51
constexpr double kDepthMargin = 2.0;
constexpr double kAlignedTurn = 0.0001;        // smaller turns of an aligned segment are none

// What the hidden-line job carries for a face or edge of a piece: the model entity it stands for
// (null when none is known), the plane whose cut made the piece (-1 for a whole other solid), and
// whether it lies on a cut face.
struct EdgeTag {
    ZVEntity* live = nullptr;
    int plane = -1;
    bool hatch = false;
};

struct Piece {
    ZVSolid* solid = nullptr;
    int plane = -1;  // -1: an other solid, shown whole
    ZVModellerShape body;
    ZVModellerHistory history;                       // from the solid's body
    std::vector<ZVModellerSection::Mark> faceMarks;  // by key - 1; empty for an uncut body
};

ZVModellerSection::Mark MarkOf(ZVSectionViewRules::OutlineEdge e) {
    switch (e) {
        case ZVSectionViewRules::OutlineEdge::kJoint:
            return ZVModellerSection::Mark::kJoint;
        case ZVSectionViewRules::OutlineEdge::kBreak:
            return ZVModellerSection::Mark::kBreak;
        default:
            return ZVModellerSection::Mark::kNone;
    }
}

// For every key of the piece (by key - 1), the key of the solid's body it came from (0 for new ones).
std::vector<int> Origins(const Piece& piece, ZVSubShapeKind kind) {
    std::vector<int> origin(static_cast<std::size_t>(ZVModellerBodyKeys::Count(piece.body, kind)), 0);
    for (int old = 1; old <= piece.history.OldCount(kind); ++old)
        for (int image : piece.history.Images(kind, old))
            if (image >= 1 && image <= static_cast<int>(origin.size()) && origin[image - 1] == 0)
                origin[image - 1] = old;
    return origin;
}

ZVModellerSection::Mark FaceMark(const Piece& piece, int key) {
    if (key < 1 || key > static_cast<int>(piece.faceMarks.size())) return ZVModellerSection::Mark::kNone;
    return piece.faceMarks[key - 1];
}

// The face and edge entities of a solid by key - 1, read on the thread that owns the solids.
struct SolidEntities {
    std::vector<ZVEntity*> faces, edges;
};

// Hands the piece to the job with a tag for every face and edge (kept alive in `tags`).
ZVModellerOutcome AddPiece(const Piece& piece, const SolidEntities& table, ZVHiddenLineJob& job,
                           std::deque<EdgeTag>& tags) {
    const auto at = [](const std::vector<ZVEntity*>& list, int key) {
        return key >= 1 && key <= static_cast<int>(list.size()) ? list[key - 1] : nullptr;
    };
    ZVHiddenLineJob::Body body;
    body.shape = piece.body;
    tags.push_back({nullptr, piece.plane, false});
    body.whole.entity = &tags.back();
    const std::vector<int> faceOrigin = Origins(piece, ZVSubShapeKind::kFace);
    const std::vector<int> edgeOrigin = Origins(piece, ZVSubShapeKind::kEdge);
    std::vector<ZVEntity*> faceLive(faceOrigin.size(), nullptr);
    body.faces.resize(faceOrigin.size());
    body.faceFlags.assign(faceOrigin.size(), 0);
    for (std::size_t i = 0; i < faceOrigin.size(); ++i) {
        faceLive[i] = at(table.faces, faceOrigin[i]);
        tags.push_back({faceLive[i], piece.plane,
                        FaceMark(piece, static_cast<int>(i) + 1) == ZVModellerSection::Mark::kCutFace});
        body.faces[i].entity = &tags.back();
    }
    body.edges.resize(edgeOrigin.size());
    body.edgeFlags.assign(edgeOrigin.size(), 0);
    for (std::size_t i = 0; i < edgeOrigin.size(); ++i) {
        const int key = static_cast<int>(i) + 1;
        const std::vector<int> faces = ZVModellerBodyKeys::EdgeFaces(piece.body, key);
        EdgeTag tag{at(table.edges, edgeOrigin[i]), piece.plane, false};
        bool joint = false;
        for (int f : faces) {
            const ZVModellerSection::Mark mark = FaceMark(piece, f);
            tag.hatch = tag.hatch || mark == ZVModellerSection::Mark::kCutFace;
            joint = joint || mark == ZVModellerSection::Mark::kJoint;
        }
        // An edge the cut made belongs to the first of its faces that stands for a model face.
        for (int f : faces)
            if (tag.live == nullptr && f >= 1 && f <= static_cast<int>(faceLive.size()))
                tag.live = faceLive[f - 1];
        // A joint between two segments is no edge of the part: it is never drawn.
        if (joint) body.edgeFlags[i] |= ZVHiddenLineJob::kNoHiddenLines;
        tags.push_back(tag);
        body.edges[i].entity = &tags.back();
    }
    return job.Add(body);
}

// The entity of a hidden-line edge: `reuse` takes the new geometry when it is of the same kind (and
// is given back), else a new entity is made. Null for an edge that gives nothing.
ZVEntity* EntityOfEdge(ZVStore& store, const ZVEntityAttrib& attrib, const ZVModellerShape& source,
                       bool flatten, ZVEntity* reuse) {
    ZVModellerShape edge = source;
    if (flatten) {
        ZVModellerResult<ZVModellerShape> flat = ZVModellerFlatten::OntoXY(source);
        if (!flat.ok()) return nullptr;
        edge = flat.value();
    }
    if (reuse != nullptr) {
        if (auto* line = ZVLine::downcast(reuse);
            line && ZVModellerEdgeQuery::GetCurveKind(edge) == ZVModellerEdgeQuery::CurveKind::kStraight) {
            const auto a = ZVModellerEdgeQuery::StartPoint(edge);
            const auto b = ZVModellerEdgeQuery::EndPoint(edge);
            if (a && b && (*a - *b).Magnitude() > ZVModellerTolerance::SPAresabs()) {
                line->SetAttrib(attrib);
                line->SetStart(*a);
                line->SetEnd(*b);
                return line;
            }
        }
        if (auto* arc = ZVArc::downcast(reuse); arc && arc->SetGeometryByEdge(edge, false)) {
            arc->SetAttrib(attrib);
            return arc;
        }
    }
    return ZVSolidHiddenLines::EdgeToEntity(store, nullptr, attrib, edge, false);
}

// The attributes of an entity made from a model entity's edge: the model entity's own, with the
// view's fields that are set (255 leaves a field alone) over them.
ZVEntityAttrib EdgeAttrib(const ZVEntity* live, const ZVAttrib& view) {
    ZVEntityAttrib attrib;
    if (live != nullptr) live->GetNetAttrib(attrib);
    ZVBasicAttrib own;
    view.GetValues(own);
    if (own.colour != ZVBasicAttrib::kUnset) attrib.basic.colour = own.colour;
    if (own.style != ZVBasicAttrib::kUnset) attrib.basic.style = own.style;
    if (own.width != ZVBasicAttrib::kUnset) attrib.basic.width = own.width;
    if (own.pen != ZVBasicAttrib::kUnset) attrib.basic.pen = own.pen;
    return attrib;
}

}  // namespace

Events ZVSectionView::CutSolids(ZVCoord* centreOut, bool flatten) {
    using ZVSectionViewRules::CutStart;
    ZVCuttingPlaneLine* line = GetCuttingPlaneLine();
    ZVStore* store = molecule();
    const int n = line != nullptr ? line->GetNumPlanes() : 0;
    if (n <= 0 || store == nullptr) return static_cast<Events>(kFailed);
    backup_view_geometry();
    ZVPartDoc* doc = GetDocument();

    // With a primary instance the solids are brought onto the sheet as that view shows them (its
    // orientation and scale, then its place on the sheet), where the line lies, and the sheet's axes
    // are the frame; without one the solids stay where they are and the line's axes are the frame.
    ZVMatrix reference, toSheet;
    if (ZVDrawInst* primary = GetPrimaryInstance()) {
        toSheet = primary->ModelToInst();
        ZVMatrix placed;
        primary->GetNetMatrix(placed);
        toSheet *= placed;
    } else {
        line->GetNetMatrix(reference);
    }
    reference.RemoveTranslation();
    ZVMatrix fromReference = reference;
    fromReference.Invert();

    // ---- copies of the bodies
    std::vector<Piece> whole, sectioned;
    std::size_t failed = 0;
    const auto copy = [&](ZVSolid* solid, std::vector<Piece>& into) {
        const ZVModellerShape body = solid != nullptr ? solid->GetBody(true) : ZVModellerShape();
        ZVModellerResult<ZVModellerShape> copied =
            body.IsNull() ? ZVModellerResult<ZVModellerShape>(ZVModellerOutcome::Failed(
                                ZVModellerOutcome::kWrongShape, "api_copy_entity", "no body"))
                          : body.Copy();
        if (copied.ok() && !toSheet.IsIdentity()) {
            ZVModellerShape placed = copied.value();
            if (const ZVModellerOutcome moved = ZVModellerTransform::Apply(placed, toSheet); !moved.ok())
                copied = ZVModellerResult<ZVModellerShape>(moved);
            else
                copied = ZVModellerResult<ZVModellerShape>(placed);
        }
        if (!copied.ok()) {
            ++failed;
            ErrorMessage(copied.outcome(), nullptr, doc);
            return;
        }
        into.push_back({solid, -1, copied.value(), ZVModellerHistory::Unchanged(copied.value()), {}});
    };
    const std::vector<ZVSolid*> cut = GetSectionedSolids(), shown = GetOtherSolids();
    for (ZVSolid* s : shown) copy(s, whole);
    for (ZVSolid* s : cut) copy(s, sectioned);
    const CutStart start =
        ZVSectionViewRules::StartCut(cut.size(), shown.size(), whole.size() + sectioned.size(), failed);
    if (start == CutStart::kDeleteView) {
        g_forget(this);
        return static_cast<Events>(kFailed);
    }
    if (start == CutStart::kFail) return static_cast<Events>(kFailed);

    // ---- how deep the slabs reach: the extent of everything along the reference's z
    std::vector<ZVModellerShape> bodies;
    for (const Piece& p : whole) bodies.push_back(p.body);
    for (const Piece& p : sectioned) bodies.push_back(p.body);
    ZVCoord xDir(1, 0, 0), yDir(0, 1, 0), zDir(0, 0, 1);
    fromReference.VectorMultiply(xDir);
    fromReference.VectorMultiply(yDir);
    fromReference.VectorMultiply(zDir);
    auto extent = ZVModellerSection::BoxInFrame(bodies, ZVCoord(0, 0, 0), xDir, yDir);
    if (!extent.ok()) {
        ErrorMessage(extent.outcome(), nullptr, doc);
        return static_cast<Events>(kFailed);
    }
    const double zMin = std::min(extent->low[2], extent->high[2]);
    const double zMax = std::max(extent->low[2], extent->high[2]);
    const double depth =
        std::min(2.0 * (extent->high - extent->low).Magnitude(), ZVModellerSection::kMaxDepth);
    const double k = line->Is_ISO_Like() ? 3.0 : 0.15;

    // ---- the outline of every usable segment's slab
    struct PlaneWork {
        int index;
        std::vector<ZVCoord> points;
        std::vector<ZVModellerSection::Mark> marks;
        ZVCoord normal;
        // An aligned line's segment off the first one: its pieces are turned into the first plane.
        std::optional<ZVMatrix> turn;
    };
    // The turns of an aligned line's segments go about its first position, around the frame's z.
    ZVCoord pivot = line->GetCoord(0);
    line->ToWorld(pivot);
    const bool aligned = line->GetType() == ZVCuttingPlaneLine::Aligned;
    struct Segment {
        ZVSectionViewRules::SegmentEnds ends;
        ZVCoord p1, p2, normal;
        double angle = 0.0;
    };
    std::vector<Segment> segments(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<ZVSectionViewRules::SegmentEnds> ends;
    for (int i = 0; i < n; ++i) {
        Segment& s = segments[static_cast<std::size_t>(i)];
        s.ends.cut = line->GetPlaneData(i, s.ends.use1, s.p1, s.ends.use2, s.p2, s.normal, s.angle) == 0 &&
                     (s.p2 - s.p1).Magnitude() > kCoincident && s.normal.Magnitude() > kCoincident &&
                     // A segment of an aligned line whose turn is not a number cannot be brought into
                     // the first plane: it is passed over like a degenerate one.
                     (!aligned || std::isfinite(s.angle));
        ends.push_back(s.ends);
    }
    ZVSectionViewRules::OpenJointsWithoutNeighbour(ends);
    std::vector<PlaneWork> planeWork;
    for (int i = 0; i < n; ++i) {
        const Segment& s = segments[static_cast<std::size_t>(i)];
        if (!s.ends.cut) continue;
        const unsigned char use1 = ends[static_cast<std::size_t>(i)].use1;
        const unsigned char use2 = ends[static_cast<std::size_t>(i)].use2;
        const ZVCoord &p1 = s.p1, &p2 = s.p2, &normal = s.normal;
        const double angle = s.angle;
        std::optional<ZVMatrix> turn;
        if (aligned) {
            if (std::fabs(angle) > kAlignedTurn) {
                ZVMatrix m;
                m.Translate(-pivot);
                m.Rotate(-angle, zDir);
                m.Translate(pivot);
                turn = m;
            }
        }
        // The segment's ends with their height along the reference's z taken out.
        const auto flat = [&](ZVCoord p) { return p - zDir * p.Dot(zDir); };
        const ZVCoord q1 = flat(p1), q2 = flat(p2);
        const ZVCoord top = zDir * (zMax + kDepthMargin), bottom = zDir * (zMin - kDepthMargin);
        ZVCoord along = q2 - q1;
        along.Normalize();
        const ZVSectionViewRules::CuttingOutline outline = ZVSectionViewRules::MakeCuttingOutline(
            q1, use1, q2, use2, top, bottom, IsPartialView(), along * k, k);
        PlaneWork work{i, outline.points, {}, normal, turn};
        for (ZVSectionViewRules::OutlineEdge e : outline.edges) work.marks.push_back(MarkOf(e));
        planeWork.push_back(std::move(work));
    }
    if (planeWork.empty()) return static_cast<Events>(kFailed);
    // The planes past the line's usable segments keep nothing.
    while (GetNumPlanes() < static_cast<std::size_t>(n)) InsertPlane(GetNumPlanes());

    // ---- into the view: the cutting plane faces the viewer, the centre at the origin
    ZVMatrix toView = reference;
    line->CalcSectionViewMatrix(toView);
    ZVMatrix fromView = toView;
    fromView.Invert();
    ZVCoord vx(1, 0, 0), vy(0, 1, 0), vz(0, 0, 1);
    fromView.VectorMultiply(vx);
    fromView.VectorMultiply(vy);
    fromView.VectorMultiply(vz);
    // The box's frame takes x cross y as its z; the view's z may run the other way.
    const ZVCoord boxZ = vx.Cross(vy);
    const double zSign = vz.Dot(boxZ) < 0.0 ? -1.0 : 1.0;
    double ratio = GetScale();
    if (ZVDrawInst* primary = GetPrimaryInstance(); primary && primary->GetScale() > 0.0)
        ratio /= primary->GetScale();
    if (!(ratio > 0.0) || !std::isfinite(ratio)) ratio = 1.0;
    ZVHiddenLineOptions options;
    options.exact = true;
    options.hiddenLines = false;
    options.tangentLines = ShowTangentLines();
    options.curveResolution = GetPHLCurveRes();

    // What the worker needs of the solids: their face and edge entities by key.
    std::map<const ZVSolid*, SolidEntities> entities;
    for (const std::vector<Piece>* list : {&whole, &sectioned})
        for (const Piece& p : *list) {
            SolidEntities& table = entities[p.solid];
            if (!table.faces.empty() || !table.edges.empty()) continue;
            for (int key = 1; key <= ZVModellerBodyKeys::Count(p.body, ZVSubShapeKind::kFace); ++key)
                table.faces.push_back(p.solid->GetFaceEntity(key));
            for (int key = 1; key <= ZVModellerBodyKeys::Count(p.body, ZVSubShapeKind::kEdge); ++key)
                table.edges.push_back(p.solid->GetEdgeEntity(key));
        }

    // ---- the modeller's work, on copies only: the slabs, the commons, the box and the hidden lines
    struct Outcome {
        std::optional<ZVModellerOutcome> failure;
        std::vector<ZVHiddenLineEdge> lines;
        std::deque<EdgeTag> tags;
        ZVMatrix toView;
        ZVCoord mid, centre;
        double halfWidth = 0.0, halfHeight = 0.0;
        bool boxed = false;
    } out;
    std::atomic<bool> cancel{false};
    CutProgress progress;
    progress.label = line->GetLabel();
    progress.planes = static_cast<int>(planeWork.size());
    const auto work = [&] {
        try {
            std::vector<Piece> pieces = whole;
            for (const PlaneWork& plane : planeWork) {
                if (cancel) return;
                progress.plane = static_cast<int>(&plane - planeWork.data()) + 1;
                auto slab = ZVModellerSection::MakeSlab(plane.points, plane.marks, plane.normal, depth);
                if (!slab.ok()) {
                    out.failure = slab.outcome();
                    return;
                }
                for (const Piece& body : sectioned) {
                    auto common = ZVModellerSection::Intersect(body.body, slab.value());
                    if (!common.ok()) {
                        out.failure = common.outcome();
                        return;
                    }
                    if (ZVModellerBodyKeys::Count(common->change.body, ZVSubShapeKind::kFace) == 0) continue;
                    ZVModellerShape piece = common->change.body;
                    if (plane.turn) {
                        const ZVModellerOutcome turned = ZVModellerTransform::Apply(piece, *plane.turn);
                        if (!turned.ok()) {
                            out.failure = turned;
                            return;
                        }
                    }
                    pieces.push_back({body.solid, plane.index, piece, common->change.history, common->faceMarks});
                }
            }
            std::vector<ZVModellerShape> all;
            for (const Piece& p : pieces) all.push_back(p.body);
            ZVCoord mid(0, 0, 0);
            double top = 0.0;
            if (auto box = ZVModellerSection::BoxInFrame(all, ZVCoord(0, 0, 0), vx, vy); box.ok()) {
                mid = (box->low + box->high) * 0.5;
                out.halfWidth = (box->high[0] - box->low[0]) / 2.0;
                out.halfHeight = (box->high[1] - box->low[1]) / 2.0;
                top = zSign > 0.0 ? box->high[2] : -box->low[2];
                out.centre = vx * mid[0] + vy * mid[1] + boxZ * mid[2];
                out.boxed = true;
                mid[2] *= zSign;
            }
            out.toView = toView;
            out.toView.Translate(-mid[0], -mid[1], -top);
            if (ratio != 1.0) {
                ZVMatrix scale;
                scale.SetScale(ratio);
                out.toView *= scale;
            }
            ZVHiddenLineJob job(out.toView, options);
            for (const Piece& p : pieces)
                if (const ZVModellerOutcome added = AddPiece(p, entities.at(p.solid), job, out.tags);
                    !added.ok())
                    out.failure = added;
            if (out.failure) return;
            ZVModellerResult<std::vector<ZVHiddenLineEdge>> lines = job.RunEdges(&cancel);
            if (!lines.ok())
                out.failure = lines.outcome();
            else
                out.lines = std::move(lines.value());
        } catch (const std::exception& e) {
            out.failure = ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, "api_intersect", e.what());
        }
    };
    if (CutWaiter()) {
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            work();
            finished = true;
        });
        const bool stopped = !CutWaiter()(progress, [&] { return finished.load(); });
        if (stopped) cancel = true;
        worker.join();
        // Stopped by the user: nothing of the cut is kept and it stays pending.
        if (stopped) return static_cast<Events>(kFailed);
    } else {
        work();
    }
    if (out.failure) {
        ErrorMessage(*out.failure, nullptr, doc);
        return static_cast<Events>(kFailed);
    }
    if (centreOut != nullptr && out.boxed) *centreOut = out.centre;
    const double halfWidth = out.halfWidth, halfHeight = out.halfHeight;
    cutToView_ = out.toView;
    const std::vector<ZVHiddenLineEdge>& lines = out.lines;

    // ---- the entities, each filed under the model entity it came from
    const ZVCoord offsets[2] = {};
    ZVCoord offset1 = offsets[0], offset2 = offsets[1];
    CalcNoteUserOffsets(offset1, offset2);
    std::vector<ZVEntity*> made;
    std::set<const ZVEntity*> inMade;
    {
        ZVSectionFlagScope noHatchUpdates(g_bAllowHatchUpdate, false);
        for (const ZVHiddenLineEdge& e : lines) {
            const auto* tag = static_cast<const EdgeTag*>(e.source.entity);
            if (tag == nullptr) continue;
            const bool visible =
                e.kind == ZVHiddenLineKind::kVisible || e.kind == ZVHiddenLineKind::kVisibleTangent;
            if (!visible && e.kind != ZVHiddenLineKind::kExterior) continue;
            ZVSectionViewPlane* plane =
                tag->plane >= 0 ? GetPlane(static_cast<std::size_t>(tag->plane)) : nullptr;
            if (tag->plane >= 0 && plane == nullptr) continue;
            // Without hidden-line output a cut solid shows only its cut faces.
            if (plane != nullptr && !DrawHLR() && !tag->hatch) continue;
            ZVSectionViewPlane::EdgeMap* map = nullptr;
            ZVEntity* key = tag->live;
            if (plane != nullptr) {
                using Kind = ZVSectionViewPlane::MapKind;
                map = &plane->Map(tag->hatch ? (visible ? Kind::VisibleHatch : Kind::ExteriorHatch)
                                             : (visible ? Kind::Visible : Kind::Exterior));
                if (key == nullptr) key = plane;
            } else {
                map = visible ? &visibleEdges_ : &exteriorEdges_;
                if (key == nullptr) key = this;
            }
            ZVEntity* reuse = nullptr;
            if (!g_bCreatingSectionView)
                for (const auto& [k, v] : map->elements())
                    if (k == key && !inMade.count(v)) {
                        reuse = v;
                        break;
                    }
            const ZVAttrib& attrib = visible || !DrawHLR() ? visibleAttrib_ : exteriorAttrib_;
            ZVEntity* entity = EntityOfEdge(*store, EdgeAttrib(tag->live, attrib), e.edge, flatten, reuse);
            if (entity == nullptr) continue;
            if (entity != reuse) map->insert(key, entity);
            if (!contains_entity(entity)) add_entity(entity);
            made.push_back(entity);
            inMade.insert(entity);
        }
    }

    // What was filed under a key at an earlier cut and not made again is no border any more.
    const auto prune = [&](ZVSectionViewPlane::EdgeMap& map) {
        for (const auto& [key, value] : map.elements())
            if (!inMade.count(value)) map.erase_value(value);
    };
    prune(visibleEdges_);
    prune(exteriorEdges_);
    for (std::size_t i = 0; i < GetNumPlanes(); ++i)
        if (ZVSectionViewPlane* plane = GetPlane(i))
            for (int kind = 0; kind < 4; ++kind)
                prune(plane->Map(static_cast<ZVSectionViewPlane::MapKind>(kind)));
    CloseGaps(&made);
    if (g_bDrawHatches && (g_bCreatingSectionView || GetNumHatches() != 0)) DrawXHatches(made);

    // What this cut did not make again goes.
    std::set<const ZVEntity*> keep(made.begin(), made.end());
    for (ZVEntity* old : GetAllEntities())
        if (!keep.count(old)) g_forget(old);
    allEnts_.clear();
    for (ZVEntity* e : made) allEnts_.insert(e);

    (void)SetHalfSizes(halfWidth * ratio, halfHeight * ratio);
    PositionNotes(offset1, offset2);
    SetRecutPending(failed != 0);
    return static_cast<Events>(0);
}

Events ZVSectionView::Recut(bool updateDependants) {
    ZVMatrix net;
    GetNetMatrix(net);
    const ZVCoord origin = net.GetOffset();
    const bool named = !sectioned_.empty() || !others_.empty();
    (void)SetNetMatrix(ZVMatrix(), false);
    ZVCoord centre = origin;
    const Events rc = CutSolids(&centre, false);
    if (!named) return rc;  // the view is gone
    if (rc == 0 && IsProjected() && GetCuttingPlaneLine() != nullptr) {
        const ZVCoord normal = GetCuttingPlaneLine()->GetPlaneNormal();
        const double length = normal.MagnitudeSq();
        if (length > kCoincident && std::isfinite(length))
            net.TranslateTo(centre + normal * ((origin - centre).Dot(normal) / length));
    }
    (void)SetNetMatrix(net, updateDependants);
    return rc;
}

bool ZVSectionView::OnLoadLayout() {
    if (!IsRecutPending()) return false;
    ZVDocumentContext* doc = GetDocumentContext();
    if (doc == nullptr) return Recut(true) == 0;
    const bool named = !sectioned_.empty() || !others_.empty();
    zv_experiment step(doc);
    if (GetCuttingPlaneLine() != nullptr) GetCuttingPlaneLine()->UpdateAll();
    const Events rc = Recut(true);
    // A view that went for want of solids is gone for good.
    if (rc == 0 || !named) step.note_state();
    return rc == 0;
}

std::vector<ZVEntity*> ZVSectionView::GetHatchEdges(const ZVSolid* solid) const {
    std::vector<ZVEntity*> out;
    for (std::size_t i = 0; i < GetNumPlanes(); ++i) {
        const ZVSectionViewPlane* plane = GetPlane(i);
        if (plane == nullptr) continue;
        for (auto kind : {ZVSectionViewPlane::VisibleHatch, ZVSectionViewPlane::ExteriorHatch})
            for (const auto& [key, value] : plane->Map(kind).elements()) {
                const ZVBase* owner = key->Parent();
                if (key == plane || owner == solid || owner == this || key == solid)
                    if (std::find(out.begin(), out.end(), value) == out.end()) out.push_back(value);
            }
    }
    return out;
}

void ZVSectionView::CloseGaps(std::vector<ZVEntity*>* made) {
    if (GetNumPlanes() == 0) return;
    const ZVDocumentContext* doc = GetDocumentContext();
    const double inch = doc != nullptr ? doc->ConvertInchToCurrentUnit(1.0) : 1.0;
    struct End {
        ZVEntity* entity;
        ZVSectionViewPlane* plane;
    };
    // The loose ends of one plane's borders, after the plane's own gaps are closed.
    const auto closeLine = [&](const ZVCoord& a, const ZVCoord& b, ZVEntity* like,
                               ZVSectionViewPlane* plane) {
        if ((a - b).Magnitude() < ZVModellerTolerance::SPAresabs()) return;
        ZVSectionViewPlane::EdgeMap& map = plane->Map(ZVSectionViewPlane::VisibleHatch);
        ZVEntity* key = map.key_of(like);
        if (key == nullptr) key = plane->Map(ZVSectionViewPlane::ExteriorHatch).key_of(like);
        if (key == nullptr) key = plane;
        ZVEntityAttrib attrib;
        like->GetAttrib(attrib);
        auto* joint = molecule()->create<ZVLine>(nullptr, attrib, a, b);
        map.insert(key, joint);
        add_entity(joint);
        if (made != nullptr) made->push_back(joint);
    };
    std::vector<ZVSectionViewRules::GapEnd> previous;
    std::vector<End> previousOwners;
    for (std::size_t i = 0; i < GetNumPlanes(); ++i) {
        ZVSectionViewPlane* plane = GetPlane(i);
        std::vector<ZVSectionViewRules::GapEnd> ends;
        std::vector<End> owners;
        for (auto kind : {ZVSectionViewPlane::VisibleHatch, ZVSectionViewPlane::ExteriorHatch})
            for (const auto& [key, value] : plane->Map(kind).elements()) {
                ZVCoord s, e;
                if (value->EndPts(s, e, nullptr) != 0) continue;
                const void* solid = key == plane ? nullptr : static_cast<const void*>(key->Parent());
                ends.push_back({s, solid, false});
                ends.push_back({e, solid, false});
                owners.push_back({value, plane});
                owners.push_back({value, plane});
            }
        for (const auto& m :
             ZVSectionViewRules::MatchPlaneEnds(ends, ZVModellerTolerance::SPAresabs(), 0.1 * inch))
            closeLine(ends[m.first].point, ends[m.second].point, owners[m.first].entity, plane);
        std::vector<ZVSectionViewRules::GapEnd> open;
        std::vector<End> openOwners;
        for (std::size_t k = 0; k < ends.size(); ++k)
            if (!ends[k].matched) {
                open.push_back(ends[k]);
                openOwners.push_back(owners[k]);
            }
        if (i > 0) {
            unsigned char u1 = 0, u2 = 0;
            ZVCoord p1, p2, normal;
            double angle = 0.0;
            ZVCuttingPlaneLine* line = GetCuttingPlaneLine();
            if (line != nullptr &&
                line->GetPlaneData(static_cast<int>(i), u1, p1, u2, p2, normal, angle) == 0) {
                // The segment as the pieces lie in the view.
                cutToView_.Multiply(p1);
                cutToView_.Multiply(p2);
                std::vector<ZVSectionViewRules::GapEnd> combined = previous;
                std::vector<End> combinedOwners = previousOwners;
                const std::size_t first = combined.size();
                combined.insert(combined.end(), open.begin(), open.end());
                combinedOwners.insert(combinedOwners.end(), openOwners.begin(), openOwners.end());
                for (const auto& m :
                     ZVSectionViewRules::MatchAcrossPlanes(combined, first, p1, p2, 0.01 * inch,
                                                           ZVModellerTolerance::SPAresabs()))
                    closeLine(combined[m.first].point, combined[m.second].point,
                              combinedOwners[m.first].entity, combinedOwners[m.first].plane);
                // A solid that only one of the two planes cut: its face ends at the joint.
                for (const auto& m : ZVSectionViewRules::MatchAtLoneJoints(combined, first, p1, p2,
                                                                           ZVModellerTolerance::SPAresabs()))
                    closeLine(combined[m.first].point, combined[m.second].point,
                              combinedOwners[m.first].entity, combinedOwners[m.first].plane);
                for (std::size_t k = first; k < combined.size(); ++k)
                    open[k - first].matched = combined[k].matched;
            }
        }
        previous.clear();
        previousOwners.clear();
        for (std::size_t k = 0; k < open.size(); ++k)
            if (!open[k].matched) {
                previous.push_back(open[k]);
                previousOwners.push_back(openOwners[k]);
            }
    }
}

void ZVSectionView::DrawXHatches(std::vector<ZVEntity*>& made) {
    backup_view_geometry();
    ZVCuttingPlaneLine* line = GetCuttingPlaneLine();
    ZVMatrix frame;
    if (GetPrimaryInstance() == nullptr && line != nullptr) {
        line->GetNetMatrix(frame);
        frame.RemoveTranslation();
    }
    const ZVCoord normal = line != nullptr ? line->GetPlaneNormal() : ZVCoord(0, 0, 1);
    double theta = std::atan2(normal[1], normal[0]);
    if (theta < 0.0) theta += 2.0 * std::acos(-1.0);
    const std::vector<ZVSolid*> solids = GetSectionedSolids();
    for (std::size_t index = 0; index < solids.size(); ++index) {
        ZVSolid* solid = solids[index];
        const std::vector<ZVEntity*> border = GetHatchEdges(solid);
        ZVHatch* hatch = GetHatch(solid);
        if (border.empty()) {
            if (hatch != nullptr && contains_entity(hatch)) remove_entity(hatch);
            continue;
        }
        zv_ptr_set<ZVEntity> set;
        for (ZVEntity* e : border) set.add(zv_ptr_base(e, kPtrStandard));
        if (hatch != nullptr) {
            if (!contains_entity(hatch)) add_entity(hatch);
            hatch->SetBorderEntities(set);
            made.push_back(hatch);
            continue;
        }
        ZVEntityAttrib attrib;
        solid->GetAttrib(attrib);
        // The hatch attributes' own colour, width and pen; the line style stays the solid's.
        ZVBasicAttrib own;
        GetHatchAttrib().GetValues(own);
        if (own.colour != ZVBasicAttrib::kUnset) attrib.basic.colour = own.colour;
        if (own.width != ZVBasicAttrib::kUnset) attrib.basic.width = own.width;
        if (own.pen != ZVBasicAttrib::kUnset) attrib.basic.pen = own.pen;
        hatch =
            molecule()->create<ZVHatch>(nullptr, attrib, frame, nullptr,
                                        static_cast<unsigned char>(ZVSectionViewRules::HatchPattern(index)),
                                        ZVSectionViewRules::HatchAngle(theta, index), GetHatchSpacing(),
                                        ZVHatch::Types(), false, std::string());
        add_entity(hatch);
        AddHatchMapping(solid, hatch);
        hatch->SetBorderEntities(set);
        if (hatch->GetNumLines() == 0) hatch->SetSpacing(GetHatchSpacing() / 2.0);
        made.push_back(hatch);
    }
}

// ---- sub-attributes ------------------------------------------------------------------------------

namespace {

// Each field of `attrib` that is set goes to `e`; a field left unset (255) takes `from`'s own value.
void ApplySubAttrib(ZVEntity& e, const ZVEntity& from, const ZVBasicAttrib& attrib) {
    constexpr unsigned char kUnset = ZVBasicAttrib::kUnset;
    (void)e.SetColor(attrib.colour == kUnset ? from.GetNetColor() : attrib.colour);
    (void)e.SetPen(attrib.pen == kUnset ? from.GetNetPen() : attrib.pen);
    (void)e.SetWidth(attrib.width == kUnset ? from.GetNetWidth() : attrib.width);
    (void)e.SetStyle(attrib.style == kUnset ? from.GetNetStyle() : attrib.style);
}

void ApplyToMap(const ZVSectionViewPlane::EdgeMap& map, const ZVBasicAttrib& attrib) {
    for (const auto& [key, value] : map.elements()) ApplySubAttrib(*value, *key, attrib);
}

}  // namespace

void ZVSectionViewPlane::SetSubAttrib(int index, const ZVEntityAttrib& attrib) {
    if (index == 0) {
        ApplyToMap(Map(Visible), attrib.basic);
        ApplyToMap(Map(VisibleHatch), attrib.basic);
    } else if (index == 1) {
        ApplyToMap(Map(Exterior), attrib.basic);
        ApplyToMap(Map(ExteriorHatch), attrib.basic);
    }
}

void ZVSectionView::GetSubAttrib(int index, ZVEntityAttrib& out) const {
    const ZVAttrib* own = index == 0   ? &visibleAttrib_
                          : index == 1 ? &exteriorAttrib_
                          : index == 2 ? &hatchAttrib_
                                       : nullptr;
    if (own != nullptr) own->GetValues(out.basic);
}

void ZVSectionView::SetSubAttrib(int index, const ZVEntityAttrib& attrib) {
    if (index < 0 || index > 2) return;
    backup();
    if (index == 2) {
        hatchAttrib_ = ZVAttrib(attrib.basic);
        for (const auto& [solid, hatch] : hatches_.elements()) ApplySubAttrib(*hatch, *solid, attrib.basic);
        return;
    }
    (index == 0 ? visibleAttrib_ : exteriorAttrib_) = ZVAttrib(attrib.basic);
    ApplyToMap(index == 0 ? visibleEdges_ : exteriorEdges_, attrib.basic);
    for (std::size_t i = 0; i < GetNumPlanes(); ++i)
        if (ZVSectionViewPlane* plane = GetPlane(i)) plane->SetSubAttrib(index, attrib);
}

// ZVEntity: the display of classes that draw into their parent's segment, faceted display of curves
// the graphics layer cannot draw itself, and the modeller edges and wire bodies made from entities
// for hidden-line work.
#include "base/ZVResultCode.h"
#include "entities/object/ZVEntity.h"

#include "core/ZVFacetChord.h"
#include "core/ZVModellerTolerance.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "modeller/ZVModellerShape.h"
#include "modeller/geometry/ZVModellerWires.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kEmpty = 3.4028235e38;  // a parameter slot that compaction drops
constexpr int kRoom = 10000;             // points of one faceted range (ZVEntity::kFacetCapacity)

// One scratch area for every faceting call: display runs on one thread, one call at a time. The
// points hold two full ranges so that a wrapped faceting (a..1 then 0..b) refines each range with
// the whole capacity; the parameters and flags serve one range at a time.
struct FacetScratch {
    std::vector<ZVGPoint> points = std::vector<ZVGPoint>(2 * kRoom);
    std::vector<double> params = std::vector<double>(kRoom);
    std::unique_ptr<bool[]> flags = std::make_unique<bool[]>(kRoom);
};

FacetScratch& Scratch() {
    static FacetScratch scratch;
    return scratch;
}

ZVGPoint ToG(const ZVCoord& p) { return ZVGPoint::FromDoubles(p.x(), p.y(), p.z()); }

// The chord test on display points (core/ZVFacetChord.h).
bool SplitFacetSegment(const ZVGPoint& a, const ZVGPoint& b, const ZVGPoint& m, double tolSq, double factor) {
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z}, p[3] = {m.x, m.y, m.z};
    return ::SplitFacetSegment(p0, p1, p, tolSq, factor) != 0;
}

}  // namespace

int ZVEntity::AddGeometryToParent(bool ref) {
    ParentSegment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    UseGeometryKey(ref, AddToHDB());
    return 0;
}

void ZVEntity::RedrawMovedGeometry() {
    if (!MatrixCounted() || GeometryCounted()) return;
    for (const bool ref : {false, true})
        if (GetGeometryKey(ref) != 0) AddToHDB(ref);
}

long ZVEntity::AddToHDBFaceted() const { return AddToHDBFaceted(0.0, 1.0); }

long ZVEntity::AddToHDBFaceted(double a, double b) const {
    return a >= b ? AddToHDBFaceted(a, 1.0, 0.0, b) : AddToHDBFaceted(a, b, 0.0, 0.0);
}

long ZVEntity::AddToHDBFaceted(double a, double b, double c, double d) const {
    FacetScratch& s = Scratch();
    int n = 0;
    DoAddToHDBFaceted(a, b, s.points.data(), n);
    if (c != d) {
        int n2 = 0;
        DoAddToHDBFaceted(c, d, s.points.data() + n, n2);
        n += n2;
    }
    if (n < 2) return 0;
    return zv_entity_graphics::DB().InsertPolyline(std::vector<ZVGPoint>(s.points.begin(), s.points.begin() + n));
}

void ZVEntity::DoAddToHDBFaceted(double a, double b, ZVGPoint* points, int& n) const {
    n = 0;
    const ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return;
    const double tol = doc->ConvertInchToCurrentUnit(0.001);
    FacetScratch& s = Scratch();
    bool* flags = s.flags.get();
    InitFacetingPoints(kFacetCapacity, points, s.params.data(), flags, a, b, n);
    if (n < 2) return;
    RefineSpline(kFacetCapacity, points, s.params.data(), flags, (b - a) / (n - 1), tol * tol, n);
}

void ZVEntity::InitFacetingPoints(int capacity, ZVGPoint* points, double* params, bool* flags, double a, double b,
                                  int& n) const {
    n = std::min(7, capacity);
    for (int i = 0; i < n; ++i) {
        const double f = i / 6.0;
        params[i] = (1 - f) * a + f * b;
        ZVCoord p;
        ParentEvaluate(true, true, 1, params[i], &p);
        points[i] = ToG(p);
        flags[i] = true;
    }
}

void ZVEntity::GetPointsAtParams(int capacity, ZVGPoint* points, const std::vector<double>& breaks, double* params,
                                 bool* flags, double a, double b, int& n) const {
    auto add = [&](double t) {
        ZVCoord p;
        ParentEvaluate(true, true, 1, t, &p);
        points[n] = ToG(p);
        params[n] = t;
        flags[n] = true;
        ++n;
    };
    n = 0;
    if (capacity < 2) return;
    add(a);
    for (std::size_t i = 0; i + 1 < breaks.size() && n + 4 <= capacity; ++i) {
        const double k = breaks[i], k2 = breaks[i + 1];
        if (!(k > a && k < b)) continue;
        add(k);
        if (k2 < b) {
            add(k + (k2 - k) / 3);
            add(k + 2 * (k2 - k) / 3);
        }
    }
    add(b);
}

// Halves every interval still flagged, keeping a middle point only where the chord test asks for
// it; two extra probes at the Gauss points of the interval catch an S-shaped span whose middle
// happens to lie on the chord. A single interval whose ends coincide is a closed curve and is
// always split.
void ZVEntity::RefineSpline(int capacity, ZVGPoint* points, double* params, bool* flags, double step, double tolSq,
                            int& n) const {
    while (true) {
        if (capacity < 2 * n - 1) return;
        for (int i = n - 1; i >= 0; --i) {
            points[2 * i] = points[i];
            params[2 * i] = params[i];
            flags[2 * i] = flags[i];
        }
        n = 2 * n - 1;
        bool split = false;
        auto at = [&](double t) {
            ZVCoord p;
            ParentEvaluate(true, true, 1, t, &p);
            return ToG(p);
        };
        for (int j = 1; j < n; j += 2) {
            if (!flags[j - 1]) {
                params[j] = kEmpty;
                continue;
            }
            const double tm = (params[j - 1] + params[j + 1]) / 2;
            const ZVGPoint mid = at(tm);
            bool need = SplitFacetSegment(points[j - 1], points[j + 1], mid, tolSq, 4000);
            if (!need) {
                const ZVGPoint d = points[j + 1] - points[j - 1];
                const double fit = ZVModellerTolerance::SPAresfit();
                const bool apart = std::fabs(d.x) >= fit || std::fabs(d.y) >= fit || std::fabs(d.z) >= fit;
                if (step <= 0) {
                    need = false;
                } else if (step <= 0.9999 || apart) {
                    need = SplitFacetSegment(points[j - 1], points[j + 1],
                                             at(0.65943609 * params[j - 1] + 0.34056391 * params[j + 1]), tolSq,
                                             4000) ||
                           SplitFacetSegment(points[j - 1], points[j + 1],
                                             at(0.34056391 * params[j - 1] + 0.65943609 * params[j + 1]), tolSq,
                                             4000);
                } else {
                    need = true;
                }
            }
            if (need) {
                points[j] = mid;
                params[j] = tm;
                flags[j] = true;
                split = true;
            } else {
                params[j] = kEmpty;
                flags[j - 1] = false;
            }
        }
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (params[i] == kEmpty) continue;
            points[kept] = points[i];
            params[kept] = params[i];
            flags[kept] = flags[i];
            ++kept;
        }
        n = kept;
        if (!split || step < 1e-6) return;
        step /= 2;
    }
}

int ZVEntity::MakeEdge(ZVModellerShape& edge) const {
    edge = ZVModellerShape();
    return kZVNotSupported;
}

void ZVEntity::MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                         bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table) const {
    std::vector<ZVModellerShape> edges;
    if (const auto trim = inst ? ZVDrawInstView::Of(inst)->FindTrim(this) : std::nullopt) {
        // The instance shows only part of the entity, so its edges come from a trimmed copy; they
        // still stand for this entity.
        ZVEntity* copy = nullptr;
        if (const_cast<ZVEntity*>(this)->ModelizeCopy(ZVMatrix(), ZVS::Rigid, copy, trim->trimStart,
                                                      trim->startSegment, trim->startT, trim->trimEnd,
                                                      trim->endSegment, trim->endT) != 0)
            return;
        copy->MakeEdges(edges, nullptr);
        g_forget(copy);
    } else {
        ZVModellerShape edge;
        if (MakeEdge(edge) != 0 || edge.IsNull()) return;
        edges.push_back(edge);
    }
    if (withAttribs) ZVModellerEntityAttribs::AttachAttribAndModToENTITYList(*this, inst, edges);
    if (withLiveRef) ZVModellerEntityAttribs::AttachLiveRefToENTITYList(*this, ref, table, edges);
    list.insert(list.end(), edges.begin(), edges.end());
}

void ZVEntity::MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool, bool,
                          bool, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                          bool skip) const {
    if (skip) return;
    std::vector<ZVModellerShape> edges;
    MakeEdges(edges, inst, withAttribs, withLiveRef, ref, table);
    std::vector<ZVModellerShape> bodies;
    (void)ZVModellerWires::FromEdges(edges, bodies);
    if (withAttribs) ZVModellerEntityAttribs::AttachAttribAndModToENTITYList(*this, inst, bodies);
    if (withLiveRef) ZVModellerEntityAttribs::AttachLiveRefToENTITYList(*this, ref, table, bodies);
    list.insert(list.end(), bodies.begin(), bodies.end());
}

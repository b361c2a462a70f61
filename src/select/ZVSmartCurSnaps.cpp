// ZVSmartCur: the graphics pick at the cursor and the snap points of the candidates (point,
// ends, centre, midpoint, quadrants, nearest point and the crossings of two candidates).
#include "app/views/ZVPartViewCore.h"
#include "app/views/ZVScreenMetrics.h"
#include "base/ZVNumText.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntity.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVPick.h"
#include "select/ZVSmartCurState.h"

#include <cmath>
#include <numbers>

namespace zv_smartcur {

namespace {

// Turns the cursor position into graphics hits and the candidates into the points they offer.
// PickAtCursor converts the cursor to window coordinates and PickInView runs the query there;
// FindSnaps then fills a candidate's point slots and marks the valid ones in its found bits, and
// IntersectPair adds the crossings of two candidates. Where a kind has several possible points,
// ViewDistance decides, so the one that looks nearest in the view wins. FindNearest leaves its
// segment and parameter in the candidate, and IntersectPair starts its search from them.
constexpr int kCurveSnaps =
    ZVSmartCur::kEnd | ZVSmartCur::kMid | ZVSmartCur::kX3d | ZVSmartCur::kX2d | ZVSmartCur::kNearest;

// Only the nearest-point search goes through this test; the other geometry calls here accept 0
// alone.
bool Usable(int result) {
    return result == 0 || result == 76;
}

// Keeps `p` as the kind's point when it lies nearer the cursor (in the view) than the one kept.
bool Nearer(const ZVSmartCur::State& s, const ZVCoord& p, double& best) {
    // `best` starts at HUGE_VAL and shrinks with each accepted point. The negated test turns away
    // ties, so the first point found stays, and also a NaN distance.
    const double d = ViewDistance(s, p);
    if (!(d < best)) return false;
    best = d;
    return true;
}

void FindEnd(ZVSmartCur::State& s, Candidate& c, ZVEntity& e) {
    double best = HUGE_VAL;
    switch (c.maskType) {
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
        case 30: {
            ZVCoord start, end;
            if (e.EndPts(start, end, &c.world) != 0) return;
            // The start always belongs to segment 1. A closed curve offers only its start, and the
            // end must be strictly nearer to replace it.
            if (Nearer(s, start, best)) c.points[2] = start, c.endStart = true, c.endSegment = 1;
            if (!e.Closed() && Nearer(s, end, best))
                c.points[2] = end, c.endStart = false, c.endSegment = std::max(1, e.SegmentCount());
            break;
        }
        case 4: {
            const auto* polyline = dynamic_cast<const ZVPolyline*>(&e);
            if (!polyline) return;
            const unsigned long n = polyline->GetNumPoints();
            // With no vertices the loop does not run, `best` stays at HUGE_VAL and no end is
            // reported.
            for (unsigned long i = 0; i < n; ++i) {
                const ZVCoord p = polyline->GetWorldPoint(i) * c.world;
                if (!Nearer(s, p, best)) continue;
                // Every vertex but the last starts its segment; the last ends the last one.
                c.points[2] = p;
                // With four vertices, indices 0 to 2 start segments 1 to 3 and index 3 ends
                // segment 3. Writing i + 1 < n avoids the unsigned wrap of n - 1, and a single
                // vertex still gets segment 1.
                c.endStart = i + 1 < n;
                c.endSegment = c.endStart ? static_cast<int>(i) + 1 : std::max(1, static_cast<int>(n) - 1);
            }
            break;
        }
        case 27:
            // These are local coordinates, taken through the entity's own ToWorld and then through
            // the candidate's matrix. Only the origin counts as the start.
            for (const ZVCoord& local : {ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(0, 1, 0)}) {
                ZVCoord p = local;
                e.ToWorld(p);
                p = p * c.world;
                if (Nearer(s, p, best))
                    c.points[2] = p, c.endStart = local == ZVCoord(0, 0, 0), c.endSegment = 1;
            }
            break;
        default:
            return;
    }
    // A finite `best` proves that a point was stored; points[2] means nothing without this bit.
    if (best < HUGE_VAL) c.found |= ZVSmartCur::kEnd;
}

void FindCentre(Candidate& c, ZVEntity& e) {
    if (c.maskType == 3) {
        if (const auto* arc = dynamic_cast<const ZVArc*>(&e)) {
            c.points[3] = arc->GetWorldCenter() * c.world;
            c.found |= ZVSmartCur::kCenter;
        }
    } else if (c.maskType == 5) {
        const auto* conic = dynamic_cast<const ZVConic*>(&e);
        ZVCoord centre;
        // Conics of another type, or without a centre, leave the bit unset.
        if (conic && conic->GetType() == 3 && conic->GetWorldCenter(centre) == 0) {
            c.points[3] = centre * c.world;
            c.found |= ZVSmartCur::kCenter;
        }
    }
}

void FindQuadrant(ZVSmartCur::State& s, Candidate& c, ZVEntity& e) {
    const auto* arc = c.maskType == 3 ? dynamic_cast<const ZVArc*>(&e) : nullptr;
    if (!arc) return;
    double best = HUGE_VAL;
    // Tries 0, 90, 180 and 270 degrees and keeps the angle of the winner along with its point.
    for (int q = 0; q < 4; ++q) {
        const double angle = q * std::numbers::pi / 2.0;
        ZVCoord p;
        int segment = 1;
        double t = 0.0;
        // Only the quadrant points that lie on the arc.
        if (arc->Polar(angle, p, segment, t, &c.world) != 0) continue;
        if (Nearer(s, p, best)) c.points[5] = p, c.quadrantAngle = angle;
    }
    if (best < HUGE_VAL) c.found |= ZVSmartCur::kQuadrant;
}

// The nearest point on the candidate to the cursor as the view shows it.
bool FindNearest(ZVSmartCur::State& s, Candidate& c, ZVEntity& e, ZVCoord* point) {
    ZVCoord nearest;
    int segment = 1;
    double t = 0.0, distance = 0.0;
    if (!Usable(e.NearPt(s.cursorWorld, true, nearest, segment, t, distance, false, false, &s.viewMatrix,
                         &c.world)))
        return false;
    // Set only on success, so a caller that needs start values must supply its own after a
    // failure. IntersectPair passes a null `point` because it wants just the segment and
    // parameter.
    c.nearKnown = true;
    c.nearSegment = segment;
    c.nearT = t;
    if (point) *point = nearest;
    return true;
}

}  // namespace

// A cheap filter by type: true means a snap is worth trying, not that FindSnaps will find a point.
bool MaskTypeOffers(int maskType, int snaps) {
    switch (maskType) {
        case 1:
            return (snaps & (ZVSmartCur::kPoint | ZVSmartCur::kNearest)) != 0;
        case 2:
        case 4:
        case 6:
        case 7:
        case 30:
            return (snaps & kCurveSnaps) != 0;
        case 3:
        case 5:
            // Anything but the point snap will do: 0x01 gives false, 0x11 leaves 0x10 and gives
            // true. The 0xFF drops bits above the snap set.
            return (snaps & ~ZVSmartCur::kPoint & 0xFF) != 0;
        case 27:
            return (snaps & ZVSmartCur::kEnd) != 0;
        default:
            return false;
    }
}

bool ToPixels(const ZVSmartCur::State& s, const ZVCoord& p, double& x, double& y) {
    const ZVPartDoc* doc = s.doc.Get();
    if (!doc || !s.view) return false;
    ZVCoord q = p;
    doc->ActiveToDisplay(q);
    if (!s.view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, q)) return false;
    // Written before the finite test, so x and y may be used only when the result is true.
    x = q.x();
    y = q.y();
    return std::isfinite(x) && std::isfinite(y);
}

double ViewDistance(const ZVSmartCur::State& s, const ZVCoord& p) {
    ZVCoord q = p;
    if (const ZVPartDoc* doc = s.doc.Get()) doc->ActiveToDisplay(q);
    // Dividing by the view matrix expresses the point in view axes. Depth is then ignored: with
    // the cursor at (0, 0), a point at (3, 4, 100) is 5 away.
    s.viewMatrix.Divide(q);
    return std::hypot(q.x() - s.cursorView.x(), q.y() - s.cursorView.y());
}

ZVMatrix ModelPlane(const ZVSmartCur::State& s, const ZVDrawInst& inst) {
    // Until Invert this matrix runs from the model to the sheet, despite its name. Inverted, it
    // carries the view's plane into model space, where IntersectPair looks for apparent crossings.
    ZVMatrix toModel = inst.ModelToInst();
    inst.ToWorld(toModel);
    toModel.Invert();
    ZVMatrix plane = s.viewMatrix;
    plane *= toModel;
    return plane;
}

void FindSnaps(ZVSmartCur::State& s, int i, int snaps) {
    // Slots in `points` are numbered by kind: 0 nearest, 1 point, 2 end, 3 centre, 4 midpoint, 5
    // quadrant, 6 the 3D crossing and 7 the apparent one.
    Candidate& c = s.candidates[static_cast<std::size_t>(i)];
    ZVEntity* e = c.entity.get();
    if (!e) return;
    // The nearest point excludes the rest: with this bit set no other kind is tried, even if its
    // bit is set too.
    if (snaps & ZVSmartCur::kNearest) {
        ZVCoord p;
        double length = 0.0;
        // The length along the entity is the model's, also where the entity is seen on a sheet.
        if (FindNearest(s, c, *e, &p) &&
            e->Length(1, 0.0, c.nearSegment, c.nearT, length, nullptr, &c.model) == 0) {
            // Reached only when the length is known as well. If Length fails the kind is not
            // offered, yet the near segment and parameter stay usable for IntersectPair.
            c.points[0] = p;
            c.nearLength = length;
            c.found |= ZVSmartCur::kNearest;
        }
        return;
    }
    if ((snaps & ZVSmartCur::kPoint) && c.maskType == 1) {
        // The mask type and the real class must agree; otherwise the candidate offers no point.
        if (const auto* point = dynamic_cast<const ZVPoint*>(e)) {
            c.points[1] = point->GetWorldCoord() * c.world;
            c.found |= ZVSmartCur::kPoint;
        }
    }
    if (snaps & ZVSmartCur::kEnd) FindEnd(s, c, *e);
    if (snaps & ZVSmartCur::kCenter) FindCentre(c, *e);
    if ((snaps & ZVSmartCur::kMid) && c.maskType != 1) {
        ZVCoord p;
        int segment = 1;
        double t = 0.0;
        if (e->MidPt(p, segment, t, &c.world) == 0) {
            c.points[4] = p;
            c.found |= ZVSmartCur::kMid;
        }
    }
    if (snaps & ZVSmartCur::kQuadrant) FindQuadrant(s, c, *e);
}

void IntersectPair(ZVSmartCur::State& s, int i, int j, bool apparent) {
    Candidate& a = s.candidates[static_cast<std::size_t>(i)];
    Candidate& b = s.candidates[static_cast<std::size_t>(j)];
    ZVEntity* ea = a.entity.get();
    ZVEntity* eb = b.entity.get();
    if (!ea || !eb) return;
    // The searches start at the points nearest the cursor (the curves' starts when there are none).
    for (auto [c, e] : {std::pair{&a, ea}, std::pair{&b, eb}}) {
        // A candidate can take part in several pairs, so its near point is searched for once and
        // then reused.
        if (c->nearKnown) continue;
        // Marking a failed search as known keeps the next pair from repeating it.
        if (!FindNearest(s, *c, *e, nullptr)) c->nearKnown = true, c->nearSegment = 1, c->nearT = 0.0;
    }
    // The crossing is found in the model. Curves seen on the sheet through a view cross there
    // only with curves of the same view, and the crossing is then taken to the sheet.
    if (a.onSheet != b.onSheet || (a.onSheet && !(a.inst == b.inst))) return;
    ZVDrawInst* sheetView = a.onSheet ? a.inst.Get() : nullptr;
    // The drawing view is held by handle and may be gone, in which case there is no sheet to take
    // the crossing to.
    if (a.onSheet && !sheetView) return;
    const ZVMatrix plane = sheetView ? ModelPlane(s, *sheetView) : s.viewMatrix;
    ZVCoord p;
    // Copies, because Intersect overwrites them with the solution while the candidate's own values
    // must remain the start for its other pairs.
    int s1 = a.nearSegment, s2 = b.nearSegment;
    double t1 = a.nearT, t2 = b.nearT;
    if (ZVMathEntity::Intersect(a.entity, nullptr, b.entity, nullptr, p, s1, t1, s2, t2, true,
                                apparent ? &plane : nullptr) != 0)
        return;
    // Must precede the distance test, which compares with a point already stored in sheet
    // coordinates.
    if (sheetView) sheetView->ModelToLayout(p);
    const int kind = apparent ? 7 : 6;
    const int bit = KindBit(kind);
    // One candidate may cross several others; only the crossing nearest the cursor is kept, and a
    // tie keeps the earlier one.
    if ((a.found & bit) && !(ViewDistance(s, p) < ViewDistance(s, a.points[kind]))) return;
    a.points[kind] = p;
    a.found |= bit;
    // Slot 0 is the 3D crossing and slot 1 the apparent one. It is stored with the first candidate
    // alone: segment1 and t1 lie on that curve, segment2 and t2 on `other`.
    Crossing& x = a.crossings[kind - 6];
    x.other = b.entity;
    x.otherInst = b.inst;
    x.segment1 = s1, x.segment2 = s2;
    x.t1 = t1, x.t2 = t2;
}

std::vector<ZVGPickHit> PickInView(ZVPartViewCore& view, double windowX, double windowY, unsigned long flags,
                                   bool positions) {
    const long viewKey = view.GetViewKey();
    const long sceneKey = view.GetSceneKey();
    // The height is a divisor further down, so an empty window has to leave here.
    if (viewKey == 0 || sceneKey == 0 || view.PixelWidth() <= 0 || view.PixelHeight() <= 0) return {};
    if (!std::isfinite(windowX) || !std::isfinite(windowY)) return {};
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGCamera> camera = db.NetCamera(sceneKey);
    if (!camera) return {};
    const ZVPartDoc* doc = view.GetDocument();
    const bool layout = doc && doc->InLayoutMode();

    // The graphics system's proximity is in centimetres of screen, given to two decimals.
    const std::string centimetres = zv::FormatFixed(ZVSmartCur::GetSelProx() * 2.54, 2);
    // Parsed back from the rounded text so that the query and the driver option use the same size.
    // A radius of 0.2 inches is 0.508 cm, written as 0.51, hence 5.1 mm; at 4 pixels per mm that
    // is 20.4 pixels.
    const double pixels = zv::ParseDouble(centimetres).value_or(0.0) * 10.0 * ZVScreenMetrics::PixelsPerMm();
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Point;
    query.camera = *camera;
    query.width = view.PixelWidth();
    query.height = view.PixelHeight();
    query.region = {{windowX, windowY}};
    // Expressed on a scale where the window is 2 units high: 20.4 pixels in a height of 816 give
    // 0.05.
    query.proximity = pixels * 2.0 / query.height;

    ZVOpenSegment open(viewKey);
    if (open.Key() == kZVGFailed) return {};
    // The general selectability comes first and the position prompt then narrows it. From here to
    // RestorePickSelectability there is no early return; one added in between would leave the
    // pick's settings in force.
    SetPickSelectability(flags, layout);
    if (positions) db.SetSelectability("text = off, faces = off, lights = off, images = off, vertices = off");
    db.SetDriverOptions("selection proximity = " + centimetres);
    std::vector<ZVGPickHit> hits = db.Pick(viewKey, query);
    // The view keeps the options of an ordinary pick.
    if (positions) SetPickSelectability(flags, layout);
    RestorePickSelectability(flags);
    return hits;
}

std::vector<ZVGPickHit> PickAtCursor(const ZVSmartCur::State& s, unsigned long flags) {
    const ZVPartDoc* doc = s.doc.Get();
    if (!s.view || !doc) return {};
    ZVCoord window = s.cursorWorld;
    // The cursor is kept in the document's active coordinates, while Convert expects display
    // coordinates, so this step has to come first.
    doc->ActiveToDisplay(window);
    if (!s.view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, window)) return {};
    return PickInView(*s.view, window.x(), window.y(), flags, s.mode == ZVSmartCur::Position);
}

}  // namespace zv_smartcur

// ZVEntity: trimming and breaking curves at cuts, built on each class's DoTrim.
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/object/ZVCurvePair.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVRefOverlayValues.h"

#include <utility>

namespace {

// Overlay numbers of the extension interface for cuts at a position and at a plane.
constexpr int kOverlayBreakDivide = 1;
constexpr int kOverlayBreakDouble = 2;
constexpr int kOverlayBreakEntity = 3;
// Each trim number is its break counterpart plus 10.
constexpr int kOverlayTrimDivide = 11;
constexpr int kOverlayTrimDouble = 12;
constexpr int kOverlayTrimEntity = 13;
constexpr int kOverlayBreakPlane = 4;
constexpr int kOverlayBreakPos = 5;
constexpr int kOverlayTrimPlane = 14;
constexpr int kOverlayTrimPos = 15;

// A place on a curve: segments count from 1 to SegmentCount(), and t runs from 0 to 1 within a
// segment.
struct Pos {
    int segment;
    double t;
};

// Orders by segment first, so (1, 0.9) comes before (2, 0.1). The comparison is strict: of two
// equal places neither is before the other.
bool Before(const Pos& a, const Pos& b) { return a.segment < b.segment || (a.segment == b.segment && a.t < b.t); }

ZVSMatrix OverlayMatrix(const ZVMatrix& m) {
    ZVSMatrix out;
    const auto stored = m.StoredValues();
    out.SetStoredValues(std::vector<double>(stored.begin(), stored.end()));
    return out;
}

ZVSCoord OverlayPoint(const ZVCoord& p) { return ZVSCoord(p.x(), p.y(), p.z()); }

// s1 and t1 lie on the first curve given to Crossings, s2 and t2 on the second, whichever of them
// did the intersecting.
struct Crossing {
    int s1;
    double t1;
    int s2;
    double t2;
};

// Every crossing of a (through ma) with b (through mb), seen in `plane` when given: 0, 65 for
// none, 41 for curves of several segments that find no crossings segment by segment.
int Crossings(const ZVEntity& a, const ZVMatrix* ma, const ZVEntity& b, const ZVMatrix* mb, const ZVMatrix* plane,
              std::vector<Crossing>& out) {
    out.clear();
    std::vector<ZVCoord> points;
    std::vector<int> s1, s2;
    std::vector<double> u1, u2;
    std::optional<int> bySegments = a.IntersectBySegments(b, points, s1, u1, s2, u2, false, plane, ma, mb);
    // An empty optional means that a has no segment-by-segment answer, so b is asked. The outputs
    // and matrices are swapped along with the curves, which keeps s1 and u1 describing a.
    if (!bySegments) bySegments = b.IntersectBySegments(a, points, s2, u2, s1, u1, false, plane, mb, ma);
    int r = 0;
    if (bySegments) {
        r = *bySegments;
    } else {
        if (a.SegmentCount() != 1 || b.SegmentCount() != 1) return kZVNotSupported;
        r = ZVCurvePair::IntersectCurves(a, b, points, u1, u2, 0, plane, ma, mb);
        // IntersectCurves yields parameters only; both curves have a single segment here, so each
        // crossing lies on segment 1.
        s1.assign(u1.size(), 1);
        s2.assign(u2.size(), 1);
    }
    if (r != 0 && r != 65) return r;
    for (std::size_t i = 0; i < u1.size(); ++i) out.push_back({s1[i], u1[i], s2[i], u2[i]});
    // An empty list becomes 65 even when the intersection reported 0. A result of 0 therefore
    // promises at least one crossing, and TrimBreakFindInt relies on that when it takes the front
    // element.
    return out.empty() ? 65 : 0;
}

// Drops a copy that did not become a piece.
void Drop(ZVEntity* copy) {
    if (copy) g_forget(copy);
}

}  // namespace

// Each flag says whether that end of the curve moves to the place after it. As the callers here
// use it, (false, 1, 0.0, true, s, t) keeps the part up to the cut, (true, s, t, false, last, 1.0)
// the part beyond it, and two true flags the part between two cuts. This base version refuses; a
// class that can be cut overrides it.
int ZVEntity::DoTrim(bool, int, double, bool, int, double) { return kZVNotSupported; }

int ZVEntity::Trim(bool start, int segment, double t) {
    if (Forbids(ZVS::RC_Trim)) return kZVForbidden;
    // Exactly one flag is set: with start true the curve begins at the cut and keeps its old end,
    // otherwise it ends there. Dependents are updated even when the cut fails, but not when it is
    // forbidden.
    const int result = DoTrim(start, segment, t, !start, segment, t);
    UpdateAll();
    return result;
}

int ZVEntity::TrimDouble(int segment1, double t1, int segment2, double t2) {
    if (Forbids(ZVS::RC_TrimDouble)) return kZVForbidden;
    // The places are passed on in the order given, as start and end; unlike TrimBreakBetween,
    // nothing sorts them here.
    const int result = DoTrim(true, segment1, t1, true, segment2, t2);
    UpdateAll();
    return result;
}

// True when the pick lies beyond the cut, so that the callers keep the part from the cut onwards:
// a cut at 0.3 with a pick at 0.7 gives true.
bool ZVEntity::PickAfter(int segment, double t, int pickSegment, double pickT) const {
    if (CanTrimClosed()) {
        // A cut at either end of a closed curve's range has no inside to compare with: the pick's
        // half of the range decides.
        if (ZVMath::CompareToZero(t) > 0 && ZVMath::CompareDoubles(t, 1.0) < 0) return t < pickT;
        // With the cut at 1.0 and the pick at 0.2 this gives true, although 0.2 is less than the
        // cut, because the cut counts as the start of the range as well.
        return pickT < 0.5;
    }
    // A pick exactly on the cut counts as not after it, so the part before the cut is the one
    // kept.
    return segment < pickSegment || (segment == pickSegment && t < pickT);
}

int ZVEntity::TrimBreakAt(bool trim, int pickSegment, double pickT, int segment, double t,
                          ZVAtomSet<ZVEntity>& pieces) {
    // Decides which side this entity keeps: the one holding the pick. A trim stops there and
    // leaves pieces untouched; a break gives the opposite side to a copy.
    const bool after = PickAfter(segment, t, pickSegment, pickT);
    if (trim) return DoTrim(after, segment, t, !after, segment, t);
    ZVEntity* copy = nullptr;
    // Copied before this entity is cut, while the full extent is still there for the other side to
    // be taken from.
    DoCopyEntity(copy);
    if (!copy) return kZVInvalid;
    const int result = DoTrim(after, segment, t, !after, segment, t);
    // The copy is cut only after this entity has been. If the copy alone fails, result is still 0,
    // so kZVInvalid is returned in its place.
    if (result != 0 || copy->DoTrim(!after, segment, t, after, segment, t) != 0) {
        Drop(copy);
        return result != 0 ? result : kZVInvalid;
    }
    pieces.clear();
    pieces.insert(copy);
    return 0;
}

// Cuts at two places, with this entity always one of the resulting parts and any others returned
// in pieces. For an open curve cut at 0.2 and 0.6, trim with divide leaves 0 to 0.2 and 0.6 to 1,
// while trim alone leaves 0.2 to 0.6. A break keeps all three parts: this entity becomes the first
// of them when dividing, otherwise the middle one.
int ZVEntity::TrimBreakBetween(bool trim, bool divide, int pickSegment, double pickT, int segmentA, double tA,
                               int segmentB, double tB, ZVAtomSet<ZVEntity>& pieces) {
    pieces.clear();
    Pos a{segmentA, tA}, b{segmentB, tB};
    // The cuts may arrive in either order; the branches below count on a coming first along the
    // curve.
    if (Before(b, a)) std::swap(a, b);
    const Pos pick{pickSegment, pickT};
    const int last = SegmentCount();
    const bool closed = Closed();
    // A closed curve keeps the part holding the pick: from B over the closing point to A when the
    // pick lies outside A..B. An end at parameter 0 on the start's segment then means its end.
    auto orderForPick = [&](Pos& from, Pos& to) {
        // With cuts at 0.2 and 0.6 and the pick at 0.8, the ends swap and the part runs from 0.6
        // through the closing point to 0.2. With the pick at 0.4 they stay as they are.
        if (Before(pick, from) || Before(to, pick)) std::swap(from, to);
        // With cuts at 0 and 0.6 and the pick at 0.8, the swap gives 0.6 to 0, which is turned
        // into 0.6 to 1.
        if (from.segment == to.segment && to.t < from.t && to.t == 0.0) to.t = 1.0;
    };
    // Gives null when no copy could be made. Each branch tests for that before it cuts anything,
    // so a failed copy leaves this entity whole.
    auto makeCopy = [this]() {
        ZVEntity* copy = nullptr;
        DoCopyEntity(copy);
        return copy;
    };
    // Dividing ignores the pick: the stretch between the cuts is the one removed, wherever the
    // user picked.
    if (trim && divide) {
        ZVEntity* copy = makeCopy();
        if (!copy) return kZVInvalid;
        const int result = DoTrim(false, 1, 0.0, true, a.segment, a.t);
        if (result != 0 || copy->DoTrim(true, b.segment, b.t, false, last, 1.0) != 0) {
            Drop(copy);
            return result;
        }
        pieces.insert(copy);
        return 0;
    }
    if (trim) {
        // Only a closed curve lets the pick choose the part. An open one keeps the stretch between
        // the cuts.
        if (closed) orderForPick(a, b);
        return DoTrim(true, a.segment, a.t, true, b.segment, b.t);
    }
    if (divide) {
        // Both copies are needed at full extent, so they are made before this entity is shortened
        // to the part up to the first cut.
        ZVEntity* first = makeCopy();
        ZVEntity* second = makeCopy();
        if (!first || !second) {
            Drop(first);
            Drop(second);
            return kZVInvalid;
        }
        const int result = DoTrim(false, 1, 0.0, true, a.segment, a.t);
        if (result != 0 || first->DoTrim(true, b.segment, b.t, false, last, 1.0) != 0 ||
            second->DoTrim(true, a.segment, a.t, true, b.segment, b.t) != 0) {
            Drop(first);
            Drop(second);
            return result != 0 ? result : kZVInvalid;
        }
        pieces.insert(first);
        pieces.insert(second);
        return 0;
    }
    // Two cuts split a closed curve into two parts, not three, so one copy is enough: this entity
    // keeps the part with the pick and the copy takes the rest.
    if (closed) {
        ZVEntity* copy = makeCopy();
        if (!copy) return kZVInvalid;
        orderForPick(a, b);
        Pos from = b, to = a;
        // The exchanged ends need the same treatment of parameter 0. With cuts at 0 and 0.6 and
        // the pick at 0.3, this entity keeps 0 to 0.6 and the copy would run from 0.6 to 0, which
        // becomes 0.6 to 1.
        if (from.segment == to.segment && to.t < from.t && to.t == 0.0) to.t = 1.0;
        const int result = DoTrim(true, a.segment, a.t, true, b.segment, b.t);
        if (result != 0 || copy->DoTrim(true, from.segment, from.t, true, to.segment, to.t) != 0) {
            Drop(copy);
            return result != 0 ? result : kZVInvalid;
        }
        pieces.insert(copy);
        return 0;
    }
    // An open curve falls into three parts; this entity keeps the middle and the copies take the
    // two ends.
    ZVEntity* before = makeCopy();
    ZVEntity* beyond = makeCopy();
    if (!before || !beyond) {
        Drop(before);
        Drop(beyond);
        return kZVInvalid;
    }
    const int result = DoTrim(true, a.segment, a.t, true, b.segment, b.t);
    if (result != 0 || before->DoTrim(false, 1, 0.0, true, a.segment, a.t) != 0 ||
        beyond->DoTrim(true, b.segment, b.t, false, last, 1.0) != 0) {
        Drop(before);
        Drop(beyond);
        return result != 0 ? result : kZVInvalid;
    }
    pieces.insert(before);
    pieces.insert(beyond);
    return 0;
}

// On entry segment and t hold the pick on this curve; on success they hold the crossing nearest to
// it, and segmentB and tB the same crossing on the boundary. On failure none of the four is
// changed.
int ZVEntity::TrimBreakFindInt(const ZVMatrix* place, const ZVMatrix& view, int& segment, double& t,
                               const ZVEntity* boundary, const ZVMatrix* boundaryPlace, int& segmentB,
                               double& tB) const {
    if (!boundary) return kZVNotSupported;
    std::vector<Crossing> found;
    int r = Crossings(*this, place, *boundary, boundaryPlace, nullptr, found);
    // Curves that miss each other in space may still cross as the user sees them.
    if (r != 0) r = Crossings(*this, place, *boundary, boundaryPlace, &view, found);
    if (r != 0) return r;
    const Crossing* best = &found.front();
    // Nearness is measured in parameters, not in length, with a segment counting as 1: from a pick
    // at (1, 0.8), a crossing at (2, 0.1) is 0.3 away.
    auto away = [&](const Crossing& c) { return std::fabs((c.s1 - segment) + (c.t1 - t)); };
    // The comparison is strict, so of two equally near crossings the first one found is taken.
    for (const Crossing& c : found)
        if (away(c) < away(*best)) best = &c;
    segment = best->s1;
    t = best->t1;
    segmentB = best->s2;
    tB = best->t2;
    return 0;
}

int ZVEntity::TrimBreak(bool trim, bool thisFirst, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick,
                        int& segment, double& t, const ZVEntity* boundary, const ZVMatrix* boundaryPlace,
                        const ZVCoord&, int& segment2, double& t2, ZVAtomSet<ZVEntity>& pieces) {
    if (!Forbids(trim ? ZVS::RC_Trim : ZVS::RC_Break)) {
        // The search overwrites segment and t with the crossing, but TrimBreakAt still needs the
        // pick to tell which side to keep.
        const int pickSegment = segment;
        const double pickT = t;
        int r = 0;
        // The curve that runs the search supplies the pick that selects the crossing: this
        // entity's own pick when thisFirst is set, else the pick on the boundary. A null boundary
        // goes through the first call, which answers kZVNotSupported.
        if (thisFirst || !boundary) {
            r = TrimBreakFindInt(place, view, segment, t, boundary, boundaryPlace, segment2, t2);
        } else {
            r = boundary->TrimBreakFindInt(boundaryPlace, view, segment2, t2, this, place, segment, t);
        }
        if (r != 0) return r;
        (void)TrimBreakAt(trim, pickSegment, pickT, segment, t, pieces);
    }
    // Reached also when reference control forbids the cut, so the overlay is called in that case
    // too; a failed search has already returned.
    ZVRefOverlayValues values;
    values.matrix = OverlayMatrix(view);
    values.other = const_cast<ZVEntity*>(boundary);
    if (boundaryPlace) values.matrix2 = OverlayMatrix(*boundaryPlace);
    values.point = OverlayPoint(pick);
    CallOverlay(trim ? kOverlayTrimEntity : kOverlayBreakEntity, values, true);
    UpdateAll();
    return 0;
}

int ZVEntity::TrimBreakBoth(bool trim, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick, int segment,
                            double t, ZVEntity* other, const ZVCoord& pick2, int segment2, double t2,
                            ZVAtomSet<ZVEntity>& pieces) {
    pieces.clear();
    if (!other) return kZVNotSupported;
    // TrimBreak replaces segment2 and t2 with the crossing, while the later cut of the other
    // entity needs the original pick to choose its side.
    const int pickSegment2 = segment2;
    const double pickT2 = t2;
    // With thisFirst false, the pick on the other entity selects the crossing. The other entity is
    // passed without a placement.
    if (const int r = TrimBreak(trim, false, place, view, pick, segment, t, other, nullptr, pick2, segment2, t2, pieces);
        r != 0)
        return r;
    // The other entity is cut at its side of the corner; its reference control is not asked. When
    // this entity may not be cut no crossing was looked for, and the other stays as it is too.
    ZVAtomSet<ZVEntity> otherPieces(2);
    // The other entity's pieces are collected in a set of their own, because TrimBreakAt clears
    // the set it fills and would lose this entity's pieces.
    if (!Forbids(trim ? ZVS::RC_Trim : ZVS::RC_Break) &&
        other->TrimBreakAt(trim, pickSegment2, pickT2, segment2, t2, otherPieces) == 0)
        for (ZVEntity* e : otherPieces.elements()) pieces.insert(e);
    // TrimBreak has already called the overlay with this entity as the one cut. This second call
    // exchanges the roles: the other entity is cut and this one is the boundary.
    ZVRefOverlayValues values;
    values.entity = other;
    values.other = this;
    values.matrix = OverlayMatrix(view);
    values.matrix2 = OverlayMatrix(place ? *place : ZVMatrix());
    values.point = OverlayPoint(pick);
    CallOverlay(trim ? kOverlayTrimEntity : kOverlayBreakEntity, values, true);
    UpdateAll();
    return 0;
}

int ZVEntity::DoTrimBreakDouble(bool trim, bool divide, const ZVMatrix* place, const ZVMatrix& view, int segment,
                                double t, const ZVEntity* b1, const ZVMatrix* b1Place, const ZVEntity* b2,
                                const ZVMatrix* b2Place, int& s1, double& t1, int& s2, double& t2,
                                ZVAtomSet<ZVEntity>& pieces) {
    pieces.clear();
    // Both searches start from copies of the pick, since each overwrites its start with a
    // crossing, and TrimBreakBetween needs the pick itself at the end.
    int sa = segment, sb = segment;
    double ta = t, tb = t;
    // Placements are compared by address, so one entity seen through two placements counts as two
    // boundaries. In this branch s1, t1, s2 and t2 must arrive holding the picks on the boundary;
    // in the other they are only filled in.
    if (b1 && b1 == b2 && b1Place == b2Place) {
        // One boundary picked twice: each pick on it names the crossing nearest to it, so that the
        // two cuts fall where the boundary crosses this entity near each pick (from this entity's
        // own pick both would find the same crossing).
        if (const int r = b1->TrimBreakFindInt(b1Place, view, s1, t1, this, place, sa, ta); r != 0) return r;
        if (const int r = b2->TrimBreakFindInt(b2Place, view, s2, t2, this, place, sb, tb); r != 0) return r;
    } else {
        if (const int r = TrimBreakFindInt(place, view, sa, ta, b1, b1Place, s1, t1); r != 0) return r;
        if (const int r = TrimBreakFindInt(place, view, sb, tb, b2, b2Place, s2, t2); r != 0) return r;
    }
    // The two crossings may come in any order along the curve, as TrimBreakBetween sorts them.
    return TrimBreakBetween(trim, divide, segment, t, sa, ta, sb, tb, pieces);
}

int ZVEntity::TrimBreakDouble(bool trim, bool divide, const ZVMatrix* place, const ZVMatrix& view, int segment,
                              double t, const ZVEntity* b1, const ZVMatrix* b1Place, const ZVEntity* b2,
                              const ZVMatrix* b2Place, const ZVCoord& pick1, int s1, double t1, const ZVCoord& pick2,
                              int s2, double t2, ZVAtomSet<ZVEntity>& pieces) {
    int result = 0;
    if (!Forbids(trim ? ZVS::RC_TrimDouble : ZVS::RC_BreakDouble))
        result = DoTrimBreakDouble(trim, divide, place, view, segment, t, b1, b1Place, b2, b2Place, s1, t1, s2, t2,
                                   pieces);
    // The overlay values are built only when something is attached to receive them. This happens
    // even after a failed or forbidden cut, and the result returned is that of the cut alone.
    if (copious_list_size() > 0) {
        ZVRefOverlayValues values;
        values.matrix = OverlayMatrix(view);
        values.other = const_cast<ZVEntity*>(b1);
        values.third = const_cast<ZVEntity*>(b2);
        if (b1Place) values.matrix2 = OverlayMatrix(*b1Place);
        if (b2Place) values.matrix3 = OverlayMatrix(*b2Place);
        values.point = OverlayPoint(pick1);
        values.point2 = OverlayPoint(pick2);
        const int overlay = trim ? (divide ? kOverlayTrimDivide : kOverlayTrimDouble)
                                 : (divide ? kOverlayBreakDivide : kOverlayBreakDouble);
        CallOverlay(overlay, values, false);
    }
    UpdateAll();
    return result;
}

int ZVEntity::TrimBreakPos(bool trim, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick, int segment,
                           double t, const ZVCoord& position, ZVAtomSet<ZVEntity>& pieces) {
    int result = 0;
    if (!Forbids(trim ? ZVS::RC_TrimPos : ZVS::RC_BreakPos)) {
        // NearPt is handed no separate placement, so the placement is taken into the projection
        // instead.
        ZVMatrix projection = view;
        if (place) projection /= *place;
        ZVCoord on;
        // The search for the nearest point starts at the pick but works on copies, leaving segment
        // and t to tell TrimBreakAt which side to keep.
        int cutSegment = segment;
        double cutT = t, dist = 0.0;
        result = NearPt(position, true, on, cutSegment, cutT, dist, true, true, &projection, nullptr);
        if (result == 0) result = TrimBreakAt(trim, segment, t, cutSegment, cutT, pieces);
    }
    if (copious_list_size() > 0) {
        ZVRefOverlayValues values;
        values.matrix = OverlayMatrix(view);
        values.point = OverlayPoint(pick);
        values.point2 = OverlayPoint(position);
        CallOverlay(trim ? kOverlayTrimPos : kOverlayBreakPos, values, false);
    }
    UpdateAll();
    return result;
}

int ZVEntity::TrimBreakPlane(bool trim, const ZVMatrix* place, const ZVMatrix& plane, const ZVCoord& pick,
                             ZVAtomSet<ZVEntity>& pieces, int* count) {
    pieces.clear();
    if (!Forbids(trim ? ZVS::RC_TrimPlane : ZVS::RC_BreakPlane)) {
        ZVMatrix m = plane;
        if (place) m /= *place;
        std::vector<ZVCoord> points;
        std::vector<int> segments;
        std::vector<double> params;
        // Leaves before any copy is made or this entity is touched, and without calling the
        // overlay.
        if (const int r = IntersectPlane(m, false, points, segments, params, nullptr); r != 0) return r;
        const std::size_t n = params.size();
        const int last = SegmentCount();
        // Part i runs from cut i (the start for i = 0) to cut i + 1 (the end for i = n).
        auto trimPart = [&](ZVEntity* e, std::size_t i) {
            // Cuts at 0.3 and 0.7 make n = 2 and three parts: 0 to 0.3, 0.3 to 0.7 and 0.7 to 1.
            // This needs the crossings in their order along the curve.
            const bool fromStart = i == 0, toEnd = i == n;
            return e->DoTrim(!fromStart, fromStart ? 1 : segments[i - 1], fromStart ? 0.0 : params[i - 1], !toEnd,
                             toEnd ? last : segments[i], toEnd ? 1.0 : params[i]);
        };
        std::vector<ZVEntity*> parts;
        auto dropAll = [&parts]() {
            for (ZVEntity* e : parts) Drop(e);
        };
        // Each of the n + 1 parts is first cut from a full copy, so that a failure up to this
        // entity's own cut leaves it whole.
        for (std::size_t i = 0; i <= n; ++i) {
            ZVEntity* copy = nullptr;
            DoCopyEntity(copy);
            if (!copy) {
                dropAll();
                return kZVInvalid;
            }
            parts.push_back(copy);
            if (const int r = trimPart(copy, i); r != 0) {
                dropAll();
                return r;
            }
        }
        ZVCoord p = pick;
        // In the plane's own coordinates the sign of z tells the side, for the pick here and for
        // the middle of each part below.
        m.Divide(p);
        const int pickSide = ZVMath::CompareToZero(p.z(), 1e-8);
        std::vector<bool> far(parts.size(), false);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            ZVCoord mid;
            if (const int r = parts[i]->MidPt(mid, nullptr); r != 0 && r != 76) {
                dropAll();
                return r;
            }
            m.Divide(mid);
            // The product is negative only for opposite sides: a pick at z = 5 and a middle at z =
            // -2 give 1 * -1. If either lies within 1e-8 of the plane the product is 0, and the
            // part counts as being on the pick's side.
            far[i] = ZVMath::CompareToZero(mid.z(), 1e-8) * pickSide < 0;
        }
        const std::size_t kept = far[0] ? 1 : 0;
        if (const int r = trimPart(this, kept); r != 0) {
            dropAll();
            return r;
        }
        int near = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // The copy of the kept part is dropped because this entity has become that part. A
            // trim also drops the parts across the plane, while a break returns them.
            if (i == kept || (far[i] && trim)) {
                Drop(parts[i]);
                continue;
            }
            // Counts the returned pieces on the pick's side, without this entity. If parts 0 and 2
            // of three are on that side, the count is 1 for a trim and for a break alike.
            if (!far[i]) ++near;
            pieces.insert(parts[i]);
        }
        if (count) *count = near;
    }
    // The overlay receives the plane as the caller gave it, without this entity's placement taken
    // in.
    ZVRefOverlayValues values;
    values.matrix = OverlayMatrix(plane);
    values.point = OverlayPoint(pick);
    CallOverlay(trim ? kOverlayTrimPlane : kOverlayBreakPlane, values, true);
    UpdateAll();
    return 0;
}

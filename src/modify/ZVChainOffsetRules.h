#pragma once
// The plain rules of the chain offset: the orientation of a chain's elements, the sideways offset of
// an end, and the sampled offset of a free-form curve. Everything is in the frame of the
// construction plane, whose normal is z; offsets move within that plane and keep z.
#include "core/ZVCoord.h"

#include <functional>
#include <utility>
#include <vector>

namespace zv_chain_offset {

// Below this a length counts as nothing (a tangent, a distance between ends).
inline constexpr double kTiny = 1e-8;
// The sampling stops after this many passes, or when its step would fall below kMinStep of the
// parameter range, so that no curve and tolerance can keep it going for ever.
inline constexpr int kMaxPasses = 100000;
inline constexpr double kMinStep = 1e-9;

// p moved by e to the right of the tangent t, in the plane: p + e (ty, -tx, 0) / |t|. A tangent
// shorter than kTiny leaves p where it is.
ZVCoord OffsetEnd(const ZVCoord& p, const ZVCoord& t, double e);

// The radius of an arc's offset, from its centre, its start and the start's offset: 0 when the offset
// reached or crossed the centre (the offset start no longer lies in the start's direction from it).
double OffsetArcRadius(const ZVCoord& centre, const ZVCoord& start, const ZVCoord& offsetStart);

// Which elements the chain runs through backwards, given each element's (start, end) in chain
// order. The first is reversed when its start is the end nearest the second element; each later
// one when its end lies nearer the previous element's exit than its start does.
std::vector<bool> OrientChain(const std::vector<std::pair<ZVCoord, ZVCoord>>& ends);

// A curve over [0, 1]: the point and its first and second derivatives, in the plane frame.
struct CurvePoint {
    ZVCoord point, first, second;
};
using CurveEval = std::function<CurvePoint(double)>;

// The offset by e of a curve of n segments, sampled so that the chord between samples departs from
// the source curve by about chordTolerance at most: the offset start, the samples, and for an open
// curve the offset end (a last sample on it is dropped). A parameter past 1 is evaluated at t - 1.
std::vector<ZVCoord> SampleOffset(const CurveEval& curve, double e, int n, double chordTolerance,
                                  bool closed);

// The ends of one element of the source chain and of its offset entity, in world coordinates: its
// entry and exit, or only its entry when the source element is closed and of one segment.
struct ElementEnds {
    ZVCoord sourceEntry, sourceExit, offsetEntry, offsetExit;
    bool single = false;
};

struct Segment {
    ZVCoord from, to;
};

// The lines joining the source chain to its offset: entry to entry and exit to exit of each element,
// so that an offset that closes where its source does not (an arc whose angles meet) never shifts
// the pairs of later elements. A line whose offset end repeats the one before is left out, and on a
// closed chain so is the last one when its offset end is the first one's.
std::vector<Segment> JoinLines(const std::vector<ElementEnds>& elements, bool closedChain);

// The lines between consecutive sampled points, and for a closed curve the one back to the first
// point (unless the last point already lies on it). Points within kTiny of each other give no line.
std::vector<Segment> SampleLines(const std::vector<ZVCoord>& points, bool closed);

// How two consecutive offset lines meet. Trimmed: both end at the point where they cross (extended
// to it or cut back). Otherwise an arc about the source corner from the previous line's exit to the
// next one's entry, of radius |corner - exit| and counter-clockwise sweep about `normal` = x cross y
// of its frame, or a chamfer line between those two points; nothing when they coincide.
struct LineCorner {
    bool trimmed = false;
    ZVCoord point;  // where the trimmed lines meet
    bool arc = false;
    ZVCoord centre, xAxis;  // the arc starts on centre + radius * xAxis
    ZVCoord yAxis;
    double radius = 0, sweep = 0;
    bool chamfer = false;
    ZVCoord chamferFrom, chamferTo;
};

enum Cornering : int { TrimExtend = 0, CornerArc = 1, Chamfer = 2 };

// The corner between the offset lines `previous` and `next`, both in chain direction and in the
// plane frame, at the source chain's `corner`. Trim and extend meets wherever the lines cross (and
// leaves parallel lines open); corner arcs and chamfers are made only where the lines do not cross
// within both of them.
LineCorner JoinLineCorner(const Segment& previous, const Segment& next, const ZVCoord& corner, int cornering);

// The corner arc or chamfer from a (the previous offset's exit) to b (the next one's entry) about the
// source corner, as JoinLineCorner makes them where its lines do not cross within both.
LineCorner RoundOrChamfer(const ZVCoord& a, const ZVCoord& b, const ZVCoord& corner, int cornering);

// One offset element as its corners see it, in chain direction in the plane frame: a segment, or an
// arc from ends.from to ends.to of the circle about `centre` with `radius`, running counter-clockwise
// (seen along z) when `ccw`.
struct CornerShape {
    Segment ends;
    bool arc = false;
    ZVCoord centre;
    double radius = 0;
    bool ccw = true;
};

// The corner between two offset elements of which one or both may be arcs (two segments go to
// JoinLineCorner): where the whole line or circle of one meets the other's, the meeting nearer the
// source corner is the trim point, in trim and extend mode, or in every mode when it lies within
// both elements; otherwise RoundOrChamfer. Elements that never meet stay open in trim mode.
LineCorner JoinCorner(const CornerShape& previous, const CornerShape& next, const ZVCoord& corner, int cornering);

}  // namespace zv_chain_offset

#pragma once
// The rules of section views that need no record: the label sequence and the label filter, the
// sample positions and minimum position counts of cutting-plane lines, the scale texts, the places of
// the two notes, the pairing of loose hatch-border ends, the hatch pattern and angle cycles, and the
// points of a jagged break line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ZVCoord.h"

namespace ZVSectionViewRules {

// ---- Labels ----
// The next label of the sequence A, B, ... H, J, ... N, P, R, ... Z, AA, AB, ... ZZ, A (I, O and Q are
// never produced). Labels of another length stay as they are.
void NextSectionLabel(std::string& label);

// What a label typed or pasted into the label field becomes. The whole text is upper-cased and
// checked: at most two letters, none of them I, O or Q. Empty text leaves the label alone quietly;
// a text that fails the check leaves it alone and asks for a beep.
enum class LabelEdit { Unchanged, Accepted, Refused };
LabelEdit FilterLabel(std::string_view typed, std::string& label);

// ---- Cutting-plane line positions ----
struct SamplePosition {
    double x, y;
    unsigned char use;
};
// The positions a line of `type` (0 horizontal, 1 vertical, 2 auxiliary, 3 aligned) shows while it is
// being placed; the alternative set has more elbows. Empty for an unknown type.
std::vector<SamplePosition> SamplePositions(int type, bool alternative);
// The fewest positions a line of `type` keeps: 3 for types 0 and 1, 4 for type 2, 6 for type 3.
std::size_t MinPositions(int type);
// Insert and remove are offered only for a cutting-line position (use 1); remove also needs more
// rows than the type's minimum.
bool CanInsertPosition(unsigned char use);
bool CanRemovePosition(int type, std::size_t rows, unsigned char use);

// ---- Scale texts ----
// "x:y" gives x / y, a plain number gives itself. Nothing (message 4948, the old value kept) for a
// text that is not one or two whole numbers, a divisor near 0, and a result that is near 0, negative
// or not finite.
std::optional<double> ParseScaleText(std::string_view text);
// The scale text as the page reads it when the view takes it: the same forms, read in single
// precision ("1:3" gives 0.3333333432674408). Nothing for a text that is not one or two numbers (it
// keeps the scale it had); nothing with `unusable` set for numbers that give no scale (a divisor
// near 0, a result near 0, negative or not finite).
std::optional<double> ReadTypedScale(std::string_view text, bool& unusable);
// "2:1" above 1, "1:4" at or below it ("1:1" for 1).
std::string ScaleText(double scale);

// ---- Notes ----
// The box of one note (through the view's frame) and its text height and aspect; `exists` false
// counts as an empty box.
struct NoteBox {
    bool exists = false;
    double width = 0.0, height = 0.0;
    double textHeight = 0.0, textAspect = 1.0;
};
// The ideal anchors of the first and the second note, below a border of half height `halfHeight`,
// side by side across the origin, before they are turned into the view's frame.
void IdealNotePlaces(const NoteBox& first, const NoteBox& second, double halfHeight, ZVCoord& ideal1,
                     ZVCoord& ideal2);
// The user's offset of a note anchored at `anchor` from its ideal place, with z 0. A note anchored
// at the origin keeps `offset` as it was (only its z is cleared).
void NoteUserOffset(const ZVCoord& anchor, const ZVCoord& ideal, ZVCoord& offset);

// ---- Hatch-border gaps ----
// One loose end of a hatch-border entity. `solid` only identifies the solid whose cut face the entity
// borders (null: no known solid; such ends pair with each other only).
struct GapEnd {
    ZVCoord point;
    const void* solid = nullptr;
    bool matched = false;
};
struct GapMatch {
    double distance;
    std::size_t first, second;  // indexes into the end list
};
// Pairs the ends of one plane: the tolerance starts at `resolution` and doubles after every pass
// while it stays within `limit` (0.1 inch in document units); each end takes the first later or
// earlier unmatched end of its solid closer than the tolerance. Matched ends get their flag set.
std::vector<GapMatch> MatchPlaneEnds(std::vector<GapEnd>& ends, double resolution, double limit);
// Pairs the open ends of two neighbouring planes: `ends` holds the earlier plane's ends, then from
// position `later` on the later plane's; only an end of one plane pairs with an end of the other.
// Ends of one solid closer than the tolerance (`start`, 0.01 inch in document units, ten times
// larger after every pass up to 100000) are joined when they are the same point (closer than
// `coincident`, the modeller's resolution: the cut rounds the two planes' copies of one point apart)
// or lie on one perpendicular to the later segment p1-p2, their feet on it closer than `coincident`.
// Ends already matched are left out.
std::vector<GapMatch> MatchAcrossPlanes(std::vector<GapEnd>& ends, std::size_t later, const ZVCoord& p1,
                                        const ZVCoord& p2, double start, double coincident);
// Closes a cut face at a joint where the other plane cut nothing of its solid: for a solid whose open
// ends all lie on one side of `later`, its ends that share a perpendicular to the later segment p1-p2
// (feet closer than `coincident`) are paired in their order along it, first with second, third with
// fourth, as the joint's side runs in and out of the face. Ends already matched are left out; a
// degenerate segment pairs nothing.
std::vector<GapMatch> MatchAtLoneJoints(std::vector<GapEnd>& ends, std::size_t later, const ZVCoord& p1,
                                        const ZVCoord& p2, double coincident);

// ---- Hatch cycles ----
// The pattern (1 to 18) and the angle offset in degrees (45, 135, 30, 60, 120, 150) of the
// `index`-th sectioned solid, both from 0 and repeating.
int HatchPattern(std::size_t index);
double HatchAngleOffset(std::size_t index);
// The hatch angle in radians, in [0, 2 pi): the plane normal's angle `theta` (radians) is added to
// the offset in degrees and the sum taken as degrees.
double HatchAngle(double theta, std::size_t index);

// ---- Break lines ----
// The 15-bit generator of break lines: the same seed gives the same values 0 to 32767 on every
// platform; the C library's generator is never touched.
class BreakLineRandom {
public:
    explicit BreakLineRandom(std::uint32_t seed) : state_(seed) {}
    int Next();

private:
    std::uint32_t state_;
};
// The seed of a break line starting at `fromX`: its integer part (clamped into the int range; 0 for a
// value that is not finite).
std::uint32_t BreakLineSeed(double fromX);
// The points of the jagged break line from `from` to `to` with steps of about `step` and the offset
// vector `w` (the segment's direction times the step length k): from, then for i = 1 .. m - 2 the
// point from + i s + (r / 32767 - 0.5) w, then to, where m = ceil(|to - from| / step). A length or
// step that does not give a finite m above 2 gives the straight line (from, to); m is capped so that
// a tiny step cannot build millions of points.
std::vector<ZVCoord> BreakLinePoints(const ZVCoord& from, const ZVCoord& to, const ZVCoord& w, double step);
inline constexpr std::size_t kMaxBreakSteps = 4096;

// ---- Cutting outlines ----
// How an edge of a cutting outline ends the cut: plainly, at a joint with the neighbouring segment
// (never drawn), or on a break line of a partial view (never drawn either).
enum class OutlineEdge : unsigned char { kPlain = 0, kJoint = 1, kBreak = 2 };
struct CuttingOutline {
    std::vector<ZVCoord> points;     // closed: the last point runs back to the first
    std::vector<OutlineEdge> edges;  // edge i runs from point i to the next
};
// The outline of one segment's slab: q1 and q2 are the segment's ends in its cutting plane, `top` and
// `bottom` the offsets that reach above and below everything cut. It runs top1, top2, down the second
// side to bottom2, bottom1 and up the first side. A side at an end whose use is not 0 is a joint; at
// an outer end (use 0) of a partial view it is a break line jagged by `w` in steps of `step`
// (BreakLinePoints); otherwise it is plain.
CuttingOutline MakeCuttingOutline(const ZVCoord& q1, unsigned char use1, const ZVCoord& q2,
                                  unsigned char use2, const ZVCoord& top, const ZVCoord& bottom, bool partial,
                                  const ZVCoord& w, double step);

// The two end uses of one segment of a cutting-plane line, and whether the segment is cut at all (a
// degenerate segment or one without a normal is passed over).
struct SegmentEnds {
    bool cut = true;
    unsigned char use1 = 0, use2 = 0;
};
// A joint closes a segment's cut face only where the neighbouring segment is cut as well: an elbow
// at the first end meets the segment before, one at the second end the segment after, and the centre
// of an aligned line any other segment starting there. A joint whose neighbour is passed over is made
// an outer end (use 0), so that the cut face keeps its side there.
void OpenJointsWithoutNeighbour(std::vector<SegmentEnds>& segments);

// ---- Starting a cut ----
// What a cut does once it has tried to copy the bodies of the view's solids (`copied` came through,
// `failed` could not be copied or loaded, a deleted solid among them). A view whose two solid lists
// are both empty has nothing left to show and deletes itself. A view that names solids is never
// deleted: with no body to cut the cut fails and the view keeps its recut pending; with some, it cuts
// them, and when any failed it reports them and keeps its recut pending as well.
enum class CutStart { kDeleteView, kFail, kCutAndReport, kCut };
CutStart StartCut(std::size_t sectioned, std::size_t others, std::size_t copied, std::size_t failed);
// Whether a cut that started so leaves the view to be cut again.
inline bool KeepsRecutPending(CutStart start) {
    return start == CutStart::kFail || start == CutStart::kCutAndReport;
}

}  // namespace ZVSectionViewRules

// ZVSectionViewRules: labels, sample positions, scale texts, note places, gap pairing, hatch cycles
// and break lines of section views.
#include "entities/drawing/ZVSectionViewRules.h"

#include <algorithm>
#include <set>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <numbers>

#include "core/ZVMath.h"

namespace ZVSectionViewRules {

namespace {

// Serves as an absolute near-zero bound for divisors, note anchors and squared segment lengths. As
// a squared length it turns away segments shorter than about 2.1e-8.
constexpr double kCoincident = 4.440892098500626e-16;  // 2^-51
// Scales outside this range cannot be drawn sensibly and are refused like a zero divisor.
constexpr double kMinScale = 1e-8;
// Both limits are inclusive: the callers refuse a scale only when it is below kMinScale or above
// kMaxScale.
constexpr double kMaxScale = 1e8;
// The across-plane tolerance grows tenfold up to this raw value.
constexpr double kMaxAcrossTolerance = 100000.0;

// The letter after `c`, skipping I, O and Q; 0 after Z.
char NextLetter(char c) {
    // Only a letter that stands before a gap, and Z, need a case. Any other character simply steps
    // by one, so the input is expected to satisfy IsLabelLetter already.
    switch (c) {
        case 'H':
            return 'J';
        case 'N':
            return 'P';
        case 'P':
            return 'R';
        case 'Z':
            return 0;
        default:
            return static_cast<char>(c + 1);
    }
}

// Lower case fails here, which is why FilterLabel raises each letter before it asks.
bool IsLabelLetter(char c) {
    return c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q';
}

// The result is a view into the caller's text, so it lives only as long as that text does.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// One whole number (blanks around it allowed), in the C locale's form.
std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    // std::from_chars accepts a leading minus but not a leading plus, so the plus has to go first.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must reach the last character, otherwise "3mm" would pass as 3. The finite test is
    // needed because from_chars also reads "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatG(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

void NextSectionLabel(std::string& label) {
    if (label.size() == 1) {
        // NextLetter gives 0 after Z, and that is the cue to go from one letter to two.
        const char next = NextLetter(label[0]);
        label = next ? std::string(1, next) : std::string("AA");
    } else if (label.size() == 2) {
        // This has to be tested before the carry below, where NextLetter('Z') would put a 0
        // character into the label. The carry itself turns "AZ" into "BA".
        if (label == "ZZ") {
            label = "A";
        } else if (label[1] != 'Z') {
            label[1] = NextLetter(label[1]);
        } else {
            label[0] = NextLetter(label[0]);
            label[1] = 'A';
        }
    }
}

// The label is written only after every letter has passed, so a refused text never leaves it half
// changed: "ab" stores "AB", while "ai" is refused at its second letter.
LabelEdit FilterLabel(std::string_view typed, std::string& label) {
    if (typed.empty()) return LabelEdit::Unchanged;
    if (typed.size() > 2) return LabelEdit::Refused;
    std::string upper;
    for (const char c : typed) {
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (!IsLabelLetter(u)) return LabelEdit::Refused;
        upper += u;
    }
    label = upper;
    return LabelEdit::Accepted;
}

// Types 0 to 2 are one run of positions with use 0 at both ends. Type 3 is two runs in one list,
// each starting at (0, 0) with use 3 and ending with use 0. Use 2 occurs only in the alternative
// sets.
std::vector<SamplePosition> SamplePositions(int type, bool alternative) {
    switch (type) {
        case 0:
            if (!alternative) return {{1, 0, 0}, {0, -1, 1}, {1, -2, 0}};
            return {{1, 0, 0}, {0, -0.5, 1}, {0.25, -1, 2}, {0.5, -1.5, 1}, {1, -2, 0}};
        case 1:
            if (!alternative) return {{0, 1, 0}, {-1, 0, 1}, {-2, 1, 0}};
            return {{0, 1, 0}, {-0.5, 0, 1}, {-1, 0.25, 2}, {-1.5, 0.5, 1}, {-2, 1, 0}};
        case 2:
            if (!alternative) return {{0, 1, 0}, {0, 0, 1}, {1, -1, 1}, {2, -1, 0}};
            return {{0.5, 0.5, 0}, {0, 0, 1}, {0.5, -0.5, 1}, {1.5, -0.5, 2}, {2, -1, 1}, {3, -1, 0}};
        case 3:
            if (!alternative)
                return {{0, 0, 3}, {0, 1, 1}, {1.5, 1.5, 0}, {0, 0, 3}, {0.9, -1, 1}, {1.2, -0.9, 0}};
            return {{0, 0, 3},      {0, 1, 1},      {1.5, 1.5, 0}, {0, 0, 3},
                    {0.4, -0.5, 1}, {0.5, -0.6, 2}, {1.3, -1, 1},  {1.2, -1.1, 0}};
        default:
            return {};
    }
}

// These counts equal the sizes of the plain sets in SamplePositions, so a line with just those
// positions cannot lose one. Change the two together. An unknown type gets 3.
std::size_t MinPositions(int type) {
    switch (type) {
        case 2:
            return 4;
        case 3:
            return 6;
        default:
            return 3;
    }
}

bool CanInsertPosition(unsigned char use) {
    return use == 1;
}

// The comparison is strict: a type 2 line with 5 rows may lose one, with 4 it may not.
bool CanRemovePosition(int type, std::size_t rows, unsigned char use) {
    return use == 1 && rows > MinPositions(type);
}

std::optional<double> ParseScaleText(std::string_view text) {
    double scale = 0.0;
    // The split is at the first colon. In "1:2:3" the divisor text is then "2:3", which
    // ParseNumber refuses.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const auto x = ParseNumber(text.substr(0, colon));
        const auto y = ParseNumber(text.substr(colon + 1));
        if (!x || !y || std::fabs(*y) <= kCoincident) return std::nullopt;
        scale = *x / *y;
    } else {
        const auto x = ParseNumber(text);
        if (!x) return std::nullopt;
        scale = *x;
    }
    // A negative scale needs no test of its own, since it lies below kMinScale.
    if (!std::isfinite(scale) || scale < kMinScale || scale > kMaxScale) return std::nullopt;
    return scale;
}

// An empty result has two meanings that `unusable` tells apart: false means the text was not
// numeric, true means the numbers were read but give no scale. The flag is reset on entry, so an
// old value never leaks through.
std::optional<double> ReadTypedScale(std::string_view text, bool& unusable) {
    unusable = false;
    float scale = 0.0F;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        const auto x = ParseNumber(text.substr(0, colon));
        const auto y = ParseNumber(text.substr(colon + 1));
        if (!x || !y) return std::nullopt;
        // Both numbers are narrowed before the division, so the quotient is rounded in single
        // precision too. Dividing first and narrowing afterwards could differ in the last bit.
        const float fx = static_cast<float>(*x), fy = static_cast<float>(*y);
        // The test looks at the narrowed divisor, because a tiny double such as 1e-60 becomes 0 as
        // a float.
        if (std::fabs(static_cast<double>(fy)) <= kCoincident) {
            unusable = true;
            return std::nullopt;
        }
        scale = fx / fy;
    } else {
        const auto x = ParseNumber(text);
        if (!x) return std::nullopt;
        scale = static_cast<float>(*x);
    }
    const double value = static_cast<double>(scale);
    if (!std::isfinite(value) || value < kMinScale || value > kMaxScale) {
        unusable = true;
        return std::nullopt;
    }
    return value;
}

std::string ScaleText(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return "1:1";
    if (scale > 1.0) return FormatG(scale) + ":1";
    // The reciprocal goes through six-digit rounding, so 0.25 gives "1:4" and the single-precision
    // third 0.3333333432674408 still reads "1:3". Reading the text back can therefore give a
    // slightly different scale.
    return "1:" + FormatG(1.0 / scale);
}

void IdealNotePlaces(const NoteBox& first, const NoteBox& second, double halfHeight, ZVCoord& ideal1,
                     ZVCoord& ideal2) {
    const double w1 = first.exists ? first.width : 0.0, h1 = first.exists ? first.height : 0.0;
    const double w2 = second.exists ? second.width : 0.0, h2 = second.exists ? second.height : 0.0;
    // The gap depends on the first note alone. A second note on its own is centred at x = 0, while
    // a first note on its own sits half a gap to the left.
    const double gap = first.exists ? first.textHeight * first.textAspect : 0.0;
    const double total = w1 + w2 + gap;
    // Half the second note's text height is the clearance between the border and the taller box.
    // Without a second note there is none.
    const double height = std::max(h1, h2) + (second.exists ? second.textHeight / 2.0 : 0.0);
    ideal1 = ZVCoord(-(total - w1) / 2.0, -(height + halfHeight - h1 / 2.0), 0.0);
    ideal2 = ZVCoord((total - w2) / 2.0, -(height + halfHeight - h2 / 2.0), 0.0);
}

void NoteUserOffset(const ZVCoord& anchor, const ZVCoord& ideal, ZVCoord& offset) {
    if (anchor.Magnitude() > kCoincident) offset = anchor - ideal;
    offset[2] = 0.0;
}

std::vector<GapMatch> MatchPlaneEnds(std::vector<GapEnd>& ends, double resolution, double limit) {
    std::vector<GapMatch> matches;
    // Written as a negated comparison so that NaN fails as well. A tolerance of 0 would stay 0
    // when doubled, and an infinite limit would never be passed, so either could keep the loop
    // below running forever.
    if (!(resolution > 0.0) || !std::isfinite(resolution) || !std::isfinite(limit)) return matches;
    const std::size_t half = ends.size() / 2;
    double tolerance = resolution;
    // The first pass runs even when `resolution` is already above `limit`. Growing the tolerance
    // joins close ends before wide ones: from 0.01, two ends 0.03 apart are joined in the third
    // pass, at 0.04, if the limit allows it.
    do {
        if (matches.size() >= half) break;
        for (std::size_t i = 0; i < ends.size() && matches.size() < half; ++i) {
            if (ends[i].matched) continue;
            for (std::size_t k = 0; k < ends.size(); ++k) {
                if (k == i || ends[k].matched || ends[k].solid != ends[i].solid) continue;
                const double d = (ends[i].point - ends[k].point).Magnitude();
                // Within a pass the first candidate in list order wins, not the nearest, so the
                // order of `ends` can affect the pairing.
                if (d < tolerance) {
                    matches.push_back({d, i, k});
                    ends[i].matched = ends[k].matched = true;
                    break;
                }
            }
        }
        tolerance *= 2.0;
    } while (tolerance <= limit);
    return matches;
}

std::vector<GapMatch> MatchAcrossPlanes(std::vector<GapEnd>& ends, std::size_t later, const ZVCoord& p1,
                                        const ZVCoord& p2, double start, double coincident) {
    std::vector<GapMatch> matches;
    if (!(start > 0.0) || !std::isfinite(start) || !(coincident >= 0.0) || !std::isfinite(coincident))
        return matches;
    // Half of the ends still open is the most pairs this call can make, and reaching it ends the
    // search early.
    const std::size_t half = static_cast<std::size_t>(std::count_if(
                                 ends.begin(), ends.end(), [](const GapEnd& e) { return !e.matched; })) /
                             2;
    const ZVCoord axis = p2 - p1;
    const double axisSquared = axis.Dot(axis);
    // Where a point's perpendicular meets the segment's infinite line.
    const auto foot = [&](const ZVCoord& p) { return p1 + axis * ((p - p1).Dot(axis) / axisSquared); };
    // `foot` divides by axisSquared, so it may be called only when this holds. For a degenerate
    // segment only coincident ends are joined.
    const bool canProject = axisSquared > kCoincident && std::isfinite(axisSquared);

    // With the segment on the x axis and a start of 0.01, ends at (4, 3) and (4, 8) share the foot
    // (4, 0) and are 5 apart, so they join in the pass at tolerance 10. Ends at (4, 3) and (5, 3)
    // have feet 1 apart and stay open unless `coincident` is that large.
    for (double tolerance = start; tolerance <= kMaxAcrossTolerance; tolerance *= 10.0) {
        bool foundOpen = false;
        for (std::size_t j = 0; j < ends.size(); ++j) {
            if (ends[j].matched) continue;
            foundOpen = true;
            for (std::size_t k = 0; k < ends.size(); ++k) {
                // Ends of one plane had their chance within that plane's own limit: here an end of
                // the earlier plane pairs only with one of the later plane.
                if ((j < later) == (k < later)) continue;
                if (ends[k].matched || ends[k].solid != ends[j].solid) continue;
                const double d = (ends[j].point - ends[k].point).Magnitude();
                if (!(d < tolerance)) continue;
                // Ends that do not meet join only across the later segment, square to it.
                if (!(d < coincident) &&
                    (!canProject || (foot(ends[j].point) - foot(ends[k].point)).Magnitude() > coincident))
                    continue;
                matches.push_back({d, j, k});
                ends[j].matched = ends[k].matched = true;
                if (matches.size() == half) return matches;
                break;
            }
        }
        // No open end was left when this pass began, so wider passes could not find one either.
        if (!foundOpen) break;
    }
    return matches;
}

std::vector<GapMatch> MatchAtLoneJoints(std::vector<GapEnd>& ends, std::size_t later, const ZVCoord& p1,
                                        const ZVCoord& p2, double coincident) {
    std::vector<GapMatch> matches;
    const ZVCoord axis = p2 - p1;
    const double axisSquared = axis.Dot(axis);
    if (!(axisSquared > kCoincident) || !std::isfinite(axisSquared) || !(coincident >= 0.0) ||
        !std::isfinite(coincident))
        return matches;
    // The result is a fraction of the segment, 0 at p1 and 1 at p2, not a length. That is why the
    // tolerance below is divided by the segment's length: 0.001 on a segment of length 10 becomes
    // 0.0001.
    const auto along = [&](const ZVCoord& p) { return (p - p1).Dot(axis) / axisSquared; };
    const double footTolerance = coincident / std::sqrt(axisSquared);
    // The solids with open ends on each side.
    std::set<const void*> earlier, laterSide;
    for (std::size_t i = 0; i < ends.size(); ++i)
        if (!ends[i].matched) (i < later ? earlier : laterSide).insert(ends[i].solid);
    // Marks ends already placed in a group, so that an end left without a partner does not start
    // another group.
    std::vector<bool> grouped(ends.size(), false);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (ends[i].matched || grouped[i]) continue;
        const void* solid = ends[i].solid;
        // A solid open on both sides of the joint is left alone here, because its ends belong to
        // pairs across the two planes.
        if (earlier.count(solid) && laterSide.count(solid)) continue;
        // The open ends of this solid on the perpendicular through end i.
        const double foot = along(ends[i].point);
        std::vector<std::size_t> group;
        // Starting at i is enough: earlier ends of this solid are already matched or grouped.
        for (std::size_t k = i; k < ends.size(); ++k)
            if (!ends[k].matched && !grouped[k] && ends[k].solid == solid &&
                std::fabs(along(ends[k].point) - foot) <= footTolerance) {
                group.push_back(k);
                grouped[k] = true;
            }
        if (group.size() < 2) continue;
        // Their order along the perpendicular, measured from the first.
        const ZVCoord base = ends[group.front()].point;
        // The vector to the farthest end gives the sorting direction. The base may lie between
        // other ends, whose projections are then negative: for ends at heights 2, 0, 5 and 7 the
        // order becomes 0, 2, 5, 7 and the pairs are 0-2 and 5-7.
        ZVCoord across(0, 0, 0);
        for (std::size_t k : group)
            if ((ends[k].point - base).Magnitude() > across.Magnitude()) across = ends[k].point - base;
        // A stable sort keeps the list order for ends at the same place, so the pairing is
        // repeatable.
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
            return (ends[a].point - base).Dot(across) < (ends[b].point - base).Dot(across);
        });
        // With an odd number of ends the last one in the order stays open.
        for (std::size_t g = 0; g + 1 < group.size(); g += 2) {
            const std::size_t a = group[g], b = group[g + 1];
            matches.push_back({(ends[a].point - ends[b].point).Magnitude(), a, b});
            ends[a].matched = ends[b].matched = true;
        }
    }
    return matches;
}

// Index 17 gives pattern 18 and index 18 starts again at 1. The six angle offsets fit three times
// into that cycle, so pattern and offset repeat together after 18 solids.
int HatchPattern(std::size_t index) {
    return static_cast<int>(index % 18) + 1;
}

double HatchAngleOffset(std::size_t index) {
    static constexpr double kOffsets[] = {45, 135, 30, 60, 120, 150};
    return kOffsets[index % std::size(kOffsets)];
}

double HatchAngle(double theta, std::size_t index) {
    return ZVMath::Normalize((theta + HatchAngleOffset(index)) * std::numbers::pi / 180.0);
}

int BreakLineRandom::Next() {
    // The unsigned arithmetic wraps modulo 2^32, which is well defined. The result is taken from
    // the upper bits because the low bits of such a generator repeat after short periods. Seed 1
    // gives 16838 first.
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

std::uint32_t BreakLineSeed(double fromX) {
    if (!std::isfinite(fromX)) return 0;
    // Clamping comes before the cast, since converting a double outside the int range is
    // undefined. Starts at 12.1 and 12.9 share the seed 12, and a negative value wraps into the
    // unsigned range.
    const double clamped = std::clamp(std::trunc(fromX), static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<std::uint32_t>(static_cast<int>(clamped));
}

std::vector<ZVCoord> BreakLinePoints(const ZVCoord& from, const ZVCoord& to, const ZVCoord& w, double step) {
    const ZVCoord span = to - from;
    const double quotient = span.Magnitude() / step;
    // The step is checked after the division, so a zero step has already produced an infinite or
    // NaN quotient; both are caught here.
    if (!(step > 0.0) || !std::isfinite(quotient) || quotient <= 2.0) return {from, to};
    // The cap is compared as a double, so a huge quotient is never converted to an integer.
    const std::size_t m = quotient >= static_cast<double>(kMaxBreakSteps)
                              ? kMaxBreakSteps
                              : static_cast<std::size_t>(std::ceil(quotient));
    const ZVCoord s = span / static_cast<double>(m);
    BreakLineRandom random(BreakLineSeed(from.x()));
    std::vector<ZVCoord> points;
    points.reserve(m);
    points.push_back(from);
    // The list ends up with m points, the two ends unshifted. For a length of 10 and a step of 3,
    // m is 4 and s is 2.5 long: points lie at 0, about 2.5, about 5, and 10, so the last piece
    // spans two steps.
    for (std::size_t i = 1; i + 1 < m; ++i)
        points.push_back(from + s * static_cast<double>(i) + w * (random.Next() / 32767.0 - 0.5));
    points.push_back(to);
    return points;
}

CuttingOutline MakeCuttingOutline(const ZVCoord& q1, unsigned char use1, const ZVCoord& q2,
                                  unsigned char use2, const ZVCoord& top, const ZVCoord& bottom, bool partial,
                                  const ZVCoord& w, double step) {
    CuttingOutline outline;
    // One side from `from` to `to`: every point but the last, each starting an edge of the side's kind.
    const auto side = [&](unsigned char use, const ZVCoord& from, const ZVCoord& to) {
        // A joint takes precedence: an end with a nonzero use is never jagged, even in a partial
        // view.
        const bool broken = use == 0 && partial;
        const OutlineEdge kind = use != 0 ? OutlineEdge::kJoint
                                 : broken ? OutlineEdge::kBreak
                                          : OutlineEdge::kPlain;
        std::vector<ZVCoord> points =
            broken ? BreakLinePoints(from, to, w, step) : std::vector<ZVCoord>{from, to};
        // The side's last point is left to whatever follows it, or is the outline's first point,
        // so no corner appears twice.
        points.pop_back();
        for (const ZVCoord& p : points) {
            outline.points.push_back(p);
            outline.edges.push_back(kind);
        }
    };
    const ZVCoord top1 = q1 + top, top2 = q2 + top, bottom1 = q1 + bottom, bottom2 = q2 + bottom;
    // Points and edges are pushed in pairs throughout, which keeps edge i starting at point i.
    // Without break lines the result is four points, top1, top2, bottom2, bottom1, whose second
    // and fourth edges carry the kinds of the two sides.
    outline.points.push_back(top1);
    outline.edges.push_back(OutlineEdge::kPlain);
    side(use2, top2, bottom2);
    outline.points.push_back(bottom2);
    outline.edges.push_back(OutlineEdge::kPlain);
    // Up the first side: a break line there is drawn from its bottom, as every recut draws it.
    side(use1, bottom1, top1);
    // The second side's points start at top2 and the first side's at bottom1: no point is repeated.
    return outline;
}

void OpenJointsWithoutNeighbour(std::vector<SegmentEnds>& segments) {
    constexpr unsigned char kCentre = 3;
    const std::size_t n = segments.size();
    const auto centreElsewhere = [&](std::size_t i) {
        for (std::size_t j = 0; j < n; ++j)
            if (j != i && segments[j].cut && (segments[j].use1 == kCentre || segments[j].use2 == kCentre))
                return true;
        return false;
    };
    // Decisions read the input while changes go to the copy, so the result does not depend on the
    // order of visiting.
    std::vector<SegmentEnds> out = segments;
    for (std::size_t i = 0; i < n; ++i) {
        // A segment that is not cut keeps its uses. If the middle one of three is passed over, the
        // first loses its joint at the second end and the third loses its joint at the first end.
        if (!segments[i].cut) continue;
        const unsigned char u1 = segments[i].use1, u2 = segments[i].use2;
        // Any nonzero use other than 3 counts as an elbow. On the first segment such a use has no
        // segment before it, so it is opened too.
        if (u1 != 0 && !(u1 == kCentre ? centreElsewhere(i) : i > 0 && segments[i - 1].cut)) out[i].use1 = 0;
        if (u2 != 0 && !(u2 == kCentre ? centreElsewhere(i) : i + 1 < n && segments[i + 1].cut))
            out[i].use2 = 0;
    }
    segments = std::move(out);
}

CutStart StartCut(std::size_t sectioned, std::size_t others, std::size_t copied, std::size_t failed) {
    // The order of the tests matters: an empty view also has nothing copied and would otherwise be
    // reported as a failure. Two sectioned solids that both fail to copy give kFail, one copied
    // and one failed gives kCutAndReport.
    if (sectioned == 0 && others == 0) return CutStart::kDeleteView;
    if (copied == 0) return CutStart::kFail;
    return failed > 0 ? CutStart::kCutAndReport : CutStart::kCut;
}

}  // namespace ZVSectionViewRules

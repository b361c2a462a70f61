/*
 * Takes the decisions behind drawing: what is visible, how solids and threads appear in each
 * render mode, which face edges are left out, and how large markers and texts become. Most
 * functions compute from their arguments, some with settings from the host. The solid group shares
 * static state: DecideSolid resets and fills it for one solid, and the face, child and edge
 * decisions read it, so they must follow the DecideSolid call for that same solid. DecideThread
 * keeps a similar record for threads. SplitFaceEdges carries out the leaving out that
 * DecideFaceEdge reports through its split flag.
 */
#include "display/ZVDrawCallbacks.h"

#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "platform/graphics/ZVGAttributes.h"
#include "services/ZVHost.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

bool ZVDrawCallbacks::s_bTransparentDrawn = false;
ZVDrawCallbacks::SolidState ZVDrawCallbacks::s_solid;
ZVDrawCallbacks::ThreadState ZVDrawCallbacks::s_thread;

namespace {

const ZVDrawSettings& Settings()
{
    return ZVHost::Get().DrawSettings();
}

constexpr double kGridMinPixels = 6.0;
constexpr double kGridEdgeOnPixels = 2.0;
constexpr double kThreadAxisTol = 0.0001;

bool Finite(const std::array<double, 2>& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

// The callers pass points already taken relative to the grid origin, which is why the distance is
// measured from (0, 0).
double PixelDistanceToSegment(double ax, double ay, double bx, double by)
{
    double t = 0.0, dist = 0.0;
    ZVCoord q;
    ZVMath::MinDist(ZVCoord(0, 0, 0), ZVCoord(ax, ay, 0), ZVCoord(bx, by, 0), t, q, dist, false, nullptr);
    return dist;
}

bool IsHiddenLineMode(int m)
{
    return m == 2 || m == 3 || m == 8;
}

}  // namespace

// Numbers 3 and 11 share the marker bit. An unknown number gives 0, which changes nothing when it
// is combined with other bits.
uint32_t ZVDrawCallbacks::VisibilityBit(int number)
{
    switch (number) {
    case 1: return zvg::kEdgeBit;
    case 2: return zvg::kLineBit;
    case 3: return zvg::kMarkerBit;
    case 4: return zvg::kTextBit;
    case 11: return zvg::kMarkerBit;
    case 15: return zvg::kVertexBit;
    default: return 0;
    }
}

// Point 0 is the grid origin and the other four are measured from it. A single point that is not
// finite hides the grid, before any arithmetic is done with it.
bool ZVDrawCallbacks::GridCellsVisible(const std::array<std::array<double, 2>, 5>& pixels)
{
    for (const auto& p : pixels)
        if (!Finite(p)) return false;
    double v[5][2];
    for (int i = 1; i < 5; ++i) {
        v[i][0] = pixels[i][0] - pixels[0][0];
        v[i][1] = pixels[i][1] - pixels[0][1];
        const double len = std::hypot(v[i][0], v[i][1]);
        // The length decides: below 6 it implies that both offsets are below 6 as well. An offset
        // of (5, 0) hides the grid, while (5, 5), about 7.1 long, does not.
        if ((std::fabs(v[i][0]) < kGridMinPixels || std::fabs(v[i][1]) < kGridMinPixels) && len < kGridMinPixels)
            return false;
    }
    // The origin close to the far edges of a cell: the grid plane is seen nearly edge on.
    if (PixelDistanceToSegment(v[1][0], v[1][1], v[3][0], v[3][1]) <= kGridEdgeOnPixels) return false;
    // Point 3 belongs to both tested edges. Offsets of (20, 1) for point 1 and (-20, 1) for point
    // 3 pass the length test, yet the edge between them runs 1 pixel from the origin, so the grid
    // is hidden.
    if (PixelDistanceToSegment(v[2][0], v[2][1], v[3][0], v[3][1]) <= kGridEdgeOnPixels) return false;
    return true;
}

bool ZVDrawCallbacks::ViewDependentVisible(bool restricted, long long entityView, long long viewView)
{
    if (restricted && !ZVWinApp::s_bRestrictDetailEntities) return true;
    if (entityView == 0) return true;
    if (viewView == -1) return true;
    // Values 1 to 9 are standard view numbers, not view identifiers, and are looked up in the
    // settings first. An entity with 3 shows where standardViews[3] equals the view, while one
    // with 12 is compared directly.
    if (entityView >= 1 && entityView <= 9) return Settings().standardViews[entityView] == viewView;
    return entityView == viewView;
}

// Tests against the upright box around the four corners, so a rotated text can also be hit in the
// empty corners of its box. The limits are exclusive: with corners from x = 10 to 30 and a grow of
// 2, a pick at 8.5 is inside and one at 8 is not.
bool ZVDrawCallbacks::TextPickInside(const std::array<std::array<double, 2>, 4>& corners, double pickX, double pickY,
                                     double grow)
{
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (const auto& c : corners) {
        if (!Finite(c)) return false;
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    if (!std::isfinite(grow)) grow = 0.0;
    return pickX > lo[0] - grow && pickX < hi[0] + grow && pickY > lo[1] - grow && pickY < hi[1] + grow;
}

ZVDrawCallbacks::Clip ZVDrawCallbacks::InstanceClip(long long outputKind,
                                                    const std::array<std::array<double, 2>, 4>& corners)
{
    // Tested first, so suppressed clipping wins even over the output kind that shows nothing.
    if (Settings().suppressClipping) return Clip::None;
    if (outputKind == 6) return Clip::Nothing;
    const bool forced = outputKind == 1 || outputKind == 3;
    // Rounding to whole pixels lets a nearly upright side count as upright. A side from (10.2, 50)
    // to (10.4, 90) has dx = 0 and gets the rectangle, while one ending at (12, 90) needs the
    // polygon. Kinds 1 and 3 get the polygon whatever the side looks like.
    const double dx = std::round(corners[1][0] - corners[0][0]);
    const double dy = std::round(corners[1][1] - corners[0][1]);
    if (forced || (dx != 0.0 && dy != 0.0)) return Clip::Polygon;
    return Clip::Rectangle;
}

ZVDrawCallbacks::SolidAnswer ZVDrawCallbacks::DecideSolid(int m, long long renderSelected, long long viewDispView,
                                                          long long tangentEdges, long long drawInstKey,
                                                          uint32_t visibility, double faceDisplacement)
{
    // The render mode is kept first so that the children never see the previous solid's mode.
    s_solid = SolidState{};
    s_solid.renderMode = m;
    SolidAnswer answer;
    if (ZVSolidsSettings::CfgVars().RenderPromptToSelect != 0 && renderSelected == 0 && viewDispView != -1) {
        s_solid.faces = false;
        return answer;
    }
    if (m > 8) {
        answer.draw = false;
        return answer;
    }
    if (m == 0 || m == 1) {
        s_solid.faces = false;
        // With faces off, this flag is what still lets DecideSolidFaces get past its first test.
        // Mode 1 then draws its faces; mode 0 passes that test too but matches no mode further
        // down.
        if (visibility & VisibilityBit(1)) s_solid.hiddenLine1 = true;
    } else if (IsHiddenLineMode(m)) {
        s_solid.flow = false;
        if (tangentEdges == 0) s_solid.smooth = false;
        // Turns off all children in DecideSolidChild and hands the choice of edges to
        // DecideFaceEdge, which looks at its edge counts only while this is set.
        if (drawInstKey == 0) s_solid.hiddenLine2 = true;
    } else if (m >= 4 && m <= 6) {
        s_solid.edges = false;
        answer.blackEdges = ZVSolidsSettings::CfgVars().DrawEdgeBlack != 0 && faceDisplacement == 0.0;
    } else if (m == 7) {
        const bool shown = faceDisplacement != 0.0;
        // A displaced face set brings back the edges, smooth edges and flow lines together;
        // without displacement mode 7 shows none of them.
        s_solid.edges = s_solid.smooth = s_solid.flow = shown;
    }
    return answer;
}

bool ZVDrawCallbacks::DecideSolidFaces(uint32_t& clearVisibility)
{
    // Set before the first return, so the caller never combines a stale mask.
    clearVisibility = 0;
    if (!s_solid.faces && !s_solid.hiddenLine1) return false;
    const int m = s_solid.renderMode;
    if (IsHiddenLineMode(m)) {
        // The line bit stays on when hiddenLine2 is set, because the edges then come with the
        // faces and not from the children.
        if (!s_solid.hiddenLine2) clearVisibility = VisibilityBit(2);
        return true;
    }
    if (m == 1 || (m >= 4 && m <= 6)) return true;
    if (m == 7) {
        clearVisibility = VisibilityBit(1) | VisibilityBit(2) | VisibilityBit(3) | VisibilityBit(4) | VisibilityBit(15);
        return true;
    }
    return false;
}

bool ZVDrawCallbacks::DecideSolidChild(SolidChild child)
{
    if (s_solid.hiddenLine2) return false;
    switch (child) {
    case SolidChild::Flow: return s_solid.flow;
    case SolidChild::Smooth: return s_solid.smooth;
    case SolidChild::Edges: return s_solid.edges;
    }
    return false;
}

// For callers that only need to know whether to draw; the split answer is dropped.
bool ZVDrawCallbacks::DecideFaceEdge(long long faceIndex, long long a, long long b, bool& front)
{
    bool split = false;
    return DecideFaceEdge(faceIndex, a, b, front, split);
}

bool ZVDrawCallbacks::DecideFaceEdge(long long faceIndex, long long a, long long b, bool& front,
                                     bool& split)
{
    front = false;
    split = false;
    // Index 1 is the front pass, drawn in all modes except 0 and 1. The edge counts play no part
    // in it.
    if (faceIndex == 1) {
        if (s_solid.renderMode == 0 || s_solid.renderMode == 1) return false;
        front = true;
        return true;
    }
    if (!s_solid.hiddenLine2) return true;
    // A value of -1 rules out the whole face set, while a positive one is the number of edges to
    // leave out. The second value matters only when smooth edges are off.
    if (a == -1) return false;
    if (!s_solid.smooth && b == -1) return false;
    split = LeftOutFaceEdges(a, b) > 0;
    return true;
}

int ZVDrawCallbacks::LeftOutFaceEdges(long long a, long long b)
{
    // With 2 and 3 the result is 2 while smooth edges are shown and 5 while they are not. Negative
    // markers count as 0, and the cap keeps the sum within an int.
    const long long n = std::max(0LL, a) + (s_solid.smooth ? 0LL : std::max(0LL, b));
    return static_cast<int>(std::min<long long>(n, 100000));
}

// Returns the loops as polylines with the listed edges missing. A listed edge is start, end and
// middle point, with -1 for no end (a closed edge) or no middle. For a square 0-1-2-3 and the edge
// {0, 2, 3}, the run 0-3-2 is left out and the single piece 0-1-2 remains. Without interior, edges
// shared by several loops go too.
std::vector<std::vector<ZVGPoint>> ZVDrawCallbacks::SplitFaceEdges(
    const std::vector<ZVGPoint>& points, const std::vector<int>& faces,
    const std::vector<std::array<long long, 3>>& listed, bool interior)
{
    const int n = static_cast<int>(points.size());
    // The loops as drawn: a shell's faces and holes, or one loop through every point.
    std::vector<std::vector<int>> loops;
    if (faces.empty()) {
        loops.emplace_back();
        for (int i = 0; i < n; ++i) loops.back().push_back(i);
    }
    for (size_t at = 0; at < faces.size();) {
        // The list holds a count followed by that many indices, with a negative count for a hole,
        // as in {4, 0, 1, 2, 3, -3, 4, 5, 6}. Indices outside the points are dropped, and so is a
        // loop left with fewer than two.
        const int count = std::abs(faces[at++]);
        std::vector<int> loop;
        for (int k = 0; k < count && at < faces.size(); ++k, ++at)
            if (faces[at] >= 0 && faces[at] < n) loop.push_back(faces[at]);
        if (loop.size() >= 2) loops.push_back(std::move(loop));
    }
    // One number per distinct point: nodes closer than 1e-8 in every coordinate are one.
    std::vector<int> same(n);
    {
        // Sorting by x lets the inner loop stop at the first point 1e-8 or more away, instead of
        // comparing all pairs. The index breaks ties, so the order does not depend on the sort.
        std::vector<int> byX(n);
        for (int i = 0; i < n; ++i) byX[i] = same[i] = i;
        std::sort(byX.begin(), byX.end(), [&](int a, int b) {
            return points[a].x < points[b].x || (points[a].x == points[b].x && a < b);
        });
        for (size_t i = 0; i < byX.size(); ++i)
            for (size_t j = i + 1; j < byX.size() && double(points[byX[j]].x) - points[byX[i]].x < 1e-8;
                 ++j) {
                const ZVGPoint &p = points[byX[i]], &q = points[byX[j]];
                if (std::fabs(double(p.y) - q.y) < 1e-8 && std::fabs(double(p.z) - q.z) < 1e-8) {
                    const int lo = std::min(same[byX[i]], same[byX[j]]);
                    same[byX[i]] = same[byX[j]] = lo;
                }
            }
        for (int i = 0; i < n; ++i)  // chains settle on their smallest number
            while (same[same[i]] != same[i]) same[i] = same[same[i]];
    }
    auto key = [&](int a, int b) {
        // Neighbouring faces run along a shared edge in opposite directions, and may use separate
        // copies of its points. Merged numbers in ascending order give both the same key: (5, 2)
        // and (2, 5) become (2, 5).
        a = same[a], b = same[b];
        return std::pair<int, int>(std::min(a, b), std::max(a, b));
    };
    // The boundary: edges that only one loop uses.
    std::map<std::pair<int, int>, int> uses;
    for (const auto& loop : loops)
        for (size_t k = 0; k < loop.size(); ++k) ++uses[key(loop[k], loop[(k + 1) % loop.size()])];
    std::map<int, std::vector<int>> around;  // boundary neighbours of each point
    for (const auto& [edge, count] : uses)
        if (count == 1 && edge.first != edge.second) {
            around[edge.first].push_back(edge.second);
            around[edge.second].push_back(edge.first);
        }
    // The boundary run from `from` leaving towards `next`, up to `to` (or round to `from`).
    auto run = [&](int from, int next, int to) {
        std::vector<int> path{from};
        int prev = from, cur = next;
        // The step limit ends the walk on a tangled boundary that would otherwise circle without
        // meeting either end.
        for (size_t steps = 0; steps <= uses.size(); ++steps) {
            path.push_back(cur);
            // Coming back to the start before reaching the target also ends here; the caller
            // notices because the last point is not the one it asked for.
            if (cur == to || cur == from) return path;
            const auto it = around.find(cur);
            if (it == around.end()) break;
            int onward = -1;
            for (int c : it->second)
                if (c != prev) {
                    onward = c;
                    break;
                }
            if (onward < 0) break;
            prev = cur;
            cur = onward;
        }
        return std::vector<int>{};  // open or tangled: not a run between the two
    };
    std::set<std::pair<int, int>> leftOut;
    auto node = [&](long long v) { return v >= 0 && v < n ? same[static_cast<int>(v)] : -1; };
    for (const auto& e : listed) {
        const int s = node(e[0]), t = node(e[1]), m = node(e[2]);
        const auto it = around.find(s);
        if (s < 0 || it == around.end() || (e[1] != -1 && t < 0) || (e[2] != -1 && m < 0)) continue;
        std::vector<int> best;
        // On a closed boundary two runs join the same ends, one each way round. A middle point
        // picks the one that passes through it, and without one the shorter run wins: in the
        // square, {0, 1, -1} takes 0-1 and not 0-3-2-1.
        for (int first : it->second) {
            std::vector<int> path = run(s, first, t < 0 ? s : t);
            if (path.empty() || path.back() != (t < 0 ? s : t)) continue;
            const bool throughInner =
                m >= 0 && std::find(path.begin() + 1, path.end() - 1, m) != path.end() - 1;
            if (m >= 0 && t >= 0 && t != s && !throughInner) continue;
            if (best.empty() || path.size() < best.size()) best = std::move(path);
        }
        for (size_t k = 0; k + 1 < best.size(); ++k)
            leftOut.insert({std::min(best[k], best[k + 1]), std::max(best[k], best[k + 1])});
    }
    std::vector<std::vector<ZVGPoint>> out;
    for (const auto& loop : loops) {
        std::vector<ZVGPoint> piece;
        for (size_t k = 0; k < loop.size(); ++k) {
            const int a = loop[k], b = loop[(k + 1) % loop.size()];
            if (leftOut.count(key(a, b)) || (!interior && uses[key(a, b)] != 1)) {
                // A left-out edge ends the current polyline and the next kept edge starts a new
                // one. Pieces are not joined across the loop's starting point: without edge 1-2,
                // the square gives 0-1 and 2-3-0.
                if (piece.size() >= 2) out.push_back(std::move(piece));
                piece.clear();
                continue;
            }
            if (piece.empty()) piece.push_back(points[a]);
            piece.push_back(points[b]);
        }
        if (piece.size() >= 2) out.push_back(std::move(piece));
    }
    return out;
}

void ZVDrawCallbacks::DecideThread(int m, long long threadRenderMode, double t, bool tapMarker)
{
    ThreadState& s = s_thread;
    const ThreadState previous = s;
    s = ThreadState{};
    s.tapMarker = tapMarker;
    std::copy(std::begin(previous.viewDir), std::end(previous.viewDir), s.viewDir);
    std::copy(std::begin(previous.origin), std::end(previous.origin), s.origin);
    std::copy(std::begin(previous.axis), std::end(previous.axis), s.axis);
    if (m == 0) return;
    if (m == 1) {
        s.threadMode = 1;
        s.simple3D = true;
    } else if (m >= 4 && m <= 7) {
        s.threadMode = static_cast<int>(threadRenderMode);
        if (s.threadMode == 1 || s.threadMode == 2) s.simple3D = true;
        else if (s.threadMode == 3 || s.threadMode == 4) {
            s.asEntity = false;
            s.detail3D = true;
        }
        return;
    } else {
        s.threadMode = static_cast<int>(threadRenderMode);
        if (s.threadMode == 0) return;
    }
    // Only modes 2 and 3 get these flat forms. Mode 8 with the same t goes on to the tests below,
    // where thread modes 3 and 4 set nothing for it.
    if (std::fabs(t) <= kThreadAxisTol && (m == 2 || m == 3)) {
        switch (s.threadMode) {
        case 1: s.simple = true; break;
        case 2: s.schematic = true; break;
        case 3: s.detail = true; break;
        case 4:
            if (tapMarker) s.tapDetailNL = true;
            else s.detail = true;
            break;
        default: break;
        }
        s.asEntity = false;
        s.entityCompanion = false;
        return;
    }
    if (std::fabs(std::fabs(t) - 1.0) <= kThreadAxisTol) {
        s.top = true;
        return;
    }
    if (s.threadMode == 1 || s.threadMode == 2) s.simple3D = true;
    else if ((s.threadMode == 3 || s.threadMode == 4) && m != 8) {
        s.asEntity = false;
        s.detail3D = true;
    }
}

// Drops points within 5 * p of the last kept one; the first and last points always stay. Lists
// under 10 or over 10000 points, and a p that is not positive and finite, come back unchanged.
std::vector<ZVGPoint> ZVDrawCallbacks::ThinPolyline(const std::vector<ZVGPoint>& points, double p)
{
    const size_t n = points.size();
    if (n < 10 || n > 10000 || !(p > 0.0) || !std::isfinite(p)) return points;
    const double limit = 5.0 * p;
    auto far = [&](size_t i, size_t j) {
        const ZVGPoint d = points[i] - points[j];
        return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z) > limit;
    };
    std::vector<size_t> kept{0};
    for (size_t i = 1; i + 1 < n; ++i) {
        if (!far(i, kept.back())) continue;
        // Saves the turning point of a line that doubles back. With p = 1 and points at 0, 4, -4
        // and -10, the -4 is within 5 of the kept 0 but 8 away from 4, so it is kept ahead of -10.
        if (kept.back() != i - 1 && i >= 2 && far(i - 1, i - 2)) kept.push_back(i - 1);
        kept.push_back(i);
    }
    // Everything lay close to the start, as in a tiny closed curve. Quarter points preserve some
    // of its shape: 12 points keep 0, 3, 6, 9 and then 11.
    if (kept.size() == 1) kept = {0, n / 4, n / 2, 3 * n / 4};
    kept.push_back(n - 1);
    std::vector<ZVGPoint> out;
    out.reserve(kept.size());
    for (size_t i : kept) out.push_back(points[i]);
    return out;
}

double ZVDrawCallbacks::ModelAxisScale(double unitPixels, double target)
{
    // Written as a negated comparison so that NaN is caught too. The result 0 stands for no usable
    // scale; otherwise a unit of 0.5 pixels and a target of 50 give 100.
    if (!(unitPixels > 0.0) || !std::isfinite(unitPixels)) return 0.0;
    return target / unitPixels;
}

std::array<int, 2> ZVDrawCallbacks::CursorMarkerSize(bool custom, double cursorSize, double screenSize,
                                                     int systemCursorWidth, double pixelAspect)
{
    // Half the cursor width, less one pixel: a system width of 32 gives 15. A usable custom size
    // replaces it, where a ratio of 25.7 is cut to 25 and halved to 12.5.
    double c = systemCursorWidth / 2.0 - 1.0;
    if (custom && screenSize > 0.0 && std::isfinite(cursorSize / screenSize))
        c = std::trunc(cursorSize / screenSize) / 2.0;
    if (!std::isfinite(pixelAspect) || pixelAspect <= 0.0) pixelAspect = 1.0;
    // Adding 0.9 before the cut rounds up unless the fraction is below 0.1, so 12.5 becomes 13 and
    // 15 stays 15. The aspect is applied before rounding, and only to the second value.
    return {static_cast<int>(c + 0.9), static_cast<int>(c * pixelAspect + 0.9)};
}

double ZVDrawCallbacks::LegibleTextPixels(double textPixels, double screenSize, double windowPixels)
{
    constexpr double kMinimumInches = 0.01;  // 0.254 mm
    constexpr double kLargestShare = 0.99999;  // a text is never as high as its window
    double pixels = textPixels;
    if (screenSize > 0.0 && std::isfinite(screenSize)) {
        const double minimum = kMinimumInches / screenSize;
        // At 0.002 inches per pixel the minimum is 5 pixels, so a text of 3 is raised to 5. A
        // height that is not finite is replaced as well.
        if (!std::isfinite(pixels) || pixels < minimum) pixels = minimum;
    }
    // Comes after the minimum, so the window wins when the two conflict: a text raised to 5 in a
    // window of 4 pixels ends at 3.99996. The negated comparison also catches NaN.
    if (windowPixels > 0.0 && std::isfinite(windowPixels) && !(pixels <= kLargestShare * windowPixels))
        pixels = kLargestShare * windowPixels;
    return pixels;
}

std::array<float, 3> ZVDrawCallbacks::RgbOf(long long colorRef)
{
    // Red sits in the lowest byte, as in a Windows COLORREF, and higher bits are masked away.
    // 0xFF8000 gives red 0, green 128 / 255 or about 0.5, and blue 1.
    return {static_cast<float>(colorRef & 0xFF) / 255.0f, static_cast<float>((colorRef >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colorRef >> 16) & 0xFF) / 255.0f};
}

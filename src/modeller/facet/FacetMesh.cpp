// FacetMesh: the lifted-paraboloid hull, its insertions, the live list and the output.
#include "modeller/facet/FacetMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Keeps a convex hull of lifted points up to date as points arrive, then writes a chosen part of
// it as arrays. Triangulate builds a starting tetrahedron from appended vertices and feeds in the
// rest; later InsertVertex finds a triangle that sees the new point. Both end in AddToHull, which
// removes the visible triangles and closes the hole with a fan around the point. vertexTriangle_
// links the steps: before insertion it names a triangle the point sees, afterwards one it is a
// corner of. FillFrom and AddLive choose the live triangles, and Compact writes out just those.
constexpr int kMaxPerturb = 1000;  // a point that no perturbation separates fails its insertion

double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

FacetMesh::FacetMesh(int expectedVertices) {
    Grow(std::max(expectedVertices, 5));
}

// A closed triangle hull over V vertices has 2V - 4 faces, so the slot count follows from the
// vertex capacity: 5 vertices need 6 slots. Stored entries survive, but pointers obtained from
// Position or Normal before a growth are no longer valid after it.
void FacetMesh::Grow(int capacity) {
    const int slots = std::max(0, 2 * capacity - 4);
    const int oldSlots = TriangleSlots();
    pos_.resize(3 * capacity), param_.resize(3 * capacity);
    posF_.resize(3 * capacity), normalF_.resize(3 * capacity), tex_.resize(3 * capacity);
    edgeParam_.resize(capacity, DBL_MAX);
    for (auto* v : {&next_, &conflictNext_, &vertexTriangle_, &uPartner_, &vPartner_})
        v->resize(capacity, -1);
    byFirst_.resize(capacity, -1);
    corner_.resize(3 * slots, -1), nbr_.resize(3 * slots, -1), owner_.resize(3 * slots, -1);
    plane_.resize(3 * slots, 0.0);
    conflictHead_.resize(slots, -1), liveList_.resize(slots, -1), livePos_.resize(slots, -1);
    freeList_.resize(slots);
    // Only the added slots are entered; the older part of the stack already holds each older slot
    // once.
    for (int t = oldSlots; t < slots; ++t) freeList_[t] = t;
}

// Positions, parameters and removal marks are left as they are, because AppendVertex overwrites
// them when an index is used again.
void FacetMesh::Reset() {
    vertexCount_ = 0, trianglesUsed_ = 0, liveCount_ = 0, liveCursor_ = -1;
    for (std::size_t t = 0; t < freeList_.size(); ++t) freeList_[t] = static_cast<int>(t);
    std::fill(conflictHead_.begin(), conflictHead_.end(), -1);
    std::fill(livePos_.begin(), livePos_.end(), -1);
    std::fill(corner_.begin(), corner_.end(), -1);
    std::fill(nbr_.begin(), nbr_.end(), -1);
    std::fill(owner_.begin(), owner_.end(), -1);
    for (auto* v : {&next_, &conflictNext_, &vertexTriangle_, &uPartner_, &vPartner_})
        std::fill(v->begin(), v->end(), -1);
}

// Has to follow every change of u or v, since the hull tests read the lifted coordinate. With (3,
// 4) it is 25 for orientation 1 and -25 otherwise.
void FacetMesh::Lift(int v) {
    double* p = &param_[3 * v];
    const double w = p[0] * p[0] + p[1] * p[1];
    p[2] = orientation == 1 ? w : -w;
}

// Stores the vertex without touching the hull, so indices run in call order and the first four
// appended become vertices 0 to 3.
int FacetMesh::AppendVertex(double u, double v, const double* position, const float* normal,
                            double edgeParam) {
    if (vertexCount_ == static_cast<int>(edgeParam_.size())) Grow(vertexCount_ == 0 ? 4 : 2 * vertexCount_);
    const int i = vertexCount_++;
    for (int k = 0; k < 3; ++k) {
        pos_[3 * i + k] = position ? position[k] : 0.0;
        posF_[3 * i + k] = static_cast<float>(pos_[3 * i + k]);
        normalF_[3 * i + k] = normal ? normal[k] : 0.0f;
    }
    param_[3 * i] = u, param_[3 * i + 1] = v;
    Lift(i);
    // The third texture value doubles as the removal mark: 1 here, -1 after MarkRemoved.
    tex_[3 * i] = static_cast<float>(u), tex_[3 * i + 1] = static_cast<float>(v), tex_[3 * i + 2] = 1.0f;
    edgeParam_[i] = edgeParam;
    next_[i] = conflictNext_[i] = vertexTriangle_[i] = uPartner_[i] = vPartner_[i] = -1;
    return i;
}

// The moves add up, each starting where the last one ended. Counts 1 to 4 shift by (-1, 1), (-1,
// -1), (2, -2) and (2, 2) steps, which puts the point at (-1, 1), (-2, 0), (0, -2) and (2, 0) from
// its start. The vertex must not be a hull corner yet, because the stored planes of its triangles
// would not follow. Its 3D position stays.
void FacetMesh::Perturb(int v, int count) {
    // The division is between integers, so count 0 gives 0 steps, 1 and 2 give one, 3 and 4 give
    // two.
    const double d = std::floor((count + 1) / 2) * kPerturbStep;
    static constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    param_[3 * v] += kSigns[count % 4][0] * d;
    param_[3 * v + 1] += kSigns[count % 4][1] * d;
    Lift(v);
}

void FacetMesh::Shift(int v, double du, double dv) {
    param_[3 * v] += du;
    param_[3 * v + 1] += dv;
    Lift(v);
}

// --- hull ---------------------------------------------------------------------------------------

void FacetMesh::SetPlane(int t) {
    const double* a = &param_[3 * corner_[3 * t]];
    const double* b = &param_[3 * corner_[3 * t + 1]];
    const double* c = &param_[3 * corner_[3 * t + 2]];
    const double d1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double d2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                   d1[0] * d2[1] - d1[1] * d2[0]};
    const double len = std::sqrt(Dot(n, n));
    // Unit length makes Height a true distance, which the fixed tolerances rely on. A degenerate
    // triangle gets a zero normal: every point then has height 0 over it, and it is neither seen
    // nor proper.
    for (int k = 0; k < 3; ++k) plane_[3 * t + k] = len > 1e-14 ? n[k] / len : 0.0;
}

// Signed distance of the lifted vertex from the triangle's plane. Normals point out of the hull,
// so a positive value means that the vertex sees the triangle.
double FacetMesh::Height(int v, int t) const {
    const double* p = &param_[3 * v];
    const double* a = &param_[3 * corner_[3 * t]];
    const double d[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    return Dot(d, &plane_[3 * t]);
}

int FacetMesh::Side(int v, int t, double e) const {
    const double s = Height(v, t);
    return s > e ? 1 : (s < -e ? -1 : 0);
}

// Takes the next slot off the free stack and leaves all three neighbours unset; the caller links
// them on both sides. Edge e runs from corner e to corner (e + 1) % 3, a numbering that nbr_ and
// owner_ share.
int FacetMesh::NewTriangle(int a, int b, int c, bool addLive) {
    const int t = freeList_[trianglesUsed_++];
    corner_[3 * t] = a, corner_[3 * t + 1] = b, corner_[3 * t + 2] = c;
    for (int e = 0; e < 3; ++e) nbr_[3 * t + e] = -1, owner_[3 * t + e] = -1;
    conflictHead_[t] = -1;
    SetPlane(t);
    if (addLive) {
        livePos_[t] = liveCount_;
        liveList_[liveCount_++] = t;
    }
    return t;
}

// Links that other triangles hold to this one stay in place, so the caller has to replace them.
// Freeing a free slot does nothing.
void FacetMesh::FreeTriangle(int t) {
    if (IsFree(t)) return;
    freeList_[--trianglesUsed_] = t;
    for (int i = 0; i < 3; ++i) {
        const int c = corner_[3 * t + i];
        if (c >= 0 && vertexTriangle_[c] == t) vertexTriangle_[c] = -1;
        owner_[3 * t + i] = -1;
    }
    // Corner 0 at -1 is what IsFree tests, so it is cleared only after the loop above has read the
    // corners.
    corner_[3 * t] = -1;
    conflictHead_[t] = -1;
    const int p = livePos_[t];
    if (p == -1) return;
    // The last entry fills the hole. When the hole lies in the visited part, the cursor steps back
    // by one, and an unvisited entry moved there swaps with the cursor's, so that it is visited next.
    const int last = liveCount_ - 1;
    const int moved = liveList_[last];
    liveList_[p] = moved;
    livePos_[moved] = p;
    liveCount_ = last;
    // Comes after the move, because when t is itself the last entry the move has just written its
    // position again.
    livePos_[t] = -1;
    if (p <= liveCursor_) {
        if (last > liveCursor_) {
            // With entries A B C D E and the cursor on C, freeing A first puts E in its place,
            // then swaps it with C: C B E D. The cursor steps back to B, so E and D are still to
            // come.
            std::swap(liveList_[p], liveList_[liveCursor_]);
            livePos_[liveList_[p]] = p;
            livePos_[liveList_[liveCursor_]] = liveCursor_;
        }
        --liveCursor_;
    }
}

int FacetMesh::IndexOf(int t, int v) const {
    for (int i = 0; i < 3; ++i)
        if (corner_[3 * t + i] == v) return i;
    return -1;
}

// For orientation 1 the wanted faces look down, so the outward normal needs a negative third
// component. Vertical faces fail in both orientations.
bool FacetMesh::IsProper(int t) const {
    const double z = plane_[3 * t + 2];
    return orientation == 1 ? z < -kHullEps : z > kHullEps;
}

// Uses a wider tolerance than IsProper, so a nearly vertical triangle can pass both tests: for
// orientation 1, a component of -1e-9 is proper and still outside.
bool FacetMesh::IsOutside(int t) const {
    const double z = plane_[3 * t + 2];
    return !(orientation == 1 ? z < -kPerturbStep : z > kPerturbStep);
}

// Climbs from triangle to triangle towards the neighbour over which the vertex stands highest, and
// stops at the first one it sees. A result of -1 means only that the walk gave up, not that no
// triangle is visible; Locate falls back on Scan for that.
int FacetMesh::Walk(int t, int v) const {
    for (int steps = 0; t != -1 && steps <= 100; ++steps) {
        if (Height(v, t) > kHullEps) return t;
        int best = -1;
        double bestH = 0, secondH = -DBL_MAX;
        for (int e = 0; e < 3; ++e) {
            const int n = nbr_[3 * t + e];
            if (n < 0 || IsFree(n)) continue;
            const double h = Height(v, n);
            if (best == -1 || h > bestH) {
                secondH = best == -1 ? secondH : bestH;
                best = n, bestH = h;
            } else {
                secondH = std::max(secondH, h);
            }
        }
        // Two neighbours equally high within the tolerance give no direction to follow, and a walk
        // that chose one could circle.
        if (best == -1 || bestH - secondH <= kHullEps) return -1;
        t = best;
    }
    return -1;
}

// The free list is a stack of free slots above trianglesUsed_: the used slots are found by index.
int FacetMesh::Scan(int v) const {
    for (int t = 0; t < TriangleSlots(); ++t)
        if (!IsFree(t) && Height(v, t) > kHullEps) return t;
    return -1;
}

// Tries the triangles of the chain neighbours first, as they are likely to be near, and searches
// all slots only when both walks fail. The first round leaves the point in place; each later one
// nudges it, and the shifts remain in its parameters.
int FacetMesh::Locate(int v, int prev, int nextV) {
    for (int count = 0; count < 10; ++count) {
        Perturb(v, count);
        int t = -1;
        if (prev >= 0 && vertexTriangle_[prev] >= 0) t = Walk(vertexTriangle_[prev], v);
        if (t == -1 && nextV >= 0 && vertexTriangle_[nextV] >= 0) t = Walk(vertexTriangle_[nextV], v);
        if (t == -1) t = Scan(v);
        if (t != -1) return t;
    }
    return -1;
}

// Expects vertexTriangle_[v] to name a triangle that v sees. It floods outwards from there over
// the visible triangles, fans new ones from v to the rim of the hole, then hands the waiting
// points of the freed triangles to the new ones.
int FacetMesh::AddToHull(int v) {
    const int start = vertexTriangle_[v];
    if (start < 0 || IsFree(start)) return 1;
    horizon_.clear();
    stack_.clear();
    int conflicts = -1, conflictsTail = -1;
    stack_.push_back(start);
    while (!stack_.empty()) {
        const int t = stack_.back();
        stack_.pop_back();
        // A triangle can be pushed by two of its neighbours before it is popped.
        if (IsFree(t)) continue;
        // Its conflict list joins the collected one.
        if (conflictHead_[t] != -1) {
            int tail = conflictHead_[t];
            while (conflictNext_[tail] != -1) tail = conflictNext_[tail];
            conflictNext_[tail] = conflicts;
            if (conflicts == -1) conflictsTail = tail;
            conflicts = conflictHead_[t];
        }
        // Copied before the triangle is freed, since freeing clears its owners. back is the edge
        // of the neighbour that leads here, needed to join the rim to the fan.
        int nb[3], back[3], own[3];
        for (int e = 0; e < 3; ++e) {
            nb[e] = nbr_[3 * t + e];
            own[e] = owner_[3 * t + e];
            back[e] = -1;
            if (nb[e] >= 0)
                for (int k = 0; k < 3; ++k)
                    if (nbr_[3 * nb[e] + k] == t) back[e] = k;
        }
        FreeTriangle(t);
        for (int e = 0; e < 3; ++e) {
            if (nb[e] < 0 || back[e] < 0) return 1;
            if (IsFree(nb[e])) continue;
            // A smaller tolerance than the 1e-11 used to find a visible triangle, so neighbours
            // that are barely visible go as well.
            if (Height(v, nb[e]) > 1e-12) {
                // Runs while the hull is open, so the callback may note the record but must not
                // change the mesh.
                if (own[e] != -1 && onRecordBroken) onRecordBroken(own[e]);
                stack_.push_back(nb[e]);
            } else {
                horizon_.emplace_back(nb[e], back[e]);
            }
        }
    }
    (void)conflictsTail;
    // A horizon edge that a later visit freed is no horizon: drop those whose triangle is gone.
    std::erase_if(horizon_, [&](const std::pair<int, int>& h) { return IsFree(h.first); });
    if (horizon_.size() < 3) return 1;
    // Read after the visible triangles have left the live list: the fan joins the list only while
    // it still holds something. During Triangulate it is normally empty.
    const bool addLive = liveCount_ != 0;
    std::vector<int> made;
    made.reserve(horizon_.size());
    for (const auto& [e, k] : horizon_) {
        // The surviving triangle runs along the rim edge from g to f, so the new one takes it from
        // f to g; this keeps all normals pointing outwards.
        const int g = corner_[3 * e + k], f = corner_[3 * e + (k + 1) % 3];
        const int t = NewTriangle(v, f, g, false);
        vertexTriangle_[f] = t;
        nbr_[3 * t + 1] = e;
        nbr_[3 * e + k] = t;
        // The rim edge survives the insertion, so its boundary record passes from the surviving
        // side to the new triangle.
        owner_[3 * t + 1] = owner_[3 * e + k];
        byFirst_[f] = t;
        made.push_back(t);
    }
    // Each new triangle (v, f, g) meets, across g-v, the new triangle whose f is g.
    for (int t : made) {
        const int g = corner_[3 * t + 2];
        const int other = byFirst_[g];
        if (other < 0) return 1;
        nbr_[3 * t + 2] = other;
        // For a rim 5, 8, 9 the fan is (v, 5, 8), (v, 8, 9), (v, 9, 5). The first has g = 8 and
        // finds the second, so edge 2 of the first and edge 0 of the second point at each other.
        nbr_[3 * other] = t;
    }
    // Back to -1, because the next insertion reads a leftover entry as one of its own triangles.
    for (int t : made) byFirst_[corner_[3 * t + 1]] = -1;
    vertexTriangle_[v] = made.back();
    if (addLive)
        for (int t : made)
            if (IsProper(t)) {
                livePos_[t] = liveCount_;
                liveList_[liveCount_++] = t;
            }
    // The points that saw the freed triangles see some new one.
    for (int w = conflicts; w != -1;) {
        // Read before the point joins its new list, which overwrites this link.
        const int following = conflictNext_[w];
        // During Triangulate the inserted point waits in one of these lists itself, and it is now
        // a corner of the fan.
        if (w != v) {
            int home = -1;
            for (int count = 0; home == -1 && count < kMaxPerturb; ++count) {
                if (count > 0) Perturb(w, count);
                for (int t : made)
                    if (Height(w, t) > kHullEps) {
                        home = t;
                        break;
                    }
            }
            if (home == -1) return 1;
            conflictNext_[w] = conflictHead_[home];
            conflictHead_[home] = w;
            vertexTriangle_[w] = home;
        }
        w = following;
    }
    return 0;
}

// Builds the first hull from the first four vertices not removed, gives every later one a face it
// sees, then inserts them in index order.
int FacetMesh::Triangulate() {
    int q[4], found = 0;
    for (int i = 0; i < vertexCount_ && found < 4; ++i)
        if (!IsRemoved(i)) q[found++] = i;
    if (found < 3) return 2;
    if (found == 3) {
        const int a = q[0], b = q[1], c = q[2];
        // Three points give a flat hull of two faces with opposite turns, so that one of them is
        // proper in either orientation unless the points lie in a line.
        const int t0 = NewTriangle(a, b, c, false), t1 = NewTriangle(c, b, a, false);
        nbr_[3 * t0] = t1, nbr_[3 * t0 + 1] = t1, nbr_[3 * t0 + 2] = t1;
        nbr_[3 * t1] = t0, nbr_[3 * t1 + 1] = t0, nbr_[3 * t1 + 2] = t0;
        vertexTriangle_[a] = vertexTriangle_[b] = vertexTriangle_[c] = t0;
        return 0;
    }
    double s = 0;
    for (int count = 0;; ++count) {
        if (count > 10) return 1;
        // Four points on one circle lift into one plane, and a parameter box does exactly that:
        // (0,0), (1,0), (1,1), (0,1) lift to 0, 1, 2, 1, all on w = u + v. The first nudge takes
        // the last point about 1.2e-6 off the plane, well over the tolerance.
        if (count > 0) Perturb(q[3], count);
        const double* p0 = &param_[3 * q[0]];
        double d1[3], d2[3], d3[3];
        for (int k = 0; k < 3; ++k) {
            d1[k] = param_[3 * q[1] + k] - p0[k];
            d2[k] = param_[3 * q[2] + k] - p0[k];
            d3[k] = param_[3 * q[3] + k] - p0[k];
        }
        double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                       d1[0] * d2[1] - d1[1] * d2[0]};
        const double len = std::sqrt(Dot(n, n));
        s = len > 0 ? Dot(d3, n) / len : 0.0;
        if (std::fabs(s) > kHullEps) break;
    }
    // Faces opposite q3, q2, q1, q0, each turned so that the fourth point lies behind it.
    const int faces[4][4] = {{q[0], q[1], q[2], q[3]},
                             {q[0], q[1], q[3], q[2]},
                             {q[0], q[2], q[3], q[1]},
                             {q[1], q[2], q[3], q[0]}};
    int tri[4];
    for (int f = 0; f < 4; ++f) {
        int a = faces[f][0], b = faces[f][1], c = faces[f][2];
        tri[f] = NewTriangle(a, b, c, false);
        // Swapping two corners reverses the normal, so the plane has to be computed again.
        if (Height(faces[f][3], tri[f]) > 0) {
            corner_[3 * tri[f] + 1] = c, corner_[3 * tri[f] + 2] = b;
            SetPlane(tri[f]);
        }
    }
    // Neighbours: the face that holds the same edge.
    for (int f = 0; f < 4; ++f)
        for (int e = 0; e < 3; ++e) {
            const int a = corner_[3 * tri[f] + e], b = corner_[3 * tri[f] + (e + 1) % 3];
            for (int g = 0; g < 4; ++g)
                if (g != f && IndexOf(tri[g], a) >= 0 && IndexOf(tri[g], b) >= 0)
                    nbr_[3 * tri[f] + e] = tri[g];
        }
    vertexTriangle_[q[0]] = tri[0], vertexTriangle_[q[1]] = tri[0], vertexTriangle_[q[2]] = tri[0];
    vertexTriangle_[q[3]] = tri[1];
    // Every later point goes to the conflict list of a face it sees; a point on a face's plane is
    // moved off it first.
    for (int v = q[3] + 1; v < vertexCount_; ++v) {
        if (IsRemoved(v)) continue;
        int home = -1;
        for (int count = 0; home == -1; ++count) {
            if (count >= kMaxPerturb) return 1;
            if (count > 0) Perturb(v, count);
            bool onPlane = false;
            for (int f = 0; f < 4; ++f) {
                const int side = Side(v, tri[f], kHullEps);
                if (side == 0) onPlane = true;
                if (side == 1) home = tri[f];
            }
            // A point in the plane of any face is moved even when it sees another face, and all
            // four sides are then tested afresh.
            if (onPlane) home = -1;
        }
        conflictNext_[v] = conflictHead_[home];
        conflictHead_[home] = v;
        vertexTriangle_[v] = home;
    }
    for (int v = q[3] + 1; v < vertexCount_; ++v) {
        if (IsRemoved(v)) continue;
        // Leave the conflict list of its triangle first: the insertion collects the others.
        if (const int r = AddToHull(v); r != 0) return r;
    }
    return 0;
}

// --- insertion ----------------------------------------------------------------------------------

int FacetMesh::InsertVertex(int* out, double edgeParam, double u, double v, const double* position,
                            const float* normal, int prev, int nextV, int startTriangle, int flag) {
    // The corner numbers below go around the box from (uLow, vLow) by way of (uHigh, vLow), so the
    // first four vertices must have been appended in that order.
    if ((uLowKind != kOrdinary || vLowKind != kOrdinary) && vertexCount_ >= kCornerCount) {
        int corner = -1;
        if (std::fabs(u - uLow) < meshTol) {
            if (std::fabs(v - vLow) < meshTol)
                corner = 0;
            else if (std::fabs(v - vHigh) < meshTol)
                corner = 3;
        } else if (std::fabs(u - uHigh) < meshTol) {
            if (std::fabs(v - vLow) < meshTol)
                corner = 1;
            else if (std::fabs(v - vHigh) < meshTol)
                corner = 2;
        }
        if (corner != -1) {
            if (flag != 0) edgeParam_[corner] = edgeParam;
            *out = corner;
            // Only a chain that already continues past prev is redirected; the corner's own
            // successor is left to the caller.
            if (prev != -1 && flag != -1 && next_[prev] != -1) next_[prev] = corner;
            return 0;
        }
    }
    // Grows one vertex early, which leaves a spare place after the append.
    if (vertexCount_ + 1 >= static_cast<int>(edgeParam_.size()))
        Grow(2 * static_cast<int>(edgeParam_.size()));
    const int i = AppendVertex(u, v, position, normal, edgeParam);
    if (twinOf_ != -1) {
        // The seam copy of twinOf_: linked before anything else, so that it makes no copy itself.
        LinkPartners(twinOf_, i, twinInU_);
        twinOf_ = -1;
    }
    if (prev != -1 && flag != -1) {
        // An end of chain stays open: prev gets a successor only if it had one, while the new
        // vertex takes nextV in either case.
        if (next_[prev] != -1) next_[prev] = i;
        next_[i] = nextV;
    }
    if (trianglesUsed_ > 0) {
        int t = startTriangle;
        // The suggested triangle is used only if it still exists and the point really sees it, as
        // earlier insertions may have freed it and its slot may hold another.
        if (t < 0 || IsFree(t) || Height(i, t) <= kHullEps) t = Locate(i, prev, nextV);
        if (t == -1) {
            // Undoes the append completely: partner links and chain must not name an index that
            // the next vertex will receive.
            if (uPartner_[i] != -1) uPartner_[uPartner_[i]] = -1;
            if (vPartner_[i] != -1) vPartner_[vPartner_[i]] = -1;
            --vertexCount_;
            if (prev != -1 && flag != -1 && next_[prev] == i) next_[prev] = nextV;
            return 1;
        }
        vertexTriangle_[i] = t;
        if (AddToHull(i) != 0) return 1;
    }
    *out = i;
    // Inserts the point again at the opposite side of the box, between the partners of its chain
    // neighbours, by a recursive call. twinOf_ tells that call whose copy it is making.
    const auto copy = [&](bool inU, double at) -> int {
        const auto partner = [&](int w) { return w < 0 ? -1 : (inU ? uPartner_[w] : vPartner_[w]); };
        const bool hull = trianglesUsed_ > 0;
        if (hull && ((prev != -1 && partner(prev) == -1) || (nextV != -1 && partner(nextV) == -1))) return 1;
        int start = -1;
        if (hull && prev != -1 && nextV != -1) {
            // Direction reverses across a seam, so the partner of nextV is sought directly before
            // the partner of prev. If that triangle lies outside the face, the one across the same
            // edge is the better start.
            start = EdgeTriangle(partner(nextV), partner(prev));
            if (start != -1 && IsOutside(start))
                start = NeighbourAcross(start, partner(nextV), partner(prev));
            // Without that edge on the other side the copy is located like any point.
            if (start == -1 && flag != -1) return 1;
        }
        twinOf_ = i, twinInU_ = inU;
        int twin = -1;
        const int r = InsertVertex(&twin, edgeParam, inU ? at : u, inU ? v : at, position, normal,
                                   partner(prev), partner(nextV), start, flag);
        // The inner call clears this when it appends a vertex, but not when it returns early with
        // a box corner; a leftover value would pair the next unrelated vertex.
        twinOf_ = -1;
        if (r != 0) return 1;
        LinkPartners(i, twin, inU);  // also when the copy fell on a box corner
        // Completes the square of copies: if the vertex has a v partner which in turn has a u
        // partner, that one and the new copy are v partners.
        if (inU && vPartner_[i] != -1 && uPartner_[vPartner_[i]] != -1)
            LinkPartners(twin, uPartner_[vPartner_[i]], false);
        return 0;
    };
    // The partner test ends the recursion, as a copy is linked to its original before it gets
    // here.
    if (uLowKind == kSeam && uPartner_[i] == -1) {
        if (std::fabs(u - uLow) < meshTol) {
            if (copy(true, uHigh) != 0) return 1;
        } else if (std::fabs(u - uHigh) < meshTol) {
            if (copy(true, uLow) != 0) return 1;
        }
    }
    if (vLowKind == kSeam && vPartner_[i] == -1) {
        if (std::fabs(v - vLow) < meshTol) {
            if (copy(false, vHigh) != 0) return 1;
        } else if (std::fabs(v - vHigh) < meshTol) {
            if (copy(false, vLow) != 0) return 1;
        }
    }
    return 0;
}

void FacetMesh::LinkPartners(int a, int b, bool inU) {
    std::vector<int>& p = inU ? uPartner_ : vPartner_;
    p[a] = b, p[b] = a;
}

// --- edges --------------------------------------------------------------------------------------

int FacetMesh::EdgeTriangle(int w, int v) const {
    const int start = vertexTriangle_[v];
    if (start < 0) return -1;
    int t = start;
    for (int steps = 0; steps < 10000; ++steps) {
        const int i = IndexOf(t, v);
        if (i < 0) return -1;
        if (corner_[3 * t + (i + 2) % 3] == w) return t;
        t = nbr_[3 * t + i];  // across v -> next corner
        if (t < 0 || t == start) return -1;
    }
    return -1;
}

int FacetMesh::NeighbourAcross(int t, int a, int b) const {
    for (int e = 0; e < 3; ++e) {
        const int p = corner_[3 * t + e], q = corner_[3 * t + (e + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a)) return nbr_[3 * t + e];
    }
    return -1;
}

// Both sides carry the record because an insertion may free either one and reads the owner from
// the survivor. Nothing happens if t has no such edge.
void FacetMesh::MarkEdgeOwner(int t, int a, int b, int record) {
    for (int e = 0; e < 3; ++e) {
        const int p = corner_[3 * t + e], q = corner_[3 * t + (e + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a)) {
            owner_[3 * t + e] = record;
            const int n = nbr_[3 * t + e];
            if (n >= 0)
                for (int k = 0; k < 3; ++k) {
                    const int r = corner_[3 * n + k], s = corner_[3 * n + (k + 1) % 3];
                    if ((r == a && s == b) || (r == b && s == a)) owner_[3 * n + k] = record;
                }
            return;
        }
    }
}

// Looks at the corners around a and picks the one nearest to the line towards b, among those ahead
// of a and short of b. For a = (0,0), b = (10,0) and corners (4,1) and (6,-3), the distances are 1
// and 3, so the result is 0.4. Coinciding ends give 0.
double FacetMesh::CrossingFraction(int a, int b, int* corner) const {
    if (corner) *corner = -1;
    const int start = vertexTriangle_[a];
    if (start < 0) return 0;
    const double du = U(b) - U(a), dv = V(b) - V(a);
    const double len = std::hypot(du, dv);
    if (len == 0) return 0;
    const double ux = du / len, uy = dv / len;
    double best = 0, bestPerp = DBL_MAX;
    int t = start;
    for (int steps = 0; steps < 10000; ++steps) {
        const int i = IndexOf(t, a);
        if (i < 0) break;
        if (corner_[3 * t + (i + 1) % 3] == b || corner_[3 * t + (i + 2) % 3] == b)
            return 0;  // the edge exists
        for (int k = 1; k <= 2; ++k) {
            const int c = corner_[3 * t + (i + k) % 3];
            const double cx = U(c) - U(a), cy = V(c) - V(a);
            const double r = cx * ux + cy * uy;
            const double perp = std::fabs(cx * uy - cy * ux);
            if (r > 0 && r / len < 1 && perp * perp < bestPerp) {
                bestPerp = perp * perp;
                best = r / len;
                if (corner) *corner = c;
            }
        }
        t = nbr_[3 * t + i];
        if (t < 0 || t == start) break;
    }
    return best;
}

// --- live list ----------------------------------------------------------------------------------

int FacetMesh::AddLive(int t) {
    if (!IsProper(t)) return 2;
    if (livePos_[t] != -1) return 0;
    livePos_[t] = liveCount_;
    liveList_[liveCount_++] = t;
    return 0;
}

int FacetMesh::NextLive() {
    ++liveCursor_;
    if (liveCursor_ >= liveCount_) return -1;
    return liveList_[liveCursor_];
}

void FacetMesh::ResetLive() {
    liveCursor_ = -1;
    liveCount_ = 0;
    std::fill(livePos_.begin(), livePos_.end(), -1);
}

// Walks depth first without a stack: positions in the live list record the order of arrival, and
// the way back is read from them. The list should be empty at the start, because position 0 stands
// for the seed.
int FacetMesh::FillFrom(int seed) {
    int cur = seed;
    while (liveCount_ < trianglesUsed_) {
        if (cur < 0 || IsFree(cur) || !IsProper(cur)) return 1;
        if (livePos_[cur] == -1) (void)AddLive(cur);
        int crossTo = -1;
        for (int e = 0; e < 3 && crossTo == -1; ++e) {
            const int n = nbr_[3 * cur + e];
            if (owner_[3 * cur + e] != -1 || n < 0 || livePos_[n] != -1) continue;
            const double* p = Position(corner_[3 * cur + e]);
            const double* q = Position(corner_[3 * cur + (e + 1) % 3]);
            const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
            // The squared length is compared, so an edge of 5e-7 (2.5e-13 squared) is not crossed.
            // Such edges occur where different parameters fall on one 3D point.
            if (Dot(d, d) > 1e-12) crossTo = n;
        }
        if (crossTo != -1) {
            cur = crossTo;
            continue;
        }
        // Back to the live neighbour that became live last before this one.
        int back = -1;
        for (int e = 0; e < 3; ++e) {
            const int n = nbr_[3 * cur + e];
            if (n >= 0 && livePos_[n] != -1 && livePos_[n] < livePos_[cur] &&
                (back == -1 || livePos_[n] > livePos_[back]))
                back = n;
        }
        // Back at the seed, or with no earlier neighbour, there is nothing left to try: the region
        // is closed.
        if (livePos_[cur] == 0 || back == -1) return 0;
        cur = back;
    }
    return 1;
}

// --- output -------------------------------------------------------------------------------------

FacetMesh::Output FacetMesh::Compact(const std::function<void(double& u, double& v)>& unmap, bool seamQuads,
                                     bool exact) {
    Output out;
    std::vector<int> number(vertexCount_, -1);
    // A first pass marks the used vertices with 0; the next turns the marks into numbers in vertex
    // order. If live triangles use 1, 2 and 4, these become 0, 1 and 2.
    for (int i = 0; i < liveCount_; ++i)
        for (int k = 0; k < 3; ++k) number[corner_[3 * liveList_[i] + k]] = 0;
    int used = 0;
    for (int v = 0; v < vertexCount_; ++v)
        if (number[v] == 0) number[v] = used++;
    out.points.resize(3 * used), out.normals.resize(3 * used), out.parameters.resize(3 * used);
    if (exact) out.exactPoints.resize(3 * used);
    std::vector<int> partner(used, -1);
    std::vector<double> meshV(used);
    for (int v = 0; v < vertexCount_; ++v) {
        const int n = number[v];
        if (n < 0) continue;
        for (int k = 0; k < 3; ++k) {
            out.points[3 * n + k] = static_cast<float>(pos_[3 * v + k]);
            if (exact) out.exactPoints[3 * n + k] = pos_[3 * v + k];
            out.normals[3 * n + k] = normalF_[3 * v + k];
        }
        double su = param_[3 * v], sv = param_[3 * v + 1];
        // Kept before unmap changes the values, because the seam test below compares mesh
        // parameters with vLow.
        meshV[n] = sv;
        if (unmap) unmap(su, sv);
        // The surface parameters as they are, as the kernel's mesher gives them, so that a texture
        // lies on a face the same way whichever faceter made it.
        out.parameters[3 * n] = static_cast<float>(su);
        out.parameters[3 * n + 1] = static_cast<float>(sv);
        out.parameters[3 * n + 2] = 1.0f;
        // A partner counts only if a live triangle uses it too; otherwise it has no output number.
        if (vPartner_[v] >= 0 && number[vPartner_[v]] >= 0) partner[n] = number[vPartner_[v]];
    }
    out.faces.reserve(4 * liveCount_);
    for (int i = 0; i < liveCount_; ++i) {
        const int t = liveList_[i];
        out.faces.push_back(3);
        for (int k = 0; k < 3; ++k) out.faces.push_back(number[corner_[3 * t + k]]);
    }
    if (!seamQuads) return out;
    // Quads across the v seam join the two copies of its vertices; their ends are moved apart by
    // a hair so that the quad is not degenerate.
    const std::size_t triangles = out.faces.size();
    // The bound was taken before any quad was added, so the loop reads only the four-entry
    // triangle records while the list grows behind them.
    for (std::size_t f = 0; f < triangles; f += 4)
        for (int e = 0; e < 3; ++e) {
            const int a = out.faces[f + 1 + e], b = out.faces[f + 1 + (e + 1) % 3];
            if (partner[a] < 0 || partner[b] < 0) continue;
            // Only edges on the low side are taken, so a seam edge present on both sides yields
            // one quad instead of two.
            if (std::fabs(meshV[a] - vLow) >= meshTol || std::fabs(meshV[b] - vLow) >= meshTol) continue;
            // The edge is listed from b to a, opposite to its direction in the triangle, so that
            // the quad turns the same way as its neighbour.
            out.faces.insert(out.faces.end(), {4, b, a, partner[a], partner[b]});
            float* pa = &out.points[3 * a];
            float* pb = &out.points[3 * b];
            const double d[3] = {double(pa[0]) - pb[0], double(pa[1]) - pb[1], double(pa[2]) - pb[2]};
            const float* nb = &out.normals[3 * b];
            double s[3] = {d[1] * nb[2] - d[2] * nb[1], d[2] * nb[0] - d[0] * nb[2],
                           d[0] * nb[1] - d[1] * nb[0]};
            const double len = std::sqrt(Dot(s, s));
            if (len <= 1e-12) continue;
            // The shift is perpendicular to both the edge and the normal at b, with length 5e-7
            // times the edge length but at least 5e-7: an edge of 20 moves by 1e-5. Growing with
            // the edge helps it survive float rounding. Only the float points move; exactPoints
            // keep the true positions.
            const double step = 5e-7 * std::max(1.0, std::sqrt(Dot(d, d))) / len;
            for (int k = 0; k < 3; ++k) {
                pa[k] += static_cast<float>(step * s[k]);
                pb[k] += static_cast<float>(step * s[k]);
            }
        }
    return out;
}

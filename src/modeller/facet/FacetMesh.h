#pragma once
// The face faceter's working mesh: a Delaunay triangulation of points in the face's scaled
// parameter plane, built as the convex hull of the points lifted onto a paraboloid
// (w = u² + v², or its negative for the other orientation), with each point's 3D position,
// normal, texture parameters, boundary-chain link and seam partners. The lower (or upper) hull's
// triangles are the Delaunay triangles ("proper"); the rest of the hull lies outside the face.
// Degenerate configurations are broken by moving a point a few multiples of 1e-6 along
// alternating diagonals. Indices are ints, -1 for none. No Open CASCADE type appears here.
#include <cstdint>
#include <functional>
#include <vector>

class FacetMesh {
public:
    static constexpr double kHullEps = 1e-11;     // side-of-plane tests of the hull
    static constexpr double kPerturbStep = 1e-6;  // perturbation step, and the outside test's tolerance
    static constexpr int kCornerCount = 4;        // the parameter box's corners are vertices 0..3

    // Kinds of the parameter box's sides.
    enum SideKind { kOrdinary = 0, kSeam = 1, kSingular = 2, kOpen = 3 };

    // Told when an insertion destroys a triangle edge that belongs to a boundary record, so that
    // the record's edges are restored again.
    std::function<void(int record)> onRecordBroken;

    explicit FacetMesh(int expectedVertices = 0);

    void Reset();  // counts 0, every link -1; the capacity stays

    // --- vertices ---------------------------------------------------------------------------
    // Inserts a vertex at mesh parameters (u, v) with its 3D position and normal (either may be
    // null: zero). prev and nextV are its chain neighbours (-1: none); with flag != -1 the new
    // vertex is linked into the chain after prev. startTriangle, when not -1, is a triangle the
    // point sees (it lies in its circumcircle). A point on a box corner of a seamed or singular
    // surface reuses the corner. A point on a seam gets a partner copy on the opposite side.
    // 0, or 1 when the point cannot be placed (then *out is untouched).
    [[nodiscard]] int InsertVertex(int* out, double edgeParam, double u, double v, const double* position,
                                   const float* normal, int prev, int nextV, int startTriangle, int flag);
    // A vertex outside the hull (before Triangulate, or for the cover body), lifted by the
    // mesh's orientation.
    int AppendVertex(double u, double v, const double* position, const float* normal, double edgeParam);

    int VertexCount() const { return vertexCount_; }
    double U(int v) const { return param_[3 * v]; }
    double V(int v) const { return param_[3 * v + 1]; }
    const double* Position(int v) const { return &pos_[3 * v]; }
    const float* Normal(int v) const { return &normalF_[3 * v]; }
    double EdgeParam(int v) const { return edgeParam_[v]; }
    int Next(int v) const { return next_[v]; }
    void SetNext(int v, int n) { next_[v] = n; }
    int UPartner(int v) const { return uPartner_[v]; }
    int VPartner(int v) const { return vPartner_[v]; }
    int VertexTriangle(int v) const { return vertexTriangle_[v]; }
    void MarkRemoved(int v) { tex_[3 * v + 2] = -1.0f; }
    // Makes a and b each other's copy across the u seam (inU) or the v seam.
    void SetPartners(int a, int b, bool inU) { LinkPartners(a, b, inU); }
    bool IsRemoved(int v) const { return tex_[3 * v + 2] == -1.0f; }
    // Moves a vertex in the parameter plane by `count` perturbation steps (count 0 does not move it).
    void Perturb(int v, int count);
    // Moves a vertex in the parameter plane by (du, dv); before Triangulate only.
    void Shift(int v, double du, double dv);

    // --- the parameter box ------------------------------------------------------------------
    double uLow = 0, uHigh = 1, vLow = 0, vHigh = 1;
    int uLowKind = kOrdinary, uHighKind = kOrdinary, vLowKind = kOrdinary, vHighKind = kOrdinary;
    double meshTol = 1e-6;  // a point nearer than this to a box side lies on it
    int orientation = 1;    // 1: lower hull (w = u² + v²); 0: upper hull

    // --- triangles --------------------------------------------------------------------------
    // The triangulation of every vertex not removed: 0; 2 with fewer than three; 1 when no
    // tetrahedron can be formed or a vertex cannot be added.
    [[nodiscard]] int Triangulate();
    int TrianglesUsed() const { return trianglesUsed_; }
    int TriangleSlots() const { return static_cast<int>(conflictHead_.size()); }
    bool IsFree(int t) const { return corner_[3 * t] == -1; }
    int Corner(int t, int i) const { return corner_[3 * t + i]; }
    int Neighbour(int t, int e) const { return nbr_[3 * t + e]; }
    int EdgeOwner(int t, int e) const { return owner_[3 * t + e]; }
    // Sets the owner of edge {a, b} of t and of the same edge of its neighbour across it.
    void MarkEdgeOwner(int t, int a, int b, int record);
    bool IsProper(int t) const;
    bool IsOutside(int t) const;
    // The triangle in which w directly precedes v, found by turning around v; -1 when none.
    int EdgeTriangle(int w, int v) const;
    // t's neighbour across {a, b} (either direction); -1 when t has no such edge.
    int NeighbourAcross(int t, int a, int b) const;
    // Where the segment a-b first crosses the triangulation around a: the fraction along it of the
    // nearest corner beyond a (0 when none, or when the edge a-b exists).
    double CrossingFraction(int a, int b, int* corner) const;

    // --- live triangles ---------------------------------------------------------------------
    // The triangles inside the face, visited in order with a cursor; freeing a live triangle
    // during a visit keeps every unvisited one unvisited and visits none twice.
    [[nodiscard]] int AddLive(int t);  // 0, or 2 when t is not proper
    int NextLive();                    // the next unvisited live triangle, -1 at the end
    void ResetLive();
    int LiveCount() const { return liveCount_; }
    int Live(int i) const { return liveList_[i]; }
    bool IsLive(int t) const { return livePos_[t] != -1; }
    int LivePos(int t) const { return livePos_[t]; }
    // Makes the region around seed live, crossing only edges that belong to no boundary record
    // and are longer than 1e-6 in 3D: 0 when it closes, 1 when it reaches a non-proper triangle.
    [[nodiscard]] int FillFrom(int seed);
    // Frees a triangle (for the tests of the live list; insertions free their own).
    void FreeTriangle(int t);

    // --- output -----------------------------------------------------------------------------
    // Renumbers the vertices used by live triangles and gives positions, normals, texture
    // parameters (the surface parameters from `unmap`, and 1.0) and
    // the face list (3 and three corners a triangle), with the seam-closing quads when asked.
    struct Output {
        std::vector<float> points, normals, parameters;
        std::vector<std::int32_t> faces;
        // The points before their rounding to floats (with `exact`), for measuring how far the
        // triangles lie from the surface: the floats of a point 200 mm out are 1.5e-5 mm apart.
        std::vector<double> exactPoints;
    };
    Output Compact(const std::function<void(double& u, double& v)>& unmap, bool seamQuads, bool exact = false);

private:
    void Grow(int capacity);
    int NewTriangle(int a, int b, int c, bool addLive);
    void SetPlane(int t);
    int Side(int v, int t, double e) const;
    double Height(int v, int t) const;
    int Walk(int t, int v) const;
    int Scan(int v) const;
    int Locate(int v, int prev, int nextV);
    [[nodiscard]] int AddToHull(int v);
    void Lift(int v);
    int IndexOf(int t, int v) const;
    void LinkPartners(int a, int b, bool inU);

    int vertexCount_ = 0;
    int trianglesUsed_ = 0;
    int liveCount_ = 0;
    int liveCursor_ = -1;
    int twinOf_ = -1;  // while a seam copy is inserted: the vertex it copies
    bool twinInU_ = true;

    // Per vertex.
    std::vector<double> pos_, param_;
    std::vector<float> posF_, normalF_, tex_;
    std::vector<double> edgeParam_;
    std::vector<int> next_, conflictNext_, vertexTriangle_, uPartner_, vPartner_;
    // Per triangle slot.
    std::vector<int> corner_, nbr_, owner_;
    std::vector<double> plane_;
    std::vector<int> conflictHead_, freeList_, liveList_, livePos_;
    // Scratch of one insertion.
    std::vector<std::pair<int, int>> horizon_;
    std::vector<int> stack_, byFirst_;
};

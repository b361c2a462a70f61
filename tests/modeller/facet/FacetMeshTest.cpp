// The faceter's parameter-plane mesh: Delaunay triangles from the lifted hull (also through
// degenerate, cocircular input), box corners and seam copies, the live list's visits while
// triangles are freed, and the fill of a region bounded by boundary edges.
#include "modeller/facet/FacetMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

void Add(FacetMesh& m, double u, double v) {
    const double p[3] = {u, v, 0};
    m.AppendVertex(u, v, p, nullptr, 1e300);
}

std::vector<int> Proper(const FacetMesh& m) {
    std::vector<int> out;
    for (int t = 0; t < m.TriangleSlots(); ++t)
        if (!m.IsFree(t) && m.IsProper(t)) out.push_back(t);
    return out;
}

double Area(const FacetMesh& m, int t) {
    const int a = m.Corner(t, 0), b = m.Corner(t, 1), c = m.Corner(t, 2);
    return 0.5 * std::fabs((m.U(b) - m.U(a)) * (m.V(c) - m.V(a)) - (m.U(c) - m.U(a)) * (m.V(b) - m.V(a)));
}

// No vertex lies clearly inside the circumcircle of a proper triangle; the proper triangles
// cover the convex hull of the points (area) and use every vertex.
void ExpectDelaunay(const FacetMesh& m, double hullArea, const char* what) {
    const std::vector<int> tris = Proper(m);
    double area = 0;
    std::set<int> used;
    for (int t : tris) {
        area += Area(m, t);
        const int a = m.Corner(t, 0), b = m.Corner(t, 1), c = m.Corner(t, 2);
        used.insert({a, b, c});
        const double ax = m.U(a), ay = m.V(a), bx = m.U(b), by = m.V(b), cx = m.U(c), cy = m.V(c);
        const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        ASSERT_NE(d, 0) << what;
        const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) +
                           (cx * cx + cy * cy) * (ay - by)) /
                          d;
        const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) +
                           (cx * cx + cy * cy) * (bx - ax)) /
                          d;
        const double r = std::hypot(ax - ux, ay - uy);
        for (int v = 0; v < m.VertexCount(); ++v)
            EXPECT_GE(std::hypot(m.U(v) - ux, m.V(v) - uy), r - 1e-5)
                << what << ": vertex " << v << " in triangle " << t;
    }
    EXPECT_NEAR(area, hullArea, 1e-4) << what;  // perturbation leaves slivers along straight sides
    EXPECT_EQ(static_cast<int>(used.size()), m.VertexCount()) << what;
}

}  // namespace

TEST(FacetMesh, ThreePointsGiveTwoTrianglesOfWhichOneIsProper) {
    for (const int orientation : {1, 0}) {
        FacetMesh m;
        m.orientation = orientation;
        Add(m, 0, 0), Add(m, 1, 0), Add(m, 0, 1);
        ASSERT_EQ(m.Triangulate(), 0);
        EXPECT_EQ(m.TrianglesUsed(), 2);
        EXPECT_EQ(Proper(m).size(), 1u) << "orientation " << orientation;
        const int t = Proper(m).front();
        EXPECT_EQ(m.AddLive(t), 0);
        EXPECT_EQ(m.AddLive(m.Neighbour(t, 0)), 2) << "the other side is no triangle of the face";
    }
    FacetMesh two;
    Add(two, 0, 0), Add(two, 1, 0);
    EXPECT_EQ(two.Triangulate(), 2);
}

// Grid points are cocircular four at a time and collinear along every row: perturbation must
// separate them. Random points check the empty-circle property in general position.
TEST(FacetMesh, TheProperTrianglesAreDelaunayAlsoForCocircularPoints) {
    {
        FacetMesh square;
        Add(square, 0, 0), Add(square, 1, 0), Add(square, 1, 1), Add(square, 0, 1);
        ASSERT_EQ(square.Triangulate(), 0);
        EXPECT_EQ(Proper(square).size(), 2u);
        ExpectDelaunay(square, 1.0, "four cocircular points");
    }
    {
        FacetMesh grid;
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i) Add(grid, i, j);
        ASSERT_EQ(grid.Triangulate(), 0);
        ExpectDelaunay(grid, 25.0, "a 6 x 6 grid");
    }
    {
        FacetMesh random;
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> d(0.0, 1.0);
        Add(random, 0, 0), Add(random, 1, 0), Add(random, 1, 1), Add(random, 0, 1);
        for (int i = 0; i < 300; ++i) Add(random, d(gen), d(gen));
        ASSERT_EQ(random.Triangulate(), 0);
        ExpectDelaunay(random, 1.0, "random points in a square");
        // Points inserted after the triangulation keep it Delaunay.
        for (int i = 0; i < 100; ++i) {
            int out = -1;
            const double p[3] = {0, 0, 0};
            ASSERT_EQ(random.InsertVertex(&out, 1e300, d(gen), d(gen), p, nullptr, -1, -1, -1, -1), 0);
        }
        ExpectDelaunay(random, 1.0, "after insertions");
    }
}

// On a surface with a seam the box corners are vertices 0 to 3: a point within meshTol of one is
// that corner, and a point on the seam gets a copy on the other side.
TEST(FacetMesh, BoxCornersAreReusedAndSeamPointsGetPartners) {
    FacetMesh m;
    m.uLow = 0, m.uHigh = 2, m.vLow = 0, m.vHigh = 1;
    m.uLowKind = m.uHighKind = FacetMesh::kSeam;
    Add(m, 0, 0), Add(m, 2, 0), Add(m, 2, 1), Add(m, 0, 1);
    Add(m, 1, 0.5);
    ASSERT_EQ(m.Triangulate(), 0);
    const double p[3] = {0, 0, 0};
    struct Corner {
        double u, v;
        int want;
    };
    for (const Corner& c :
         {Corner{0, 0, 0}, Corner{2 - 5e-7, 0, 1}, Corner{2, 1 + 5e-7, 2}, Corner{0, 1, 3}}) {
        int out = -1;
        ASSERT_EQ(m.InsertVertex(&out, 0.25, c.u, c.v, p, nullptr, -1, -1, -1, 1), 0);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(m.VertexCount(), 5) << "nothing added for a corner";
        EXPECT_EQ(m.EdgeParam(c.want), 0.25) << "the corner takes the point's curve parameter";
    }
    int seam = -1;
    ASSERT_EQ(m.InsertVertex(&seam, 1e300, 0, 0.4, p, nullptr, -1, -1, -1, -1), 0);
    ASSERT_EQ(m.VertexCount(), 7);
    const int twin = m.UPartner(seam);
    ASSERT_NE(twin, -1);
    EXPECT_EQ(m.UPartner(twin), seam);
    EXPECT_DOUBLE_EQ(m.U(twin), 2.0);
    EXPECT_DOUBLE_EQ(m.V(twin), 0.4);
    EXPECT_EQ(m.UPartner(m.VertexCount() - 1), seam) << "the copy is the vertex after it";
}

// The live list is visited in order while the visit frees triangles (its own, visited ones,
// unvisited ones, the last): every triangle is visited exactly once unless it was freed first.
TEST(FacetMesh, FreeingLiveTrianglesDuringAVisitSkipsAndRepeatsNone) {
    enum Which { kCurrent, kFirstVisited, kNextUnvisited, kLast };
    struct Order {
        const char* what;
        std::vector<std::pair<int, Which>> frees;  // (at the visit number, which triangle)
    };
    const Order orders[] = {
        {"the current one", {{3, kCurrent}, {7, kCurrent}}},
        {"a visited one", {{2, kFirstVisited}, {5, kFirstVisited}}},
        {"the next unvisited one", {{1, kNextUnvisited}, {4, kNextUnvisited}}},
        {"the last one", {{0, kLast}, {6, kLast}}},
        {"the current one when it is last", {{0, kCurrent}}},
        {"a mix", {{2, kCurrent}, {2, kLast}, {3, kFirstVisited}, {4, kNextUnvisited}, {9, kCurrent}}},
    };
    for (const Order& order : orders) {
        FacetMesh m;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) Add(m, i + 0.01 * j * j, j + 0.013 * i * i);
        ASSERT_EQ(m.Triangulate(), 0);
        const std::vector<int> proper = Proper(m);
        for (int t : proper) ASSERT_EQ(m.AddLive(t), 0);
        const std::set<int> all(proper.begin(), proper.end());
        std::set<int> freed;
        std::map<int, int> visits;
        for (int n = 0;; ++n) {
            const int t = m.NextLive();
            if (t == -1) break;
            ++visits[t];
            for (const auto& [at, which] : order.frees) {
                if (at != n || m.LiveCount() == 0) continue;
                int victim = -1;
                switch (which) {
                    case kCurrent:
                        victim = t;
                        break;
                    case kFirstVisited:
                        victim = m.Live(0);
                        break;
                    case kNextUnvisited:
                        victim = m.LivePos(t) + 1 < m.LiveCount() ? m.Live(m.LivePos(t) + 1) : -1;
                        break;
                    case kLast:
                        victim = m.Live(m.LiveCount() - 1);
                        break;
                }
                if (victim == -1 || m.IsFree(victim)) continue;
                if (!visits.count(victim)) freed.insert(victim);
                m.FreeTriangle(victim);
            }
        }
        for (int t : all) {
            const int want = freed.count(t) ? 0 : 1;
            EXPECT_EQ(visits[t], want) << order.what << ": triangle " << t;
        }
    }
}

// A region bounded by a line of boundary edges, or by edges of no length in 3D (a pole), is
// filled up to that line and no further.
TEST(FacetMesh, TheInsideFillStopsAtBoundaryEdgesAndEdgesOfNoLength) {
    for (const bool byOwner : {true, false}) {
        FacetMesh m;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                // Column 1 collapses to one 3D point in the second case.
                const double p[3] = {(!byOwner && i == 1) ? 1.0 : double(i),
                                     (!byOwner && i == 1) ? 0.0 : double(j), 0};
                m.AppendVertex(i, j, p, nullptr, 1e300);
            }
        ASSERT_EQ(m.Triangulate(), 0);
        // The region's outline [0, 1] x [0, 3] belongs to boundary records; the column u = 1 only in
        // the first case (in the second its edges have no length).
        const auto own = [&](int a, int b) {
            int t = m.EdgeTriangle(a, b);
            if (t == -1) t = m.EdgeTriangle(b, a);
            ASSERT_NE(t, -1) << "the grid's edge " << a << "-" << b;
            m.MarkEdgeOwner(t, a, b, 7);
        };
        for (int j = 0; j < 3; ++j) {
            own(4 * j, 4 * (j + 1));
            if (byOwner) own(4 * j + 1, 4 * (j + 1) + 1);
        }
        own(0, 1), own(12, 13);
        int seed = -1;
        for (int t : Proper(m)) {
            const double cu = (m.U(m.Corner(t, 0)) + m.U(m.Corner(t, 1)) + m.U(m.Corner(t, 2))) / 3;
            if (cu < 1 && seed == -1) seed = t;
        }
        ASSERT_NE(seed, -1);
        EXPECT_EQ(m.FillFrom(seed), 0) << (byOwner ? "owners" : "no length");
        EXPECT_EQ(m.LiveCount(), 6) << (byOwner ? "owners" : "no length");
        for (int i = 0; i < m.LiveCount(); ++i) {
            const int t = m.Live(i);
            EXPECT_LE(std::max({m.U(m.Corner(t, 0)), m.U(m.Corner(t, 1)), m.U(m.Corner(t, 2))}), 1 + 1e-5);
        }
        const FacetMesh::Output out = m.Compact(nullptr, false);
        EXPECT_EQ(out.faces.size(), 24u);
        EXPECT_EQ(out.points.size(), 3u * 8) << "the two columns the fill covered";
    }
}

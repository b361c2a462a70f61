/*
 * Exercises ZVMesh at two stages: turning a finished grid of points into entities on a level, and
 * computing such a grid from two or four curves. Grids are stored row by row and have one more
 * point in a direction than they have divisions. The creation tests go through Make and then
 * inspect the level, while the sweep and patch tests compare the returned points with coordinates
 * worked out by hand. Refusals are checked by result code, some also by an empty level or a
 * message box.
 */
#include "entities/curves/ZVMesh.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"

#include <map>
#include <string>

namespace {

class ZVMeshTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        level = doc.GetGDoc().create<ZVLevel>(nullptr, "Mesh", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
    }
    // count is the number of divisions along a row and n the number across the rows, so the grid
    // is expected to hold (count + 1) * (n + 1) points.
    int Make(const g_array<ZVCoord>& grid, int type, int count, int n) {
        const g_array<ZVCoord> none;
        return ZVMesh::Create(grid, false, none, none, none, none, type, count, n, ZVEntityAttrib(), level);
    }
    // Entities on the level by kind, closed polylines counted apart (kClosed).
    static constexpr int kClosed = 100;
    std::map<int, int> Census() const {
        std::map<int, int> out;
        for (ZVEntity* e : level->entities()) {
            int kind = static_cast<int>(e->GetMaskType());
            // A closed polyline is moved from its mask type to kClosed, which lets a test tell
            // faces round a cell from polylines along the grid.
            if (auto* p = dynamic_cast<ZVPolyline*>(e); p && p->Closed()) kind = kClosed;
            ++out[kind];
        }
        return out;
    }
    ZVPartDoc doc;
    ZVLevel* level = nullptr;
};

// Fills the grid row by row with k as x and r as y. The term 0.1 * k * r twists it: in a 2 by 2
// grid three corners have z 0 and the fourth has 0.1, so the cell is not flat.
g_array<ZVCoord> Grid(int columns, int rows, double z = 0.0) {
    g_array<ZVCoord> g;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k) g.push_back(ZVCoord(k, r, z + 0.1 * k * r));
    return g;
}

// columns must be the number of points in a row, not of divisions: with 3 columns, row 2 and k 1
// give index 2 * 3 + 1 = 7.
ZVCoord At(const g_array<ZVCoord>& g, int columns, int r, int k) { return g[static_cast<std::size_t>(r * columns + k)]; }

zv_ptr<ZVEntity> Ptr(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 2); }

}  // namespace

// Kind 7 is refused when either direction has only 3 divisions, and kind 6 when one has only 1.
// These refusals give -1 and a message, while an unknown kind gives 41 silently.
TEST_F(ZVMeshTest, TooFewDivisionsAreToldAndUnknownKindsRefused) {
    struct Case {
        int type, count, n, result;
        unsigned message;  // 0: none
    } cases[] = {
        {7, 3, 4, -1, 11100}, {7, 4, 3, -1, 11100}, {6, 2, 1, -1, 11101}, {9, 2, 2, 41, 0}, {0, 2, 2, 41, 0},
    };
    for (const Case& k : cases) {
        const std::size_t before = boxes->Shown().size();
        EXPECT_EQ(Make(Grid(k.count + 1, k.n + 1), k.type, k.count, k.n), k.result) << k.type;
        if (k.message) {
            ASSERT_EQ(boxes->Shown().size(), before + 1);
            EXPECT_EQ(boxes->Shown().back().text, ZVWinApp::LoadString(k.message));
        } else {
            EXPECT_EQ(boxes->Shown().size(), before);
        }
    }
    EXPECT_TRUE(level->entities().empty());
    // Counts that promise more points than the grid holds are refused, not read past its end.
    EXPECT_EQ(Make(Grid(2, 2), 2, 3, 3), 29);
    EXPECT_TRUE(level->entities().empty());
}

// The expected counts follow from the grid. Kind 1 makes a line between neighbours: 3 by 2 points
// give 2 rows * 2 + 3 columns * 1 = 7. Kinds 3 and 6 make one curve per row and per column, so 3
// by 2 gives 5 and 3 by 3 gives 6. Kind 4 splits a cell in two, so the 4 cells of a 3 by 3 grid
// give 8, and kind 5 makes one outline per cell.
TEST_F(ZVMeshTest, GridEntitiesOfEachKind) {
    struct Case {
        int type, columns, rows;
        int kind, made;
    } cases[] = {
        {1, 2, 2, ZVMask_Line, 4},     {1, 3, 2, ZVMask_Line, 7},     {2, 3, 2, ZVMask_Point, 6},
        {3, 3, 2, ZVMask_Polyline, 5}, {4, 2, 2, kClosed, 2},         {4, 3, 3, kClosed, 8},
        {5, 2, 2, kClosed, 1},         {6, 3, 3, ZVMask_Spline, 6},
    };
    for (const Case& k : cases) {
        for (ZVEntity* e : level->entities()) level->remove_entity(e);
        ASSERT_EQ(Make(Grid(k.columns, k.rows), k.type, k.columns - 1, k.rows - 1), 0) << k.type;
        const auto census = Census();
        ASSERT_EQ(census.size(), 1u) << k.type;
        EXPECT_EQ(census.begin()->first, k.kind) << k.type;
        EXPECT_EQ(census.begin()->second, k.made) << k.type << " " << k.columns << "x" << k.rows;
    }
}

TEST_F(ZVMeshTest, GridLinesSkipCoincidentNeighbours) {
    g_array<ZVCoord> g = Grid(2, 2);
    g[1] = g[0];  // the first row collapses to a point
    // Of the four possible lines, the one along the first row has no length and is dropped; the
    // second row and both columns remain.
    ASSERT_EQ(Make(g, 1, 1, 1), 0);
    EXPECT_EQ(level->entities().size(), 3u);
}

TEST_F(ZVMeshTest, TrianglesAndQuadsRunAroundTheirCell) {
    const g_array<ZVCoord> g = Grid(2, 2);
    ASSERT_EQ(Make(g, 5, 1, 1), 0);
    auto* quad = dynamic_cast<ZVPolyline*>(level->entities().at(0));
    ASSERT_NE(quad, nullptr);
    std::vector<ZVCoord> corners;
    for (int i = 0; i < 4; ++i) {
        ZVCoord p;
        (void)quad->Evaluate(false, false, i + 1, 0.0, nullptr, &p);
        corners.push_back(p);
    }
    // The corners go round the cell, so the second row is taken backwards; in plain grid order the
    // outline would cross itself.
    EXPECT_EQ(corners, (std::vector<ZVCoord>{At(g, 2, 0, 0), At(g, 2, 0, 1), At(g, 2, 1, 1), At(g, 2, 1, 0)}));
}

// The path counts by its direction and length, not by its place: it starts at x = 5, yet row 0 is
// the profile itself. The path's (0, 3, 3) over 3 divisions gives a step of (0, 1, 1) per row,
// which is turned round when the second flag is false.
TEST_F(ZVMeshTest, SweepOfAStraightProfileAlongAStraightPathShiftsIt) {
    ZVStore& store = doc.GetGDoc();
    auto* profile = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(2, 0, 0));
    auto* path = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(5, 0, 0), ZVCoord(5, 3, 3));
    for (const bool keep : {true, false}) {
        g_array<ZVCoord> grid, rs, re, cs, ce;
        ASSERT_EQ(ZVMesh::TwoCurve(false, keep, Ptr(profile), 2, nullptr, Ptr(path), 3, nullptr, grid, true, rs, re,
                                   cs, ce),
                  0);
        ASSERT_EQ(grid.size(), 12u);
        const ZVCoord step = keep ? ZVCoord(0, 1, 1) : ZVCoord(0, -1, -1);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(At(grid, 3, r, k), ZVCoord(k, 0, 0) + step * r) << r << k;
        EXPECT_EQ(cs.size(), 3u);
        EXPECT_EQ(rs.size(), 4u);
        EXPECT_NEAR((rs.back() - ZVCoord(1, 0, 0)).Magnitude(), 0.0, 1e-12);
        EXPECT_NEAR((cs.front() - ZVCoord(0, 1, 1) * (1 / std::sqrt(2.0))).Magnitude(), 0.0, 1e-12);
    }
}

TEST_F(ZVMeshTest, SweepFollowingACurvedPathTurnsTheProfile) {
    ZVStore& store = doc.GetGDoc();
    // A quarter circle of radius 5 from (5, 0) to (0, 5) and a profile across its start.
    auto* path = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 5.0, 0.0, ZVMath::PI0_5);
    auto* profile = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(4, 0, 0), ZVCoord(6, 0, 0));
    g_array<ZVCoord> grid, rs, re, cs, ce;
    // The first flag makes the profile turn with the path. A plain shift by (-5, 5, 0) would put
    // the last row at (-1, 5, 0) and (1, 5, 0); after a quarter turn it lies at (0, 4, 0) and (0,
    // 6, 0).
    ASSERT_EQ(ZVMesh::TwoCurve(true, true, Ptr(profile), 1, nullptr, Ptr(path), 6, nullptr, grid, false, rs, re, cs,
                               ce),
              0);
    ASSERT_EQ(grid.size(), 14u);
    EXPECT_NEAR((At(grid, 2, 6, 0) - ZVCoord(0, 4, 0)).Magnitude(), 0.0, 1e-9);
    EXPECT_NEAR((At(grid, 2, 6, 1) - ZVCoord(0, 6, 0)).Magnitude(), 0.0, 1e-9);
    EXPECT_NEAR((At(grid, 2, 3, 1) - ZVCoord(6 * std::cos(ZVMath::PI0_25), 6 * std::sin(ZVMath::PI0_25), 0)).Magnitude(),
                0.0, 1e-9);
}

TEST_F(ZVMeshTest, PatchesBetweenFourCurves) {
    ZVStore& store = doc.GetGDoc();
    auto line = [&](ZVCoord a, ZVCoord b) {
        return Ptr(store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
    };
    const auto bottom = line({0, 0, 0}, {4, 0, 0}), top = line({0, 4, 0}, {4, 4, 0});
    const auto left = line({0, 0, 0}, {0, 4, 0}), right = line({4, 0, 0}, {4, 4, 0});
    const auto bottomBackwards = line({4, 0, 0}, {0, 0, 0}), topBackwards = line({4, 4, 0}, {0, 4, 0});
    const auto gapped = line({4, 0.0001, 0}, {4, 4, 0});
    const zv_ptr<ZVEntity> none;
    struct Case {
        const char* what;
        zv_ptr<ZVEntity> e1, e2, e3, e4;
        int result;
    } cases[] = {
        {"square", bottom, top, left, right, 0},
        {"curves given from the wrong end", bottomBackwards, topBackwards, left, right, 0},
        {"a corner gap of 0.0001", bottom, top, left, gapped, 29},
        {"neither e2 nor e4", bottom, none, left, none, 29},
    };
    for (const Case& k : cases) {
        g_array<ZVCoord> grid;
        ASSERT_EQ(ZVMesh::FourCurve(false, k.e1, nullptr, k.e2, nullptr, k.e3, nullptr, k.e4, nullptr, 2, 2, grid),
                  k.result)
            << k.what;
        if (k.result != 0) continue;
        // Two divisions over a side of 4 put the points 2 apart, whichever way the bottom and top
        // curves run.
        ASSERT_EQ(grid.size(), 9u) << k.what;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR((At(grid, 3, r, c) - ZVCoord(2 * c, 2 * r, 0)).Magnitude(), 0.0, 1e-9) << k.what;
    }

    // Without e2 the sides close in a point: the last row collapses onto it.
    const auto leftToApex = line({0, 0, 0}, {2, 4, 0}), rightToApex = line({4, 0, 0}, {2, 4, 0});
    g_array<ZVCoord> grid;
    ASSERT_EQ(ZVMesh::FourCurve(false, bottom, nullptr, none, nullptr, leftToApex, nullptr, rightToApex, nullptr, 2,
                                2, grid),
              0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR((At(grid, 3, 2, c) - ZVCoord(2, 4, 0)).Magnitude(), 0.0, 1e-9);
    // Row 1 runs from (1, 2, 0) to (3, 2, 0), half way up both sides, so its middle is (2, 2, 0).
    EXPECT_NEAR((At(grid, 3, 1, 1) - ZVCoord(2, 2, 0)).Magnitude(), 0.0, 1e-9);

    // A bulging bottom edge: row 0 follows it, the far edge stays straight, with or without turning.
    ZVMatrix centre;
    centre.Translate(ZVCoord(2, 2, 0));
    // A radius of root 8 round (2, 2) reaches the corners of the square: the start at 225 degrees
    // is (0, 0), and a sweep of 90 degrees ends at (4, 0), so the arc meets both sides.
    auto* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), centre, std::sqrt(8.0), 1.25 * ZVMath::PI,
                                    0.5 * ZVMath::PI);
    for (const bool turn : {false, true}) {
        g_array<ZVCoord> g;
        ASSERT_EQ(ZVMesh::FourCurve(turn, Ptr(arc), nullptr, top, nullptr, left, nullptr, right, nullptr, 4, 2, g), 0);
        std::vector<ZVCoord> onArc;
        ASSERT_EQ(arc->SegmentCurve(4, onArc, nullptr, nullptr), 0);
        for (int c = 0; c <= 4; ++c) {
            EXPECT_NEAR((At(g, 5, 0, c) - onArc[c]).Magnitude(), 0.0, 1e-9) << turn << " " << c;
            EXPECT_NEAR((At(g, 5, 2, c) - ZVCoord(c, 4, 0)).Magnitude(), 0.0, 1e-9) << turn << " " << c;
        }
    }
}

// The mesh of one face as the face entity hears it.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pln.hxx>

#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "bench/modeller/ZVBenchHolePlate.h"
#include "modeller/ZVInterruptChecker.h"
#include "modeller/ZVModellerInterrupt.h"
#include "modeller/display/ZVModellerMesh.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/facet/FacetContext.h"

namespace {

struct Heard final : ZVModellerMeshOutput {
    std::vector<ZVCoord> points, normals;
    std::vector<int> polygons;
    int announced = -1;
    void BeginMeshOutput() override {}
    void AnnounceCounts(int p, int n, int q) override {
        announced = p;
        points.resize(static_cast<std::size_t>(n));
        normals.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(q, 3 * p);
    }
    int AnnounceIndexedNode(int i, double, double, const ZVCoord& p, const ZVCoord& n) override {
        points[static_cast<std::size_t>(i)] = p;
        normals[static_cast<std::size_t>(i)] = n;
        return i;
    }
    void StartIndexedPolygon(int n) override { EXPECT_EQ(n, 3); }
    void AnnounceIndexedPolynode(int node) override { polygons.push_back(node); }
    void EndMeshOutput() override {}
};

// Both faceters: the kernel's, and ours ("bGeodesic").
TEST(ZVModellerMeshTest, LongEdgesAreSplitWithoutCracks) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "our faceter" : "the kernel's mesher");
        const ZVModellerShape square =
            ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 10).Shape());
        ZVModellerMeshParams params;
        params.maxEdgeLength = 1.0;
        params.ownFaceter = own;
        Heard heard;
        const auto made = ZVModellerMesh::Facet(square, params, heard);
        ASSERT_TRUE(made.ok()) << made.outcome().ReportText();
        EXPECT_EQ(*made, heard.announced);
        ASSERT_EQ(heard.polygons.size(), static_cast<std::size_t>(3 * *made));
        std::map<std::pair<int, int>, int> uses;
        double area = 0;
        for (std::size_t t = 0; t < heard.polygons.size(); t += 3) {
            const ZVCoord a = heard.points[heard.polygons[t]], b = heard.points[heard.polygons[t + 1]],
                          c = heard.points[heard.polygons[t + 2]];
            area += (b - a).Cross(c - a).z() / 2;  // counter-clockwise about the face's normal, +z
            for (int k = 0; k < 3; ++k) {
                const int i = heard.polygons[t + k], j = heard.polygons[t + (k + 1) % 3];
                EXPECT_LE((heard.points[i] - heard.points[j]).Magnitude(), 1.0 + 1e-9);
                ++uses[std::minmax(i, j)];
            }
        }
        EXPECT_NEAR(area, 100.0, 1e-6);
        for (const auto& [edge, count] : uses) {
            EXPECT_LE(count, 2);
            if (count == 1) {  // only the outline is used once: a crack would leave an inner edge alone
                const ZVCoord m = (heard.points[edge.first] + heard.points[edge.second]) * 0.5;
                const bool onOutline = std::abs(m.x()) < 1e-9 || std::abs(m.x() - 10) < 1e-9 ||
                                       std::abs(m.y()) < 1e-9 || std::abs(m.y() - 10) < 1e-9;
                EXPECT_TRUE(onOutline) << m.x() << ", " << m.y();
            }
        }
        for (const ZVCoord& n : heard.normals) EXPECT_NEAR(n.z(), 1.0, 1e-12);

        Heard none;
        params.surfaceDeviation = 0;
        EXPECT_FALSE(ZVModellerMesh::Facet(square, params, none).ok());
        EXPECT_EQ(none.announced, -1) << "nothing heard";
        EXPECT_FALSE(ZVModellerMesh::Facet(ZVModellerShape(), ZVModellerMeshParams{}, none).ok());
    }
}

// With "bGeodesic" our faceter meshes every face it can, one context for the body, and the kernel the
// rest; without it nothing of ours runs. Every face hears one mesh.
TEST(ZVModellerMeshTest, OurFaceterMeshesABodysFacesAndTheKernelTheRest) {
    const auto block = ZVModellerPrimitives::Box({0, 0, 0}, 50, 50, 5);
    const auto pin = ZVModellerPrimitives::Cylinder({25, 25, -1}, {0, 0, 1}, 4, 10);
    ASSERT_TRUE(block.ok() && pin.ok());
    const auto cut = ZVModellerPrimitives::Subtract(*block, *pin);
    ASSERT_TRUE(cut.ok());
    const ZVModellerShape plate = cut->body;
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "our faceter" : "the kernel's mesher");
        ZVModellerMeshParams params;
        params.ownFaceter = own;
        std::map<int, Heard> heard;
        const long before = FacetContext::FacedCount();
        const auto made = ZVModellerMesh::FacetBody(plate, params, [&](int key) { return &heard[key]; });
        ASSERT_TRUE(made.ok()) << made.outcome().ReportText();
        EXPECT_EQ(heard.size(), 7u);
        int total = 0;
        for (const auto& [key, h] : heard) {
            EXPECT_GT(h.announced, 0) << "face " << key;
            total += h.announced;
        }
        EXPECT_EQ(*made, total);
        EXPECT_EQ(FacetContext::FacedCount() - before, own ? 7 : 0);
    }
}

// Escape during a long call: the kernel stops, the call fails as stopped and tells nothing; inside a
// scope that blocks interrupts the question is not even asked.
TEST(ZVModellerMeshTest, AStoppedMeshOrCutTellsNothingAndABlockedOneRunsToTheEnd) {
    int asked = 0;
    const ZVInterruptChecker::Question former = ZVInterruptChecker::Install([&asked](const char*) {
        ++asked;
        return true;
    });
    const ZVModellerShape square =
        ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 10).Shape());
    Heard stopped;
    const auto mesh = ZVModellerMesh::Facet(square, ZVModellerMeshParams{}, stopped);
    EXPECT_EQ(mesh.outcome().ErrorNumber(), ZVModellerOutcome::kInterrupted);
    EXPECT_EQ(stopped.announced, -1);
    EXPECT_GT(asked, 0);
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    const auto tool = ZVModellerPrimitives::Box({5, 5, 5}, 10, 10, 10);
    EXPECT_EQ(ZVModellerPrimitives::Subtract(*box, *tool).outcome().ErrorNumber(),
              ZVModellerOutcome::kInterrupted);
    {
        ZVBlockAcisUserInterrupt block;
        asked = 0;
        Heard heard;
        EXPECT_TRUE(ZVModellerMesh::Facet(square, ZVModellerMeshParams{}, heard).ok());
        EXPECT_TRUE(ZVModellerPrimitives::Subtract(*box, *tool).ok());
        EXPECT_EQ(asked, 0);
    }
    (void)ZVInterruptChecker::Install(former);
}

// z = c (x^2 -/+ y^2) over [-1, 1]^2 as a biquadratic patch (x^2 has the control values 1, -1, 1): at the
// middle the curvatures are 2c and -/+2c.
ZVModellerShape Patch(double c, bool saddle) {
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    const double at[3] = {-1, 0, 1}, square[3] = {1, -1, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            poles(i + 1, j + 1) = gp_Pnt(at[i], at[j], c * (square[i] + (saddle ? -1 : 1) * square[j]));
    return ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeFace(new Geom_BezierSurface(poles), 1e-7).Shape());
}

// A free-form face bent both ways against itself (k1 k2 < -0.1 at its middle) takes edges of at most a
// quarter of its smaller radius of curvature there, or the document's length when shorter; a bowl, or
// a saddle flatter than that, keeps the mesher's edges.
TEST(ZVModellerMeshTest, ASaddleFacesEdgesAreAQuarterOfItsSmallerRadius) {
    struct Case {
        const char* name;
        double c;
        bool saddle;
        double document;
        double limit;  // 0: none
    } cases[] = {
        {"saddle, k = 1", 0.5, true, 0.0, 0.25},
        {"saddle, k = 2", 1.0, true, 0.0, 0.125},
        {"saddle, the document's shorter", 0.5, true, 0.1, 0.1},
        {"bowl", 0.5, false, 0.0, 0.0},
        {"flat saddle, k1 k2 = -0.04", 0.1, true, 0.0, 0.0},
    };
    for (const Case& c : cases)
        for (const bool own : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", our faceter" : ", the kernel's mesher"));
            ZVModellerMeshParams params;
            params.surfaceDeviation = 0.1;
            params.normalDeviation = 60;
            params.maxEdgeLength = c.document;
            params.ownFaceter = own;
            Heard heard;
            const auto made = ZVModellerMesh::Facet(Patch(c.c, c.saddle), params, heard);
            ASSERT_TRUE(made.ok()) << made.outcome().ReportText();
            double longest = 0;
            for (std::size_t t = 0; t + 2 < heard.polygons.size(); t += 3)
                for (int k = 0; k < 3; ++k)
                    longest = std::max(longest, (heard.points[heard.polygons[t + k]] -
                                                 heard.points[heard.polygons[t + (k + 1) % 3]])
                                                    .Magnitude());
            if (c.limit > 0)
                EXPECT_LE(longest, c.limit + 1e-9);
            else
                EXPECT_GT(longest, 0.3);
        }
}

// A body with enough edges is meshed in two sets at once: its faces still meet edge to edge, every
// triangle side shared by two triangles (matched by their ends), and a stop stops both sets and
// tells nothing.
TEST(ZVModellerMeshTest, ABodyMeshedInTwoSetsAtOnceIsClosedAndStopsAsOne) {
    // 8 x 8 holes: the top and the bottom each bound by 68 edges.
    const ZVModellerShape plate = ZVBenchHolePlate(160, 5, 8, 4);
    ASSERT_FALSE(plate.IsNull());
    std::map<int, Heard> heard;
    const auto made = ZVModellerMesh::FacetBody(plate, ZVModellerMeshParams{}, [&](int key) { return &heard[key]; });
    ASSERT_TRUE(made.ok()) << made.outcome().ReportText();
    ASSERT_EQ(heard.size(), 2u + 4u + 64u);
    using End = std::array<double, 3>;
    std::map<std::pair<End, End>, int> sides;
    int total = 0;
    for (const auto& [key, h] : heard) {
        ASSERT_GT(h.announced, 0) << "face " << key;
        total += h.announced;
        for (std::size_t t = 0; t + 2 < h.polygons.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                const ZVCoord& a = h.points[h.polygons[t + k]];
                const ZVCoord& b = h.points[h.polygons[t + (k + 1) % 3]];
                const End p{a.x(), a.y(), a.z()}, q{b.x(), b.y(), b.z()};
                ++sides[std::minmax(p, q)];
            }
    }
    EXPECT_EQ(*made, total);
    int open = 0;
    for (const auto& [side, count] : sides) open += count != 2;
    EXPECT_EQ(open, 0) << "triangle sides not shared by exactly two triangles, of " << sides.size();

    int asked = 0;
    const ZVInterruptChecker::Question former = ZVInterruptChecker::Install([&asked](const char*) {
        ++asked;
        return true;
    });
    std::map<int, Heard> stopped;
    const auto stop = ZVModellerMesh::FacetBody(plate, ZVModellerMeshParams{}, [&](int key) { return &stopped[key]; });
    (void)ZVInterruptChecker::Install(former);
    EXPECT_EQ(stop.outcome().ErrorNumber(), ZVModellerOutcome::kInterrupted);
    EXPECT_GT(asked, 0);
    for (const auto& [key, h] : stopped) EXPECT_EQ(h.announced, -1) << "face " << key;
}

}  // namespace

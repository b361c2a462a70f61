// The face analysis of the local operations and the face offset a hole's new radius uses: radii kept
// along a face's edges, chains of connected faces of one radius, how faces meet at an edge, and a
// hole made smaller by offsetting its faces towards the axis.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaceAnalysis.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

using Kind = ZVSubShapeKind;
using FA = ZVModellerFaceAnalysis;
constexpr double kPi = std::numbers::pi;
constexpr double kPlate = 40.0 * 40.0 * 10.0;

ZVModellerShape Wrap(const TopoDS_Shape& s) {
    return ZVModellerShapeAccess::Wrap(s);
}

// A 40 x 40 x 10 plate with a radius-5 hole through (20, 20) cut as two half-cylinders, so that the
// hole has two faces meeting along two lines.
ZVModellerShape PlateWithSplitHole() {
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(40, 40, 10).Shape();
    const gp_Ax2 axis(gp_Pnt(20, 20, -1), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    const gp_Ax2 turned(gp_Pnt(20, 20, -1), gp_Dir(0, 0, 1), gp_Dir(-1, 0, 0));
    TopTools_ListOfShape args, tools;
    args.Append(plate);
    tools.Append(BRepPrimAPI_MakeCylinder(axis, 5, 12, kPi).Shape());
    tools.Append(BRepPrimAPI_MakeCylinder(turned, 5, 12, kPi).Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(args);
    cut.SetTools(tools);
    cut.Build();
    EXPECT_TRUE(cut.IsDone());
    return Wrap(cut.Shape());
}

// A 20 x 20 x 10 block whose vertical edge at (20, 20) is rounded with radius 5, then the top's run
// of edge, arc, edge along it rounded with radius 2: two cylinder fillets and a torus between.
ZVModellerShape BlockWithFilletRun() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 20, 10).Shape();
    BRepFilletAPI_MakeFillet corner(block);
    for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)),
                     b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (a.X() == 20 && b.X() == 20 && a.Y() == 20 && b.Y() == 20) corner.Add(5, edge);
    }
    corner.Build();
    EXPECT_TRUE(corner.IsDone());
    const TopoDS_Shape rounded = corner.Shape();
    BRepFilletAPI_MakeFillet top(rounded);
    for (TopExp_Explorer e(rounded, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)),
                     b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        // The top edge along x = 20: the fillet runs on through the arc and the edge along y = 20.
        if (a.Z() == 10 && b.Z() == 10 && a.X() == 20 && b.X() == 20) top.Add(2, edge);
    }
    top.Build();
    EXPECT_TRUE(top.IsDone());
    return Wrap(top.Shape());
}

std::vector<int> CurvedFaces(const ZVModellerShape& body) {
    std::vector<int> keys;
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, Kind::kFace, key));
        if (frame.ok() && !frame->has_value()) keys.push_back(key);
    }
    return keys;
}

int FacesFacing(const ZVModellerShape& body, const ZVCoord& normal) {
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, Kind::kFace, key));
        if (frame.ok() && frame->has_value() && ((*frame)->normal - normal).Magnitude() < 1e-9) return key;
    }
    return 0;
}

// The edge the two faces share, or 0.
int SharedEdge(const ZVModellerShape& body, int f1, int f2) {
    for (int e : ZVModellerBodyKeys::FaceEdges(body, f1)) {
        const std::vector<int> faces = ZVModellerBodyKeys::EdgeFaces(body, e);
        if (std::find(faces.begin(), faces.end(), f2) != faces.end()) return e;
    }
    return 0;
}

TEST(ZVModellerFaceAnalysisTest, AHoleOfTwoHalvesIsOneChainOfItsRadius) {
    const ZVModellerShape plate = PlateWithSplitHole();
    const std::vector<int> hole = CurvedFaces(plate);
    ASSERT_EQ(hole.size(), 2u);
    for (int start : hole) {
        EXPECT_NEAR(FA::ConstantFaceRadius(plate, start), 5, 1e-9);
        EXPECT_NEAR(FA::MiddleRadius(plate, start, 1.0), 5, 1e-9);
        std::vector<int> chain;
        EXPECT_NEAR(FA::SameRadiusChain(plate, start, chain), 5, 1e-9);
        std::sort(chain.begin(), chain.end());
        EXPECT_EQ(chain, hole) << "from face " << start;
    }
    // The two halves lie on one hole's wall, which curves away from the material.
    const int seam = SharedEdge(plate, hole[0], hole[1]);
    ASSERT_NE(seam, 0);
    EXPECT_EQ(FA::EdgeConvexity(plate, seam), FA::kConcaveTangent);
    EXPECT_EQ(FA::SmoothNeighbours(plate, hole[0]), std::vector<int>{hole[1]});
    // A plane keeps no radius and its middle has none.
    const int top = FacesFacing(plate, {0, 0, 1});
    EXPECT_EQ(FA::ConstantFaceRadius(plate, top), 0.0);
    EXPECT_EQ(FA::MiddleRadius(plate, top, 1.0), 1.0);
    // The hole's rim and the plate's outer edges are sharp and convex; the inner edge of a step is
    // sharp and concave.
    EXPECT_EQ(FA::EdgeConvexity(plate, SharedEdge(plate, top, hole[0])), FA::kConvex);
    EXPECT_EQ(FA::EdgeConvexity(plate, SharedEdge(plate, top, FacesFacing(plate, {1, 0, 0}))), FA::kConvex);
    EXPECT_TRUE(FA::SmoothNeighbours(plate, top).empty());
    const ZVModellerShape step =
        Wrap(BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(20, 20, 10).Shape(),
                             BRepPrimAPI_MakeBox(gp_Pnt(10, -1, 5), gp_Pnt(21, 21, 11)).Shape())
                 .Shape());
    // The face of that normal whose centroid has that coordinate along the normal.
    const auto at = [&step](const ZVCoord& normal, double level) {
        for (int key = 1; key <= ZVModellerBodyKeys::Count(step, Kind::kFace); ++key) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(step, Kind::kFace, key));
            if (frame.ok() && frame->has_value() && ((*frame)->normal - normal).Magnitude() < 1e-9 &&
                std::abs((*frame)->centroid.Dot(normal) - level) < 1e-9)
                return key;
        }
        return 0;
    };
    const int floor = at({0, 0, 1}, 5), wall = at({1, 0, 0}, 10), side = at({1, 0, 0}, 20);
    ASSERT_TRUE(floor != 0 && wall != 0 && side != 0);
    EXPECT_EQ(FA::EdgeConvexity(step, SharedEdge(step, floor, wall)), FA::kConcave);
    EXPECT_EQ(FA::EdgeConvexity(step, SharedEdge(step, floor, side)), FA::kConvex);
    // Unknown keys.
    std::vector<int> chain{7};
    EXPECT_EQ(FA::SameRadiusChain(plate, 999, chain), 0.0);
    EXPECT_TRUE(chain.empty());
    EXPECT_EQ(FA::EdgeConvexity(plate, 999), FA::kUnknown);
}

TEST(ZVModellerFaceAnalysisTest, AFilletRunRoundACornerIsOneChainWithItsSupportsAsSmoothNeighbours) {
    const ZVModellerShape block = BlockWithFilletRun();
    std::vector<int> radius2;
    int corner = 0;
    for (int key : CurvedFaces(block)) {
        const double r = FA::ConstantFaceRadius(block, key);
        if (std::abs(r - 2) < 1e-6) radius2.push_back(key);
        if (std::abs(r - 5) < 1e-6) corner = key;
    }
    ASSERT_EQ(radius2.size(), 3u) << "two cylinders and the torus between";
    ASSERT_NE(corner, 0);
    for (int start : radius2) {
        std::vector<int> chain;
        EXPECT_NEAR(FA::SameRadiusChain(block, start, chain), 2, 1e-6);
        std::sort(chain.begin(), chain.end());
        EXPECT_EQ(chain, radius2) << "from face " << start;
    }
    // The top meets the fillets tangentially and the sides sharply.
    const int top = FacesFacing(block, {0, 0, 1});
    const int side = FacesFacing(block, {-1, 0, 0});
    ASSERT_NE(top, 0);
    ASSERT_NE(side, 0);
    const std::vector<int> smooth = FA::SmoothNeighbours(block, top);
    for (int f : radius2) EXPECT_NE(std::find(smooth.begin(), smooth.end(), f), smooth.end()) << f;
    EXPECT_EQ(std::find(smooth.begin(), smooth.end(), side), smooth.end());
    for (int f : radius2) {
        if (const int e = SharedEdge(block, top, f)) {
            EXPECT_EQ(FA::EdgeConvexity(block, e), FA::kConvexTangent);
        }
        const std::vector<int> around = FA::SmoothNeighbours(block, f);
        EXPECT_NE(std::find(around.begin(), around.end(), top), around.end()) << f;
    }
    EXPECT_EQ(FA::EdgeConvexity(block, SharedEdge(block, top, side)), FA::kConvex);
}

TEST(ZVModellerFaceAnalysisTest, OffsettingAHolesFacesByTheRadiusChangeMakesTheHoleThatRadius) {
    const ZVModellerShape plate = PlateWithSplitHole();
    const std::vector<int> hole = CurvedFaces(plate);
    ASSERT_EQ(hole.size(), 2u);
    auto smaller = ZVModellerSolidOps::OffsetFaces(plate, {{hole[0], 1.0}, {hole[1], 1.0}});
    ASSERT_TRUE(smaller.ok()) << smaller.outcome().ReportText();
    EXPECT_NEAR(ZVModellerSolidOps::Volume(smaller->body), 40 * 40 * 10 - kPi * 16 * 10, 1e-6);
    for (int key : hole) {
        const std::vector<int>& images = smaller->history.Images(Kind::kFace, key);
        ASSERT_EQ(images.size(), 1u) << key;
        EXPECT_NEAR(FA::ConstantFaceRadius(smaller->body, images.front()), 4, 1e-9);
    }
    // Larger again by a negative offset.
    auto larger = ZVModellerSolidOps::OffsetFaces(plate, {{hole[0], -2.0}, {hole[1], -2.0}});
    ASSERT_TRUE(larger.ok()) << larger.outcome().ReportText();
    EXPECT_NEAR(ZVModellerSolidOps::Volume(larger->body), 40 * 40 * 10 - kPi * 49 * 10, 1e-6);

    // Bad input leaves nothing made.
    EXPECT_EQ(ZVModellerSolidOps::OffsetFaces(plate, {}).outcome().ErrorNumber(),
              ZVModellerOutcome::kDegenerate);
    EXPECT_EQ(ZVModellerSolidOps::OffsetFaces(plate, {{999, 1.0}}).outcome().ErrorNumber(),
              ZVModellerOutcome::kWrongShape);
    EXPECT_EQ(ZVModellerSolidOps::OffsetFaces(plate, {{hole[0], std::nan("")}}).outcome().ErrorNumber(),
              ZVModellerOutcome::kDegenerate);
    EXPECT_EQ(ZVModellerSolidOps::RemoveFaces(plate, {}).outcome().ErrorNumber(),
              ZVModellerOutcome::kDegenerate);
    EXPECT_EQ(ZVModellerSolidOps::RemoveFaces(plate, {999}).outcome().ErrorNumber(),
              ZVModellerOutcome::kWrongShape);
    // Removing the hole's faces fills it.
    auto filled = ZVModellerSolidOps::RemoveFaces(plate, hole);
    ASSERT_TRUE(filled.ok()) << filled.outcome().ReportText();
    EXPECT_NEAR(ZVModellerSolidOps::Volume(filled->body), kPlate, 1e-6);
    // Past its axis the hole would turn inside out.
    EXPECT_FALSE(ZVModellerSolidOps::OffsetFaces(plate, {{hole[0], 6.0}, {hole[1], 6.0}}).ok());
}

// One blend between two planes takes a new radius in its place and its key follows it; a radius of
// 0 only removes it; a plane is no blend.
TEST(ZVModellerFaceAnalysisTest, ABlendTakesANewRadiusAndKeepsItsKey) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 20, 10).Shape();
    BRepFilletAPI_MakeFillet round(block);
    for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)),
                     b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (a.Z() == 10 && b.Z() == 10 && a.Y() == 0 && b.Y() == 0) round.Add(2, edge);
    }
    round.Build();
    ASSERT_TRUE(round.IsDone());
    const ZVModellerShape body = Wrap(round.Shape());
    const std::vector<int> curved = CurvedFaces(body);
    ASSERT_EQ(curved.size(), 1u);
    const int blend = curved.front();
    const double corner = 1 - kPi / 4;  // of a unit square, what a blend takes away
    struct Case {
        double radius, volume;
    };
    for (const Case c : {Case{3, 4000 - corner * 9 * 20}, Case{1, 4000 - corner * 1 * 20}, Case{0, 4000}}) {
        SCOPED_TRACE(c.radius);
        auto changed = ZVModellerSolidOps::ReBlend(body, blend, c.radius);
        ASSERT_TRUE(changed.ok()) << changed.outcome().ReportText();
        EXPECT_NEAR(ZVModellerSolidOps::Volume(changed->body), c.volume, 1e-6);
        if (c.radius > 0) {
            const std::vector<int>& images = changed->history.Images(Kind::kFace, blend);
            ASSERT_EQ(images.size(), 1u);
            EXPECT_NEAR(FA::ConstantFaceRadius(changed->body, images.front()), c.radius, 1e-9);
        }
    }
    EXPECT_EQ(ZVModellerSolidOps::ReBlend(body, FacesFacing(body, {0, 0, -1}), 3).outcome().ErrorNumber(),
              ZVModellerOutcome::kWrongShape);
}

// A 40 x 30 x 20 cup with 2 mm walls, open at the top, hollowed again with 1 mm walls through its rim.
TEST(ZVModellerFaceAnalysisTest, ACupIsHollowedAgainThroughItsRim) {
    const ZVModellerShape cup =
        Wrap(BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(40, 30, 20).Shape(),
                             BRepPrimAPI_MakeBox(gp_Pnt(2, 2, 2), gp_Pnt(38, 28, 30)).Shape())
                 .Shape());
    int rim = 0;
    for (int key = 1; key <= ZVModellerBodyKeys::Count(cup, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(cup, Kind::kFace, key));
        if (frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z() - 20) < 1e-9) rim = key;
    }
    ASSERT_NE(rim, 0);
    EXPECT_EQ(ZVModellerSolidOps::InnerWall(cup, {rim}).size(), 5u);
    EXPECT_NEAR(ZVModellerSolidOps::WallThickness(cup, {rim}), 2, 1e-9);
    auto thinner = ZVModellerSolidOps::ReShell(cup, {rim}, 1);
    ASSERT_TRUE(thinner.ok()) << thinner.outcome().ReportText();
    EXPECT_NEAR(ZVModellerSolidOps::Volume(thinner->body), 3784, 1e-6);
}

}  // namespace

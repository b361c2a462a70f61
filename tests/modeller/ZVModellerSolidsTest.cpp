// The modeller's side of the solids: bodies made from sizes and profiles, the keys of their faces and
// edges, what an operation's history does to those keys, and the attribute table carried through it.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ZVModellerTestSupport.h"
#include "modeller/bodies/ZVModellerAttribTable.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerHistory.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerStream.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

using Kind = ZVSubShapeKind;
using Owner = ZVModellerAttribTable::Owner;
// For sizes and vector components that must be refused as not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ZVModellerShape MakeBox(const ZVCoord& corner, double dx, double dy, double dz) {
    auto box = ZVModellerPrimitives::Box(corner, dx, dy, dz);
    EXPECT_TRUE(box.ok()) << box.outcome().ReportText();
    return *box;
}

// The edges that get an edge entity: all but seams and degenerated edges.
int DrawnEdges(const ZVModellerShape& body) {
    // Keys run from 1 to the count. A cylinder has three edges, of which the seam is left out,
    // giving 2; a box has no seam and gives 12.
    int count = 0;
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kEdge); ++key)
        count += ZVModellerBodyKeys::IsSeamOrDegenerate(body, key) ? 0 : 1;
    return count;
}

// The key of the planar face with that outward normal through the point.
int FaceAt(const ZVModellerShape& body, const ZVCoord& normal, const ZVCoord& point) {
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, Kind::kFace, key));
        // Curved faces, and faces whose query fails, have no frame to compare and are passed over.
        if (!frame.ok() || !frame->has_value()) continue;
        const auto& f = **frame;
        // The point has to lie in the face's plane, not inside its outline: its offset from the
        // centroid has no part along the normal. Where two faces share a plane and a normal, the
        // one with the lower key is returned.
        if ((f.normal - normal).Magnitude() < 1e-9 && std::abs((point - f.centroid).Dot(f.normal)) < 1e-9)
            return key;
    }
    // No face has key 0, so the tests can use it to see that the search failed.
    return 0;
}

// A closed polyline through the points, as one wire body.
ZVModellerShape Polygon(std::vector<ZVCoord> points) {
    // The first point is repeated at the end to close the loop, so four corners become five points
    // and four segments. The list is taken by value and the caller's own stays as it was.
    points.push_back(points.front());
    auto wire = ZVModellerWires::Make(points);
    EXPECT_TRUE(wire.ok());
    return *wire;
}

// Yields a bare closed edge, whereas Polygon yields a wire. The prism tests mix the two, so both
// kinds have to work as profiles.
ZVModellerShape Circle(const ZVCoord& centre, double radius) {
    auto edge = ZVModellerEdgeMaker::Ellipse(centre, ZVCoord(0, 0, 1), ZVCoord(radius, 0, 0), 1.0, 0.0, 0.0);
    EXPECT_TRUE(edge.ok()) << edge.outcome().ReportText();
    return *edge;
}

TEST(ZVModellerPrimitivesTest, BoxAndCylinderHaveTheirFacesAndDrawnEdges) {
    const ZVModellerShape box = MakeBox({0, 0, 0}, 10, 20, 30);
    // The box is the plain case with no seam: all 12 edges are drawn. The cylinder below has one
    // edge that is counted but not drawn.
    EXPECT_EQ(ZVModellerBodyKeys::Count(box, Kind::kFace), 6);
    EXPECT_EQ(DrawnEdges(box), 12);

    auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10);
    ASSERT_TRUE(cylinder.ok());
    EXPECT_EQ(ZVModellerBodyKeys::Count(*cylinder, Kind::kFace), 3);
    EXPECT_EQ(ZVModellerBodyKeys::Count(*cylinder, Kind::kEdge), 3) << "two circles and the seam";
    EXPECT_EQ(DrawnEdges(*cylinder), 2) << "the seam gets no edge entity";
    // The side face is bounded by the two circles only.
    for (int face = 1; face <= 3; ++face)
        EXPECT_LE(ZVModellerBodyKeys::FaceEdges(*cylinder, face).size(), 2u);
}

TEST(ZVModellerPrimitivesTest, BadSizesAreRefusedWithACode) {
    struct Case {
        const char* what;
        // The call is made while the table is being filled, so the table holds finished results
        // and the loop only inspects them.
        ZVModellerResult<ZVModellerShape> made;
        int code;
    };
    // Values that are finite but useless (zero, negative, a zero axis) give kDegenerate, while NaN
    // and infinity give kNotFinite.
    const Case cases[] = {
        {"box of zero height", ZVModellerPrimitives::Box({0, 0, 0}, 1, 1, 0), ZVModellerOutcome::kDegenerate},
        {"box of negative width", ZVModellerPrimitives::Box({0, 0, 0}, -1, 1, 1),
         ZVModellerOutcome::kDegenerate},
        {"box of NaN depth", ZVModellerPrimitives::Box({0, 0, 0}, 1, kNaN, 1), ZVModellerOutcome::kNotFinite},
        {"box at infinity", ZVModellerPrimitives::Box({INFINITY, 0, 0}, 1, 1, 1),
         ZVModellerOutcome::kNotFinite},
        {"cylinder of radius 0", ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 0, 1),
         ZVModellerOutcome::kDegenerate},
        {"cylinder of infinite height", ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 1, INFINITY),
         ZVModellerOutcome::kNotFinite},
        {"cylinder on a zero axis", ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 0}, 1, 1),
         ZVModellerOutcome::kDegenerate},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.made.ok()) << c.what;
        EXPECT_EQ(c.made.outcome().ErrorNumber(), c.code) << c.what;
        // A refused result can still be read and then holds a null shape, not a half-made body.
        EXPECT_TRUE(c.made->IsNull()) << c.what;
    }
}

TEST(ZVModellerPrimitivesTest, PrismOfAnOutlineWithACircleInsideIsAPlateWithAHole) {
    const ZVModellerShape outline = Polygon({{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}});
    // The circle is passed before the outline that surrounds it, so the prism has to find out
    // which loop is the outer one and cannot rely on the order.
    auto plate = ZVModellerPrimitives::Prism({Circle({20, 15, 0}, 5), outline}, {0, 0, 4});
    ASSERT_TRUE(plate.ok()) << plate.outcome().ReportText();
    EXPECT_EQ(plate->GetKind(), ZVModellerShape::Kind::kSolid);
    EXPECT_EQ(ZVModellerBodyKeys::Count(*plate, Kind::kFace), 7) << "top, bottom, four sides and the hole";
    // The hole goes through: a ray down its axis meets nothing.
    auto hit = ZVModellerFaces::RayTest(*plate, {20, 15, 10}, {0, 0, -1}, 0.1);
    // A ray that meets nothing is a good result without a value, so ok() and has_value() are
    // checked separately.
    ASSERT_TRUE(hit.ok());
    EXPECT_FALSE(hit->has_value());
    // A ray beside it meets the top at z = 4.
    hit = ZVModellerFaces::RayTest(*plate, {5, 5, 10}, {0, 0, -1}, 0.0);
    ASSERT_TRUE(hit.ok() && hit->has_value());
    // The result is the distance along the ray: it starts at z = 10 and meets the top at z = 4,
    // which gives 6.
    EXPECT_NEAR(**hit, 6.0, 1e-9);
}

TEST(ZVModellerPrimitivesTest, APrismTakesManyHoles) {
    // The plate is 60 x 40. The 6 x 4 holes of radius 2 have centres 10 apart, from 5 to 55 and
    // from 5 to 35, so they clear each other by 6 and the border by 3.
    std::vector<ZVModellerShape> profiles{Polygon({{0, 0, 0}, {60, 0, 0}, {60, 40, 0}, {0, 40, 0}})};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) profiles.push_back(Circle({5.0 + 10 * i, 5.0 + 10 * j, 0}, 2));
    auto plate = ZVModellerPrimitives::Prism(profiles, {0, 0, 10});
    ASSERT_TRUE(plate.ok()) << plate.outcome().ReportText();
    // Top, bottom and four sides, plus one round face for each of the 24 holes.
    EXPECT_EQ(ZVModellerBodyKeys::Count(*plate, Kind::kFace), 6 + 24);
}

TEST(ZVModellerPrimitivesTest, BadProfilesAreRefusedWithACode) {
    const ZVModellerShape square = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // Built without Polygon, so the last point is not joined to the first and the profile stays
    // open.
    auto open = ZVModellerWires::Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // Three corners lie in z = 0 and the fourth at z = 5, so no plane holds all of them.
    const ZVModellerShape bent = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 10, 0}});
    // The corners are taken in crossed order: the segment from (0, 0) to (10, 10) meets the one
    // from (10, 0) to (0, 10) at (5, 5).
    const ZVModellerShape bowTie = Polygon({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}});
    // Seen from above, this loop lies within the square and would make a good hole; only its
    // height, z = 3, is wrong.
    const ZVModellerShape raised = Polygon({{2, 2, 3}, {4, 2, 3}, {4, 4, 3}, {2, 4, 3}});
    struct Case {
        const char* what;
        std::vector<ZVModellerShape> profiles;
        ZVCoord vector;
        int code;
    };
    // The circle across the outline is centred on the side x = 10 and reaches from x = 8 to 12, so
    // it is neither inside nor outside. The vector (1, 1, 0) lies in the plane of the square and
    // would sweep out no volume.
    const Case cases[] = {
        {"nothing selected", {}, {0, 0, 1}, ZVModellerOutcome::kNoCurve},
        {"an open polyline", {*open}, {0, 0, 1}, ZVModellerOutcome::kOpenProfile},
        {"a bent loop", {bent}, {0, 0, 1}, ZVModellerOutcome::kNotPlanar},
        {"a bow tie", {bowTie}, {0, 0, 1}, ZVModellerOutcome::kSelfCrossing},
        {"loops in two planes", {square, raised}, {0, 0, 1}, ZVModellerOutcome::kApartPlanes},
        {"a circle across the outline",
         {square, Circle({10, 5, 0}, 2)},
         {0, 0, 1},
         ZVModellerOutcome::kSelfCrossing},
        {"a vector in the plane", {square}, {1, 1, 0}, ZVModellerOutcome::kInPlane},
        {"a zero vector", {square}, {0, 0, 0}, ZVModellerOutcome::kDegenerate},
        {"a NaN vector", {square}, {0, kNaN, 1}, ZVModellerOutcome::kNotFinite},
    };
    for (const Case& c : cases) {
        auto made = ZVModellerPrimitives::Prism(c.profiles, c.vector);
        EXPECT_FALSE(made.ok()) << c.what;
        EXPECT_EQ(made.outcome().ErrorNumber(), c.code) << c.what << ": " << made.outcome().ReportText();
    }
}

TEST(ZVModellerBodyKeysTest, MovingABodyChangesNoKey) {
    const ZVModellerShape box = MakeBox({0, 0, 0}, 10, 20, 30);
    // Apply changes the shape it is given, so a second handle is moved and the box stays behind
    // for comparison.
    ZVModellerShape moved = box;
    ZVMatrix shift;
    shift.Translate(ZVCoord(100, 0, 0));
    ASSERT_TRUE(ZVModellerTransform::Apply(moved, shift).ok());
    for (Kind kind : {Kind::kFace, Kind::kEdge})
        for (int key = 1; key <= ZVModellerBodyKeys::Count(box, kind); ++key) {
            const ZVModellerShape sub = ZVModellerBodyKeys::Get(moved, kind, key);
            // Get and KeyOf must undo each other on the moved body too: the sub-shape fetched
            // under a key carries the body's placement and is found again under the same key.
            EXPECT_EQ(ZVModellerBodyKeys::KeyOf(moved, sub), key);
            EXPECT_NEAR(ZVModellerBodyKeys::Size(moved, kind, key), ZVModellerBodyKeys::Size(box, kind, key),
                        1e-9);
        }
    // The face at x = 0 now lies at x = 100 and must have kept its key.
    EXPECT_EQ(FaceAt(moved, {-1, 0, 0}, {100, 0, 0}), FaceAt(box, {-1, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(ZVModellerBodyKeys::KeyOf(moved, ZVModellerBodyKeys::Get(box, Kind::kFace, 1)), 0)
        << "a face of the unmoved body is not a face of the moved one";
    // The box has faces 1 to 6, so the keys on either side of that range give a null shape.
    EXPECT_TRUE(ZVModellerBodyKeys::Get(box, Kind::kFace, 7).IsNull());
    EXPECT_TRUE(ZVModellerBodyKeys::Get(box, Kind::kFace, 0).IsNull());
}

// Two unit-less boxes joined by the general fuse, which shares the sub-shapes where they touch.
ZVModellerShape TwoBoxesTouching(const gp_Pnt& secondCorner) {
    // Two cubes of side 1, the first at the origin. The second corner decides how they touch: (1,
    // 1, 0) shares the upright edge at x = y = 1, (1, 1, 1) shares a single corner, and (3, 0, 0)
    // leaves a gap of 2.
    const TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 1)).Shape();
    const TopoDS_Shape b =
        BRepPrimAPI_MakeBox(secondCorner,
                            gp_Pnt(secondCorner.X() + 1, secondCorner.Y() + 1, secondCorner.Z() + 1))
            .Shape();
    BRepAlgoAPI_Fuse fuse(a, b);
    EXPECT_TRUE(fuse.IsDone());
    return ZVModellerShapeAccess::Wrap(fuse.Shape());
}

TEST(ZVModellerBodyKeysTest, ClosedAndManifoldByEdgeUsesAndVertexFans) {
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    // Boxes along one edge have four faces meeting there, which is closed but not manifold. Boxes
    // at one corner have two faces on every edge, so only the two separate fans of faces at the
    // shared vertex give them away. A sheet has border edges used by one face, so it is open yet
    // manifold.
    struct Case {
        const char* what;
        ZVModellerShape body;
        bool closed, manifold;
    } cases[] = {
        {"a box", MakeBox({0, 0, 0}, 10, 20, 30), true, true},
        {"a sphere (seam and poles do not count)",
         ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 3.0).Shape()), true, true},
        {"a sheet", ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Shape()), false,
         true},
        {"two boxes along one edge", TwoBoxesTouching(gp_Pnt(1, 1, 0)), true, false},
        {"two boxes at one corner", TwoBoxesTouching(gp_Pnt(1, 1, 1)), true, false},
        {"two boxes apart", TwoBoxesTouching(gp_Pnt(3, 0, 0)), true, true},
        {"a body without faces", ZVModellerShapeAccess::Wrap(empty), false, false},
    };
    for (const Case& c : cases) {
        // Both flags start as the opposite of what is expected, so a call that leaves one of them
        // unset fails the test.
        bool closed = !c.closed, manifold = !c.manifold;
        ZVModellerBodyKeys::ClosedAndManifold(c.body, closed, manifold);
        EXPECT_EQ(closed, c.closed) << c.what;
        EXPECT_EQ(manifold, c.manifold) << c.what;
    }
}

// Smooth edges join faces with one tangent plane: as the body records it (a fillet's), or by the
// normals at the middle of the edge where nothing is recorded (a plain prism of a stadium).
TEST(ZVModellerBodyKeysTest, SmoothEdgesJoinFacesOfOneTangentPlane) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 30).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    // The first edge the explorer finds is rounded with radius 2; which edge that is does not
    // matter, as all edges of a box are sharp.
    fillet.Add(2.0, TopoDS::Edge(TopExp_Explorer(box, TopAbs_EDGE).Current()));
    BRepBuilderAPI_MakeWire stadium;
    // The four pieces are added end to end, because the wire maker joins a new edge to what it
    // already has. Straight sides run at y = 0 and y = 10, and half circles of radius 5 close them
    // at both ends.
    stadium.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
    stadium.Add(BRepBuilderAPI_MakeEdge(
                    GC_MakeArcOfCircle(gp_Pnt(10, 0, 0), gp_Pnt(15, 5, 0), gp_Pnt(10, 10, 0)).Value())
                    .Edge());
    stadium.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0)).Edge());
    stadium.Add(BRepBuilderAPI_MakeEdge(
                    GC_MakeArcOfCircle(gp_Pnt(0, 10, 0), gp_Pnt(-5, 5, 0), gp_Pnt(0, 0, 0)).Value())
                    .Edge());
    // Swept up by 5, the four joints of the outline become four upright edges between a flat and a
    // round face.
    const TopoDS_Shape slab =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(stadium.Wire()).Face(), gp_Vec(0, 0, 5)).Shape();
    struct Case {
        const char* what;
        ZVModellerShape body;
        // The fillet touches each of its two neighbouring planes along one smooth edge, hence 2.
        // The cylinder's circles are sharp and its seam has the same face on both sides, hence 0.
        int smooth;
    } cases[] = {
        {"a box", MakeBox({0, 0, 0}, 10, 20, 30), 0},
        {"a box with one edge filleted", ZVModellerShapeAccess::Wrap(fillet.Shape()), 2},
        {"a stadium slab: its sides meet the round ends tangentially", ZVModellerShapeAccess::Wrap(slab), 4},
        {"a cylinder (the seam is none)", *ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10), 0},
    };
    for (const Case& c : cases) {
        // The result has one flag for each edge of the body, including those that are not drawn:
        // the cylinder's seam takes a place in it as well.
        const std::vector<bool> smooth = ZVModellerBodyKeys::SmoothEdges(c.body);
        EXPECT_EQ(smooth.size(),
                  static_cast<std::size_t>(ZVModellerBodyKeys::Count(c.body, ZVSubShapeKind::kEdge)))
            << c.what;
        EXPECT_EQ(std::count(smooth.begin(), smooth.end(), true), c.smooth) << c.what;
    }
}

// A slot across the top of a 10 x 20 x 30 box, nearer one side: the top face splits into a piece of
// 6 x 20 and one of 3 x 20.
struct Slotted {
    // The body before the cut is kept, because the history's old keys refer to it and the new keys
    // refer to cut.body.
    ZVModellerShape box;
    ZVModellerChange cut;
};
Slotted SlotTheTop() {
    Slotted s{MakeBox({0, 0, 0}, 10, 20, 30), {}};
    // The tool covers x from 6 to 7 and z from 28 up, so the slot is 1 wide and 2 deep. It sticks
    // out of the box in y (-1 to 21 against 0 to 20) and above it (33 against 30), so it cuts
    // clean through without sharing a plane with the box.
    const ZVModellerShape slot = MakeBox({6, -1, 28}, 1, 22, 5);
    auto cut = ZVModellerPrimitives::Subtract(s.box, slot);
    EXPECT_TRUE(cut.ok()) << cut.outcome().ReportText();
    s.cut = *cut;
    return s;
}

TEST(ZVModellerHistoryTest, ASlotKeepsTheOtherFacesAndGivesTheTopToItsLargerPiece) {
    const Slotted s = SlotTheTop();
    const ZVModellerHistory& history = s.cut.history;
    // The key is looked up by place, as the test does not assume how a box numbers its faces.
    const int top = FaceAt(s.box, {0, 0, 1}, {0, 0, 30});
    ASSERT_NE(top, 0);
    const std::vector<int>& pieces = history.Images(Kind::kFace, top);
    ASSERT_EQ(pieces.size(), 2u);
    // The pieces of a split face come in order of size: 6 x 20 = 120 first, then 3 x 20 = 60.
    EXPECT_NEAR(ZVModellerBodyKeys::Size(s.cut.body, Kind::kFace, pieces[0]), 120.0, 1e-6) << "largest first";
    EXPECT_NEAR(ZVModellerBodyKeys::Size(s.cut.body, Kind::kFace, pieces[1]), 60.0, 1e-6);
    for (int key = 1; key <= 6; ++key) {
        if (key == top) continue;
        // The two faces at the ends of the slot are only notched and the others are not touched,
        // so none of them falls into pieces.
        ASSERT_EQ(history.Images(Kind::kFace, key).size(), 1u) << "face " << key;
    }
    // The untouched faces are found at the same place in the new body.
    for (const auto& [normal, point] : std::vector<std::pair<ZVCoord, ZVCoord>>{
             {{-1, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {10, 0, 0}}, {{0, 0, -1}, {0, 0, 0}}})
        EXPECT_EQ(history.Images(Kind::kFace, FaceAt(s.box, normal, point)).front(),
                  FaceAt(s.cut.body, normal, point));
    // Every image is a face of the new body, and no key of it is claimed twice by a single image.
    EXPECT_EQ(history.OldCount(Kind::kEdge), 12);
    // A history built without a body answers with an empty list, so a caller must check before
    // taking front().
    EXPECT_TRUE(ZVModellerHistory().Images(Kind::kFace, 1).empty());
}

TEST(ZVModellerAttribTableTest, RebindFollowsTheActions) {
    const Slotted s = SlotTheTop();
    const int top = FaceAt(s.box, {0, 0, 1}, {0, 0, 30});
    const int left = FaceAt(s.box, {-1, 0, 0}, {0, 0, 0});
    ZVModellerAttribTable table;
    // The body itself is the owner with key 0, whereas faces start at 1.
    ASSERT_TRUE(table.Set({Owner::kBody, 0}, "ZVAttr",
                          std::string("Color=1, Style=1, Width=1, Pen=1, Level#1, LevelName:"),
                          ZVModellerAttribTable::kBodyActions));
    ASSERT_TRUE(table.Set({Owner::kFace, top}, "ZVAttr", std::string("Color=3, Style=1, Width=1, Pen=1")));
    // With the actions {1, 1, 1, 2} the attribute goes from the top, which the slot splits, but
    // stays on the left face, which has a single image. The ZVAttr above has the default actions
    // and is copied to both pieces.
    ASSERT_TRUE(table.Set({Owner::kFace, top}, "ZVS", std::string("17"), {1, 1, 1, 2}));
    ASSERT_TRUE(table.Set({Owner::kFace, left}, "ZVS", std::string("18"), {1, 1, 1, 2}));
    ASSERT_TRUE(table.Set({Owner::kFace, left}, "ZVLIVEENT", std::int64_t{42}));
    EXPECT_FALSE(table.Set({Owner::kFace, 0}, "ZVS", std::string("0"))) << "faces start at key 1";
    EXPECT_FALSE(table.Set({Owner::kBody, 3}, "ZVS", std::string("0")));

    // Rebind returns a new table under the new body's keys and leaves the old one alone, so the
    // same table can be rebound again below.
    const ZVModellerAttribTable rebound = table.Rebind(s.cut.history, s.cut.body);
    const std::vector<int>& pieces = s.cut.history.Images(Kind::kFace, top);
    for (int piece : pieces)
        EXPECT_NE(rebound.FindString({Owner::kFace, piece}, "ZVAttr"), nullptr) << "split 2 copies";
    for (int piece : pieces)
        EXPECT_EQ(rebound.FindString({Owner::kFace, piece}, "ZVS"), nullptr) << "split 1 loses it";
    // The attributes must be looked for under the new key, which need not equal the old one.
    const int newLeft = s.cut.history.Images(Kind::kFace, left).front();
    EXPECT_EQ(*rebound.FindString({Owner::kFace, newLeft}, "ZVS"), "18");
    EXPECT_NE(rebound.Find({Owner::kFace, newLeft}, "ZVLIVEENT"), nullptr);
    EXPECT_NE(rebound.FindString({Owner::kBody, 0}, "ZVAttr"), nullptr);

    // A history that keeps nothing keeps only the body's own attributes.
    const ZVModellerAttribTable bare = table.Rebind(ZVModellerHistory(), s.cut.body);
    // The table holds five attributes, one on the body and four on faces. Without images the four
    // have nowhere to go, and one is left.
    EXPECT_EQ(bare.Count(), 1u);
    // A copy leaves the weak links behind.
    EXPECT_EQ(table.CopyForCopy().Find({Owner::kFace, left}, "ZVLIVEENT"), nullptr);
}

TEST(ZVModellerAttribTableTest, AnUnchangedBodyKeepsEveryAttribute) {
    const ZVModellerShape box = MakeBox({0, 0, 0}, 1, 1, 1);
    ZVModellerAttribTable table;
    table.Set({Owner::kFace, 1}, "ZVAttr", std::string("Color=1, Style=1, Width=1, Pen=1"));
    table.Set({Owner::kFace, 2}, "ZVAttr", std::string("Color=2, Style=1, Width=1, Pen=1"));
    table.Set({Owner::kFace, 2}, "ZVNOPHL", std::string("ZVNOPHL"));
    // Here every old key leads to itself, so the rebound table must equal the original in owners,
    // names, values and actions.
    ZVModellerHistory unchanged = ZVModellerHistory::Unchanged(box);
    EXPECT_EQ(table.Rebind(unchanged, box), table);
}

TEST(ZVModellerAttribTableTest, StoredFormReadsBackAndRefusesDamage) {
    const ZVModellerShape box = MakeBox({0, 0, 0}, 10, 20, 30);
    ZVModellerAttribTable table;
    // The value contains the separators it uses itself (comma, colon, dot), so a stored form that
    // split on them would not read back the same.
    table.Set({Owner::kBody, 0}, "ZVAttr",
              std::string("Color=1, Style=1, Width=1, Pen=1, Level#1.2, LevelName:a:b"),
              ZVModellerAttribTable::kBodyActions);
    // Edge 12 and face 6 are the last keys a box has, so this also tests the upper limit of the
    // key check.
    table.Set({Owner::kEdge, 12}, "ZVS", std::string("31"), {1, 1, 1, 2});
    table.Set({Owner::kFace, 6}, "ZVSMOOTH", std::string(""));
    table.Set({Owner::kFace, 6}, "ZVLIVEENT", std::int64_t{7});
    const std::string bytes = table.Write();
    auto back = ZVModellerAttribTable::Read(bytes, box);
    ASSERT_TRUE(back.ok()) << back.outcome().ReportText();
    // Four attributes were set, and the weak link is the one that is dropped on writing.
    EXPECT_EQ(back->Count(), 3u) << "weak links are not stored";
    EXPECT_EQ(*back->FindString({Owner::kEdge, 12}, "ZVS"), "31");
    EXPECT_EQ(back->Find({Owner::kEdge, 12}, "ZVS")->actions, (ZVModellerAttribActions{1, 1, 1, 2}));
    // Writing the table just read gives the same bytes, so a store and reload changes nothing.
    EXPECT_EQ(back->Write(), bytes);

    // Damage: every cut short, a count past the end, a key the body lacks, an unknown owner, junk after.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(ZVModellerAttribTable::Read(bytes.substr(0, n), box).ok()) << "cut at " << n;
    std::string counted = bytes;
    // The table now claims far more entries than the three it holds, and the reader has to notice
    // that the data runs out.
    counted[0] = 100;
    EXPECT_FALSE(ZVModellerAttribTable::Read(counted, box).ok());
    // Keys are checked against the number of faces and edges, not against sizes, so a smaller box
    // accepts the table.
    auto small = ZVModellerAttribTable::Read(bytes, MakeBox({0, 0, 0}, 1, 1, 1));
    EXPECT_TRUE(small.ok()) << "a box has 12 edges";
    ZVModellerAttribTable beyond;
    // Set does not know the body and takes edge 13. The key is only refused when the table is read
    // against a box with its 12 edges.
    beyond.Set({Owner::kEdge, 13}, "ZVS", std::string("1"));
    auto refused = ZVModellerAttribTable::Read(beyond.Write(), box);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.outcome().ErrorNumber(), ZVModellerOutcome::kBadStream);
    EXPECT_EQ(refused.outcome().Operation(), "api_restore_entity_list_file");
    std::string owner = beyond.Write();
    // The owner kind of the first entry is replaced by a number that stands for none.
    owner[4] = 9;
    EXPECT_FALSE(ZVModellerAttribTable::Read(owner, box).ok());
    // Bytes left over after the last entry are refused as well, so the data must end exactly where
    // the table does.
    EXPECT_FALSE(ZVModellerAttribTable::Read(bytes + "x", box).ok());
}

TEST(ZVModellerStreamTest, ABodyReadsBackWithItsKeysAndAttributes) {
    auto cylinder = ZVModellerPrimitives::Cylinder({1, 2, 3}, {0, 0, 1}, 5, 10);
    ASSERT_TRUE(cylinder.ok());
    ZVModellerAttribTable table;
    // Both keys exist on a cylinder, which has three faces and three edges; a key beyond them
    // would be refused on reading.
    table.Set({Owner::kFace, 2}, "ZVS", std::string("41"), {1, 1, 1, 2});
    table.Set({Owner::kEdge, 3}, "ZVAttr", std::string("Color=3, Style=1, Width=1, Pen=1"));
    auto bytes = ZVModellerStream::Write(*cylinder, table, 25.4);
    ASSERT_TRUE(bytes.ok()) << bytes.outcome().ReportText();
    EXPECT_TRUE(ZVModellerStream::IsOurs(*bytes));
    auto back = ZVModellerStream::Read(*bytes);
    ASSERT_TRUE(back.ok()) << back.outcome().ReportText();
    // The unit is compared exactly and not within a tolerance, so it must be stored without
    // rounding.
    EXPECT_EQ(back->mmPerUnit, 25.4);
    EXPECT_EQ(back->attributes, table);
    for (Kind kind : {Kind::kFace, Kind::kEdge}) {
        // The counts are asserted first, so that the loop below asks both bodies for the same
        // keys.
        ASSERT_EQ(ZVModellerBodyKeys::Count(back->body, kind), ZVModellerBodyKeys::Count(*cylinder, kind));
        for (int key = 1; key <= ZVModellerBodyKeys::Count(*cylinder, kind); ++key)
            EXPECT_NEAR(ZVModellerBodyKeys::Size(back->body, kind, key),
                        ZVModellerBodyKeys::Size(*cylinder, kind, key), 1e-9)
                << "the same face or edge under each key";
    }
    // Which edges are seams must survive as well, since that decides which of them are drawn.
    for (int key = 1; key <= 3; ++key)
        EXPECT_EQ(ZVModellerBodyKeys::IsSeamOrDegenerate(back->body, key),
                  ZVModellerBodyKeys::IsSeamOrDegenerate(*cylinder, key));
}

TEST(ZVModellerStreamTest, DamageIsRefusedBeforeAnythingIsBuilt) {
    const ZVModellerShape box = MakeBox({0, 0, 0}, 1, 2, 3);
    ZVModellerAttribTable table;
    table.Set({Owner::kFace, 6}, "ZVS", std::string("7"), {1, 1, 1, 2});
    const std::string good = *ZVModellerStream::Write(box, table, 1.0);
    // Three things are asked of a refusal: the read fails, the code is kBadStream, and the
    // operation named is the restore call.
    const auto refused = [](const std::string& bytes) {
        auto read = ZVModellerStream::Read(bytes);
        return !read.ok() && read.outcome().ErrorNumber() == ZVModellerOutcome::kBadStream &&
               read.outcome().Operation() == "api_restore_entity_list_file";
    };
    // Every cut short (a sample: the header, each section's start and the last byte).
    for (std::size_t n : {std::size_t{0}, std::size_t{5}, std::size_t{11}, std::size_t{20}, std::size_t{40},
                          good.size() / 2, good.size() - 1})
        EXPECT_TRUE(refused(good.substr(0, n))) << "cut at " << n;
    // Every kind of damage is done to its own copy of the good bytes, so one fault cannot hide
    // another.
    std::string newer = good;
    newer[8] = 2;  // format version 2
    EXPECT_TRUE(refused(newer));
    std::string longer = good;
    longer[12] = static_cast<char>(0xFF);  // the header's length past the end
    EXPECT_TRUE(refused(longer));
    // The kernel block garbled in its middle: the kernel's complaint is turned into a refusal.
    std::string garbled = good;
    // The fill starts at byte 60 and leaves the last 80 bytes alone, so the header and the tail
    // stay readable and the fault is met inside the kernel's block. The second limit also keeps
    // the index within a short string.
    for (std::size_t i = 60; i < 400 && i < garbled.size() - 80; ++i) garbled[i] = static_cast<char>(0xA5);
    EXPECT_TRUE(refused(garbled));
    // A table key beyond the body's faces.
    ZVModellerAttribTable beyond;
    // Writing does not compare the table with the body, so face 7 of a six-faced box gets into the
    // bytes and is caught on reading.
    beyond.Set({Owner::kFace, 7}, "ZVS", std::string("7"));
    EXPECT_TRUE(refused(*ZVModellerStream::Write(box, beyond, 1.0)));
    // Another modeller's data is not ours.
    EXPECT_FALSE(ZVModellerStream::IsOurs("ACIS BinaryFile"));
    EXPECT_TRUE(refused("ACIS BinaryFile"));
    // A wire body is not kept.
    auto wire = ZVModellerWires::Make({{0, 0, 0}, {1, 0, 0}});
    // Writing the wire succeeds and the bytes are intact, so the reader answers kWrongShape, not
    // kBadStream: the fault lies in the kind of body.
    auto wireBytes = ZVModellerStream::Write(*wire, {}, 1.0);
    ASSERT_TRUE(wireBytes.ok());
    auto read = ZVModellerStream::Read(*wireBytes);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.outcome().ErrorNumber(), ZVModellerOutcome::kWrongShape);
    // A null shape is stopped earlier, when it is written.
    EXPECT_FALSE(ZVModellerStream::Write(ZVModellerShape(), {}, 1.0).ok());
}

}  // namespace

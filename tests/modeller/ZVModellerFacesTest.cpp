// The face questions of the modeller on a box and a cylinder: the faces and edges of a body, the faces
// at an edge and around a face, rays, the plane of a planar face and a face's triangles.
#include "modeller/geometry/ZVModellerFaces.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <optional>
#include <vector>

#include "ZVModellerTestSupport.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// A box from (0, 0, 0) to (4, 3, 2) and an upright cylinder of radius 1 and height 2 at (10, 0, 0).
ZVModellerShape Box() {
    // Each call builds a new solid, so a test that compares faces with one another keeps one body
    // in a local variable and asks all its questions of that.
    return ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(4, 3, 2)).Shape());
}
ZVModellerShape Cylinder() {
    return ZVModellerShapeAccess::Wrap(
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 0, 0), gp_Dir(0, 0, 1)), 1.0, 2.0).Shape());
}

ZVModellerEntityList FacesOf(const ZVModellerShape& body) {
    auto faces = ZVModellerFaces::Faces(body);
    EXPECT_TRUE(faces.ok());
    return *faces;
}

// The face of a body whose plane has the given outward normal; null when none has.
ZVModellerShape PlanarFace(const ZVModellerShape& body, const ZVCoord& normal) {
    // A curved face answers ok with no frame, so both checks are needed before the normal may be
    // read. The normals are unit vectors, so the opposite face of a box is 2 away from the one
    // wanted and cannot pass the 1e-9 limit.
    for (const ZVModellerShape& face : FacesOf(body)) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(face);
        if (frame.ok() && frame->has_value() && ((*frame)->normal - normal).Magnitude() < 1e-9) return face;
    }
    return {};
}

// Gives the first face that is not planar, or null when all are. The cylinder, cones and sphere
// used here have just one curved face each, so the order of the list does not matter.
ZVModellerShape CurvedFace(const ZVModellerShape& body) {
    for (const ZVModellerShape& face : FacesOf(body))
        if (!ZVModellerFaces::IsPlanar(face)) return face;
    return {};
}

}  // namespace

TEST(ZVModellerFacesTest, ABoxHasSixFacesAndTwelveEdgesEachListedOnce) {
    EXPECT_EQ(FacesOf(Box()).Count(), 6u);
    auto edges = ZVModellerFaces::Edges(Box());
    ASSERT_TRUE(edges.ok());
    // Six faces with four edges each use an edge 24 times. Every edge is shared by two faces, so
    // listing it once gives 12.
    EXPECT_EQ(edges->Count(), 12u);
    // Two flat discs and one curved side.
    EXPECT_EQ(FacesOf(Cylinder()).Count(), 3u);
    // Nothing to list in no shape.
    EXPECT_TRUE(FacesOf(ZVModellerShape()).IsEmpty());
}

TEST(ZVModellerFacesTest, TheListTakesAnEntityOnceWhicheverWayItIsTurned) {
    const ZVModellerShape face = FacesOf(Box())[0];
    ZVModellerEntityList list;
    EXPECT_TRUE(list.Add(face));
    // Reversing changes only the orientation, so the list must see the same entity again. Add
    // returns false and leaves the list as it was, and a null shape is turned away in the same
    // manner.
    EXPECT_FALSE(list.Add(face.Reversed()));
    EXPECT_FALSE(list.Add(ZVModellerShape()));
    EXPECT_TRUE(list.Contains(face.Reversed()));
    EXPECT_TRUE(list.Remove(face.Reversed()));
    // Remove was given the reversed face but had to take out the one added, and neither refused
    // Add may have left an entry behind.
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ZVModellerFacesTest, AnEdgeOfABoxHasTwoFacesAndAFaceFourNeighboursButNeverItself) {
    const ZVModellerShape box = Box();
    const ZVModellerShape top = PlanarFace(box, {0, 0, 1});
    ASSERT_FALSE(top.IsNull());
    auto neighbours = ZVModellerFaces::NeighborFaces(box, top);
    ASSERT_TRUE(neighbours.ok());
    EXPECT_EQ(neighbours->Count(), 4u);
    EXPECT_FALSE(neighbours->Contains(top));
    // The bottom shares no edge with the top, so it is not a neighbour although it belongs to the
    // same body.
    EXPECT_FALSE(neighbours->Contains(PlanarFace(box, {0, 0, -1})));

    auto edges = ZVModellerFaces::Edges(top);
    ASSERT_TRUE(edges.ok());
    // The edges come from the top face alone, but the faces at each are looked up in the whole
    // box, which is where the second face, a side, is found.
    for (const ZVModellerShape& edge : *edges) {
        auto faces = ZVModellerFaces::EdgeFaces(box, edge);
        ASSERT_TRUE(faces.ok());
        EXPECT_EQ(faces->Count(), 2u);
        EXPECT_TRUE(faces->Contains(top));
    }
    // The cylinder's top borders only the curved side (over the seam-free circle).
    const ZVModellerShape cylinder = Cylinder();
    auto around = ZVModellerFaces::NeighborFaces(cylinder, PlanarFace(cylinder, {0, 0, 1}));
    ASSERT_TRUE(around.ok());
    // This stops the test when the list is empty, before its first entry is read below.
    ASSERT_EQ(around->Count(), 1u);
    EXPECT_TRUE(ZVModellerEntityList::SameEntity((*around)[0], CurvedFace(cylinder)));
}

TEST(ZVModellerFacesTest, QueriesOnTheWrongKindOfEntityFailWithTheOperationsName) {
    const ZVModellerShape box = Box();
    // A body stands where a face is wanted. Each query in this test gets one unfit argument, and
    // the outcome must carry the exact operation string, so renaming one of these strings breaks
    // the test.
    auto neighbours = ZVModellerFaces::NeighborFaces(box, box);
    ASSERT_FALSE(neighbours.ok());
    EXPECT_EQ(neighbours.outcome().Operation(), "api_get_coedges");
    auto faces = ZVModellerFaces::EdgeFaces(box, FacesOf(box)[0]);
    ASSERT_FALSE(faces.ok());
    EXPECT_EQ(faces.outcome().Operation(), "api_get_faces");
    auto frame = ZVModellerFaces::PlanarFaceFrame(box);
    ASSERT_FALSE(frame.ok());
    EXPECT_EQ(frame.outcome().Operation(), "api_planar_face_pr");
    // Here the entity is fit but the direction has no length, so there is no line to follow.
    auto ray = ZVModellerFaces::RayTest(box, {1, 1, 10}, {0, 0, 0}, 1e-3);
    ASSERT_FALSE(ray.ok());
    EXPECT_EQ(ray.outcome().Operation(), "api_ray_test_ents");
}

TEST(ZVModellerFacesTest, APlanarFaceGivesItsCentroidOutwardNormalAndAnAxisInItsPlane) {
    const ZVModellerShape box = Box();
    struct Case {
        ZVCoord normal, centroid;
    };
    // The bottom face runs against its plane: its normal still points out of the box.
    for (const Case& c : {Case{{0, 0, 1}, {2, 1.5, 2}}, Case{{0, 0, -1}, {2, 1.5, 0}},
                          Case{{1, 0, 0}, {4, 1.5, 1}}, Case{{-1, 0, 0}, {0, 1.5, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.normal.x() << " " << c.normal.y() << " " << c.normal.z());
        const ZVModellerShape face = PlanarFace(box, c.normal);
        ASSERT_FALSE(face.IsNull());
        auto frame = ZVModellerFaces::PlanarFaceFrame(face);
        // Two separate questions: ok says that the query ran, has_value that the face has a plane.
        // Reading the frame needs both.
        ASSERT_TRUE(frame.ok());
        ASSERT_TRUE(frame->has_value());
        EXPECT_LT(((*frame)->centroid - c.centroid).Magnitude(), 1e-9);
        // Which way the axis points within the plane is left open. It need only have length 1 and
        // stand square to the normal.
        EXPECT_NEAR((*frame)->xAxis.Magnitude(), 1.0, 1e-12);
        EXPECT_NEAR((*frame)->xAxis.Dot(c.normal), 0.0, 1e-12);
    }
    // A curved face has no plane: no answer, and no failure.
    auto curved = ZVModellerFaces::PlanarFaceFrame(CurvedFace(Cylinder()));
    ASSERT_TRUE(curved.ok());
    EXPECT_FALSE(curved->has_value());
    EXPECT_FALSE(ZVModellerFaces::IsPlanar(CurvedFace(Cylinder())));
}

TEST(ZVModellerFacesTest, ARayFindsTheNearestFaceAlongItsDirection) {
    const ZVModellerShape box = Box();
    // A direction of length 2: parameters count in its units.
    auto hit = ZVModellerFaces::RayTest(box, {1, 1, 10}, {0, 0, -2}, 1e-3);
    ASSERT_TRUE(hit.ok());
    ASSERT_TRUE(hit->has_value());
    // From z = 10 down to the top at z = 2 is a distance of 8, which is 4 steps of length 2. The
    // bottom at z = 0 would answer 5, so this also shows that the nearer face wins.
    EXPECT_NEAR(**hit, 4.0, 1e-9);
    // Behind the start, or beside the box, there is nothing.
    auto behind = ZVModellerFaces::RayTest(box, {1, 1, 10}, {0, 0, 1}, 1e-3);
    ASSERT_TRUE(behind.ok());
    EXPECT_FALSE(behind->has_value());
    // The ray goes down at x = 6 while the box ends at x = 4, far outside the radius of 1e-3.
    auto beside = ZVModellerFaces::RayTest(box, {6, 1, 10}, {0, 0, -1}, 1e-3);
    ASSERT_TRUE(beside.ok());
    EXPECT_FALSE(beside->has_value());

    auto faces = ZVModellerFaces::RayFaces(box, {1, 1, 10}, {0, 0, -1}, 1e-3);
    ASSERT_TRUE(faces.ok());
    ASSERT_EQ(faces->Count(), 2u);
    // The order counts: faces come by distance along the ray, the top after 8 units and the bottom
    // after 10.
    EXPECT_TRUE(ZVModellerEntityList::SameEntity((*faces)[0], PlanarFace(box, {0, 0, 1})));
    EXPECT_TRUE(ZVModellerEntityList::SameEntity((*faces)[1], PlanarFace(box, {0, 0, -1})));
}

TEST(ZVModellerFacesTest, TrianglesOfAFaceTurnTowardsItsOutside) {
    const ZVModellerShape box = Box();
    for (const ZVCoord normal : {ZVCoord(0, 0, 1), ZVCoord(0, 0, -1)}) {
        auto mesh = ZVModellerFaces::Facets(PlanarFace(box, normal), 0.01);
        ASSERT_TRUE(mesh.ok());
        // A rectangle needs at least two triangles, three indices each. Without this check an
        // empty mesh would pass, because the loop below would not run.
        ASSERT_GE(mesh->indices.size(), 6u);
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const ZVCoord& a = mesh->points[mesh->indices[i]];
            const ZVCoord& b = mesh->points[mesh->indices[i + 1]];
            const ZVCoord& c = mesh->points[mesh->indices[i + 2]];
            // The cross product follows the outward normal when the corners run counter-clockwise
            // seen from outside. The comparison is strict, so a triangle without area fails too.
            EXPECT_GT((b - a).Cross(c - a).Dot(normal), 0.0);
        }
    }
    auto curved = ZVModellerFaces::Facets(CurvedFace(Cylinder()), 0.01);
    ASSERT_TRUE(curved.ok());
    // More than ten triangles, so the side is really followed round and not spanned by a few flat
    // pieces.
    EXPECT_GT(curved->indices.size(), 30u);
    EXPECT_FALSE(ZVModellerFaces::Facets(box, 0.01).ok());
}

// Where a face's surface shrinks to a point: a cone's apex, a sphere's two poles; a cylinder, a
// truncated cone and a plane have none.
TEST(ZVModellerFacesTest, PolesAreTheEndsWhereTheSurfaceIsOnePoint) {
    const gp_Ax2 up(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    // The expected poles are written in rising z, the order into which the found ones are sorted
    // before they are compared.
    struct Case {
        const char* what;
        ZVModellerShape face;
        std::vector<ZVCoord> poles;
    } const cases[] = {
        {"cone", CurvedFace(ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeCone(up, 2.0, 0.0, 3.0).Shape())),
         {ZVCoord(0, 0, 3)}},
        {"sphere", CurvedFace(ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeSphere(up, 2.0).Shape())),
         {ZVCoord(0, 0, -2), ZVCoord(0, 0, 2)}},
        {"truncated cone",
         CurvedFace(ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeCone(up, 2.0, 1.0, 3.0).Shape())), {}},
        {"cylinder", CurvedFace(Cylinder()), {}},
        {"plane", PlanarFace(Box(), ZVCoord(0, 0, 1)), {}},
        {"no face", ZVModellerShape(), {}},
    };
    for (const Case& c : cases) {
        std::vector<ZVModellerFaces::Pole> poles = ZVModellerFaces::Poles(c.face);
        // The loop below reads both lists by one index, so unequal sizes must end the test here.
        // For the null shape and the faces without poles both lists are empty.
        ASSERT_EQ(poles.size(), c.poles.size()) << c.what;
        std::sort(poles.begin(), poles.end(), [](const auto& a, const auto& b) { return a.point.z() < b.point.z(); });
        for (std::size_t i = 0; i < poles.size(); ++i)
            EXPECT_LT((poles[i].point - c.poles[i]).Magnitude(), 1e-9) << c.what << " " << i;
    }
}

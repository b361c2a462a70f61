// Whole-body operations: a placement moves a body without touching its geometry; a warp bakes a
// map into the geometry (planes stay planes under a similarity) and keeps every face's image; a copy
// shares nothing; bad maps are refused with the body untouched.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <cmath>
#include <limits>
#include <set>

#include "ZVModellerTestSupport.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

using Kind = ZVSubShapeKind;
using Affine = ZVModellerSolidOps::Affine;

// The shared test body: corner at the origin, side 10, volume 1000, and faces of 100 each. The
// expected numbers below follow from these.
ZVModellerShape Box10() {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    EXPECT_TRUE(box.ok());
    return *box;
}

// The nine numbers are given row by row, so a, b, c fill linear[0]; the translation is zero unless
// one is passed.
Affine Linear(double a, double b, double c, double d, double e, double f, double g, double h, double i,
              ZVCoord t = {0, 0, 0}) {
    Affine m;
    const double v[3][3] = {{a, b, c}, {d, e, f}, {g, h, i}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.linear[r][k] = v[r][k];
    m.translation = t;
    return m;
}

// Every old face has exactly one image and no two share one.
void ExpectOneImageEach(const ZVModellerHistory& history, int faces) {
    // Keys are gathered in a set, which drops repeats: if two old faces shared an image, the set
    // would end up smaller than the number of faces.
    std::set<int> images;
    for (int key = 1; key <= faces; ++key) {
        const std::vector<int>& image = history.Images(Kind::kFace, key);
        // The size is asserted before front() is called, because an empty image list has no front.
        ASSERT_EQ(image.size(), 1u) << "face " << key;
        images.insert(image.front());
    }
    EXPECT_EQ(images.size(), static_cast<std::size_t>(faces));
}

int PlanarFaces(const ZVModellerShape& body) {
    int planar = 0;
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, Kind::kFace, key));
        // Two things must hold: ok() says that the query worked, and has_value() that the face is
        // a plane. A curved face is a good answer without a value.
        if (frame.ok() && frame->has_value()) ++planar;
    }
    return planar;
}

TEST(ZVModellerSolidOpsTest, AWarpBakesTheMapIntoTheGeometry) {
    struct Case {
        const char* name;
        Affine map;
        double volume;
        bool keepsPlanes;  // a similarity keeps planes exactly; other maps give spline surfaces
    };
    // The expected volume is 1000 times the absolute determinant of the map. Scale -2 gives |-8|
    // and so 8000, the stretch by -2 along one axis gives 2000, and the shear has determinant 1 x
    // 1 - 0 x 0.5 = 1, so it stays at 1000 whatever its translation.
    const Case cases[] = {
        {"uniform scale 2", Linear(2, 0, 0, 0, 2, 0, 0, 0, 2), 8000, true},
        {"mirror in x", Linear(-1, 0, 0, 0, 1, 0, 0, 0, 1), 1000, true},
        {"scale -2 (mirror and scale)", Linear(-2, 0, 0, 0, -2, 0, 0, 0, -2), 8000, true},
        {"stretch along x", Linear(3, 0, 0, 0, 1, 0, 0, 0, 1), 3000, false},
        {"shear", Linear(1, 0, 0, 0.5, 1, 0, 0, 0, 1, {5, 0, 0}), 1000, false},
        {"stretch with a mirror", Linear(-2, 0, 0, 0, 1, 0, 0, 0, 1), 2000, false},
    };
    const ZVModellerShape box = Box10();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto warped = ZVModellerSolidOps::Warp(box, c.map, ZVModellerOperation::kSpaceWarp);
        ASSERT_TRUE(warped.ok()) << warped.outcome().ReportText();
        // The volume must come out positive for the mirroring maps too, which would otherwise turn
        // the faces inward. The tolerance grows with the size: 0.008 for a volume of 8000.
        EXPECT_NEAR(ZVModellerSolidOps::Volume(warped->body), c.volume, 1e-6 * c.volume)
            << "never inside out";
        EXPECT_TRUE(ZVModellerSolidOps::Check(warped->body, "check").ok());
        EXPECT_TRUE(ZVModellerSolidOps::Placement(warped->body).IsProperRigid());
        EXPECT_TRUE(ZVModellerTransform::OwnerTransform(warped->body).IsIdentity()) << "no placement is left";
        ExpectOneImageEach(warped->history, 6);
        // Nothing is asked of the surfaces under the other maps, where flat faces may no longer be
        // stored as planes.
        if (c.keepsPlanes) {
            EXPECT_EQ(PlanarFaces(warped->body), 6);
        }
    }
}

TEST(ZVModellerSolidOpsTest, AWarpOfAPlacedBodyMapsItWhereItLies) {
    // The placement comes first, so the box lies at x = 100 to 110 when it is warped. The doubling
    // must act on those world coordinates and give 200 to 220; a warp of the bare geometry would
    // give 0 to 20.
    auto placed = ZVModellerSolidOps::Place(Box10(), Linear(1, 0, 0, 0, 1, 0, 0, 0, 1, {100, 0, 0}));
    ASSERT_TRUE(placed.ok());
    auto warped = ZVModellerSolidOps::Warp(*placed, Linear(2, 0, 0, 0, 2, 0, 0, 0, 2), "w");
    ASSERT_TRUE(warped.ok()) << warped.outcome().ReportText();
    // The face of the placed box at x = 110 lands at x = 220.
    bool found = false;
    for (int key = 1; key <= 6; ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(warped->body, Kind::kFace, key));
        ASSERT_TRUE(frame.ok() && frame->has_value());
        // The face is looked up by its outward normal, not by key, so the test does not depend on
        // how the warp numbers its faces.
        if (((*frame)->normal - ZVCoord(1, 0, 0)).Magnitude() < 1e-9) {
            EXPECT_NEAR((*frame)->centroid.x(), 220.0, 1e-9);
            found = true;
        }
    }
    // Without this the test would pass when no face points along +x, as the check inside the loop
    // would not have run.
    EXPECT_TRUE(found);
}

TEST(ZVModellerSolidOpsTest, BadMapsAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ZVModellerShape box = Box10();
    // The first map has a zero row and the second has parallel rows (1, 2, 3) and (2, 4, 6); both
    // have determinant 0 and would flatten the body. The others carry a NaN in the linear part or
    // in the translation.
    for (const Affine& map : {Linear(1, 0, 0, 0, 1, 0, 0, 0, 0), Linear(1, 2, 3, 2, 4, 6, 0, 0, 1),
                              Linear(nan, 0, 0, 0, 1, 0, 0, 0, 1), Linear(1, 0, 0, 0, 1, 0, 0, 0, 1, {nan, 0, 0})}) {
        auto warped = ZVModellerSolidOps::Warp(box, map, "api_space_warp");
        ASSERT_FALSE(warped.ok());
        EXPECT_EQ(warped.outcome().ErrorNumber(), ZVModellerOutcome::kBadTransform);
        // The name handed to Warp comes back in the outcome, so a caller can tell which operation
        // was refused.
        EXPECT_EQ(warped.outcome().Operation(), "api_space_warp");
    }
    // A placement only turns and moves.
    for (const Affine& map : {Linear(2, 0, 0, 0, 2, 0, 0, 0, 2), Linear(-1, 0, 0, 0, 1, 0, 0, 0, 1)})
        EXPECT_EQ(ZVModellerSolidOps::Place(box, map).outcome().ErrorNumber(), ZVModellerOutcome::kBadTransform);
}

TEST(ZVModellerSolidOpsTest, APlacementKeepsTheKeysAndTheGeometry) {
    const ZVModellerShape box = Box10();
    const double c = std::cos(0.3), s = std::sin(0.3);
    // A turn by 0.3 radians about z plus a shift. Its rows are unit length and at right angles,
    // which Place needs: a scale or a mirror is refused.
    const Affine turn = Linear(c, s, 0, -s, c, 0, 0, 0, 1, {5, 6, 7});
    auto placed = ZVModellerSolidOps::Place(box, turn);
    ASSERT_TRUE(placed.ok());
    EXPECT_NEAR(ZVModellerSolidOps::Volume(*placed), 1000, 1e-6);
    // IsSame tests identity, so an equal copy of the box would not pass: taking the placement off
    // must give back the very shape that went in.
    EXPECT_TRUE(ZVModellerSolidOps::Unplaced(*placed).IsSame(box)) << "the geometry is the box's own";
    const Affine back = ZVModellerSolidOps::Placement(*placed);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.linear[r][k], turn.linear[r][k], 1e-12);
    EXPECT_NEAR((back.translation - ZVCoord(5, 6, 7)).Magnitude(), 0, 1e-12);
    // Same key, same area: attributes or references held by key stay valid after a placement.
    for (int key = 1; key <= 6; ++key)
        EXPECT_NEAR(ZVModellerBodyKeys::Size(*placed, Kind::kFace, key), ZVModellerBodyKeys::Size(box, Kind::kFace, key),
                    1e-9);
}

TEST(ZVModellerSolidOpsTest, ACopySharesNothingAndMapsEveryFaceAndEdge) {
    // Placed 50 up in z so that the centroids compared below would differ if the copy lost its
    // placement.
    auto placed = ZVModellerSolidOps::Place(Box10(), Linear(1, 0, 0, 0, 1, 0, 0, 0, 1, {0, 0, 50}));
    ASSERT_TRUE(placed.ok());
    auto copy = ZVModellerSolidOps::CopyBody(*placed);
    ASSERT_TRUE(copy.ok()) << copy.outcome().ReportText();
    EXPECT_FALSE(copy->body.IsSame(*placed));
    ExpectOneImageEach(copy->history, 6);
    // A box has 12 edges, and each old edge key must lead to one edge of the copy.
    for (int key = 1; key <= 12; ++key) EXPECT_EQ(copy->history.Images(Kind::kEdge, key).size(), 1u) << key;
    for (int key = 1; key <= 6; ++key) {
        // The copy may number its faces differently, so faces are compared through the history and
        // not key against key.
        const int image = copy->history.Images(Kind::kFace, key).front();
        auto a = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(*placed, Kind::kFace, key));
        auto b = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(copy->body, Kind::kFace, image));
        ASSERT_TRUE(a.ok() && a->has_value() && b.ok() && b->has_value());
        EXPECT_NEAR(((*a)->centroid - (*b)->centroid).Magnitude(), 0, 1e-9) << "face " << key << " lies where it was";
    }
    // A null shape has no body to copy and is refused with a code.
    EXPECT_EQ(ZVModellerSolidOps::CopyBody(ZVModellerShape()).outcome().ErrorNumber(),
              ZVModellerOutcome::kWrongShape);
}

// A box with its top face left out, closed up as a solid all the same: a shell that does not close.
TEST(ZVModellerSolidOpsTest, TheCheckReportsAFaultyBodyAndPassesASoundOne) {
    // The low-level builder assembles the shape without checking it, so it can produce a body that
    // the modeller's own makers would not return.
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int faces = 0;
    // The explorer visits the six faces of the box and the counter lets the first five through, so
    // the shell keeps an open side.
    for (TopExp_Explorer x(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), TopAbs_FACE); x.More(); x.Next())
        if (++faces < 6) builder.Add(shell, x.Current());
    TopoDS_Solid open;
    builder.MakeSolid(open);
    builder.Add(open, shell);
    const ZVModellerShape faulty = ZVModellerShapeAccess::Wrap(open);

    // A faulty body is reported through the outcome, under the operation name passed in.
    const ZVModellerOutcome checked = ZVModellerSolidOps::Check(faulty, "api_check_entity");
    EXPECT_EQ(checked.ErrorNumber(), ZVModellerOutcome::kNotDone);
    EXPECT_EQ(checked.Operation(), "api_check_entity");
    const std::vector<std::string> report = ZVModellerSolidOps::CheckReport(faulty);
    ASSERT_FALSE(report.empty());
    // Every entry of the report has to be a single line, so that it can be listed or logged as it
    // stands.
    for (const std::string& line : report) EXPECT_EQ(line.find('\n'), std::string::npos) << line;

    const ZVModellerShape box = Box10();
    EXPECT_TRUE(ZVModellerSolidOps::Check(box, "api_check_entity").ok());
    EXPECT_TRUE(ZVModellerSolidOps::CheckReport(box).empty());
    EXPECT_GT(ZVModellerSolidOps::LargestTolerance(box), 0.0);
    EXPECT_LE(ZVModellerSolidOps::LargestTolerance(box), 1e-6);
}

// The key of the box's planar face whose outward normal is `normal`.
int FaceFacing(const ZVModellerShape& body, const ZVCoord& normal) {
    // Keys start at 1, which leaves 0 free to mean that no face points that way.
    for (int key = 1; key <= ZVModellerBodyKeys::Count(body, Kind::kFace); ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, Kind::kFace, key));
        if (frame.ok() && frame->has_value() && ((*frame)->normal - normal).Magnitude() < 1e-9) return key;
    }
    return 0;
}

TEST(ZVModellerSolidOpsTest, MovingFacesDragsTheirNeighboursAlong) {
    const ZVModellerShape box = Box10();
    const int top = FaceFacing(box, {0, 0, 1});
    ASSERT_NE(top, 0);
    // Lifting the top by 5 stretches the four sides with it: 10 x 10 x 15 = 1500. The body keeps
    // six faces, each with one image.
    auto raised = ZVModellerSolidOps::MoveFaces(box, {top}, {0, 0, 5});
    ASSERT_TRUE(raised.ok()) << raised.outcome().ReportText();
    EXPECT_NEAR(ZVModellerSolidOps::Volume(raised->body), 1500, 1e-6);
    ExpectOneImageEach(raised->history, 6);
    // The history and the geometry must agree: the image of the old top is the face that now
    // points up.
    EXPECT_EQ(raised->history.Images(Kind::kFace, top).front(), FaceFacing(raised->body, {0, 0, 1}));
    // Sideways the top face slides within its own plane: nothing changes but the body stays sound.
    auto slid = ZVModellerSolidOps::MoveFaces(box, {top}, {3, 0, 0});
    // Moved by 3 along x, the top stays in the plane z = 10 and the sides still bound it, so the
    // volume remains 1000.
    ASSERT_TRUE(slid.ok()) << slid.outcome().ReportText();
    EXPECT_NEAR(ZVModellerSolidOps::Volume(slid->body), 1000, 1e-6);
    // Pushed through the bottom the body would turn inside out.
    EXPECT_FALSE(ZVModellerSolidOps::MoveFaces(box, {top}, {0, 0, -15}).ok());

    // A cylinder's side moves along its axis as itself; any other way it cannot.
    auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10);
    ASSERT_TRUE(cylinder.ok());
    int side = 0;
    // Of the cylinder's three faces, the two ends are planes. The side is the one where the query
    // succeeds without giving a frame.
    for (int key = 1; key <= 3; ++key) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(*cylinder, Kind::kFace, key));
        if (frame.ok() && !frame->has_value()) side = key;
    }
    ASSERT_NE(side, 0);
    EXPECT_TRUE(ZVModellerSolidOps::MoveFaces(*cylinder, {side}, {0, 0, 2}).ok());
    // Moved sideways, the round side would no longer meet the two ends along their circles as it
    // does now, so the move is refused.
    EXPECT_EQ(ZVModellerSolidOps::MoveFaces(*cylinder, {side}, {2, 0, 0}).outcome().ErrorNumber(),
              ZVModellerOutcome::kWrongShape);
    EXPECT_EQ(ZVModellerSolidOps::MoveFaces(box, {}, {0, 0, 1}).outcome().ErrorNumber(), ZVModellerOutcome::kDegenerate);
}

}  // namespace

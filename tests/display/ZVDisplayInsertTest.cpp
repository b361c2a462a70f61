/*
 * Checks the functions that insert lines, markers, arcs and ellipses into the open segment and
 * answer the key of the new geometry, or 0 when nothing was inserted. Each test inserts a curve
 * and reads back its kind and points. The main concern is curves that collapse to a line under
 * their placement: three points on a line define no arc, so a polyline or a line takes its place
 * without an error reaching the user. The fixture keeps one segment open throughout, since
 * inserting needs one.
 */
#include "display/ZVDisplayInsert.h"

#include "ZVDisplayFixture.h"
#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVOpenSegment.h"

#include <cmath>

namespace {

constexpr float kTol = 1e-5f;

// A placement that lays the XY plane of a curve onto the world XZ plane and then flattens y:
// seen along y, every circle of it is a line.
ZVMatrix EdgeOn()
{
    // Scales y to 0 and leaves x and z alone, so a circle point (cos t, sin t, 0) lands on (cos t,
    // 0, 0), on the x axis.
    const double m[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return ZVMatrix(m);
}

// x(t), y(t), w(t) coefficients (t^2, t, 1) of two rational quadratic pieces: an ellipse of
// half axes a and b about the origin, each piece half of it.
std::array<double, 18> Ellipse(double a, double b)
{
    // Piece 1 at t = 0 has w = 1 and gives (a, 0). At t = 0.5, x is -a + a = 0, y is -b/2 + b =
    // b/2 and w is 1/2, so the point is (0, b). At t = 1 it is (-a, 0).
    return {0, -2 * a, a, -2 * b, 2 * b, 0, 2, -2, 1,  // (a, 0) through (0, b) to (-a, 0)
            0, 2 * a, -a, 2 * b, -2 * b, 0, 2, -2, 1};  // back through (0, -b)
}

}  // namespace

class ZVDisplayInsertTest : public ZVDisplayFixture {
protected:
    void SetUp() override
    {
        ZVDisplayFixture::SetUp();
        ZVGraphicsErrorHandler::RouteToHost(db());
        seg = std::make_unique<ZVOpenSegment>("/geometry");
    }
    void TearDown() override
    {
        // Closes the segment while its database is still there; as a member it would otherwise
        // outlive the reset in the base TearDown.
        seg.reset();
        ZVDisplayFixture::TearDown();
    }
    const ZVGGeometry& Geo(long key) { return *db().Geometry(key); }

    std::unique_ptr<ZVOpenSegment> seg;
};

TEST_F(ZVDisplayInsertTest, LinesAndMarkersNarrowProgramPoints)
{
    const long line = HC_KInsert_Line(ZVCoord(1, 2, 3), ZVCoord(4, 5, 6.25));
    ASSERT_NE(line, 0);
    // The values have exact float forms, so narrowing them from double allows an exact comparison.
    EXPECT_EQ(Geo(line).points, (std::vector<ZVGPoint>{{1, 2, 3}, {4, 5, 6.25f}}));
    const long marker = HC_KInsert_Marker(ZVCoord(0.5, 0, -1));
    EXPECT_EQ(Geo(marker).kind, zvg::GeomKind::Marker);
    EXPECT_EQ(HC_KInsert_Line(ZVCoord(std::nan(""), 0, 0), ZVCoord(1, 1, 1)), 0);
}

TEST_F(ZVDisplayInsertTest, SweepsOfNoneOrAFullTurnInsertTheFullCircle)
{
    // A sweep a rounding error away from zero or a full turn, on either side, counts as the full
    // circle. The start angle 0.5 then has no effect: the points are the centre (1, 1), the centre
    // plus the radius 2 in x, and the same in y.
    const double sweeps[] = {0.0, ZVMath::PI2_0, 1e-12, -1e-12, ZVMath::PI2_0 - 1e-9, ZVMath::PI2_0 + 1e-9};
    for (double sweep : sweeps) {
        SCOPED_TRACE(sweep);
        const long key = HC_KInsert_Arc(ZVCoord(1, 1, 0), 2.0, 0.5, sweep);
        ASSERT_NE(key, 0);
        const ZVGGeometry& g = Geo(key);
        EXPECT_EQ(g.kind, zvg::GeomKind::EllipticalArc);
        EXPECT_EQ(g.start, 0.0f);
        EXPECT_EQ(g.end, 1.0f);
        EXPECT_EQ(g.points[0], (ZVGPoint{1, 1, 0}));
        EXPECT_EQ(g.points[1], (ZVGPoint{3, 1, 0}));
        EXPECT_EQ(g.points[2], (ZVGPoint{1, 3, 0}));
    }
    // A short but real sweep of 0.1 must not be taken for a full circle.
    EXPECT_EQ(Geo(HC_KInsert_Arc(1.0, 0.0, 0.1)).kind, zvg::GeomKind::CircularArc);
}

TEST_F(ZVDisplayInsertTest, ArcGoesThroughStartMiddleAndEndOffTheZeroPlane)
{
    // A quarter turn from angle 0 puts the middle point at 45 degrees, where x is the square root
    // of 0.5.
    const long key = HC_KInsert_Arc(1.0, 0.0, ZVMath::PI0_5);
    const ZVGGeometry& g = Geo(key);
    ASSERT_EQ(g.kind, zvg::GeomKind::CircularArc);
    EXPECT_NEAR(g.points[0].x, 1.0f, kTol);
    EXPECT_NEAR(g.points[1].x, std::sqrt(0.5f), kTol);
    EXPECT_NEAR(g.points[2].y, 1.0f, kTol);
    // Points in the zero plane get a z of 1e-30 instead of 0, while the arc at z = 2 below keeps
    // exactly 2.
    for (const ZVGPoint& p : g.points) EXPECT_EQ(p.z, 1e-30f);
    // Off the plane the points keep their z.
    EXPECT_EQ(Geo(HC_KInsert_Arc(ZVCoord(0, 0, 2), 1.0, 0.0, 1.0)).points[1].z, 2.0f);
}

TEST_F(ZVDisplayInsertTest, CurvesSeenEdgeOnBecomePolylinesOrLines)
{
    struct Case {
        const char* what;
        double sweep;  // 0: the full circle
        zvg::GeomKind kind;
        size_t points;
    };
    const Case cases[] = {
        {"full circle", 0.0, zvg::GeomKind::Polyline, 4},
        {"arc over 3/2 pi", 1.75 * ZVMath::PI, zvg::GeomKind::Polyline, 4},
        {"arc of 3/4 pi", 0.75 * ZVMath::PI, zvg::GeomKind::Polyline, 3},
        {"arc of pi/4", 0.25 * ZVMath::PI, zvg::GeomKind::Line, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The zero in the table selects the full circle function; it is a literal, so the exact
        // comparison holds.
        const long key = c.sweep == 0.0 ? HC_KInsert_Full_Arc(EdgeOn(), 1.0) : HC_KInsert_Arc(EdgeOn(), 1.0, 0.0, c.sweep);
        ASSERT_NE(key, 0);
        EXPECT_EQ(Geo(key).kind, c.kind);
        EXPECT_EQ(Geo(key).points.size(), c.points);
        for (const ZVGPoint& p : Geo(key).points) EXPECT_EQ(p.y, 0.0f);
        // The fallback has to clear up after itself: a flag left standing would look like a new
        // failure to the next reader, and no message box may have been shown.
        EXPECT_FALSE(ZVGraphicsErrorHandler::s_bColinearPoints);
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVDisplayInsertTest, FallbackWorksWithoutTheProgramsErrorHandler)
{
    // With no handler installed nothing in the program's own handler can raise the flag, so the
    // fallback has to notice the refused arc without it.
    db().SetErrorHandler(nullptr);
    EXPECT_EQ(Geo(HC_KInsert_Full_Arc(EdgeOn(), 1.0)).kind, zvg::GeomKind::Polyline);
}

TEST_F(ZVDisplayInsertTest, FullEllipseUsesCentreStartAndMiddleOfTheFirstPiece)
{
    const std::array<double, 18> conic = Ellipse(2.0, 1.0);
    const ZVGGeometry& g = Geo(HC_KInsert_Ellipse(ZVMatrix(), conic.data()));
    ASSERT_EQ(g.kind, zvg::GeomKind::EllipticalArc);
    EXPECT_NEAR(g.points[0].x, 0.0f, kTol);  // centre
    EXPECT_NEAR(g.points[1].x, 2.0f, kTol);  // start of piece 1
    EXPECT_NEAR(g.points[2].x, 0.0f, kTol);  // its middle: the end of the minor axis
    EXPECT_NEAR(g.points[2].y, 1.0f, kTol);

    const ZVGGeometry& flat = Geo(HC_KInsert_Ellipse(EdgeOn(), conic.data()));
    EXPECT_EQ(flat.kind, zvg::GeomKind::Polyline);
    ASSERT_EQ(flat.points.size(), 4u);
    // The polyline takes its third point from the start of the second piece, the far end (-2, 0)
    // of the major axis.
    EXPECT_NEAR(flat.points[2].x, -2.0f, kTol);  // start of piece 2
}

TEST_F(ZVDisplayInsertTest, EllipticalArcTakesParametersAsFractionsOfATurn)
{
    const std::array<double, 18> conic = Ellipse(2.0, 1.0);
    const ZVGGeometry& arc = Geo(HC_KInsert_Ellipse(ZVMatrix(), 0.0, ZVMath::PI, conic.data()));
    EXPECT_EQ(arc.kind, zvg::GeomKind::EllipticalArc);
    // The parameter range runs to a full turn of 2 pi, so an end at pi is stored as 0.5.
    EXPECT_NEAR(arc.end, 0.5f, kTol);
    // An arc whose start and end agree is inserted as a whole ellipse.
    EXPECT_EQ(Geo(HC_KInsert_Ellipse(ZVMatrix(), 1.0, 1.0, conic.data())).kind, zvg::GeomKind::Ellipse);
}

TEST_F(ZVDisplayInsertTest, DegenerateInputInsertsNothing)
{
    std::array<double, 18> zeroWeight = Ellipse(2.0, 1.0);
    // Element 8 is the constant term of w in piece 1, the weight at t = 0. At zero the start point
    // would need a division by zero.
    zeroWeight[8] = 0.0;
    EXPECT_EQ(HC_KInsert_Ellipse(ZVMatrix(), zeroWeight.data()), 0);
    EXPECT_EQ(HC_KInsert_Ellipse(ZVMatrix(), 0.0, 1.0, zeroWeight.data()), 0);
    EXPECT_EQ(HC_KInsert_Ellipse(ZVMatrix(), nullptr), 0);
    EXPECT_EQ(HC_KInsert_Arc(std::nan(""), 0.0, 1.0), 0);
    // A zero radius is refused as colinear and shows as a polyline of one repeated point.
    const long zero = HC_KInsert_Full_Arc(0.0);
    ASSERT_NE(zero, 0);
    EXPECT_EQ(Geo(zero).kind, zvg::GeomKind::Polyline);
    {
        // The fixture's segment has to be closed first, or the circle would simply go into it.
        seg.reset();
        EXPECT_EQ(HC_KInsert_Full_Arc(1.0), 0);  // nothing open
        seg = std::make_unique<ZVOpenSegment>("/geometry");
    }
}

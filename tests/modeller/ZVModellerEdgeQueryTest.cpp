#include "modeller/geometry/ZVModellerEdgeQuery.h"

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <numbers>

#include "core/ZVModellerTolerance.h"
#include "ZVModellerTestSupport.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {
using Query = ZVModellerEdgeQuery;

}  // namespace

// An edge taken the other way keeps its curve; its range is the curve's negated, so that the curve
// evaluated at the negated ends gives the reversed edge's start (at -lo) and end (at -hi).
TEST(ZVModellerEdgeQuery, ReversedEdgeNegatesItsRangeAndStartsAtTheCurvesEnd) {
    const ZVCoord a(1, 0, 0), b(3, 4, 0);
    const ZVModellerShape line = *ZVModellerEdgeMaker::Line(a, b);
    const ZVModellerShape arc =
        *ZVModellerEdgeMaker::Ellipse({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5, 0.25, 2.0);
    ZVModellerSpline cubic;
    cubic.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    cubic.controls = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 0, 1, 1}};
    const ZVModellerShape spline = *ZVModellerEdgeMaker::Spline(cubic);

    for (const ZVModellerShape& forward : {line, arc, spline}) {
        const ZVModellerShape reversed = forward.Reversed();
        EXPECT_FALSE(Query::IsReversed(forward));
        ASSERT_TRUE(Query::IsReversed(reversed));
        EXPECT_EQ(Query::GetCurveKind(reversed), Query::GetCurveKind(forward));
        const Query::Range f = *Query::ParamRange(forward), r = *Query::ParamRange(reversed);
        EXPECT_EQ(r.lo, -f.hi);
        EXPECT_EQ(r.hi, -f.lo);
        ExpectNear(*Query::StartPoint(reversed), *Query::EndPoint(forward), Resabs());
        ExpectNear(*Query::EndPoint(reversed), *Query::StartPoint(forward), Resabs());
        ExpectNear(*Query::CurvePoint(reversed, -r.lo), *Query::StartPoint(reversed), Resabs());
        ExpectNear(*Query::CurvePoint(reversed, -r.hi), *Query::EndPoint(reversed), Resabs());
    }
}

// A reversed elliptical edge is its ellipse with the normal negated, run counter-clockwise about that
// normal over the edge's range: the rule that gives an arc or ellipse entity the edge's own points.
TEST(ZVModellerEdgeQuery, ReversedEllipseRunsAboutTheNegatedNormalOverItsRange) {
    struct Case {
        const char* what;
        double ratio, start, end;
    };
    for (const Case& c : {Case{"circular arc", 1.0, 0.3, 2.2}, Case{"elliptical arc", 0.4, 5.0, 1.0}}) {
        SCOPED_TRACE(c.what);
        const ZVModellerShape reversed =
            ZVModellerEdgeMaker::Ellipse({1, 2, 3}, {0, 1, 1}, {3, 0, 0}, c.ratio, c.start, c.end)
                ->Reversed();
        const Query::Ellipse e = *Query::EllipseData(reversed);
        const ZVCoord flipped = e.normal * -1.0;
        const Query::Range range = *Query::ParamRange(reversed);
        auto along = [&](double s) {
            return e.centre + e.majorAxis * std::cos(s) +
                   flipped.Cross(e.majorAxis) * (e.ratio * std::sin(s));
        };
        ExpectNear(along(range.lo), *Query::StartPoint(reversed), Resabs());
        ExpectNear(along(range.hi), *Query::EndPoint(reversed), Resabs());
        for (double f : {0.25, 0.5, 0.75}) {
            const double s = range.lo + (range.hi - range.lo) * f;
            ExpectNear(along(s), *Query::CurvePoint(reversed, -s), Resabs());
        }
    }
}

// An edge placed by a location (as a swept or moved body's edges are) answers its conic and its
// spline's poles in the edge's own coordinates, and OwnerTransform carries them where the edge is:
// together they give the edge's world points.
TEST(ZVModellerEdgeQuery, AnEdgePlacedByALocationAnswersInItsOwnCoordinates) {
    gp_Trsf move;
    move.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), std::numbers::pi / 2);
    move.SetTranslationPart(gp_Vec(100, 20, 5));
    const auto placed = [&](const ZVModellerShape& edge) {
        return ZVModellerShapeAccess::Wrap(ZVModellerShapeAccess::Shape(edge).Moved(TopLoc_Location(move)));
    };
    const auto world = [](const ZVModellerShape& edge, ZVCoord p) {
        ZVModellerTransform::OwnerTransform(edge).Multiply(p);
        return p;
    };
    const ZVModellerShape circle =
        placed(*ZVModellerEdgeMaker::Ellipse({1, 0, 0}, {0, 0, 1}, {4, 0, 0}, 1.0, 0, 0));
    const Query::Ellipse e = *Query::EllipseData(circle);
    ExpectNear(e.centre, ZVCoord(1, 0, 0), Resabs());
    ExpectNear(e.majorAxis, ZVCoord(4, 0, 0), Resabs());
    ExpectNear(world(circle, e.centre), ZVCoord(100, 21, 5), Resabs());
    ExpectNear(world(circle, e.centre + e.majorAxis), *Query::StartPoint(circle), Resabs());

    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(0, 0, 0), poles(2) = gp_Pnt(1, 2, 0), poles(3) = gp_Pnt(3, 2, 0),
    poles(4) = gp_Pnt(4, 0, 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 4, mults(2) = 4;
    const ZVModellerShape spline = placed(ZVModellerShapeAccess::Wrap(
        BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, mults, 3)).Edge()));
    const ZVModellerSpline s = *Query::SplineData(spline);
    ASSERT_EQ(s.controls.size(), 4u);
    const ZVCoor4D& last = s.controls.back();
    ExpectNear(world(spline, ZVCoord(last.x(), last.y(), last.z())), *Query::EndPoint(spline), Resabs());
}

TEST(ZVModellerEdgeQuery, ShapesThatAreNotEdgesAnswerNothing) {
    const ZVModellerShape wire = *ZVModellerWires::Make({{0, 0, 0}, {1, 0, 0}});
    for (const ZVModellerShape& shape : {ZVModellerShape(), wire}) {
        EXPECT_EQ(Query::GetCurveKind(shape), Query::CurveKind::kNone);
        EXPECT_FALSE(Query::IsReversed(shape));
        EXPECT_FALSE(Query::ParamRange(shape));
        EXPECT_FALSE(Query::CurvePoint(shape, 0.0));
        EXPECT_FALSE(Query::StartPoint(shape));
        EXPECT_FALSE(Query::EllipseData(shape));
        EXPECT_FALSE(Query::SplineData(shape));
    }
    // An edge of the wrong kind has no data of the other kinds.
    const ZVModellerShape line = *ZVModellerEdgeMaker::Line({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(Query::EllipseData(line));
    EXPECT_FALSE(Query::SplineData(line));
    EXPECT_FALSE(Query::CurvePoint(line, std::nan("")));
}

// Edges of solids often use only part of their curve: the data read back describes that part alone,
// over 0..1.
TEST(ZVModellerEdgeQuery, SplineDataOfAPartlyUsedCurveIsThatPartOverZeroToOne) {
    TColgp_Array1OfPnt poles(1, 5);
    const double xyz[5][3] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 1}, {4, 1, 0}};
    for (int i = 0; i < 5; ++i) poles(i + 1) = gp_Pnt(xyz[i][0], xyz[i][1], xyz[i][2]);
    TColStd_Array1OfReal knots(1, 3);
    knots(1) = 0.0;
    knots(2) = 2.0;
    knots(3) = 5.0;
    TColStd_Array1OfInteger mults(1, 3);
    mults(1) = 4;
    mults(2) = 1;
    mults(3) = 4;
    Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, knots, mults, 3);
    const ZVModellerShape edge = ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeEdge(curve, 1.0, 4.0).Edge());

    const std::optional<ZVModellerSpline> part = Query::SplineData(edge);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->knots.front(), 0.0);
    EXPECT_EQ(part->knots.back(), 1.0);
    for (int i = 0; i <= 10; ++i) {
        const double s = i / 10.0;
        ExpectNear(DeBoor(*part, s), ZVGeomConvert::ToCoord(curve->Value(1.0 + 3.0 * s)), Resabs());
    }
}

#include "ZVModellerTestSupport.h"
#include "modeller/geometry/ZVModellerTransform.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"

namespace {
using Query = ZVModellerEdgeQuery;
ZVCoord Mapped(ZVCoord p, const ZVMatrix& m) {
    m.Multiply(p);
    return p;
}
}  // namespace

// A local edge moved by a net matrix lands where the matrix puts its points, for rigid moves, uniform
// scales and mirrors alike (a mirrored circle stays a circle).
TEST(ZVModellerTransform, MovedEdgeLandsWhereTheMatrixPutsItsPoints) {
    ZVMatrix rigid, scaled, mirrored;
    rigid.Rotate(0.3, -1.1, 2.0);
    rigid.Translate(7, 8, 9);
    scaled.Rotate(0.0, 0.0, 0.5);
    scaled.SetScale(2.0);
    scaled.Translate(1, 0, 0);
    const double mirror[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    mirrored = mirror;
    struct Case {
        const char* what;
        const ZVMatrix& m;
    };
    for (const Case& c : {Case{"rigid", rigid}, Case{"scaled", scaled}, Case{"mirrored", mirrored}}) {
        SCOPED_TRACE(c.what);
        ZVModellerShape arc = *ZVModellerEdgeMaker::Ellipse({1, 1, 0}, {0, 0, 1}, {2, 0, 0}, 1.0, 0.0, 2.0);
        const ZVModellerShape local = arc;
        const ZVModellerOutcome moved = ZVModellerTransform::Apply(arc, c.m);
        ASSERT_TRUE(moved.ok()) << moved.ReportText();
        EXPECT_TRUE(Query::IsEllipse(arc));
        EXPECT_EQ(Query::EllipseData(arc)->ratio, 1.0);
        ExpectNear(*Query::StartPoint(arc), Mapped(*Query::StartPoint(local), c.m), 1e-9);
        ExpectNear(*Query::EndPoint(arc), Mapped(*Query::EndPoint(local), c.m), 1e-9);
        // Curve data stays in the edge's own coordinates; the owner transform places it.
        const ZVMatrix owner = ZVModellerTransform::OwnerTransform(arc);
        const Query::Range range = *Query::ParamRange(arc);
        const double mid = 0.5 * (range.lo + range.hi);
        const double curveMid = Query::IsReversed(arc) ? -mid : mid;
        ExpectNear(Mapped(*Query::CurvePoint(arc, curveMid), owner),
                   Mapped(*Query::CurvePoint(local, 1.0), c.m), 1e-9);
    }
}

TEST(ZVModellerTransform, RefusedMatrixLeavesTheShapeUntransformed) {
    ZVModellerShape line = *ZVModellerEdgeMaker::Line({0, 0, 0}, {1, 0, 0});
    const ZVModellerShape before = line;
    double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    values[13] = std::numeric_limits<double>::quiet_NaN();
    ZVMatrix bad;
    bad = static_cast<const double*>(values);
    const ZVModellerOutcome outcome = ZVModellerTransform::Apply(line, bad);
    EXPECT_EQ(outcome.ErrorNumber(), ZVModellerOutcome::kBadTransform);
    EXPECT_EQ(outcome.Operation(), "api_apply_transf");
    EXPECT_TRUE(line.IsSame(before));

    ZVModellerShape none;
    EXPECT_EQ(ZVModellerTransform::Apply(none, ZVMatrix()).ErrorNumber(), ZVModellerOutcome::kWrongShape);
    EXPECT_TRUE(ZVModellerTransform::OwnerTransform(none).IsIdentity());
}

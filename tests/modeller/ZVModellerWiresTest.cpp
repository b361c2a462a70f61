#include "modeller/geometry/ZVModellerWires.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "modeller/geometry/ZVModellerEdgeMaker.h"

TEST(ZVModellerWires, OnePointMakesAPointBodyAndMoreMakeAPolyline) {
    const ZVModellerResult<ZVModellerShape> point = ZVModellerWires::Make({{1, 2, 3}});
    ASSERT_TRUE(point.ok()) << point.outcome().ReportText();
    EXPECT_TRUE(point->IsBody());
    EXPECT_EQ(point->GetKind(), ZVModellerShape::Kind::kVertex);

    const ZVModellerResult<ZVModellerShape> polyline =
        ZVModellerWires::Make({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_TRUE(polyline.ok()) << polyline.outcome().ReportText();
    EXPECT_TRUE(polyline->IsBody());
    EXPECT_EQ(polyline->GetKind(), ZVModellerShape::Kind::kWire);
}

TEST(ZVModellerWires, PointlessOrUnfinishedInputIsRefusedByName) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<ZVCoord> points;
        int error;
    };
    const Case cases[] = {
        {"no points", {}, ZVModellerOutcome::kDegenerate},
        {"all one point", {{1, 1, 1}, {1, 1, 1}}, ZVModellerOutcome::kDegenerate},
        {"NaN", {{0, 0, 0}, {nan, 0, 0}}, ZVModellerOutcome::kNotFinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVModellerResult<ZVModellerShape> wire = ZVModellerWires::Make(c.points);
        EXPECT_EQ(wire.outcome().ErrorNumber(), c.error);
        EXPECT_EQ(wire.outcome().Operation(), "api_make_wire");
        EXPECT_TRUE(wire->IsNull());
    }
}

TEST(ZVModellerWires, EachEdgeBecomesOneWireAppendedInOrder) {
    const ZVModellerShape a = *ZVModellerEdgeMaker::Line({0, 0, 0}, {1, 0, 0});
    const ZVModellerShape b = *ZVModellerEdgeMaker::Ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, 0.0);
    const ZVModellerShape notAnEdge = *ZVModellerWires::Make({{5, 5, 5}});
    std::vector<ZVModellerShape> wires = {notAnEdge};
    const ZVModellerOutcome outcome = ZVModellerWires::FromEdges({a, notAnEdge, b}, wires);
    ASSERT_TRUE(outcome.ok()) << outcome.ReportText();
    ASSERT_EQ(wires.size(), 3u);
    EXPECT_TRUE(wires[0].IsSame(notAnEdge));
    EXPECT_EQ(wires[1].GetKind(), ZVModellerShape::Kind::kWire);
    EXPECT_EQ(wires[2].GetKind(), ZVModellerShape::Kind::kWire);
}

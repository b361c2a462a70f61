/*
 * Checks that copying a shape yields a separate one with the same geometry and orientation, and
 * that a null shape answers every query quietly but refuses a copy, with an error code and the
 * name of the operation.
 */
#include "modeller/ZVModellerShape.h"

#include <gtest/gtest.h>

#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"

TEST(ZVModellerShape, CopyIsAnEqualEdgeThatSharesNothing) {
    const ZVModellerShape edge = *ZVModellerEdgeMaker::Line({0, 0, 0}, {2, 0, 0});
    const ZVModellerResult<ZVModellerShape> copy = edge.Copy();
    ASSERT_TRUE(copy.ok()) << copy.outcome().ReportText();
    EXPECT_TRUE(copy->IsEdge());
    EXPECT_FALSE(copy->IsSame(edge));
    EXPECT_EQ(*ZVModellerEdgeQuery::EndPoint(*copy), *ZVModellerEdgeQuery::EndPoint(edge));
    // The edge is reversed before it is copied, so this fails if a copy falls back to the forward
    // direction.
    EXPECT_TRUE(ZVModellerEdgeQuery::IsReversed(*edge.Reversed().Copy()));
}

TEST(ZVModellerShape, NullShapeIsNoBodyAndNoEdgeAndCannotBeCopied) {
    const ZVModellerShape none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(none.IsEdge());
    EXPECT_FALSE(none.IsBody());
    EXPECT_TRUE(none.Reversed().IsNull());
    const ZVModellerResult<ZVModellerShape> copy = none.Copy();
    EXPECT_EQ(copy.outcome().ErrorNumber(), ZVModellerOutcome::kWrongShape);
    EXPECT_EQ(copy.outcome().Operation(), "copy_single_entity");
}

/*
 * Checks named attributes attached to modeller shapes, in a table that the tests reach through
 * static calls. An attribute is found through the kernel shape beneath a ZVModellerShape, so
 * copies and reversed values lead to the same texts, while a separately built edge has its own.
 * The first two tests cover texts and links on single edges; the last counts table entries as the
 * shapes' holders go away.
 */
#include "modeller/bodies/ZVModellerAttributes.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ZVMatrix.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/geometry/ZVModellerWires.h"

namespace {

// Each call builds a new kernel shape, even for a length used before; the tests rely on this to
// have edges that are equal in geometry but distinct as keys.
ZVModellerShape Edge(double length = 1.0) {
    auto made = ZVModellerEdgeMaker::Line({0, 0, 0}, {length, 0, 0});
    EXPECT_TRUE(made.ok());
    return std::move(made).value();
}

TEST(ZVModellerAttributes, TextsBelongToTheKernelShapeNotToTheValue) {
    const ZVModellerShape edge = Edge();
    const ZVModellerShape other = Edge();
    ZVModellerAttributes::SetString(edge, "ZVAttr", "Color=1, Style=1, Width=1, Pen=2");
    ZVModellerAttributes::SetString(edge, "ZVAttrMod", "Color=255, Style=255, Width=255, Pen=255");
    ZVModellerAttributes::SetString(edge, "ZVAttr", "Color=5, Style=2, Width=3, Pen=4");  // replaces

    const ZVModellerShape copy = edge;
    EXPECT_EQ(ZVModellerAttributes::FindString(copy, "ZVAttr"), "Color=5, Style=2, Width=3, Pen=4");
    EXPECT_EQ(ZVModellerAttributes::FindString(edge.Reversed(), "ZVAttrMod"),
              "Color=255, Style=255, Width=255, Pen=255");
    // A shape with equal geometry but made apart, and names that differ, are not confused.
    EXPECT_FALSE(ZVModellerAttributes::FindString(other, "ZVAttr"));
    // Names are matched with regard to case.
    EXPECT_FALSE(ZVModellerAttributes::FindString(edge, "zvattr"));
    EXPECT_FALSE(ZVModellerAttributes::FindString(ZVModellerShape(), "ZVAttr"));

    // A rigid move keeps the kernel shape; a scale rebuilds it and carries the attributes over.
    ZVModellerShape moved = edge;
    ZVMatrix shift;
    shift.Translate(0, 3, 0);
    ASSERT_TRUE(ZVModellerTransform::Apply(moved, shift).ok());
    EXPECT_EQ(ZVModellerAttributes::FindString(moved, "ZVAttr"), "Color=5, Style=2, Width=3, Pen=4");
    ZVModellerShape scaled = edge;
    ZVMatrix twice;
    twice.SetScale(2.0);
    ASSERT_TRUE(ZVModellerTransform::Apply(scaled, twice).ok());
    // Without this check the lookup below could succeed merely because both values still shared
    // one kernel shape, and would not show that the text was carried over.
    ASSERT_FALSE(scaled.IsSame(edge));
    EXPECT_EQ(ZVModellerAttributes::FindString(scaled, "ZVAttrMod"), "Color=255, Style=255, Width=255, Pen=255");

    // The result tells whether there was something to remove, so a second call gives false; the
    // other name on the same shape stays.
    EXPECT_TRUE(ZVModellerAttributes::Remove(edge, "ZVAttrMod"));
    EXPECT_FALSE(ZVModellerAttributes::Remove(edge, "ZVAttrMod"));
    EXPECT_FALSE(ZVModellerAttributes::FindString(edge, "ZVAttrMod"));
    EXPECT_TRUE(ZVModellerAttributes::FindString(edge, "ZVAttr"));
}

TEST(ZVModellerAttributes, LinksNeedAnAtomInAStore) {
    const ZVModellerShape edge = Edge();
    EXPECT_FALSE(ZVModellerAttributes::SetAtom(edge, "ZVLIVEREF", nullptr));
    EXPECT_FALSE(ZVModellerAttributes::SetAtom(ZVModellerShape(), "ZVLIVEREF", nullptr));
    EXPECT_EQ(ZVModellerAttributes::FindAtom(edge, "ZVLIVEREF"), nullptr);
    // A text is not a link, nor a link a text.
    ZVModellerAttributes::SetString(edge, "ZVLIVEREF", "0x1234");
    EXPECT_EQ(ZVModellerAttributes::FindAtom(edge, "ZVLIVEREF"), nullptr);
}

TEST(ZVModellerAttributes, TheTableLetsGoOfShapesNoOneHolds) {
    // Shapes from elsewhere may already be in the table, so the counts below are taken relative to
    // this one.
    const std::size_t before = ZVModellerAttributes::ShapeCount();
    ZVModellerShape kept = Edge(2.0);
    std::vector<ZVModellerShape> wires;
    {
        std::vector<ZVModellerShape> edges;
        for (int i = 0; i < 300; ++i) {
            // Lengths run from 1 to 300; the second equals that of kept, yet both count as
            // separate shapes.
            edges.push_back(Edge(1.0 + i));
            ZVModellerAttributes::SetString(edges.back(), "ZVAttr", "Color=1, Style=1, Width=1, Pen=1");
        }
        ZVModellerAttributes::SetString(kept, "ZVAttr", "Color=7, Style=1, Width=1, Pen=1");
        // A wire body made from an edge holds that edge's kernel shape, so the edge stays traceable.
        ASSERT_TRUE(ZVModellerWires::FromEdges({edges[0]}, wires).ok());
        // 300 edges plus kept; the wire adds no entry of its own.
        EXPECT_EQ(ZVModellerAttributes::ShapeCount(), before + 301);
    }
    // The vector's end released 299 edges; edges[0] lives on in the wire, and kept is still held
    // here.
    EXPECT_EQ(ZVModellerAttributes::ShapeCount(), before + 2);
    EXPECT_EQ(ZVModellerAttributes::FindString(kept, "ZVAttr"), "Color=7, Style=1, Width=1, Pen=1");
    wires.clear();
    EXPECT_EQ(ZVModellerAttributes::ShapeCount(), before + 1);
}

}  // namespace

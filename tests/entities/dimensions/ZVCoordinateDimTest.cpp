// Coordinate dimensions: the offset lines of each display type, an origin that follows the point
// when it is fixed, the leader's elbow on the point's side, a lost point, and the stored form.
#include "entities/dimensions/ZVCoordinateDim.h"

#include "entities/locations/ZVEndEntLoc.h"
#include "platform/objstore/g_error.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each dimension here measures the end of a line through an end location, so moving or deleting
// the line acts on the dimension by way of that location. The tests change the line or the text
// and then read back the text, the leader or the ghost state.
class ZVCoordinateDimTest : public ZVPartTestFixture {
protected:
    // Units 0 show as IN and units 1 as mm in the texts below, and precision 3 gives the three
    // decimals.
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 3;
        a.units = 0;
        a.dualUnits = 1;
        return a;
    }
    // A dimension of the end of `line` from a fixed origin at the world origin.
    ZVCoordinateDim* Dim(ZVLine* line, double shrink, unsigned char type, ZVLocation* origin = nullptr) {
        auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
        return Add(store().create<ZVCoordinateDim>(nullptr, Attrib(), ZVMatrix(), 0, 1.0, false, shrink, type,
                                                   origin, end, nullptr));
    }
};

TEST_F(ZVCoordinateDimTest, EachDisplayTypeShowsItsLines) {
    ZVLine* line = Line({0, 0, 0}, {100, 50, 0});
    // With a shrink of 0.01 the shrunk lines show 0.99 of the offset: 100 becomes 99 and 50
    // becomes 49.5. The dual lines multiply by 25.4, so 100 gives 2540 and the shrunk 99 gives
    // 2514.6. Types 6 and 9 stack several lines in one text.
    struct Case {
        unsigned char type;
        const char* want;
    } cases[] = {
        {0, "IN(100.000, 50.000)"},
        {1, "INs(99.000, 49.500)"},
        {2, "mm(2540.000, 1270.000)"},
        {6, "IN(100.000, 50.000)\nINs(99.000, 49.500)"},
        {9, "mm(2540.000, 1270.000)\nIN(100.000, 50.000)\nmms(2514.600, 1257.300)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto* origin = store().create<ZVLocation>(ZVCoord(0, 0, 0), nullptr, nullptr);
        ZVCoordinateDim* d = Dim(line, 0.01, c.type, origin);
        EXPECT_EQ(static_cast<std::string>(d->GetText()), c.want);
        // A display type of 10 is out of range: it is ignored and the earlier type stays.
        d->SetDisplayType(10);
        EXPECT_EQ(d->GetDisplayType(), c.type);
    }
}

TEST_F(ZVCoordinateDimTest, AShrinkOfOneShowsZeroOffsetsWithoutASign) {
    ZVLine* line = Line({0, 0, 0}, {-100, 50, 0});
    auto* origin = store().create<ZVLocation>(ZVCoord(0, 0, 0), nullptr, nullptr);
    // A shrink of 1 multiplies the offset by 0, and -100 * 0 is negative zero in floating point,
    // which would print as -0.000.
    ZVCoordinateDim* d = Dim(line, 1.0, 6, origin);
    EXPECT_EQ(static_cast<std::string>(d->GetText()), "IN(-100.000, 50.000)\nINs(0.000, 0.000)");
}

TEST_F(ZVCoordinateDimTest, AFixedOriginMovesWithThePoint) {
    ZVLine* line = Line({0, 0, 0}, {3, 4, 0});
    // No origin location is passed, so the origin is the fixed kind. The point then moves by (7,
    // 6) and the origin with it, which leaves the offset and so the text unchanged.
    ZVCoordinateDim* d = Dim(line, 0, 0);
    const std::string before = d->GetText();
    line->SetEnd(ZVCoord(10, 10, 0));
    EXPECT_EQ(static_cast<std::string>(d->GetText()), before);
    EXPECT_EQ(d->GetDimensionCoord(), ZVCoord(10, 10, 0));
}

TEST_F(ZVCoordinateDimTest, TheElbowLiesOnThePointsSideOfTheText) {
    ZVLine* line = Line({0, 0, 0}, {3, 4, 0});
    ZVCoordinateDim* d = Dim(line, 0, 0);
    // The text placed to the right of the point: the elbow two text heights left of the box.
    d->SetTextPosition(ZVCoord(20, 10, 0));
    d->RefreshLeaders();
    ZVCoord ul, ur, ll, lr;
    d->GetTextBox(ul, ur, ll, lr);
    const ZVLeader& leader = d->GetLeader();
    // This has to stop the test, since the point count is unsigned and subtracting 2 from a
    // smaller one would wrap to a huge index.
    ASSERT_GE(leader.GetNumPoints(), 3u);
    const ZVCoord& elbow = leader.GetPoint(leader.GetNumPoints() - 2);
    EXPECT_NEAR(elbow.x(), ul.x() - 2 * d->GetHeight(), 1e-12);
    EXPECT_NEAR(leader.GetPoint(leader.GetNumPoints() - 1).x(), ul.x(), 1e-12);
}

TEST_F(ZVCoordinateDimTest, ALostPointTakesTheDimensionAlongAndIsStored) {
    ZVLine* line = Line({0, 0, 0}, {3, 4, 0});
    ZVCoordinateDim* d = Dim(line, 0.5, 8);
    doc.NoteState();
    ZVPartDoc copy;
    ASSERT_TRUE(copy.Open(doc.Save(g_encoding::binary)).ok());
    auto* back = ZVCoordinateDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), d->GetText());
    EXPECT_EQ(back->GetOffsetVector(), d->GetOffsetVector());
    EXPECT_EQ(back->GetLeader(), d->GetLeader());
    EXPECT_EQ(back->GetShrink(), 0.5);
    // Only the line is deleted. The dimension has to notice through the end location that depends
    // on it, and one Undo has to bring it back.
    g_forget(line);
    doc.NoteState();
    EXPECT_TRUE(d->is_ghost());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(d->is_ghost());
    // The tests above pass a null origin without trouble, so it is the null end location that
    // makes create throw.
    EXPECT_THROW(store().create<ZVCoordinateDim>(nullptr, Attrib(), ZVMatrix(), 0, 1.0, false, 0.0, 0,
                                                 nullptr, nullptr, nullptr),
                 g_error);
}

}  // namespace

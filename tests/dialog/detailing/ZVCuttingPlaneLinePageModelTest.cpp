// The cutting-plane line page without its controls: the label filter, the samples shown while
// placing, and which positions may be inserted at or removed.
#include "dialog/detailing/sections/ZVCuttingPlaneLinePageModel.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The page works directly on a cutting-plane line, so the tests change the page and read the line.
// For an existing line the page keeps the positions it finds; while placing it fills the line with
// samples for its type.
class CuttingPlaneLinePage : public ZVDetailingFixture {
protected:
    // Builds a line with one position for each use: 0 is an end, 1 a cutting position and 2 an
    // elbow. A position is added before its coordinate is set, as the index must exist. The points
    // zigzag, (0,0,0), (1,1,0), (2,0,0), so neighbours never coincide.
    ZVCuttingPlaneLine* Line(unsigned char type, const std::vector<unsigned char>& uses) {
        auto* line = Add(store().create<ZVCuttingPlaneLine>());
        line->SetType(type);
        for (unsigned k = 0; k < uses.size(); ++k) {
            line->AddPosition(uses[k]);
            line->SetCoord(k, ZVCoord(k, k % 2, 0));
        }
        line->SetLabel("A");
        return line;
    }
};

// A refused text leaves both the label and the modified flag as they were. An allowed small letter
// is stored as a capital, and "abc" is refused as a whole rather than cut to its first letter.
TEST_F(CuttingPlaneLinePage, TheLabelTakesAllowedLettersOnly) {
    ZVCuttingPlaneLine* line = Line(0, {0, 1, 0});
    ZVCuttingPlaneLinePageModel page(*line, true, false);
    EXPECT_FALSE(page.TypeLabel("i")) << "beeps";
    EXPECT_EQ(line->GetLabel(), "A");
    EXPECT_FALSE(page.Modified());
    EXPECT_TRUE(page.TypeLabel("b"));
    EXPECT_EQ(line->GetLabel(), "B");
    EXPECT_FALSE(page.TypeLabel("abc"));
    EXPECT_EQ(line->GetLabel(), "B");
    EXPECT_TRUE(page.Modified());
}

TEST_F(CuttingPlaneLinePage, WhilePlacingTheLineShowsItsTypesSamplesAgainAfterALengthChanges) {
    auto* line = Add(store().create<ZVCuttingPlaneLine>());
    ZVCuttingPlaneLinePageModel page(*line, false, false);
    ASSERT_EQ(line->GetNumPositions(), 3u);
    const ZVCoord sample = line->GetCoord(1);
    // The position is moved away from its sample, so the check after the length change can tell
    // that the samples were really put back.
    line->SetCoord(1, ZVCoord(40, 40, 0));
    EXPECT_TRUE(page.SetArrowHeadLength(0.5));
    EXPECT_EQ(line->GetArrowHeadLength(), 0.5);
    EXPECT_LT((line->GetCoord(1) - sample).Magnitude(), 1e-12) << "the samples again";
    // A length out of range, 1001 or -1, is refused and the 0.5 set before stays.
    EXPECT_FALSE(page.SetArrowHeadLength(1001));
    EXPECT_FALSE(page.SetLeaderLength(-1));
    EXPECT_EQ(line->GetArrowHeadLength(), 0.5);
    // The number of samples depends on type and form: 3 at first, 5 for the alternative form, and
    // 6 once type 2 is chosen with that form still on.
    page.SetAlternative(true);
    EXPECT_EQ(line->GetNumPositions(), 5u);
    page.SetType(2);
    EXPECT_EQ(line->GetNumPositions(), 6u);
}

// Inserting needs a cutting position. Removing also needs more positions than the type's minimum,
// 3 for type 0 and 4 for type 2, so a type 2 line with 5 may lose one.
TEST_F(CuttingPlaneLinePage, OnlyACuttingPositionTakesInsertAndRemoveAboveTheTypesMinimum) {
    struct Case {
        unsigned char type;
        std::vector<unsigned char> uses;
        std::ptrdiff_t row;
        bool insert, remove;
    };
    const Case cases[] = {
        {0, {0, 1, 0}, 0, false, false},        // an end
        {0, {0, 1, 0}, 1, true, false},         // the minimum of 3
        {2, {0, 1, 1, 0}, 1, true, false},      // type 2 keeps 4
        {2, {0, 1, 1, 1, 0}, 2, true, true},    // with 5 it can lose one
        {0, {0, 1, 2, 1, 0}, 2, false, false},  // an elbow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " row " << c.row);
        ZVCuttingPlaneLine* line = Line(c.type, c.uses);
        ZVCuttingPlaneLinePageModel page(*line, true, false);
        page.Select(c.row);
        EXPECT_EQ(page.CanInsert(), c.insert);
        EXPECT_EQ(page.CanRemove(), c.remove);
        // Remove comes last because it changes the line the two questions above are about. Its
        // answer must agree with CanRemove.
        EXPECT_EQ(page.Remove(), c.remove);
    }
    ZVCuttingPlaneLine* line = Line(0, {0, 1, 0});
    ZVCuttingPlaneLinePageModel page(*line, true, false);
    // Row -1 stands for no selection, which also switches off the choice of a type.
    page.Select(-1);
    EXPECT_FALSE(page.CanInsert());
    EXPECT_FALSE(page.TypeEnabled());
}

}  // namespace

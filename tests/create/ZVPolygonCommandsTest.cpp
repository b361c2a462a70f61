// The polygon and rectangle commands, played by input scripts in the small input part: the
// vertices and sides they build, their refusals, and their recordings replayed into a fresh part.
#include "create/geometry/ZVPolygonCommands.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPolygonTol = 1e-9;

class PolygonCommands : public ZVCreateFixture {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
    // The starts of the lines built from index `from`.
    std::vector<ZVCoord> LineStarts(std::size_t from) {
        std::vector<ZVCoord> out;
        const std::vector<ZVEntity*> built = Built();
        for (std::size_t i = from; i < built.size(); ++i)
            if (const auto* l = dynamic_cast<const ZVLine*>(built[i])) out.push_back(l->GetWorldStart());
        return out;
    }
    std::size_t Count() const { return Built().size(); }
};

}  // namespace

// Six sides, option 1, size 0.5 about the origin: the first vertex at 300 degrees, the last side
// closing on it; the text replays to the same lines.
TEST_F(PolygonCommands, RegularPolygonOfLinesReplays) {
    StartRecording();
    Run("command 41004\ntype 0 6\naccept\ntype 0 0\naccept\nmenu 1\ntype 0 0.5\naccept\nclick active 0 0 0\n"
        "escape\n");
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 6u);
    auto* first = dynamic_cast<ZVLine*>(built[0]);
    auto* last = dynamic_cast<ZVLine*>(built[5]);
    ASSERT_TRUE(first && last);
    EXPECT_LT((first->GetWorldStart() - ZVCoord(0.25, -std::sqrt(3.0) / 4, 0)).Magnitude(), kPolygonTol);
    EXPECT_LT((last->GetWorldEnd() - first->GetWorldStart()).Magnitude(), 1e-12);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(Recorded());
    ExpectSame(Built(), LevelEntities(*fresh));
    EXPECT_EQ(UndoSteps(*fresh), 1);
}

// The size options: to a vertex, to the middle of a side, the side length; 2 sides refused.
TEST_F(PolygonCommands, SizeOptionsGiveTheVertexDistance) {
    struct Case {
        const char* what;
        const char* script;
        double vertexDistance;
    };
    const Case cases[] = {
        {"to the middle of a side", "type 0 4\naccept\ntype 0 0\naccept\nmenu 2\ntype 0 1\naccept\n",
         std::sqrt(2.0)},
        {"the side length", "type 0 4\naccept\ntype 0 0\naccept\nmenu 3\ntype 0 1\naccept\n", std::sqrt(0.5)},
        {"2 sides refused, then 5",
         "type 0 2\naccept\ntype 0 5\naccept\ntype 0 0\naccept\nmenu 1\ntype 0 2\naccept\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        const std::size_t had = Count();
        Run(std::string("command 41004\n") + c.script + "click active -6 -6 0\nescape\n");
        const std::vector<ZVCoord> starts = LineStarts(had);
        ASSERT_FALSE(starts.empty());
        for (const ZVCoord& p : starts)
            EXPECT_NEAR((p - ZVCoord(-6, -6, 0)).Magnitude(), c.vertexDistance, kPolygonTol);
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVPolygonCommands::kTooFewSides)});
}

// The polygon polyline of 7 sides: its replayed text (real division of the angles) gives the same
// vertices.
TEST_F(PolygonCommands, PolygonPolylineOfSevenSidesReplaysToTheSameVertices) {
    StartRecording();
    Run("command 41091\ntype 0 7\naccept\ntype 0 10\naccept\nmenu 1\ntype 0 1.5\naccept\nmenu 1\n"
        "click active 1 -2 0\nescape\n");
    ASSERT_EQ(Built().size(), 1u);
    auto* poly = dynamic_cast<ZVPolyline*>(Built()[0]);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->SegmentCount(), 7);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(Recorded());
    ExpectSame(Built(), LevelEntities(*fresh));
}

// Rectangles by two corners: rounded corners, the radius refused when too large, the top and
// bottom left out when the radius is half the width, the same y refused; the texts replay.
TEST_F(PolygonCommands, RectanglesByTwoCorners) {
    StartRecording();
    Run("command 41074\nclick active 1 1 0\nclick active 4 3 0\nclick active 1 1 0\nclick active 5 1 "
        "0\nescape\n"
        "command 41075\ntype 0 0.6\naccept\nclick active -6 -6 0\nclick active -5 -4 0\nbackup\nbackup\n"
        "type 0 0.5\naccept\nclick active -6 -6 0\nclick active -5 -4 0\nescape\n"
        "command 41076\nclick active 2 -5 0\nclick active 6 -5 0\nclick active 6 -3 0\nescape\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{Text(ZVPolygonCommands::kHeightTooSmall),
                                                    Text(ZVPolygonCommands::kRadiusTooLarge),
                                                    Text(ZVPolygonCommands::kCornersTooClose)}));
    const std::vector<ZVEntity*> built = Built();
    // Four lines; two vertical lines and four arcs; one polyline.
    ASSERT_EQ(built.size(), 4u + 6u + 1u);
    auto* left = dynamic_cast<ZVLine*>(built[4]);
    ASSERT_TRUE(left) << "the rounded rectangle of half the width keeps only its vertical sides";
    EXPECT_LT((left->GetWorldStart() - ZVCoord(-6, -5.5, 0)).Magnitude(), kPolygonTol);
    EXPECT_TRUE(dynamic_cast<ZVArc*>(built[6]));
    const std::string recorded = Recorded();
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    ExpectSame(built, LevelEntities(*fresh));
    EXPECT_EQ(UndoSteps(*fresh), 3);
}

// Rectangles of a size at an anchor: code 5 centres it; a rounded one narrower than two radii is
// refused; the polyline form keeps the code; the texts replay.
TEST_F(PolygonCommands, RectanglesAtAnAnchor) {
    ZVPolygonCommands::s_anchorSize = ZVCoord();
    ZVPolygonCommands::s_polyAnchorSize = ZVCoord();
    StartRecording();
    Run("command 41077\nmenu 5\ntype 1 2\ntype 2 1\naccept\nclick active 5 5 0\nescape\n"
        "command 41078\ntype 0 0.3\naccept\ntype 1 0.5\ntype 2 2\naccept\ntype 1 1\ntype 2 2\naccept\n"
        "click active -6 -6 0\nescape\n"
        "command 41079\ntype 1 3\ntype 2 2\naccept\nclick active 7 -2 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVPolygonCommands::kWidthTooSmall)});
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 4u + 8u + 1u);
    auto* bottom = dynamic_cast<ZVLine*>(built[0]);
    ASSERT_TRUE(bottom);
    EXPECT_LT((bottom->GetWorldStart() - ZVCoord(4, 4.5, 0)).Magnitude(), kPolygonTol);
    EXPECT_LT((bottom->GetWorldEnd() - ZVCoord(6, 4.5, 0)).Magnitude(), kPolygonTol);
    auto* poly = dynamic_cast<ZVPolyline*>(built[12]);
    ASSERT_TRUE(poly);
    ZVCoord s, e;
    ASSERT_EQ(poly->EndPts(s, e, nullptr), 0);
    // The anchor code is one named default of the anchor forms: 41077 left it at 5, the centre.
    EXPECT_LT((s - ZVCoord(5.5, -3, 0)).Magnitude(), kPolygonTol);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(Recorded());
    ExpectSame(built, LevelEntities(*fresh));
}

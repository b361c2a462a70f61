// The point commands, played by input scripts in the small input part: where their points land,
// what they refuse, and their recordings replayed.
#include "app/views/ZVPartViewMacroViews.h"
#include "create/geometry/ZVPointCommands.h"
#include "entities/curves/ZVPoint.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected coordinates come from sqrt and division, so points match by distance, strictly below
// this bound, not by exact equality.
constexpr double kPointTol = 1e-9;

class PointCommands : public ZVCreateFixture {
protected:
    // `from` indexes all built entities, not only the points: pass the size of Built() taken
    // before a script to get what that script added. Entities of other kinds are skipped, and the
    // order of building is kept.
    std::vector<ZVCoord> Points(std::size_t from = 0) {
        std::vector<ZVCoord> out;
        const std::vector<ZVEntity*> built = Built();
        for (std::size_t i = from; i < built.size(); ++i)
            if (const auto* p = dynamic_cast<const ZVPoint*>(built[i])) out.push_back(p->GetWorldCoord());
        return out;
    }
    // Order counts: point i is held against want[i]. The size assertion returns from this helper
    // before a shorter `got` could be indexed out of range, but the calling test carries on.
    static void ExpectPoints(const std::vector<ZVCoord>& got, const std::vector<ZVCoord>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_LT((got[i] - want[i]).Magnitude(), kPointTol)
                << i << ": " << got[i].x() << " " << got[i].y() << " " << got[i].z();
    }
    // Holds the texts shown since the last boxes->Clear(), in order, repeats included.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
};

}  // namespace

TEST_F(PointCommands, PositionAndMidpointReplayIntoAFreshPart) {
    StartRecording();
    Run("command 41058\nclick active 1 2 0\nclick active -3 5 0\nescape\n"
        "command 41060\nclick active 1 1 0\nclick active 3 6 0\nescape\n");
    // The third point is the midpoint of the second command's clicks: (1 + 3) / 2 = 2 and (1 + 6)
    // / 2 = 3.5.
    ExpectPoints(Points(), {{1, 2, 0}, {-3, 5, 0}, {2, 3.5, 0}});
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("POINT xp, yp, zp\n\n"), std::string::npos);
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    ExpectSame(Built(), LevelEntities(*fresh));
    // One undo step for each point, not for each command: two commands ran, but three points were
    // made.
    EXPECT_EQ(UndoSteps(*fresh), 3);
}

// Each case picks a curve of the part and answers the command's value; the points land as listed.
TEST_F(PointCommands, PointsAlongCurvesLandWhereTheDistancesSay) {
    // The x or y share of one unit along a 45 degree line: distance 1 back from (4, 4) lands on (4
    // - q, 4 - q).
    const double q = std::sqrt(0.5);
    struct Case {
        const char* what;
        const char* script;
        std::vector<ZVCoord> points;
        std::vector<unsigned> messages;
    };
    // For 41062, the line from (0, 4) to (4, 0) is about 5.66 long, so steps of 2 fit at 0, 2 and
    // 4, while 6 would overrun; each step moves x by 2q and y by -2q. A refused value leaves the
    // command running, so the same script goes on to type a valid one.
    const Case cases[] = {
        {"41065 refuses 0 parts, divides LineA in two",
         "command 41065\ntype 0 0\naccept\ntype 0 2\naccept\n"
         "click active 1 1 0\nescape\n",
         {{0, 0, 0}, {2, 2, 0}, {4, 4, 0}},
         {ZVPointCommands::kTooFewParts}},
        {"41065 with one part gives the ends",
         "command 41065\ntype 0 1\naccept\nclick active 1 1 0\nescape\n",
         {{0, 0, 0}, {4, 4, 0}},
         {}},
        {"41065 leaves a polyline of several segments whole",
         "command 41065\ntype 0 3\naccept\nclick active 2 -3 0\nescape\n",
         {},
         {}},
        {"41064 at 0 gives the nearer end",
         "command 41064\ntype 0 0\naccept\nclick active 3.5 3.5 0\n"
         "click active 0.5 0.5 0\nescape\n",
         {{4, 4, 0}, {0, 0, 0}},
         {}},
        {"41064 from the far half measures back from the end",
         "command 41064\ntype 0 1\naccept\nclick active 3.5 3.5 0\nescape\n",
         {{4 - q, 4 - q, 0}},
         {}},
        {"41064 refuses a negative distance",
         "command 41064\ntype 0 -1\naccept\ntype 0 0\naccept\n"
         "click active 0.5 0.5 0\nescape\n",
         {{0, 0, 0}},
         {ZVPointCommands::kBadDistance}},
        {"41062 every 2 from LineB's start",
         "command 41062\ntype 0 2\naccept\nclick active 0.5 3.5 0\nescape\n",
         {{0, 4, 0}, {2 * q, 4 - 2 * q, 0}, {4 * q, 4 - 4 * q, 0}},
         {}},
        {"41062 longer than the line gives its nearer end",
         "command 41062\ntype 0 10\naccept\nclick active 3.5 0.5 0\nescape\n",
         {{4, 0, 0}},
         {}},
        {"41061 at 90 and at 270 degrees (outside the arc)",
         "command 41061\nclick active -5 4 0\ntype 0 90\naccept\ntype 0 270\naccept\nescape\n",
         {{-5, 4, 0}, {-5, 0, 0}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        // The cases share one part and its points pile up, so only entities from this index on
        // belong to the current case.
        const std::size_t had = Built().size();
        Run(c.script);
        // A refusal is expected as a message box, not as a player error, so this stays empty even
        // for the refusing cases.
        EXPECT_EQ(Player()->Error(), "");
        ExpectPoints(Points(had), c.points);
        std::vector<std::string> want;
        for (unsigned id : c.messages) want.push_back(ZVWinApp::LoadString(id));
        EXPECT_EQ(Messages(), want);
    }
}

// The texts that read the picked curve again (EntInfo, EvaluateEnt, ENTLENGTH, ALONGENT, @dbldat
// and @matrix) rebuild the same points; the labels of 41065 and 41062 never repeat in a recording.
TEST_F(PointCommands, CurveTextsReplayToTheSamePoints) {
    ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
    struct Case {
        const char* what;
        const char* script;
        const char* picks;
    };
    // `picks` repeats the curve click of the script, because the recorded text asks for the curve
    // again when replayed.
    const Case cases[] = {
        {"41065", "command 41065\ntype 0 4\naccept\nclick active 1 1 0\nescape\n", "click active 1 1 0\n"},
        {"41062", "command 41062\ntype 0 1.5\naccept\nclick active 3.5 0.5 0\nescape\n",
         "click active 3.5 0.5 0\n"},
        {"41064 from the end", "command 41064\ntype 0 1\naccept\nclick active 3.5 3.5 0\nescape\n",
         "click active 3.5 3.5 0\n"},
        {"41061", "command 41061\nclick active -5 4 0\ntype 0 30\naccept\nescape\n", "click active -5 4 0\n"},
    };
    // Gathers the recordings of all cases, so that the label check after the loop also catches a
    // repeat between two commands.
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t had = Built().size();
        StartRecording();
        Run(c.script);
        const std::string recorded = Recorded();
        all += recorded;
        const std::size_t made = Built().size() - had;
        // With nothing made, both ranges compared below would be empty and the case would pass
        // without testing anything.
        ASSERT_GT(made, 0u);
        ReplayHere(recorded, c.picks);
        const std::vector<ZVEntity*> now = Built();
        // The replay runs in the same part, where the picked curve is, so it must add as many
        // entities again: 41065 with 4 parts makes 5 points, then 5 more. This count also keeps
        // the iterator ranges below within bounds.
        ASSERT_EQ(now.size(), had + 2 * made) << recorded;
        ExpectSame(std::vector<ZVEntity*>(now.begin() + std::ptrdiff_t(had),
                                          now.begin() + std::ptrdiff_t(had + made)),
                   std::vector<ZVEntity*>(now.begin() + std::ptrdiff_t(had + made), now.end()));
    }
    // The leading colon and the newline make the search match a whole label line, so a longer
    // number or a mere mention of the name does not count.
    for (const std::string label : {":PointNumber1\n", ":PointNumber2\n", ":PointNumber4\n"}) {
        const std::size_t first = all.find(label);
        EXPECT_NE(first, std::string::npos) << label;
        EXPECT_EQ(all.find(label, first + 1), std::string::npos) << label;
    }
    ZVMacroViews::Set(nullptr);
}

// The NURBS command, played by input scripts in the small input part: when the rubber band starts
// and done is offered, the degree's bounds, closed control points, back-up and reversal, the
// rubber band's animation on its own, and the recording replayed into a fresh part.
#include "create/geometry/ZVNURBSCommands.h"
#include "create/geometry/ZVNURBSCreateAnim.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVNURBSpline.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kNurbsTol = 1e-9;

class NURBSCommands : public ZVCreateFixture {
protected:
    std::vector<ZVNURBSpline*> Curves() const {
        std::vector<ZVNURBSpline*> out;
        for (ZVEntity* e : Built())
            if (auto* s = dynamic_cast<ZVNURBSpline*>(e)) out.push_back(s);
        return out;
    }
    std::size_t MessagesWith(const std::string& text) const {
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
};

// The distance from p to the curve, sampled finely and refined around the best sample.
double DistanceToCurve(const ZVEntity& curve, const ZVCoord& p) {
    double best = 1e300, bestT = 0;
    for (int k = 0; k <= 2000; ++k) {
        ZVCoord q;
        if (curve.Evaluate(false, false, 1, k / 2000.0, nullptr, &q) != 0) continue;
        const double d = (q - p).Magnitude();
        if (d < best) best = d, bestT = k / 2000.0;
    }
    ZVCoord out;
    int segment = 1;
    double t = bestT, d = best;
    if (curve.NearPt(p, false, out, segment, t, d, false, false, nullptr, nullptr) == 0)
        best = std::min(best, d);
    return best;
}

const char* const kFourPoints = "click active 0 0 0\nclick active 1 2 0\nclick active 3 2 0\n";

}  // namespace

// With degree 3 done is offered only after the fourth point: a done after three is not taken.
TEST_F(NURBSCommands, DoneIsOfferedAfterTheFourthPointOfACubic) {
    Run(std::string("command 41108\n") + kFourPoints + "menu 11\nclick active 4 0 0\nmenu 11\nescape\n");
    ASSERT_EQ(Curves().size(), 1u) << Player()->Error();
    const ZVNURBSpline& curve = *Curves()[0];
    EXPECT_EQ(curve.GetDegree(), 3);
    for (const ZVCoord& p : {ZVCoord(0, 0, 0), ZVCoord(1, 2, 0), ZVCoord(3, 2, 0), ZVCoord(4, 0, 0)})
        EXPECT_LT(DistanceToCurve(curve, p), 1e-7);
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(Built().empty());
}

// A degree outside 1 to 24 shows its bounds and the options come back; a closed control-point
// curve repeats its first control point; back-up takes the last point away and ends the command
// with none left.
TEST_F(NURBSCommands, DegreeBoundsClosedControlsAndBackUp) {
    Run("command 41113\nmenu 10\nmenu 8\nanswer 25\nmenu 10\nclick active 0 0 0\nclick active 2 0 0\n"
        "click active 9 9 0\nbackup\nclick active 2 2 0\nclick active 0 2 0\nmenu 11\nbackup\n");
    EXPECT_EQ(MessagesWith(ZVWinApp::FormatString(ZVNURBSCommands::kDegreeRange, {1, 24})), 1u);
    ASSERT_EQ(Curves().size(), 1u) << Player()->Error();
    const g_array<ZVCoor4D>& controls = Curves()[0]->GetControls();
    ASSERT_GE(controls.size(), 5u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(controls[controls.size() - 1][k], controls[0][k]) << k;
    for (const ZVCoor4D& c : controls) EXPECT_NE(c[0], 9.0);  // the point backed up is gone
}

// Reversing keeps the points and their number; the finished curve runs from the last picked.
TEST_F(NURBSCommands, ReversingThePointsKeepsThem) {
    Run(std::string("command 41108\n") + kFourPoints +
        "click active 4 0 0\nmenu 10\nmenu 7\nmenu 11\nescape\n");
    ASSERT_EQ(Curves().size(), 1u) << Player()->Error();
    ZVCoord start;
    ASSERT_EQ(Curves()[0]->Evaluate(false, false, 1, 0.0, nullptr, &start), 0);
    EXPECT_LT((start - ZVCoord(4, 0, 0)).Magnitude(), 1e-7);
}

// The rubber band on its own: the cursor point becomes the curve's last fit point, the polygon
// follows the control points, and leaving it takes its drawing away with it.
TEST_F(NURBSCommands, TheRubberBandFollowsTheCursorAndLeavesNoTrace) {
    const std::string before = ZVDisplayDB::Get().Dump(ZVDisplayDB::Get().RootKey());
    g_array<ZVCoord> fits{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    g_array<ZVCoor4D> controls;
    for (const ZVCoord& p : fits) controls.push_back(ZVCoor4D(p, 1.0));
    g_array<ZVCoor4D> provisional = controls;
    provisional.push_back(ZVCoor4D(ZVCoord(), 1.0));
    auto* curve = store().create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, provisional);
    {
        ZVNURBSCreateAnim anim(curve, 3, false, false, &controls, &fits);
        anim.SmartPosBegin(doc.get());
        anim.Follow(ZVCoord(5, 3, 0));
        EXPECT_LT(DistanceToCurve(*curve, ZVCoord(5, 3, 0)), 1e-7);
        EXPECT_LT(DistanceToCurve(*curve, ZVCoord(1, 1, 0)), 1e-7);
        EXPECT_EQ(anim.ControlPolygon().size(), curve->GetControls().size());
        anim.SmartPosEnd();
    }
    g_forget(curve);
    EXPECT_EQ(ZVDisplayDB::Get().Dump(ZVDisplayDB::Get().RootKey()), before);

    // Escape in the middle of the preview leaves the display as it was.
    Run(std::string("command 41108\n") + kFourPoints + "move active 6 1 0\nescape\n");
    EXPECT_TRUE(Curves().empty());
    EXPECT_EQ(ZVDisplayDB::Get().Dump(ZVDisplayDB::Get().RootKey()), before);
}

// The recording holds the curve's export statement: replayed into a fresh part it builds the same
// curve.
TEST_F(NURBSCommands, TheRecordingReplaysTheSameCurve) {
    StartRecording();
    Run(std::string("command 41108\n") + kFourPoints +
        "click active 4 0 0\nclick active 6 3 0\nmenu 11\nescape\n");
    const std::string recorded = Recorded();
    ASSERT_EQ(Curves().size(), 1u) << Player()->Error();
    EXPECT_NE(recorded.find("NURBSCTRLPNTS "), std::string::npos) << recorded;
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_EQ(active->entities().size(), 1u);
    auto* again = dynamic_cast<ZVNURBSpline*>(active->entities()[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetDegree(), 3);
    for (double t = 0; t <= 1.0; t += 0.0625) {
        ZVCoord a, b;
        ASSERT_EQ(Curves()[0]->Evaluate(false, false, 1, t, nullptr, &a), 0);
        ASSERT_EQ(again->Evaluate(false, false, 1, t, nullptr, &b), 0);
        EXPECT_LT((a - b).Magnitude(), kNurbsTol) << t;
    }
}

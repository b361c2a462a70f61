// The tangent and perpendicular lines, played by input scripts in the small input part (its arc:
// centre (-5, 2), radius 2, the upper half): the lines they find, their refusals and their
// recordings replayed.
#include "app/views/ZVPartViewMacroViews.h"
#include "create/geometry/ZVTanLineCommands.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTanLineTol = 1e-7;

class TanLineCommands : public ZVCreateFixture {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    ZVLine* LineAt(std::size_t i) {
        const std::vector<ZVEntity*> built = Built();
        return i < built.size() ? dynamic_cast<ZVLine*>(built[i]) : nullptr;
    }
    // The distance from a point to the infinite line through a line's ends.
    static double DistanceTo(const ZVLine& l, const ZVCoord& p) {
        const ZVCoord a = l.GetWorldStart(), d = l.GetWorldEnd() - a, v = p - a;
        return d.Cross(v).Magnitude() / d.Magnitude();
    }
};

}  // namespace

// 41002 from a position outside the arc's circle: a line through the position, tangent to the
// circle; the recording replays to the same line.
TEST_F(TanLineCommands, TangentThroughAPositionReplays) {
    doc->Record().constant3D = false;
    ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
    StartRecording();
    Run("command 41002\nclick active -3.3 3 0\nclick active -5 6 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Built().size(), 1u);
    ZVLine* line = LineAt(0);
    ASSERT_TRUE(line);
    EXPECT_NEAR(DistanceTo(*line, {-5, 2, 0}), 2, kTanLineTol) << "tangent to the circle";
    EXPECT_NEAR(DistanceTo(*line, {-5, 6, 0}), 0, kTanLineTol) << "through the position";
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("CLEAR nFirst, nSecond\nINT nFirst = 0\nINT nSecond = 2\n"), std::string::npos);
    ReplayHere(recorded, "click active -3.3 3 0\n");
    ASSERT_EQ(Built().size(), 2u) << recorded;
    ExpectSame({Built()[0]}, {Built()[1]});
    ZVMacroViews::Set(nullptr);
}

// The position on the picked arc: the tangent there, ten derivative lengths long and extended
// across the view with the extension switch off.
TEST_F(TanLineCommands, APositionOnTheCurveGivesTheTangentThereAcrossTheView) {
    doc->Record().constant3D = false;
    ZVWinApp::EnableLineExtend(false);
    Run("command 41002\nclick active -5 4 0\nclick active -5 4 0\nescape\n");
    ASSERT_EQ(Built().size(), 1u);
    ZVLine* line = LineAt(0);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->GetWorldStart().y(), 4, kTanLineTol);
    EXPECT_NEAR(line->GetWorldEnd().y(), 4, kTanLineTol);
    EXPECT_NEAR(std::fabs(line->GetWorldEnd().x() - line->GetWorldStart().x()), 20, kTanLineTol)
        << "across the view";
}

// 41003 with the position on the picked line: no perpendicular in 3D (10526); in 2D the
// perpendicular at that point.
TEST_F(TanLineCommands, PerpendicularFromAPositionOnTheLine) {
    doc->Record().constant3D = true;
    Run("command 41003\nclick active 1 1 0\nclick active 2 2 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVTanLineCommands::kNoLine)});
    EXPECT_TRUE(Built().empty());
    doc->Record().constant3D = false;
    Run("command 41003\nclick active 1 1 0\nclick active 2 2 0\nescape\n");
    ASSERT_EQ(Built().size(), 1u);
    ZVLine* line = LineAt(0);
    ASSERT_TRUE(line);
    const ZVCoord d = line->GetWorldEnd() - line->GetWorldStart();
    EXPECT_NEAR(d.x() + d.y(), 0, kTanLineTol) << "at a right angle to LineA";
    EXPECT_NEAR(DistanceTo(*line, {2, 2, 0}), 0, kTanLineTol);
}

// 40997 on two concentric circles finds no line and asks for the second curve again.
TEST_F(TanLineCommands, NoCommonTangentOfConcentricArcs) {
    doc->Record().constant3D = false;
    ZVMatrix at;
    at.Translate(ZVCoord(-5, 2, 0));
    Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, ZVMath::PI));
    before = Entities();
    Run("command 40997\nclick active -5 4 0\nclick active -5 3 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVTanLineCommands::kNoLine)});
    EXPECT_TRUE(Built().empty());
}

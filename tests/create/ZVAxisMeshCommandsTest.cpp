// The axis and sphere meshes, played by input scripts in the small input part: the straight sweep
// by two positions and the length that changes it, the coincident positions it refuses, the least
// divisions of a NURBS revolution, and the sphere's grid.
#include "create/geometry/ZVAxisMeshCommands.h"
#include "create/geometry/ZVMeshCommands.h"
#include "entities/curves/ZVPoint.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kAxisMeshTol = 1e-9;

class AxisMeshCommands : public ZVCreateFixture {
protected:
    std::vector<ZVPoint*> Points() const {
        std::vector<ZVPoint*> out;
        for (ZVEntity* e : Built())
            if (auto* p = dynamic_cast<ZVPoint*>(e)) out.push_back(p);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    double Highest() const {
        double z = -1e300;
        for (ZVPoint* p : Points()) z = std::max(z, p->GetWorldCoord().z());
        return z;
    }
};

}  // namespace

TEST(AxisMeshSteps, EachWayOfGivingTheDirectionAsksItsOwnSteps) {
    using A = ZVAxisMeshCommands;
    for (const bool revolution : {false, true}) {
        for (int type = 1; type <= 4; ++type) {
            std::vector<int> asked;
            for (int k = 1; k <= 5; ++k)
                if (A::DirectionStepApplies(k, type, revolution)) asked.push_back(k);
            const std::vector<int> want = type == 1 ? std::vector<int>{1, 2}
                                          : type == 4
                                              ? (revolution ? std::vector<int>{4, 5} : std::vector<int>{4})
                                              : std::vector<int>{3};
            EXPECT_EQ(asked, want) << type << " " << revolution;
        }
    }
}

// Line A swept from (0, 0, 0) to (0, 0, 10) in four divisions: five rows, the last 10 above the
// first; a length of 5 puts it 5 above. Two coincident positions are refused and asked again.
TEST_F(AxisMeshCommands, AStraightSweepByTwoPositionsAndItsLength) {
    boxes->QueueAnswer(ZVID::Yes);
    Run("command 41158\nmenu 2\nclick active 1 1 0\nanswer 1\nmenu 1\nclick active 0 0 0\nclick active 0 0 "
        "0\n"
        "click active 0 0 10\nanswer\nanswer 4\nescape\n");
    EXPECT_EQ(MessagesOf(ZVAxisMeshCommands::kCoincide), 1u);
    ASSERT_EQ(Points().size(), 10u) << Player()->Error();
    EXPECT_NEAR(Highest(), 10, kAxisMeshTol);
    boxes->QueueAnswer(ZVID::Yes);
    Run("command 41158\nmenu 2\nclick active 1 1 0\nanswer 1\nmenu 1\nclick active 0 0 0\nclick active 0 0 "
        "10\n"
        "answer 5\nanswer 4\nescape\n");
    ASSERT_EQ(Points().size(), 20u) << Player()->Error();
    std::vector<double> heights;
    for (std::size_t k = 10; k < 20; ++k) heights.push_back(Points()[k]->GetWorldCoord().z());
    EXPECT_NEAR(*std::max_element(heights.begin(), heights.end()), 5, kAxisMeshTol);
}

// A NURBS revolution needs four divisions: the stored two become four, and three is refused with
// 11100 and asked again.
TEST_F(AxisMeshCommands, ANurbsRevolutionRaisesItsDivisions) {
    Run("command 41160\nmenu 7\nclick active 1 1 0\nanswer 3\nescape\n");
    EXPECT_EQ(MessagesOf(ZVAxisMeshCommands::kNurbsDivisions), 1u) << Player()->Error();
}

// A sphere of radius 1, latitude 2 and longitude 2: five rows of four points, all on the sphere.
TEST_F(AxisMeshCommands, ASphereGrid) {
    boxes->QueueAnswer(ZVID::Yes);
    Run("command 41156\nmenu 2\nmenu 1\nclick active 3 -3 0\nanswer 1\nanswer 2\nanswer 2\nescape\n");
    const std::vector<ZVPoint*> points = Points();
    ASSERT_EQ(points.size(), 20u) << Player()->Error();
    for (ZVPoint* p : points)
        EXPECT_NEAR((p->GetWorldCoord() - ZVCoord(3, -3, 0)).Magnitude(), 1, kAxisMeshTol);
}

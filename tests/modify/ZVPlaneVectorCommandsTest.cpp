// The size and direction commands of planes and vectors in the small input part.
#include "modify/ZVPlaneVectorCommands.h"

#include "app/commands/ZVDBController.h"
#include "core/ZVMatrix.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVVector.h"
#include "modify/ZVModifyCommands.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

namespace {

class PlaneVectorCommands : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVModifyCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        // A vector along x from (20, -10): seen from the top view as a line.
        ZVMatrix m;
        EXPECT_EQ(ZVVector::GenerateVector(ZVCoord(20, -10, 0), ZVCoord(24, -10, 0), m), 0);
        vector = Add(store().create<ZVVector>(nullptr, ZVEntityAttrib(), m, 1.0));
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVModifyCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
    }
    ZVDBController controller;
    ZVVector* vector = nullptr;
};

}  // namespace

// Reversing twice gives the vector its first base point and direction again.
TEST_F(PlaneVectorCommands, ReversingTwiceRestoresTheVector) {
    const ZVCoord base = vector->GetBasePoint(), direction = vector->GetVector();
    ASSERT_EQ(ZVPlaneVectorCommands::Reverse(*vector), 0);
    EXPECT_LT((vector->GetBasePoint() - base).Magnitude(), 1e-12);
    EXPECT_LT((vector->GetVector() + direction).Magnitude(), 1e-12);
    ASSERT_EQ(ZVPlaneVectorCommands::Reverse(*vector), 0);
    EXPECT_LT((vector->GetVector() - direction).Magnitude(), 1e-12);
}

// The command reverses the picked vector; the size is asked once and given to each selection; the
// filters keep the planes or the vectors of a selection.
TEST_F(PlaneVectorCommands, CommandsReverseAndSizeThePickedEntities) {
    const ZVCoord direction = vector->GetVector();
    Run("command 42210\nclick active 20.5 -10 0\naccept\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_LT((vector->GetVector() + direction).Magnitude(), 1e-9) << "reversed";

    Run("command 42211\nanswer 2.5\nclick active 20 -10.5 0\naccept\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(vector->GetDisplayScale(), 2.5);

    auto* plane = dynamic_cast<ZVPlane*>(Entity(Role::Plane));
    ASSERT_NE(plane, nullptr);
    const std::vector<ZVEntity*> both = {plane, vector};
    EXPECT_EQ(ZVPlaneVectorCommands::FilterPlanes(both), std::vector<ZVPlane*>{plane});
    EXPECT_EQ(ZVPlaneVectorCommands::FilterVectors(both), std::vector<ZVVector*>{vector});
}

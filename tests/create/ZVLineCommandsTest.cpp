// The line commands, played by input scripts in the small input part: what they build, what they
// refuse, what they record, and the recording replayed into a fresh part.
#include "create/ZVLineCommands.h"
#include "entities/curves/ZVLine.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-9;

class LineCommands : public ZVCreateFixture {};

bool Near(const ZVCoord& a, const ZVCoord& b) {
    return (a - b).Magnitude() < kTol;
}

}  // namespace

TEST_F(LineCommands, TwoPositionsBuildOneLineAndAPassIsOneUndoStep) {
    Run("command 40994\nclick active 1 7 0\nclick active 6 8 0\nescape\n");
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 1u) << Player()->Error();
    auto* line = dynamic_cast<ZVLine*>(built[0]);
    ASSERT_TRUE(line);
    EXPECT_TRUE(Near(line->GetWorldStart(), ZVCoord(1, 7, 0)));
    EXPECT_TRUE(Near(line->GetWorldEnd(), ZVCoord(6, 8, 0)));
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(Built().empty());
}

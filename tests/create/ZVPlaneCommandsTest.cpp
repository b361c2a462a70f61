// The plane entity commands, played by input scripts in the small input part: the step table of
// the plane from entities walked both ways, the planes they build, the input that gives no plane,
// and their recordings byte for byte (planes have no export form, so nothing replays them).
#include "create/geometry/ZVPlaneCommands.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/planes/ZVPlaneEntity.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using PlaneCmds = ZVPlaneCommands;

class PlaneCommands : public ZVCreateFixture {
protected:
    std::vector<ZVPlane*> Planes() const {
        std::vector<ZVPlane*> out;
        for (ZVEntity* e : Built())
            if (auto* p = dynamic_cast<ZVPlane*>(e)) out.push_back(p);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    static ZVCoord Origin(const ZVPlane& p) {
        ZVMatrix m;
        p.GetNetMatrix(m);
        return m.GetOffset();
    }
};

}  // namespace

TEST(PlaneSteps, TheConstructionChoosesTheSteps) {
    struct Case {
        const char* what;
        PlaneCmds::Construction c;
        std::vector<int> steps;
    };
    PlaneCmds::Construction curve, line, offsets, points;
    curve.firstIsCurvePlane = curve.entityPlane = true;
    line.lineMode = true;
    offsets.multipleOffsets = offsets.entityPlane = true;
    points.threePoints = true;
    const Case cases[] = {{"arc", curve, {1, 7}},
                          {"two lines and a position", line, {1, 2, 3, 7}},
                          {"offsets from a plane", offsets, {1, 2, 4, 5, 7}},
                          {"three points", points, {1, 2, 6, 7}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int> forward, backward;
        for (int s = 1; s != 7; s = PlaneCmds::Next(s, k.c, true)) forward.push_back(s);
        forward.push_back(7);
        for (int s = 7; s != 0; s = PlaneCmds::Next(s, k.c, false)) backward.push_back(s);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, k.steps);
        EXPECT_EQ(backward, k.steps);
    }
}

// Three positions: an associative plane on them, a plain one with the second id; positions on a
// line give no plane. The recording holds the undo states only.
TEST_F(PlaneCommands, ThreePositionsAndTheirRecording) {
    StartRecording();
    Run("command 42019\nclick active 1 1 0\nclick active 3 1 0\nclick active 1 3 0\nescape\n"
        "command 42025\nclick active 0 0 0\nclick active 1 0 0\nclick active 2 0 0\n"
        "click active 5 5 0\nclick active 5 7 0\nclick active 3 5 0\nescape\n");
    const std::string recorded = Recorded();
    const std::vector<ZVPlane*> planes = Planes();
    ASSERT_EQ(planes.size(), 2u) << Player()->Error();
    EXPECT_NE(dynamic_cast<ZVPlane3P*>(planes[0]), nullptr);
    EXPECT_LT((Origin(*planes[0]) - ZVCoord(1, 1, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(dynamic_cast<ZVPlane3P*>(planes[1]), nullptr);
    EXPECT_LT((Origin(*planes[1]) - ZVCoord(5, 5, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(MessagesOf(PlaneCmds::kNoPlane), 1u);
    // Each command ends by clearing the user mask it used.
    EXPECT_EQ(recorded, "NoteState\nMASKCLEAR\n\nNoteState\nMASKCLEAR\n\n");
}

// Offsets from a picked plane: three at 2.5, 5.0 and 7.5; the recording holds the masks of the
// picks and one undo state.
TEST_F(PlaneCommands, OffsetsFromAPlaneAndTheirRecording) {
    StartRecording();
    Run("command 42024\nclick active 6 5 0\naccept\nanswer 2.5\nanswer 3\nescape\n");
    const std::string recorded = Recorded();
    const std::vector<ZVPlane*> planes = Planes();
    ASSERT_EQ(planes.size(), 3u) << Player()->Error();
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Origin(*planes[static_cast<std::size_t>(k)]).z(), 2.5 * (k + 1), 1e-9);
    EXPECT_EQ(
        recorded,
        "MASKENTITY 1\n\nMASKENTITY 2\n\nMASKENTITY 3\n\nMASKENTITY 5\n\nMASKENTITY 27\n\nMASKENTITY 30\n\n"
        "MASKENTITY 1\n\nMASKENTITY 2\n\nMASKENTITY 30\n\nNoteState\n"
        "MASKENTITY 1\n\nMASKENTITY 2\n\nMASKENTITY 3\n\nMASKENTITY 5\n\nMASKENTITY 27\n\nMASKENTITY 30\n\n"
        "MASKCLEAR\n\n");
}

// The plane of an arc (no second pick), associative with the first id.
TEST_F(PlaneCommands, ThePlaneOfAnArc) {
    Run("command 42018\nclick active -5 4 0\nescape\n");
    const std::vector<ZVPlane*> planes = Planes();
    ASSERT_EQ(planes.size(), 1u) << Player()->Error();
    EXPECT_NE(dynamic_cast<ZVPlaneEntity*>(planes[0]), nullptr);
    EXPECT_LT((Origin(*planes[0]) - ZVCoord(-5, 2, 0)).Magnitude(), 1e-9);
}

// The plane-at-a-position, offset-plane and vector commands, played by input scripts in the small
// input part: what they build, the input they refuse and ask again, and their recordings byte for
// byte (planes and vectors have no export form, so nothing replays them).
#include "create/geometry/ZVPlaneOffsetCommands.h"
#include "create/geometry/ZVVectorCommands.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVPlaneEntPt.h"
#include "entities/planes/ZVVector.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kVectorTol = 1e-9;

class VectorCommands : public ZVCreateFixture {
protected:
    template <class T>
    std::vector<T*> BuiltOf() const {
        std::vector<T*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    static ZVCoord Axis(const ZVEntity& e, ZVCoord axis) {
        ZVMatrix m;
        e.GetNetMatrix(m);
        m.VectorMultiply(axis);
        return axis;
    }
    static ZVCoord Origin(const ZVEntity& e) {
        ZVMatrix m;
        e.GetNetMatrix(m);
        return m.GetOffset();
    }
    ZVVector* AddVector(const ZVCoord& base, const ZVCoord& tip) {
        ZVMatrix m;
        EXPECT_EQ(ZVVector::GenerateVector(base, tip, m), 0);
        auto* v = store().create<ZVVector>(nullptr, ZVEntityAttrib(), m, 1.0);
        level->add_entity(v);
        before = Entities();
        return v;
    }
};

}  // namespace

// Item 2 and 5 give the plane z = 5; a keyed-in normal of no length is refused and asked again;
// the recording holds the undo states and the closing mask line only.
TEST_F(VectorCommands, OffsetPlanesByAxisAndByKeyedNormal) {
    StartRecording();
    Run("command 42022\nmenu 2\nanswer 5\nmenu 1\nanswer 0, 0, 0\nanswer 1, 0, 0\nanswer -2\nescape\n");
    const std::string recorded = Recorded();
    const std::vector<ZVPlane*> planes = BuiltOf<ZVPlane>();
    ASSERT_EQ(planes.size(), 2u) << Player()->Error();
    EXPECT_LT((Axis(*planes[0], {0, 0, 1}) - ZVCoord(0, 0, 1)).Magnitude(), kVectorTol);
    EXPECT_NEAR(Origin(*planes[0]).z(), 5, kVectorTol);
    EXPECT_LT((Axis(*planes[1], {0, 0, 1}) - ZVCoord(1, 0, 0)).Magnitude(), kVectorTol);
    EXPECT_NEAR(Origin(*planes[1]).x(), -2, kVectorTol);
    EXPECT_EQ(MessagesOf(ZVPlaneOffsetCommands::kNoPlane), 1u);
    EXPECT_EQ(recorded, "NoteState\nNoteState\nMASKCLEAR\n\n");
}

// Through a position square to line A picked near its end: the normal runs from that end to the
// other; associative with the first id.
TEST_F(VectorCommands, APlaneThroughAPositionSquareToALine) {
    Run("command 42020\nclick active 3.5 3.5 0\nclick active 6 1 0\nescape\n");
    const std::vector<ZVPlane*> planes = BuiltOf<ZVPlane>();
    ASSERT_EQ(planes.size(), 1u) << Player()->Error();
    EXPECT_NE(dynamic_cast<ZVPlaneEntPt*>(planes[0]), nullptr);
    EXPECT_LT((Axis(*planes[0], {0, 0, 1}) - ZVCoord(-std::sqrt(0.5), -std::sqrt(0.5), 0)).Magnitude(),
              kVectorTol);
}

// Two positions closer than 1e-8 are refused and the second is asked again; components of no
// length too; the components prompt keeps what was typed last.
TEST_F(VectorCommands, VectorsByPositionsAndComponents) {
    Run("command 42034\nclick active 1 1 0\nclick active 1 1 0\nclick active 1 4 0\nescape\n"
        "command 42035\nclick active 2 2 0\nanswer 0, 0, 0\nanswer 3, 0, 0\nanswer\nescape\n");
    EXPECT_EQ(MessagesOf(ZVVectorCommands::kNoDirection), 2u);
    const std::vector<ZVVector*> vectors = BuiltOf<ZVVector>();
    ASSERT_EQ(vectors.size(), 3u) << Player()->Error();
    EXPECT_LT((Origin(*vectors[0]) - ZVCoord(1, 1, 0)).Magnitude(), kVectorTol);
    EXPECT_LT((Axis(*vectors[0], {0, 0, 1}) - ZVCoord(0, 1, 0)).Magnitude(), kVectorTol);
    for (std::size_t k : {1u, 2u}) {
        EXPECT_LT((Origin(*vectors[k]) - ZVCoord(2, 2, 0)).Magnitude(), kVectorTol);
        EXPECT_LT((Axis(*vectors[k], {0, 0, 1}) - ZVCoord(1, 0, 0)).Magnitude(), kVectorTol);
    }
    EXPECT_EQ(ZVVectorCommands::s_components[0], 3);
}

// A vector turned 90 degrees toward another lies square to it in their plane; the recording holds
// the vector mask before each pick.
TEST_F(VectorCommands, AVectorTurnedTowardAnother) {
    AddVector({10, -8, 0}, {12, -8, 0});
    AddVector({10, -8, 0}, {11, -7, 0});
    StartRecording();
    Run("command 42036\nclick active 11.5 -8 0\nclick active 10.5 -7.5 0\nanswer 90\nescape\n");
    const std::string recorded = Recorded();
    const std::vector<ZVVector*> vectors = BuiltOf<ZVVector>();
    ASSERT_EQ(vectors.size(), 1u) << Player()->Error();
    EXPECT_LT((Origin(*vectors[0]) - ZVCoord(10, -8, 0)).Magnitude(), kVectorTol);
    ZVCoord d = Axis(*vectors[0], {0, 0, 1});
    d.Normalize();
    EXPECT_LT((d - ZVCoord(0, 1, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(recorded, "MASKENTITY 30\n\nMASKENTITY 30\n\nNoteState\nMASKENTITY 30\n\nMASKCLEAR\n\n");
}

// The drag moves of a line, a plane and a light: the entity follows the cursor while the position
// prompt waits, a taken position moves it once by the offset in one undo step, other ends leave
// it as it was, an associative plane refuses, and the recorded statement replays.
#include "entities/planes/ZVPlaneEntity.h"
#include "macro/ZVMLInterpreter.h"
#include "tests/select/ZVMovesTestKit.h"

#include <cmath>

namespace {

constexpr int kBackUp = 13, kEscape = 14;

void ExpectAt(const ZVCoord& got, const ZVCoord& want, const char* what) {
    EXPECT_NEAR(got.x(), want.x(), 1e-12) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-12) << what;
    EXPECT_NEAR(got.z(), want.z(), 1e-12) << what;
}

class ZVMovesTest : public ZVMovesFixture {};

TEST_F(ZVMovesTest, ALineFollowsTheDragAndMovesByTheOffsetInOneUndoStep) {
    std::vector<ZVCoord> seen;
    input.afterEachMove = [&] { seen.push_back(line->GetWorldStart()); };
    input.answers = {{9, {}, ZVCoord(1, 1, 0)},  // the base point
                     {9, {ZVCoord(2, 1, 0), ZVCoord(3, 4, 0)}, ZVCoord(3, 4, 1)}};
    EXPECT_EQ(line->Move(ZVCoord()), 0);
    ASSERT_EQ(input.prompts.size(), 2u);
    EXPECT_EQ(input.prompts[0], ZVWinApp::LoadString(10626));
    EXPECT_EQ(input.prompts[1], ZVWinApp::LoadString(10627));
    // While dragged the line stood where the cursor took it.
    ASSERT_EQ(seen.size(), 2u);
    ExpectAt(seen[0], ZVCoord(1, 0, 0), "first drag position");
    ExpectAt(seen[1], ZVCoord(2, 3, 0), "second drag position");
    // Moved by the position taken minus the base point.
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(2, 3, 1));
    EXPECT_EQ(line->GetWorldEnd(), ZVCoord(6, 3, 1));
    // One step takes it all back.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(0, 0, 0));
    EXPECT_EQ(line->GetWorldEnd(), ZVCoord(4, 0, 0));
    EXPECT_FALSE(doc.Undo());
}

TEST_F(ZVMovesTest, APlaneMovesWithinItsOwnPlaneAndALightFromItsPosition) {
    // The plane's own XY plane is the world's XZ plane: the offset's y is dropped.
    input.answers = {{9, {ZVCoord(2, 5, 1)}, ZVCoord(3, 7, 4)}};
    EXPECT_EQ(plane->Move(ZVCoord()), 0);
    ASSERT_EQ(input.prompts.size(), 1u);  // no base point: the plane's origin is the base
    EXPECT_EQ(input.prompts[0], ZVWinApp::LoadString(10574));
    ExpectAt(plane->GetWorldCoord(), ZVCoord(3, 1, 4), "plane origin");

    input.prompts.clear();
    input.answers = {{9, {ZVCoord(6, 5, 5)}, ZVCoord(7, 3, 5)}};
    EXPECT_EQ(light->Move(ZVCoord()), 0);
    ASSERT_EQ(input.prompts.size(), 1u);
    EXPECT_EQ(input.prompts[0], ZVWinApp::LoadString(10962));
    ExpectAt(light->GetWorldCoord(), ZVCoord(7, 3, 5), "light");

    // Each move is its own step.
    ASSERT_TRUE(doc.Undo());
    ExpectAt(light->GetWorldCoord(), ZVCoord(5, 5, 5), "light after undo");
    ExpectAt(plane->GetWorldCoord(), ZVCoord(3, 1, 4), "plane after the light's undo");
    ASSERT_TRUE(doc.Undo());
    ExpectAt(plane->GetWorldCoord(), ZVCoord(1, 1, 1), "plane after undo");
    EXPECT_FALSE(doc.Undo());
}

TEST_F(ZVMovesTest, AnAssociativePlaneRefusesWithItsMessage) {
    ZVPlaneEntity* follower = nullptr;
    ASSERT_EQ(ZVPlaneEntity::Create(store(), nullptr, ZVEntityAttrib(), E(plane), 1.0, 2.0, follower), 0);
    Add(follower);
    doc.PurgeUndo(true);
    const ZVCoord before = follower->GetWorldCoord();
    EXPECT_EQ(follower->Move(ZVCoord()), kBackUp);
    EXPECT_TRUE(input.prompts.empty());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(10573));
    EXPECT_EQ(follower->GetWorldCoord(), before);
    EXPECT_FALSE(doc.Undo());
}

// Escape, back up and the other ends leave the entity where it was and make no step; backing up
// from the new position asks for the base point again.
TEST_F(ZVMovesTest, AMoveThatEndsOtherwiseLeavesTheEntityAsItWas) {
    struct Case {
        const char* name;
        std::deque<ZVScriptedPosition> answers;
        int result;
        std::size_t prompts;
    };
    const Case cases[] = {
        {"line: escape at the base point", {{kEscape, {}, {}}}, kEscape, 1},
        {"line: escape while dragged", {{9, {}, {}}, {kEscape, {ZVCoord(5, 5, 5)}, {}}}, kEscape, 2},
        {"line: back up, then escape",
         {{9, {}, {}}, {kBackUp, {ZVCoord(5, 5, 5)}, {}}, {kEscape, {}, {}}},
         kEscape,
         3},
        {"line: document changed", {{9, {}, {}}, {17, {ZVCoord(1, 2, 3)}, {}}}, 17, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.prompts.clear();
        input.answers = c.answers;
        EXPECT_EQ(line->Move(ZVCoord()), c.result);
        EXPECT_EQ(input.prompts.size(), c.prompts);
        EXPECT_EQ(line->GetWorldStart(), ZVCoord(0, 0, 0));
        EXPECT_EQ(line->GetWorldEnd(), ZVCoord(4, 0, 0));
        EXPECT_FALSE(doc.Undo());
    }
    // A plane and a light end at back up too.
    input.answers = {{kBackUp, {ZVCoord(9, 9, 9)}, {}}};
    EXPECT_EQ(plane->Move(ZVCoord()), kBackUp);
    ExpectAt(plane->GetWorldCoord(), ZVCoord(1, 1, 1), "plane");
    input.answers = {{kBackUp, {ZVCoord(9, 9, 9)}, {}}};
    EXPECT_EQ(light->Move(ZVCoord()), kBackUp);
    EXPECT_EQ(light->GetWorldCoord(), ZVCoord(5, 5, 5));
    EXPECT_FALSE(doc.Undo());
}

// Each completed move records MOVEENT with the entity's ID and the offset it was moved by; the
// recording replayed into the part as it was puts every entity exactly where the moves did.
TEST_F(ZVMovesTest, TheRecordedMovesReplay) {
    StartRecording();
    input.answers = {{9, {}, ZVCoord(1, 1, 0)},
                     {9, {ZVCoord(1.1, 0.7, 0)}, ZVCoord(1.5, 0.25, -2)},
                     {9, {}, ZVCoord(3, 7, 4)},
                     {9, {}, ZVCoord(7.125, 3, 5)}};
    ASSERT_EQ(line->Move(ZVCoord()), 0);
    ASSERT_EQ(plane->Move(ZVCoord()), 0);
    ASSERT_EQ(light->Move(ZVCoord()), 0);
    const std::string recorded = Recorded();
    const std::string id = std::to_string(line->GetID()), planeId = std::to_string(plane->GetID()),
                      lightId = std::to_string(light->GetID());
    EXPECT_EQ(recorded, "MOVEENT " + id + ", 0.5, -0.75, -2\n\nNoteState\n" + "MOVEENT " + planeId +
                            ", 2, 0, 3\n\nNoteState\n" + "MOVEENT " + lightId +
                            ", 2.125, -2, 0\n\nNoteState\n");
    const ZVCoord start = line->GetWorldStart(), end = line->GetWorldEnd(), origin = plane->GetWorldCoord(),
                  lamp = light->GetWorldCoord();

    while (doc.Undo()) {
    }
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(0, 0, 0));
    ZVMLInterpreter replay(doc);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason();
    EXPECT_EQ(line->GetWorldStart(), start);
    EXPECT_EQ(line->GetWorldEnd(), end);
    EXPECT_EQ(plane->GetWorldCoord(), origin);
    EXPECT_EQ(light->GetWorldCoord(), lamp);
    // The replay made the same three steps.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(doc.Undo()) << k;
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(0, 0, 0));
    EXPECT_FALSE(doc.Undo());
}

TEST_F(ZVMovesTest, WithoutTheSelectionLayerAMoveBacksUp) {
    ZVEntityMoves::Set(nullptr);
    EXPECT_EQ(line->Move(ZVCoord()), kBackUp);
    EXPECT_TRUE(input.prompts.empty());
}

}  // namespace

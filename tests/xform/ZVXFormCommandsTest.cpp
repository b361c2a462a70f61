// The transform commands answered by input scripts: each run one undo step, recorded, and the
// recording replayed to the same entities.
#include "xform/ZVXFormCommands.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "core/zv_ptr_set.h"
#include "entities/drawing/ZVDrawInst.h"
#include "app/commands/ZVMask.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Plays input scripts through the command core and compares the resulting geometry with values
// worked out by hand. A script names a command, answers its prompts in order and leaves with
// escape; the transform commands keep the selection and ask again after a run, so one script can
// hold several runs. New entities are found as the tail of the active level's list, past the count
// taken in SetUp. Where a recording is tested, the order is fixed: record, sample the result, undo
// it, replay, and sample again. Undo counts double as the way back to the starting part.
const double kCommandsPi = std::acos(-1.0);
// LineA and LineB by a window.
const char* const kWindow = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";

class XFormCommandsTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        // Cursor positioning and held keys are set through static calls, so values left by an
        // earlier test could otherwise change how the scripted clicks are taken.
        ZVSmartCur::EnablePos(false);
        ZVHeldKeys::Set(false, false);
        ZVXFormCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        // Built() looks for new entities on this level, so it has to be the active one when the
        // commands create them.
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        doc->PurgeUndo(true);
        // Taken last, after the part is complete: everything beyond this index counts as made by
        // the test.
        before = level->entities().size();
    }
    void TearDown() override {
        // Recorded() normally stops the recorder. This covers a test that leaves early, through a
        // failed ASSERT, while still recording.
        if (ZVWinApp::Recorder() && ZVWinApp::Recorder()->IsRecording()) ZVWinApp::Recorder()->Stop();
        ZVMacroInput::Set(nullptr);
        // The core was given a pointer to a member of this class, so it must let go of it before
        // the member is destroyed.
        core.RemoveController(&controller);
        ZVXFormCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    void Run(const std::string& script) {
        // Play loads the script, and the player then feeds it to the core. Replay uses the first
        // half alone, since there the interpreter draws the input.
        Play(script);
        Player()->Play(core);
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    std::string Recorded() {
        // Stopping comes first so that the file is complete before it is read.
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        // Lines that start with a comment mark are left out, so that tests can look for two
        // commands on neighbouring lines.
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }
    std::vector<ZVEntity*> Built() const {
        const std::vector<ZVEntity*> all = level->entities();
        // Relies on new entities being appended and on the original ones staying in the list.
        // After a full undo the result is empty.
        return std::vector<ZVEntity*>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    // The built entities' sample points.
    std::vector<ZVCoord> Samples() const {
        // Three points per entity, at its start, middle and end, in the order of Built(). Two
        // sample lists can therefore be compared index by index, provided the replay creates its
        // entities in the same order.
        std::vector<ZVCoord> out;
        for (ZVEntity* e : Built())
            for (double t : {0.0, 0.5, 1.0}) {
                ZVCoord p;
                (void)e->Evaluate(false, false, 1, t, nullptr, &p);
                out.push_back(p);
            }
        return out;
    }
    int UndoSteps() {
        // The steps are really undone, so results have to be read or sampled before this call, and
        // a replay after it starts from the original part.
        int n = 0;
        while (doc->Undo() && n < 100) ++n;
        return n;
    }
    // Replays the recording here, the window answering its selection.
    void Replay(const std::string& recorded) {
        // The recording holds no selection of its own: the window script is loaded here, and the
        // macro input hands it over when the replayed commands ask for entities.
        Play(kWindow);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(recorded, "recorded.zml");
        // Cleared before the ASSERT, which returns at once on failure and would leave the input
        // installed.
        ZVMacroInput::Set(nullptr);
        ASSERT_TRUE(st.ok()) << st.error().message;
        EXPECT_EQ(Player()->Error(), "");
    }

    ZVDBController controller;
    std::size_t before = 0;
};

// The mask the transforms and the box stretch select with: every kind of the part passes it, a
// drawing instance alone does not, so neither a pick nor a window can hand one to a move.
TEST_F(XFormCommandsTest, TheMoveMaskKeepsOutDrawingInstancesAlone) {
    auto* instance = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    ASSERT_EQ(static_cast<int>(instance->GetMaskType()), 22);
    const std::vector<ZVMaskTypes> kinds = ZVXFormCommands::MovableKinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), static_cast<ZVMaskTypes>(22)), 0);
    // The kinds go into the system mask, while the checks ask ZVUserMask, whose Allows and Filter
    // have to follow it.
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly(kinds);
    EXPECT_FALSE(ZVUserMask::Allows(instance));
    zv_ptr_set<ZVEntity> chosen;
    (void)chosen.add(zv_ptr_base(instance, kPtrStandard));
    for (const Role role :
         {Role::LineA, Role::Arc, Role::Point, Role::Polyline, Role::Plane, Role::Composite}) {
        EXPECT_TRUE(ZVUserMask::Allows(Entity(role))) << static_cast<int>(role);
        (void)chosen.add(zv_ptr_base(Entity(role), kPtrStandard));
    }
    ZVUserMask::Filter(chosen);
    // Seven entities went in, the instance and one for each of six roles, so six left together
    // with the next check means that the instance alone was dropped.
    EXPECT_EQ(chosen.size(), 6u);
    EXPECT_FALSE(chosen.contains(zv_ptr_base(instance, kPtrStandard)));
}

TEST_F(XFormCommandsTest, TranslateCopyMakesEachRunOneStepAndReplaysFromItsRecording) {
    StartRecording();
    // The first answer is the number of copies. The two vectors that follow are two separate runs
    // on the same selection, and escape ends the command at the third prompt.
    Run(std::string("command 41507\n") + kWindow + "answer 2\nanswer 1, 0, 0\nanswer 0, 3, 0\nescape\n");
    const std::string recorded = Recorded();
    EXPECT_EQ(Player()->Error(), "");
    // Two runs of two copies of the two lines.
    ASSERT_EQ(Built().size(), 8u);
    auto* first = dynamic_cast<ZVLine*>(Built()[0]);
    ASSERT_NE(first, nullptr);
    // LineA's end (4, 4) shifted once by (1, 0, 0); the first entity built is the first copy of
    // the first line selected.
    EXPECT_LT((first->GetWorldEnd() - ZVCoord(5, 4, 0)).Magnitude(), 1e-9);
    EXPECT_NE(recorded.find("XFORMOPTIONS 1, 1, 1, 0, 1, 0\nCLEAR adXForm\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("XFORM 1, 0, 0, adXForm\nNoteState\n"), std::string::npos) << recorded;
    // Sampled now because UndoSteps below removes the copies.
    const std::vector<ZVCoord> want = Samples();
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_TRUE(Built().empty());
    // One window is enough for both recorded runs, as the selection is made once and kept.
    Replay(recorded);
    const std::vector<ZVCoord> got = Samples();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_LT((got[i] - want[i]).Magnitude(), 1e-9) << i;
}

TEST_F(XFormCommandsTest, RotateJoinByArcsAtMinus45StartsEachArcAtTheNewPoint) {
    Run(std::string("command 41540\nanswer 2\n") + kWindow +
        "answer 1\nclick active 0 0 0\nmenu 11\nanswer -45\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    std::vector<ZVArc*> arcs;
    for (ZVEntity* e : Built())
        if (auto* a = dynamic_cast<ZVArc*>(e)) arcs.push_back(a);
    // LineA's end at the axis gets none.
    ASSERT_EQ(arcs.size(), 3u);
    for (ZVArc* a : arcs) {
        ZVCoord s, e;
        ASSERT_EQ(a->EndPts(s, e, nullptr), 0);
        // The turn is -45 degrees but the arc's sweep is positive. LineA's end (4, 4), at 45
        // degrees, goes to 0 degrees; the arc starts there and runs counter-clockwise back to 45.
        EXPECT_NEAR(a->GetDeltaAngle(), kCommandsPi / 4, 1e-9);
        // From the new point (turned by -45 degrees) back to the old one.
        const double old = std::atan2(e.y(), e.x());
        EXPECT_NEAR(ZVMath::Normalize(old - std::atan2(s.y(), s.x())), kCommandsPi / 4, 1e-9);
    }
    // The rotated lines and their joining arcs belong to the same run and are undone together.
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(XFormCommandsTest, CircularPathCopiesKeepTheirOrientationAndTheAngleIsOfferedAgain) {
    const ZVCoord end = As<ZVLine>(Role::LineA)->GetWorldEnd();
    // Four copies of 90 degrees about the vertical axis through the origin, the reference point at
    // (10, 0); the second run accepts the angle the prompt offers.
    const std::string run = "click active 0 0 0\nmenu 11\nclick active 10 0 0\n";
    // The copy count is asked once, while axis, reference point and angle are asked for each run.
    // The second run gives no number for the angle, so its copies land right only if 90 is
    // offered.
    Run(std::string("command 41619\n") + kWindow + "answer 4\n" + run + "answer 90\n" + run +
        "accept\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 16u);
    // The path moves the reference point and each copy takes over its shift without turning. From
    // (10, 0) the point goes to (0, 10), (-10, 0), (0, -10) and back to (10, 0), which gives these
    // differences; the fourth copy lies on the original.
    const ZVCoord shifts[4] = {{-10, 10, 0}, {-20, 0, 0}, {-10, -10, 0}, {0, 0, 0}};
    for (std::size_t run2 = 0; run2 < 2; ++run2)
        for (std::size_t i = 0; i < 4; ++i) {
            // Each run builds eight entities, two per copy with LineA's first: run 1, copy 2 is at
            // 1 * 8 + 2 * 2 = 12.
            auto* copy = dynamic_cast<ZVLine*>(built[run2 * 8 + i * 2]);
            ASSERT_NE(copy, nullptr);
            EXPECT_LT((copy->GetWorldEnd() - (end + shifts[i])).Magnitude(), 1e-9) << run2 << " " << i;
        }
    EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(XFormCommandsTest, ScaleRefusesAFactorOfZeroAndScalesEachCopyFurther) {
    // After the copy count and the base point, the factor 0 is turned down and the same prompt
    // takes 2. The script goes on without an error, so a refusal does not end the command.
    Run(std::string("command 41557\n") + kWindow +
        "answer 2\nclick active 0 0 0\nanswer 0\nanswer 2\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 4u);
    auto* twice = dynamic_cast<ZVLine*>(built[0]);
    // Two lines per copy, so index 2 is LineA in the second copy. Its factor is 2 * 2 = 4, which
    // takes (4, 4) to (16, 16).
    auto* four = dynamic_cast<ZVLine*>(built[2]);
    ASSERT_NE(twice, nullptr);
    ASSERT_NE(four, nullptr);
    EXPECT_LT((twice->GetWorldEnd() - ZVCoord(8, 8, 0)).Magnitude(), 1e-9);
    EXPECT_LT((four->GetWorldEnd() - ZVCoord(16, 16, 0)).Magnitude(), 1e-9);
}

TEST_F(XFormCommandsTest, MirrorInALineAlongXTurnsYOverAndKeepsArcsCircles) {
    // This window reaches further left than kWindow to take in the arc as well: its centre is (-5,
    // 2) and its radius 2, so it can extend to x = -7.
    Run("command 41571\nmenu 3\nmenu 1\nclick active -8 -1 0\nclick active 5 5 0\naccept\n"
        "answer 3\nclick active 0 0 0\nclick active 1 0 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 3u);
    int arcs = 0;
    for (ZVEntity* e : built) {
        // The mirrored arc must still be a ZVArc of the same radius; an arc turned into another
        // curve type would leave the count below at 0.
        if (auto* arc = dynamic_cast<ZVArc*>(e)) {
            ++arcs;
            EXPECT_NEAR(arc->GetRadius(), 2.0, 1e-9);
            EXPECT_LT((arc->GetWorldCenter() - ZVCoord(-5, -2, 0)).Magnitude(), 1e-9);
        } else if (auto* line = dynamic_cast<ZVLine*>(e)) {
            const ZVCoord s = line->GetWorldStart(), t = line->GetWorldEnd();
            // Mirroring in the X axis leaves LineA's start (0, 0) in place and takes LineB's start
            // (0, 4) to (0, -4). Either is accepted, as the loop does not rely on the order.
            EXPECT_TRUE((s - ZVCoord(0, 0, 0)).Magnitude() < 1e-9 ||
                        (s - ZVCoord(0, -4, 0)).Magnitude() < 1e-9);
            EXPECT_LE(t.y(), 1e-9);
        }
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(XFormCommandsTest, ATypedVectorWithWorldCoordinatesOffRunsAlongTheConstructionPlane) {
    // A standard plane whose X is not the world's.
    ZVCoord planeX(1, 0, 0);
    // Tries the standard planes from 2 on and stops at the first whose X axis, expressed in world
    // coordinates, differs from the world's.
    for (long n = 2; n <= 8 && (planeX - ZVCoord(1, 0, 0)).Magnitude() < 1e-9; ++n) {
        ASSERT_EQ(doc->SetCPlaneByNumber(n), 0);
        ZVMatrix cplane;
        ASSERT_EQ(doc->GetActiveCPlaneMatrix(cplane), 0);
        // Reset on each pass, since VectorMultiply changes the vector in place and would otherwise
        // turn the result of the previous plane.
        planeX = ZVCoord(1, 0, 0);
        cplane.VectorMultiply(planeX);
    }
    // If both X axes agreed, the typed vector would give the same move in either system and the
    // test would prove nothing.
    ASSERT_GT((planeX - ZVCoord(1, 0, 0)).Magnitude(), 1e-9);
    ASSERT_EQ(doc->Set(ZVXFormCommands::kWorldCoordinates, 0), 0);
    auto* line = As<ZVLine>(Role::LineA);
    const ZVCoord start = line->GetWorldStart();
    Run(std::string("command 41506\n") + kWindow + "answer 1, 0, 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    // The typed (1, 0, 0) has to arrive as the plane's X axis, so the line shifts by planeX and
    // not along world X.
    EXPECT_LT((line->GetWorldStart() - (start + planeX)).Magnitude(), 1e-9);
}

TEST_F(XFormCommandsTest, BoxStretchMovesOnlyTheEndInsideTheWindowAndReplaysFromItsRecording) {
    auto* line = As<ZVLine>(Role::LineA);  // (0, 0)-(4, 4): only its end lies in the window
    auto* other = As<ZVLine>(Role::LineB);
    const ZVCoord otherEnd = other->GetWorldEnd();
    StartRecording();
    // An empty window first: the warning, and the boundary is asked again.
    boxes->Clear();
    // The first two clicks enclose nothing and bring up the warning. The next two give the window
    // round LineA's end, then the menu choice and the vector finish the run.
    Run("command 41634\nclick active 7.5 -9 0\nclick active 9 -7.5 0\n"
        "click active 3 3 0\nclick active 5 5 0\nmenu 1\nanswer 1, 0, 0\nescape\n");
    const std::string recorded = Recorded();
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(672));
    EXPECT_LT((line->GetWorldStart() - ZVCoord(0, 0, 0)).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(5, 4, 0)).Magnitude(), 1e-9);
    EXPECT_LT((other->GetWorldEnd() - otherEnd).Magnitude(), 1e-9);
    // The gap between the commas is the inside set, empty here because the window crosses LineA
    // and holds no entity whole.
    EXPECT_NE(recorded.find("BOXMOVE adBoxAxes, adBoxBoundary, 1, 0, 0, , adBoxCrossing\nNoteState\n"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(UndoSteps(), 1);
    // The undo matters for the replay: from (5, 4), still inside the window, a second stretch
    // would end at (6, 4) and not at (5, 4).
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
    // Run without the window script that Replay loads, because BOXMOVE carries its boundary and
    // its entities in arrays.
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(5, 4, 0)).Magnitude(), 1e-9);
}

TEST_F(XFormCommandsTest, PolygonStretchByTwoPositionsMovesAWhollyInsideLineWhole) {
    auto* line = As<ZVLine>(Role::LineA);
    auto* other = As<ZVLine>(Role::LineB);
    // A polygon round both lines: they lie wholly inside and move whole, by the two positions (the
    // first one backed up from and given again).
    Run("command 41635\nclick active -1 -1 0\nclick active 5 -1 0\nclick active 5 5 0\n"
        "click active -1 5 0\naccept\nmenu 2\nclick active 0 0 0\nbackup\nclick active 1 1 0\n"
        "click active 1 3 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    // The move is (1, 3) - (1, 1) = (0, 2). Had the backup not withdrawn (0, 0), the move would
    // have been (1, 1), from there to the next click.
    EXPECT_LT((line->GetWorldStart() - ZVCoord(0, 2, 0)).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 6, 0)).Magnitude(), 1e-9);
    EXPECT_LT((other->GetWorldStart() - ZVCoord(0, 6, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(UndoSteps(), 1);
}

// The move variants of the commands that take a plane, a direction, factors per axis or point
// pairs: where LineA (0, 0)-(4, 4) ends up, the refusals shown on the way, and one undo step per run.
TEST_F(XFormCommandsTest, PlaneDirectionAxisAndPairCommandsMoveWhereTheirInputSays) {
    // A point on the plane and a second point that sets its normal, here along X.
    const std::string plane = "menu 5\nclick active 10 0 0\nclick active 11 0 0\n";  // x = 10
    // The expected start and end are those of LineA after the last run, told lists the string
    // numbers of the messages in the order shown, and runs is the number of undo steps.
    struct Case {
        const char* name;
        unsigned command;
        std::string answers;
        ZVCoord start, end;
        std::vector<unsigned> told;
        int runs;
    };
    // Along (2, 1, 0), the start (0, 0) needs five steps to reach x = 10 and lands at (10, 5),
    // while the end (4, 4) needs three and lands at (10, 7). The direction (0, 1, 0) runs parallel
    // to that plane and never meets it, hence the refusal. Mirroring in x = 10 maps x to 20 - x,
    // so 0 becomes 20 and 4 becomes 16. The factor 3 for Z shows no effect because the line lies
    // at z = 0.
    const std::vector<Case> cases = {
        {"project along the normal", 41586, plane, {10, 0, 0}, {10, 4, 0}, {}, 1},
        {"project along a direction, one in the plane refused",
         41587,
         plane + "menu 2\nanswer 0, 1, 0\nmenu 2\nanswer 2, 1, 0\n",
         {10, 5, 0},
         {10, 7, 0},
         {10184},
         1},
        {"scale along X",
         41555,
         "click active 0 0 0\nmenu 2\nanswer 1, 0, 0\nanswer 2\n",
         {0, 0, 0},
         {8, 4, 0},
         {},
         1},
        {"scale per axis, a zero factor refused",
         41556,
         "click active 0 0 0\nanswer 0, 1, 1\nanswer 2, 1, 3\n",
         {0, 0, 0},
         {8, 4, 0},
         {10819},
         1},
        {"mirror in a plane", 41570, "menu 4\n" + plane, {20, 0, 0}, {16, 4, 0}, {}, 1},
        {"reposition by two pairs, then on from the to points",
         41522,
         "click active 0 0 0\nclick active 1 0 0\nmenu 11\nclick active 10 0 0\nclick active 10 1 0\n"
         "click active 20 0 0\nclick active 21 0 0\n",
         {20, 0, 0},
         {24, 4, 0},
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* line = As<ZVLine>(Role::LineA);
        // Messages from the previous case must not count towards this one.
        boxes->Clear();
        Run("command " + std::to_string(c.command) + "\n" + kWindow + c.answers + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_LT((line->GetWorldStart() - c.start).Magnitude(), 1e-9)
            << line->GetWorldStart().x() << " " << line->GetWorldStart().y();
        EXPECT_LT((line->GetWorldEnd() - c.end).Magnitude(), 1e-9)
            << line->GetWorldEnd().x() << " " << line->GetWorldEnd().y();
        std::vector<std::string> told, shown;
        for (unsigned id : c.told) told.push_back(ZVWinApp::LoadString(id));
        for (const auto& box : boxes->Shown()) shown.push_back(box.text);
        // Comparing whole lists catches a message too many as well as a missing one.
        EXPECT_EQ(shown, told);
        // Reposition counts two. Its first run turns LineA by 90 degrees about the origin and
        // moves it to (10, 0), so the end is at (6, 4). The second takes the former target points
        // (10, 0) and (10, 1) as its source, turns back by 90 degrees and moves on to (20, 0),
        // with the end at (24, 4).
        EXPECT_EQ(UndoSteps(), c.runs);
        // The cases share one part, so each has to hand LineA back where the next expects it.
        EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
    }
}

TEST_F(XFormCommandsTest, HelicalCopiesTurnAndRiseAndHelicalJoinsReplayFromTheirRecording) {
    // Four copies of 90 degrees, pitch 10, about the vertical axis through the origin: each copy
    // turns a further quarter and rises a further 2.5.
    Run(std::string("command 41603\n") + kWindow +
        "answer 4\nclick active 0 0 0\nmenu 11\nanswer 90\nanswer 10\n"
        "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 8u);
    // Where LineA's end (4, 4, 0) goes: the quarter turns bring it round to its own X and Y after
    // four copies, one full pitch of 10 higher.
    const ZVCoord ends[4] = {{-4, 4, 2.5}, {-4, -4, 5}, {4, -4, 7.5}, {4, 4, 10}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* copy = dynamic_cast<ZVLine*>(built[i * 2]);
        ASSERT_NE(copy, nullptr);
        EXPECT_LT((copy->GetWorldEnd() - ends[i]).Magnitude(), 1e-9) << i;
    }
    // Also removes these copies, so that Built() starts empty for the joined copies below.
    EXPECT_EQ(UndoSteps(), 1);

    // Two copies joined by helical splines; LineA's start on the axis gets none.
    StartRecording();
    // The answers after the second copy count give the axis, the angle, the pitch and a last
    // number, 0.0001, that the radius check at the middle uses as its bound.
    Run(std::string("command 41604\nanswer 2\n") + kWindow +
        "answer 2\nclick active 0 0 0\nmenu 11\nanswer 90\nanswer 10\nanswer 0.0001\nescape\n");
    const std::string recorded = Recorded();
    EXPECT_EQ(Player()->Error(), "");
    std::vector<ZVNURBSpline*> splines;
    for (ZVEntity* e : Built())
        if (auto* sp = dynamic_cast<ZVNURBSpline*>(e)) splines.push_back(sp);
    // Each copy is joined to the one before it, not to the original: three ends off the axis times
    // two copies.
    ASSERT_EQ(splines.size(), 6u);
    for (ZVNURBSpline* sp : splines) {
        ZVCoord a, mid, b;
        ASSERT_EQ(sp->Evaluate(false, false, 1, 0.0, nullptr, &a), 0);
        ASSERT_EQ(sp->Evaluate(false, false, 1, 0.5, nullptr, &mid), 0);
        ASSERT_EQ(sp->Evaluate(false, false, 1, 1.0, nullptr, &b), 0);
        const double r = std::hypot(a.x(), a.y());
        // A quarter turn counter-clockwise and 2.5 up; half of each at the middle, on the cylinder.
        EXPECT_NEAR(std::hypot(b.x(), b.y()), r, 1e-9);
        // The raw difference can be off by a full turn. From (-4, 4) at 135 degrees to (-4, -4) at
        // -135 it is -270, which Normalize has to bring to 90.
        EXPECT_NEAR(ZVMath::Normalize(std::atan2(b.y(), b.x()) - std::atan2(a.y(), a.x())), kCommandsPi / 2,
                    1e-9);
        EXPECT_NEAR(b.z() - a.z(), 2.5, 1e-9);
        // The middle gets looser bounds than the ends, because a spline meets the helix exactly at
        // its ends but follows it approximately between them.
        EXPECT_NEAR(std::hypot(mid.x(), mid.y()), r, 1e-4);
        EXPECT_NEAR(mid.z() - a.z(), 1.25, 1e-3);
    }
    EXPECT_NE(recorded.find("XFORM 2, 0, 3, adXForm, adXFormHelix\nNoteState\n"), std::string::npos)
        << recorded;
    const std::vector<ZVCoord> want = Samples();
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_TRUE(Built().empty());
    // Starts from the part the undo restored; samples taken with the first copies still there
    // would not match in number.
    Replay(recorded);
    const std::vector<ZVCoord> got = Samples();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_LT((got[i] - want[i]).Magnitude(), 1e-9) << i;
}

}  // namespace

namespace {

// The selection is shown highlighted while the command works on it, and nothing stays highlighted
// once the command ended, whether a run ended it or the prompt after it.
TEST_F(XFormCommandsTest, NothingStaysHighlightedAfterTheCommand) {
    // Two scripts complete a run and then escape. The third escapes at the vector prompt with the
    // lines selected and nothing moved.
    const std::string scripts[] = {
        std::string("command 41539\n") + kWindow + "answer 2\nclick active 0 0 0\nmenu 11\nanswer 60\nescape\n",
        std::string("command 41507\n") + kWindow + "answer 1\nanswer 1, 0, 0\nescape\n",
        std::string("command 41506\n") + kWindow + "escape\n",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        Run(script);
        EXPECT_EQ(Player()->Error(), "");
        // Goes through the whole level, copies as well as originals. Nothing is undone between the
        // scripts, so copies from one are still there for the next.
        for (ZVEntity* e : level->entities()) EXPECT_FALSE(e->IsHighlighted()) << e->GetTypeString();
    }
}

}  // namespace

// The box stretch over the shared input part: what moves whole, what only stretches, what the sets
// carry once, and BOXMOVE replayed.
#include "xform/ZVBoxStretch.h"

#include "entities/curves/ZVLine.h"
#include "macro/ZVMLInterpreter.h"
#include "tests/select/ZVInputPartFixture.h"
#include "xform/ZVXFormCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the box stretch directly on the fixture's part, without a command or an input script.
// Callers hand over two sets: entities that move whole and entities of which just the points
// inside the window move. Results are judged by line ends in world coordinates and by the number
// of undo steps. The second half turns a stretch into macro text, runs it through the interpreter,
// and then feeds the interpreter macros with one bad argument each.
void ExpectNearStretch(const ZVCoord& got, const ZVCoord& want) {
    EXPECT_LT((got - want).Magnitude(), 1e-9)
        << "(" << got.x() << ", " << got.y() << ", " << got.z() << ") want (" << want.x() << ", " << want.y()
        << ", " << want.z() << ")";
}

// A window in the top view's coordinates.
std::vector<ZVCoord> Window(double x0, double y0, double x1, double y1) {
    // The corners run round the rectangle in order and the first is not repeated: Window(3, 3, 5,
    // 5) is the same loop as the macro array adB below.
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

class BoxStretchTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVXFormCommands::Install();
        // Empties the undo list so that UndoSteps counts from the start of the test body.
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        ZVXFormCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    int UndoSteps() {
        // Counting means undoing, so after a call the part is back at its state at the last purge.
        // The cap ends the loop should Undo keep succeeding.
        int n = 0;
        while (doc->Undo() && n < 100) ++n;
        return n;
    }
};

TEST_F(BoxStretchTest, ACrossingLineMovesOnlyItsEndInsideAndAnInsideCompositeMovesOnce) {
    auto* line = As<ZVLine>(Role::LineA);  // (0, 0) to (4, 4): only its end lies in the window
    auto* member = As<ZVLine>(Role::MemberA);
    const ZVCoord start = line->GetWorldStart(), memberStart = member->GetWorldStart();
    // The composite is listed beside its own member. Prune has to drop the member, which its
    // composite already carries, or it could shift twice.
    std::vector<ZVEntity*> inside{Entity(Role::Composite), member}, crossing{line};
    EXPECT_FALSE(ZVBoxStretch::Prune(inside, crossing));
    EXPECT_EQ(inside, std::vector<ZVEntity*>{Entity(Role::Composite)});
    ASSERT_EQ(ZVBoxStretch::Stretch(*doc, inside, crossing, ZVMatrix(), Window(3, 3, 5, 5), {1, 0, 0}), 0);
    ExpectNearStretch(line->GetWorldStart(), start);
    ExpectNearStretch(line->GetWorldEnd(), {5, 4, 0});
    ExpectNearStretch(member->GetWorldStart(), memberStart + ZVCoord(1, 0, 0));
    // The whole move and the stretch share one undo step, which the next two checks need to find
    // both lines restored.
    EXPECT_EQ(UndoSteps(), 1);
    ExpectNearStretch(line->GetWorldEnd(), {4, 4, 0});
    ExpectNearStretch(member->GetWorldStart(), memberStart);
    // Nothing in either set: refused, nothing noted.
    EXPECT_EQ(ZVBoxStretch::Stretch(*doc, {}, {}, ZVMatrix(), Window(3, 3, 5, 5), {1, 0, 0}), 29);
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(BoxStretchTest, ARecordedStretchReplaysAndAWrongOneStopsTheMacro) {
    auto* line = As<ZVLine>(Role::LineA);
    auto* other = As<ZVLine>(Role::LineB);
    // LineB starts at (0, 4), outside the window, yet moves whole to (0, 6) because it is listed
    // as inside.
    const std::vector<ZVEntity*> inside{other}, crossing{line};
    const std::string recorded =
        ZVBoxStretch::RecordText(inside, crossing, ZVMatrix(), Window(3, 3, 5, 5), {0, 2, 0});
    EXPECT_NE(recorded.find("BOXMOVE adBoxAxes, adBoxBoundary, 0, 2, 0, adBoxInside, adBoxCrossing\n"),
              std::string::npos)
        << recorded;
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    ExpectNearStretch(line->GetWorldStart(), {0, 0, 0});
    // One shift of 2 from (4, 4): RecordText wrote text without moving the line, and the replay
    // did the move.
    ExpectNearStretch(line->GetWorldEnd(), {4, 6, 0});
    ExpectNearStretch(other->GetWorldStart(), {0, 6, 0});
    const ZVCoord end = line->GetWorldEnd();

    const std::string axes =
        "CLEAR adA\nDOUBLE adA[0]\nARRAY adA[16] = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}\n";
    const std::string box = "CLEAR adB\nDOUBLE adB[0]\nARRAY adB[12] = {3,3,0, 5,3,0, 5,5,0, 3,5,0}\n";
    const std::string ids =
        "CLEAR adI\nDOUBLE adI[0]\nARRAY adI[1] = {" + std::to_string(line->GetID()) + "}\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    // Each case spoils one argument: an unknown ID, a boundary of two points, nine values for the
    // axes, and both entity sets left out.
    const Case cases[] = {
        {axes + box + "CLEAR adI\nDOUBLE adI[0]\nARRAY adI[1] = {999999}\nBOXMOVE adA, adB, 1, 0, 0, , adI\n",
         "no entity with ID 999999"},
        {axes + "CLEAR adB\nDOUBLE adB[0]\nARRAY adB[6] = {3,3,0, 5,5,0}\n" + ids +
             "BOXMOVE adA, adB, 1, 0, 0, , adI\n",
         "at least 3 points"},
        {box + "CLEAR adA\nDOUBLE adA[0]\nARRAY adA[9]\n" + ids + "BOXMOVE adA, adB, 1, 0, 0, , adI\n",
         "16 values expected"},
        {axes + box + "BOXMOVE adA, adB, 1, 0, 0\n", "no entity to move or stretch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new interpreter for each case keeps variables and the error reason of the last one
        // out.
        ZVMLInterpreter bad(*doc);
        const ZVStatus failed = bad.RunText(c.text, "bad.zml");
        ASSERT_FALSE(failed.ok());
        EXPECT_NE(failed.error().message.find("bad.zml:"), std::string::npos) << failed.error().message;
        EXPECT_NE(bad.ErrorReason().find(c.reason), std::string::npos) << bad.ErrorReason();
        ExpectNearStretch(line->GetWorldEnd(), end);
    }
}

}  // namespace

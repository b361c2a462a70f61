// A macro run as the user undoes it: NOTESTATE closes an undo step, the run's end the last one, and a
// statement stopped by an error or an exception takes back what it began while the statements
// before it stay.
#include "macro/ZVMLInterpreter.h"

#include "ZVMLInterpreterTestKit.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ZVMLInterpreterUndoTest : public ZVMLInterpreterFixture {
protected:
    void SetUp() override {
        ZVMLInterpreterFixture::SetUp();
        doc.PurgeUndo(true);
    }
    ZVLevel* LevelA() const { return doc.GetDatabase()->GetChildLevel(5); }
    ZVLevel* LevelOf(int number) const { return doc.GetDatabase()->GetChildLevel(number); }
    std::size_t Entities() const {
        std::size_t n = 0;
        for (ZVDatabaseIterator it(doc.GetDatabase()); it.valid(); ++it) ++n;
        return n;
    }
};

// Nine statements that build: a level, two lines, a NOTESTATE, a circle, a declaration and a line.
const char* const kNine =
    "CLEAR hA\n"
    "HLEVEL hA\n"
    "LEVEL hA, , \"A\", 5, 1, 1, 1, -1, -1, -1, -1\n"
    "LINE 0, 0, 0, 10, 0, 0, 1, hA\n"
    "LINE 0, 0, 0, 0, 10, 0, 1, hA\n"
    "NoteState\n"
    "CIRCLE 0, 0, 0, 5, 1, hA\n"
    "DOUBLE r = 2\n"
    "LINE 0, 0, 0, 0, 0, 10, 1, hA\n";

// However the tenth statement fails, the part keeps the nine statements' work as two undo steps
// (NOTESTATE split them) and nothing of the tenth: undo takes back the last step, then the first,
// and redo brings both again. The last entity is the one the ninth statement made.
TEST_F(ZVMLInterpreterUndoTest, AMacroStoppedAtItsTenthStatementKeepsNineAsItsUndoSteps) {
    struct Case {
        const char* what;
        const char* tenth;
    };
    const Case cases[] = {
        // Places the composite on the level, then finds that hA is no HENTITY.
        {"an error after the statement changed the part", "COMPOSITE hA, \"C\", 1, hA\n"},
        {"an error before it changed anything", "LINE 0, 0, 0, 1, 1, 0, 1, hA, notDefined\n"},
        {"ABORT", "ABORT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVStatus run = Run(std::string(kNine) + c.tenth + "LINE 0, 0, 0, 5, 5, 5, 1, hA\n");
        ASSERT_FALSE(run.ok());
        EXPECT_EQ(interp->ErrorLine(), 10);
        EXPECT_EQ(interp->StatementsRun(), 9u);  // the tenth did not complete
        ASSERT_NE(LevelA(), nullptr);
        EXPECT_EQ(LevelA()->entity_list_size(), 4u);
        EXPECT_EQ(Entities(), 4u);
        zv_ptr<ZVEntity> last;
        ZVMLSystemVars::GetLastEntity(last);
        auto* line = dynamic_cast<ZVLine*>(last.get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetEnd().z(), 10);
        EXPECT_TRUE(doc.GetGDoc().open_step_empty());

        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(LevelA()->entity_list_size(), 2u);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(LevelA(), nullptr);
        EXPECT_EQ(Entities(), 0u);
        EXPECT_FALSE(doc.Undo());
        ASSERT_TRUE(doc.Redo());
        ASSERT_TRUE(doc.Redo());
        EXPECT_FALSE(doc.Redo());
        ASSERT_NE(LevelA(), nullptr);
        EXPECT_EQ(LevelA()->entity_list_size(), 4u);

        // The next case starts from an empty part again.
        while (doc.Undo()) {
        }
        doc.PurgeUndo(true);
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

// A run without NOTESTATE is one undo step, and so is the stretch after a run's last NOTESTATE; a
// NOTESTATE with nothing new before it leaves no empty step behind.
TEST_F(ZVMLInterpreterUndoTest, NoteStateSplitsARunIntoStepsAndTheRunsEndClosesTheLast) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::size_t> afterEachUndo;  // entities on level A, newest step first
    };
    const std::string level = "CLEAR hA\nHLEVEL hA\nLEVEL hA, , \"A\", 5\n";
    const std::string line = "LINE 0, 0, 0, 10, 0, 0, 1, hA\n";
    const Case cases[] = {
        {"no NOTESTATE", level + line + line, {0}},
        {"NOTESTATE at the end", level + line + line + "NoteState\n", {0}},
        {"NOTESTATE twice in a row", level + line + "NoteState\nNoteState\n" + line, {1, 0}},
        {"NOTESTATE in a loop",
         level + "INT i = 0\nagain:\n" + line + "NoteState\ni = i + 1\nIF (i < 3) GOTO again\n",
         {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZVStatus run = Run(c.text);
        ASSERT_TRUE(run.ok()) << run.error().message;
        EXPECT_EQ(doc.GetGDoc().undo_count(), c.afterEachUndo.size());
        for (const std::size_t left : c.afterEachUndo) {
            ASSERT_TRUE(doc.Undo());
            EXPECT_EQ(LevelA() ? LevelA()->entity_list_size() : 0u, left);
        }
        EXPECT_EQ(LevelA(), nullptr);
        EXPECT_FALSE(doc.Undo());
        doc.PurgeUndo(true);
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

// A recording as the commands write it, replayed: the same declarations and the same LINE texts
// come again and again over changing values, literal LINE texts repeat, a loop carries the same
// statements with new values. The part gets exactly the lines the values say, as one undo step;
// undo takes them all back, redo brings the same part byte for byte, and the part saved and opened
// again holds the same lines.
TEST_F(ZVMLInterpreterUndoTest, ARecordingOfRepeatedStatementsReplaysAsOneStepThatUndoRedoAndSaveKeep) {
    using Line = std::array<double, 6>;
    const auto linesOf = [](ZVPartDoc& part) {
        std::vector<Line> lines;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it)
            if (auto* line = dynamic_cast<ZVLine*>(it.second())) {
                const ZVCoord a = line->GetStart(), b = line->GetEnd();
                lines.push_back({a.x(), a.y(), a.z(), b.x(), b.y(), b.z()});
            }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const auto number = [](int k) { return std::to_string(k / 4) + (k % 4 == 0 ? "" : k % 4 == 1 ? ".25" : k % 4 == 2 ? ".5" : ".75"); };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto value = [&](double& v) {
            const int k = static_cast<int>(random() % 41) - 20;  // a few values, so texts repeat
            v = k / 4.0;
            return (k < 0 ? "-" : "") + number(k < 0 ? -k : k);
        };
        std::string text = "CLEAR hL\nHLEVEL hL\nLEVEL hL, , \"L\", 7\n";
        std::vector<Line> want;
        for (int pass = 0, passes = 20 + static_cast<int>(random() % 40); pass < passes; ++pass) {
            Line l{};
            switch (random() % 3) {
                case 0: {  // the positions as variables, as the line command records them
                    std::string e[6];
                    for (int i = 0; i < 6; ++i) e[i] = value(l[static_cast<std::size_t>(i)]);
                    text += "CLEAR x1, y1, z1\nDOUBLE x1, y1, z1\nx1 = " + e[0] + "\ny1 = " + e[1] + "\nz1 = " + e[2] +
                            "\n\nCLEAR x2, y2, z2\nDOUBLE x2, y2, z2\nx2 = " + e[3] + "\ny2 = " + e[4] +
                            "\nz2 = " + e[5] + "\nLINE x1, y1, z1, x2, y2, z2, 1, hL\n";
                    break;
                }
                case 1: {  // the positions written out
                    std::string e[4];
                    for (int i = 0; i < 4; ++i) e[i] = value(l[static_cast<std::size_t>(i < 2 ? i : i + 1)]);
                    text += "LINE " + e[0] + ", " + e[1] + ", 0, " + e[2] + ", " + e[3] + ", 0, 1, hL\n";
                    break;
                }
                default: {  // a loop over the same statements
                    const int times = 1 + static_cast<int>(random() % 3);
                    double y = 0;
                    const std::string ys = value(y);
                    text += "INT i" + std::to_string(pass) + " = 0\nloop" + std::to_string(pass) + ":\nCLEAR x1, y1\nDOUBLE x1, y1\nx1 = i" +
                            std::to_string(pass) + "\ny1 = " + ys + "\nLINE x1, y1, 0, x1, 5, 0, 1, hL\ni" +
                            std::to_string(pass) + " = i" + std::to_string(pass) + " + 1\nIF (i" + std::to_string(pass) +
                            " < " + std::to_string(times) + ") GOTO loop" + std::to_string(pass) + "\n";
                    for (int i = 0; i < times; ++i) want.push_back({double(i), y, 0, double(i), 5, 0});
                    continue;
                }
            }
            want.push_back(l);
        }
        text += "NoteState\n";
        std::sort(want.begin(), want.end());

        const ZVStatus run = Run(text);
        ASSERT_TRUE(run.ok()) << run.error().message;
        EXPECT_EQ(linesOf(doc), want);
        EXPECT_EQ(doc.GetGDoc().undo_count(), 1u);
        EXPECT_TRUE(doc.GetGDoc().open_step_empty());
        const std::string saved = doc.Save(g_encoding::binary);

        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(LevelOf(7), nullptr);
        EXPECT_EQ(Entities(), 0u);
        EXPECT_FALSE(doc.Undo());
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(linesOf(doc), want);
        EXPECT_TRUE(doc.Save(g_encoding::binary) == saved);

        ZVPartDoc reopened;
        ASSERT_TRUE(reopened.Open(saved).ok());
        EXPECT_EQ(linesOf(reopened), want);

        while (doc.Undo()) {
        }
        doc.PurgeUndo(true);
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

// The failure point: a listener of the level that throws while the level takes a new entity, after
// the statement has made the entity and put it in the level's list.
struct Thrower {
    enum Kind { Nothing, StdException, Other } kind = Nothing;
    static void OnAdded(void*, void*, GAtom*, void* context) {
        switch (static_cast<Thrower*>(context)->kind) {
            case Nothing:
                return;
            case StdException:
                throw std::runtime_error("listener failed");
            case Other:
                throw 42;
        }
    }
};

// An exception from inside a statement takes back that statement: the part is, byte for byte, the
// part that the statements before it alone build, and the run names the statement's line.
TEST_F(ZVMLInterpreterUndoTest, AnExceptionInsideAStatementLeavesThePartAsBeforeIt) {
    const std::string first = "CLEAR hA\nHLEVEL hA\nLEVEL hA, , \"A\", 5\nLINE 0, 0, 0, 10, 0, 0, 1, hA\n";
    const std::string second = "LINE 0, 0, 0, 0, 10, 0, 1, hA\nLINE 0, 0, 0, 0, 0, 10, 1, hA\n";
    struct Case {
        const char* what;
        Thrower::Kind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"a standard exception", Thrower::StdException, "internal error: listener failed"},
        {"an exception of another kind", Thrower::Other, "internal error of an unknown kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc reference;
        reference.PurgeUndo(true);
        ASSERT_TRUE(ZVMLInterpreter(reference).RunText(first, "first.zvm").ok());
        ZVMLVars::ClearAllVariables(nullptr);

        ZVPartDoc part;
        part.PurgeUndo(true);
        ASSERT_TRUE(ZVMLInterpreter(part).RunText(first, "first.zvm").ok());
        ZVLevel* level = part.GetDatabase()->GetChildLevel(5);
        ASSERT_NE(level, nullptr);
        Thrower thrower;
        level->add_entity_added_callback(&Thrower::OnAdded, &thrower);
        thrower.kind = c.kind;
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunText("DOUBLE z = 10\n" + second, "second.zvm");
        ASSERT_FALSE(run.ok());
        EXPECT_EQ(interpreter.ErrorLine(), 2);
        EXPECT_EQ(interpreter.ErrorReason(), c.reason);
        EXPECT_EQ(part.GetGDoc().lock_count(), 0);
        EXPECT_FALSE(ZVWinApp::DBLocked());
        EXPECT_EQ(level->entity_list_size(), 1u);
        EXPECT_TRUE(part.Save(g_encoding::binary) == reference.Save(g_encoding::binary));

        // The part goes on working: the statement runs once nothing throws, and undo takes it back.
        thrower.kind = Thrower::Nothing;
        ASSERT_TRUE(ZVMLInterpreter(part).RunText(second, "again.zvm").ok());
        EXPECT_EQ(level->entity_list_size(), 3u);
        ASSERT_TRUE(part.Undo());
        EXPECT_EQ(level->entity_list_size(), 1u);
        level->remove_entity_added_callback(&Thrower::OnAdded, &thrower);
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

}  // namespace

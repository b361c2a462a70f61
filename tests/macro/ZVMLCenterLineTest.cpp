// Centre lines and marks exported as a macro and replayed into a new part come back the same (the
// model lines, and the settings and points the model lines do not show); a CENTERLINE statement
// that cannot be carried out stops the macro at its line with its reason, leaving nothing.
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartDump.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CenterLineReplayTest : public ZVHeadlessFixture {
protected:
    // The call is static and names no part or interpreter, so variables are cleared on both sides
    // of a test to keep one run's names out of the next.
    void SetUp() override { ZVMLVars::ClearAllVariables(nullptr); }
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    // Gathers the centre lines in database order, which the replay test relies on when it pairs
    // originals with copies by index. The pointers still belong to the part and must not outlive
    // it.
    static std::vector<ZVCenterLine*> CentreLines(const ZVPartDoc& part) {
        std::vector<ZVCenterLine*> all;
        const ZVDatabase* db = part.GetDatabase();
        for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e))
            if (auto* c = dynamic_cast<ZVCenterLine*>(e)) all.push_back(c);
        return all;
    }
};

TEST_F(CenterLineReplayTest, ExportedCentreLinesReplayToTheSameModel) {
    ZVPartDoc original;
    ZVStore& store = original.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Centres", 6, true, true, true);
    original.GetDatabase()->AddLevel(level);
    // A quarter turn about z and a move, exact in ten decimals.
    const double v[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 12.5, -3.25, 0.5, 1};
    ZVMatrix turned;
    turned = v;
    ZVEntityAttrib a;
    a.basic.colour = 12;
    a.basic.pen = 3;
    const double radius = 1.5;
    const ZVCoord far(10.25, 4, 0);
    // Makes one centre line of each type. Types 0 to 2 are lines and get a second point; types 3
    // to 7 are marks and get a radius. Types 1 and 5 set the absolute flag, so each of the two
    // groups has members with and without it.
    for (int type = 0; type <= 7; ++type) {
        const auto kind = static_cast<ZVS::CenterlineType>(type);
        // As the centre line command makes them: the line style of the type.
        a.basic.style = ZVCenterLine::StyleOf(static_cast<unsigned char>(type));
        // The form not in use gets a null pointer. The extensions 0.125 and 0.375 are exact in
        // binary, so they can be compared for equality after the trip through text.
        ZVCenterLine* c = type <= 2 ? store.create<ZVCenterLine>(nullptr, a, turned, kind, type == 1, 0.125,
                                                                 ZVCoord(1, 2, 0), &far, nullptr)
                                    : store.create<ZVCenterLine>(nullptr, a, turned, kind, type == 5, 0.375,
                                                                 ZVCoord(-1, 0.5, 0), nullptr, &radius);
        level->add_entity(c);
    }
    original.NoteState();

    const std::string path = dir / "centres.zml";
    std::vector<ZVEntity*> all;
    // Only the centre lines themselves are handed to the export; the pieces they own are left to
    // the next test.
    for (ZVCenterLine* c : CentreLines(original)) all.push_back(c);
    // One for each type from 0 to 7. Without this check, a walk that missed some would merely
    // compare fewer of them.
    ASSERT_EQ(all.size(), 8u);
    ASSERT_TRUE(ZVSelectionExport::Write(all, path).ok());
    ZVPartDoc replayed;
    ZVMLInterpreter interpreter(replayed);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    EXPECT_EQ(ZVPartDump::Model(original), ZVPartDump::Model(replayed));
    const std::vector<ZVCenterLine*> before = CentreLines(original), after = CentreLines(replayed);
    // The loop below indexes both lists by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("type " + std::to_string(before[i]->GetType()));
        const ZVCenterLine& x = *before[i];
        const ZVCenterLine& y = *after[i];
        EXPECT_EQ(x.GetType(), y.GetType());
        EXPECT_EQ(x.IsAbsolute(), y.IsAbsolute());
        EXPECT_EQ(x.GetExtension(), y.GetExtension());
        EXPECT_EQ(x.GetRadius(), y.GetRadius());
        EXPECT_EQ(x.GetFirstPoint(), y.GetFirstPoint());
        // Types 3 to 7 were made without a second point, so there is none to compare.
        if (x.GetType() <= 2) {
            EXPECT_EQ(x.GetSecondPoint(), y.GetSecondPoint());
        }
        // Checked against the type as well as against the copy: comparing the two alone would pass
        // if both carried the same wrong style.
        EXPECT_EQ(x.GetStyle(), ZVCenterLine::StyleOf(x.GetType()));
        EXPECT_EQ(x.GetStyle(), y.GetStyle());
        EXPECT_EQ(x.GetNetColor(), y.GetNetColor());
        EXPECT_EQ(x.GetNetPen(), y.GetNetPen());
        EXPECT_EQ(x.GetLevel()->GetLevelNumberString(), y.GetLevel()->GetLevelNumberString());
        // Compares whether each side has a point at all, not where it lies.
        EXPECT_EQ(x.GetPoint() != nullptr, y.GetPoint() != nullptr);
        const std::vector<ZVLine*> lx = x.GetLines(), ly = y.GetLines();
        ASSERT_EQ(lx.size(), ly.size());
        for (std::size_t k = 0; k < lx.size(); ++k) {
            // The ends are computed positions, so they get a tiny tolerance instead of equality.
            // Start is matched with start and end with end, so a line that came back reversed
            // would fail.
            EXPECT_NEAR((lx[k]->GetWorldStart() - ly[k]->GetWorldStart()).Magnitude(), 0.0, 1e-12);
            EXPECT_NEAR((lx[k]->GetWorldEnd() - ly[k]->GetWorldEnd()).Magnitude(), 0.0, 1e-12);
        }
    }
}

// Exporting everything the part holds, as a whole-part selection does, reaches the lines and point
// a centre line owns as well; its own statement rebuilds them, so they must not be written again.
TEST_F(CenterLineReplayTest, AWholePartExportWritesOwnedPiecesOnlyThroughTheirOwner) {
    ZVPartDoc original;
    ZVStore& store = original.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Centres", 6, true, true, true);
    original.GetDatabase()->AddLevel(level);
    ZVEntityAttrib a;
    a.basic.style = ZVCenterLine::StyleOf(3);
    const double radius = 2.0;
    const ZVCoord far(8, 0, 0);
    // A cross mark, a centre line and a plain line, which is still written on its own.
    level->add_entity(store.create<ZVCenterLine>(nullptr, a, ZVMatrix(), static_cast<ZVS::CenterlineType>(3),
                                                 false, 0.25, ZVCoord(1, 1, 0), nullptr, &radius));
    // Type 0 takes the far end and no radius, the opposite of the mark above, so both kinds of
    // owner are in the export.
    level->add_entity(store.create<ZVCenterLine>(nullptr, a, ZVMatrix(), static_cast<ZVS::CenterlineType>(0),
                                                 false, 0.25, ZVCoord(0, -2, 0), &far, nullptr));
    level->add_entity(store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 5, 0), ZVCoord(3, 5, 0)));
    original.NoteState();

    std::vector<ZVEntity*> all;
    const ZVDatabase* db = original.GetDatabase();
    // Unlike the first test, this walk keeps every entity it meets, whatever its class.
    for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e)) all.push_back(e);
    // Three entities were added by hand, so a count above three proves that the walk also reached
    // owned ones. Otherwise the test could pass without trying what it is about.
    ASSERT_GT(all.size(), 3u);  // the owned pieces are among them
    const std::string path = dir / "whole.zml";
    ASSERT_TRUE(ZVSelectionExport::Write(all, path).ok());
    ZVPartDoc replayed;
    ZVMLInterpreter interpreter(replayed);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    // Owned pieces written a second time would come back as entities of their own beside those the
    // centre line statements rebuild, and the two dumps would differ.
    EXPECT_EQ(ZVPartDump::Model(original), ZVPartDump::Model(replayed));
    EXPECT_EQ(CentreLines(replayed).size(), 2u);
}

// Runs each faulty statement on a new part and checks three things: the reason, the file and line
// at the front of the message, and that no centre line remains.
TEST_F(CenterLineReplayTest, ABadStatementStopsWithFileLineAndReasonLeavingNothing) {
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
    };
    // In each row the faulty statement is the last line, after the declarations it needs. A line
    // takes six values, its two ends, and a mark four, its centre and radius: type 3 with p[6] and
    // type 2 with p[4] therefore both fail on the array's size. The reason is a fragment, so it
    // need not be the full text.
    const Case cases[] = {
        {"a mark with the ends of a line", "DOUBLE p[6]\nCENTERLINE 3, 0.1, 0, , , p, 9, hL\n",
         "CENTERLINE, argument 6: 4 values expected (the centre and the radius), the array holds 6"},
        {"a line with a centre and radius", "DOUBLE p[4]\nCENTERLINE 2, 0.1, 0, , , p, 9, hL\n",
         "6 values expected (both ends), the array holds 4"},
        {"type 8", "DOUBLE p[4]\nCENTERLINE 8, 0.1, 0, , , p, 9, hL\n", "centre line type 0 to 7 expected"},
        {"absolute 2", "DOUBLE p[6]\nCENTERLINE 0, 0.1, 2, , , p, 9, hL\n", "0 (a factor) or 1 (a length)"},
        {"a location given", "DOUBLE p[6]\nCENTERLINE 0, 0.1, 0, hL, , p, 9, hL\n",
         "CENTERLINE, argument 4: locations are not replayed"},
        {"negative radius", "DOUBLE p[0]\nARRAY p[4] = {0, 0, 0, -1}\nCENTERLINE 4, 0.1, 0, , , p, 9, hL\n",
         "the radius must not be negative"},
        {"non-numeric extension", "DOUBLE p[6]\nCENTERLINE 0, \"long\", 0, , , p, 9, hL\n",
         "CENTERLINE, argument 2: a number expected, not a text"},
        {"points not an array", "DOUBLE p\nCENTERLINE 0, 0.1, 0, , , p, 9, hL\n", "p is not a DOUBLE array"},
        {"level handle of the wrong type", "HENTITY hE\nDOUBLE p[6]\nCENTERLINE 0, 0.1, 0, , , p, 9, hE\n",
         "CENTERLINE, argument 8: hE is not an HLEVEL"},
        {"colour 64", "DOUBLE p[6]\nCENTERLINE 0, 0.1, 0, , , p, 9, hL, 64\n", "colour 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case declares hL again, and most declare p with a size or kind of their own, so
        // names from the case before must be gone.
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        // These two lines create the level that hL stands for, so the statement fails for its own
        // fault and not for want of a level.
        const std::string text = std::string("HLEVEL hL\nLEVEL hL, , \"Centres\", 7\n") + c.statement;
        const ZVStatus st = interpreter.RunText(text, "centres.zvm");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
        // The text ends with the faulty statement and its line break, so the number of line breaks
        // is that statement's line number. The type 3 case has two lines of preparation and two of
        // its own, which gives "centres.zvm:4: ".
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        // Searching backwards from position 0 can only match at the very start, so the message
        // must begin with the file and line.
        EXPECT_EQ(st.error().message.rfind("centres.zvm:" + std::to_string(lines) + ": ", 0), 0u)
            << st.error().message;
        // Only centre lines are looked for, since the level made by the first two lines is not
        // part of the failed statement.
        EXPECT_TRUE(CentreLines(part).empty());
    }
}

}  // namespace

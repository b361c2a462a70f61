// Hatches exported as a macro and replayed into a new part come back with the same lines, spacing,
// angle, name, pattern and sequence (a replayed hatch has no borders); XHATCH and HATCHEXTRA lines that
// cannot be carried out stop the run with file, line and reason and leave nothing behind.
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartDump.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace {

// Holds the two parts of a round trip. Macro variables belong to ZVMLVars and not to an
// interpreter or a part, so they are cleared before and after each test; otherwise a name declared
// in one test would still exist in the next.
class HatchRoundTripTest : public ZVHeadlessFixture {
protected:
    void SetUp() override { ZVMLVars::ClearAllVariables(nullptr); }
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    // Passing nullptr yields the first entity and passing an entity yields the one after it. The
    // pointers are borrowed from the part, so use them only while it lives.
    static std::vector<ZVEntity*> Entities(const ZVPartDoc& part) {
        std::vector<ZVEntity*> all;
        const ZVDatabase* db = part.GetDatabase();
        for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e)) all.push_back(e);
        return all;
    }
    // Keeps the database order, which lets the round trip pair the hatches of both parts by index.
    static std::vector<ZVHatch*> Hatches(const ZVPartDoc& part) {
        std::vector<ZVHatch*> hatches;
        for (ZVEntity* e : Entities(part))
            if (auto* h = dynamic_cast<ZVHatch*>(e)) hatches.push_back(h);
        return hatches;
    }

    // Gets its contents from the test; replayed_ stays empty until the macro runs, so whatever it
    // holds came from the file.
    ZVPartDoc original_;
    ZVPartDoc replayed_;
};

TEST_F(HatchRoundTripTest, ExportedHatchesReplayWithTheirLinesAndWhatXHatchLeavesOut) {
    ZVStore& store = original_.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Hatches", 3, true, true, true);
    original_.GetDatabase()->AddLevel(level);
    std::vector<ZVLine*> square;
    const ZVCoord c[4] = {{0, 0, 0}, {7, 0, 0}, {7, 5, 0}, {0, 5, 0}};
    zv_ptr_set<ZVEntity> borders;
    for (int i = 0; i < 4; ++i) {
        // The modulo closes the outline: side 3 runs from (0, 5, 0) back to c[0].
        ZVLine* side = store.create<ZVLine>(nullptr, ZVEntityAttrib(), c[i], c[(i + 1) % 4]);
        level->add_entity(side);
        borders.add(zv_ptr_base(side, kPtrStandard));
    }
    ZVEntityAttrib red;
    red.basic.colour = 12;
    red.basic.pen = 2;
    // A double hatch at an angle, and a double one of the user's own with a quote in its name.
    ZVHatch* crossed = store.create<ZVHatch>(nullptr, red, ZVMatrix(), nullptr, 17, 0.3, 0.75,
                                             ZVHatch::Types{}, false, std::string("Cross"));
    level->add_entity(crossed);
    crossed->SetBorderEntities(borders);
    ZVHatch* own = store.create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 0, 0.0, 0.5,
                                         ZVHatch::Types{1, 4, 2, 3}, true, std::string("Mine \"7\"\\"));
    level->add_entity(own);
    own->SetBorderEntities(borders);
    // Without lines on both hatches the coordinate loop below would have nothing to compare and
    // would pass.
    ASSERT_GT(crossed->GetNumRefLines(2), 0u);
    ASSERT_GT(own->GetNumRefLines(4), 0u);
    original_.NoteState();

    const std::string path = dir / "hatches.zml";
    ASSERT_TRUE(ZVSelectionExport::Write(Entities(original_), path).ok());
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    // The matrices travel at the export's ten decimals: compared apart, within that.
    const auto withoutMatrices = [](const std::string& dump) {
        // The character class has no letter but e, so a match ends at the word lines: " matrix 1 0
        // -2.5 lines" becomes " matrix lines". A matrix holding nan or inf does not match and
        // stays in the text.
        return std::regex_replace(dump, std::regex(" matrix[-0-9.e ]+ lines"), " matrix lines");
    };
    EXPECT_EQ(withoutMatrices(ZVPartDump::Model(original_)), withoutMatrices(ZVPartDump::Model(replayed_)));
    const std::vector<ZVHatch*> before = Hatches(original_), after = Hatches(replayed_);
    // Must end the test on a mismatch, since the loop indexes both hatches.
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ZVHatch& a = *before[i];
        const ZVHatch& b = *after[i];
        for (std::size_t t = 0; t < 4; ++t) {
            // Equal sizes are asserted first because the inner loop indexes b by the size of a.
            ASSERT_EQ(a.GetLines()[t].size(), b.GetLines()[t].size());
            for (std::size_t k = 0; k < a.GetLines()[t].size(); ++k)
                EXPECT_NEAR(a.GetLines()[t][k], b.GetLines()[t][k], 1e-6);
        }
        // Spacing and angle are compared exactly, unlike the coordinates, so they must come back
        // from the text as the same doubles.
        EXPECT_EQ(a.GetSpacing(), b.GetSpacing());
        EXPECT_EQ(a.GetAngle(), b.GetAngle());
        EXPECT_EQ(a.GetPattern(), b.GetPattern());
        EXPECT_EQ(a.GetPatternName(), b.GetPatternName());
        EXPECT_EQ(a.GetTypes(), b.GetTypes());
        EXPECT_EQ(a.IsDoubleHatch(), b.IsDoubleHatch());
        EXPECT_TRUE(b.GetBorderEntities().empty());
        const std::span<const double> ma = a.GetMatrix().StoredValues(), mb = b.GetMatrix().StoredValues();
        ASSERT_EQ(ma.size(), mb.size());
        // Rounding to ten decimals moves a value by at most 5e-11, half of this tolerance.
        for (std::size_t k = 0; k < ma.size(); ++k) EXPECT_NEAR(ma[k], mb[k], 1e-10);
    }
}

TEST_F(HatchRoundTripTest, BadHatchStatementsStopTheRunAndLeaveNothing) {
    const char* const level = "HLEVEL hL\nLEVEL hL, , \"Hatches\", 7\n";
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
        // Entities expected after the stop: 0 where XHATCH itself fails, 1 where an XHATCH or LINE
        // succeeded before the failing HATCHEXTRA.
        std::size_t left;
    };
    // The failing statement must be the last line of each text and end in a newline, because the
    // expected line number is counted from that. An array of 4 values is one whole line and 6
    // values are one and a half.
    const Case cases[] = {
        {"an array of part lines", "DOUBLE a[6]\nXHATCH 1, a, , , , 0, 9, hL\n",
         "x1, y1, x2, y2 of whole lines expected, the array holds 6 values", 0},
        {"pattern 256", "DOUBLE a[4]\nXHATCH 256, a, , , , 0, 9, hL\n", "a pattern number from 0 to 255", 0},
        {"double flag 2", "DOUBLE a[4]\nXHATCH 1, a, , , , 2, 9, hL\n", "the double-hatch flag 0 or 1", 0},
        {"a text for an array", "XHATCH 1, \"a\", , , , 0, 9, hL\n", "argument 2", 0},
        {"line type 5",
         "DOUBLE a[4]\nXHATCH 1, a, , , , 0, 9, hL\nHENTITY h\nLASTENT h\nINT t[2]\nt[1] = 5\n"
         "HATCHEXTRA h, 1, 0, \"n\", t\n",
         "line types 0 to 4 expected", 1},
        {"negative spacing",
         "DOUBLE a[4]\nXHATCH 1, a, , , , 0, 9, hL\nHENTITY h\nLASTENT h\nHATCHEXTRA h, -1, 0, \"n\"\n",
         "the spacing must not be negative", 1},
        {"HATCHEXTRA on a line", "LINE 0, 0, 0, 1, 1, 0\nHENTITY h\nLASTENT h\nHATCHEXTRA h, 1, 0, \"n\"\n",
         "refers to no hatch", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse names such as hL, a and h, so each starts without the variables of the
        // one before.
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const std::string text = std::string(level) + c.statement;
        const ZVStatus st = interpreter.RunText(text, "hatch.zvm");
        // The checks below read st.error(), which needs a failed status.
        ASSERT_FALSE(st.ok());
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
        // The newline count is the number of the last line: pattern 256 has two level lines and
        // two of its own, so its message must start with "hatch.zvm:4: ".
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // message begins with this prefix.
        EXPECT_EQ(st.error().message.rfind("hatch.zvm:" + std::to_string(lines) + ": ", 0), 0u)
            << st.error().message;
        // The level made by the first two lines is not among the entities counted, which is why 0
        // is possible.
        EXPECT_EQ(Entities(part).size(), c.left) << "only what the statements before it made";
    }
}

}  // namespace

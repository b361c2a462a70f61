// Notes and leader-witness lines exported as a macro and replayed into a new part with the same
// settings come back the same: the same model lines, and what the model lines do not show (text
// settings, what TEXTEXTRA carries, the leader's points). The statements are fixed text.
#include "app/commands/ZVSelectionExport.h"
#include "app/documents/ZVPartDump.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Builds text entities in one part, writes them out as macro text, runs that text into a second,
// empty part and compares the two. Comparison goes by the model dump first and then getter by
// getter, pairing entities by their place in database order. A second route exports a single
// entity and checks its text character for character, apart from the level handle. The first two
// tests call Build() before anything else, because the entity pointers are null until then; the
// third fills the part itself with a leader that has blank segments.
class TextRoundTripTest : public ZVHeadlessFixture {
protected:
    // Running a macro leaves variables such as adValues and hText behind, so they are cleared on
    // both sides of a test to keep one run from reaching the next.
    void SetUp() override { ZVMLVars::ClearAllVariables(nullptr); }
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    // A quarter turn and a move, written exactly in ten decimals.
    static ZVMatrix Turned() {
        // Four rows of four with the move in the last row. The exported MATRIXA array keeps the
        // first three values of each row, hence 12 numbers, and drops the column 0, 0, 0, 1.
        const double v[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 12.5, -3.25, 0.5, 1};
        ZVMatrix m;
        m = v;
        return m;
    }

    // Adds, in this order, a note, a file note, a leader and a witness line. The numbers set here
    // are short binary fractions, such as 0.375, so ten decimals hold them exactly and the
    // comparisons after replay can ask for equality rather than a tolerance.
    void Build() {
        ZVStore& store = original_.GetGDoc();
        level_ = store.create<ZVLevel>(nullptr, "Notes \"A\"", 4, true, true, true);
        original_.GetDatabase()->AddLevel(level_);

        ZVNoteAttrib a;
        original_.HandleNoteAttrib(a, nullptr, true);
        a.entity.basic.colour = 12;
        a.entity.basic.pen = 3;
        // The font name holds quotes and a backslash, which the macro must escape inside its own
        // quoted string; the note's text below adds a line break to that.
        a.font = "Mono \"B\"\\x";
        a.height = 2.5;
        a.aspect = 0.75;
        a.angle = 0.5;
        a.slant = 0.25;
        a.lineSpacing = 1.5;
        a.horzAlign = 1;
        a.vertAlign = 2;
        a.underlined = true;
        note_ = store.create<ZVNote>(nullptr, a, Turned(), zv_string("Bore \"10\" H7\\x\nDepth 20"), nullptr,
                                     nullptr);
        level_->add_entity(note_);
        // These four values are not part of the NOTE statement. They travel in the TEXTEXTRA line
        // that follows it, as 6, 0.375, 0.625 and 1.
        note_->SetArrowStyle(6);
        note_->SetArrowHeight(0.375);
        note_->SetSupSubScale(0.625);
        note_->SetLeaderSide(1);

        ZVNoteAttrib f;
        original_.HandleNoteAttrib(f, nullptr, true);
        f.fileNote = true;
        level_->add_entity(store.create<ZVNote>(nullptr, f, ZVMatrix(), zv_string("missing \"notes\".txt"),
                                                nullptr, nullptr));

        ZVTextAttrib l;
        original_.HandleTextAttrib(l, nullptr, true);
        l.entity.basic.colour = 9;
        l.entity.basic.pen = 2;
        l.arrowStyle = 3;
        l.arrowHeight = 0.5;
        // The points lie in the entity's own plane with z = 0, which matters because the export
        // writes x and y alone; the matrix carries the placement in space.
        ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {4, 1, 0}, {6, 1, 0}}, ZVArrowhead());
        leader.AlignArrow();
        leader_ = store.create<ZVLdrWit>(nullptr, l, Turned(), nullptr, leader, true);
        level_->add_entity(leader_);
        level_->add_entity(store.create<ZVLdrWit>(nullptr, l, ZVMatrix(), nullptr,
                                                  ZVWitness(g_array<ZVCoord>{{1, 1, 0}, {2, 3, 0}})));
        original_.NoteState();
    }

    // Passing null starts the walk, and each entity returned is the cursor for the next until null
    // ends it. The pointers are borrowed from the part.
    std::vector<ZVEntity*> Entities(const ZVPartDoc& part) {
        std::vector<ZVEntity*> all;
        const ZVDatabase* db = part.GetDatabase();
        for (ZVEntity* e = db->GetNextEntity(nullptr); e; e = db->GetNextEntity(e)) all.push_back(e);
        return all;
    }

    // Returns the statements of one entity. The 16 hex digits after hLevel identify a particular
    // level object and cannot be written into an expected text, so they are cut off.
    std::string Export(ZVEntity* e) {
        const std::string path = dir / "one.zml";
        {
            // The inner block ends the file object's life before the text is read back from the
            // same path.
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            e->Export(&file, 0, 0);
        }
        return std::regex_replace(ZVScratchFolder::ReadFile(path), std::regex("hLevel[0-9A-F]{16}"),
                                  "hLevel");
    }

    ZVPartDoc original_;
    ZVPartDoc replayed_;
    // Plain pointers to objects made in the store of original_; the fixture does not delete them.
    ZVLevel* level_ = nullptr;
    ZVNote* note_ = nullptr;
    ZVLdrWit* leader_ = nullptr;
};

TEST_F(TextRoundTripTest, ExportedNotesAndLeadersReplayToTheSameModel) {
    Build();
    const std::string path = dir / "part.zml";
    ASSERT_TRUE(ZVSelectionExport::Write(Entities(original_), path).ok());
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;

    EXPECT_EQ(ZVPartDump::Model(original_), ZVPartDump::Model(replayed_));
    const std::vector<ZVEntity*> before = Entities(original_), after = Entities(replayed_);
    ASSERT_EQ(before.size(), 4u);
    // The loop indexes both lists with one counter, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("entity " + std::to_string(i) + " " + before[i]->GetTypeString());
        if (const auto* a = dynamic_cast<const ZVNote*>(before[i])) {
            const auto* b = dynamic_cast<const ZVNote*>(after[i]);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(a->IsFileNote(), b->IsFileNote());
            EXPECT_STREQ(a->GetFont(), b->GetFont());
            EXPECT_EQ(a->GetHeight(), b->GetHeight());
            EXPECT_EQ(a->GetAspect(), b->GetAspect());
            EXPECT_EQ(a->GetTextAngle(), b->GetTextAngle());
            EXPECT_EQ(a->GetSlant(), b->GetSlant());
            EXPECT_EQ(a->GetLineSpacing(), b->GetLineSpacing());
            EXPECT_EQ(a->GetUnderlined(), b->GetUnderlined());
            EXPECT_EQ(a->GetArrowStyle(), b->GetArrowStyle());
            EXPECT_EQ(a->GetArrowHeight(), b->GetArrowHeight());
            EXPECT_EQ(a->GetSupSubScale(), b->GetSupSubScale());
            EXPECT_EQ(a->GetLeaderSide(), b->GetLeaderSide());
            // The model dump does not stand in for these settings, so both anchor flags are
            // fetched through output arguments and compared one by one.
            unsigned char ha = 0, va = 0, hb = 0, vb = 0;
            a->GetAnchorFlags(ha, va);
            b->GetAnchorFlags(hb, vb);
            EXPECT_EQ(ha, hb);
            EXPECT_EQ(va, vb);
        } else {
            // Whatever is not a note must be a leader or witness line; a failed cast on either
            // side ends the test before the pointer is used.
            const auto* la = dynamic_cast<const ZVLdrWit*>(before[i]);
            const auto* lb = dynamic_cast<const ZVLdrWit*>(after[i]);
            ASSERT_NE(la, nullptr);
            ASSERT_NE(lb, nullptr);
            EXPECT_EQ(la->IsArrowheadDisplayed(), lb->IsArrowheadDisplayed());
            // The arrow style is compared just where an arrowhead is displayed, since otherwise it
            // has no visible effect to preserve.
            if (la->IsArrowheadDisplayed()) {
                EXPECT_EQ(la->GetArrowStyle(), lb->GetArrowStyle());
            }
            EXPECT_EQ(la->GetHeight(), lb->GetHeight());
            EXPECT_EQ(la->GetLeader().GetPoints(), lb->GetLeader().GetPoints());
        }
    }
}

TEST_F(TextRoundTripTest, TheStatementsAreFixedText) {
    Build();
    // Both entities exported below were placed with Turned(), so their texts share this opening.
    const std::string matrix =
        "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {0.0000000000, 1.0000000000, 0.0000000000, "
        "\\\n"
        "                      -1.0000000000, 0.0000000000, 0.0000000000, \\\n"
        "                      0.0000000000, 0.0000000000, 1.0000000000, \\\n"
        "                      12.5000000000, -3.2500000000, 0.5000000000}\nMATRIXA 9, adValues\n\n";
    // The array opens with angle, height, aspect, line spacing and slant, in that order: 0.5, 2.5,
    // 0.75, 1.5, 0.25. In the raw string the \n within $NoteText is a backslash and an n, as the
    // macro spells a line break, while the real line ends, including the blank last line, are part
    // of the match.
    EXPECT_EQ(Export(note_), matrix + R"(CLEAR adTextAtt
DOUBLE adTextAtt[0]
ARRAY adTextAtt[13] = {0.5000000000, 2.5000000000, 0.7500000000, 1.5000000000, 0.2500000000, 0, 0, 1, 2, 0, 0, 1, 0}

CLEAR anEntAtt
INT anEntAtt[0]
ARRAY anEntAtt[8] = {12, 0, 3, 1, 1, 0, 0, 0}

STRING $NoteText
$NoteText = "Bore \"10\" H7\\x\nDepth 20"
NOTE $NoteText, , , , , 9, hLevel, 0, "Mono \"B\"\\x", adTextAtt, anEntAtt

CLEAR hText
HENTITY hText
LASTENT hText
TEXTEXTRA hText, 6, 0.3750000000, 0.6250000000, 1

)");
    // Three points give six numbers, x and y for each. After the arrow style 3 and height 0.5, the
    // first 9 is the number used in MATRIXA; the 9 after hLevel is the colour and the closing 2
    // the pen.
    EXPECT_EQ(Export(leader_), matrix +
                                   "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[6] = { \\\n"
                                   "\t0.0000000000, 0.0000000000, \\\n"
                                   "\t4.0000000000, 1.0000000000, \\\n"
                                   "\t6.0000000000, 1.0000000000}\n\n"
                                   "LEADERWIT adPoints, 3, 0.5000000000, 9, hLevel, 9, 0, 0, 2\n\n");
}

TEST_F(TextRoundTripTest, ALeadersBlankSegmentsFollowItsStatementAndReplay) {
    ZVStore& store = original_.GetGDoc();
    level_ = store.create<ZVLevel>(nullptr, "Leaders", 4, true, true, true);
    original_.GetDatabase()->AddLevel(level_);
    ZVTextAttrib l;
    original_.HandleTextAttrib(l, nullptr, true);
    l.arrowStyle = 6;  // set back from its tip: the line starts behind the arrowhead
    l.arrowHeight = 0.5;
    // Four points make three segments, numbered from 0, so {0, 2} blanks the first and the last
    // and leaves the one from (0.5, 0) to (4, 1).
    ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {0.5, 0, 0}, {4, 1, 0}, {6, 1, 0}}, ZVArrowhead(),
                    g_array<int>{0, 2});
    leader.AlignArrow();
    leader_ = store.create<ZVLdrWit>(nullptr, l, ZVMatrix(), nullptr, leader, true);
    level_->add_entity(leader_);
    original_.NoteState();
    const std::string text = Export(leader_);
    // Searched for as a fragment that stops after hLevel, because the values beyond it come from
    // attributes this test does not set.
    EXPECT_NE(text.find("LEADERWIT adPoints, 6, 0.5000000000, 9, hLevel, "), std::string::npos) << text;
    // The leading blank line ties the block to the end of the statement before it. LASTENT picks
    // up the entity just created, so the blanks have to come directly after their LEADERWIT.
    EXPECT_NE(text.find("\n\nCLEAR anBlanks\nINT anBlanks[0]\nARRAY anBlanks[2] = {0, 2}\n\nCLEAR hLeader\n"
                        "HENTITY hLeader\nLASTENT hLeader\nLEADERBLANKS hLeader, anBlanks\n\n"),
              std::string::npos)
        << text;

    const std::string path = dir / "leader.zml";
    ASSERT_TRUE(ZVSelectionExport::Write(Entities(original_), path).ok());
    ZVMLInterpreter interpreter(replayed_);
    const ZVStatus run = interpreter.RunFile(path);
    ASSERT_TRUE(run.ok()) << run.error().message;
    const std::vector<ZVEntity*> after = Entities(replayed_);
    ASSERT_EQ(after.size(), 1u);
    const auto* back = dynamic_cast<const ZVLdrWit*>(after[0]);
    ASSERT_NE(back, nullptr);
    // Compares the leader as a whole, where the first test compares its points alone.
    EXPECT_EQ(back->GetLeader(), leader_->GetLeader());
    EXPECT_EQ(ZVPartDump::Model(original_), ZVPartDump::Model(replayed_));
}

}  // namespace

// Notes and leader-witness lines built from their statements: the arrays given or the part's
// settings, and a statement that cannot be carried out refused with file, line and reason before
// anything is made.
#include "ZVMLInterpreterTestKit.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds to the shared fixture a way to list what a run left in a part. The tests build macro text,
// run it, then check the entities found or the reason for refusal.
class ZVMLInterpreterTextTest : public ZVMLInterpreterFixture {
protected:
    // Walks the part's levels and appends the entities of each, so the result is grouped by level,
    // and entities on one level keep the order their level holds them in. The part is a parameter
    // because the refusal test looks into its own parts instead of doc. The pointers are borrowed,
    // so use them while the part is alive.
    std::vector<ZVEntity*> Entities(ZVPartDoc& part) {
        std::vector<ZVEntity*> all;
        for (ZVLevel* level : part.GetDatabase()->query_level(nullptr))
            for (ZVEntity* e : level->entities()) all.push_back(e);
        return all;
    }
};

// The statements as the exports write them, a level first.
const char* const kTextLevel = "HLEVEL hL\nLEVEL hL, , \"Notes\", 7\n";
// The size in the ARRAY line is the count that NOTE checks: 13 text values and 8 entity values.
// Counting from 0, text value 0 is the angle, 1 the height, 2 the aspect and 7 the horizontal
// anchor; entity value 0 is the colour and 2 the pen.
const char* const kArrays =
    "DOUBLE adTextAtt[0]\nARRAY adTextAtt[13] = {0.5, 2.5, 0.75, 1.5, 0.1, 1, 0, 2, 1, 0, 1, 1, 0}\n"
    "INT anEntAtt[0]\nARRAY anEntAtt[8] = {12, 0, 3, 1, 1, 0, 0, 0}\n";

}  // namespace

TEST_F(ZVMLInterpreterTextTest, ANoteTakesItsArraysAndFrameAndTheTextUnescaped) {
    // Two layers of escaping apply. The C++ literal leaves the macro with a\\b, \"q\" and a
    // backslash followed by n; running the macro then turns these into one backslash, plain quotes
    // and a real line break. The font name goes through the same steps.
    const std::string text =
        std::string(kTextLevel) + kArrays +
        "DOUBLE adValues[0]\nARRAY adValues[12] = {1,0,0, 0,1,0, 0,0,1, 4,5,6}\nMATRIXA 9, adValues\n"
        "STRING $t\n$t = \"a\\\\b \\\"q\\\"\\nline two\"\n"
        "NOTE $t, , , , , 9, hL, 0, \"Font \\\"X\\\"\", adTextAtt, anEntAtt\n";
    ASSERT_TRUE(Run(text).ok()) << interp->ErrorReason();
    const std::vector<ZVEntity*> all = Entities(doc);
    // Stops the test here if the count is off, since all[0] is read next.
    ASSERT_EQ(all.size(), 1u);
    auto* note = dynamic_cast<ZVNote*>(all[0]);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(static_cast<std::string>(note->GetText()), "a\\b \"q\"\nline two");
    EXPECT_STREQ(note->GetFont(), "Font \"X\"");
    EXPECT_EQ(note->GetLevel()->GetLevelNumberString(), "7");
    EXPECT_DOUBLE_EQ(note->GetTextAngle(), 0.5);
    EXPECT_DOUBLE_EQ(note->GetHeight(), 2.5);
    EXPECT_DOUBLE_EQ(note->GetAspect(), 0.75);
    // Both start at 0 while 2 and 1 are expected, so a call that left them untouched would fail
    // the checks.
    unsigned char h = 0, v = 0;
    note->GetAnchorFlags(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(note->GetFilled());
    EXPECT_TRUE(note->GetUnderlined());
    EXPECT_FALSE(note->GetMirrored());
    EXPECT_EQ(note->GetNetColor(), 12);
    EXPECT_EQ(note->GetNetPen(), 3);
    // The last three of the twelve MATRIXA values, 4, 5, 6, are the origin; the nine before them
    // are unit axes, so the frame is a pure shift.
    EXPECT_EQ(note->GetMatrix().GetOffset(), ZVCoord(4, 5, 6));
}

TEST_F(ZVMLInterpreterTextTest, ArraysAndLevelLeftOutAreThePartsSettings) {
    // The expected values are taken from the part itself before the macro runs, so the test
    // follows the part's settings and holds no copies of the defaults.
    ZVNoteAttrib expected;
    doc.HandleNoteAttrib(expected, nullptr, true);
    ZVTextAttrib line;
    doc.HandleTextAttrib(line, nullptr, true);
    ASSERT_TRUE(Run("DOUBLE p[0]\nARRAY p[4] = {0, 0, 3, 4}\n"
                    "NOTE \"plain\"\nLEADERWIT p\nLEADERWIT p, -1\n")
                    .ok())
        << interp->ErrorReason();
    // One NOTE and two LEADERWIT statements give three entities. The casts below rely on them
    // being listed in statement order.
    const std::vector<ZVEntity*> all = Entities(doc);
    ASSERT_EQ(all.size(), 3u);
    auto* note = dynamic_cast<ZVNote*>(all[0]);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetLevel(), doc.GetActiveLevel(false));
    EXPECT_DOUBLE_EQ(note->GetHeight(), expected.height);
    EXPECT_EQ(std::string(note->GetFont()), expected.font);
    auto* leader = dynamic_cast<ZVLdrWit*>(all[1]);
    auto* witness = dynamic_cast<ZVLdrWit*>(all[2]);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(witness, nullptr);
    // With the style field left out the leader shows an arrowhead in the part's style and height;
    // the explicit -1 of the second statement makes a line without one.
    EXPECT_TRUE(leader->IsArrowheadDisplayed());
    EXPECT_EQ(leader->GetArrowStyle(), line.arrowStyle);
    EXPECT_DOUBLE_EQ(leader->GetHeight(), line.arrowHeight);
    EXPECT_FALSE(witness->IsArrowheadDisplayed());
    // Four array values make two x, y points, (0, 0) and (3, 4). The size is asserted first
    // because point 1 is indexed next.
    ASSERT_EQ(witness->GetLeader().GetPoints().size(), 2u);
    EXPECT_EQ(witness->GetLeader().GetPoints()[1], ZVCoord(3, 4, 0));
}

// A MATRIXA before it frames an exported LEADERWIT (level marker given) but not the leader
// command's form, which lies in the construction plane at the construction depth.
TEST_F(ZVMLInterpreterTextTest, OnlyAnExportedLeaderTakesTheLastMatrix) {
    ASSERT_TRUE(Run(std::string("DOUBLE adM[0]\nARRAY adM[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0}\n"
                                "MATRIXA 9, adM\n") +
                    kTextLevel +
                    "DOUBLE p[0]\nARRAY p[4] = {3, 4, 0, 0}\nLEADERWIT p, -1\nLEADERWIT p, -1, , 9, hL\n")
                    .ok())
        << interp->ErrorReason();
    // The two leaders are told apart by level, not by order: the one given hL lies on level 7, the
    // other on the active level. Should both land on the same level, one pointer stays null and an
    // assert below stops the test.
    const ZVLdrWit* command = nullptr;
    const ZVLdrWit* exported = nullptr;
    for (ZVEntity* e : Entities(doc))
        if (auto* l = dynamic_cast<ZVLdrWit*>(e))
            (l->GetLevel()->GetLevelNumberString() == "7" ? exported : command) = l;
    ASSERT_NE(command, nullptr);
    ASSERT_NE(exported, nullptr);
    // Stored points are in the entity's own frame, so a copy of the first one is taken to world
    // coordinates before comparing.
    const auto world = [](const ZVLdrWit* l) {
        ZVCoord p = l->GetLeader().GetPoints()[0];
        l->ToWorld(p);
        return p;
    };
    ZVMatrix plane;
    // A nonzero result means no active plane matrix was delivered, so a default one stands in.
    if (doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
    ZVCoord inPlane(3, 4, 0);
    plane.Multiply(inPlane);
    EXPECT_LT((world(command) - inPlane).Magnitude(), 1e-9);
    // The matrix sends x to (0, 1, 0) and y to (-1, 0, 0) with origin (10, 0, 0), so (3, 4, 0)
    // becomes 3*(0, 1, 0) + 4*(-1, 0, 0) + (10, 0, 0) = (6, 3, 0).
    EXPECT_LT((world(exported) - ZVCoord(6, 3, 0)).Magnitude(), 1e-9);
}

// Each bad statement stops the macro at its line with the reason, and nothing of it is left in the
// part: the statements before it (the level) are all there is.
TEST_F(ZVMLInterpreterTextTest, ABadStatementStopsWithFileLineAndReasonLeavingNothing) {
    struct Case {
        const char* what;
        // Runs after the kTextLevel lines, so hL is already defined. The statement to be refused
        // must be the last line and end in a line break, because the expected line number is the
        // count of line breaks.
        const char* statement;
        // Matched as a part of the reported reason, so it may leave out the words around it.
        const char* reason;
    };
    // Lines before the last one in a case must succeed. In the LEADERBLANKS range case, for
    // example, four values make two points and thus one segment, number 0, so blank segment 1 is
    // refused.
    const Case cases[] = {
        {"text array too short",
         "DOUBLE s[0]\nARRAY s[12] = {0,1,1,1,0,0,0,0,0,0,0,0}\nNOTE \"x\", , , , , 9, hL, 0, \"\", s\n",
         "NOTE, argument 10: 13 text values expected, the array holds 12"},
        {"entity array too long",
         "INT e[0]\nARRAY e[9] = {1,0,1,1,1,0,0,0,0}\nNOTE \"x\", , , , , 9, hL, 0, \"\", , e\n",
         "NOTE, argument 11: 8 entity values expected, the array holds 9"},
        {"entity values in a DOUBLE array", "DOUBLE e[8]\nNOTE \"x\", , , , , 9, hL, 0, \"\", , e\n",
         "is not an INT array"},
        {"text height zero",
         "DOUBLE s[0]\nARRAY s[13] = {0,0,1,1,0,0,0,0,0,0,0,0,0}\nNOTE \"x\", , , , , 9, hL, 0, \"\", s\n",
         "the text height must be positive"},
        {"anchor out of range",
         "DOUBLE s[0]\nARRAY s[13] = {0,1,1,1,0,0,0,3,0,0,0,0,0}\nNOTE \"x\", , , , , 9, hL, 0, \"\", s\n",
         "horizontal anchor must be a whole number from 0 to 2"},
        {"colour out of range",
         "INT e[0]\nARRAY e[8] = {64,0,1,1,1,0,0,0}\nNOTE \"x\", , , , , 9, hL, 0, \"\", , e\n", "colour 64"},
        {"non-numeric type", "NOTE \"x\", , , , , 9, hL, \"two\", \"\"\n",
         "NOTE, argument 8: a number expected, not a text"},
        {"non-numeric arrow height", "DOUBLE p[4]\nLEADERWIT p, 1, \"tall\", 9, hL\n",
         "LEADERWIT, argument 3: a number expected, not a text"},
        {"missing text", "NOTE , , , , , 9, hL\n", "NOTE, argument 1: a text is missing"},
        {"text from an undefined variable", "NOTE $none\n", "is not a defined text variable"},
        {"level handle of the wrong type", "HENTITY hE\nNOTE \"x\", , , , , 9, hE\n",
         "NOTE, argument 7: hE is not an HLEVEL"},
        {"level marker other than 9", "NOTE \"x\", , , , , 8, hL\n",
         "NOTE, argument 6: the level marker 9 expected"},
        {"level without its marker", "DOUBLE p[4]\nLEADERWIT p, 1, 1, , hL\n",
         "the level marker 9 is missing"},
        {"note type unknown", "NOTE \"x\", , , , , 9, hL, 3\n", "note type 0, 1 or 2 expected"},
        {"a leader field given", "NOTE \"x\", p\n", "NOTE, argument 2: leaders are not replayed"},
        {"text location of the wrong type", "HENTITY hE\nNOTE \"x\", , , , hE\n",
         "NOTE, argument 5: hE is not an HLOCATION"},
        {"a leader beside a text location", "HLOCATION hT\nNOTE \"x\", , p, , hT\n",
         "NOTE, argument 3: leaders are not replayed"},
        {"ADDLABELLDR on a note", "HLOCATION hT\nNOTE \"x\"\nHENTITY h\nLASTENT h\nADDLABELLDR h, , , , , hT\n",
         "ADDLABELLDR, argument 1: h refers to no label"},
        {"label location of the wrong type", "HENTITY hE\nLABEL \"x\", , , , , , hE\n",
         "LABEL, argument 7: hE is not an HLOCATION"},
        {"a field after the note type", "HLOCATION hT\nNOTE \"x\", , , , hT, , , 0, \"f\"\n",
         "NOTE, argument 9: nothing is read after the note type"},
        {"odd point array", "DOUBLE p[5]\nLEADERWIT p\n",
         "x, y pairs of at least 2 points expected, the array holds 5"},
        {"one point", "DOUBLE p[2]\nLEADERWIT p\n", "the array holds 2 values"},
        {"points not an array", "DOUBLE p\nLEADERWIT p\n", "p is not a DOUBLE array"},
        {"arrow style 9", "DOUBLE p[4]\nLEADERWIT p, 9\n", "arrow style -1 to 8 expected"},
        {"arrow height negative", "DOUBLE p[4]\nLEADERWIT p, 1, -2\n", "the arrow height must be positive"},
        {"TEXTEXTRA on a leader",
         "DOUBLE p[4]\nLEADERWIT p\nHENTITY h\nLASTENT h\nTEXTEXTRA h, 1, 1, 0.5, 0\n",
         "TEXTEXTRA, argument 1: h refers to no text"},
        {"TEXTEXTRA side 3", "NOTE \"x\"\nHENTITY h\nLASTENT h\nTEXTEXTRA h, 1, 1, 0.5, 3\n",
         "leader side 0, 1 or 2 expected"},
        {"TEXTEXTRA style 9", "NOTE \"x\"\nHENTITY h\nLASTENT h\nTEXTEXTRA h, 9, 1, 0.5, 0\n",
         "arrow style 0 to 8 expected"},
        {"LEADERBLANKS beyond the last segment",
         "DOUBLE p[4]\nLEADERWIT p\nHENTITY h\nLASTENT h\nINT b[0]\nARRAY b[1] = {1}\nLEADERBLANKS h, b\n",
         "LEADERBLANKS, argument 2: a blank segment from 0 to 0 expected, not 1"},
        {"LEADERBLANKS on a note", "NOTE \"x\"\nHENTITY h\nLASTENT h\nINT b[1]\nLEADERBLANKS h, b\n",
         "h refers to no leader-witness line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Macro variables are global and outlive an interpreter. Names such as p, e and s recur
        // across the cases, so each case starts from an empty set.
        ZVMLVars::ClearAllVariables(nullptr);
        // A new part for each case keeps the count of leftover entities independent of the cases
        // before it.
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const std::string text = std::string(kTextLevel) + c.statement;
        const ZVStatus st = interpreter.RunText(text, "notes.zvm");
        // Must hold before st.error() is read below. A failure here ends the whole test, while the
        // EXPECT checks let the remaining cases run.
        ASSERT_FALSE(st.ok());
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
        // The failing statement is the last line of the text.
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        // rfind with position 0 tests for a prefix. The short text array case has two level lines
        // and three of its own, so the message must start with "notes.zvm:5: ".
        EXPECT_EQ(st.error().message.rfind("notes.zvm:" + std::to_string(lines) + ": ", 0), 0u)
            << st.error().message;
        const std::vector<ZVEntity*> left = Entities(part);
        // The follow-up statements act on an entity the lines before them made.
        const bool followUp = std::string(c.statement).find("TEXTEXTRA") != std::string::npos ||
                              std::string(c.statement).find("LEADERBLANKS") != std::string::npos ||
                              std::string(c.statement).find("ADDLABELLDR") != std::string::npos;
        // The level is not counted, as Entities lists what lies on levels. A new case whose
        // earlier lines make an entity must be recognised by followUp, or 0 is expected for it.
        EXPECT_EQ(left.size(), followUp ? 1u : 0u) << "only what the statements before it made";
    }
}

// What the NOTE statement has no field for comes with TEXTEXTRA on the note's handle.
TEST_F(ZVMLInterpreterTextTest, TextExtraGivesTheNoteWhatItsStatementLeavesOut) {
    // LASTENT binds hText to the note just made, so it has to follow NOTE and the handle's
    // declaration. The four values are all different, so fields stored in each other's place would
    // be noticed.
    ASSERT_TRUE(Run("NOTE \"x\"\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, 6, 0.375, 0.625, 1\n").ok())
        << interp->ErrorReason();
    const std::vector<ZVEntity*> all = Entities(doc);
    ASSERT_EQ(all.size(), 1u);
    auto* note = dynamic_cast<ZVNote*>(all[0]);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetArrowStyle(), 6);
    EXPECT_DOUBLE_EQ(note->GetArrowHeight(), 0.375);
    EXPECT_DOUBLE_EQ(note->GetSupSubScale(), 0.625);
    EXPECT_EQ(note->GetLeaderSide(), 1);
}

// Labels and surface-texture symbols built from their statements: the leaders from their points
// (given from the shelf to the tip), the symbol at its world point with its texts unescaped, its
// leaders added by handle, a point target's recorded drag replayed; and each statement that cannot
// be carried out refused with file, line and reason before anything is made.
#include "ZVMLInterpreterTestKit.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Tests that run short macros against a part and read back the entities they made. The accepted
// cases use the fixture's part through Run, then look up the label, symbol or target and compare
// its geometry and texts with the numbers in the macro. The refused cases give each statement a
// part and interpreter of its own, so that one failure cannot colour the next. Entities is the
// shared way of finding what a run left, and it sees entities through their levels.
class ZVMLInterpreterLabelTest : public ZVMLInterpreterFixture {
protected:
    // Gathers level by level, so an entity that belongs to no level is not listed. The size checks
    // in the tests therefore count what the macros put on levels, not the levels themselves.
    static std::vector<ZVEntity*> Entities(ZVPartDoc& part) {
        std::vector<ZVEntity*> all;
        for (ZVLevel* level : part.GetDatabase()->query_level(nullptr))
            for (ZVEntity* e : level->entities()) all.push_back(e);
        return all;
    }
};

// Takes up two lines of every macro it opens, and the refused cases include those two in the line
// number they expect.
const char* const kLevel = "HLEVEL hL\nLEVEL hL, , \"Notes\", 7\n";

}  // namespace

TEST_F(ZVMLInterpreterLabelTest, ALabelTakesItsLeadersFromTheShelfToTheTip) {
    // The lengths in n cut p into leaders, two values to a point: 2 takes (9, 9) and (30, -10), 3
    // takes (9, 9), (8, 8) and (-20, -5). That is five points and so ten values.
    const std::string text = std::string(kLevel) +
                             "INT n[0]\nARRAY n[2] = {2, 3}\n"
                             "DOUBLE p[0]\nARRAY p[10] = {9, 9, 30, -10,  9, 9, 8, 8, -20, -5}\n"
                             "STRING $t\n$t = \"say \\\"so\\\"\"\n"
                             "LABEL $t, 0, p, n, , , , , 9, hL, 3, 2, \"Box\"\n";
    ASSERT_TRUE(Run(text).ok()) << interp->ErrorReason();
    const std::vector<ZVEntity*> all = Entities(doc);
    // Must stop the test on a wrong count, because all[0] is read next.
    ASSERT_EQ(all.size(), 1u);
    auto* label = dynamic_cast<ZVLabel*>(all[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(static_cast<std::string>(label->GetText()), "say \"so\"");
    EXPECT_EQ(label->GetLevel()->GetLevelNumberString(), "7");
    EXPECT_EQ(label->GetLeaderSide(), 0);
    EXPECT_EQ(label->GetArrowStyle(), 3);
    ASSERT_EQ(label->GetNumLeaders(), 2u);
    EXPECT_EQ(label->GetLeader(0).GetTip(), ZVCoord(30, -10, 0));
    EXPECT_EQ(label->GetLeader(1).GetTip(), ZVCoord(-20, -5, 0));
    // The macro gives the shelf point (9, 9) first, yet back() is the shelf end here, so the
    // stored leader runs the other way from the statement.
    EXPECT_EQ(label->GetLeader(1).GetPoints().back(), label->GetWitness().GetPoints().back())
        << "laid out again to the shelf";
}

TEST_F(ZVMLInterpreterLabelTest, ASurfaceTextureStandsAtItsPointAndTakesItsArrows) {
    // Eight text fields lie between the angle 0.5 and the position 5, 6, 1. The blank ones must
    // keep their commas, or the later fields would shift. The arrow's blank second field means
    // that no location handle is given and the point 9, 4, 1 is used.
    const std::string text =
        std::string(kLevel) +
        "SURFACETEXTURE 3, 1, 2, 0.5, \"3.2 \\\"Ra\\\"\", \"1.6\", , \"0.1\", , , \"2\", , "
        "5, 6, 1, 9, hL, \"Box\"\n"
        "HENTITY h\nLASTENT h\nSURFTEXTADDARROW h, , 9, 4, 1\n";
    ASSERT_TRUE(Run(text).ok()) << interp->ErrorReason();
    const std::vector<ZVEntity*> all = Entities(doc);
    ASSERT_EQ(all.size(), 1u);
    auto* s = dynamic_cast<ZVSurfaceTexture*>(all[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSymbolType(), 3);
    EXPECT_EQ(s->GetType(), 5) << "texts above the line: the extension";
    EXPECT_EQ(s->GetLayDirection(), 1);
    EXPECT_EQ(s->GetLeaderType(), 2);
    EXPECT_EQ(s->GetSymbolAngle(), 0.5);
    EXPECT_EQ(s->GetTexts().maxRoughness, "3.2 \"Ra\"");
    EXPECT_EQ(s->GetTexts().cutoff, "");
    EXPECT_EQ(s->GetTexts().materialRemoved, "2");
    ZVCoord origin(0, 0, 0);
    s->ToWorld(origin);
    EXPECT_EQ(origin, ZVCoord(5, 6, 1));
    ASSERT_EQ(s->GetNumLeaders(), 1u);
    // The tip is held in the symbol's own coordinates, so it has to go through ToWorld before it
    // can be compared with the world point in the macro.
    ZVCoord tip = s->GetLeader(0).GetTip();
    s->ToWorld(tip);
    EXPECT_EQ(tip, ZVCoord(9, 4, 1));
}

// A fixed-point location handle places the arrow at its point; the symbol keeps no location.
TEST_F(ZVMLInterpreterLabelTest, AnArrowAtAFixedPointLocation) {
    ASSERT_TRUE(Run("SURFACETEXTURE 0, 0, 0, 0, , , , , , , , , 0, 0, 0\nHENTITY h\nLASTENT h\n"
                    "HLOCATION hLoc\nLOCATION hLoc, 0, 7, -3, 0\nSURFTEXTADDARROW h, hLoc\n")
                    .ok())
        << interp->ErrorReason();
    auto* s = dynamic_cast<ZVSurfaceTexture*>(Entities(doc).at(0));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetNumLeaders(), 1u);
    // No ToWorld is needed: the symbol stands at 0, 0, 0 with angle 0, so its own coordinates and
    // the world's agree.
    EXPECT_EQ(s->GetLeader(0).GetTip(), ZVCoord(7, -3, 0));
    EXPECT_EQ(s->GetLocation(0), nullptr);
}

// A point target has no statement of its own; its drag records MOVEENT, which moves it again.
TEST_F(ZVMLInterpreterLabelTest, ATargetsRecordedMoveReplays) {
    ZVLevel* level = doc.GetGDoc().create<ZVLevel>(nullptr, "Targets", 3, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    auto* t =
        doc.GetGDoc().create<ZVTarget>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 1.0, ZVTarget::Quad);
    level->add_entity(t);
    // Only builds the text of the move. The target starts with a default matrix, so ending at
    // exactly (1.5, -2, 0) shows that the offset was applied once, by the run.
    const std::string statement = ZVEntityMoves::Statement(*t, ZVCoord(1.5, -2, 0));
    ASSERT_TRUE(Run(statement).ok()) << interp->ErrorReason();
    ZVCoord origin(0, 0, 0);
    t->ToWorld(origin);
    EXPECT_EQ(origin, ZVCoord(1.5, -2, 0));
}

TEST_F(ZVMLInterpreterLabelTest, ABadStatementStopsWithFileLineAndReasonLeavingNothing) {
    // The statement text must end with the refused line and its newline, since the expected line
    // number is counted from the newlines. The reason need only be a part of the interpreter's
    // message.
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
    };
    // In the second case a length of 3 asks for 3 points of 2 values, so 6 are expected while p
    // holds 4.
    const Case cases[] = {
        {"points without lengths", "DOUBLE p[4]\nLABEL \"x\", 0, p\n",
         "the points and the lengths go together"},
        {"lengths and points disagree", "INT n[0]\nARRAY n[1] = {3}\nDOUBLE p[4]\nLABEL \"x\", 0, p, n\n",
         "6 values for the leaders' points expected, the array holds 4"},
        {"a one-point leader", "INT n[0]\nARRAY n[1] = {1}\nDOUBLE p[2]\nLABEL \"x\", 0, p, n\n",
         "leader 0 must have 2 to"},
        {"side 3", "LABEL \"x\", 3\n", "leader side 0, 1 or 2 expected"},
        {"arrow style 9", "LABEL \"x\", 0, , , , , , , 9, hL, 9\n", "arrow style 0 to 8 expected"},
        {"a location given", "LABEL \"x\", 0, , , hL\n", "leader locations are not replayed"},
        {"text height zero",
         "DOUBLE s[0]\nARRAY s[13] = {0,0,1,1,0,0,0,0,0,0,0,0,0}\nLABEL \"x\", 0, , , , , , , 9, hL, 1, 0, "
         "\"\", s\n",
         "the text height must be positive"},
        {"type 7", "SURFACETEXTURE 7, 0, 0, 0, , , , , , , , , 0, 0, 0\n", "symbol type 0 to 6 expected"},
        {"lay 8", "SURFACETEXTURE 0, 8, 0, 0, , , , , , , , , 0, 0, 0\n", "lay direction 0 to 7 expected"},
        {"a text that is a number", "SURFACETEXTURE 0, 0, 0, 0, 5, , , , , , , , 0, 0, 0\n",
         "a text expected"},
        {"no position", "SURFACETEXTURE 0, 0, 0, 0, , , , , , , , , 0, 0\n", "SURFACETEXTURE"},
        {"a wrong field type", "SURFACETEXTURE \"three\", 0, 0, 0, , , , , , , , , 0, 0, 0\n",
         "a number expected, not a text"},
        {"a location of another kind", "HLOCATION hLoc\nLOCATION hLoc, 5, , , , hL\n",
         "only location kind 0 (a fixed point) and kinds 2 to 4 (on an arc) are read"},
        {"a location without its point", "HLOCATION hLoc\nLOCATION hLoc, 0, 1, 2\n",
         "LOCATION needs 5 arguments"},
        {"an arrow on a label", "LABEL \"x\"\nHENTITY h\nLASTENT h\nSURFTEXTADDARROW h, , 1, 2, 0\n",
         "refers to no surface-texture symbol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Variables outlive a run, so names such as hL, p and n from the case before would
        // otherwise still be defined here.
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const std::string text = std::string(kLevel) + c.statement;
        const ZVStatus st = interpreter.RunText(text, "labels.zvm");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
        // With the refused statement last, the newline count is its line number: two lines of
        // kLevel and the two of the first case give 4.
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        // A find from the end limited to position 0 matches only at the start, so the message must
        // begin with file and line.
        EXPECT_EQ(st.error().message.rfind("labels.zvm:" + std::to_string(lines) + ": ", 0), 0u)
            << st.error().message;
        // The arrow case first makes a valid label for its handle to refer to, and that label
        // stays when the arrow is refused. The other cases put no entity on a level.
        const bool arrow = std::string(c.statement).find("SURFTEXTADDARROW") != std::string::npos;
        EXPECT_EQ(Entities(part).size(), arrow ? 1u : 0u) << "only what the statements before it made";
    }
}

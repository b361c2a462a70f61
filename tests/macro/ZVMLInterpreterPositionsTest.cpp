// The position and entity statements as their prompts record them, replayed without the program's
// prompts (answered from the run's answers): GETPOS in both forms with its location handle,
// the depth lines (LOCATIONCOORD, WORLDTOCPLANE, SET DEPTH with an expression), GETENT with its
// five numbers, MOVEENT, the smart cursor's settings lines, and the wrong lines that stop a run.
#include "app/commands/ZVMacroInput.h"
#include "entities/curves/ZVLine.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLDrawInstVar.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "platform/objstore/ZVStore.h"
#include "tests/macro/ZVMLInterpreterTestKit.h"

#include <string>
#include <vector>

namespace {

class ZVMLInterpreterPositionsTest : public ZVMLInterpreterFixture {
protected:
    ZVStatus RunAnswered(const std::string& text, std::vector<std::string> answers) {
        ZVMLInterpreter::Options options;
        options.answers = std::move(answers);
        return Run(text, options);
    }
    ZVLocation* Location(const std::string& name) {
        ZVMLVar* var = nullptr;
        EXPECT_EQ(ZVMLVars::GetVariable(name, var, &doc, ZVMLVars::kLookUp), 0) << name;
        auto* handle = dynamic_cast<ZVMLLocationVar*>(var);
        return handle ? dynamic_cast<ZVLocation*>(handle->GetLocation()) : nullptr;
    }
    double Element(const std::string& name, int index) {
        double v = -12345;
        EXPECT_EQ(ZVMLVars::GetValue(name, index, v, &doc), 0) << name;
        return v;
    }
};

// What a position taken for the construction depth records (the depth lines around the text
// position's GETPOS), after the reference position's own GETPOS.
const char* const kDepthMacro =
    "CLEAR locRef\nHLOCATION locRef\nGETPOS \"Reference\", 3, locRef\n\nif (@error != 0)\n    exit\n\n"
    "// Determine and set the depth forposition selection\n"
    "CLEAR dCPlaneDepth\nDOUBLE dCPlaneDepth\ndCPlaneDepth = @depth\nCLEAR depthX, depthY, depthZ\n"
    "DOUBLE depthX, depthY, depthZ\nLOCATIONCOORD locRef, depthX, depthY, depthZ\n"
    "WORLDTOCPLANE depthX, depthY, depthZ\ndepthZ = depthZ + dCPlaneDepth\nSET DEPTH, depthZ\n\n"
    "DOUBLE during = @depth\n"
    "CLEAR locText\nHLOCATION locText\nGETPOS \"Text position\", 1, locText\n\nif (@error != 0)\n    exit\n\n"
    "\nSET DEPTH, dCPlaneDepth\n";

TEST_F(ZVMLInterpreterPositionsTest, TheDepthLinesSetTheDepthFromTheReferenceAndRestoreIt) {
    ZVMatrix tilted;
    tilted.SetStandardView(7);
    tilted.TranslateLocal(1.0, 2.0, 3.0);
    ZVStore& store = doc.GetGDoc();
    doc.SetActiveCPlane(store.create<ZVCPlane>(nullptr, "Work", store.create<ZVPlane>(tilted)));
    ASSERT_TRUE(Run("SET DEPTH, 0.5").ok()) << interp->ErrorReason();

    // Both handles hold plain locations at the answered points while the run lasts; the run
    // takes them away when it ends, since no entity was built on them.
    const std::string readBack =
        "DOUBLE tx, ty, tz, rx, ry, rz\nLOCATIONCOORD locText, tx, ty, tz\nLOCATIONCOORD locRef, rx, ry, rz\n";
    ASSERT_TRUE(RunAnswered(kDepthMacro + readBack, {"4, -2, 7.5", "1, 1, 1"}).ok()) << interp->ErrorReason();
    ZVCoord inPlane(4, -2, 7.5);
    doc.WorldToCPlane(inPlane);
    EXPECT_DOUBLE_EQ(Number("depthZ"), inPlane.z() + 0.5);
    EXPECT_DOUBLE_EQ(Number("during"), inPlane.z() + 0.5);
    ASSERT_TRUE(Run("DOUBLE after = @depth\n").ok());
    EXPECT_DOUBLE_EQ(Number("after"), 0.5);
    EXPECT_EQ(ZVCoord(Number("tx"), Number("ty"), Number("tz")), ZVCoord(1, 1, 1));
    EXPECT_EQ(ZVCoord(Number("rx"), Number("ry"), Number("rz")), ZVCoord(4, -2, 7.5));
    EXPECT_EQ(Location("locRef"), nullptr);
    EXPECT_EQ(Location("locText"), nullptr);
}

// The coordinate form in input-recording mode reads the position back from @xworld, @yworld,
// @zworld; LOCATIONCOORD and WORLDTOCPLANE also write array elements.
TEST_F(ZVMLInterpreterPositionsTest, TheCoordinateFormAndArrayElementsTakeThePosition) {
    const std::string macro =
        "CLEAR xCorner, yCorner, zCorner\nDOUBLE xCorner, yCorner, zCorner\n"
        "GETPOS \"Corner\", 9\n\nif (@error != 0)\n    exit\n\n"
        "xCorner = @xworld\nyCorner = @yworld\nzCorner = @zworld\n\n"
        "HLOCATION loc\nGETPOS \"Other\", 2, loc\n"
        "DOUBLE Start[0]\nARRAY Start[3]\nINT k = 1\nLOCATIONCOORD loc, Start[0], Start[k], Start[k + 1]\n"
        "WORLDTOCPLANE Start[0], Start[1], Start[2]\n";
    ASSERT_TRUE(RunAnswered(macro, {"1.5, -2, 7", "0.25, 8, -1"}).ok()) << interp->ErrorReason();
    EXPECT_EQ(Number("xCorner"), 1.5);
    EXPECT_EQ(Number("yCorner"), -2);
    EXPECT_EQ(Number("zCorner"), 7);
    ZVCoord want(0.25, 8, -1);
    doc.WorldToCPlane(want);
    EXPECT_DOUBLE_EQ(Element("Start", 0), want.x());
    EXPECT_DOUBLE_EQ(Element("Start", 1), want.y());
    EXPECT_DOUBLE_EQ(Element("Start", 2), want.z());

    // Escaped: @error 14, the recorded check ends the macro and the variables keep their values.
    ASSERT_TRUE(RunAnswered(macro, {"ESCAPE"}).ok()) << interp->ErrorReason();
    EXPECT_EQ(interp->StatementsRun(), 5u);  // CLEAR, DOUBLE, GETPOS, IF, EXIT
    EXPECT_EQ(Number("xCorner"), 0);
}

// GETENT as the entity prompt records it: the handle, its segment and parameter variables.
TEST_F(ZVMLInterpreterPositionsTest, TheRecordedEntityPickSetsItsHandlesAndRegisters) {
    ASSERT_TRUE(Run("LINE 0, 0, 0, 1, 0, 0\n").ok());
    const ZVEntity* line = doc.GetActiveLevel(false)->entities().back();
    const std::string recorded =
        "CLEAR hLine, hLines, hLinep, hLinei\nHENTITY hLine\nINT hLines\nDOUBLE hLinep\nHDRAWINST hLinei\n"
        "GETENT \"Pick a line\", hLine, hLinei, 1, 0, 1, 0, 1\n\nif (@error != 0)\n    exit\n\n"
        "hLines = @selsnum\nhLinep = @selpval\n";
    ASSERT_TRUE(RunAnswered(recorded, {std::to_string(line->GetID()) + ", 2, 0.375"}).ok())
        << interp->ErrorReason();
    EXPECT_EQ(Number("hLines"), 2);
    EXPECT_EQ(Number("hLinep"), 0.375);
    ZVMLVar* var = nullptr;
    ASSERT_EQ(ZVMLVars::GetVariable("hLine", var, &doc, ZVMLVars::kLookUp), 0);
    EXPECT_EQ(zv_ptr<ZVEntity>(static_cast<ZVMLEntityVar*>(var)->GetEntity()).get(), line);
    zv_ptr<ZVEntity> last;
    ZVMLSystemVars::GetLastEntity(last);
    EXPECT_EQ(last.get(), line);
}

namespace {

// An entity prompt that answers every pick with one entity seen through one drawing instance.
class PickThroughInstance : public ZVMacroInput {
public:
    PickThroughInstance(ZVEntity* entity, ZVDrawInst* instance) : entity_(entity), instance_(instance) {}
    std::string BeginRun(ZVPartDoc&, const ZVInputScript*) override { return {}; }
    void EndRun() override {}
    std::string AnswersError() const override { return {}; }
    bool TakeAnswer(std::string&, bool&) override { return false; }
    int GetString(const std::string&, std::string&) override { return 15; }
    int GetInt(const std::string&, int&) override { return 15; }
    int GetDouble(const std::string&, double&) override { return 15; }
    int Get3Double(const std::string&, double&, double&, double&) override { return 15; }
    int GetMenu(const std::string&, const std::string&, int&) override { return 15; }
    int GetCursor(const std::string&, double&, double&, double&, const std::string&, int, bool, int,
                  double) override {
        return 15;
    }
    int Pause(const std::string&) override { return 15; }
    int GetEntity(ZVPartDoc&, const std::string&, unsigned long, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                  int& segment, double& parameter) override {
        entity = zv_ptr<ZVEntity>(zv_ptr_base(entity_, 6));
        inst = instance_;
        segment = 1;
        parameter = 0.5;
        return 0;
    }

private:
    ZVEntity* entity_;
    ZVDrawInst* instance_;
};

}  // namespace

// A pick through a drawing instance names the instance in the HDRAWINST, and the statements that
// take the handle see the entity where the instance shows it.
TEST_F(ZVMLInterpreterPositionsTest, AnEntityPickedThroughADrawingInstanceKeepsItsInstance) {
    ASSERT_TRUE(Run("LINE 1, 0, 0, 3, 0, 0\n").ok());
    ZVEntity* line = doc.GetActiveLevel(false)->entities().back();
    ZVDrawInst* inst = doc.GetGDoc().create<ZVDrawInst>(0.0, ZVMatrix(), 2.0, 0, "Front");
    ZVCoord start(1, 0, 0), end(3, 0, 0);
    inst->ModelPointOnSheet(start);
    inst->ModelPointOnSheet(end);
    ASSERT_NE(start, ZVCoord(1, 0, 0));  // the instance shows the line elsewhere

    PickThroughInstance input(line, inst);
    ZVMacroInput::Set(&input);
    const ZVStatus status =
        Run("CLEAR h, hi\nHENTITY h\nHDRAWINST hi\nGETENT \"Pick\", h, hi\n"
            "DOUBLE s[0], e[0]\nARRAY s[3]\nARRAY e[3]\nENDPOINTS h, hi, s, e\n");
    ZVMacroInput::Set(nullptr);
    ASSERT_TRUE(status.ok()) << interp->ErrorReason();
    ZVMLVar* var = nullptr;
    ASSERT_EQ(ZVMLVars::GetVariable("hi", var, &doc, ZVMLVars::kLookUp), 0);
    EXPECT_EQ(static_cast<ZVMLDrawInstVar*>(var)->GetDrawInst(), inst);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(Element("s", k), start[static_cast<unsigned>(k)], 1e-9) << k;
        EXPECT_NEAR(Element("e", k), end[static_cast<unsigned>(k)], 1e-9) << k;
    }
}

TEST_F(ZVMLInterpreterPositionsTest, MoveEntMovesTheEntityAsOneStepOfTheRun) {
    ASSERT_TRUE(Run("LINE 0, 0, 0, 1, 0, 0\n").ok());
    auto* line = dynamic_cast<ZVLine*>(doc.GetActiveLevel(false)->entities().back());
    ASSERT_TRUE(line);
    doc.PurgeUndo(true);
    ASSERT_TRUE(Run("MOVEENT " + std::to_string(line->GetID()) + ", 0.5, -0.25, 2 * 1.5\n").ok())
        << interp->ErrorReason();
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(0.5, -0.25, 3));
    EXPECT_EQ(line->GetWorldEnd(), ZVCoord(1.5, -0.25, 3));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(0, 0, 0));
    EXPECT_FALSE(doc.Undo());
}

// The smart cursor's settings need the program's selection layer; without it the run goes on and
// says so. SET DEPTH takes any expression.
TEST_F(ZVMLInterpreterPositionsTest, SettingsLinesWithoutTheSmartCursorAreNoticed) {
    ASSERT_TRUE(Run("SET POSSNAP_END, 0\nSET SELTOGGLE, 9\nSET DEPTH, 2 * 0.75 + @depth\n").ok())
        << interp->ErrorReason();
    ASSERT_EQ(interp->Notices().size(), 2u);
    EXPECT_EQ(interp->Notices()[0],
              "test.zvm:1: SET POSSNAP_END: this program has no smart cursor; the setting is left alone");
    ASSERT_TRUE(Run("DOUBLE after = @depth\n").ok());
    EXPECT_DOUBLE_EQ(Number("after"), 1.5);
}

// Wrong handles, numbers and counts stop the run with the file, the line and the reason.
TEST_F(ZVMLInterpreterPositionsTest, WrongPositionAndEntityLinesStopTheRun) {
    ASSERT_TRUE(Run("LINE 0, 0, 0, 1, 0, 0\nHENTITY h\nHDRAWINST hi\nHLOCATION loc\nINT n\n").ok());
    const struct {
        const char* name;
        std::string text;
        int line;
        std::string reason;
        std::string answer = "3, 4";
    } cases[] = {
        {"a location handle of another kind", "\nGETPOS \"P\", 1, n\n", 2,
         "GETPOS, argument 3: n is not an HLOCATION"},
        {"an undefined location handle", "GETPOS \"P\", 1, nothere\n", 1,
         "GETPOS, argument 3: nothere is not defined"},
        {"a method out of range", "GETPOS \"P\", 12\n", 1,
         "GETPOS, argument 2: the position method must be a whole number 0 to 11"},
        {"a method that is no whole number", "GETPOS \"P\", 1.5, loc\n", 1,
         "GETPOS, argument 2: the position method must be a whole number 0 to 11"},
        {"a position answer with two numbers", "GETPOS \"P\", 1, loc\n", 1,
         "GETPOS: answer 1 (\"3, 4\") does not hold 3 numbers"},
        {"an entity handle of another kind", "GETENT \"E\", n, hi, 1, 0, 0, 0, 0\n", 1,
         "GETENT, argument 2: n is not an HENTITY"},
        {"an instance handle of another kind", "GETENT \"E\", h, n, 1, 0, 0, 0, 0\n", 1,
         "GETENT, argument 3: n is not an HDRAWINST"},
        {"two selection numbers", "GETENT \"E\", h, hi, 1, 0\n", 1,
         "GETENT takes the five selection numbers or none, not 2"},
        {"a selection number other than 0 or 1", "GETENT \"E\", h, hi, 1, 0, 2, 0, 0\n", 1,
         "GETENT, argument 6: a selection number must be 0 or 1"},
        {"an entity that is not there", "\n\nGETENT \"E\", h, hi\n", 3,
         "GETENT: the part has no entity with ID 999999", "999999"},
        {"a location handle that refers to nothing", "LOCATIONCOORD loc, a, b, c\n", 1,
         "LOCATIONCOORD, argument 1: loc refers to no location"},
        {"coordinates into an expression",
         "DOUBLE a, b\nHLOCATION l2\nGETPOS \"P\", 1, l2\nLOCATIONCOORD l2, a, b, a + b\n", 4,
         "LOCATIONCOORD, argument 4: cannot store into a + b", "3, 4, 5"},
        {"a move of an entity that is not there", "MOVEENT 999999, 1, 0, 0\n", 1,
         "MOVEENT, argument 1: the part has no entity with ID 999999"},
        {"a switch other than 0 or 1", "SET POSSNAP, 2\n", 1, "SET POSSNAP: 0 or 1 expected"},
        {"a toggle key out of range", "SET SELTOGGLE, 0\n", 1, "SET SELTOGGLE: a key code 1 to 255 expected"},
        {"a negative search radius", "SET POSSNAP_SIZE, -1\n", 1,
         "SET POSSNAP_SIZE: the search radius must not be negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVStatus st = RunAnswered(c.text, {c.answer});
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(interp->ErrorFile(), "test.zvm");
        EXPECT_EQ(interp->ErrorLine(), c.line);
        EXPECT_EQ(interp->ErrorReason().substr(0, c.reason.size()), c.reason) << interp->ErrorReason();
    }
}

}  // namespace

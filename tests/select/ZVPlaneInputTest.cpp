// The plane and direction input, driven through the frame's input loop by input scripts over the
// shared input part (with a box and a cylinder added): the picked plane, the construction plane at
// a depth, coincident and collinear points, escape, the direction's ways and their refusals, the
// planar and curved faces, and the recorded matrix form replayed by the interpreter.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVMask.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/solids/ZVSolid.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "select/ZVPlaneInput.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// As in the solid picks' tests: the box's top and the cylinder's curved side seen from above.
const ZVCoord kOnBox{-7.5, 6.5, 0};
const ZVCoord kOnCylinder{2.5, 7.5, 0};

std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }

std::vector<double> Values(const ZVMatrix& m) {
    double v[4][4];
    m.GetValues(v);
    return std::vector<double>(&v[0][0], &v[0][0] + 16);
}

class PlaneInput : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVMLVars::ClearAllVariables(nullptr);
        boxes->Clear();
        core.SetPrompt("The command's own prompt");
        masksBefore = ZVSystemMask::Depth();
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }

    ZVSolid* AddSolid(const ZVModellerShape& body) {
        ZVSolid* solid = store().create<ZVSolid>(nullptr);
        solid->SetBody(body);
        EXPECT_EQ(solid->CreateFaces(), 0);
        return Add(solid);
    }
    void AddSolids() {
        AddSolid(ZVModellerShapeAccess::Wrap(BRepPrimAPI_MakeBox(gp_Pnt(-9, 5, -1), gp_Pnt(-6, 8, 0)).Shape()));
        AddSolid(ZVModellerShapeAccess::Wrap(
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 7.5, -1.5), gp_Dir(1, 0, 0)), 1.5, 3.0).Shape()));
    }

    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    // Every scope of the call is gone: the bar shows the command's prompt again, no mask is left
    // in force, the selection switches are down.
    void ExpectScopesUndone() {
        EXPECT_EQ(core.ConvBar().State().prompt, "The command's own prompt");
        EXPECT_EQ(ZVSystemMask::Depth(), masksBefore);
        EXPECT_FALSE(g_bSelectingEdges);
        EXPECT_FALSE(g_bSelectingPlanarFaces);
    }
    void ExpectScriptDone() { EXPECT_TRUE(Player()->Error().empty()) << Player()->Error(); }

    Events Define(g_ptr<ZVPlane>& plane) { return doc->DefinePlane(plane); }
    Events Direction(ZVCoord& d, bool normalise) { return doc->DefineDirection(d, normalise); }

    void StartRecording(bool inputMode) {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        if (inputMode) ZVWinApp::Recorder()->TogglePause();
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }
    void Replay(const std::string& text) {
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message;
    }
    std::vector<double> ArrayVar(const std::string& name) {
        std::vector<double> out;
        for (int i = 0; i < 16; ++i) {
            double v = 0;
            if (ZVMLVars::GetValue(name, i, v, doc.get()) != 0) return {};
            out.push_back(v);
        }
        return out;
    }

    std::size_t masksBefore = 0;
};

}  // namespace

// A plane picked is the answer itself, not a copy; every scope of the pick is gone afterwards.
TEST_F(PlaneInput, APickedPlaneIsReturnedItself) {
    Play("click active 6.5 5 0\n");
    g_ptr<ZVPlane> plane;
    ASSERT_EQ(Define(plane), EvNone);
    EXPECT_EQ(plane.get(), Entity(Role::Plane));
    ExpectScopesUndone();
    ExpectScriptDone();
}

// Escape at any step ends the call with 14 and leaves nothing behind, also from inside a method
// after a point was taken (its marker goes with it).
TEST_F(PlaneInput, EscapeEndsWithFourteenAndPopsTheInputState) {
    for (const char* script : {"escape\n", "menu 1\nclick active 8 -8 0\nescape\n", "menu 4\nanswer 3\nescape\n"}) {
        SCOPED_TRACE(script);
        Play(script);
        g_ptr<ZVPlane> plane;
        EXPECT_EQ(Define(plane), EvEscape);
        EXPECT_EQ(plane.get(), nullptr);
        ExpectScopesUndone();
        ExpectScriptDone();
    }
    ZVCoord d(1, 2, 3);
    Play("menu 1\nclick active 8 -8 0\nescape\n");
    EXPECT_EQ(Direction(d, false), EvEscape);
    EXPECT_EQ(d, ZVCoord(1, 2, 3));
    ExpectScopesUndone();
}

// Method 4: construction plane 3, depth 2.5 typed: plane 3's matrix moved 2.5 along its own z.
// A number without a plane is refused with 10499 and asked again.
TEST_F(PlaneInput, ConstructionPlaneThreeAtDepthTwoAndAHalf) {
    Play("menu 4\nanswer 77\nanswer 3\nmenu 1\nanswer 2.5\n");
    g_ptr<ZVPlane> plane;
    ASSERT_EQ(Define(plane), EvNone);
    ASSERT_TRUE(plane.get());
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(10499)});
    ZVMatrix want;
    ZVStandardViews::CPlane(3)->GetPlane()->ToWorld(want);
    double w[4][4];
    want.GetValues(w);
    for (int k = 0; k < 3; ++k) w[3][k] += 2.5 * w[2][k];
    const std::vector<double> got = Values(plane->GetMatrix());
    const std::vector<double> expected = Values(ZVMatrix(w));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
    EXPECT_EQ(plane->Parent(), nullptr);  // belongs to no level until the caller adds it
    ExpectScopesUndone();
    ExpectScriptDone();
}

// Method 5 with the same point twice shows 938 and asks for the second point again; method 1 with
// three points on one line shows 3116 and asks for the third again. Neither gives a plane with a
// degenerate matrix.
TEST_F(PlaneInput, CoincidentAndCollinearPointsAreToldAndAskedAgain) {
    Play("menu 5\nclick active 8 -8 0\nclick active 8 -8 0\nclick active 8 -6 0\n");
    g_ptr<ZVPlane> plane;
    ASSERT_EQ(Define(plane), EvNone);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(938)});
    ZVMatrix m;
    plane->ToWorld(m);
    EXPECT_TRUE(m.IsRigidTransform());
    ZVCoord origin(0, 0, 0), z(0, 0, 1);
    m.Multiply(origin);
    m.VectorMultiply(z);
    EXPECT_LT((origin - ZVCoord(8, -8, 0)).Magnitude(), 1e-9);
    EXPECT_LT((z - ZVCoord(0, 1, 0)).Magnitude(), 1e-12);

    Play("menu 1\nclick active 8 -8 0\nclick active 8.5 -8 0\nclick active 7.5 -8 0\nclick active 8 -7.5 0\n");
    g_ptr<ZVPlane> three;
    ASSERT_EQ(Define(three), EvNone);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(3116)});
    EXPECT_NE(dynamic_cast<ZVPlane3P*>(three.get()), nullptr);
    EXPECT_TRUE(three->GetMatrix().IsRigidTransform());
    ExpectScopesUndone();
    ExpectScriptDone();
}

// The direction's ways, as a table: typed values normalised, two points as they are, a display
// view after the refused view 0 and an unknown view, two coincident points refused.
TEST_F(PlaneInput, DirectionsByEveryWayAndTheirRefusals) {
    struct Case {
        const char* name;
        const char* script;
        bool normalise;
        ZVCoord want;
        std::vector<unsigned> told;
    };
    const std::vector<Case> cases = {
        {"key-in normalised", "menu 2\nanswer 0, 0, 5\n", true, {0, 0, 1}, {}},
        {"key-in as typed", "menu 2\nanswer 0, 0, 5\n", false, {0, 0, 5}, {}},
        {"two points", "menu 1\nmenu 9\nanswer 1, 1, 1\nanswer 1, 1, 4\n", false, {0, 0, 3}, {}},
        {"coincident points", "menu 1\nmenu 9\nanswer 1, 1, 1\nanswer 1, 1, 1\nanswer 1, 1, 4\n", false, {0, 0, 3}, {938}},
        {"view 0, view 40, then Front", "menu 3\nanswer 0\nanswer 40\nanswer 2\n", true, {0, -1, 0}, {10174, 10174}},
        {"back up from a way to the menu", "menu 3\nbackup\nmenu 2\nanswer 3, 4, 0\n", true, {0.6, 0.8, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.script);
        ZVCoord d(9, 9, 9);
        ASSERT_EQ(Direction(d, c.normalise), EvNone) << Player()->Error();
        EXPECT_LT((d - c.want).Magnitude(), 1e-12) << d.x() << " " << d.y() << " " << d.z();
        std::vector<std::string> told;
        for (unsigned id : c.told) told.push_back(id == 10174 ? "" : Text(id));
        const std::vector<std::string> shown = Boxes();
        ASSERT_EQ(shown.size(), told.size());
        for (std::size_t i = 0; i < told.size(); ++i) {
            if (!told[i].empty()) {
                EXPECT_EQ(shown[i], told[i]);
            }
        }
        ExpectScopesUndone();
        ExpectScriptDone();
    }
}

// A cylindrical face is refused with 3231 and the pick asked again; the box's top gives its plane
// at its centroid, z along its outward normal.
TEST_F(PlaneInput, ACurvedFaceIsRefusedAndAPlanarFaceGivesItsPlane) {
    AddSolids();
    Play("click active " + std::to_string(kOnCylinder.x()) + " " + std::to_string(kOnCylinder.y()) + " 0\n" +
         "click active " + std::to_string(kOnBox.x()) + " " + std::to_string(kOnBox.y()) + " 0\n");
    g_ptr<ZVPlane> plane;
    ASSERT_EQ(Define(plane), EvNone);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(3231)});
    ZVMatrix m;
    plane->ToWorld(m);
    double v[4][4];
    m.GetValues(v);
    EXPECT_NEAR(v[2][2], 1.0, 1e-12);
    EXPECT_NEAR(v[3][0], -7.5, 1e-9);
    EXPECT_NEAR(v[3][1], 6.5, 1e-9);
    EXPECT_NEAR(v[3][2], 0.0, 1e-9);
    EXPECT_TRUE(m.IsRigidTransform());
    ExpectScopesUndone();
    ExpectScriptDone();
}

// The matrix form records the plane taken: in the literal form every value reads back to the same
// double, so the replay rebuilds the plane to the last bit; in input-recording mode GETPLANE asks
// again (with string 10237 for an empty prompt) and the replayed answer gives the same plane.
TEST_F(PlaneInput, TheRecordedMatrixFormReplaysToTheSamePlane) {
    // Three points whose axes are irrational: their values need all their digits.
    const std::string threePoints = "menu 1\nclick active 8 -8 0\nclick active 9 -7.3 0\nclick active 8.2 -6 0\n";
    StartRecording(false);
    Play(threePoints);
    (void)store().note_state();
    const std::size_t atoms = store().live_count();
    ZVMatrix taken;
    ASSERT_EQ(doc->DefinePlane(taken, "", "mat"), EvNone);
    // Only the matrix is taken: the plane made for it, with its locations, goes again in the same
    // step, which leaves nothing to undo.
    EXPECT_EQ(store().live_count(), atoms);
    EXPECT_TRUE(store().open_step_empty());
    const std::string literal = Recorded();
    EXPECT_EQ(literal.rfind("CLEAR mat\nDOUBLE mat[0]\nARRAY mat[16]\nmat[ 0] = ", 0), 0u) << literal;
    EXPECT_NE(literal.find("\nmat[15] = 1\n"), std::string::npos) << literal;
    Replay(literal);
    EXPECT_EQ(ArrayVar("mat"), Values(taken));

    ZVMLVars::ClearAllVariables(nullptr);
    StartRecording(true);
    Play(threePoints);
    ZVMatrix asked;
    ASSERT_EQ(doc->DefinePlane(asked, "", "mat"), EvNone);
    const std::string input = Recorded();
    EXPECT_EQ(input, "CLEAR mat\nGETPLANE \"" + Text(10237) + "\", mat\n\n");
    Play(threePoints);
    Replay(input);
    ExpectScriptDone();
    EXPECT_EQ(ArrayVar("mat"), Values(asked));
    EXPECT_EQ(store().live_count(), atoms) << "GETPLANE leaves no plane behind";

    // An escaped GETPLANE leaves the variable alone and sets @error.
    Play("escape\n");
    Replay("GETPLANE \"Again\", mat\nif (@error != 14)\n    abort\n");
    EXPECT_EQ(ArrayVar("mat"), Values(asked));
}

// Without the program's prompts GETPLANE takes its plane from the run's answers: 16 numbers that
// make a plane; anything else stops the run with the reason.
TEST_F(PlaneInput, GetPlaneFromAnswersChecksThePlane) {
    ZVMacroInput::Set(nullptr);
    struct Case {
        const char* answers;
        bool ok;
    };
    for (const Case& c : {Case{"1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1", true},
                          Case{"2,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1", false},
                          Case{"1,0,0,0", false}}) {
        SCOPED_TRACE(c.answers);
        ZVMLInterpreter::Options options;
        options.answers = {c.answers};
        ZVMLInterpreter run(*doc, options);
        const ZVStatus st = run.RunText("GETPLANE \"Plane\", p\n", "plane.zml");
        EXPECT_EQ(st.ok(), c.ok) << (st.ok() ? "" : st.error().message);
        if (c.ok) {
            EXPECT_EQ(ArrayVar("p")[12], 1.0);
        }
    }
}

// Recorded input replayed through the program's own prompts: positions (GETPOS, both forms), an
// entity pick (GETENT) and a drag move (MOVEENT), recorded while an input script played the user,
// then run by the interpreter with the same script answering its prompts.
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/solids/ZVSolid.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>

namespace {

class MovesReplay : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVMLVars::ClearAllVariables(nullptr);
        doc->Record().worldCoordDisplay = true;
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        ZVWinApp::Recorder()->TogglePause();  // input-recording mode
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }
    // Runs `text` with the program's prompts, which the frame's script answers.
    void Replay(const std::string& text) {
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message;
        ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
    }
    ZVLocation* LocationVar(const std::string& name) {
        ZVMLVar* var = nullptr;
        if (ZVMLVars::GetVariable(name, var, doc.get(), ZVMLVars::kLookUp) != 0) return nullptr;
        auto* handle = dynamic_cast<ZVMLLocationVar*>(var);
        return handle ? dynamic_cast<ZVLocation*>(handle->GetLocation()) : nullptr;
    }
    ZVEntity* EntityVar(const std::string& name) {
        ZVMLVar* var = nullptr;
        if (ZVMLVars::GetVariable(name, var, doc.get(), ZVMLVars::kLookUp) != 0) return nullptr;
        auto* handle = dynamic_cast<ZVMLEntityVar*>(var);
        return handle ? zv_ptr<ZVEntity>(handle->GetEntity()).get() : nullptr;
    }
    double Number(const std::string& name) {
        double v = -12345;
        EXPECT_EQ(ZVMLVars::GetValue(name, v, doc.get(), nullptr), 0) << name;
        return v;
    }
};

// The user clicks near LineA's end (a smart-cursor end), types a corner, and picks LineB.
const char* const kScript =
    "move active 3.9 3.95 0\nclick active 3.9 3.95 0\n"
    "type 1 1.5\ntype 2 -2\ntype 3 0.25\naccept\n"
    "click active 1 3 0\n";

TEST_F(MovesReplay, RecordedPositionsAndPicksRebuildTheSameLocationsAndEntities) {
    StartRecording();
    Play(kScript);
    int method = 1;
    g_ptr<ZVLocation> end(kPtrOwning);
    ASSERT_EQ(doc->GetPos("Pick the end", method, end, "hEnd"), EvMenu1);
    ASSERT_TRUE(end.get());
    ASSERT_EQ(typeid(*end.get()), typeid(ZVEndEntLoc));
    method = 9;
    ZVCoord corner;
    ASSERT_EQ(doc->GetPos("Corner", method, corner, "Corner"), EvMenu9);
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* inst = nullptr;
    ASSERT_EQ(
        doc->GetOneEntity("Pick a line", picked, inst, 0x1, nullptr, nullptr, nullptr, nullptr, "hLine"), 0);
    ASSERT_EQ(picked.get(), Entity(Role::LineB));
    ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
    const std::string recorded = Recorded();
    ASSERT_NE(recorded.find("GETPOS \"Pick the end\", 1, hEnd\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("GETPOS \"Corner\", 9\n"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("GETENT \"Pick a line\", hLine, hLinei, 1, 0, 1, 0, 1\n"), std::string::npos)
        << recorded;

    Play(kScript);
    // The run lets the handle's location go when it ends, in its last undo step, since no entity
    // was built on it: a step closed while statements that may read the handle follow keeps it,
    // and undoing the last step brings it back to be looked at.
    Replay(recorded + "NoteState\nCLEAR dAfter\nDOUBLE dAfter\n");
    EXPECT_EQ(LocationVar("hEnd"), nullptr);
    ASSERT_TRUE(doc->GetGDoc().undo());
    // The same kind of location on the same entity, at the same point.
    ZVLocation* again = LocationVar("hEnd");
    ASSERT_TRUE(again);
    EXPECT_EQ(typeid(*again), typeid(ZVEndEntLoc));
    ZVCoord a, b;
    ASSERT_EQ(end->GetCoord(a), ZVLocation::Valid);
    ASSERT_EQ(again->GetCoord(b), ZVLocation::Valid);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, ZVCoord(4, 4, 0));
    // The typed corner, read back from @xworld ...
    EXPECT_EQ(Number("xCorner"), 1.5);
    EXPECT_EQ(Number("yCorner"), -2);
    EXPECT_EQ(Number("zCorner"), 0.25);
    // ... and the same entity, with the segment and parameter of the pick.
    EXPECT_EQ(EntityVar("hLine"), Entity(Role::LineB));
    EXPECT_EQ(Number("hLines"), 1);
    EXPECT_NEAR(Number("hLinep"), 0.25, 1e-9);
}

// A line dragged through the real position prompt: its base point snaps to its own end, the new
// position is a free point; the move is one step, recorded, and replays to the same place.
TEST_F(MovesReplay, ADragMoveThroughThePositionPromptReplays) {
    auto* line = As<ZVLine>(Role::LineB);
    StartRecording();
    Play(
        "move active 0 3.95 0\nclick active 0 3.95 0\n"
        "move active 2 6 0\nmove active 3 7 0\nclick active 3 7 0\n");
    ASSERT_EQ(line->Move(ZVCoord()), 0);
    ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(3, 7, 0));
    EXPECT_EQ(line->GetWorldEnd(), ZVCoord(7, 3, 0));
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded, "MOVEENT " + std::to_string(line->GetID()) + ", 3, 3, 0\n\nNoteState\n");

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(0, 4, 0));
    EXPECT_FALSE(doc->Undo());
    Play("");
    Replay(recorded);
    EXPECT_EQ(line->GetWorldStart(), ZVCoord(3, 7, 0));
    EXPECT_EQ(line->GetWorldEnd(), ZVCoord(7, 3, 0));
}

// The statement a solid's drag move records moves its body when it runs: the placement and the
// matrix by the offset, the faces' entities kept.
TEST_F(MovesReplay, AMoveOfASolidReplaysThroughItsBody) {
    (void)doc->GetDatabase()->SetActiveLevel(level);
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    const std::vector<ZVSolidFace*> faces = solid->GetFaces();
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(ZVEntityMoves::Statement(*solid, ZVCoord(0, 2.5, 5)), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(ZVModellerTransform::OwnerTransform(solid->GetBody()).GetOffset(), ZVCoord(0, 2.5, 5));
    EXPECT_EQ(solid->GetMatrix().GetOffset(), ZVCoord(0, 2.5, 5));
    EXPECT_EQ(solid->GetFaces(), faces);
    EXPECT_EQ(doc->GetSolids().GetDepth(), 0);
}

}  // namespace

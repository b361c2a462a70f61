// The baseline spacing command on a set of a base and two children, answered by input scripts: the
// whole set takes the spacing as one undo step, and its recording, played back with the same
// answers after the undo, does the same.
#include "modify/ZVBaselineCommands.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "modify/ZVModifyCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using B = ZVBaselineCommands;

class Baseline : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVModifyCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVModifyCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 2;
        return a;
    }
    // A free set (its points fixed, without geometry to hang on) measured from (5, -9), its texts
    // side by side below.
    void MakeSet(unsigned char style) {
        ZVWinApp::s_nDimAssociativity = 2;
        root = Add(store().create<ZVBaseLinearDim>(Attrib(), ZVMatrix(), style, 0, 1.0, ZVCoord(5, -9, 0),
                                                   ZVCoord(5, -12, 0)));
        children = {root->AddFreeDimension(ZVCoord(9, -9, 0), ZVCoord(9, -12, 0), nullptr),
                    root->AddFreeDimension(ZVCoord(13, -9, 0), ZVCoord(13, -12, 0), nullptr)};
        ZVWinApp::s_nDimAssociativity = 0;
        ASSERT_NE(children[0], nullptr);
        ASSERT_NE(children[1], nullptr);
        doc->PurgeUndo(true);
    }
    static std::string Click(const ZVCoord& p) {
        return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " " +
               std::to_string(p.z()) + "\n";
    }
    std::vector<double> Offsets() const {
        return {root->GetOffsetValue(), children[0]->GetOffsetValue(), children[1]->GetOffsetValue()};
    }
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
    }
    void Replay(const std::string& recorded, const std::string& answers) {
        Play(answers);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(recorded, "recorded.zml");
        ZVMacroInput::Set(nullptr);
        EXPECT_TRUE(st.ok()) << st.error().message;
        EXPECT_EQ(Player()->Error(), "");
    }

    ZVDBController controller;
    ZVBaseLinearDim* root = nullptr;
    std::vector<ZVBaseLinearDim*> children;
};

}  // namespace

// Picking the set gives every dimension of it the spacing; one undo takes it back, and the recorded
// BASEDIMSET, replayed with the same answers, gives it again.
TEST_F(Baseline, TheWholeSetTakesTheSpacingAndItReplays) {
    MakeSet(1);
    const std::vector<double> before = Offsets();
    ASSERT_NE(before[0], 2.5);
    // Picked on the base's extension line, between its point and its text.
    const std::string answers = Click(ZVCoord(5, -10.5, 0)) + "answer 2.5\n";
    StartRecording();
    Run("command " + std::to_string(B::kSetOffset) + "\n" + answers + "backup\n");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    EXPECT_EQ(Offsets(), (std::vector<double>{2.5, 2.5, 2.5}));
    EXPECT_NE(recorded.find("BASEDIMSET BaseDim, \"OFFSET\", Offset\n"), std::string::npos);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Offsets(), before);
    EXPECT_FALSE(doc->CanUndoRedo(true));  // one step
    Replay(recorded, answers);
    EXPECT_EQ(Offsets(), (std::vector<double>{2.5, 2.5, 2.5}));
}

// A BASEDIMSET that names a child changes its whole set; one on a set of staggered texts, or with
// a change it does not know, stops the run with the reason and changes nothing.
TEST_F(Baseline, BaseDimSetOnAChildAndItsRefusals) {
    struct Case {
        const char* what;
        unsigned char style;
        const char* statement;
        const char* reason;  // null: accepted
    };
    const Case cases[] = {
        {"a child", 1, "BASEDIMSET BaseDim, \"OFFSET\", 2.5\n", nullptr},
        {"staggered texts", 2, "BASEDIMSET BaseDim, \"OFFSET\", 2.5\n", "keeps no spacing"},
        {"an unknown change", 1, "BASEDIMSET BaseDim, \"SPACING\", 2.5\n", "is not a change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSet(c.style);
        const std::vector<double> before = Offsets();
        ZVMLInterpreter replay(*doc);
        ASSERT_TRUE(replay.RunText("HENTITY BaseDim\n", "set.zml").ok());
        ZVMLVar* var = nullptr;
        ASSERT_EQ(ZVMLVars::GetVariable("BaseDim", var, doc.get(), ZVMLVars::kLookUp), 0);
        ASSERT_NE(dynamic_cast<ZVMLEntityVar*>(var), nullptr);
        static_cast<ZVMLEntityVar*>(var)->SetEntity(zv_ptr<ZVEntity>(children[1], 2));
        const ZVStatus st = replay.RunText(c.statement, "set.zml");
        if (!c.reason) {
            EXPECT_TRUE(st.ok()) << st.error().message;
            EXPECT_EQ(Offsets(), (std::vector<double>{2.5, 2.5, 2.5}));
        } else {
            ASSERT_FALSE(st.ok());
            EXPECT_NE(st.error().message.find(c.reason), std::string::npos) << st.error().message;
            EXPECT_EQ(Offsets(), before);
        }
    }
}

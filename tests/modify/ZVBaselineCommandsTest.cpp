// The baseline set commands on a set of a base and two children, answered by input scripts: each
// change is one undo step, and its recording, played back with the same answers after the undo,
// does the same; the refusals say why and change nothing.
#include "modify/ZVBaselineCommands.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "modify/ZVModifyCommands.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
        Redraw();
        doc->PurgeUndo(true);
    }
    static std::string Click(const ZVCoord& p) {
        return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " " +
               std::to_string(p.z()) + "\n";
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
    // The set drawn again, its children with it: after a set is made, and after an undo or a
    // change taken back, its children are not found by a pick until then.
    void Redraw() {
        zv_experiment draw(doc.get());
        root->Update(nullptr);
        draw.note_state();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    // What a replay must give again: per member (the base first, then the children in their
    // order) its point and text in the world and its value.
    struct Member {
        ZVCoord point, text;
        double value = 0;
    };
    static Member MemberOf(const ZVBaseLinearDim& d) {
        Member m;
        m.point = d.GetCoord();
        d.ToWorld(m.point);
        m.text = d.GetTextPosition();
        d.ToWorld(m.text);
        m.value = d.ActualValue();
        return m;
    }
    std::vector<Member> Snapshot() const {
        std::vector<Member> out{MemberOf(*root)};
        for (const ZVBaseLinearDim* c : root->Children()) out.push_back(MemberOf(*c));
        return out;
    }
    static void ExpectSame(const std::vector<Member>& want, const std::vector<Member>& got) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "member " << i);
            EXPECT_LT((got[i].point - want[i].point).Magnitude(), 1e-9);
            EXPECT_LT((got[i].text - want[i].text).Magnitude(), 1e-9);
            EXPECT_NEAR(got[i].value, want[i].value, 1e-9);
        }
    }
    // Runs the command with the answers recorded, takes the change back (one undo step) and
    // replays the recording with the same answers: the set comes out as the command left it.
    // `replayAnswers` when the replay's picks differ (empty: the same answers).
    std::string RunUndoReplay(unsigned id, const std::string& answers, const std::vector<Member>& before,
                              const std::string& replayAnswers = std::string()) {
        StartRecording();
        Run("command " + std::to_string(id) + "\n" + answers + "backup\n");
        const std::string recorded = Recorded();
        const std::vector<Member> after = Snapshot();
        // One undo step takes the change back: the positions given on the way went with it, and
        // leave no step of their own.
        EXPECT_TRUE(doc->Undo());
        ExpectSame(before, Snapshot());
        EXPECT_FALSE(doc->CanUndoRedo(true));
        Redraw();
        Replay(recorded, replayAnswers.empty() ? answers : replayAnswers);
        ExpectSame(after, Snapshot());
        return recorded;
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

// An addition to a set measures from the base's point with its text where it was placed, and
// replays. Backing up from the text leaves the set as it was, without an undo step.
TEST_F(Baseline, AddingToASetReplaysAndBackUpAtTheTextKeepsIt) {
    ZVWinApp::s_nDimAssociativity = 2;  // positions in the open carry dimensions
    MakeSet(0);
    ZVWinApp::s_nDimAssociativity = 2;
    const std::vector<Member> before = Snapshot();
    Run("command " + std::to_string(B::kAdd) + "\n" + Click(ZVCoord(5, -10.5, 0)) +
        Click(ZVCoord(17, -9, 0)) + "backup\nbackup\nbackup\n");
    ExpectSame(before, Snapshot());
    EXPECT_FALSE(doc->CanUndoRedo(true));

    const std::string answers =
        Click(ZVCoord(5, -10.5, 0)) + Click(ZVCoord(17, -9, 0)) + Click(ZVCoord(17, -13, 0)) + "backup\n";
    const std::string recorded = RunUndoReplay(B::kAdd, answers, before);
    SCOPED_TRACE(recorded);
    EXPECT_NE(recorded.find("ADDBASEDIM BaseDim, P, , locText\n"), std::string::npos);
    const std::vector<Member> after = Snapshot();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NEAR(after[3].value, 12.0, 1e-9);
    EXPECT_LT((after[3].point - ZVCoord(17, -9, 0)).Magnitude(), 1e-9);
    EXPECT_NEAR(after[3].text.x(), 17.0, 1e-9);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ZVWinApp::s_nDimAssociativity = 0;
}

// A move takes a child to the new point with its text, and replays; the base itself is refused
// with the reason and the pick asked again.
TEST_F(Baseline, MovingAChildReplaysAndTheBaseIsRefused) {
    ZVWinApp::s_nDimAssociativity = 2;
    MakeSet(0);
    ZVWinApp::s_nDimAssociativity = 2;
    const std::vector<Member> before = Snapshot();
    const std::string answers = Click(ZVCoord(5, -10.5, 0)) + Click(ZVCoord(9, -10.5, 0)) +
                                Click(ZVCoord(11, -9, 0)) + Click(ZVCoord(11, -13, 0));
    // The replay's second pick names the set; the move names its member by ID.
    const std::string recorded = RunUndoReplay(B::kMove, answers, before,
                                               Click(ZVCoord(5, -10.5, 0)) + Click(ZVCoord(5, -10.5, 0)) +
                                                   Click(ZVCoord(11, -9, 0)) + Click(ZVCoord(11, -13, 0)));
    SCOPED_TRACE(recorded);
    EXPECT_NE(recorded.find("MOVEBASEDIM " + std::to_string(children[0]->GetID()) + ", P, locText\n"),
              std::string::npos);
    const std::vector<Member> after = Snapshot();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[1].value, 6.0, 1e-9);
    EXPECT_LT((after[1].text - ZVCoord(11, -13, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(B::kNotApplicable)});
    ZVWinApp::s_nDimAssociativity = 0;
}

// Deleting, realigning and making a base: what each leaves, refused where it does not apply, and
// each recording replayed after the undo.
TEST_F(Baseline, DeleteAlignAndMakeBase) {
    struct Case {
        const char* what;
        unsigned id;
        ZVCoord pick;
        const char* statement;       // null: refused with 10267
        std::vector<double> values;  // |value| of the members afterwards, base first
    };
    const Case cases[] = {
        {"deleting a base that carries others", B::kDelete, ZVCoord(5, -10.5, 0), nullptr, {}},
        {"deleting a child", B::kDelete, ZVCoord(9, -10.5, 0), ", \"DELETE\"\n", {0, 8}},
        {"making the base the base", B::kMakeBase, ZVCoord(5, -10.5, 0), nullptr, {}},
        {"making a child the base", B::kMakeBase, ZVCoord(13, -10.5, 0), ", \"MAKEBASE\"\n", {0, 4, 8}},
        {"realigning through a child",
         B::kAlign,
         ZVCoord(13, -10.5, 0),
         "BASEDIMSET BaseDim, \"ALIGN\"\n",
         {0, 4, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVWinApp::s_nDimAssociativity = 2;
        MakeSet(1);
        ZVWinApp::s_nDimAssociativity = 2;
        boxes->Clear();
        const std::vector<Member> before = Snapshot();
        const std::string answers = Click(c.pick);
        if (!c.statement) {
            Run("command " + std::to_string(c.id) + "\n" + answers + "backup\n");
            ExpectSame(before, Snapshot());
            EXPECT_FALSE(doc->CanUndoRedo(true));
            EXPECT_EQ(Messages(), std::vector<std::string>{Text(B::kNotApplicable)});
            continue;
        }
        const std::string recorded = RunUndoReplay(c.id, answers, before);
        EXPECT_NE(recorded.find(c.statement), std::string::npos) << recorded;
        const std::vector<Member> after = Snapshot();
        std::vector<double> values;
        for (const Member& m : after) values.push_back(std::fabs(m.value));
        std::sort(values.begin() + 1, values.end());
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-9);
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        if (c.id == B::kMakeBase) {
            // The base now stands on the picked point, and the picked child on the base's.
            EXPECT_LT((after[0].point - ZVCoord(13, -9, 0)).Magnitude(), 1e-9);
            EXPECT_LT((children[1]->GetCoord() - ZVCoord(5, -9, 0)).Magnitude(), 1e-9);
        }
    }
    ZVWinApp::s_nDimAssociativity = 0;
}

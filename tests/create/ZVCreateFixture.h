#pragma once
// The small input part of the selection tests with the creation commands installed and the
// part's database controller in the frame's routing: a command runs as the program runs it, from
// an input script, and the tests look at what it built, recorded and noted.
#include "app/commands/ZVDBController.h"
#include "create/geometry/ZVCreateCommands.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/database/ZVDatabase.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "entities/variables/ZVMLVars.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

class ZVCreateFixture : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        // Positions land where the script says: no snapping to the part's entities.
        ZVSmartCur::EnablePos(false);
        ZVHeldKeys::Set(false, false);
        ZVCreateCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ZVMLVars::ClearAllVariables(nullptr);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        doc->PurgeUndo(true);
        before = Entities();
    }
    void TearDown() override {
        if (ZVWinApp::Recorder() && ZVWinApp::Recorder()->IsRecording()) ZVWinApp::Recorder()->Stop();
        core.RemoveController(&controller);
        ZVCreateCommands::Uninstall();
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }

    // Plays the script outside any prompt, as the program's own loop would.
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
    }
    // The entities of the part's level, in order.
    std::vector<ZVEntity*> Entities() const { return level->entities(); }
    // The entities the commands added since SetUp.
    std::vector<ZVEntity*> Built() const {
        std::vector<ZVEntity*> all = Entities();
        return std::vector<ZVEntity*>(all.begin() + static_cast<std::ptrdiff_t>(before.size()), all.end());
    }

    // Recording: literal values, or with `input` statements that ask again.
    void StartRecording(bool input = false) {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        if (input) ZVWinApp::Recorder()->TogglePause();
    }
    // The recording without its comment lines.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }

    // Runs a recording by the interpreter in a fresh part whose active level is numbered and
    // named as the fixture's; the part is returned with what the run built.
    std::unique_ptr<ZVPartDoc> ReplayFresh(const std::string& text) {
        auto fresh = std::make_unique<ZVPartDoc>();
        auto* l = fresh->GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
        fresh->GetDatabase()->AddLevel(l);
        EXPECT_EQ(fresh->SetActiveLevel(l, nullptr), 0);
        fresh->PurgeUndo(true);
        ZVMLInterpreter replay(*fresh);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        EXPECT_TRUE(st.ok()) << st.error().message;
        return fresh;
    }
    // Runs a recording by the interpreter in this part, the input script answering its prompts.
    void ReplayHere(const std::string& text, const std::string& answers) {
        Play(answers);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ZVMacroInput::Set(nullptr);
        EXPECT_TRUE(st.ok()) << st.error().message;
        EXPECT_EQ(Player()->Error(), "");
    }
    static std::vector<ZVEntity*> LevelEntities(ZVPartDoc& part) {
        ZVLevel* l = part.GetActiveLevel(false);
        return l ? l->entities() : std::vector<ZVEntity*>{};
    }
    // How many undo steps the part holds (undoes them all).
    static int UndoSteps(ZVPartDoc& part) {
        int n = 0;
        while (part.Undo() && n < 1000) ++n;
        return n;
    }
    // Same kinds, attributes and geometry (points along every segment) within 1e-9.
    static void ExpectSame(const std::vector<ZVEntity*>& want, const std::vector<ZVEntity*>& got) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entity " << i);
            const ZVEntity& a = *want[i];
            const ZVEntity& b = *got[i];
            ASSERT_EQ(typeid(a), typeid(b));
            EXPECT_EQ(a.GetColor(), b.GetColor());
            EXPECT_EQ(a.GetStyle(), b.GetStyle());
            EXPECT_EQ(a.GetWidth(), b.GetWidth());
            EXPECT_EQ(a.GetPen(), b.GetPen());
            // Own or inherited alike, and drawn alike.
            EXPECT_TRUE(a.GetAttrib() == b.GetAttrib());
            EXPECT_EQ(a.GetNetColor(), b.GetNetColor());
            EXPECT_EQ(a.GetNetStyle(), b.GetNetStyle());
            EXPECT_EQ(a.GetNetWidth(), b.GetNetWidth());
            EXPECT_EQ(a.GetNetPen(), b.GetNetPen());
            EXPECT_EQ(a.DrawnFillColor(), b.DrawnFillColor());
            if (const auto* pa = dynamic_cast<const ZVPoint*>(&a)) {
                const auto* pb = dynamic_cast<const ZVPoint*>(&b);
                EXPECT_LT((pa->GetWorldCoord() - pb->GetWorldCoord()).Magnitude(), 1e-9);
                continue;
            }
            ASSERT_EQ(a.SegmentCount(), b.SegmentCount());
            const int segments = std::max(1, a.SegmentCount());
            for (int seg = 1; seg <= segments; ++seg)
                for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    ZVCoord pa, pb;
                    const int ra = a.Evaluate(false, false, seg, t, nullptr, &pa);
                    const int rb = b.Evaluate(false, false, seg, t, nullptr, &pb);
                    EXPECT_EQ(ra, rb);
                    EXPECT_LT((pa - pb).Magnitude(), 1e-9) << "segment " << seg << " at " << t;
                }
        }
    }

    ZVDBController controller;
    std::vector<ZVEntity*> before;
};

#pragma once
// The small input part of the selection tests with the creation commands installed and the
// part's database controller in the frame's routing: a command runs as the program runs it, from
// an input script, and the tests look at what it built, recorded and noted.
#include "app/commands/ZVDBController.h"
#include "create/ZVCreateCommands.h"
#include "entities/variables/ZVMLVars.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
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

    ZVDBController controller;
    std::vector<ZVEntity*> before;
};

#pragma once
// The small input part of the selection tests with the document commands installed and the part's
// controller in the frame's routing: a command runs as the program runs it, from an input script
// or a posted command message, and the tests look at what it changed, recorded and noted.
#include "app/commands/ZVPartController.h"
#include "doccmd/ZVDocCommands.h"
#include "doccmd/ZVUndoCommands.h"
#include "entities/curves/ZVLine.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

class ZVDocCommandFixture : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);
        ZVHeldKeys::Set(false, false);
        ZVDocCommands::Install();
        ZVUndoCommands::s_listMode = 1;
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ZVMLVars::ClearAllVariables(nullptr);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        if (ZVWinApp::Recorder() && ZVWinApp::Recorder()->IsRecording()) ZVWinApp::Recorder()->Stop();
        core.RemoveController(&controller);
        ZVDocCommands::Uninstall();
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }

    // Plays the script outside any prompt, as the program's own loop would.
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
    }
    // Runs command `id` as a menu runs it, and what it asks from the script after it.
    void Command(unsigned id, const std::string& then = {}) {
        Run("command " + std::to_string(id) + "\n" + then);
    }
    // One noted state of the part: a line from (n, 10) to (n, 11).
    ZVLine* AddState(double n) {
        ZVLine* line = AddLine(ZVCoord(n, 10, 0), ZVCoord(n, 11, 0));
        doc->NoteState(true);
        return line;
    }
    std::size_t Count() const { return level->entities().size(); }

    // The recorded statements without the frame's own: the user mask's clearing, which every command
    // with masks writes as it ends, and the undo steps its change scope notes.
    std::string Statements() {
        std::string text = Recorded();
        for (const std::string own : {"MASKCLEAR\n\n", "NoteState\n"})
            for (std::size_t at; (at = text.find(own)) != std::string::npos;) text.erase(at, own.size());
        return text;
    }
    // The recorded comment lines (the base's Recorded gives the statements).
    std::vector<std::string> Comments() const {
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::vector<std::string> out;
        std::string text;
        while (std::getline(in, text))
            if (text.rfind("//", 0) == 0) out.push_back(text);
        return out;
    }

    ZVPartController controller;
};

#pragma once
// A headless main frame with its conversation bar, the program's texts, an active part and a
// recorder, for tests that answer prompts as a user would: they queue what the user types (calls
// that write the bar's field texts), the bar's buttons and the views' events, in order, then run
// the prompt or the command.
#include "app/frame/ZVBasicConvBar.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class ZVPromptsFixture : public ZVHeadlessFixture {
public:
    static constexpr unsigned kCommand = 50101;  // the tests' command
    static constexpr const char* kCommandText = "50101 = Ask for the values of a part\\nValues";

protected:
    ZVPromptsFixture() {
        // The program's texts, and the description of the tests' command.
        std::ifstream in(ZV_TEST_CATALOG, std::ios::binary);
        std::stringstream texts;
        texts << in.rdbuf() << "\n[texts]\n" << kCommandText << "\n";
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(texts.str());
        EXPECT_EQ(host.texts->Text(267), "Press Accept to continue");
        frame.SetActivePartDoc(doc.get());
    }

    // The user types `text` into field `field` (replacing what it held).
    void Type(const std::string& text, int field = 0) {
        core.Post(ZVQueuedInput::Call(
            [this, text, field] { bar.MutableState().fieldTexts[std::size_t(field)] = text; }));
    }
    void Event(int code) { core.PostEvent(code); }
    // The user clicks at a world point of the part's view (no view here: the record only).
    void ClickAt(const ZVCoord& p) {
        core.Post(ZVQueuedInput::Call([this, p] {
            core.SetLastWorldCoord(nullptr, p);
            core.SetLastWorldPick(nullptr, p);
        }));
        Event(EvButtonDown);
        Event(EvButtonUp);
        Event(EvClick);
    }
    void MoveTo(const ZVCoord& p) {
        core.Post(ZVQueuedInput::Call([this, p] { core.SetLastWorldCoord(nullptr, p); }));
        Event(EvMouseMove);
    }

    // ---- recording: `inputMode` records input statements (recording while paused)
    void StartRecording(bool inputMode) {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        if (inputMode) ZVWinApp::Recorder()->TogglePause();
    }
    // What was recorded, without the recorder's own comments (start, pause, stop).
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::string out, line;
        std::istringstream lines(all.str());
        while (std::getline(lines, line)) {
            bool own = false;
            for (unsigned id : {292u, 293u, 294u, 295u})
                own = own || line == "// " + ZVWinApp::LoadString(id);
            if (!own) out += line + "\n";
        }
        return out;
    }

    // The texts of the message boxes shown, in order (then forgotten).
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }

    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    ZVBasicConvBar& bar = frame.Bar();
};

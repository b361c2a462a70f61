#pragma once
// A test under the test host (ZVTestHost.h) with a settings store over files in a scratch folder;
// `boxes` are the host's headless message boxes. ZVWinApp's flags start from their initial values
// and are put back afterwards. The folder and the host outlive everything a derived fixture
// builds, so documents it holds close with the host still in charge.
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

class ZVHeadlessFixture : public ::testing::Test {
protected:
    ZVHeadlessFixture() {
        ZVWinApp::Reset();
        host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
    }
    ~ZVHeadlessFixture() override { ZVWinApp::Reset(); }

    // Records macro text into "recorded.zml" of the scratch folder; Recorded stops the recorder and
    // answers the statements written, without the recorder's own comment lines.
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("//", 0) != 0) out += line + "\n";
        return out;
    }

    ZVScratchFolder dir;
    ZVTestHost host;
    ZVHeadlessMessageBoxes* boxes = &host.boxes;
};

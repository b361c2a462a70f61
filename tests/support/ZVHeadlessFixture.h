#pragma once
// A test under the test host (ZVTestHost.h) with a settings store over files in a scratch folder;
// `boxes` are the host's headless message boxes. ZVWinApp's flags start from their initial values
// and are put back afterwards. The folder and the host outlive everything a derived fixture
// builds, so documents it holds close with the host still in charge.
#include "services/ZVWinApp.h"
#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <memory>

class ZVHeadlessFixture : public ::testing::Test {
protected:
    ZVHeadlessFixture() {
        ZVWinApp::Reset();
        host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
    }
    ~ZVHeadlessFixture() override { ZVWinApp::Reset(); }

    ZVScratchFolder dir;
    ZVTestHost host;
    ZVHeadlessMessageBoxes* boxes = &host.boxes;
};

#pragma once
// A test of the application layer under the host the program runs with when it has no windows
// (ZVHeadlessHost), with a settings store over a file in a scratch folder; `boxes` are the host's
// message boxes. ZVWinApp's flags start from their initial values and are put back afterwards. The
// folder and the host outlive everything a derived fixture builds. Tests below the application
// layer use ZVHeadlessFixture.h.
#include "app/startup/ZVHeadlessHost.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>

class ZVAppFixture : public ::testing::Test {
protected:
    ZVAppFixture() {
        ZVWinApp::Reset();
        auto store = std::make_unique<ZVSettingsStore>(dir / "user.conf", "");
        settings = store.get();
        host.SetSettings(std::move(store));
    }
    ~ZVAppFixture() override { ZVWinApp::Reset(); }

    ZVScratchFolder dir;
    ZVHeadlessHost host;
    ZVSettingsStore* settings = nullptr;
    ZVHeadlessMessageBoxes* boxes = &host.Boxes();
};

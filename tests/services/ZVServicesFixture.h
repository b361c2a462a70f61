#pragma once
// A host with a settings store over scratch files, named folders and headless message boxes for
// one test; the host before it comes back afterwards.
#include "services/ZVWinApp.h"

#include "ZVTempFolder.h"
#include "ZVTestHost.h"

#include <gtest/gtest.h>

class ZVServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZVWinApp::Reset();
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
        host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir / "bin");
    }
    void TearDown() override { ZVWinApp::Reset(); }

    ZVTempFolder dir;
    ZVTestHost host;
    ZVHeadlessMessageBoxes* boxes = &host.boxes;
};

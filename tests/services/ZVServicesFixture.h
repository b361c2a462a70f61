#pragma once
// Installs a settings store over scratch files and headless message boxes for one test, and puts
// the application's services back to nothing afterwards.
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include "ZVTempFolder.h"

#include <gtest/gtest.h>

class ZVServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ZVWinApp::Reset();
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ZVWinApp::InstallSettings(std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf"));
        auto boxes = std::make_unique<ZVHeadlessMessageBoxes>();
        this->boxes = boxes.get();
        ZVWinApp::InstallMessageBoxes(std::move(boxes));
        ZVWinApp::InstallFolders(std::make_unique<ZVNamedFolders>(ZVWinApp::Settings(), dir / "bin"));
    }
    void TearDown() override { ZVWinApp::Reset(); }

    ZVTempFolder dir;
    ZVHeadlessMessageBoxes* boxes = nullptr;
};

#pragma once
// A fresh graphics database and a test host with a settings store over scratch files and headless
// message boxes for one test; the callbacks' process state starts from its defaults.
#include "display/ZVDisplayDB.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "services/ZVWinApp.h"

#include "../services/ZVTempFolder.h"
#include "../services/ZVTestHost.h"

#include <gtest/gtest.h>

class ZVDisplayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZVWinApp::Reset();
        host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
        ZVDisplayDB::Reset();
        ZVDrawCallbacks::s_settings = {};
        ZVDrawCallbacks::s_solid = {};
        ZVDrawCallbacks::s_thread = {};
        ZVDrawCallbacks::s_bTransparentDrawn = false;
        ZVGraphicsErrorHandler::s_bColinearPoints = false;
        ZVGraphicsErrorHandler::s_bCircularReference = false;
    }
    void TearDown() override
    {
        ZVDisplayDB::Reset();
        ZVWinApp::Reset();
    }

    ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }
    void Put(const char* section, const char* name, int value) { ZVWinApp::Settings()->PutInt(section, name, value, value + 1); }

    ZVTempFolder dir;
    ZVTestHost host;
    ZVHeadlessMessageBoxes* boxes = &host.boxes;
};

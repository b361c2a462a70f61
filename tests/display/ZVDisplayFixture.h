#pragma once
// A fresh graphics database and a test host with a settings store over scratch files, headless
// message boxes and the program's rules for graphics errors, for one test; the callbacks'
// settings and process state start from their defaults.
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
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        ZVDisplayDB::Reset();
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

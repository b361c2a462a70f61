#pragma once
// A fresh graphics database over headless services (tests/support) with the program's rules for
// graphics errors; the callbacks' settings and process state start from their defaults.
#include "display/ZVDisplayDB.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "tests/support/ZVHeadlessFixture.h"

class ZVDisplayFixture : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        ZVDisplayDB::Reset();
        ZVDrawCallbacks::s_solid = {};
        ZVDrawCallbacks::s_thread = {};
        ZVDrawCallbacks::s_bTransparentDrawn = false;
        ZVGraphicsErrorHandler::s_bColinearPoints = false;
        ZVGraphicsErrorHandler::s_bCircularReference = false;
    }
    void TearDown() override { ZVDisplayDB::Reset(); }

    ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }
    void Put(const char* section, const char* name, int value) {
        ZVWinApp::Settings()->PutInt(section, name, value, value + 1);
    }
};

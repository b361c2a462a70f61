#pragma once
// A part with a line, a plane and a light, and the scripted position prompt of
// ZVScriptedPosInput.h in place of the part's own. The moves under test run through the selection
// layer's implementation (ZVSelectMoves).
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDocInput.h"
#include "entities/planes/ZVLight.h"
#include "entities/planes/ZVPlane.h"
#include "select/ZVSelectMoves.h"
#include "app/commands/ZVAnim.h"
#include "core/ZVMath.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVScriptedPosInput.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

class ZVMovesFixture : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        savedInput_ = ZVPartDocInput::Get();
        ZVPartDocInput::Set(&input);
        ZVSelectMoves::Install();
        line = Line(ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
        // A plane whose own XY plane is the world's XZ plane, at (1, 1, 1).
        ZVMatrix m;
        m.Rotate(ZVMath::PI0_5, ZVCoord(1, 0, 0));
        m.Translate(ZVCoord(1, 1, 1));
        plane = Add(store().create<ZVPlane>(nullptr, ZVEntityAttrib(), m, 1.0));
        light = Add(store().create<ZVLight>(nullptr, ZVEntityAttrib(), ZVCoord(5, 5, 5)));
        // What the part holds now is where undo stops.
        doc.PurgeUndo(true);
    }
    void TearDown() override {
        ZVPartDocInput::Set(savedInput_);
        ZVEntityMoves::Set(nullptr);
        ZVPartTestFixture::TearDown();
    }


    ZVScriptedPosInput input;
    ZVLine* line = nullptr;
    ZVPlane* plane = nullptr;
    ZVLight* light = nullptr;

private:
    ZVPartDocInput* savedInput_ = nullptr;
};

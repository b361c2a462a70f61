#pragma once
// A part with lines to dimension, linear dimensions and notes on them, the language texts, and
// what the macro recorder wrote (comments included) for the detail sheet's tests.
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/text/ZVNote.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class ZVDetailingFixture : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        return a;
    }
    // A dimension over a line of length `length` at height y.
    ZVLinearDim* Dim(double y, const ZVDimAttrib& a = Attrib(), double length = 10.0) {
        ZVLine* line = Line({0, y, 0}, {length, y, 0});
        auto* first = store().create<ZVEndEntLoc>(E(line), true, 1, nullptr, nullptr);
        auto* second = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
        return Add(store().create<ZVLinearDim>(nullptr, a, ZVMatrix(), "", "", nullptr, first, second, 0, 1.0,
                                               0.0, nullptr, false, 0));
    }
    ZVNote* Note(const char* text, double slant = 0.0) {
        ZVNoteAttrib a;
        a.font = "DejaVu Sans";
        a.slant = slant;
        return Add(store().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string(text), nullptr, nullptr));
    }
    // The whole recording since StartRecording, comment lines included.
    std::string RecordedAll() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

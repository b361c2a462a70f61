// A dimension's text dragged through the program's own position prompt (the dimension drags of
// the application), recorded while an input script played the user, then undone and replayed by
// the interpreter with the same script: the same part. An escape after dragging leaves the text
// where it was and nothing to undo.
#include "app/commands/ZVDimAnim.h"
#include "core/ZVMath.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

class DimDragReplay : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVMLVars::ClearAllVariables(nullptr);
        doc->Record().worldCoordDisplay = true;
        ZVCirDimAnim::RememberedMethod() = 0;
        ZVWinApp::s_nDimAssociativity = 2;  // free dimensions
    }
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVMacroInput::Set(nullptr);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 2;
        return a;
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        ZVWinApp::Recorder()->TogglePause();  // input-recording mode
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }
    void Replay(const std::string& text) {
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message;
        ASSERT_TRUE(!Player() || Player()->Error().empty()) << Player()->Error();
    }
    static ZVCoord Text(const ZVDimension& d) {
        ZVCoord p = d.GetTextPosition();
        d.ToWorld(p);
        return p;
    }
};

TEST_F(DimDragReplay, ADimensionsTextDraggedToAPositionReplaysToTheSamePlace) {
    struct Case {
        const char* name;
        std::function<ZVDimension*()> make;
    } cases[] = {
        {"linear",
         [&] {
             return Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(5, 3, 0),
                                                    ZVRefLine({0, 0, 0}, {10, 0, 0})));
         }},
        {"radius",
         [&] {
             return Add(store().create<ZVCircularDim>(Attrib(), ZVMatrix(), 0, 1.0, ZVCoord(5, 3, 0),
                                                      ZVRefArc(ZVCoord(0, 0, 0), 2.0, 0.0, ZVMath::PI),
                                                      ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVDimension* d = c.make();
        doc->PurgeUndo(true);
        const ZVCoord before = Text(*d);
        const double value = d->GetMeasuredValue();

        // Dragged about, then escaped: where it was, nothing to undo.
        Play("move active 7 6 0\nmove active 8 7 0\nescape\n");
        EXPECT_EQ(d->Move(before), static_cast<Events>(14));
        EXPECT_EQ(Text(*d), before);
        EXPECT_FALSE(doc->CanUndoRedo(true));

        const std::string script = "move active 7.5 6 0\nmove active 8 6.5 0\nclick active 8 6.5 0\n";
        StartRecording();
        Play(script);
        ASSERT_EQ(d->Move(before), static_cast<Events>(0));
        ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
        // The text goes where the click put it (a linear dimension's layout may still centre it
        // along its line); the measured value stays.
        const ZVCoord placed = Text(*d);
        EXPECT_DOUBLE_EQ(placed.y(), 6.5);
        EXPECT_NEAR(placed.x(), 8.0, 0.5);
        EXPECT_DOUBLE_EQ(d->GetMeasuredValue(), value);
        const std::string recorded = Recorded();
        EXPECT_NE(recorded.find("GETPOS "), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("SETENTLOC " + std::to_string(d->GetID()) + ", 0, hDimPlace\n"),
                  std::string::npos)
            << recorded;

        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Text(*d), before);
        Play(script);
        Replay(recorded);
        EXPECT_EQ(Text(*d), placed);
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

}  // namespace

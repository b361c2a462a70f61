// The smart cursor's settings lines, recorded as the user changes them, replayed by the interpreter
// through the smart cursor's own setters.
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Records a series of settings changes to a file, resets the settings, and runs the recorded text
// to see the same settings return. Settings::Now takes the snapshots that are compared at each
// stage. The smart cursor's settings and the macro input are static state, so SetUp reloads the
// former and TearDown detaches the latter.
class SmartCurReplay : public ZVHeadlessFixture {
protected:
    void SetUp() override { ZVSmartCur::Init(); }
    void TearDown() override { ZVMacroInput::Set(nullptr); }
};

struct Settings {
    bool pos, end, x3d, tooltip;
    double radius;
    unsigned short key;
    static Settings Now() {
        return {ZVSmartCur::IsPosEnabled(),     ZVSmartCur::IsEndEnabled(), ZVSmartCur::IsX3dEnabled(),
                ZVSmartCur::IsTooltipEnabled(), ZVSmartCur::GetSelProx(),   ZVSmartCur::GetToggleKey()};
    }
    // The radius is compared exactly, so 0.35 must survive being written as text and parsed again
    // without any rounding.
    bool operator==(const Settings&) const = default;
};

TEST_F(SmartCurReplay, RecordedSettingsLinesSetTheSmartCursorAgain) {
    const Settings defaults = Settings::Now();
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    // Each value differs from its default, since a setter called with the current value records no
    // line.
    ZVSmartCur::EnablePos(false);
    ZVSmartCur::EnableEnd(false);
    ZVSmartCur::EnableX3d(true);
    ZVSmartCur::SetSelProx(0.35);
    ZVSmartCur::EnableTooltip(false);
    ZVSmartCur::SetToggleKey(32);
    // The recorder is stopped before the file is read, which also keeps the reset below out of the
    // recording.
    ZVWinApp::Recorder()->Stop();
    const Settings changed = Settings::Now();
    ASSERT_EQ(changed, (Settings{false, false, true, false, 0.35, 32}));
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    std::string recorded, line;
    while (std::getline(in, line))
        if (line.rfind("//", 0) != 0) recorded += line + "\n";
    ASSERT_EQ(recorded,
              "SET POSSNAP, 0\nSET POSSNAP_END, 0\nSET POSSNAP_X3D, 1\nSET POSSNAP_SIZE, 0.35\n"
              "SET POSSNAP_TT, 0\nSET SELTOGGLE, 32\n");

    // Back to the defaults, then the recording again.
    ZVSmartCur::EnablePos(true);
    ZVSmartCur::EnableEnd(true);
    ZVSmartCur::EnableX3d(false);
    ZVSmartCur::SetSelProx(0.2);
    ZVSmartCur::EnableTooltip(true);
    ZVSmartCur::SetToggleKey(9);
    // Proves the reset worked; otherwise the replay could pass without changing anything.
    ASSERT_EQ(Settings::Now(), defaults);
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    ZVPartDoc doc;
    ZVMLInterpreter replay(doc);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason();
    EXPECT_TRUE(replay.Notices().empty());
    EXPECT_EQ(Settings::Now(), changed);
    // Stored as the user's own change: start-up reads them back.
    ZVSmartCur::Init();
    // The reset stored the defaults, so a replay that changed only the values in memory would show
    // those defaults here.
    EXPECT_EQ(Settings::Now(), changed);
}

}  // namespace

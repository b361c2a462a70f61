// The view commands that ask for input: the display scale with its centre, and the pan that
// re-centres on one picked point after another. They run in the command frame, also inside a
// command that waits for input, which goes on where it was when they end.
#include "app/views/ZVPartViewCore.h"

#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVCoord.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocInput.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned long kScaleMask = 0x1FFF, kCentreMask = 0x51FF, kPanMask = 0x31FF;
constexpr unsigned kScalePrompt = 10489, kCentrePrompt = 10504, kPanPrompt = 10649;
constexpr int kPanRubberband = 18, kPanRubberbandValue = 4;
// The position prompt's answer for menu button 11, or for accept without a position.
constexpr int kNoPosition = EvMenu11;

// The position methods the two commands start with, kept for the whole run.
int& ScaleMethod() {
    static int method = 0;
    return method;
}
int& PanMethod() {
    static int method = 0;
    return method;
}

// The relative methods (polar and delta) need a point of reference the command does not have; a
// user who does not keep menu defaults starts from the first method each time.
void ResetMethod(int& method) {
    if (method == 7 || method == 8 || !ZVWinApp::GetSetting("Misc", "MaintainMenuDefaults", true)) method = 0;
}

bool IsEnding(int e) {
    return e >= EvBackup && e <= EvDeactivate;
}

// How an ending reaches what waits outside: an escape or a close goes on to the outer loop, a
// change of the active part brings the command back there; a back-up or a cancel ends quietly.
void PassOn(ZVMainFrameCore* frame, unsigned id, int e) {
    if (!frame) return;
    if ((e == EvEscape || e == EvClose) && frame->InMessageLoop())
        frame->PostEvent(e);
    else if (e == EvDeactivate)
        frame->PostCommand(id, ZVMainFrameCore::kRestartStep);
}

// The scale as "%g" writes it and reads it back: the default shows six significant digits.
double ShortScale(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return std::strtod(text, nullptr);
}

}  // namespace

void ZVPartViewCore::RunPromptingCommand(unsigned id, const std::function<void()>& work) {
    if (!frame_) {
        work();
        return;
    }
    // Light preamble: from a menu the command first comes back through the queue (without
    // cancelling what waits), then runs nested in the waiting command's loop.
    (void)frame_->RunHandler(id, ZVPreamble::Light, work, ZVCommandFrame::Full);
}

void ZVPartViewCore::OnViewZoomScale() {
    RunPromptingCommand(kZoomScale, [this] {
        ZVPartDocInput* input = ZVPartDocInput::Get();
        if (!document_ || !input) return;
        int& method = ScaleMethod();
        ResetMethod(method);
        const std::string scalePrompt = ZVWinApp::LoadString(kScalePrompt);
        const std::string centrePrompt = ZVWinApp::LoadString(kCentrePrompt);
        double scale = ShortScale(GetScale());
        for (;;) {
            const int asked = input->GetDouble(*document_, scalePrompt.c_str(), scale, "dScale", kScaleMask);
            if (asked == EvBackup) return;
            if (IsEnding(asked)) return PassOn(frame_, kZoomScale, asked);
            if (asked == EvNotActive) return;  // nothing can be asked here
            ZVCoord centre;
            const int picked = document_->GetPos(centrePrompt.c_str(), method, centre, "c", nullptr, 0,
                                                 nullptr, 0, nullptr, kCentreMask);
            if (picked == EvBackup) continue;
            if (IsEnding(picked)) return PassOn(frame_, kZoomScale, picked);
            if (picked == EvNotActive) return;
            SaveCurrentView(false);
            if (picked == kNoPosition)
                SetScale(scale);
            else
                SetScale(scale, centre);
            SaveCurrentView(true);
            (void)ZVWinApp::MacroWrite(picked == kNoPosition ? "SCALE nVP, dScale\n\n"
                                                             : "SCALE nVP, dScale, xc, yc\n\n");
            return;
        }
    });
}

void ZVPartViewCore::OnViewPan() {
    RunPromptingCommand(kPan, [this] {
        if (!document_) return;
        int& method = PanMethod();
        ResetMethod(method);
        const std::string prompt = ZVWinApp::LoadString(kPanPrompt);
        for (;;) {
            const std::vector<ZVCoord> size{ZVCoord(width_, height_, 0)};
            ZVCoord picked;
            const int e = document_->GetPos(prompt.c_str(), method, picked, nullptr, nullptr, kPanRubberband,
                                            &size, kPanRubberbandValue, nullptr, kPanMask);
            if (e == EvBackup || e == kNoPosition || e == EvNotActive) return;
            if (IsEnding(e)) return PassOn(frame_, kPan, e);
            ZVCoord p = picked;
            if (!Convert(Space::World, Space::Viewpoint, p)) return;
            SaveCurrentView(false);
            MoveCamera(p.x(), p.y());
            SaveCurrentView(true);
            Update();
            (void)ZVWinApp::MacroWrite("SCALE nVP, , " + FormatMacroNumber(picked.x(), 0) + ", " +
                                       FormatMacroNumber(picked.y(), 0) + "\n\n");
        }
    });
}

// ZVMainFrameCore: the auto-save timer. A tick saves an auto-save copy of every open design file,
// never inside a transaction: the database lock keeps it away from half-done changes.
#include "app/frame/ZVMainFrameCore.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVFrameWindow.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <climits>

void ZVMainFrameCore::ResetAutoSaveTimer() {
    int minutes = ZVWinApp::GetSetting("Saving", "AutoSaveTimer", 0);
    if (minutes < 0) minutes = 0;  // damaged: the default, no auto-save
    if (minutes != 0) {
        constexpr int kMsPerMinute = 60000;
        const int ms =
            minutes > INT_MAX / kMsPerMinute ? INT_MAX / kMsPerMinute * kMsPerMinute : minutes * kMsPerMinute;
        autoSaveTimer_ = window_.SetTimer(kAutoSaveTimer, ms);
    } else if (autoSaveTimer_) {
        window_.KillTimer(kAutoSaveTimer);
        autoSaveTimer_ = false;
    }
}

void ZVMainFrameCore::OnTimer(int id) {
    if (id != kAutoSaveTimer || ZVWinApp::DBLocked() || autoSaving_) return;
    struct Pass {
        ZVMainFrameCore& f;
        explicit Pass(ZVMainFrameCore& frame) : f(frame) {
            f.autoSaving_ = true;
            f.window_.ShowWaitCursor(true);
        }
        ~Pass() {
            f.window_.ShowWaitCursor(false);
            f.autoSaving_ = false;
        }
    } pass(*this);
    ExceptionFrame([&] {
        const unsigned count = docs_ ? static_cast<unsigned>(docs_->GetDesignFiles().size()) : 0;
        // One step per file; a save that reports its own progress refines its step.
        ZVProgressCtrl progress(10477, count);
        for (unsigned i = 0; i < count; ++i) {
            // A file that fails ends the pass: the rest wait for the next tick.
            if (!docs_->GetDesignFiles()[i]->AutoSave()) return;
            progress.Step();
        }
    });
}

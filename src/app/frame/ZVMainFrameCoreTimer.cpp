// ZVMainFrameCore: the auto-save timer. A tick saves an auto-save copy of every open design file,
// never inside a transaction: the database lock keeps it away from half-done changes. A copy that
// fails is told in the status bar, where the notice stays until a pass saves every file, and is
// tried again at the next tick. The hidden-line timer takes finished hidden-line results in; section view
// cuts wait for their worker with the progress shown and Escape heard.
#include "app/frame/ZVMainFrameCore.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVFrameWindow.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVSectionView.h"
#include "modeller/ZVInterruptChecker.h"
#include "entities/object/ZVDocumentContext.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <chrono>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A failure reads "what: why" ("cannot save \"<path>\": Not a directory"); in the status bar the
// why comes first, where the pane shows it, and the what with its paths after it.
std::string ReasonFirst(const std::string& message) {
    const std::size_t colon = message.rfind(": ");
    if (colon == std::string::npos || colon == 0 || colon + 2 >= message.size()) return message;
    return message.substr(colon + 2) + " (" + message.substr(0, colon) + ")";
}

}  // namespace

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

void ZVMainFrameCore::AttachHiddenLines(ZVMainFrameCore* frame) {
    if (frame == nullptr) {
        ZVHiddenLineService::Get().SetQueuedHook({});
        ZVSectionView::CutWaiter() = nullptr;
        return;
    }
    // A section view's cut runs on a worker thread while the window shows which segment is being
    // cut and Escape stops it.
    ZVSectionView::CutWaiter() = [](const ZVSectionView::CutProgress& cut,
                                    const std::function<bool()>& finished) {
        const std::string name = "Section " + cut.label + "-" + cut.label;
        ZVProgressCtrl progress(name, static_cast<unsigned>(cut.planes > 0 ? cut.planes : 1));
        int shown = -1;
        while (!finished()) {
            if (const int plane = cut.plane.load(); plane != shown) {
                shown = plane;
                progress.SetText(name + ": plane " + std::to_string(plane) + " of " +
                                 std::to_string(cut.planes));
                progress.Set(static_cast<unsigned>(plane > 0 ? plane - 1 : 0));
            }
            if (InterruptChecker(name.c_str())) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    ZVHiddenLineService::Get().SetQueuedHook([frame] {
        if (!frame->hiddenLineTimer_)
            frame->hiddenLineTimer_ = frame->window_.SetTimer(kHiddenLineTimer, 100);
    });
}

void ZVMainFrameCore::PollHiddenLines() {
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    std::vector<ZVDrawInst*> installed;
    (void)ExceptionFrame([&] { service.InstallFinished(&installed); });
    std::set<ZVDocumentContext*> redraw;
    for (ZVDrawInst* view : installed)
        if (ZVDocumentContext* doc = view->GetDocumentContext()) redraw.insert(doc);
    for (ZVDocumentContext* doc : redraw) doc->UpdateAllViews();
    const std::string status = service.StatusText();
    if (!status.empty()) {
        SetIdleStatus(status);
        hiddenLineStatus_ = true;
        return;
    }
    if (hiddenLineStatus_) SetIdleStatus(std::string());
    hiddenLineStatus_ = false;
    if (hiddenLineTimer_) window_.KillTimer(kHiddenLineTimer);
    hiddenLineTimer_ = false;
}

void ZVMainFrameCore::OnTimer(int id) {
    if (id == kHiddenLineTimer) return PollHiddenLines();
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
    std::string failures;
    const bool ran = ExceptionFrame([&] {
        const unsigned count = docs_ ? static_cast<unsigned>(docs_->GetDesignFiles().size()) : 0;
        // One step per file; a save that reports its own progress refines its step. A file that
        // fails does not hold up the others.
        ZVProgressCtrl progress(10477, count);
        for (unsigned i = 0; i < count; ++i) {
            ZVDesignFileDoc& file = *docs_->GetDesignFiles()[i];
            // The file by its name alone and the reason first: long folder paths before it would
            // push it out of the status bar's sight (the pane's tip holds the whole text).
            if (auto saved = file.AutoSave(); !saved.ok())
                failures += (failures.empty() ? "" : " ") + std::string("The auto-save of \"") +
                            file.GetTitle() + "\" failed: " + ReasonFirst(saved.error().message) + ".";
            progress.Step();
        }
    });
    if (!ran) return;  // told by the exception frame; the changes stay pending
    SetIdleStatus(failures.empty() ? std::string() : failures + " It is tried again at the next auto-save.");
}

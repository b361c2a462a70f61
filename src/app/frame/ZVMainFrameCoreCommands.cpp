// ZVMainFrameCore: routing, the handler routine with its preambles and exception frame, the
// out-of-memory recovery, the stacks and the conversation-bar relays.
#include "app/frame/ZVMainFrameCore.h"

#include "app/frame/ZVConvBarInterface.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/commands/ZVMask.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/zv_experiment.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace {
// The reserve that the out-of-memory recovery frees first, so that closing parts has room.
std::unique_ptr<char[]>& Reserve() {
    static std::unique_ptr<char[]> block(new (std::nothrow) char[0x20000]);
    return block;
}
[[maybe_unused]] const bool g_reserved = Reserve() != nullptr;

// Commands re-posted by a destructive command that waits for the waiting command to end give up
// after this step: a prompt that never honours a cancel must not keep it spinning.
constexpr int kDestructiveLastStep = 48;

// The toolbar-hosted pickers of the part controller never go on the history bar.
constexpr std::array<unsigned, 8> kPickerIds = {43552, 43555, 43559, 43575, 43576, 43600, 43638, 43639};

constexpr unsigned kMenuFirst = 43537, kMenuLast = 43547, kAccept = 43548, kBackup = 43549, kEscape = 43550,
                   kToggle = 43536, kSnapFirst = 43592, kSnapLast = 43599;

ZVMainFrameCore::SnapSwitch& Snaps() {
    static ZVMainFrameCore::SnapSwitch snaps;
    return snaps;
}
}  // namespace

void ZVReportableError::ReportError() const {
    ZVWinApp::DoMessageBox(text_, ZVMB::OK | ZVMB::IconError);
}

// ---- routing

void ZVMainFrameCore::SetMainController(std::unique_ptr<ZVController> controller) {
    if (mainController_)
        controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), mainController_.get()),
                           controllers_.end());
    mainController_ = std::move(controller);
    if (mainController_) controllers_.insert(controllers_.begin(), mainController_.get());
}

void ZVMainFrameCore::AddController(ZVController* controller) {
    if (controller && std::find(controllers_.begin(), controllers_.end(), controller) == controllers_.end())
        controllers_.push_back(controller);
}

void ZVMainFrameCore::RemoveController(ZVController* controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) controllers_.erase(it);
}

bool ZVMainFrameCore::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    // A handler may add or remove controllers: walk a copy.
    const std::vector<ZVController*> list = controllers_;
    for (ZVController* c : list)
        if (c->OnCmdMsg(id, code, ui)) return true;
    if (window_.RouteCommand(id, code, ui)) return true;
    // The frame's own commands come last, as the framework routes to the frame after its child.
    const bool bar = id == kToggle || (id >= kMenuFirst && id <= kEscape);
    const bool snap = id >= kSnapFirst && id <= kSnapLast;
    if (!bar && !snap) return false;
    if (code == ZVCmdCode::UpdateUI) {
        if (ui && snap) {
            const ZVMainFrameCore::SnapSwitch& snaps = Snaps();
            ui->Enable(static_cast<bool>(snaps.isOn));
            if (snaps.isOn) ui->SetCheck(snaps.isOn(int(id - kSnapFirst)) ? 1 : 0);
        } else if (ui) {
            ui->Enable(true);
        }
        return true;
    }
    if (id == kAccept)
        OnAccept();
    else if (id == kBackup)
        OnBackup();
    else if (id == kEscape)
        OnEscape();
    else if (id == kToggle)
        OnSelectToggle();
    else if (snap)
        OnSmartCurButton(id);
    else
        OnMenu(id);
    return true;
}

bool ZVMainFrameCore::OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                               std::intptr_t* result) {
    const std::vector<ZVController*> list = controllers_;
    for (ZVController* c : list)
        if (c->OnWndMsg(message, wParam, lParam, result)) return true;
    return false;
}

bool ZVMainFrameCore::OnCommand(unsigned id, int step) {
    const int oldStep = messageStep_;
    const unsigned oldId = messageId_;
    messageStep_ = step;
    messageId_ = id;
    struct Restore {
        ZVMainFrameCore& f;
        int step;
        unsigned id;
        ~Restore() { f.messageStep_ = step, f.messageId_ = id; }
    } restore{*this, oldStep, oldId};
    return OnCmdMsg(id, ZVCmdCode::Command, nullptr);
}

ZVCmdUI ZVMainFrameCore::UpdateCommand(unsigned id) {
    ZVCmdUI ui;
    ui.id = id;
    return UpdateCommand(std::move(ui));
}

ZVCmdUI ZVMainFrameCore::UpdateCommand(ZVCmdUI ui) {
    // Nothing answers for it: disabled, as the framework's update does.
    if (!OnCmdMsg(ui.id, ZVCmdCode::UpdateUI, &ui) || !ui.handled) ui.enabled = false;
    return ui;
}

// ---- the handler routine

bool ZVMainFrameCore::RunHandler(unsigned id, ZVPreamble preamble, const std::function<void()>& body,
                                 ZVCommandFrame frame, bool destructive) {
    ZVHandlerOptions options;
    options.frame = frame;
    options.destructive = destructive;
    return RunHandler(id, preamble, options, body);
}

// One running command as the frame keeps it while its handler runs: the part it changes, its
// change scope and the event that ended it.
struct ZVMainFrameCore::RunningCommand {
    unsigned id = 0;
    ZVPartDocPtr doc;
    zv_experiment* step = nullptr;
    Events ending = EvNone;
};

bool ZVMainFrameCore::RunHandler(unsigned id, ZVPreamble preamble, const ZVHandlerOptions& options,
                                 const std::function<void()>& body) {
    // A command that may change solids checks, after everything else and however it ended (a
    // re-post included), that it left no solids state open: one left open is rolled back with a
    // message. After an exception the quiet roll-back has already closed it.
    struct SolidsCheck {
        ZVMainFrameCore& f;
        ZVPartDocPtr doc;
        bool armed;
        ~SolidsCheck() {
            if (!armed) return;
            try {
                if (f.solidsAbort_) {
                    f.solidsAbort_(true);
                } else if (ZVPartDoc* part = doc ? doc.Get() : f.window_.ActivePartDoc()) {
                    part->GetSolids(true).AbortOpenState(true);
                }
            } catch (...) {  // a destructor passes nothing on; the roll-back tells its own failure
            }
        }
    } check{*this, options.doc, options.solids};

    const int step = messageStep_;
    switch (preamble) {
        case ZVPreamble::CancelRestart:
        case ZVPreamble::PatientRestart: {
            const bool cancel = preamble == ZVPreamble::CancelRestart;
            if (step < kRestartStep) {
                if (cancel) PostEvent(EvCancel);
                PostCommand(id, kRestartStep);
                return false;
            }
            if (window_.ModalCount() > 0) return false;
            // A command that keeps meeting a running loop gives up re-posting and runs nested.
            if (step < kLastRestartStep && inLoop_) {
                if (cancel) PostEvent(EvCancel);
                PostCommand(id, step + 1);
                return false;
            }
            break;
        }
        case ZVPreamble::LockedLight:
            if (ZVWinApp::DBLocked()) return false;
            [[fallthrough]];
        case ZVPreamble::Light:
            if (step == 0) {
                PostCommand(id, kRestartStep);
                return false;
            }
            break;
        case ZVPreamble::Locked:
            if (ZVWinApp::DBLocked()) return false;
            break;
        case ZVPreamble::None:
            break;
    }
    // A destructive command never runs under a waiting command: the documents that command holds
    // would go. Cancel it and come back once the loops unwound.
    if (options.destructive && inLoop_) {
        if (step < kDestructiveLastStep) {
            PostEvent(EvCancel);
            PostCommand(id, std::max(step, kLastRestartStep) + 1);
        }
        return false;
    }
    return RunFrame(id, options, body);
}

bool ZVMainFrameCore::RunFrame(unsigned id, const ZVHandlerOptions& options,
                               const std::function<void()>& body) {
    const ZVCommandFrame frame = options.frame;
    const ZVPartDocPtr doc(options.doc);
    ExceptionFrame(
        [&] {
            // Each step is undone in reverse order however the body ends: the status text, the
            // command's mask, the user-mask scope, the texts, the input state.
            struct PopState {
                ZVMainFrameCore* f = nullptr;
                ~PopState() {
                    if (f) f->PopState();
                }
            } popState;
            if (frame == ZVCommandFrame::Full) {
                PushState();
                popState.f = this;
            }
            std::optional<ZVRes> res;
            const bool message = frame == ZVCommandFrame::Message;
            if (frame != ZVCommandFrame::Bare && !message) res.emplace();
            if (options.texts != nullptr) ZVRes::SetCurrent(options.texts);
            if (frame == ZVCommandFrame::Full || frame == ZVCommandFrame::Light || message) {
                if (options.description.empty()) ZVWinApp::MacroWriteDesc(id);
                else ZVWinApp::MacroWriteComment(options.description);
            }
            // A command that selects uses the user's mask and has a mask of its own, the one in force
            // while it runs (it may narrow it).
            std::optional<ZVUserMask> userMask;
            std::optional<ZVSystemMask> commandMask;
            if (frame == ZVCommandFrame::Full && options.masks) {
                userMask.emplace();
                commandMask.emplace();
            }
            struct PopStatus {
                ZVMainFrameCore* f = nullptr;
                ~PopStatus() {
                    if (f) f->PopStatusBar();
                }
            } popStatus;
            if (frame != ZVCommandFrame::Bare && !message) {
                PushStatusBar(id);
                popStatus.f = this;
            }
            if (frame != ZVCommandFrame::Bare) PushHistoryBar(id);

            // The command's changes: noted steps stay, the rest is rolled back unless the body
            // returns without an ending event.
            std::optional<zv_experiment> change;
            if (options.doc) change.emplace(options.doc);
            RunningCommand running{id, options.doc, change ? &*change : nullptr, EvNone};
            running_.push_back(&running);
            struct Unlist {
                std::vector<RunningCommand*>& list;
                ~Unlist() { list.pop_back(); }
            } unlist{running_};

            body();
            if (change && running.ending == EvNone) change->note_state();
        },
        options.doc ? &doc : nullptr);
    return true;
}

void ZVMainFrameCore::EndCommand(Events ending) {
    if (!running_.empty()) running_.back()->ending = ending;
}

Events ZVMainFrameCore::CommandEnding() const {
    return running_.empty() ? EvNone : running_.back()->ending;
}

void ZVMainFrameCore::NoteCommandState(ZVPartDoc& doc) {
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        RunningCommand& c = **it;
        if (c.step == nullptr || c.doc.Get() != &doc) continue;
        c.step->note_state();
        c.step->resume();
        return;
    }
    doc.NoteState(true);
}

bool ZVMainFrameCore::ExceptionFrame(const std::function<void()>& body, const ZVPartBase* part) {
    // Asked only after the body: the part may have gone meanwhile.
    auto doc = [part] { return part ? part->Get() : nullptr; };
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
        window_.EnableMainWindow();
        OutOfMemory();
    } catch (const ZVReportableError& e) {
        AbortSolidsState(doc());
        e.ReportError();
        window_.EnableMainWindow();
    } catch (...) {
        AbortSolidsState(doc());
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, 388);
        window_.EnableMainWindow();
    }
    return false;
}

void ZVMainFrameCore::AbortSolidsState(ZVPartDoc* doc) {
    if (solidsAbort_) {
        solidsAbort_(false);
        return;
    }
    // The handler's solids state of the part it worked on rolls back without a word.
    if (!doc) doc = window_.ActivePartDoc();
    if (doc) doc->GetSolids(false).OnCaughtException();
}

void ZVMainFrameCore::OutOfMemory() {
    SetPrompt("OUT OF MEMORY ERROR.  Beginning recovery...");
    if (recoveryPause_)
        recoveryPause_(60000);
    else {
        // Give the system a minute to find memory again before anything is closed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Reserve().reset();

    SetPrompt("OUT OF MEMORY ERROR.  Purging undo...");
    if (docs_)
        for (const auto& file : docs_->GetDesignFiles())
            for (ZVPartDoc* part : file->GetOpenParts()) part->PurgeUndo(true);

    SetPrompt("OUT OF MEMORY ERROR.  Closing unmodified parts...");
    if (docs_)
        for (const auto& file : docs_->GetDesignFiles()) {
            for (bool closed = true; closed;) {
                closed = false;
                for (const std::string& name : file->GetPartsList()) {
                    ZVPartDoc* part = file->GetPart(name);
                    if (part && !part->IsModified()) {
                        file->OnClosePart(name, true);
                        closed = true;
                        break;  // the list changed: scan again from the first part
                    }
                }
            }
        }

    SetPrompt("OUT OF MEMORY ERROR.  Closing modified parts...");
    while (docs_ && !docs_->GetDesignFiles().empty()) {
        ZVDesignFileDoc* file = docs_->GetDesignFiles().front().get();
        if (file->IsModified() && !file->GetPathName().empty()) {
            const int answer = ZVWinApp::MessageBoxFormat(
                ZVMB::YesNo | ZVMB::IconQuestion, std::string("Save changes to %1?"), {file->GetTitle()});
            if (answer == ZVID::Yes) (void)file->Save();
        }
        docs_->RemoveDesignFile(file);
    }

    ZVWinApp::DoMessageBox(
        "An out of memory exception occurred.\nZOLVEN is in an unstable state and will now exit.",
        ZVMB::OK | ZVMB::IconError);
    PostClose();
}

// ---- stacks

void ZVMainFrameCore::PushState() {
    ConvBar().PushState();
}
void ZVMainFrameCore::PopState() {
    ConvBar().PopState();
}

void ZVMainFrameCore::PushStatusBar(unsigned id) {
    std::string text;
    if (GetFunctionText(id, text)) {
        const std::size_t lf = text.find('\n');
        if (lf != std::string::npos) text.erase(0, lf + 1);
    } else {
        text.clear();
    }
    statusTexts_.push_back(std::move(text));
    window_.StatusTextChanged();
}

void ZVMainFrameCore::SetIdleStatus(const std::string& text) {
    if (statusTexts_.front() == text) return;
    statusTexts_.front() = text;
    if (statusTexts_.size() == 1) window_.StatusTextChanged();
}

void ZVMainFrameCore::PopStatusBar() {
    if (statusTexts_.size() > 1) statusTexts_.pop_back();
    window_.StatusTextChanged();
}

void ZVMainFrameCore::PushHistoryBar(unsigned id) {
    if (!hasHistoryBar_) return;
    if (std::find(kPickerIds.begin(), kPickerIds.end(), id) != kPickerIds.end()) return;
    if (ZVWinApp::GetSetting("Misc", "HistoryBarLen", 16) == 0) return;
    auto it = std::find(history_.begin(), history_.end(), id);
    if (it != history_.end() && it + 1 == history_.end()) return;
    if (it != history_.end())
        history_.erase(it);
    else if (history_.size() == kHistoryLength)
        history_.erase(history_.begin());
    history_.push_back(id);
    window_.HistoryBarChanged();
}

// ---- conversation bar relays and the bar's frame commands

void ZVMainFrameCore::SetPrompt(const std::string& text) {
    ConvBar().SetPrompt(text);
}
void ZVMainFrameCore::SetSecondary(const std::string& text) {
    ConvBar().SetSecondary(text);
}
void ZVMainFrameCore::SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3) {
    ConvBar().SetEditPrompts(l1, l2, l3);
}
void ZVMainFrameCore::SetEditValue(const std::string& text) {
    ConvBar().SetEditValue(text);
}
std::string ZVMainFrameCore::GetEditValue() const {
    return window_.ConvBar().GetEditValue();
}
void ZVMainFrameCore::SetMenuText(const std::string& text, unsigned long mask) {
    ConvBar().SetMenuText(text, mask);
}
void ZVMainFrameCore::SetMenuText(int n, const char* text) {
    ConvBar().SetMenuText(n, text);
}
void ZVMainFrameCore::MenuHighlight(int n) {
    ConvBar().MenuHighlight(n);
}
void ZVMainFrameCore::ShowButtons(unsigned long mask) {
    ConvBar().ShowButtons(mask);
}
void ZVMainFrameCore::ClearButtons(unsigned long mask) {
    ConvBar().ClearButtons(mask);
}
void ZVMainFrameCore::SetConvBarFocus(int field) {
    ConvBar().SetConvBarFocus(field);
}
void ZVMainFrameCore::ClearConvBar() {
    ConvBar().ClearConvBar();
}

void ZVMainFrameCore::OnAccept() {
    // Enter in a field of the detail text settings bar applies that field, not the prompt.
    if (window_.FocusInSettingsBar()) {
        window_.SettingsBarAccept();
        return;
    }
    ConvBar().OnButton(kAccept);
}
void ZVMainFrameCore::OnBackup() {
    ConvBar().OnButton(kBackup);
}
void ZVMainFrameCore::OnEscape() {
    ConvBar().OnButton(kEscape);
}
void ZVMainFrameCore::OnMenu(unsigned id) {
    if (id >= kMenuFirst && id <= kMenuLast) ConvBar().OnButton(id);
}
void ZVMainFrameCore::OnSelectToggle() {
    PostEvent(EvToggle);
}

void ZVMainFrameCore::SetSnapSwitch(SnapSwitch snaps) {
    Snaps() = std::move(snaps);
}

void ZVMainFrameCore::OnSmartCurButton(unsigned id) {
    const SnapSwitch& snaps = Snaps();
    if (!snaps.isOn || !snaps.enable || id < kSnapFirst || id > kSnapLast) return;
    const int index = int(id - kSnapFirst);
    RunHandler(id, ZVPreamble::None, [&snaps, index] { snaps.enable(index, !snaps.isOn(index)); },
               ZVCommandFrame::Short);
}

#include "app/frame/ZVMainFrameCore.h"

#include "app/frame/ZVCommandId.h"
#include "app/frame/ZVCommandTexts.h"
#include "app/frame/ZVConvBarInterface.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVWaitSource.h"
#include "entities/object/ZVActiveDocument.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

namespace {
ZVMainFrameCore* g_frame = nullptr;

// What application buttons of the part documents reach through the frame.
void PostAppCommand(unsigned id) {
    if (g_frame) g_frame->PostCommand(id, 0);
}
}  // namespace

ZVPartDoc* GetActivePartDoc() {
    return g_frame ? g_frame->Window().ActivePartDoc() : nullptr;
}

ZVMainFrameCore::ZVMainFrameCore(ZVFrameWindow& window) : window_(window), previous_(g_frame) {
    g_frame = this;
    ZVPartDocPtr::SetActiveResolver(&GetActivePartDoc);
    ZVActiveDocument::SetSource([]() -> ZVDocumentContext* { return GetActivePartDoc(); });
    ZVPartDoc::SetCommandPoster(&PostAppCommand);
    // A negative length is damaged: the default, which has a bar.
    hasHistoryBar_ = ZVWinApp::GetSetting("Misc", "HistoryBarLen", 16) != 0;
    ReadMouseMap();
    UpdateAccelBlock();
    AttachHiddenLines(this);
}

ZVMainFrameCore::~ZVMainFrameCore() {
    if (g_frame == this) {
        g_frame = previous_;
        AttachHiddenLines(g_frame);
    }
    if (!g_frame) {
        ZVPartDocPtr::SetActiveResolver(nullptr);
        ZVActiveDocument::SetSource(nullptr);
        ZVPartDoc::SetCommandPoster(nullptr);
    }
}

ZVMainFrameCore* ZVMainFrameCore::Get() {
    return g_frame;
}

ZVConvBarInterface& ZVMainFrameCore::ConvBar() {
    return window_.ConvBar();
}

void ZVMainFrameCore::Post(ZVQueuedInput item) {
    queue_.Post(std::move(item));
    window_.WaitSource().Wake();
}

void ZVMainFrameCore::PostQuit(int exitCode) {
    if (!quit_) exitCode_ = exitCode;
    quit_ = true;
    window_.WaitSource().Wake();
}

bool ZVMainFrameCore::EndsLoop(int code, bool mouse, bool toggle, bool keys) const {
    if (code < EvMouseMove) return code >= 0;
    if (code <= EvClick) return mouse;
    if (code == EvToggle) return toggle;
    if (code <= EvKeyPress) return keys;
    return false;
}

// Puts back the loop flag and the snap state however a loop ends, and turns the kit frame's
// switch on again after the outermost one.
class ZVLoopGuard {
public:
    explicit ZVLoopGuard(ZVMainFrameCore& f)
        : f_(f), loop_(f.inLoop_), snap_(f.snapState_), outermost_(!f.inLoop_) {}
    ~ZVLoopGuard() {
        f_.inLoop_ = loop_;
        f_.snapState_ = snap_;
        if (outermost_) f_.window_.KitFrameSwitch(true);
    }
    bool Outermost() const { return outermost_; }

private:
    ZVMainFrameCore& f_;
    bool loop_;
    int snap_;
    bool outermost_;
};

Events ZVMainFrameCore::MessageLoop(bool mouse, bool toggle, bool keys, int snapState, bool idleReturn) {
    ConvBar().UpdateControls();
    ZVLoopGuard guard(*this);
    if (guard.Outermost()) window_.KitFrameSwitch(false);
    inLoop_ = true;
    snapState_ = snapState;

    bool idle = true;
    long idleCount = 0;
    int ending = 0;
    bool closeAgain = false;
    for (;;) {
        // A quit ends every loop, innermost first, as the window's close does: the waiting command
        // ends (a loop that took the exit code for an event would ask again at once, for ever). The
        // window's own pump sees QuitRequested and takes ExitCode.
        if (quit_) return EvClose;
        while (idle && queue_.Empty() && !quit_) {
            const bool more = window_.OnIdle(idleCount++);
            if (idleReturn) {
                ZVWaitSource& wait = window_.WaitSource();
                if (wait.Poll(*this) == ZVWaitSource::Woken::Quit) PostQuit(wait.QuitCode());
                if (queue_.Empty() && !quit_) return EvNone;
                break;  // what came in is handled first
            }
            if (!more) idle = false;
        }
        if (quit_) continue;
        if (queue_.Empty()) {
            ZVWaitSource& wait = window_.WaitSource();
            if (wait.WaitForInput(*this) == ZVWaitSource::Woken::Quit) PostQuit(wait.QuitCode());
            continue;
        }
        ZVQueuedInput item = queue_.Take();
        idle = true;
        idleCount = 0;
        if (item.kind == ZVQueuedInput::Kind::Quit) {
            PostQuit(item.code);
            continue;
        }
        if (item.kind == ZVQueuedInput::Kind::Event) {
            if (EndsLoop(item.code, mouse, toggle, keys)) {
                ending = item.code;
                closeAgain = item.code == EvClose;
                break;
            }
            continue;  // not for this wait: lost
        }
        Dispatch(std::move(item));
    }
    if (closeAgain && guard.Outermost()) PostClose();
    return static_cast<Events>(ending);
}

void ZVMainFrameCore::DrainQueue() {
    while (!queue_.Empty() && !quit_) Dispatch(queue_.Take());
}

void ZVMainFrameCore::Dispatch(ZVQueuedInput item) {
    switch (item.kind) {
        case ZVQueuedInput::Kind::Event:
            // An escape that no prompt waits for is the bar's (classic mode steps its menu back).
            if (item.code == EvEscape && !inLoop_) ConvBar().EscapeAction();
            break;
        case ZVQueuedInput::Kind::Command:
            ExceptionFrame([&] { OnCommand(item.id, item.step); });
            break;
        case ZVQueuedInput::Kind::Close:
            ExceptionFrame([&] { OnClose(); });
            break;
        case ZVQueuedInput::Kind::Quit:
            PostQuit(item.code);
            break;
        case ZVQueuedInput::Kind::Call:
            if (item.call) ExceptionFrame(item.call);
            break;
    }
}

void ZVMainFrameCore::OnIdle() {
    // A command between its prompts (behind its message box, say) keeps what it asks on the bar:
    // it goes on asking once the box is answered.
    if (!inLoop_ && running_.empty()) ConvBar().ClearConvBar();
    PollHiddenLines();
}

void ZVMainFrameCore::OnClose() {
    if (inLoop_) {
        PostEvent(EvClose);
        return;
    }
    window_.CloseMainWindow();
}

bool ZVMainFrameCore::GetFunctionText(unsigned id, std::string& text) const {
    return ZVCommandTexts::GetFunctionText(id, text, textSource_);
}

std::string ZVMainFrameCore::GetMessageString(unsigned id) const {
    return ZVCommandTexts::GetMessageString(id, textSource_);
}

bool ZVMainFrameCore::GetToolTip(unsigned id, std::string& text) const {
    std::optional<std::string> tip = ZVCommandTexts::GetToolTip(id, textSource_);
    if (!tip) return false;
    text = std::move(*tip);
    return true;
}

unsigned ZVMainFrameCore::WinHelpData(unsigned data) const {
    if (!textSource_) return data;
    const ZVCommandId c = ZVCommandId::Decode(data & 0xFFFFu);
    std::optional<unsigned> help;
    if (c.kind == ZVCommandId::Kind::PaletteShowHide)
        help = textSource_->PaletteHelpId(c.palette);
    else if (c.kind == ZVCommandId::Kind::PalettePushButton)
        help = textSource_->PaletteButtonHelpId(c.palette, c.button);
    else if (c.kind == ZVCommandId::Kind::PaletteMenuItem)
        help = textSource_->PaletteItemHelpId(c.palette, c.menu, c.item);
    if (!help) return data;
    return (data & 0xFFFF0000u) | (*help & 0xFFFFu);
}

bool ZVMainFrameCore::InClassicMode() const {
    return window_.ConvBar().InClassicMode();
}

void ZVMainFrameCore::SetClassicMode(bool on) {
    ZVWinApp::PutSetting("Misc", "ClassicMode", on ? 1 : 0, 0);
    UpdateClassicMode();
}

void ZVMainFrameCore::UpdateClassicMode() {
    ConvBar().ApplyClassicMode(ZVWinApp::GetSetting("Misc", "ClassicMode", 0) != 0);
}

#pragma once
// The main frame without its window: the input queue and the nested MessageLoop in which every
// prompt waits, the routing of commands through controllers, the one preamble routine that every
// command handler runs in (restart answers, command frame, exception frame), the state, status
// text and history stacks, the input record, the mouse map and keyboard blocking decisions, the
// command texts and button groups, classic mode and the auto-save timer. The window side
// (ZVFrameWindow) is ZVMainFrame in the window and ZVHeadlessFrame without one; commands and
// lower layers' seams reach the frame in charge through Get().
//
// Implemented in ZVMainFrameCore.cpp (queue and loop), ZVMainFrameCoreCommands.cpp (routing,
// preambles, exception frame, stacks), ZVMainFrameCoreInput.cpp (mouse map, keyboard blocking)
// and ZVMainFrameCoreTimer.cpp (auto-save).
#include "app/frame/ZVButtonGroups.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVInputQueue.h"
#include "core/ZVCoord.h"
#include "entities/document/ZVCmdUI.h"
#include "platform/graphics/ZVGPoint.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZVCommandTextSource;
class ZVController;
class ZVConvBarInterface;
class ZVDFDocTemplate;
class ZVFrameWindow;
class ZVPartBase;
class ZVPartDoc;
class ZVPartView;
class ZVWormFollower;

// The part document of the main window's active part window; null when none (or no main frame).
ZVPartDoc* GetActivePartDoc();

namespace ZVS {
// Who holds the keyboard: 0 none, 1 an edit field of the conversation or settings bar, 2 print
// preview, 3 a tree has the focus, 4 a tree label is being edited.
enum AccelBlockState : int {
    AccelNone = 0,
    AccelEditField = 1,
    AccelPreview = 2,
    AccelTree = 3,
    AccelTreeLabel = 4
};
}  // namespace ZVS

// How a command handler starts while another command may wait (ZVMainFrameCore::RunHandler).
class ZVLanguageCatalog;

enum class ZVPreamble {
    CancelRestart,   // cancel the waiting command, run once the loops unwound
    PatientRestart,  // wait for the waiting command to end, without cancelling it
    Light,           // run inside the waiting command (after one re-post)
    LockedLight,     // as Light, but not at all while the database is locked
    Locked,          // at once, but not at all while the database is locked
    None,            // at once, inside whatever waits
};

// What a running handler pushes around its body.
enum class ZVCommandFrame {
    Full,   // input state, language texts, recorded description, status text, history entry
    Light,  // as Full without the input state (runs inside a waiting command)
    Short,  // language texts, status text and history entry
    Bare,   // nothing: only the exception frame
    // A notification that is no command (the colour well's message): its recorded description
    // and history entry only.
    Message,
};

// What a command handler asks of the frame beyond its preamble (ZVMainFrameCore::RunHandler).
struct ZVHandlerOptions {
    ZVCommandFrame frame = ZVCommandFrame::Full;
    // Close, close all: see RunHandler.
    bool destructive = false;
    // With the full frame: the command uses the user's selection mask (a ZVUserMask scope; the last
    // command to end clears that mask, recording MASKCLEAR, unless it is maintained) and has a
    // selection mask of its own, the one in force while it runs. Every full-frame command does;
    // false only for a handler that must leave the user's mask alone.
    bool masks = true;
    // The part the command changes. Its changes run in one change scope: each completed change
    // becomes an undo step of the part (ZVMainFrameCore::NoteCommandState), the rest when the
    // command returns; what is left when the command ends by an input event (EndCommand) or an
    // exception is rolled back. Null: the command changes no part.
    ZVPartDoc* doc = nullptr;
    // Commands that may change solids: a solids state still open after the handler (also after a
    // re-post, and after an exception's quiet roll-back) is rolled back with message 11102.
    bool solids = false;
    // An extension module's command: its module's texts are current in the frame (null: the
    // language texts), and its description, when not empty, is recorded instead of the id's text.
    const ZVLanguageCatalog* texts = nullptr;
    std::string description;
};

// An error of ours that knows how to tell the user (a framework exception that reports itself).
class ZVReportableError : public std::exception {
public:
    explicit ZVReportableError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    // Shows the error to the user; the default a stop box with the text.
    virtual void ReportError() const;

private:
    std::string text_;
};

class ZVMainFrameCore {
public:
    // Makes this frame the one in charge (Get) until it is destroyed. `window` outlives it.
    explicit ZVMainFrameCore(ZVFrameWindow& window);
    ~ZVMainFrameCore();
    ZVMainFrameCore(const ZVMainFrameCore&) = delete;
    ZVMainFrameCore& operator=(const ZVMainFrameCore&) = delete;

    // The frame in charge, or null when none exists (tools without a frame).
    static ZVMainFrameCore* Get();
    ZVFrameWindow& Window() { return window_; }
    ZVConvBarInterface& ConvBar();

    // ---- the queue (every post wakes a waiting loop)
    void Post(ZVQueuedInput item);
    void PostEvent(int code) { Post(ZVQueuedInput::Event(code)); }
    void PostCommand(unsigned id, int step = 0) { Post(ZVQueuedInput::Command(id, step)); }
    void PostClose() { Post(ZVQueuedInput::Close()); }
    // The application quits: every running loop ends with `exitCode`, innermost first, and so
    // does the window's own pump (QuitRequested).
    void PostQuit(int exitCode);
    bool QuitRequested() const { return quit_; }
    int ExitCode() const { return exitCode_; }
    const ZVInputQueue& Queue() const { return queue_; }

    // ---- the loop
    // Waits for the next event the flags accept and returns its code: below 20 always, 20-24 with
    // `mouse`, 25 with `toggle`, 26-28 with `keys`; other events are dropped. Commands and other
    // traffic are dispatched meanwhile. With `idleReturn`, 0 at the first idle moment. A quit
    // ends it with EvClose, at once for a loop started after it (the exit code is ExitCode()).
    // `snapState` is GetSnapState() while it runs.
    Events MessageLoop(bool mouse, bool toggle, bool keys, int snapState, bool idleReturn);
    bool InMessageLoop() const { return inLoop_; }
    int GetSnapState() const { return snapState_; }
    // Outside any loop the window hands each queued item here at every turn of its own loop
    // (DrainQueue takes all): commands are routed, a close closes, an escape reaches the bar's
    // escape action, other events are dropped.
    void DrainQueue();
    void Dispatch(ZVQueuedInput item);
    // The frame's part of the idle processing: with no loop and no command running the conversation
    // bar is reset.
    void OnIdle();
    // The main window's close: while a loop runs, EvClose is posted instead (the outermost loop
    // posts the close again when it ends with it).
    void OnClose();

    // ---- routing
    // The application command target, first in the list; owned by the frame.
    void SetMainController(std::unique_ptr<ZVController> controller);
    // Appended unless present (kept, not owned; remove it before it goes).
    void AddController(ZVController* controller);
    void RemoveController(ZVController* controller);
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui);
    bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t* result);
    // Routes a command message with its restart step; the step is GetMessageCount() meanwhile.
    // False when nothing handled it.
    bool OnCommand(unsigned id, int step);
    // Asks the update handlers about `id` (a menu about to show, a toolbar button at idle).
    ZVCmdUI UpdateCommand(unsigned id);
    // The same for an element that says what it shows (a status pane, a list, the colour well):
    // `ui` carries its id and element, and comes back with the handlers' answer.
    ZVCmdUI UpdateCommand(ZVCmdUI ui);
    int GetMessageCount() const { return messageStep_; }
    bool IsMessageFromToolbar() const { return messageStep_ == 0; }
    unsigned CurrentCommand() const { return messageId_; }

    // ---- the handler routine
    // Every command handler calls this with its id, its preamble and its body: the preamble may
    // re-post the command (and cancel the waiting one) instead of running it; a body that runs
    // does so inside `frame` and the exception frame. `destructive` (close, close all): never
    // runs while a command waits; it cancels the waiting command and runs once the loops
    // unwound (a command that will not end keeps it from running: it gives up after a while).
    // True when the body ran (also when it failed).
    bool RunHandler(unsigned id, ZVPreamble preamble, const std::function<void()>& body,
                    ZVCommandFrame frame = ZVCommandFrame::Full, bool destructive = false);
    // The same with the change scope and the solids check of a command that changes a part.
    bool RunHandler(unsigned id, ZVPreamble preamble, const ZVHandlerOptions& options,
                    const std::function<void()>& body);
    // The innermost running command ends because of input event `ending` (13 to 17): whatever it
    // changed since its last noted state is rolled back as it leaves. Outside a command: nothing.
    void EndCommand(Events ending);
    // The ending event of the innermost running command (EvNone while it goes on; also outside one).
    Events CommandEnding() const;
    // How many command frames are open now (nested commands count each).
    std::size_t RunningCommands() const { return running_.size(); }
    // A change of `doc` is complete: inside a command that changes `doc` its changes so far become
    // one undo step and the scope goes on for the next; otherwise the part notes its state.
    void NoteCommandState(ZVPartDoc& doc);
    // The exception frame alone: out of memory leads to OutOfMemory; a ZVReportableError is
    // reported after the solids roll back quietly; anything else shows message 388. The main
    // window is enabled again; nothing leaves. True when `body` returned normally.
    // `doc`: the part whose solids roll back (null or emptied: the active part's).
    bool ExceptionFrame(const std::function<void()>& body, const ZVPartBase* doc = nullptr);
    static constexpr int kRestartStep = 3;
    static constexpr int kLastRestartStep = 24;

    // ---- out of memory
    // Tells the user, frees the reserve block, purges undo, closes unmodified parts, then the
    // design files (asking about saving), says the program will exit and closes the main window.
    void OutOfMemory();
    // The pause of the recovery's first step (60 s; tests replace it).
    void SetRecoveryPause(std::function<void(int ms)> pause) { recoveryPause_ = std::move(pause); }
    void SetDesignFiles(ZVDFDocTemplate* docs) { docs_ = docs; }
    ZVDFDocTemplate* DesignFiles() const { return docs_; }
    // How a command's open solids state rolls back: quietly (false) after an exception, with
    // message 11102 (true) when a command that may change solids left one open. By default the
    // command's part's, else the active part document's (a test may watch it here).
    void SetSolidsAbort(std::function<void(bool)> abort) { solidsAbort_ = std::move(abort); }

    // ---- stacks
    void PushState();
    void PopState();
    // The text after the first line feed of the id's command text (all of it without one, empty
    // without text). The bottom empty string stays.
    void PushStatusBar(unsigned id);
    void PopStatusBar();
    const std::string& StatusText() const { return statusTexts_.back(); }
    std::size_t StatusDepth() const { return statusTexts_.size(); }
    // The bottom text, shown while no command's text is pushed: empty, or a notice that stays
    // until it is replaced (a failed auto-save).
    void SetIdleStatus(const std::string& text);
    const std::string& IdleStatus() const { return statusTexts_.front(); }
    // Records the command as the newest on the history bar (at most 16, oldest first).
    void PushHistoryBar(unsigned id);
    bool HasHistoryBar() const { return hasHistoryBar_; }
    const std::vector<unsigned>& HistoryBar() const { return history_; }
    static constexpr std::size_t kHistoryLength = 16;

    // ---- conversation bar relays
    void SetPrompt(const std::string& text);
    void SetSecondary(const std::string& text);
    void SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3);
    void SetEditValue(const std::string& text);
    std::string GetEditValue() const;
    void SetMenuText(const std::string& text, unsigned long mask);
    void SetMenuText(int n, const char* text);
    void MenuHighlight(int n);
    void ShowButtons(unsigned long mask);
    void ClearButtons(unsigned long mask);
    void SetConvBarFocus(int field);
    void ClearConvBar();
    // Frame commands of the bar: 43548, 43549, 43550, 43537-43547, 43536 (toggle).
    void OnAccept();
    void OnBackup();
    void OnEscape();
    void OnMenu(unsigned id);
    void OnSelectToggle();
    // The snap buttons 43592-43599: each switches one snap of the smart cursor (the first all
    // position snapping) and is checked while it is on. The selection layer, which owns the smart
    // cursor, gives the switch: the state of snap `index` (0-7, in button order) and its change.
    // Until it does, the buttons are disabled.
    struct SnapSwitch {
        std::function<bool(int index)> isOn;
        std::function<void(int index, bool on)> enable;
    };
    static void SetSnapSwitch(SnapSwitch snaps);
    void OnSmartCurButton(unsigned id);
    // Classic mode, stored as "Misc"\"ClassicMode".
    bool InClassicMode() const;
    void SetClassicMode(bool on);
    void UpdateClassicMode();

    // ---- input record (written by the part views)
    void SetLastPick(ZVPartView* view, const HPoint& p) { lastView_ = view, lastPick_ = p; }
    ZVPartView* GetLastPick(HPoint& p) const { return p = lastPick_, lastView_; }
    void SetLastCoord(ZVPartView* view, const HPoint& p) { lastView_ = view, lastCoord_ = p; }
    ZVPartView* GetLastCoord(HPoint& p) const { return p = lastCoord_, lastView_; }
    void SetLastWorldPick(ZVPartView* view, const ZVCoord& c) { lastView_ = view, lastWorldPick_ = c; }
    ZVPartView* GetLastWorldPick(ZVCoord& c) const { return c = lastWorldPick_, lastView_; }
    void SetLastWorldCoord(ZVPartView* view, const ZVCoord& c) {
        lastView_ = view, lastWorldCoord_ = c, lastWorldSnap_ = c;
    }
    ZVPartView* GetLastWorldCoord(ZVCoord& c) const { return c = lastWorldCoord_, lastView_; }
    void SetLastWorldSnap(const ZVCoord& c) { lastWorldSnap_ = c; }
    void GetLastWorldSnap(ZVCoord& c) const { c = lastWorldSnap_; }
    void SetLastKeyDown(unsigned vk) { lastKeyDown_ = vk; }
    unsigned GetLastKeyDown() const { return lastKeyDown_; }
    void SetLastKeyUp(unsigned vk) { lastKeyUp_ = vk; }
    unsigned GetLastKeyUp() const { return lastKeyUp_; }
    unsigned GetLastKeyPress() const { return lastKeyDown_; }
    ZVPartView* GetLastView() const { return lastView_; }
    // A view that goes leaves the record: its input stays, but no view is named for it.
    void ForgetView(const ZVPartView* view) {
        if (lastView_ == view) lastView_ = nullptr;
    }

    // ---- the worm's-eye view: the open one (kept, not owned; it clears itself as it closes), null
    // while it is closed. The part views call its UpdateCamera as the cursor moves and the wheel
    // zooms.
    void SetWormView(ZVWormFollower* view) { worm_ = view; }
    ZVWormFollower* GetWormView() const { return worm_; }

    // ---- mouse map and keyboard blocking (ZVMainFrameCoreInput.cpp)
    // Mouse keys: 2 right, 16 middle, 32 and 64 the extra buttons; + 4 Shift, + 8 Ctrl.
    using MouseMap = std::map<unsigned, unsigned>;
    static const MouseMap& DefaultMouseMap();
    // The mouse key of a button choice of the customize page (0 middle, 1 right, 2 first extra,
    // 3 second extra; anything else none: 0) with Shift and Ctrl.
    static unsigned MouseKeyFor(int buttonChoice, bool shift, bool ctrl);
    // Replaces the map and stores it as "Misc"\"MouseMap" (an empty map as one pair of zeros).
    void SetMouseMap(const MouseMap& map);
    void GetMouseMap(MouseMap& map) const { map = mouseMap_; }
    // Reads "MouseMap": whole 8-byte pairs; absent: the default; shorter than 4 bytes: empty.
    void ReadMouseMap();
    // Re-reads "DisableShift", "DisableCtrl" and "DisableAlt" into the block mask.
    void UpdateAccelBlock();
    int GetAccelBlockMask() const { return accelMask_; }
    ZVS::AccelBlockState SetAccelState(ZVS::AccelBlockState state);
    ZVS::AccelBlockState GetAccelState() const { return accelState_; }
    // Under what the mouse pressed (the window decides): trees and edit controls keep their clicks.
    enum class MouseTarget { Other, TreeOrEdit };
    // A right (or middle, extra) button press outside a modal state: the command it posts (0
    // none; posted here) and whether the context menu is then suppressed (right button only).
    unsigned PreTranslateMouse(unsigned mouseKey, MouseTarget target);
    bool RightClickFlag() const { return rightClick_; }
    // The same press while a modal dialog runs: the button of the dialog to press (1 OK,
    // 2 Cancel) or 0. The press is swallowed either way.
    int HandleDialogMouse(unsigned mouseKey);
    // Whether the frame's context menu shows now (clears the right-click flag).
    bool OnContextMenu(bool shift, bool ctrl);
    // A key message under the block state: true when it is kept from the accelerators (it goes to
    // the focused control). `vk` a Win32 virtual-key code.
    bool IsKeyBlocked(unsigned vk, bool shift, bool ctrl, bool alt) const;
    // The key that toggles the smart cursor ("Selection"\"ToggleKey", Tab by default).
    unsigned ToggleKey() const;

    // ---- command texts and button groups
    void SetCommandTextSource(const ZVCommandTextSource* source) { textSource_ = source; }
    bool GetFunctionText(unsigned id, std::string& text) const;
    std::string GetMessageString(unsigned id) const;
    bool GetToolTip(unsigned id, std::string& text) const;
    // The help data of a command before the help system gets it: for a palette command the low
    // word becomes the help id its palette keeps; other ids and missing palettes pass unchanged.
    unsigned WinHelpData(unsigned data) const;
    ZVButtonGroups& ButtonGroups() { return groups_; }

    // ---- auto-save (ZVMainFrameCoreTimer.cpp)
    static constexpr int kAutoSaveTimer = 1000;
    // (Re)starts timer 1000 from "Saving"\"AutoSaveTimer" (minutes; 0 or negative: none).
    void ResetAutoSaveTimer();
    bool AutoSaveTimerSet() const { return autoSaveTimer_; }
    // The window's timer fired: for 1000 every open design file writes its auto-save copy,
    // unless the database is locked or a pass runs; 1001 is PollHiddenLines.
    void OnTimer(int id);

    // ---- drawing views' hidden lines (ZVMainFrameCoreTimer.cpp)
    // While any view computes its hidden lines, timer 1001 polls so that results come in without
    // another event; it stops once every view is done.
    static constexpr int kHiddenLineTimer = 1001;
    // Takes finished hidden-line results into their views (their parts redraw) and shows
    // "Hidden lines: <view> n%" in the idle status while any view still computes. Also at idle.
    void PollHiddenLines();
    bool HiddenLineTimerSet() const { return hiddenLineTimer_; }

private:
    friend class ZVLoopGuard;
    bool EndsLoop(int code, bool mouse, bool toggle, bool keys) const;
    void AbortSolidsState(ZVPartDoc* doc);
    struct RunningCommand;
    bool RunFrame(unsigned id, const ZVHandlerOptions& options, const std::function<void()>& body);

    ZVFrameWindow& window_;
    ZVMainFrameCore* previous_ = nullptr;
    ZVInputQueue queue_;
    bool quit_ = false;
    int exitCode_ = 0;
    bool inLoop_ = false;
    int snapState_ = 0;
    int messageStep_ = 0;
    unsigned messageId_ = 0;

    std::unique_ptr<ZVController> mainController_;
    std::vector<ZVController*> controllers_;
    std::vector<RunningCommand*> running_;  // innermost last; each lives on its handler's stack

    std::vector<std::string> statusTexts_{std::string()};
    bool hasHistoryBar_ = true;
    std::vector<unsigned> history_;

    std::function<void(int)> recoveryPause_;
    std::function<void(bool)> solidsAbort_;
    ZVDFDocTemplate* docs_ = nullptr;

    ZVPartView* lastView_ = nullptr;
    HPoint lastCoord_{};
    HPoint lastPick_{};
    ZVCoord lastWorldCoord_;
    ZVCoord lastWorldSnap_;
    ZVCoord lastWorldPick_;
    unsigned lastKeyDown_ = 0;
    unsigned lastKeyUp_ = 0;
    ZVWormFollower* worm_ = nullptr;

    MouseMap mouseMap_;
    bool rightClick_ = false;
    int accelMask_ = 1;
    ZVS::AccelBlockState accelState_ = ZVS::AccelNone;

    const ZVCommandTextSource* textSource_ = nullptr;
    ZVButtonGroups groups_;

    bool autoSaveTimer_ = false;
    bool autoSaving_ = false;
    // The frame in charge hears of queued hidden-line jobs (null: none).
    static void AttachHiddenLines(ZVMainFrameCore* frame);
    bool hiddenLineTimer_ = false;
    bool hiddenLineStatus_ = false;  // the idle status shows hidden-line progress
};

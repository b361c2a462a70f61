#pragma once
// The window side of the main frame, as the frame's core (ZVMainFrameCore) calls it: whatever
// needs a window or the framework. ZVMainFrame (src/ui) implements it over Qt; ZVHeadlessFrame
// implements it without a display for tools and tests. Nothing here is called from below the
// application layer: commands reach the frame through ZVMainFrameCore.
#include "entities/document/ZVCmdUI.h"

#include <string>

class ZVConvBarInterface;
class ZVPartDoc;
class ZVWaitSource;

class ZVFrameWindow {
public:
    virtual ~ZVFrameWindow() = default;

    // Where a loop waits while the queue is empty; the conversation bar. Both live as long as the
    // window.
    virtual ZVWaitSource& WaitSource() = 0;
    virtual ZVConvBarInterface& ConvBar() = 0;

    // The application's idle processing, `count` calls into this idle period; true when it wants
    // more (the loop calls again while the queue stays empty), false when done. The window's part
    // updates its toolbar buttons and the function-name pane here, then calls
    // ZVMainFrameCore::OnIdle.
    virtual bool OnIdle(long count) = 0;

    // How many modal dialogs and message boxes run over the main window now.
    virtual int ModalCount() const = 0;
    // Makes the main window take input again after a handler failed.
    virtual void EnableMainWindow() = 0;
    // Closes the main window for real: called by ZVMainFrameCore::OnClose only when no loop runs.
    virtual void CloseMainWindow() = 0;

    // The standard routing after the frame's controllers: the active child frame, its view, the
    // view's document (ZVPartDoc::OnCmdMsg), the frame itself and the application. True when
    // handled.
    virtual bool RouteCommand(unsigned id, ZVCmdCode code, ZVCmdUI* ui) = 0;
    // The part document of the active child frame, or null.
    virtual ZVPartDoc* ActivePartDoc() = 0;

    // The history bar's ids changed (ZVMainFrameCore::HistoryBar): show them.
    virtual void HistoryBarChanged() {}
    // The newest status text changed (ZVMainFrameCore::StatusText).
    virtual void StatusTextChanged() {}
    // The kit frame's switch, turned off while the outermost loop runs: a hook that does nothing.
    virtual void KitFrameSwitch(bool /*on*/) {}
    // Whether the keyboard focus is in a field of the detail text settings bar, and its accept.
    virtual bool FocusInSettingsBar() const { return false; }
    virtual void SettingsBarAccept() {}
    // The frame's timer `id` fires every `ms` milliseconds (ZVMainFrameCore::OnTimer); false when
    // it could not be set. Setting it again replaces its period.
    virtual bool SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void ShowWaitCursor(bool /*on*/) {}
};

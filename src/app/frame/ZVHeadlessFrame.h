#pragma once
// The main frame without a window: the frame's core with a basic conversation bar, a scripted
// wait and a record of what a window would have done (closes, timers, idle calls). Tools run
// commands in it, and tests drive it as a user would: they queue input events and commands as
// the views, menus and the bar do, and script what happens while a prompt waits.
#include "app/frame/ZVBasicConvBar.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVScriptedWaitSource.h"
#include "entities/document/ZVPartDocPtr.h"

#include <functional>
#include <map>
#include <memory>

class ZVHeadlessFrame final : public ZVFrameWindow {
public:
    // `wait` (kept, not owned): where loops wait instead of the script, e.g. a ZVEventLoopWaitSource
    // in a program with Qt's event loop but no window.
    explicit ZVHeadlessFrame(ZVWaitSource* wait = nullptr);
    ~ZVHeadlessFrame() override;

    ZVMainFrameCore& Core() { return *core_; }
    ZVBasicConvBar& Bar() { return *bar_; }
    ZVScriptedWaitSource& Script() { return wait_; }
    // What the next waits do, in order (see ZVScriptedWaitSource).
    void WhenWaiting(ZVScriptedWaitSource::Step step) { wait_.Add(std::move(step)); }

    // ---- what a window would have shown
    int Closes() const { return closes_; }
    long IdleCalls() const { return idleCalls_; }
    int Enables() const { return enables_; }
    // The timers set now: id to period in milliseconds.
    const std::map<int, int>& Timers() const { return timers_; }
    // Further idle processing a test wants (after the frame's own); return true for more.
    void SetIdleHook(std::function<bool(long count)> hook) { idleHook_ = std::move(hook); }
    // The routing after the frame's controllers (null: nothing handles it).
    void SetRouter(std::function<bool(unsigned, ZVCmdCode, ZVCmdUI*)> router) { router_ = std::move(router); }
    // The part a window would show as active; null again once that part is destroyed.
    void SetActivePartDoc(ZVPartDoc* doc) { active_ = doc; }
    void SetModalCount(int n) { modal_ = n; }

    ZVWaitSource& WaitSource() override { return other_ ? *other_ : wait_; }
    ZVConvBarInterface& ConvBar() override { return *bar_; }
    bool OnIdle(long count) override;
    int ModalCount() const override { return modal_; }
    void EnableMainWindow() override { ++enables_; }
    void CloseMainWindow() override { ++closes_; }
    bool RouteCommand(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;
    ZVPartDoc* ActivePartDoc() override { return active_; }
    bool SetTimer(int id, int ms) override {
        timers_[id] = ms;
        return true;
    }
    void KillTimer(int id) override { timers_.erase(id); }

private:
    ZVScriptedWaitSource wait_;
    ZVWaitSource* other_ = nullptr;
    std::unique_ptr<ZVMainFrameCore> core_;
    std::unique_ptr<ZVBasicConvBar> bar_;
    std::function<bool(long)> idleHook_;
    std::function<bool(unsigned, ZVCmdCode, ZVCmdUI*)> router_;
    std::map<int, int> timers_;
    ZVPartDocHandle active_;
    int modal_ = 0;
    int closes_ = 0;
    long idleCalls_ = 0;
    int enables_ = 0;
};

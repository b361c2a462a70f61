#pragma once
// The conversation bar's behaviour without controls: the state, its stack, the relays and the
// events its buttons post. The headless frame uses it as it is; a bar with controls derives from
// it and overrides the Show* hooks to put the state on screen.
#include "app/ZVConvBarInterface.h"

#include <vector>

class ZVMainFrameCore;

class ZVBasicConvBar : public ZVConvBarInterface {
public:
    // Events go to `frame`'s queue (kept, not owned).
    explicit ZVBasicConvBar(ZVMainFrameCore& frame) : frame_(frame) {}

    const ZVMenuState& State() const override { return state_; }
    void PushState() override { saved_.push_back(state_); }
    void PopState() override;
    void SetPrompt(const std::string& text) override;
    void SetSecondary(const std::string& text) override;
    void SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3) override;
    void SetEditValue(const std::string& text) override;
    std::string GetEditValue() const override { return state_.fieldTexts[0]; }
    void SetMenuText(const std::string& text, unsigned long mask) override;
    void SetMenuText(int n, const char* text) override;
    void MenuHighlight(int n) override;
    void ShowButtons(unsigned long mask) override;
    void ClearButtons(unsigned long mask) override;
    void SetConvBarFocus(int field) override;
    void ClearConvBar() override;
    void UpdateControls() override { ++updates_; }
    void EscapeAction() override { ++escapes_; }
    bool OnButton(unsigned id) override;
    bool InClassicMode() const override { return classic_; }
    void ApplyClassicMode(bool on) override { classic_ = on; }
    bool ClassicMenuShown() const override { return false; }  // the classic side menu comes later

    // The state itself, for a bar that edits it from its controls.
    ZVMenuState& MutableState() { return state_; }
    std::size_t SavedStates() const { return saved_.size(); }
    int FocusField() const { return focus_; }
    // How often the frame updated the controls and asked for the escape action (tests).
    int Updates() const { return updates_; }
    int Escapes() const { return escapes_; }

protected:
    // Hooks for a bar with controls: the state changed and should be shown; a field took the focus.
    virtual void ShowState() {}
    virtual void ShowFocus(int /*field*/) {}

private:
    ZVMainFrameCore& frame_;
    ZVMenuState state_;
    std::vector<ZVMenuState> saved_;
    int focus_ = -1;
    bool classic_ = false;
    int updates_ = 0;
    int escapes_ = 0;
};

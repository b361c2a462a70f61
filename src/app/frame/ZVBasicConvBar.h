#pragma once
// The conversation bar's behaviour without controls: the state, its stack, the relays, reading the
// fields, the accept rule, the events its buttons post, the keyboard mode while a field has the
// focus and the showing of a floating bar the user had hidden. The headless frame uses it as it
// is; a bar with controls derives from it, overrides the hooks to put the state on screen, writes
// what the user types into MutableState().fieldTexts and tells FieldFocusIn/Out.
#include "app/frame/ZVConvBarInterface.h"

#include <string_view>
#include <vector>

class ZVMainFrameCore;

// What a field's text reads as.
struct ZVFieldRead {
    enum class Outcome {
        Value,    // a number
        NoValue,  // the text was carried out but gives no value (a declaration): nothing changes
        Refused,  // not a number the field can take: message 11012, the prompt keeps waiting
    };
    Outcome outcome = Outcome::Refused;
    double value = 0;
};
// Reads one field's text. The selection layer installs the calculator's reading; without one,
// only plain finite numbers are read.
using ZVFieldReader = ZVFieldRead (*)(std::string_view text);

class ZVBasicConvBar : public ZVConvBarInterface {
public:
    // Events go to `frame`'s queue (kept, not owned).
    explicit ZVBasicConvBar(ZVMainFrameCore& frame) : frame_(frame) {}
    ~ZVBasicConvBar() override;

    static void SetFieldReader(ZVFieldReader reader);
    static ZVFieldReader FieldReader();
    static constexpr unsigned kRefusedText = 11012;

    const ZVMenuState& State() const override { return state_; }
    void PushState() override;
    void PopState() override;
    void SetPrompt(const std::string& text) override;
    void SetSecondary(const std::string& text) override;
    void SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3) override;
    void SetEditValue(const std::string& text) override;
    void SetEditValue(int value) override;
    void SetEditValue(double value) override;
    void SetEditValues(double x, double y, double z) override;
    std::string GetEditValue() const override { return state_.takenTexts[0]; }
    void GetEditValue(int& value) const override { value = state_.intValues[0]; }
    void GetEditValue(double& value) const override { value = state_.doubleValues[0]; }
    void GetEditValues(double& x, double& y, double& z) const override;
    bool TakeAccept() override;
    void SetMenuText(const std::string& text, unsigned long mask) override;
    void SetMenuText(int n, const char* text) override;
    void MenuHighlight(int n) override;
    void ShowButtons(unsigned long mask) override;
    void ClearButtons(unsigned long mask) override;
    void SetConvBarFocus(int field) override;
    void ClearConvBar() override;
    void UpdateControls() override { ++updates_; }
    // In classic mode the side menu climbs to the node where escape stops.
    void EscapeAction() override;
    bool OnButton(unsigned id) override;
    bool InClassicMode() const override { return classic_; }
    void ApplyClassicMode(bool on) override { classic_ = on; }
    // In classic mode the side menu holds the menu, back-up and escape buttons: their clicks go to
    // it (ZVClassicSideMenu), and the bar keeps its content when it is cleared.
    bool ClassicMenuShown() const override { return classic_; }

    // Reads the fields typed into since they were last read: the unlabelled field alone when it is
    // the only one shown, else each shown labelled field. An empty field keeps its value. False
    // (after message 11012) at the first text the reader refuses; fields read before it keep what
    // they read.
    bool ReadFields();

    // The controls tell where the keyboard focus is: while a field has it, the main frame's
    // keyboard mode is 1 (keys go to the field), and the mode before is put back when it leaves.
    void FieldFocusIn(int field);
    void FieldFocusOut(int field);
    int FocusField() const { return focus_; }

    // The state itself, for a bar that edits it from its controls.
    ZVMenuState& MutableState() { return state_; }
    std::size_t SavedStates() const { return depth_; }
    // How often the frame updated the controls and asked for the escape action (tests).
    int Updates() const { return updates_; }
    int Escapes() const { return escapes_; }

    // ---- the bar's window: a bar that floats and was hidden by the user is shown for a prompt and
    // marked, and hidden again when the bar is cleared. Without controls the two flags stand in
    // for the window (a test sets them as a user would).
    void SetFloating(bool floats) { floats_ = floats; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return BarVisible(); }
    bool ShownForInput() const { return shownForInput_; }

protected:
    // Hooks for a bar with controls: the state changed and should be shown; a field took the focus.
    virtual void ShowState() {}
    virtual void ShowFocus(int /*field*/) {}
    // The window: whether it floats, whether it is visible, show or hide it.
    virtual bool BarFloats() const { return floats_; }
    virtual bool BarVisible() const { return visible_; }
    virtual void ShowBar(bool show) { visible_ = show; }

private:
    // The state changed: show it, and show the bar (marking a floating bar the user had hidden).
    void Changed();
    // Field n's text as set by the bar: taken as read.
    void SetFieldText(int n, std::string text);
    bool ReadField(int n);
    // The focused field is no longer shown: the focus has left it.
    void CheckFocus();

    ZVMainFrameCore& frame_;
    ZVMenuState state_;
    // The pushed states, the newest at depth_ - 1. Slots from depth_ on are spent states kept for
    // their storage: a prompt pushes and pops at every step, and a push copies into a kept slot.
    std::vector<ZVMenuState> saved_;
    std::size_t depth_ = 0;
    int focus_ = -1;
    int savedAccel_ = -1;  // the keyboard mode before a field took the focus; -1 none saved
    bool classic_ = false;
    bool floats_ = false;
    bool visible_ = true;
    bool shownForInput_ = false;
    int updates_ = 0;
    int escapes_ = 0;
};

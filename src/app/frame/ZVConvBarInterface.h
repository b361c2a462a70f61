#pragma once
// The conversation bar as the main frame and the commands reach it: its current state, the stack
// of saved states, the relays that prompts use, the update of its controls before a wait, its
// escape action, its reset and the classic mode. ZVBasicConvBar implements all of it on a
// ZVMenuState; a bar with controls derives from it and shows what changed.
#include "app/frame/ZVMenuState.h"

#include <string>

class ZVConvBarInterface {
public:
    virtual ~ZVConvBarInterface() = default;

    virtual const ZVMenuState& State() const = 0;
    // Saves a copy of the current state; PopState makes the newest saved one current again (its
    // field texts back in the fields) and shows it. An empty stack leaves the bar unchanged.
    virtual void PushState() = 0;
    virtual void PopState() = 0;

    // ---- relays (each shows its change unless said otherwise)
    // The prompt; the secondary prompt is emptied and no value field stays active.
    virtual void SetPrompt(const std::string& text) = 0;
    virtual void SetSecondary(const std::string& text) = 0;
    // Labels of fields 1-3; a field with a label becomes active; the three fields are emptied.
    virtual void SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3) = 0;
    // Field 0 becomes the only field shown, with a value to read as text, an integer ("%d") or a
    // floating value ("%.12g"); the value is also the default an empty field keeps.
    virtual void SetEditValue(const std::string& text) = 0;
    virtual void SetEditValue(int value) = 0;
    virtual void SetEditValue(double value) = 0;
    // Floating values 1-3 (the defaults of the labelled fields); field 1 shows x ("%g"), the
    // texts of the other fields are emptied; which fields show is left as it is.
    virtual void SetEditValues(double x, double y, double z) = 0;
    // Text, integer and floating value of field 0, as last read or set.
    virtual std::string GetEditValue() const = 0;
    virtual void GetEditValue(int& value) const = 0;
    virtual void GetEditValue(double& value) const = 0;
    virtual void GetEditValues(double& x, double& y, double& z) const = 0;
    // The accept rule: reads what was typed since the last read (a text the reader refuses shows
    // message 11012), then gives the first shown labelled field that is empty its default and the
    // focus. True when the accept stands: everything read and no shown labelled field empty. A
    // prompt that receives event 12 runs it too, so an accept posted without the button reads the
    // fields all the same; what the button read already is not read twice.
    virtual bool TakeAccept() = 0;
    // "a|b|c": item n labels button n when bit n-1 of `mask` is set (an empty label clears the
    // bit); accept by 0x800, back up and escape by 0x1000; the highlight is cleared.
    virtual void SetMenuText(const std::string& text, unsigned long mask) = 0;
    // The label of button n (1-11); null clears its bit, any other text sets it; other n ignored.
    virtual void SetMenuText(int n, const char* text) = 0;
    virtual void MenuHighlight(int n) = 0;  // 0-11; other values are ignored
    virtual void ShowButtons(unsigned long mask) = 0;
    virtual void ClearButtons(unsigned long mask) = 0;  // without redisplay
    virtual void SetConvBarFocus(int field) = 0;
    // Back to an empty bar (unless the classic menu is shown), controls updated.
    virtual void ClearConvBar() = 0;

    // ---- the frame's side
    // Brings the controls up to date before a wait (disabled where nothing handles them).
    virtual void UpdateControls() = 0;
    // What an escape does while no command waits (in classic mode: the side menu steps back).
    virtual void EscapeAction() = 0;
    // A button of the bar (43536-43550) was pressed: the bar posts its event to the frame when
    // the state allows it. False when nothing was posted.
    virtual bool OnButton(unsigned id) = 0;
    virtual bool InClassicMode() const = 0;
    virtual void ApplyClassicMode(bool on) = 0;
    virtual bool ClassicMenuShown() const = 0;
};

/*
 * Holds what the conversation bar shows and turns its button presses into events for the main
 * frame. The setters change state_ and, for the most part, call ShowState to bring the display up
 * to date. OnButton consults the same state, so a button that is not on offer posts nothing.
 * SetPrompt wipes the secondary text and the fields, so it has to come before the calls that fill
 * them.
 */
#include "app/ZVBasicConvBar.h"

#include "app/ZVMainFrameCore.h"
#include "base/ZVNumText.h"

namespace {
// Only spaces and tabs are cut, and a text of nothing else becomes empty. For "  OK " the first
// kept position is 2 and the last 3, which gives a length of 2.
std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
// The menu identifiers must stay consecutive, since OnButton gets the button number by
// subtraction.
constexpr unsigned kToggle = 43536, kMenuFirst = 43537, kMenuLast = 43547, kAccept = 43548, kBackup = 43549,
                   kEscape = 43550;
}  // namespace

void ZVBasicConvBar::PopState() {
    if (saved_.empty()) return;
    state_ = std::move(saved_.back());
    saved_.pop_back();
    ShowState();
}

void ZVBasicConvBar::SetPrompt(const std::string& text) {
    state_.prompt = text;
    state_.secondary.clear();
    state_.fieldMask = 0;
    ShowState();
}

void ZVBasicConvBar::SetSecondary(const std::string& text) {
    state_.secondary = text;
    ShowState();
}

// Labels 1 to 3 use mask bits 1 to 3, and an empty label hides its field. "X", "Y" and an empty
// third label set bits 1 and 2 and clear bit 3. Bit 0, the value field, is left alone.
void ZVBasicConvBar::SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3) {
    const std::string* labels[3] = {&l1, &l2, &l3};
    for (int n = 1; n <= 3; ++n) {
        state_.fieldLabels[n] = *labels[n - 1];
        state_.fieldTexts[n].clear();
        if (labels[n - 1]->empty())
            state_.fieldMask &= ~(1ul << n);
        else
            state_.fieldMask |= 1ul << n;
    }
    ShowState();
}

void ZVBasicConvBar::SetEditValue(const std::string& text) {
    state_.fieldTexts[0] = text;
    state_.valueType = 1;
    // The plain assignment hides the three labelled fields and leaves only the value field.
    state_.fieldMask = 1;
    SetConvBarFocus(0);
}

// A button shows only if its mask bit is set and its part of the text is not blank. "Yes||No" with
// all bits set shows buttons 1 and 3.
void ZVBasicConvBar::SetMenuText(const std::string& text, unsigned long mask) {
    state_.highlight = 0;
    state_.accept = (mask & ZVMenuState::kAcceptBit) != 0;
    state_.backup = (mask & ZVMenuState::kBackupBit) != 0;
    state_.buttonMask = mask & ZVMenuState::kMenuMask;
    std::size_t from = 0;
    for (int n = 1; n <= ZVMenuState::kMenuButtons; ++n) {
        std::string item;
        // npos marks the text as used up, so the remaining buttons get an empty item and are
        // switched off.
        if (from != std::string::npos && from <= text.size()) {
            const std::size_t bar = text.find('|', from);
            item = Trimmed(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            from = bar == std::string::npos ? std::string::npos : bar + 1;
        }
        const unsigned long bit = 1ul << (n - 1);
        if (item.empty()) state_.buttonMask &= ~bit;
        state_.menuTexts[n - 1] = (state_.buttonMask & bit) ? item : std::string();
    }
    ShowState();
}

void ZVBasicConvBar::SetMenuText(int n, const char* text) {
    if (n < 1 || n > ZVMenuState::kMenuButtons) return;
    const unsigned long bit = 1ul << (n - 1);
    // Null hides the button, while an empty string leaves it shown without a text, unlike in the
    // overload that takes the whole menu.
    if (text == nullptr) {
        state_.buttonMask &= ~bit;
        state_.menuTexts[n - 1].clear();
    } else {
        state_.buttonMask |= bit;
        state_.menuTexts[n - 1] = text;
    }
    ShowState();
}

// 0 takes the highlight away.
void ZVBasicConvBar::MenuHighlight(int n) {
    if (n < 0 || n > ZVMenuState::kMenuButtons) return;
    state_.highlight = n;
    ShowState();
}

// Bits missing from the mask leave their buttons as they are; hiding is the work of ClearButtons.
void ZVBasicConvBar::ShowButtons(unsigned long mask) {
    state_.buttonMask |= mask & ZVMenuState::kMenuMask;
    if (mask & ZVMenuState::kAcceptBit) state_.accept = true;
    if (mask & ZVMenuState::kBackupBit) state_.backup = true;
    ShowState();
}

void ZVBasicConvBar::ClearButtons(unsigned long mask) {
    state_.buttonMask &= ~(mask & ZVMenuState::kMenuMask);
    if (mask & ZVMenuState::kAcceptBit) state_.accept = false;
    if (mask & ZVMenuState::kBackupBit) state_.backup = false;
}

void ZVBasicConvBar::SetConvBarFocus(int field) {
    if (field < 0 || field >= ZVMenuState::kFields) return;
    focus_ = field;
    ShowState();
    ShowFocus(field);
}

void ZVBasicConvBar::ClearConvBar() {
    // While the classic menu is shown, the state and the focus are kept and only the controls are
    // updated.
    if (!ClassicMenuShown()) {
        state_ = ZVMenuState();
        focus_ = -1;
        ShowState();
    }
    UpdateControls();
}

// True means that an event was posted, false that the press was refused or only filled in a
// default.
bool ZVBasicConvBar::OnButton(unsigned id) {
    if (id == kToggle) {
        frame_.PostEvent(EvToggle);
        return true;
    }
    if (id >= kMenuFirst && id <= kMenuLast) {
        // Identifier 43539 is button 3, tested with mask bit 2 and posted as event 3.
        const int n = static_cast<int>(id - kMenuFirst) + 1;
        if (!(state_.buttonMask & (1ul << (n - 1))) || ClassicMenuShown()) return false;
        frame_.PostEvent(n);
        return true;
    }
    if (id == kAccept) {
        const bool valueField = (state_.fieldMask & 1) != 0 && state_.valueType != 0;
        if (!state_.accept && !valueField) return false;
        // An empty number field takes its default first and keeps the focus for the user to see.
        if (valueField && state_.fieldTexts[0].empty() && (state_.valueType == 2 || state_.valueType == 3)) {
            // The field is no longer empty after this, so a second press posts the accept event.
            state_.fieldTexts[0] = state_.valueType == 2 ? std::to_string(state_.intValues[0])
                                                         : zv::FormatGeneral(state_.doubleValues[0]);
            SetConvBarFocus(0);
            return false;
        }
        frame_.PostEvent(EvAccept);
        return true;
    }
    if (id == kBackup || id == kEscape) {
        // Escape depends on the backup flag as well, so clearing that flag blocks both buttons.
        if (!state_.backup) return false;
        frame_.PostEvent(id == kBackup ? EvBackup : EvEscape);
        return true;
    }
    return false;
}

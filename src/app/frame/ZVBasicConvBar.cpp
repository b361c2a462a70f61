/*
 * Keeps the content of the conversation bar (prompts, entry fields, menu buttons) in `state_` and
 * turns button commands into events for the frame. Most setters change the state and finish with
 * Changed, which settles the focus, updates the controls and brings the bar up. Field 0 serves a
 * single value, fields 1 to 3 the labelled ones. Typed text becomes a value only on accept, when
 * ReadField passes it to the installed reader. While a field has the focus, the frame's
 * accelerators are in edit-field mode.
 */
#include "app/frame/ZVBasicConvBar.h"

#include "app/frame/ZVClassicMenu.h"
#include "app/frame/ZVClassicSideMenu.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {
std::string_view TrimmedView(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

constexpr unsigned kToggle = 43536, kMenuFirst = 43537, kMenuLast = 43547, kAccept = 43548, kBackup = 43549,
                   kEscape = 43550;

// Without the calculator: a plain finite number, nothing else.
ZVFieldRead ReadPlain(std::string_view text) {
    ZVFieldRead read;
    const std::optional<double> v = zv::ParseDouble(text);
    if (v && std::isfinite(*v)) read = {ZVFieldRead::Outcome::Value, *v};
    return read;
}

// One reader serves all bars.
ZVFieldReader g_reader = &ReadPlain;

// The limits are exclusive and one beyond int's, because truncation drops the fraction:
// 2147483647.9 fits and becomes 2147483647, but 2147483648.0 does not fit.
bool FitsInt(double v) {
    return v > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
           v < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

// Truncated toward zero; beyond the range of int, its nearest end.
int Truncated(double v) {
    // Converting a double outside int's range is undefined in C++, so the range is tested before
    // the cast.
    if (FitsInt(v)) return static_cast<int>(v);
    return v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
}
}  // namespace

// Null brings the plain reader back, so `g_reader` is never null and ReadField can call it
// unchecked.
void ZVBasicConvBar::SetFieldReader(ZVFieldReader reader) {
    g_reader = reader ? reader : &ReadPlain;
}

ZVFieldReader ZVBasicConvBar::FieldReader() {
    return g_reader;
}

// A bar destroyed while a field has the focus would otherwise leave the frame in edit-field mode.
// The frame must still exist at this point.
ZVBasicConvBar::~ZVBasicConvBar() {
    if (savedAccel_ >= 0) frame_.SetAccelState(static_cast<ZVS::AccelBlockState>(savedAccel_));
}

// The focus is settled before the controls show the state: a window that follows its real focus
// then has the last word on the keyboard mode.
void ZVBasicConvBar::Changed() {
    CheckFocus();
    ShowState();
    if (!BarVisible()) {
        // Marks a floating bar that was brought up only for this content, so that ClearConvBar may
        // hide it again.
        if (BarFloats()) shownForInput_ = true;
        ShowBar(true);
    }
}

// When new content hides the focused field, the focus is given up here so that the accelerators
// return to their former state.
void ZVBasicConvBar::CheckFocus() {
    if (focus_ >= 0 && !state_.FieldShown(focus_)) FieldFocusOut(focus_);
}

// Equal typed and taken texts mark the field as untouched, and ReadField then leaves its value
// alone. The copy has to come before the move, which empties `text`.
void ZVBasicConvBar::SetFieldText(int n, std::string text) {
    const auto i = static_cast<std::size_t>(n);
    state_.takenTexts[i] = text;
    state_.fieldTexts[i] = std::move(text);
}

// `depth_` counts the live entries while `saved_` never shrinks. After a push and a pop, the next
// push overwrites entry 0 and can reuse the storage of its strings.
void ZVBasicConvBar::PushState() {
    if (depth_ < saved_.size())
        saved_[depth_] = state_;
    else
        saved_.push_back(state_);
    ++depth_;
}

void ZVBasicConvBar::PopState() {
    // A pop without a matching push changes nothing.
    if (depth_ == 0) return;
    --depth_;
    state_ = saved_[depth_];  // copied into the storage the state has
    Changed();
}

// A new prompt removes the secondary text and all fields but leaves the menu buttons as they were.
void ZVBasicConvBar::SetPrompt(const std::string& text) {
    state_.prompt = text;
    state_.secondary.clear();
    state_.fieldMask = 0;
    Changed();
}

void ZVBasicConvBar::SetSecondary(const std::string& text) {
    state_.secondary = text;
    Changed();
}

void ZVBasicConvBar::SetEditPrompts(const std::string& l1, const std::string& l2, const std::string& l3) {
    const std::string* labels[3] = {&l1, &l2, &l3};
    state_.fieldMask = 0;
    for (int n = 1; n <= 3; ++n) {
        state_.fieldLabels[static_cast<std::size_t>(n)] = *labels[n - 1];
        SetFieldText(n, {});
        // Bit n stands for field n, and an empty label hides its field: labels "X", "" and "Z"
        // give the mask 2 + 8 = 10.
        if (!labels[n - 1]->empty()) state_.fieldMask |= 1ul << n;
    }
    Changed();
}

void ZVBasicConvBar::SetEditValue(const std::string& text) {
    state_.valueType = ZVMenuState::kText;
    state_.fieldMask = 1;
    SetFieldText(0, text);
    Changed();
}

void ZVBasicConvBar::SetEditValue(int value) {
    state_.valueType = ZVMenuState::kInteger;
    // Mask 1 shows field 0 alone and hides the labelled fields; ReadFields relies on this exact
    // value.
    state_.fieldMask = 1;
    state_.intValues[0] = value;
    SetFieldText(0, zv::FormatInt(value));
    Changed();
}

void ZVBasicConvBar::SetEditValue(double value) {
    state_.valueType = ZVMenuState::kFloating;
    state_.fieldMask = 1;
    // The number itself is kept beside its text, so an untouched field yields it without a detour
    // through the formatted digits.
    state_.doubleValues[0] = value;
    SetFieldText(0, zv::FormatGeneral(value, 12));
    Changed();
}

// Only x is written into its field; y and z stay as defaults that TakeAccept shows one by one. The
// field mask is not touched, so SetEditPrompts has to come first: it selects the fields and also
// blanks their texts.
void ZVBasicConvBar::SetEditValues(double x, double y, double z) {
    state_.valueType = ZVMenuState::kFloating;
    for (int n = 0; n < ZVMenuState::kFields; ++n) SetFieldText(n, {});
    state_.doubleValues[1] = x;
    state_.doubleValues[2] = y;
    state_.doubleValues[3] = z;
    SetFieldText(1, zv::FormatGeneral(x));
    Changed();
}

// Gives the stored numbers; what the user has typed shows up here only after ReadField has taken
// it.
void ZVBasicConvBar::GetEditValues(double& x, double& y, double& z) const {
    x = state_.doubleValues[1];
    y = state_.doubleValues[2];
    z = state_.doubleValues[3];
}

bool ZVBasicConvBar::ReadField(int n) {
    const auto i = static_cast<std::size_t>(n);
    const std::string& text = state_.fieldTexts[i];
    if (text == state_.takenTexts[i]) return true;  // nothing typed since it was read or set
    if (state_.valueType == ZVMenuState::kText || text.empty()) {
        state_.takenTexts[i] = text;  // text as typed; an empty number field keeps its default
        return true;
    }
    const ZVFieldRead read = g_reader(text);
    // An integer field cannot hold a value beyond the range of int: refused like a bad text.
    const bool fits = state_.valueType != ZVMenuState::kInteger || n != 0 || FitsInt(read.value);
    // A refused text is not marked as taken, so the next accept reads it again and repeats the
    // message if it is unchanged.
    if (read.outcome == ZVFieldRead::Outcome::Refused ||
        (read.outcome == ZVFieldRead::Outcome::Value && !fits)) {
        ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kRefusedText), ZVMB::OK | ZVMB::IconWarning);
        return false;
    }
    if (read.outcome == ZVFieldRead::Outcome::Value) {
        state_.doubleValues[i] = read.value;
        // Only field 0 of integer type was checked against int's range; elsewhere a large value is
        // limited, so 3e9 is stored here as 2147483647.
        state_.intValues[i] = Truncated(read.value);
    }
    state_.takenTexts[i] = text;
    return true;
}

// Reading stops at the first refused field, so one accept shows at most one message. Fields read
// before it keep their new values.
bool ZVBasicConvBar::ReadFields() {
    if (state_.fieldMask == 1) return ReadField(0);
    for (int n = 1; n <= 3; ++n)
        if (state_.FieldShown(n) && !ReadField(n)) return false;
    return true;
}

// True only when every shown labelled field has text. After SetEditValues(1, 2, 3) with three
// fields shown, the first accept fills in y and returns false, the second fills in z, and the
// third succeeds.
bool ZVBasicConvBar::TakeAccept() {
    if (!ReadFields()) return false;
    for (int n = 1; n <= 3; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (!state_.FieldShown(n) || !state_.fieldTexts[i].empty()) continue;
        // The empty field shows its default, which the next accept takes as it is.
        SetFieldText(n, state_.valueType == ZVMenuState::kInteger
                            ? zv::FormatInt(state_.intValues[i])
                            : zv::FormatGeneral(state_.doubleValues[i]));
        Changed();
        SetConvBarFocus(n);
        return false;
    }
    return true;
}

// "a|b|c": the captions in button order. Separators next to each other count as one (a blank
// between them makes an empty caption); at most eleven captions are taken.
void ZVBasicConvBar::SetMenuText(const std::string& text, unsigned long mask) {
    state_.highlight = 0;
    state_.accept = (mask & ZVMenuState::kAcceptBit) != 0;
    state_.backup = (mask & ZVMenuState::kBackupBit) != 0;
    state_.buttonMask = mask & ZVMenuState::kMenuMask;
    std::size_t from = 0;
    for (int n = 1; n <= ZVMenuState::kMenuButtons; ++n) {
        std::string_view item;
        // Once the text is used up, `from` is npos and stays so, which gives the remaining buttons
        // empty captions.
        from = text.find_first_not_of('|', from);
        if (from != std::string::npos) {
            const std::size_t bar = text.find('|', from);
            item = TrimmedView(std::string_view(text).substr(from, bar == std::string::npos ? bar : bar - from));
            from = bar;
        }
        const unsigned long bit = 1ul << (n - 1);
        // The caption has already been consumed here, so captions stay tied to button numbers:
        // "A|B|C" with mask 5 shows A on button 1 and C on button 3.
        if (!(state_.buttonMask & bit)) continue;
        if (item.empty()) state_.buttonMask &= ~bit;
        // Into the caption's own storage: a menu set again and again allocates nothing.
        state_.menuTexts[static_cast<std::size_t>(n - 1)].assign(item);
    }
    Changed();
}

// Null hides button n, while an empty string shows it without a caption. The other buttons are
// unaffected.
void ZVBasicConvBar::SetMenuText(int n, const char* text) {
    if (n < 1 || n > ZVMenuState::kMenuButtons) return;
    const unsigned long bit = 1ul << (n - 1);
    if (text == nullptr) {
        state_.buttonMask &= ~bit;
        state_.menuTexts[static_cast<std::size_t>(n - 1)].clear();
    } else {
        state_.buttonMask |= bit;
        state_.menuTexts[static_cast<std::size_t>(n - 1)] = text;
    }
    Changed();
}

void ZVBasicConvBar::MenuHighlight(int n) {
    if (n < 0 || n > ZVMenuState::kMenuButtons) return;
    state_.highlight = n;
    Changed();
}

void ZVBasicConvBar::ShowButtons(unsigned long mask) {
    state_.buttonMask |= mask & ZVMenuState::kMenuMask;
    if (mask & ZVMenuState::kAcceptBit) state_.accept = true;
    if (mask & ZVMenuState::kBackupBit) state_.backup = true;
    Changed();
}

// Unlike ShowButtons, this does not call Changed, so a hidden bar is not brought up. OnButton goes
// by the new state at once.
void ZVBasicConvBar::ClearButtons(unsigned long mask) {
    state_.buttonMask &= ~(mask & ZVMenuState::kMenuMask);
    if (mask & ZVMenuState::kAcceptBit) state_.accept = false;
    if (mask & ZVMenuState::kBackupBit) state_.backup = false;
}

void ZVBasicConvBar::SetConvBarFocus(int field) {
    if (!state_.FieldShown(field)) return;
    FieldFocusIn(field);
    ShowFocus(field);
}

void ZVBasicConvBar::FieldFocusIn(int field) {
    if (field < 0 || field >= ZVMenuState::kFields) return;
    focus_ = field;
    const ZVS::AccelBlockState before = frame_.SetAccelState(ZVS::AccelEditField);
    // Saved only on the first entry; when the focus moves straight from one field to another, the
    // state before is already edit-field mode and would be restored by mistake. A negative value
    // means nothing is saved.
    if (savedAccel_ < 0) savedAccel_ = before;
}

void ZVBasicConvBar::FieldFocusOut(int field) {
    // When field 2 gains the focus before field 1 reports its loss, the late report is ignored and
    // edit-field mode stays on.
    if (field != focus_) return;
    focus_ = -1;
    if (savedAccel_ >= 0) frame_.SetAccelState(static_cast<ZVS::AccelBlockState>(savedAccel_));
    savedAccel_ = -1;
}

// What idle time and the frame's ClearConvBar do: a floating bar that was shown for a prompt goes
// away again, and the content of a finished command is emptied.
void ZVBasicConvBar::ClearConvBar() {
    if (shownForInput_ && BarFloats() && BarVisible()) ShowBar(false);
    // While the classic menu is shown, the state is left as it is.
    if (!ClassicMenuShown()) {
        state_ = ZVMenuState();
        // Has to follow the reset, since it compares the focused field with the new state.
        CheckFocus();
        ShowState();
    }
    UpdateControls();
}

void ZVBasicConvBar::EscapeAction() {
    ++escapes_;
    if (ClassicMenuShown()) ZVClassicMenu::Escape();
}

// True means the command was handled here or by the classic side menu; false means the current
// state does not offer it.
bool ZVBasicConvBar::OnButton(unsigned id) {
    // The classic menu takes over the menu buttons, backup and escape; toggle and accept are still
    // handled below.
    if (ClassicMenuShown() && ((id >= kMenuFirst && id <= kMenuLast) || id == kBackup || id == kEscape))
        return ZVClassicSideMenu::OnButton(frame_, id);
    if (id == kToggle) {
        frame_.PostEvent(EvToggle);
        return true;
    }
    if (id >= kMenuFirst && id <= kMenuLast) {
        const int n = static_cast<int>(id - kMenuFirst) + 1;
        // Command 43539 is button 3 and tests bit value 4; a command for a button that is not
        // shown posts nothing.
        if (!(state_.buttonMask & (1ul << (n - 1)))) return false;
        frame_.PostEvent(n);
        return true;
    }
    if (id == kAccept) {
        // Accept also works without its button as long as one of the fields 0 to 3 is shown.
        if (!state_.accept && (state_.fieldMask & 0xF) == 0) return false;
        // The event must wait for this call, so that the fields have been read before the accept
        // is announced.
        if (!TakeAccept()) return false;
        frame_.PostEvent(EvAccept);
        return true;
    }
    if (id == kBackup || id == kEscape) {
        // Escape has no flag of its own and depends on the backup button being offered.
        if (!state_.backup) return false;
        frame_.PostEvent(id == kBackup ? EvBackup : EvEscape);
        return true;
    }
    return false;
}

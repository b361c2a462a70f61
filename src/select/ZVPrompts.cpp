// ZVPrompts: the typed-value, menu, cursor and go-ahead prompts, and what they record.
#include "select/ZVPrompts.h"

#include "app/frame/ZVBasicConvBar.h"
#include "app/frame/ZVConvBarInterface.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVCoord.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocPtr.h"
#include "select/ZVCalcText.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cctype>
#include <vector>

namespace {

constexpr unsigned kPauseText = 267;
constexpr unsigned kIntRangeText = 61714;
constexpr unsigned kDoubleRangeText = 61715;
// Significant digits for the bounds shown in the range message of WaitDouble; integer bounds go
// into theirs as they are.
constexpr int kRangeDigits = 15;
constexpr int kClick = 24;  // the event a cursor prompt records as its ending
// Used by the prompted point form when the caller passes a mask of 0. It sets bits 0 to 10 and
// 0x1000 but leaves 0x800 clear, so it carries the backup bit without the accept bit.
constexpr unsigned long kPointMaskDefault = 0x17FF;
// Follows each GET command written here, so that a replayed macro leaves before it uses a variable
// the failed command did not fill.
constexpr const char* kErrorGuard = "if (@error != 0)\n    exit\n\n";

// The coordinate labels of each kind (string ids; 0 none).
constexpr unsigned kCoordLabels[6][3] = {
    {10017, 10018, 10019}, {10132, 10133, 10134}, {10138, 10139, 0},
    {10020, 10021, 10022}, {10135, 10136, 10137}, {10140, 10141, 0},
};

// Adapts the calculator's result to what the bar's fields expect. A value and "no value" keep
// their meaning; every other outcome becomes a default-made ZVFieldRead.
ZVFieldRead ReadWithCalculator(std::string_view text) {
    const ZVCalcRead read = ZVCalcReadText(text);
    if (read.HasValue()) return {ZVFieldRead::Outcome::Value, read.value};
    if (read.outcome == ZVCalcOutcome::NoValue) return {ZVFieldRead::Outcome::NoValue, 0};
    return {};
}

// Saves the bar's state and puts it back on every way out.
class BarScope {
public:
    // Pushes and pops pair up by scope, so prompts may nest: a method that holds its own scope
    // gets its bar state back when the prompt it called returns.
    explicit BarScope(ZVMainFrameCore& frame) : frame_(frame) { frame_.PushState(); }
    ~BarScope() { frame_.PopState(); }
    BarScope(const BarScope&) = delete;
    BarScope& operator=(const BarScope&) = delete;

private:
    ZVMainFrameCore& frame_;
};

// Waits for an event a prompt answers to: 1-17, and with `mouse` also 20, 21 and 24. Anything
// else (0, 18, 19, codes no prompt expects) is not an answer and the wait goes on. A quit of the
// application ends the prompt as a close does.
Events Wait(ZVMainFrameCore& frame, bool mouse) {
    for (;;) {
        const Events e = frame.MessageLoop(mouse, false, false, 0, false);
        // Tested before the event is looked at, so whatever code came with the quit is dropped.
        if (frame.QuitRequested()) return EvClose;
        // The range test relies on the numeric order of the event codes: the menu buttons come
        // first, then accept and the other endings up to EvDeactivate.
        if (e >= EvMenu1 && e <= EvDeactivate) return e;
        // With `mouse` false these three are swallowed here, so the typed and menu prompts need no
        // handling for them.
        if (mouse && (e == EvMouseMove || e == EvMouseLeave || e == EvClick)) return e;
    }
}

// The prompt, its menu and the highlighted button, in the order every prompt sets them.
void ShowPrompt(ZVConvBarInterface& bar, const char* prompt, const char* menu, unsigned long mask,
                int highlight) {
    // Null texts become empty strings here, so callers may leave out the prompt or the menu.
    bar.SetPrompt(prompt ? prompt : "");
    bar.SetMenuText(menu ? menu : "", mask);
    bar.MenuHighlight(highlight);
}

// ---- recording

bool Records(const char* var) {
    // The name is written into the macro bare, after `$` or joined to x, y and z, with no
    // escaping. It therefore has to pass PlainMacroName first; otherwise the prompt works but
    // leaves no record.
    return ZVWinApp::IsRecording() && PlainMacroName(var);
}

// Chooses between the two recorded forms. While recording is paused a prompt is written as a GET
// command, which asks again on replay; otherwise the entered value is written as a fixed
// assignment.
bool InputMode() {
    return ZVWinApp::IsPaused();
}

std::string Quoted(const char* text) {
    // Escapes first and adds the outer quotes afterwards, so that these are not escaped
    // themselves. Null gives an empty pair of quotes.
    return "\"" + EscapeMacroString(text ? text : "") + "\"";
}

std::string Num(double v) {
    return zv::FormatShortest(v);
}

// The result is dropped on purpose of the flow: a failed macro write does not change what the
// prompt returns.
void Write(const std::string& text) {
    (void)ZVWinApp::MacroWrite(text);
}

// The comment with the prompt that goes before a literal assignment.
void WriteComment(const char* prompt) {
    (void)ZVWinApp::MacroWriteComment(prompt ? prompt : "");
}

// With prompt "Name", value "A" and var "s", the literal form is `$s = "A"` after the prompt's
// comment. The asking form is `GETSTR "Name", "A", $s` followed by the error guard. Strings need
// no CLEAR or declaration line here, unlike the numbers below.
void RecordText(const char* prompt, const std::string& value, const std::string& var) {
    if (InputMode()) {
        Write("GETSTR " + Quoted(prompt) + ", " + Quoted(value.c_str()) + ", $" + var + "\n\n" + kErrorGuard);
        return;
    }
    WriteComment(prompt);
    Write("$" + var + " = " + Quoted(value.c_str()) + "\n\n");
}

void RecordInt(const char* prompt, int value, const std::string& var) {
    // Clearing before declaring lets the same name be recorded more than once, whatever it held
    // before. For value 5 and var "n" the literal form reads CLEAR n, INT n, n = 5, each on its
    // own line.
    const std::string head = "CLEAR " + var + "\nINT " + var + "\n";
    if (InputMode()) {
        Write(head + "GETINT " + Quoted(prompt) + ", " + zv::FormatInt(value) + ", " + var + "\n\n" +
              kErrorGuard);
        return;
    }
    WriteComment(prompt);
    Write(head + var + " = " + zv::FormatInt(value) + "\n\n");
}

void RecordDouble(const char* prompt, double value, const std::string& var) {
    // Same layout as RecordInt with the DOUBLE type; the value is written by Num, not with the
    // shorter digits of a message.
    const std::string head = "CLEAR " + var + "\nDOUBLE " + var + "\n";
    if (InputMode()) {
        Write(head + "GETDBL " + Quoted(prompt) + ", " + Num(value) + ", " + var + "\n\n" + kErrorGuard);
        return;
    }
    WriteComment(prompt);
    Write(head + var + " = " + Num(value) + "\n\n");
}

// One variable name stands for three: "p" gives "xp, yp, zp". The assignments in the recorders
// below build the same names by hand, so a change here has to be made there too.
std::string ThreeNames(const std::string& var) {
    return "x" + var + ", y" + var + ", z" + var;
}

// The literal form of a point or three values, after the prompt's comment.
void RecordThreeLiterals(const char* prompt, double x, double y, double z, const std::string& var) {
    WriteComment(prompt);
    Write("CLEAR " + ThreeNames(var) + "\nDOUBLE " + ThreeNames(var) + "\nx" + var + " = " + Num(x) + "\ny" +
          var + " = " + Num(y) + "\nz" + var + " = " + Num(z) + "\n\n");
}

// The asking form carries only the prompt, not the entered values. GET3DBL leaves its answer in
// @DBLDAT, and the guard stands before the three copies so that a failed read never reaches them.
void RecordThree(const char* prompt, double x, double y, double z, const std::string& var) {
    if (!InputMode()) {
        RecordThreeLiterals(prompt, x, y, z, var);
        return;
    }
    Write("CLEAR " + ThreeNames(var) + "\nDOUBLE " + ThreeNames(var) + "\nGET3DBL " + Quoted(prompt) +
          "\n\n" + kErrorGuard + "x" + var + " = @DBLDAT[0]\ny" + var + " = @DBLDAT[1]\nz" + var +
          " = @DBLDAT[2]\n\n");
}

// `result` is the event code the prompt returns, so the literal form stores the same number the
// caller sees. The asking form copies it from @key after the guard.
void RecordMenu(const char* prompt, const char* menu, int result, const std::string& var) {
    const std::string head = "CLEAR " + var + "\nINT " + var + "\n";
    if (InputMode()) {
        Write(head + "GETMENU " + Quoted(prompt) + ", " + Quoted(menu) + ", " + zv::FormatInt(result) +
              "\n\n" + kErrorGuard + var + " = @key\n\n");
        return;
    }
    WriteComment(prompt);
    Write(head + var + " = " + zv::FormatInt(result) + "\n\n");
}

void RecordCursor(const char* prompt, double x, double y, double z, const char* menu, int style, bool flag,
                  int place, double extra, const std::string& var) {
    // A literal point needs none of the cursor settings, so menu, style, flag, place and extra are
    // written only in the GETCUR form.
    if (!InputMode()) {
        RecordThreeLiterals(prompt, x, y, z, var);
        return;
    }
    Write("CLEAR " + ThreeNames(var) + "\nDOUBLE " + ThreeNames(var) + "\nGETCUR " + Quoted(prompt) + ", " +
          zv::FormatInt(style) + ", " + zv::FormatInt(flag ? 1 : 0) + ", " + ThreeNames(var) + ", " +
          zv::FormatInt(place) + ", " + Num(extra) + ", " + Quoted(menu) + ", " + zv::FormatInt(kClick) +
          "\n\n" + kErrorGuard);
}

// ---- the waits of the single and three-value forms (the caller saved the bar's state)

Events WaitText(ZVMainFrameCore& frame, std::string& value) {
    ZVConvBarInterface& bar = frame.ConvBar();
    bar.SetEditValue(value);
    bar.SetConvBarFocus(0);
    for (;;) {
        const Events e = Wait(frame, false);
        // Any other ending leaves before `value` is written, so the caller keeps its old text.
        if (e != EvAccept) return e;
        // An accept the bar does not hand over is not the end of the entry: the wait goes on with
        // the fields as they are.
        if (!bar.TakeAccept()) continue;
        value = bar.GetEditValue();
        return EvNone;
    }
}

// Bounds: with both, a value outside them is refused with the range message; with one, silently.
template <class T>
bool Outside(T v, const T* min, const T* max) {
    // The bounds themselves are allowed, and a null pointer means no limit on that side. With 1
    // and 10, both 1 and 10 pass while 0 and 11 are outside.
    return (min && v < *min) || (max && v > *max);
}

Events WaitInt(ZVMainFrameCore& frame, int& value, const int* min, const int* max) {
    ZVConvBarInterface& bar = frame.ConvBar();
    bar.SetEditValue(value);
    bar.SetConvBarFocus(0);
    for (;;) {
        const Events e = Wait(frame, false);
        if (e != EvAccept) return e;
        if (!bar.TakeAccept()) continue;
        // The entry is read into a copy, and `value` changes only once the bounds have passed.
        // With value 4 and bounds 1 to 10, typing 12 shows the message, puts 4 back in the field
        // and waits again.
        int v = value;
        bar.GetEditValue(v);
        if (Outside(v, min, max)) {
            // The message text needs both numbers, so it is shown only when both exist.
            if (min && max)
                ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kIntRangeText, {*min, *max});
            bar.SetEditValue(value);
            bar.SetConvBarFocus(0);
            continue;
        }
        value = v;
        return EvNone;
    }
}

Events WaitDouble(ZVMainFrameCore& frame, double& value, const double* min, const double* max) {
    ZVConvBarInterface& bar = frame.ConvBar();
    bar.SetEditValue(value);
    bar.SetConvBarFocus(0);
    for (;;) {
        const Events e = Wait(frame, false);
        if (e != EvAccept) return e;
        if (!bar.TakeAccept()) continue;
        double v = value;
        bar.GetEditValue(v);
        if (Outside(v, min, max)) {
            if (min && max)
                ZVWinApp::MessageBoxFormat(
                    ZVMB::OK | ZVMB::IconWarning, kDoubleRangeText,
                    {zv::FormatGeneral(*min, kRangeDigits), zv::FormatGeneral(*max, kRangeDigits)});
            // Puts the last valid value back and returns the focus, so that the next accept starts
            // from an entry the caller supplied.
            bar.SetEditValue(value);
            bar.SetConvBarFocus(0);
            continue;
        }
        value = v;
        return EvNone;
    }
}

// The labelled fields show the three defaults (the first in field 1, the others as the accept
// rule fills them); the accept that finds every shown field filled takes all three.
Events WaitThree(ZVMainFrameCore& frame, double& first, double& second, double& third) {
    ZVConvBarInterface& bar = frame.ConvBar();
    bar.SetEditValues(first, second, third);
    // The three labelled fields start at field 1; the single-value waits use field 0.
    bar.SetConvBarFocus(1);
    for (;;) {
        const Events e = Wait(frame, false);
        if (e != EvAccept) return e;
        if (!bar.TakeAccept()) continue;
        // Written straight to the caller's variables, with no bounds to check. Every other ending
        // returned earlier, so they still hold their defaults then.
        bar.GetEditValues(first, second, third);
        return EvNone;
    }
}

// Id 0 yields an empty label. Kinds 2 and 5 have no third id, so they pass the same empty third
// label that `twoD` gives for the other kinds.
std::string Label(unsigned id) {
    return id ? ZVWinApp::LoadString(id) : std::string();
}

// Keeps the rubber band of a cursor prompt for as long as the prompt waits.
class RubberbandScope {
public:
    // Without a document nothing starts and `started_` stays false, so Stop does nothing and the
    // prompt can still wait for its click.
    RubberbandScope(ZVPartDoc* doc, int style, const ZVCoord& anchor, int place) : doc_(doc) {
        if (!doc) return;
        const std::vector<ZVCoord> points{anchor};
        doc->StartRubberband(style, &points, place);
        started_ = true;
    }
    ~RubberbandScope() { Stop(); }
    RubberbandScope(const RubberbandScope&) = delete;
    RubberbandScope& operator=(const RubberbandScope&) = delete;
    // The document went away while the prompt waited: nothing is left to stop.
    ZVPartDoc* Doc() const { return doc_.Get(); }
    // May be called more than once: clearing `started_` keeps the destructor from stopping the
    // band again after the prompt has done so. The document is looked up anew because it may have
    // closed during the wait.
    void Stop() {
        if (started_ && doc_.Get()) doc_.Get()->StopRubberband();
        started_ = false;
    }

private:
    ZVPartDocPtr doc_;
    bool started_ = false;
};

}  // namespace

// Run at the start of each typed-value prompt, before the wait in which fields are read. Setting
// the same function again changes nothing; the menu, cursor and pause prompts read no field and
// skip it.
void ZVPrompts::InstallFieldReader() {
    ZVBasicConvBar::SetFieldReader(&ReadWithCalculator);
}

// ---- text

Events ZVPrompts::GetInput(std::string& value) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    // No frame means no bar to ask in, so the call returns at once and the caller's value stays as
    // it was.
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    return WaitText(*frame, value);
}

Events ZVPrompts::GetInput(const char* prompt, std::string& value, const char* var, unsigned long mask,
                           const char* menu, int highlight) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    ShowPrompt(frame->ConvBar(), prompt, menu, mask, highlight);
    const Events e = WaitText(*frame, value);
    // Only an accepted entry is recorded, and by now `value` holds the new text. A menu button or
    // a cancel writes nothing.
    if (e == EvNone && Records(var)) RecordText(prompt, value, var);
    return e;
}

// ---- integers

Events ZVPrompts::GetInput(int& value, const int* min, const int* max) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    return WaitInt(*frame, value, min, max);
}

Events ZVPrompts::GetInput(const char* prompt, int& value, const char* var, unsigned long mask,
                           const char* menu, int highlight, const int* min, const int* max) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    ShowPrompt(frame->ConvBar(), prompt, menu, mask, highlight);
    const Events e = WaitInt(*frame, value, min, max);
    // The bounds are not passed on, so neither recorded form holds them.
    if (e == EvNone && Records(var)) RecordInt(prompt, value, var);
    return e;
}

// ---- floating values

Events ZVPrompts::GetInput(double& value, const double* min, const double* max) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    return WaitDouble(*frame, value, min, max);
}

Events ZVPrompts::GetInput(const char* prompt, double& value, const char* var, unsigned long mask,
                           const char* menu, int highlight, const double* min, const double* max) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    ShowPrompt(frame->ConvBar(), prompt, menu, mask, highlight);
    const Events e = WaitDouble(*frame, value, min, max);
    if (e == EvNone && Records(var)) RecordDouble(prompt, value, var);
    return e;
}

// ---- points

Events ZVPrompts::GetInput(int kind, ZVCoord& point, bool twoD) {
    // The kind indexes the six rows of kCoordLabels, so the check has to come before the lookup. A
    // bad kind returns without touching the bar.
    if (kind < 0 || kind > 5) return EvNotActive;
    const unsigned* ids = kCoordLabels[kind];
    // The label strings are temporaries that last until this whole call returns, which keeps their
    // c_str pointers valid through the wait. Storing the pointers first and calling afterwards
    // would leave them dangling.
    return GetInput(Label(ids[0]).c_str(), Label(ids[1]).c_str(), twoD ? "" : Label(ids[2]).c_str(), point);
}

Events ZVPrompts::GetInput(const char* label1, const char* label2, const char* label3, ZVCoord& point) {
    // The three-value form needs plain doubles to write to, so the point is unpacked here and
    // rebuilt only after an accepted entry.
    double x = point.x(), y = point.y(), z = point.z();
    const Events e = GetInput(label1, label2, label3, x, y, z);
    if (e == EvNone) point = ZVCoord(x, y, z);
    return e;
}

Events ZVPrompts::GetInput(const char* prompt, int kind, ZVCoord& point, const char* var, unsigned long mask,
                           const char* menu, int highlight, bool twoD) {
    if (kind < 0 || kind > 5) return EvNotActive;
    const unsigned* ids = kCoordLabels[kind];
    return GetInput(prompt, Label(ids[0]).c_str(), Label(ids[1]).c_str(), twoD ? "" : Label(ids[2]).c_str(),
                    point, var, mask, menu, highlight);
}

Events ZVPrompts::GetInput(const char* prompt, const char* label1, const char* label2, const char* label3,
                           ZVCoord& point, const char* var, unsigned long mask, const char* menu,
                           int highlight) {
    double x = point.x(), y = point.y(), z = point.z();
    // A mask of 0 is replaced by the default, so a caller cannot ask for "no buttons" with it. The
    // forms that take three doubles pass their mask through unchanged.
    const Events e = GetInput(prompt, label1, label2, label3, x, y, z, var, mask ? mask : kPointMaskDefault,
                              menu, highlight);
    if (e == EvNone) point = ZVCoord(x, y, z);
    return e;
}

// ---- three values

Events ZVPrompts::GetInput(const char* label1, const char* label2, const char* label3, double& first,
                           double& second, double& third) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    // The labels go in before WaitThree fills the values, since the accept rule works on the
    // fields that are shown.
    frame->ConvBar().SetEditPrompts(label1 ? label1 : "", label2 ? label2 : "", label3 ? label3 : "");
    return WaitThree(*frame, first, second, third);
}

Events ZVPrompts::GetInput(const char* prompt, const char* label1, const char* label2, const char* label3,
                           double& first, double& second, double& third, const char* var, unsigned long mask,
                           const char* menu, int highlight) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    InstallFieldReader();
    BarScope scope(*frame);
    ZVConvBarInterface& bar = frame->ConvBar();
    // Set step by step instead of through ShowPrompt, because the field labels go in between the
    // prompt and the menu.
    bar.SetPrompt(prompt ? prompt : "");
    bar.SetEditPrompts(label1 ? label1 : "", label2 ? label2 : "", label3 ? label3 : "");
    bar.SetMenuText(menu ? menu : "", mask);
    bar.MenuHighlight(highlight);
    const Events e = WaitThree(*frame, first, second, third);
    if (e == EvNone && Records(var)) RecordThree(prompt, first, second, third, var);
    return e;
}

// ---- a menu choice

Events ZVPrompts::GetInput(const char* prompt, const char* menu, int& choice, const char* var,
                           unsigned long mask) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    BarScope scope(*frame);
    // A nonzero choice is a default, so the accept button is added to let the user take it. With 0
    // the accept bit depends on the caller's mask alone.
    if (choice != 0) mask |= kAccept;
    ShowPrompt(frame->ConvBar(), prompt, menu, mask, choice);
    const Events e = Wait(*frame, false);
    int result = e;
    if (e >= EvMenu1 && e <= EvMenu11) {
        // The picked entry becomes the next default if the setting allows it, which it does when
        // unset. A caller that passed 0 finds `choice` unchanged and has to use the returned code.
        if (choice != 0 && ZVWinApp::GetSetting("Misc", "MaintainMenuDefaults", 1) != 0) choice = e;
    } else if (e == EvAccept) {
        // Accepting the default returns the same code as pressing its button: with `choice` 3 the
        // result is 3, not EvAccept.
        result = choice;
    }
    // Unlike the value prompts, this records every ending, so a backup or close is written with
    // its event code as well.
    if (Records(var)) RecordMenu(prompt, menu, result, var);
    return static_cast<Events>(result);
}

// ---- a cursor position

Events ZVPrompts::GetInput(const char* prompt, double& x, double& y, double& z, const char* menu, int style,
                           bool flag, int place, double extra, int highlight, const char* var,
                           unsigned long mask) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    BarScope scope(*frame);
    ShowPrompt(frame->ConvBar(), prompt, menu, mask, highlight);
    // The placed-box styles carry their box's height in the extra value.
    const bool placedBox = style == 7 || style == 13 || style == 18;
    // The starting x, y and z anchor the band; for style 7 with extra 5, a start at (1, 2) gives
    // the anchor (1, 2, 5). Being declared after the bar scope, the band is destroyed first, so it
    // is gone before the bar's state returns.
    RubberbandScope band(GetActivePartDoc(), style, ZVCoord(x, y, placedBox ? extra : z), place);
    for (;;) {
        const Events e = Wait(*frame, true);
        if (e == EvMouseMove || e == EvMouseLeave) {
            ZVCoord at;
            ZVPartView* view = frame->GetLastWorldCoord(at);
            // Without a view (no cursor over one) there is nothing to draw the band in.
            if (ZVPartDoc* doc = band.Doc(); doc && view) doc->UpdateRubberband(view, at);
            continue;
        }
        // Stopped for every ending, before the click is read and recorded.
        band.Stop();
        // Endings other than a click leave x, y and z as the caller passed them, and nothing is
        // recorded.
        if (e != EvClick) return e;
        ZVCoord at;
        // The answer comes from the frame's pick position, whereas the moves above follow its last
        // coordinate.
        frame->GetLastWorldPick(at);
        x = at.x();
        y = at.y();
        z = at.z();
        if (Records(var)) RecordCursor(prompt, x, y, z, menu, style, flag, place, extra, var);
        return EvNone;
    }
}

// ---- go-ahead

Events ZVPrompts::Pause() {
    return Pause(ZVWinApp::LoadString(kPauseText).c_str());
}

Events ZVPrompts::Pause(unsigned id) {
    return Pause(ZVWinApp::LoadString(id).c_str());
}

Events ZVPrompts::Pause(const char* text) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    ZVConvBarInterface& bar = frame->ConvBar();
    // No bar scope is opened here, so the text and the two buttons stay on the bar after the
    // return, until something else sets them.
    bar.SetPrompt(text ? text : "");
    bar.SetMenuText("", kAccept | kBackup);
    // Written before the wait, so it is recorded however the pause ends. There is no literal form:
    // outside the asking mode a pause leaves nothing in the macro.
    if (ZVWinApp::IsRecording() && InputMode()) Write("PAUSE " + Quoted(text) + "\n\n");
    for (;;) {
        const Events e = Wait(*frame, false);
        if (e >= EvAccept) return e;  // menu buttons are not shown: a menu event is no answer
    }
}

void ZVPrompts::Prompt(unsigned id) {
    Prompt(ZVWinApp::LoadString(id).c_str());
}

// Shows a text without waiting for an answer. It saves no state, so the text stays; a null or
// empty text clears the whole bar first.
void ZVPrompts::Prompt(const char* text) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return;
    if (text == nullptr || *text == '\0') frame->ClearConvBar();
    frame->ConvBar().SetPrompt(text ? text : "");
}

// ZVSmartCur: the static part, the user's settings of section "Selection" and the tooltip. Each
// setter changes nothing when the value stays the same; otherwise it stores the value and, while
// the recorder is on, writes its SET line, so that a recording holds only real changes.
#include "select/ZVSmartCur.h"

#include "base/ZVNumText.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>

namespace {

// One process-wide Settings value is what the static getters read and the setters change; changes
// then go to ZVWinApp::PutSetting and, where the setting has a statement, to the macro. Init
// replaces the built-in defaults with stored values and records nothing. The snap switches share
// one bit mask, and a table ties each bit to its key, default and statement. The tooltip's look is
// a cached copy, taken from the registered control or from the user, which SetTooltip and
// SetTooltipFont keep in step with the control.
constexpr const char* kSection = "Selection";
constexpr double kDefaultRadius = 0.2;           // inches of screen
constexpr unsigned short kDefaultToggleKey = 9;  // Tab

struct Settings {
    bool entity = true;
    bool position = true;
    bool tooltip = true;
    // Counts only until Init, which rebuilds the mask from kSnapSettings; keep it equal to the
    // rows whose byDefault is true.
    int snaps = ZVSmartCur::kPoint | ZVSmartCur::kEnd | ZVSmartCur::kCenter | ZVSmartCur::kMid |
                ZVSmartCur::kQuadrant;
    double radius = kDefaultRadius;
    unsigned short toggleKey = kDefaultToggleKey;
    // Not owned: nothing here deletes it, so the caller must keep it alive until another pointer
    // or null is registered.
    ZVSmartCurTooltip* tip = nullptr;
    // The tooltip's look: the user's own when `customLook`, else the control's.
    bool customLook = false;
    ZVTooltipFont font;
    unsigned long background = 0;
    unsigned long text = 0;
};

Settings& Current() {
    static Settings settings;
    return settings;
}

// The control's own look (without a control, the look of tooltips).
void ControlLook(ZVTooltipFont& font, unsigned long& background, unsigned long& text) {
    // The fallback is written first so that the outputs are defined with no control. Callers pass
    // the cached fields to replace the cached look, or locals just to read the plain one.
    font = ZVTooltipFont{};
    background = 0x00E1FFFF;
    text = 0x00000000;
    if (Current().tip) Current().tip->DefaultLook(font, background, text);
}

// Without a control the look merely stays cached; SetTooltip sends a custom one on when a control
// is registered.
void ShowLook() {
    Settings& s = Current();
    if (s.tip) s.tip->SetLook(s.font, s.background, s.text);
}

// The seven snap kinds the user switches, with their keys and recorded statements.
struct SnapSetting {
    // Exactly one bit, since SwitchSnap finds the row by equality.
    int bit;
    const char* key;
    // Both the fallback when Init reads the key and the default handed to PutSetting, so the two
    // cannot drift apart.
    bool byDefault;
    const char* statement;
};
// kNearest has no row: it is neither loaded nor stored here.
constexpr SnapSetting kSnapSettings[] = {
    {ZVSmartCur::kPoint, "Point", true, "SET POSSNAP_PNT"},
    {ZVSmartCur::kEnd, "EndEnt", true, "SET POSSNAP_END"},
    {ZVSmartCur::kCenter, "Center", true, "SET POSSNAP_CTR"},
    {ZVSmartCur::kMid, "Midpoint", true, "SET POSSNAP_MID"},
    {ZVSmartCur::kQuadrant, "Quadrant", true, "SET POSSNAP_QUAD"},
    {ZVSmartCur::kX3d, "Intersect3D", false, "SET POSSNAP_X3D"},
    {ZVSmartCur::kX2d, "Intersect2D", false, "SET POSSNAP_X2D"},
};

// The statement must bring its own newline. A failed write is ignored, so the setting still takes
// effect.
void Record(const std::string& statement) {
    if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite(statement);
}

void RecordFlag(const char* statement, bool on) {
    Record(std::string(statement) + ", " + (on ? "1" : "0") + "\n");
}

// A switch of its own: stored under `key`, recorded as `statement` (none for null).
void Switch(bool& value, bool on, const char* key, const char* statement) {
    if (value == on) return;
    value = on;
    (void)ZVWinApp::PutSetting(kSection, key, on, true);
    if (statement) RecordFlag(statement, on);
}

void SwitchSnap(int bit, bool on) {
    Settings& s = Current();
    // The test against 0 turns the masked bit into a bool; kMid alone would give 8, which never
    // equals true.
    if (((s.snaps & bit) != 0) == on) return;
    // For example, a mask of 0x1F with kMid (0x08) switched off becomes 0x17.
    s.snaps = on ? (s.snaps | bit) : (s.snaps & ~bit);
    for (const SnapSetting& k : kSnapSettings) {
        if (k.bit != bit) continue;
        (void)ZVWinApp::PutSetting(kSection, k.key, on, k.byDefault);
        RecordFlag(k.statement, on);
    }
}

}  // namespace

void ZVSmartCur::Init() {
    Settings& s = Current();
    s.entity = ZVWinApp::GetSetting(kSection, "Entity", true);
    s.position = ZVWinApp::GetSetting(kSection, "Position", true);
    s.tooltip = ZVWinApp::GetSetting(kSection, "UseTooltip", true);
    // Starts empty so that a kind stored as off does not survive from the built-in set.
    s.snaps = 0;
    for (const SnapSetting& k : kSnapSettings)
        if (ZVWinApp::GetSetting(kSection, k.key, k.byDefault)) s.snaps |= k.bit;
    // A stored radius that is no usable size falls back to the default.
    const double radius = ZVWinApp::GetSetting(kSection, "SearchRadius", kDefaultRadius);
    // Zero is a valid radius. Negative, infinite and NaN values give 0.2, which matches the range
    // SetSelProx accepts.
    s.radius = std::isfinite(radius) && radius >= 0.0 ? radius : kDefaultRadius;
    const int key = ZVWinApp::GetSetting(kSection, "ToggleKey", static_cast<int>(kDefaultToggleKey));
    // The range is checked on the int before narrowing; a stored 65601 would otherwise be cut to
    // 65 and pass as a key.
    s.toggleKey = key > 0 && key <= 0xFFFF ? static_cast<unsigned short>(key) : kDefaultToggleKey;
    // Must come before the custom values are read: the control's colours serve as their fallbacks
    // below.
    ControlLook(s.font, s.background, s.text);
    s.customLook = ZVWinApp::GetSetting(kSection, "CustomTooltip", false);
    if (s.customLook) {
        s.font.face = ZVWinApp::GetSetting(kSection, "Font", std::string());
        s.font.height = ZVWinApp::GetSetting(kSection, "Height", 0);
        s.font.weight = ZVWinApp::GetSetting(kSection, "Weight", 0);
        s.font.italic = ZVWinApp::GetSetting(kSection, "Italic", 0) != 0;
        // Only the low 24 bits are colour, so a stored -1 is read as 0xFFFFFF.
        s.background = static_cast<unsigned long>(ZVWinApp::GetSetting(kSection, "BackgroundColor",
                                                                       static_cast<int>(s.background))) &
                       0xFFFFFFu;
        s.text = static_cast<unsigned long>(
                     ZVWinApp::GetSetting(kSection, "TextColor", static_cast<int>(s.text))) &
                 0xFFFFFFu;
        ShowLook();
    }
}

void ZVSmartCur::SetTooltip(ZVSmartCurTooltip* tooltip) {
    Settings& s = Current();
    // Stored before either branch, because ShowLook and ControlLook both reach the control through
    // this pointer. A custom look is pushed to the new control; otherwise the new control's own
    // look is pulled into the cache.
    s.tip = tooltip;
    if (s.customLook)
        ShowLook();
    else
        ControlLook(s.font, s.background, s.text);
}
ZVSmartCurTooltip* ZVSmartCur::Tooltip() {
    return Current().tip;
}

// The null statement means this switch is stored but leaves no line in a recording.
void ZVSmartCur::EnableEnt(bool on) {
    Switch(Current().entity, on, "Entity", nullptr);
}
bool ZVSmartCur::IsEntEnabled() {
    return Current().entity;
}
void ZVSmartCur::EnablePos(bool on) {
    Switch(Current().position, on, "Position", "SET POSSNAP");
}
bool ZVSmartCur::IsPosEnabled() {
    return Current().position;
}
void ZVSmartCur::EnablePnt(bool on) {
    SwitchSnap(kPoint, on);
}
bool ZVSmartCur::IsPntEnabled() {
    return (Current().snaps & kPoint) != 0;
}
void ZVSmartCur::EnableEnd(bool on) {
    SwitchSnap(kEnd, on);
}
bool ZVSmartCur::IsEndEnabled() {
    return (Current().snaps & kEnd) != 0;
}
void ZVSmartCur::EnableCtr(bool on) {
    SwitchSnap(kCenter, on);
}
bool ZVSmartCur::IsCtrEnabled() {
    return (Current().snaps & kCenter) != 0;
}
void ZVSmartCur::EnableMid(bool on) {
    SwitchSnap(kMid, on);
}
bool ZVSmartCur::IsMidEnabled() {
    return (Current().snaps & kMid) != 0;
}
void ZVSmartCur::EnableQuad(bool on) {
    SwitchSnap(kQuadrant, on);
}
bool ZVSmartCur::IsQuadEnabled() {
    return (Current().snaps & kQuadrant) != 0;
}
void ZVSmartCur::EnableX3d(bool on) {
    SwitchSnap(kX3d, on);
}
bool ZVSmartCur::IsX3dEnabled() {
    return (Current().snaps & kX3d) != 0;
}
void ZVSmartCur::EnableX2d(bool on) {
    SwitchSnap(kX2d, on);
}
bool ZVSmartCur::IsX2dEnabled() {
    return (Current().snaps & kX2d) != 0;
}
void ZVSmartCur::EnableTooltip(bool on) {
    Settings& s = Current();
    // Switch makes the same test, but it is needed here too so that a repeated call does not reach
    // Hide.
    if (s.tooltip == on) return;
    if (!on && s.tip) s.tip->Hide();
    Switch(s.tooltip, on, "UseTooltip", "SET POSSNAP_TT");
}
bool ZVSmartCur::IsTooltipEnabled() {
    return Current().tooltip;
}

void ZVSmartCur::SetSnap(int snaps) {
    // kAllSnaps leaves out kNearest, so 0x88 is kept as 0x08.
    Current().snaps = snaps & kAllSnaps;
}
int ZVSmartCur::GetSnap() {
    return Current().snaps;
}

void ZVSmartCur::SetSelProx(double inches) {
    Settings& s = Current();
    // The negated comparison also rejects NaN, which a plain test for less than zero would let
    // through.
    if (!(inches >= 0.0) || !std::isfinite(inches) || inches == s.radius) return;
    s.radius = inches;
    (void)ZVWinApp::PutSetting(kSection, "SearchRadius", inches, kDefaultRadius);
    Record("SET POSSNAP_SIZE, " + zv::FormatShortest(inches) + "\n");
}
double ZVSmartCur::GetSelProx() {
    return Current().radius;
}

void ZVSmartCur::SetToggleKey(unsigned short key) {
    Settings& s = Current();
    if (key == s.toggleKey) return;
    s.toggleKey = key;
    (void)ZVWinApp::PutSetting(kSection, "ToggleKey", static_cast<int>(key),
                               static_cast<int>(kDefaultToggleKey));
    // to_string writes the key as a decimal number, so Tab is recorded as 9.
    Record("SET SELTOGGLE, " + std::to_string(key) + "\n");
}
unsigned short ZVSmartCur::GetToggleKey() {
    return Current().toggleKey;
}

void ZVSmartCur::SetTooltipFont(bool custom, const ZVTooltipFont* font, const unsigned long* background,
                                const unsigned long* text) {
    Settings& s = Current();
    if (custom) {
        // A null argument leaves that part of the cached look as it is.
        if (font) s.font = *font;
        if (background) s.background = *background & 0xFFFFFFu;
        if (text) s.text = *text & 0xFFFFFFu;
    } else {
        ControlLook(s.font, s.background, s.text);
    }
    s.customLook = custom;
    // Runs for both cases: on the way back to the plain look the control has to be told as well.
    ShowLook();
    (void)ZVWinApp::PutSetting(kSection, "CustomTooltip", custom, false);
    // The stored font and colours are left alone; Init does not read them while CustomTooltip is
    // false.
    if (!custom) return;
    if (font) {
        (void)ZVWinApp::PutSetting(kSection, "Font", s.font.face, std::string());
        (void)ZVWinApp::PutSetting(kSection, "Height", s.font.height, 0);
        (void)ZVWinApp::PutSetting(kSection, "Weight", s.font.weight, 0);
        (void)ZVWinApp::PutSetting(kSection, "Italic", s.font.italic ? 1 : 0, 0);
    }
    // The cache now holds the user's colours, so the control's are fetched into locals to serve as
    // the defaults for PutSetting.
    ZVTooltipFont plainFont;
    unsigned long plainBackground = 0, plainText = 0;
    ControlLook(plainFont, plainBackground, plainText);
    if (background)
        (void)ZVWinApp::PutSetting(kSection, "BackgroundColor", static_cast<int>(s.background),
                                   static_cast<int>(plainBackground));
    if (text)
        (void)ZVWinApp::PutSetting(kSection, "TextColor", static_cast<int>(s.text),
                                   static_cast<int>(plainText));
}

bool ZVSmartCur::GetTooltipFont(ZVTooltipFont* font, unsigned long* background, unsigned long* text) {
    const Settings& s = Current();
    if (font) *font = s.font;
    if (background) *background = s.background;
    if (text) *text = s.text;
    return s.customLook;
}

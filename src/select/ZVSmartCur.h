#pragma once
// The smart cursor. While a command waits for a position or an entity it looks under the mouse at
// every move: asking for a position it finds the snap points of the curves near the cursor (a point
// entity, an end, a centre, a midpoint, a quadrant, the 3D or apparent intersection of two curves,
// or with Shift the nearest point on a curve), takes the one nearest the cursor within the search
// radius, marks it and names it in a tooltip; asking for entities it highlights what a click would
// take. The toggle key steps through the alternatives.
//
// The static part holds the user's settings (section "Selection") and the tooltip; an instance
// lives for one prompt and leaves nothing on the screen when it goes. It holds the entities it
// found by handle, so one deleted between a mouse move and the click is never taken.
//
// Implemented in ZVSmartCurSettings.cpp (the static part), ZVSmartCur.cpp (evaluation, choice,
// toggle, display, locations) and ZVSmartCurSnaps.cpp (the pick and the snap points).
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"

#include <string>

class ZVDrawInst;
class ZVEntity;
class ZVLocation;
class ZVPartDoc;
class ZVPartView;

// The tooltip's font: a face name, a height and weight (0: the control's own) and italic.
struct ZVTooltipFont {
    std::string face;
    int height = 0;
    int weight = 0;
    bool italic = false;
    bool operator==(const ZVTooltipFont&) const = default;
};

// Where the tooltip is shown: the window registers one; without it the text is only kept.
// Colours are 0x00BBGGRR.
class ZVSmartCurTooltip {
public:
    virtual ~ZVSmartCurTooltip() = default;
    // Shows `text` near the pixel position (x, y) of `view`'s window.
    virtual void Show(ZVPartView* view, int x, int y, const std::string& text) = 0;
    virtual void Hide() = 0;
    // The control's own look, and the look it shows from now on.
    virtual void DefaultLook(ZVTooltipFont& font, unsigned long& background, unsigned long& text) const {
        font = ZVTooltipFont{};
        background = 0x00E1FFFF;  // the pale yellow of tooltips
        text = 0x00000000;
    }
    virtual void SetLook(const ZVTooltipFont& font, unsigned long background, unsigned long text) {
        (void)font;
        (void)background;
        (void)text;
    }
};

class ZVSmartCur {
public:
    // Snap bits of the caller's and the user's snap sets.
    static constexpr int kPoint = 0x01, kEnd = 0x02, kCenter = 0x04, kMid = 0x08, kQuadrant = 0x10,
                         kX3d = 0x20, kX2d = 0x40, kNearest = 0x80, kAllSnaps = 0x7F;
    enum Mode { Position = 0, OneEntity = 1, TwoEntities = 2 };

    // ---- static part: the settings of section "Selection". Each setter does nothing when the value
    // does not change; otherwise it stores the value and records its SET line while recording.
    static void Init();  // reads the settings
    static void SetTooltip(ZVSmartCurTooltip* tooltip);
    static ZVSmartCurTooltip* Tooltip();
    static void EnableEnt(bool on);
    static bool IsEntEnabled();
    static void EnablePos(bool on);
    static bool IsPosEnabled();
    static void EnablePnt(bool on);
    static bool IsPntEnabled();
    static void EnableEnd(bool on);
    static bool IsEndEnabled();
    static void EnableCtr(bool on);
    static bool IsCtrEnabled();
    static void EnableMid(bool on);
    static bool IsMidEnabled();
    static void EnableQuad(bool on);
    static bool IsQuadEnabled();
    static void EnableX3d(bool on);
    static bool IsX3dEnabled();
    static void EnableX2d(bool on);
    static bool IsX2dEnabled();
    static void EnableTooltip(bool on);
    static bool IsTooltipEnabled();
    static void SetSnap(int snaps);  // the whole snap set, neither stored nor recorded
    static int GetSnap();
    static void SetSelProx(double inches);  // negative values are ignored
    static double GetSelProx();
    static void SetToggleKey(unsigned short key);
    static unsigned short GetToggleKey();
    // The tooltip's look. Custom: the given font and colours (null: those shown now), stored under
    // "CustomTooltip", "Font", "Height", "Weight", "Italic", "BackgroundColor" and "TextColor";
    // otherwise the control's own look again. Get fills what is asked and answers whether the
    // look is the user's own.
    static void SetTooltipFont(bool custom, const ZVTooltipFont* font, const unsigned long* background,
                               const unsigned long* text);
    static bool GetTooltipFont(ZVTooltipFont* font, unsigned long* background, unsigned long* text);

    // ---- one prompt's smart cursor
    ZVSmartCur(int mode, int snaps);
    ~ZVSmartCur();  // Erase(true)
    ZVSmartCur(const ZVSmartCur&) = delete;
    ZVSmartCur& operator=(const ZVSmartCur&) = delete;

    // Finds the candidates under the main frame's cursor, chooses and shows.
    void Evaluate(unsigned long flags, zv_ptr_set<ZVEntity>* taken);
    void Toggle();
    bool GetSnapPoint(ZVCoord& point) const;
    // A new location for the current snap (the caller owns it), null when none fits. Seen through
    // a drawing view while the command works on the sheet, the snap point is a sheet point and
    // the location holds the model point it shows (GetSnapSheetView names that view).
    ZVLocation* MakeLocation();
    ZVDrawInst* GetSnapSheetView() const;
    bool GetEntity(int which, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, int* segment, double* parameter,
                   bool keepHighlight);
    void Erase(bool update);

    // For tests and the prompts: how many candidates, the current snap kind (0-7, -1 none) and the
    // tooltip text last shown.
    int CandidateCount() const;
    int CurrentKind() const;
    static const std::string& LastTooltipText();

    struct State;  // the instance's data (ZVSmartCurState.h)

private:
    void ChooseEntities();
    void ChooseSnap(int snaps);
    void Show();

    State* state_;
};

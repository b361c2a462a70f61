/*
 * Loads the display settings into the page's fields and, on Apply, validates them, stores them and
 * pushes them into the live globals and the graphics tree. The stored keys and the live values are
 * separate, so a new option that must act at once needs both a write and an assignment. The screen
 * size takes one of two paths at the end of Apply: a typed size is set on the drivers and stored,
 * the default removes both again.
 */
#include "app/frame/ZVDisplayOptions.h"

#include "base/ZVNumText.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
namespace K = ZVOptionKeys;
using D = ZVDisplayOptions;
constexpr const char* kSection = "Misc";
const K::Double keyWindow{kSection, "WindowSize", 10.0, D::kMinSize, D::kMaxSize};
const K::Double keyMarker{kSection, "MarkerSize", D::kDefaultMarkerSize, D::kMinSize, D::kMaxSize};
const K::Bool keyCustomCursor{kSection, "CustomCursor", false};
const K::Double keyCursor{kSection, "CursorSize", 0.5, D::kMinSize, D::kMaxSize};
const K::Int keyGraphics{kSection, "GraphicsType", 1, 0, 2};
const K::Bool keyRestrict{kSection, "RestrictDetailEntities", false};
const K::Bool keyWorldCorner{kSection, "WorldAxisAtCorner", true};
const K::Bool keyWorldModel{kSection, "WorldAxisInModel", false};
const K::Bool keyCPlaneCorner{kSection, "CPlaneAxisAtCorner", true};
const K::Bool keyCPlaneModel{kSection, "CPlaneAxisInModel", false};
const K::Bool keyPurge{kSection, "PurgeLevelsFromHOOPS", false};
const K::Int keyScreenOpt{kSection, "ScreenSizeOpt", 0, 0, 1};
const K::Double keyScreenWidth{kSection, "ScreenWidth", 20.0, 1e-8, 1e10};
const K::Double keyScreenHeight{kSection, "ScreenHeight", 20.0, 1e-8, 1e10};

// The finite test turns away NaN and infinities before the bounds are compared.
bool InRange(double v) {
    return std::isfinite(v) && v >= D::kMinSize && v <= D::kMaxSize;
}

// The physical size both drivers draw at; none: they take the screen's own.
void SetPhysicalSize(const std::string* physical) {
    // The same change is made to both driver segments, each opened by its own `segment` object for
    // one pass of the loop, so the options go to the driver just opened.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    for (const char* driver : {"/driver/msw", "/driver/opengl"}) {
        ZVOpenSegment segment(driver);
        if (physical)
            db.SetDriverOptions(*physical);
        else
            db.UnsetDriverOptions("physical size");
    }
}
}  // namespace

void ZVDisplayOptions::Load() {
    windowSize = K::Read(keyWindow);
    markerSize = K::Read(keyMarker);
    customCursor = K::Read(keyCustomCursor);
    cursorSize = K::Read(keyCursor);
    // A stored 0 asks for the system cursor's size: its width in pixels at the screen's inches per
    // pixel, to two significant digits.
    if (ZVWinApp::GetSetting(kSection, "CursorSize", 0.5) == 0.0) {
        char text[32];
        // For a cursor 32 pixels wide at 1/72 inch per pixel, 0.444 becomes "0.44" and is read
        // back as 0.44.
        std::snprintf(text, sizeof text, "%.2g", ZVWinApp::s_nSystemCursorWidth * ZVWinApp::s_dScreenSize);
        const double proposed = std::strtod(text, nullptr);
        // A proposal outside the permitted sizes, such as 0 when the cursor width is 0, is
        // dropped, and the value read through the key stays.
        if (InRange(proposed)) cursorSize = proposed;
    }
    graphicsType = K::Read(keyGraphics);
    restrictDetailEntities = K::Read(keyRestrict);
    worldAxisAtCorner = K::Read(keyWorldCorner);
    worldAxisInModel = K::Read(keyWorldModel);
    cplaneAxisAtCorner = K::Read(keyCPlaneCorner);
    cplaneAxisInModel = K::Read(keyCPlaneModel);
    purgeLevels = K::Read(keyPurge);
    screenSizeOpt = K::Read(keyScreenOpt);
    screenWidth = K::Read(keyScreenWidth);
    screenHeight = K::Read(keyScreenHeight);
}

bool ZVDisplayOptions::IsEnabled(int id) const {
    switch (id) {
        case kCursorSize:
        case kCursorSizeLabel:
            return customCursor;
        case kScreenWidth:
        case kScreenHeight:
            // The typed width and height count only with the second radio, option 1.
            return screenSizeOpt == 1;
        default:
            return true;
    }
}

bool ZVDisplayOptions::Apply() {
    // Nothing is written until every field has passed. The form !(x > 0) also refuses NaN, which x
    // <= 0 would let through.
    if (!InRange(windowSize) || !InRange(markerSize) || !InRange(cursorSize) || graphicsType < 0 ||
        graphicsType > 2 || screenSizeOpt < 0 || screenSizeOpt > 1 || !(screenWidth > 0) ||
        !(screenHeight > 0) || !std::isfinite(screenWidth) || !std::isfinite(screenHeight))
        return false;
    K::Write(keyWindow, windowSize);
    K::Write(keyMarker, markerSize);
    K::Write(keyCustomCursor, customCursor);
    K::Write(keyCursor, cursorSize);
    // The driver type is only stored; nothing further down applies it to the running program.
    K::Write(keyGraphics, graphicsType);
    K::Write(keyRestrict, restrictDetailEntities);
    K::Write(keyWorldCorner, worldAxisAtCorner);
    K::Write(keyWorldModel, worldAxisInModel);
    K::Write(keyCPlaneCorner, cplaneAxisAtCorner);
    K::Write(keyCPlaneModel, cplaneAxisInModel);
    K::Write(keyPurge, purgeLevels);
    K::Write(keyScreenOpt, screenSizeOpt);
    K::Write(keyScreenWidth, screenWidth);
    K::Write(keyScreenHeight, screenHeight);

    // The marker size in use is kept as 0 for the default, which gives the root exactly 1.
    const double inUse =
        ZVGraphicsStartup::s_dMarkerSize == 0.0 ? kDefaultMarkerSize : ZVGraphicsStartup::s_dMarkerSize;
    // The tolerance of 2^-51 absorbs rounding noise, so the graphics root is touched only for a
    // real change. With 0 in use and 0.03 on the page, both sides are 0.03 and the block is
    // skipped.
    if (std::fabs(markerSize - inUse) > std::ldexp(1.0, -51)) {
        // The default goes back to its 0 form, so the comparison above and MarkerSizeOf below both
        // see the same convention.
        ZVGraphicsStartup::s_dMarkerSize = markerSize == kDefaultMarkerSize ? 0.0 : markerSize;
        ZVOpenSegment root("/");
        ZVDisplayDB::Get().SetMarkerSize(
            static_cast<float>(ZVGraphicsStartup::MarkerSizeOf(ZVGraphicsStartup::s_dMarkerSize)));
    }

    ZVWinApp::s_dWindowSize = windowSize;
    ZVWinApp::s_bCustomCursor = customCursor;
    ZVWinApp::s_dCursorSize = cursorSize;
    ZVWinApp::s_bRestrictDetailEntities = restrictDetailEntities;
    ZVLevel::s_bPurgeFromHOOPS = purgeLevels;
    // The call is given none of the page's axis flags, which go only to the settings above, so
    // keep it after those writes.
    ZVGraphicsStartup::UpdateAxisDisplay(true, true, false);

    if (screenSizeOpt == 1) {
        const std::string physical = "physical size=(" + zv::FormatFixed(screenWidth, 6) + ", " +
                                     zv::FormatFixed(screenHeight, 6) + ")";
        SetPhysicalSize(&physical);
        K::WriteDerived(kSection, "ScreenSizeCM", physical);
        // Without a pixel count the inches per pixel cannot be worked out, and the division below
        // would be by zero; the value in use and its stored copy then stay.
        if (screenPixelsWide > 0) {
            // Centimetres to inches, then spread over the pixels: 50.8 cm is 20 inches, and over
            // 1920 pixels that is about 0.0104 inch per pixel. Load uses this value to propose a
            // cursor size.
            ZVWinApp::s_dScreenSize = screenWidth / 2.54 / screenPixelsWide;
            (void)ZVWinApp::PutSetting(kSection, "ScreenSize", ZVWinApp::s_dScreenSize, 1.0 / 72.0);
        }
    } else {
        (void)ZVWinApp::DeleteSetting(kSection, "ScreenSizeCM");
        // Null takes the option off both drivers, so a size typed earlier no longer holds in the
        // running program, just as its stored text is deleted.
        SetPhysicalSize(nullptr);
        (void)ZVWinApp::DeleteSetting(kSection, "ScreenSize");
    }
    return true;
}

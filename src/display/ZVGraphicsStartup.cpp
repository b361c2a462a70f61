/*
 * Brings the program's graphics database from empty to ready for drawing, and takes it down again.
 * InitHoops sets error routing first, then root attributes, the axis library, the orphan style and
 * the symbol libraries, moving one guard from segment to segment. Checks for existing content keep
 * the triad and its includes from being inserted twice. UpdateAxisDisplay needs the aliases of the
 * axis library, so it runs after they are built; it and Shutdown share the flag that AxisInModel
 * returns.
 */
#include "display/ZVGraphicsStartup.h"

#include "base/ZVNumText.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVDatumTargetSymbols.h"
#include "display/ZVDraftingSymbols.h"
#include "display/ZVPointTargetSymbols.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVPrintDriver.h"
#include "display/ZVDriverWindow.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVWeldSymbols.h"
#include "platform/graphics/ZVGUtility.h"
#include "services/ZVHost.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <vector>

// Holds the setting as stored; the root gets the scaled value from MarkerSizeOf instead.
double ZVGraphicsStartup::s_dMarkerSize = 0.0;

namespace {

// Where the library segments of the axis triads live, and the aliases that name them.
struct LibraryAlias {
    const char* alias;
    const char* path;
};
constexpr LibraryAlias kLibrary[] = {
    {"?Axes", "/include library/axes"},
    {"?WorldCorner", "/include library/world corner"},
    {"?WorldModel", "/include library/world model"},
    {"?CPlaneCorner", "/include library/cplane corner"},
    {"?CPlaneModel", "/include library/cplane model"},
};

// The first loop makes all five segments before the second includes "?Axes" in the four holders,
// so the include has a target.
void BuildAxisLibrary(ZVGraphicsDB& db)
{
    for (const LibraryAlias& a : kLibrary) {
        // The alias has to exist first, because the segment is created through it.
        db.DefineAlias(a.alias, a.path);
        db.CreateSegment(a.alias);
    }
    for (const char* holder : {"?WorldCorner", "?WorldModel", "?CPlaneCorner", "?CPlaneModel"}) {
        ZVOpenSegment seg(holder);
        // Without this test a second run would include the triad twice in the same holder.
        if (db.ShowContents(seg.Key(), "includes").empty()) db.IncludeSegment("?Axes");
    }
}

// One axis: the remembered visibility of the corner form and the in-model form.
void ShowCorner(ZVGraphicsDB& db, const char* alias, bool shown)
{
    ZVOpenSegment seg(alias);
    if (shown) db.UnsetVisibility();
    else db.SetVisibility("off");
}

// Hiding also locks visibility, so settings further down in the included triad cannot switch parts
// of it on again. Showing must therefore remove the lock as well as the visibility.
void ShowInModel(ZVGraphicsDB& db, const char* alias, bool shown)
{
    ZVOpenSegment seg(alias);
    if (shown) {
        db.UnsetVisibility();
        db.UnsetRenderingOptions("attribute lock");
    } else {
        db.SetVisibility("everything=off");
        db.SetRenderingOptions("attribute lock=visibility");
    }
}

}  // namespace

double ZVGraphicsStartup::MarkerSizeOf(double setting)
{
    if (std::fabs(setting) <= 4.440892e-16) return 1.0;
    return setting * 33.333333333333336;
}

// Red sits in the lowest byte. The default 0x8000FF gives red 255/255 = 1, green 0 and blue
// 128/255, about 0.501961.
std::string ZVGraphicsStartup::OrphanColorText(unsigned long colorRef)
{
    auto part = [&](int shift) { return zv::FormatFixed(((colorRef >> shift) & 0xFF) / 255.0, 6); };
    return "R=" + part(0) + " G=" + part(8) + " B=" + part(16);
}

void ZVGraphicsStartup::InitHoops()
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.DefineAlias("?Picture", "/driver/opengl/window0");
    // Routed before the attributes and segments are set up, so reports from those steps already
    // reach the host.
    ZVGraphicsErrorHandler::RouteToHost(db);
    ZVHost::SetDriverWindowMaker(&ZVDriverWindow::Make);
    // No default window may ever open: the picture alias goes again at once.
    if (db.FindSegment("?Picture") != kZVGNoKey) db.DeleteSegment("?Picture");
    // Comes after the delete, since the lookup and the delete both find the segment through this
    // alias.
    db.UndefineAlias("?Picture");

    // The attributes set while "/" is open are inherited by the whole tree unless a segment
    // overrides them.
    ZVOpenSegment root("/");
    db.SetRenderingOptions("nurbs curve = view independent, texture interpolation=(edges=off)");
    db.SetColorMap(std::vector<ZVGRgb>(kColorMapSize, ZVGRgb{0.0f, 0.0f, 0.0f}));
    db.SetColor("pink");
    db.SetHandedness("right");
    db.SetHeuristics("polygon handedness = left");
    ZVDrawCallbacks::Register(db);
    ZVPrintDriver::Register(db);

    const std::string screenSize = ZVWinApp::GetSetting("Misc", "ScreenSizeCM", "");
    // With no stored size, the driver options are left alone.
    if (!screenSize.empty()) {
        for (const char* driver : {"/driver/opengl", "/driver/msw"}) {
            ZVOpenSegment seg(driver);
            db.SetDriverOptions(screenSize);
        }
    }

    s_dMarkerSize = ZVWinApp::GetSetting("Misc", "MarkerSize", 0.0);
    db.SetMarkerSize(static_cast<float>(MarkerSizeOf(s_dMarkerSize)));
    db.SetMarkerSymbol("+");

    BuildAxisLibrary(db);

    // Closes "/" and opens the triad segment; attributes set from here on no longer reach the
    // root.
    root.Reopen("?Axes");
    if (db.ShowContents(root.Key(), "everything").empty()) {
        db.SetColor("grey");
        ZVGUtility::InsertBox(db, {-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.05f});
        // A relative name, so "X" becomes a child of the open "?Axes". Each Reopen closes one axis
        // first, which makes "Y" and "Z" its siblings rather than nested children.
        ZVOpenSegment axis("X");
        ZVGUtility::InsertArrow(db, 0.4f, 0.3f, 0.05f, 0.1f, "X", "red", 6, 0.0f);
        // The Y arrow is left unturned. By the right-hand rule, -90 about Z takes the Y direction
        // to +X, and 90 about X takes it to +Z.
        db.RotateObject(0, 0, -90);
        axis.Reopen("Y");
        ZVGUtility::InsertArrow(db, 0.4f, 0.3f, 0.05f, 0.1f, "Y", "green", 6, 0.0f);
        axis.Reopen("Z");
        ZVGUtility::InsertArrow(db, 0.4f, 0.3f, 0.05f, 0.1f, "Z", "blue", 6, 0.0f);
        db.RotateObject(90, 0, 0);
    }

    UpdateAxisDisplay(true, true, false);

    DefineOrphanStyle(static_cast<unsigned long>(ZVWinApp::GetSetting("Dimension", "OrphanColor", 0x8000FF)),
                      static_cast<unsigned long>(ZVWinApp::GetSetting("Dimension", "UnderlineColor", 255)),
                      ZVWinApp::GetSetting("Dimension", "UnderlineWeight", 5));
    // Moves the guard off "?Axes" before the symbol libraries are built; its destructor closes
    // this segment on return.
    root.Reopen("?Style Library/OrphanULine");

    db.CreateSegment("?Include Library/Solids");
    ZVDraftingSymbols::Build(db);
    ZVPointTargetSymbols::Build(db);
    ZVWeldSymbols::Build(db);
    ZVDatumTargetSymbols::Build(db);
}

void ZVGraphicsStartup::DefineOrphanStyle(unsigned long orphanColor, unsigned long underlineColor, int weight)
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.DefineColorName("orphan", OrphanColorText(orphanColor));
    ZVOpenSegment style("?Style Library/OrphanULine");
    // Same byte order as OrphanColorText: the default 255 is pure red.
    db.SetColorByValue("lines", (underlineColor & 0xFF) / 255.0f, ((underlineColor >> 8) & 0xFF) / 255.0f,
                       ((underlineColor >> 16) & 0xFF) / 255.0f);
    db.SetLineWeight(static_cast<float>(weight));
    // The lock keeps colours set below this segment from replacing the underline's own.
    db.SetRenderingOptions("attribute lock=color");
}

namespace {
// Written by UpdateAxisDisplay and cleared by Shutdown, so a new start does not inherit the old
// answer.
bool g_axisInModel = false;
}

void ZVGraphicsStartup::Shutdown()
{
    // No window may be made after this; the tree goes with everything in it.
    ZVHost::SetDriverWindowMaker(nullptr);
    // The view statics are reset while the database still stands; the tree is dropped after them.
    HBaseView::ResetStatics();
    ZVDisplayDB::Reset();
    g_axisInModel = false;
}

// An argument can only hide: a triad shows when both its argument and its setting are true. With
// nothing stored, the start-up call (true, true) shows the two corner triads and hides the two in
// the model, leaving the flag false.
void ZVGraphicsStartup::UpdateAxisDisplay(bool corner, bool inModel, bool /*update*/)
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const bool worldCorner = corner && ZVWinApp::GetSetting("Misc", "WorldAxisAtCorner", true);
    const bool worldModel = inModel && ZVWinApp::GetSetting("Misc", "WorldAxisInModel", false);
    const bool cplaneCorner = corner && ZVWinApp::GetSetting("Misc", "CPlaneAxisAtCorner", true);
    const bool cplaneModel = inModel && ZVWinApp::GetSetting("Misc", "CPlaneAxisInModel", false);
    ShowCorner(db, "?WorldCorner", worldCorner);
    ShowInModel(db, "?WorldModel", worldModel);
    ShowCorner(db, "?CPlaneCorner", cplaneCorner);
    ShowInModel(db, "?CPlaneModel", cplaneModel);
    g_axisInModel = worldModel || cplaneModel;
    // The host's draw settings get the same value, so both places agree after every call.
    ZVHost::Get().DrawSettings().axisInModel = g_axisInModel;
    // The views redraw on their next update; there is no window to update here.
}

bool ZVGraphicsStartup::AxisInModel()
{
    return g_axisInModel;
}

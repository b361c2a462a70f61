// SolidShapes: an example extension module that makes solids. Its named functions ask their values in
// the conversation bar (or an input script answers them) and enter the body in the active part as one
// undo step:
//   - "Box": a corner and the three sizes;
//   - "Cylinder": the centre of the base, the radius and the height (upright, along z).
// A macro calls them as <SolidShapes>Box and <SolidShapes>Cylinder. A bad size is refused with a message
// and asked again; escape ends the function without a solid.
//
// The build puts the module into the support folder's "ZVX" folder (build/bin/support/ZVX/SolidShapes.zvx).
// Like every module it links none of the program's libraries: it uses the symbols the program exports.
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLModuleHost.h"
#include "modeller/ZVModellerPrimitives.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "services/zvx.h"

#include <string>

namespace {

constexpr unsigned long kAcceptAndEscape = 0x1800 | ZVPrompts::kAccept;

ZVPartDoc* ActivePart() {
    ZVPartDoc* part = GetActivePartDoc();
    return part != nullptr ? part : ZVMLModuleHost::Target();
}

// Tells why a body was refused; the caller asks again.
void Refused(const ZVModellerOutcome& outcome) {
    (void)ZVWinApp::DoMessageBox(outcome.Message() + ". Enter the values again.",
                                 ZVMB::OK | ZVMB::IconWarning);
}

// Enters the body as a solid; 0, or 1 when the part refused it.
int Enter(ZVPartDoc& part, const ZVModellerShape& body) {
    return part.InsertBody(body) != nullptr ? 0 : 1;
}

int MakeBox() {
    ZVPartDoc* part = ActivePart();
    if (part == nullptr) return 1;
    ZVCoord corner(0, 0, 0);
    if (ZVPrompts::GetInput("Corner of the box", 0, corner, "ptBoxCorner", kAcceptAndEscape, nullptr, 0,
                            false) != EvNone)
        return 1;
    for (;;) {
        double dx = 10, dy = 10, dz = 10;
        if (ZVPrompts::GetInput("Size of the box", "Length", "Width", "Height", dx, dy, dz, "dBoxSize",
                                kAcceptAndEscape, nullptr, 0) != EvNone)
            return 1;
        auto box = ZVModellerPrimitives::Box(corner, dx, dy, dz);
        if (box.ok()) return Enter(*part, *box);
        Refused(box.outcome());
    }
}

int MakeCylinder() {
    ZVPartDoc* part = ActivePart();
    if (part == nullptr) return 1;
    ZVCoord base(0, 0, 0);
    if (ZVPrompts::GetInput("Centre of the cylinder's base", 0, base, "ptCylinderBase", kAcceptAndEscape,
                            nullptr, 0, false) != EvNone)
        return 1;
    for (;;) {
        double radius = 5, height = 10;
        if (ZVPrompts::GetInput("Radius of the cylinder", radius, "dCylinderRadius", kAcceptAndEscape,
                                nullptr, 0) != EvNone ||
            ZVPrompts::GetInput("Height of the cylinder", height, "dCylinderHeight", kAcceptAndEscape,
                                nullptr, 0) != EvNone)
            return 1;
        auto cylinder = ZVModellerPrimitives::Cylinder(base, ZVCoord(0, 0, 1), radius, height);
        if (cylinder.ok()) return Enter(*part, *cylinder);
        Refused(cylinder.outcome());
    }
}

ZVX_ENTRY(Box) {
    return MakeBox();
}
ZVX_ENTRY(Cylinder) {
    return MakeCylinder();
}

const ZVX_Description kBox = {"Box", 0, ZVX_KIND_RUN, "Box", "Makes a box from a corner and three sizes", 0};
const ZVX_Description kCylinder = {
    "Cylinder", 0, ZVX_KIND_RUN, "Cylinder", "Makes an upright cylinder from its base, radius and height", 0};
const ZVX_NamedFunction kBoxFn = {"Box", nullptr, nullptr, 0, &kBox, &Box};
const ZVX_NamedFunction kCylinderFn = {"Cylinder", nullptr, nullptr, 0, &kCylinder, &Cylinder};
const ZVX_NamedFunction* const kNamed[] = {&kBoxFn, &kCylinderFn};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_SolidShapes = {
    2,       kNamed, 0,       nullptr, 0,       nullptr, 0,       nullptr,      0, nullptr, 0,
    nullptr, 0,      nullptr, 0,       nullptr, nullptr, nullptr, "SolidShapes"};

ZVX_MODULE_EXPORTS("ZVXMODS_SolidShapes")

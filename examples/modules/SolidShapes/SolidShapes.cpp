// SolidShapes: an example extension module that makes solids. Its named functions ask their values in
// the conversation bar (or an input script answers them) and enter the body in the active part as one
// undo step:
//   - "Box": a corner and the three sizes;
//   - "Cylinder": the centre of the base, the radius and the height (upright, along z);
//   - "Extrude": closed profiles chosen in the general selection (an outline and the holes inside it,
//     all in one plane) and the vector to sweep them along; the curves go when the solids setting
//     "DeleteExtrudeOrigGeom" is 1 (in the same undo step as the solid).
// Once the module is loaded, its menu "Solid Shapes" (at the end of the Tools menu, and under View >
// Palettes) offers the three. A macro calls them as <SolidShapes>Box, <SolidShapes>Cylinder and
// <SolidShapes>Extrude. A bad size,
// profile or vector is refused with a message and asked again; escape ends the function without a solid.
//
// The build puts the module into the support folder's "ZVX" folder (build/bin/support/ZVX/SolidShapes.zvx).
// Like every module it links none of the program's libraries: it uses the symbols the program exports.
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "macro/ZVMLModuleHost.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVWinApp.h"
#include "services/zvx.h"

#include <string>
#include <vector>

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

// The modeller edges of the selected curves, and the curves themselves.
void EdgesOf(const zv_ptr_set<ZVEntity>& selected, std::vector<ZVModellerShape>& edges,
             std::vector<ZVEntity*>& curves) {
    for (auto it = selected.begin(); it.valid(); ++it) {
        ZVEntity* entity = zv_ptr_set<ZVEntity>::element(it);
        if (!entity) continue;
        const std::size_t before = edges.size();
        entity->MakeEdges(edges, nullptr);
        if (edges.size() > before) curves.push_back(entity);
    }
}

int MakeExtrusion() {
    ZVPartDoc* part = ActivePart();
    if (part == nullptr) return 1;
    bool askProfile = true;
    std::vector<ZVModellerShape> edges;
    std::vector<ZVEntity*> curves;
    ZVCoord vector(0, 0, 10);
    for (;;) {
        if (askProfile) {
            zv_ptr_set<ZVEntity> selected;
            if (part->GenSel("Select the closed profiles to extrude", selected) != EvNone) return 1;
            edges.clear(), curves.clear();
            EdgesOf(selected, edges, curves);
        }
        if (ZVPrompts::GetInput("Extrusion vector", "X", "Y", "Z", vector, "vExtrude", kAcceptAndEscape,
                                nullptr, 0) != EvNone)
            return 1;
        auto prism = ZVModellerPrimitives::Prism(edges, vector);
        if (!prism.ok()) {
            // A bad vector is asked again; a bad profile is chosen again.
            const int code = prism.outcome().ErrorNumber();
            askProfile = code != ZVModellerOutcome::kInPlane && code != ZVModellerOutcome::kDegenerate;
            Refused(prism.outcome());
            continue;
        }
        ZVSolid* solid = part->InsertBody(*prism, {}, false);
        if (solid == nullptr) return 1;
        if (ZVSolidsSettings::CfgVars().DeleteExtrudeOrigGeom == 1) {
            if (ZVDatabase* db = part->GetDatabase()) db->OnDeleteAny(curves);
            for (ZVEntity* curve : curves)
                if (!curve->is_ghost()) g_forget(curve);
        }
        part->NoteState(true);
        return 0;
    }
}

ZVX_ENTRY(Box) {
    return MakeBox();
}
ZVX_ENTRY(Cylinder) {
    return MakeCylinder();
}
ZVX_ENTRY(Extrude) {
    return MakeExtrusion();
}

const ZVX_Description kBox = {"Box", 0, ZVX_KIND_RUN, "Box", "Makes a box from a corner and three sizes", 0};
const ZVX_Description kCylinder = {
    "Cylinder", 0, ZVX_KIND_RUN, "Cylinder", "Makes an upright cylinder from its base, radius and height", 0};
const ZVX_Description kExtrude = {
    "Extrude", 0, ZVX_KIND_RUN, "Extrude", "Makes a solid by sweeping closed profiles along a vector", 0};
const ZVX_NamedFunction kBoxFn = {"Box", nullptr, nullptr, 0, &kBox, &Box};
const ZVX_NamedFunction kCylinderFn = {"Cylinder", nullptr, nullptr, 0, &kCylinder, &Cylinder};
const ZVX_NamedFunction kExtrudeFn = {"Extrude", nullptr, nullptr, 0, &kExtrude, &Extrude};
const ZVX_NamedFunction* const kNamed[] = {&kBoxFn, &kCylinderFn, &kExtrudeFn};

// The menu's commands: each runs its named function (its module's texts current).
const ZVX_Function kCommands[] = {
    {200, 0, nullptr, "<SolidShapes>Box", 0, "Box", 0, 0, 0, 0, 0, nullptr},
    {201, 0, nullptr, "<SolidShapes>Cylinder", 0, "Cylinder", 0, 0, 0, 0, 0, nullptr},
    {202, 0, nullptr, "<SolidShapes>Extrude", 0, "Extrude", 0, 0, 0, 0, 0, nullptr},
};
// A palette "Solid Shapes" and its pop-up menu with the same three entries.
const ZVX_PaletteItem kPaletteItems[] = {
    {&kCommands[0], nullptr, 0, "Box"}, {&kCommands[1], nullptr, 0, "Cylinder"}, {&kCommands[2], nullptr, 0, "Extrude"}};
const ZVX_PaletteGroup kPaletteGroups[] = {{"Solids", 0, 0, 0, 3, kPaletteItems}};
const ZVX_Palette kPalette = {"Solid Shapes", 0, 0, 0, 1, 1, kPaletteGroups};
const ZVX_Palette* const kPalettes[] = {&kPalette};
const ZVX_MenuEntry kMenuEntries[] = {{&kCommands[0], nullptr}, {&kCommands[1], nullptr}, {&kCommands[2], nullptr}};
const ZVX_MenuEntry* const kMenuList[] = {&kMenuEntries[0], &kMenuEntries[1], &kMenuEntries[2]};
const ZVX_Popup kPopup = {3, kMenuList};
const ZVX_Popup* const kPopups[] = {&kPopup};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_SolidShapes = {
    3,       kNamed, 0,       nullptr, 1,       kPalettes, 1,       kPopups,      0, nullptr, 0,
    nullptr, 0,      nullptr, 0,       nullptr, nullptr,   nullptr, "SolidShapes"};

ZVX_MODULE_EXPORTS("ZVXMODS_SolidShapes")

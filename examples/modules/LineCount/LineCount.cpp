// LineCount: an example extension module. It counts the lines of the active part and shows the
// count in a message box, from
//   - a command on its own toolbar "Line Count" and in its menu "Line Count" (with a palette);
//   - the classic side menu (its add-in page "Line Count", key 1);
//   - the named function "CountLines", which a macro calls as <LineCount>CountLines.
//
// Its texts are LineCount.catalog and its button picture 1.png, both beside the module.
// The build puts them into the support folder's "ZVX" folder (build/bin/support/ZVX/LineCount.zvx),
// where the program looks for modules by their base name, so a macro can call it right after the
// build:
//   build/bin/zolven-macro run examples/line-count.zml --save lines.zvd --picture lines.png
// In the program, the module can also be loaded from that folder with the load command.
//
// A module links none of the program's libraries: it is built against the symbols the program
// exports, so it uses the program's own part documents and message boxes.
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "macro/ZVMLModuleHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "services/zvx.h"

#include <string>

namespace {

// The active part: the main window's active part window, else the part a macro runs in (a program
// without a window has no main window).
ZVPartDoc* ActivePart() {
    ZVPartDoc* part = GetActivePartDoc();
    return part != nullptr ? part : ZVMLModuleHost::Target();
}

// Counts the active part's lines and shows the count; 0, or 1 without an active part.
int CountAndShow() {
    ZVPartDoc* part = ActivePart();
    if (part == nullptr || part->GetDatabase() == nullptr) {
        (void)ZVWinApp::DoMessageBox("There is no active part to count lines in.",
                                     ZVMB::OK | ZVMB::IconWarning);
        return 1;
    }
    // The live entities by ID, through the database itself (which every program that shows parts has).
    const ZVDatabase* database = part->GetDatabase();
    long lines = 0;
    for (const ZVEntity* entity = database->GetNextEntity(nullptr); entity != nullptr;
         entity = database->GetNextEntity(entity))
        if (entity->GetMaskType() == ZVMask_Line) ++lines;
    const std::string text = "The part has " + std::to_string(lines) + (lines == 1 ? " line." : " lines.");
    (void)ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconInformation);
    return 0;
}

ZVX_ENTRY(CountLines) {
    return CountAndShow();
}
ZVX_COMMAND(count_lines_command, argument) {
    (void)argument;
    return CountAndShow();
}

const ZVX_Description kCountLines = {
    "CountLines", 0, ZVX_KIND_RUN, "CountLines", "Counts the active part's lines and shows the count", 0};
const ZVX_NamedFunction kCountLinesFn = {"CountLines", nullptr, nullptr, 0, &kCountLines, &CountLines};
const ZVX_NamedFunction* const kNamed[] = {&kCountLinesFn};

// Its own toolbar with its one button, the command: seed 100, image 1, key 1 on the module's
// classic page. The palette and the menu list the same entry (by its address), so it keeps one id.
const ZVX_Function kToolbar[] = {
    {0, 0, nullptr, nullptr, 0, "Line Count", 0, 0, 0, ZVX_GROUP_BAR, 0, nullptr},
    {100, 0, &count_lines_command, nullptr, 0, "Count Lines", 0, 0, 1, 0, 0, "1"},
};
const ZVX_Function& kCommand = kToolbar[1];

// A palette "Line Count" with the command, and its menu with the same command.
const ZVX_PaletteItem kPaletteItems[] = {{&kCommand, nullptr, 0, "C"}};
const ZVX_PaletteGroup kPaletteGroups[] = {{"Lines", 0, 0, 0, 1, kPaletteItems}};
const ZVX_Palette kPalette = {"Line Count", 0, 0, 0, 1, 1, kPaletteGroups};
const ZVX_Palette* const kPalettes[] = {&kPalette};
const ZVX_MenuEntry kMenuEntry = {&kCommand, nullptr};
const ZVX_MenuEntry* const kMenuEntries[] = {&kMenuEntry};
const ZVX_Popup kPopup = {1, kMenuEntries};
const ZVX_Popup* const kPopups[] = {&kPopup};

// The classic side menu: the module's add-in page.
const ZVX_Classic kClassic[] = {{"0", "Line Count", 0}};

}  // namespace

// The module's descriptor, in the record's order: named functions, descriptions, palettes, pop-up
// menus, imports, exports, toolbar entries, classic entries (each a count and its list), then the
// help file, the texts and the product name.
extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_LineCount = {
    1, kNamed,   0, nullptr,  1,       kPalettes,           1,          kPopups, 0, nullptr, 0, nullptr,
    2, kToolbar, 1, kClassic, nullptr, "LineCount.catalog", "LineCount"};

ZVX_MODULE_EXPORTS("ZVXMODS_LineCount")

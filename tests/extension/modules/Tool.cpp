// A test module with one of every kind of entry: commands sharing a seed, a fixed id, toolbar groups
// with separators, a palette, a pop-up menu with a sub-menu, import and export entries, classic
// side-menu entries, and named functions (system, open, close, hidden, kinds 2 and 4, an event).
#include "services/zvx.h"

#include <cstring>
#include <stdexcept>

// What the module saw, read by the tests: system, open and close calls; the last command argument
// and the number of commands run; event calls and whether the event's list was current.
extern "C" {
// Slots 0, 1 and 2 count system, open and close calls, 3 holds the last argument, 4 counts
// commands, 5 counts event calls and 6 is 1 or 0 for the latest event. Nothing in this module sets
// the counts back. The C linkage keeps the symbol name plain.
__attribute__((visibility("default"))) int tool_state[8] = {0, 0, 0, 0, 0, 0, 0, 0};
}

namespace {

ZVX_ENTRY(tool_system) {
    // The comma operator counts the call first and then yields 0 as the result, whatever the count
    // has become.
    return ++tool_state[0], 0;
}
ZVX_ENTRY(tool_open) {
    return ++tool_state[1], 0;
}
ZVX_ENTRY(tool_close) {
    return ++tool_state[2], 0;
}
// The functions below return different values (42, 7, 2 and 4), so a result tells which of them
// ran.
ZVX_ENTRY(tool_run) {
    return 42;
}
ZVX_ENTRY(tool_secret) {
    return 7;
}
ZVX_ENTRY(tool_import) {
    return 2;
}
ZVX_ENTRY(tool_options) {
    return 4;
}
ZVX_ENTRY(tool_throw) {
    throw std::runtime_error("the tool broke");
}
ZVX_ENTRY(tool_part_loaded) {
    ++tool_state[5];
    const char* list = ZVXCurrentList();
    // The null test must come before strcmp, which may not be given a null pointer. The slot is
    // overwritten at each call, so it speaks only for the latest event, while slot 5 keeps adding
    // up.
    tool_state[6] =
        list != nullptr && std::strcmp(list, "ovl_part_loaded") == 0 && ZVXCurrentEvent() != nullptr;
    return 0;
}
// All commands that carry a function pointer share this one, so the argument tells them apart.
// Running "First" and then "Second" leaves 7 in slot 3 and raises slot 4 by 2.
ZVX_COMMAND(tool_command, argument) {
    tool_state[3] = argument;
    ++tool_state[4];
    return 0;
}

const ZVX_Description kRun = {"ToolRun", 0, ZVX_KIND_RUN, "ToolRun", "Runs the tool", 0};
const ZVX_Description kCalled = {"tool_import", 0, ZVX_KIND_CALLED, "tool_import", "Imports", 0};
const ZVX_Description kOptions = {"tool_options", 0, ZVX_KIND_OPTIONS, "tool_options", "Options", 0};

const ZVX_NamedFunction kSystem = {"tool_system", nullptr, nullptr, ZVX_SYSTEM, nullptr, &tool_system};
const ZVX_NamedFunction kOpen = {"tool_open", nullptr, nullptr, ZVX_OPEN, nullptr, &tool_open};
const ZVX_NamedFunction kClose = {"tool_close", nullptr, nullptr, ZVX_CLOSE, nullptr, &tool_close};
const ZVX_NamedFunction kToolRun = {"ToolRun", nullptr, nullptr, 0, &kRun, &tool_run};
const ZVX_NamedFunction kSecret = {"tool_secret", "open sesame", "ToolSecret", 0, nullptr, &tool_secret};
const ZVX_NamedFunction kImport = {"tool_import", nullptr, nullptr, 0, &kCalled, &tool_import};
const ZVX_NamedFunction kOptionsFn = {"tool_options", nullptr, nullptr, 0, &kOptions, &tool_options};
const ZVX_NamedFunction kThrow = {"ToolThrow", nullptr, nullptr, 0, nullptr, &tool_throw};
const ZVX_NamedFunction kLoaded = {"ovl_part_loaded", nullptr, nullptr, 0, nullptr, &tool_part_loaded};
// The descriptor at the end gives the length of this table as 9; an entry added or taken out here
// needs that number changed too.
const ZVX_NamedFunction* const kNamed[] = {&kSystem, &kOpen,      &kClose, &kToolRun, &kSecret,
                                           &kImport, &kOptionsFn, &kThrow, &kLoaded};

// seed, -, function, name, fixed id, text, text id, function text id, image, flags, argument, classic
const ZVX_Function kToolbar[] = {
    {5, 0, &tool_command, nullptr, 0, "First", 0, 1, 1, ZVX_IMMEDIATE, 3, "11"},
    {5, 0, &tool_command, nullptr, 0, "Second", 0, 2, 2, ZVX_IMMEDIATE | ZVX_WHILE_LOCKED, 7, "12"},
    {0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 0, ZVX_SEPARATOR, 0, nullptr},
    {0x8000 | 9, 0, &tool_command, nullptr, 0, "Wrapped", 0, 0, 3, 0, 9, nullptr},
    {0, 0, nullptr, nullptr, 0, "Tool Extra", 0, 0, 0, ZVX_GROUP_BAR, 0, nullptr},
    {0, 0, &tool_command, nullptr, 30000, "Fixed", 0, 0, 4, 0, 30000, nullptr},
    {0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 0, ZVX_SEPARATOR, 0, nullptr},
    {40, 0, nullptr, "<Tool>ToolRun", 0, "By name", 0, 0, 5, 0, 0, nullptr},
    {0, 0, nullptr, nullptr, 0, "Tool Group", 0, 0, 0, ZVX_GROUP_ONLY, 0, nullptr},
    {41, 0, &tool_command, nullptr, 0, "Grouped", 0, 0, 6, 0, 41, nullptr},
};

// The argument repeats the seed, 60, so slot 3 shows that this very command ran. The pop-up,
// import and export commands below do the same.
const ZVX_Function kPaletteCommand = {60, 0,  &tool_command, nullptr, 0, "Palette command", 0, 0, 7,
                                      0,  60, nullptr};
// The palette is built from the inside out, because each level holds the address of the one
// before: command, item, group, palette, list of palettes. The 1 before each pointer is the length
// of the table it points to.
const ZVX_PaletteItem kPaletteItems[] = {{&kPaletteCommand, nullptr, 0, "P"}};
const ZVX_PaletteGroup kPaletteGroups[] = {{"Group", 0, 0, 0, 1, kPaletteItems}};
const ZVX_Palette kPalette = {"Tool Palette", 0, 0, 0, 1, 1, kPaletteGroups};
const ZVX_Palette* const kPalettes[] = {&kPalette};

const ZVX_Function kPopupCommand = {70, 0, &tool_command, nullptr, 0, "Popup command", 0, 0, 8, 0, 70, "21"};
const ZVX_Function kSubCommand1 = {71, 0, &tool_command, nullptr, 0, "Sub one", 0, 0, 9, 0, 71, nullptr};
const ZVX_Function kSubCommand2 = {72, 0, &tool_command, nullptr, 0, "Sub two", 0, 0, 10, 0, 72, nullptr};
const ZVX_MenuEntry kSub1 = {&kSubCommand1, nullptr};
const ZVX_MenuEntry kSub2 = {&kSubCommand2, nullptr};
// The null pointer between the two commands takes up a place of its own, so kSubMenu counts 3
// entries for two commands.
const ZVX_MenuEntry* const kSubEntries[] = {&kSub1, nullptr, &kSub2};
const ZVX_Menu kSubMenu = {"More", 0, 0, 0, 3, kSubEntries};
const ZVX_MenuEntry kPopupEntry = {&kPopupCommand, nullptr};
// An entry fills one of its two pointers: kPopupEntry names a command, this one a sub-menu.
const ZVX_MenuEntry kSubMenuEntry = {nullptr, &kSubMenu};
const ZVX_MenuEntry* const kPopupEntries[] = {&kPopupEntry, &kSubMenuEntry};
const ZVX_Popup kPopup = {2, kPopupEntries};
const ZVX_Popup* const kPopups[] = {&kPopup};

const ZVX_Function kImports[] = {{80, 0, &tool_command, nullptr, 0, "Tool file", 0, 0, 11, 0, 80, "31"}};
// The text is null and the text id is 101, whereas the import entry above has a literal text and
// id 0, so both ways of naming an entry occur.
const ZVX_Function kExports[] = {{81, 0, &tool_command, nullptr, 0, nullptr, 101, 0, 12, 0, 81, "32"}};
const ZVX_Classic kClassic[] = {{"0", "Tool", 0}, {"1", "Draw|Edit", 0}, {"2", nullptr, 100}};

}  // namespace

// Each table is preceded by its length, written by hand. The toolbar's 10 includes the separator
// and group rows, not only the commands. A number larger than its table would send a reader past
// the end, and a smaller one would hide the last rows.
extern "C" __attribute__((visibility("default"))) const ZVX_module ZVXMODS_Tool = {
    9, kNamed,   0,  nullptr,  1, kPalettes, 1,           kPopups,        1,     kImports,
    1, kExports, 10, kToolbar, 3, kClassic,  "Tool.help", "Tool.catalog", "Tool"};

// Only the first name belongs to a descriptor defined in this module. The other two name nothing
// here, so reading the list has to cope with names that lead nowhere.
ZVX_MODULE_EXPORTS("ZVXMODS_Tool", "ZVXMODS_Missing", "NotADescriptor")

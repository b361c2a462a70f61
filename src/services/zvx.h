#ifndef ZOLVEN_ZVX_H
#define ZOLVEN_ZVX_H
/* The module kit: what an extension module (a shared library with the extension ".zvx") exports so
 * that the program can load it. Plain C records, fixed-width integers and native pointers. A module
 * exports one function, ZVXModuleExports, that names its descriptors; each descriptor is a ZVX_module
 * exported under a name beginning "ZVXMODS_". Module functions are extern "C" and return int; no
 * exception may leave them.
 *
 * Counts are 32-bit fields of which the low 16 bits are read as a signed count: zero or negative
 * means none. Text fields are zero-terminated UTF-8 or null; where a text may be null, a catalog text
 * id beside it is used instead (0: none). */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The version of these records. A module built against another version is refused. */
#define ZVX_ABI_VERSION 1

/* A function that is run by name: no argument. */
typedef int (*ZVX_NamedProc)(void);
/* A command entry's function: takes the entry's argument. */
typedef int (*ZVX_CommandProc)(int32_t argument);

/* Flags of a named function. */
#define ZVX_SYSTEM 0x0800u /* called once when the module loads */
#define ZVX_OPEN 0x4000u   /* called after the system functions, with the module's texts current */
#define ZVX_CLOSE 0x8000u  /* called when the module unloads */
#define ZVX_FIRST 0x1000u  /* joins the list of its name in front of the functions already there */

/* Kinds of a description. */
#define ZVX_KIND_RUN 1     /* run by name without arguments */
#define ZVX_KIND_CALLED 2  /* called with arguments by the program (a translator's entry) */
#define ZVX_KIND_OPTIONS 4 /* a translator's options function */

/* Flags of a command entry. */
#define ZVX_IMMEDIATE 0x01u    /* runs without cancelling a command that waits for input */
#define ZVX_GROUP_BAR 0x04u    /* toolbar lists: starts a group shown as its own toolbar */
#define ZVX_GROUP_ONLY 0x08u   /* toolbar lists: starts a group kept as a button group only */
#define ZVX_SEPARATOR 0x10u    /* toolbar and palette sub-menu lists: a separator */
#define ZVX_WHILE_LOCKED 0x20u /* may run while the part's database is locked */
#define ZVX_MENU_BREAK 0x40u   /* palette sub-menu lists: starts a new menu column */

typedef struct ZVX_Description {
    const char* name;
    int32_t reserved; /* 0 */
    int32_t kind;     /* ZVX_KIND_...; the low 16 bits are read */
    const char* name2;
    const char* help;
    uint32_t flags;
} ZVX_Description;

typedef struct ZVX_NamedFunction {
    const char* name;
    const char* unhideKey;   /* null: always shown; else hidden until given this key */
    const char* displayName; /* null: the name is shown (and registered) */
    uint32_t flags;          /* ZVX_SYSTEM, ZVX_OPEN, ZVX_CLOSE, ZVX_FIRST */
    const ZVX_Description* description;
    ZVX_NamedProc function;
} ZVX_NamedFunction;

/* One command entry: gets a command id from 1 to 32767 when the module loads. */
typedef struct ZVX_Function {
    uint16_t seed;   /* the wanted id (low 15 bits) when fixedId is 0 */
    uint16_t unused;
    ZVX_CommandProc function;    /* null: the named function `name` is called */
    const char* name;            /* "<module>name" or "name"; used when function is null */
    int32_t fixedId;             /* non-zero: this id, no clash test */
    const char* text;            /* menu or group text, null: textId */
    int32_t textId;              /* catalog id of the menu or group text */
    int32_t functionTextId;      /* catalog id of the command's name as the frame shows it */
    int32_t imageId;             /* button image id */
    uint32_t flags;              /* ZVX_IMMEDIATE, ZVX_WHILE_LOCKED, ZVX_SEPARATOR, ZVX_GROUP_... */
    int32_t argument;            /* passed to function; also the step a clashing seed moves by */
    const char* classicSuffix;   /* classic side-menu path below the module's prefix, or null */
} ZVX_Function;

/* An entry of a menu: a command, or (menu not null) a sub-menu. A null entry pointer in a list is a
 * separator. */
struct ZVX_Menu;
typedef struct ZVX_MenuEntry {
    const ZVX_Function* function;
    const struct ZVX_Menu* menu;
} ZVX_MenuEntry;

typedef struct ZVX_Menu {
    const char* title;
    int32_t titleId;
    int32_t reserved1;
    int32_t reserved2;
    int32_t count;
    const ZVX_MenuEntry* const* entries;
} ZVX_Menu;

typedef struct ZVX_Popup {
    int32_t count;
    const ZVX_MenuEntry* const* entries;
} ZVX_Popup;

/* A palette's sub-menu item: its entries are commands, those flagged ZVX_SEPARATOR or
 * ZVX_MENU_BREAK act as separators and column breaks. */
typedef struct ZVX_PaletteMenu {
    const char* title;
    int32_t titleId;
    int32_t stringId; /* help and status text */
    int32_t bitmapId; /* 0: none */
    int32_t count;
    const ZVX_Function* entries; /* contiguous */
} ZVX_PaletteMenu;

/* A palette item: a command of the module (function) or a sub-menu (menu). */
typedef struct ZVX_PaletteItem {
    const ZVX_Function* function;
    const ZVX_PaletteMenu* menu;
    int32_t separatorAfter; /* non-zero: a separator follows it in the palette's pop-up menu */
    const char* key;        /* joined to the palette's title as the command's text; may be null */
} ZVX_PaletteItem;

typedef struct ZVX_PaletteGroup {
    const char* title;
    int32_t titleId;
    int32_t stringId; /* help and push-button text */
    int32_t bitmapId; /* push-button bitmap, 0: none */
    int32_t count;    /* at most 16 items */
    const ZVX_PaletteItem* items; /* contiguous */
} ZVX_PaletteGroup;

typedef struct ZVX_Palette {
    const char* name;
    int32_t titleId;
    int32_t stringId;
    int32_t bitmapId; /* the palette button's bitmap, 0: none */
    int32_t popup;    /* non-zero: the palette gets a pop-up menu entry of its own */
    int32_t groupCount; /* at most 6 */
    const ZVX_PaletteGroup* groups; /* contiguous */
} ZVX_Palette;

/* A classic side-menu entry: a path of slot characters and its menu text. */
typedef struct ZVX_Classic {
    const char* path;
    const char* text; /* null: textId */
    int32_t textId;
} ZVX_Classic;

/* A module descriptor, exported under a name beginning "ZVXMODS_". */
typedef struct ZVX_module {
    int32_t namedCount;
    const ZVX_NamedFunction* const* named;
    int32_t descriptionCount; /* not read: each named function points to its own description */
    const ZVX_Description* const* descriptions;
    int32_t paletteCount;
    const ZVX_Palette* const* palettes;
    int32_t popupCount;
    const ZVX_Popup* const* popups;
    int32_t importCount;
    const ZVX_Function* imports; /* contiguous */
    int32_t exportCount;
    const ZVX_Function* exports; /* contiguous */
    int32_t toolbarCount;
    const ZVX_Function* toolbar; /* contiguous */
    int32_t classicCount;
    const ZVX_Classic* classic; /* contiguous */
    const char* helpFile;     /* a base name, or null */
    const char* resourceFile; /* the module's catalog file: a base name, or null */
    const char* product;      /* not read */
} ZVX_module;

/* Exported by every module: sets *abiVersion to ZVX_ABI_VERSION and returns the null-terminated list
 * of the names of its descriptor exports, in the module's order. */
typedef const char* const* (*ZVX_ModuleExportsProc)(int32_t* abiVersion);
#define ZVX_MODULE_EXPORTS_NAME "ZVXModuleExports"

/* Optional export: asked with 0 before the module loads and with 1 before it unloads; non-zero vetoes. */
typedef int (*ZVX_CanOpenCloseProc)(int closing);
#define ZVX_CAN_OPEN_CLOSE_NAME "ZVXCanOpenClose"

/* What the program offers its modules (resolved from the program itself when a module loads). */

/* Tells the program that a module function failed (the entry macros below call it when an exception
 * reaches them): a failing system or open function makes the module's load fail. */
void ZVXReportFailure(const char* function, const char* reason);

/* Named callback events. A module function whose name is a callback list's name ("ovl_part_loaded",
 * "rf_move", ...) joins that list when the module loads and is called, without arguments, for each
 * event of the list. While it runs these give the event: the list's name; the event's values (for
 * "ovl_" lists a `const ZVCallbackEvent*`, for "rf_" lists a `ZVRefOverlayValues*` that the function
 * may change, as the program's headers declare them); and the part of an "rf_" overlay. Outside such a
 * call all three are null. The function's result is not read. */
const char* ZVXCurrentList(void);
void* ZVXCurrentEvent(void);
void* ZVXCurrentDocument(void);

/* Result of a module function whose exception the entry macro caught. */
#define ZVX_FAILED (-0x7fffffff)

#ifdef __cplusplus
}

/* Entry macros for modules written in C++: no exception leaves the module. ZVX_ENTRY(name) { ... }
 * defines the extern "C" named function `name` (no argument), ZVX_COMMAND(name, arg) { ... } a
 * command function taking the entry's argument. An exception is reported with ZVXReportFailure and
 * the function returns ZVX_FAILED. */
#include <exception>
#define ZVX_GUARD_(name, call)                                                      \
    try {                                                                           \
        return call;                                                                \
    } catch (const std::exception& zvxError) {                                      \
        ZVXReportFailure(name, zvxError.what());                                    \
    } catch (...) {                                                                 \
        ZVXReportFailure(name, "an unknown exception");                             \
    }                                                                               \
    return ZVX_FAILED;
#define ZVX_ENTRY(name)                                                             \
    static int name##_zvxBody(void);                                                \
    extern "C" __attribute__((visibility("default"))) int name(void) { ZVX_GUARD_(#name, name##_zvxBody()) } \
    static int name##_zvxBody(void)
#define ZVX_COMMAND(name, arg)                                                      \
    static int name##_zvxBody(int32_t arg);                                         \
    extern "C" __attribute__((visibility("default"))) int name(int32_t arg) { ZVX_GUARD_(#name, name##_zvxBody(arg)) } \
    static int name##_zvxBody(int32_t arg)

/* The record layouts modules are built against: field order and sizes on LP64. */
#include <cstddef>
static_assert(sizeof(void*) == 8, "the module kit's records are laid out for 64-bit pointers");
static_assert(offsetof(ZVX_Description, name) == 0 && offsetof(ZVX_Description, reserved) == 8 &&
              offsetof(ZVX_Description, kind) == 12 && offsetof(ZVX_Description, name2) == 16 &&
              offsetof(ZVX_Description, help) == 24 && offsetof(ZVX_Description, flags) == 32 &&
              sizeof(ZVX_Description) == 40);
static_assert(offsetof(ZVX_NamedFunction, name) == 0 && offsetof(ZVX_NamedFunction, unhideKey) == 8 &&
              offsetof(ZVX_NamedFunction, displayName) == 16 && offsetof(ZVX_NamedFunction, flags) == 24 &&
              offsetof(ZVX_NamedFunction, description) == 32 && offsetof(ZVX_NamedFunction, function) == 40 &&
              sizeof(ZVX_NamedFunction) == 48);
static_assert(offsetof(ZVX_Function, seed) == 0 && offsetof(ZVX_Function, unused) == 2 &&
              offsetof(ZVX_Function, function) == 8 && offsetof(ZVX_Function, name) == 16 &&
              offsetof(ZVX_Function, fixedId) == 24 && offsetof(ZVX_Function, text) == 32 &&
              offsetof(ZVX_Function, textId) == 40 && offsetof(ZVX_Function, functionTextId) == 44 &&
              offsetof(ZVX_Function, imageId) == 48 && offsetof(ZVX_Function, flags) == 52 &&
              offsetof(ZVX_Function, argument) == 56 && offsetof(ZVX_Function, classicSuffix) == 64 &&
              sizeof(ZVX_Function) == 72);
static_assert(offsetof(ZVX_MenuEntry, function) == 0 && offsetof(ZVX_MenuEntry, menu) == 8 &&
              sizeof(ZVX_MenuEntry) == 16);
static_assert(offsetof(ZVX_Menu, title) == 0 && offsetof(ZVX_Menu, titleId) == 8 && offsetof(ZVX_Menu, count) == 20 &&
              offsetof(ZVX_Menu, entries) == 24 && sizeof(ZVX_Menu) == 32);
static_assert(offsetof(ZVX_Popup, count) == 0 && offsetof(ZVX_Popup, entries) == 8 && sizeof(ZVX_Popup) == 16);
static_assert(offsetof(ZVX_PaletteMenu, title) == 0 && offsetof(ZVX_PaletteMenu, titleId) == 8 &&
              offsetof(ZVX_PaletteMenu, stringId) == 12 && offsetof(ZVX_PaletteMenu, bitmapId) == 16 &&
              offsetof(ZVX_PaletteMenu, count) == 20 && offsetof(ZVX_PaletteMenu, entries) == 24 &&
              sizeof(ZVX_PaletteMenu) == 32);
static_assert(offsetof(ZVX_PaletteItem, function) == 0 && offsetof(ZVX_PaletteItem, menu) == 8 &&
              offsetof(ZVX_PaletteItem, separatorAfter) == 16 && offsetof(ZVX_PaletteItem, key) == 24 &&
              sizeof(ZVX_PaletteItem) == 32);
static_assert(offsetof(ZVX_PaletteGroup, title) == 0 && offsetof(ZVX_PaletteGroup, titleId) == 8 &&
              offsetof(ZVX_PaletteGroup, count) == 20 && offsetof(ZVX_PaletteGroup, items) == 24 &&
              sizeof(ZVX_PaletteGroup) == 32);
static_assert(offsetof(ZVX_Palette, name) == 0 && offsetof(ZVX_Palette, titleId) == 8 &&
              offsetof(ZVX_Palette, stringId) == 12 && offsetof(ZVX_Palette, bitmapId) == 16 &&
              offsetof(ZVX_Palette, popup) == 20 && offsetof(ZVX_Palette, groupCount) == 24 &&
              offsetof(ZVX_Palette, groups) == 32 && sizeof(ZVX_Palette) == 40);
static_assert(offsetof(ZVX_Classic, path) == 0 && offsetof(ZVX_Classic, text) == 8 &&
              offsetof(ZVX_Classic, textId) == 16 && sizeof(ZVX_Classic) == 24);
static_assert(offsetof(ZVX_module, namedCount) == 0 && offsetof(ZVX_module, named) == 8 &&
              offsetof(ZVX_module, descriptionCount) == 16 && offsetof(ZVX_module, descriptions) == 24 &&
              offsetof(ZVX_module, paletteCount) == 32 && offsetof(ZVX_module, palettes) == 40 &&
              offsetof(ZVX_module, popupCount) == 48 && offsetof(ZVX_module, popups) == 56 &&
              offsetof(ZVX_module, importCount) == 64 && offsetof(ZVX_module, imports) == 72 &&
              offsetof(ZVX_module, exportCount) == 80 && offsetof(ZVX_module, exports) == 88 &&
              offsetof(ZVX_module, toolbarCount) == 96 && offsetof(ZVX_module, toolbar) == 104 &&
              offsetof(ZVX_module, classicCount) == 112 && offsetof(ZVX_module, classic) == 120 &&
              offsetof(ZVX_module, helpFile) == 128 && offsetof(ZVX_module, resourceFile) == 136 &&
              offsetof(ZVX_module, product) == 144 && sizeof(ZVX_module) == 152);

/* A module's one required export, for C++ modules: ZVX_MODULE_EXPORTS("ZVXMODS_Tool", ...). */
#define ZVX_MODULE_EXPORTS(...)                                                                      \
    extern "C" __attribute__((visibility("default"))) const char* const* ZVXModuleExports(int32_t* abiVersion) \
    {                                                                                                \
        static const char* const names[] = {__VA_ARGS__, nullptr};                                   \
        *abiVersion = ZVX_ABI_VERSION;                                                               \
        return names;                                                                                \
    }
#endif
#endif

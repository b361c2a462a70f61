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

#ifdef __cplusplus
}
#endif
#endif

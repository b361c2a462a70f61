#pragma once
// What loading an extension module asks of the main window: its toolbars and button groups, the
// button images of its commands, its palettes and their entries in the menus, and its pop-up menus.
// The main frame implements it and installs it with Set; headless, the recording host of the tests
// keeps the calls, and without any host nothing is shown (the registries still work).
#include "services/zvx.h"

#include <memory>
#include <string>
#include <vector>

class ZVExtensionModule;

// A palette window made for a module (destroying it removes everything the palette created).
class ZVExtensionPalette {
public:
    virtual ~ZVExtensionPalette() = default;
    // Its control id, 32768 and up.
    virtual unsigned ControlId() const = 0;
};

// One item of a pop-up menu the module installs: a command (id and text), a separator, or a sub-menu.
struct ZVExtensionMenuItem {
    enum class Kind { Command, Separator, SubMenu };
    Kind kind = Kind::Command;
    unsigned id = 0;
    std::string text;
    std::vector<ZVExtensionMenuItem> items;  // of a sub-menu
};

class ZVExtensionHost {
public:
    virtual ~ZVExtensionHost() = default;

    // Toolbar manager: the button image `imageId` of the module becomes the picture of command `id`.
    virtual void AddFunctionButtonImage(unsigned id, const ZVExtensionModule& module, int imageId) = 0;
    // Removes every toolbar button and the image of command `id`.
    virtual void RemoveCommandButtons(unsigned id) = 0;
    // A floating toolbar of the module (0 separates buttons).
    virtual void CreateExtensionToolbar(const std::string& name, const std::vector<unsigned>& ids) = 0;
    // The main frame's button groups (for customizing): a new group and its position, and its ids.
    virtual int AddButtonGroup(const std::string& name, const std::vector<unsigned>& ids) = 0;
    virtual void UpdateButtonGroup(int group, const std::vector<unsigned>& ids) = 0;

    // A palette window for the module's palette record; null when it cannot be made.
    virtual std::unique_ptr<ZVExtensionPalette> CreatePalette(ZVExtensionModule& module, const ZVX_module& descriptor,
                                                              const ZVX_Palette& palette) = 0;
    // The palette's show/hide entry (command `id`) at `position` of the palettes sub-menu of the main
    // window's menu and of the part windows' menus; removed again by id.
    virtual void InsertPaletteMenuItem(int position, unsigned id, const std::string& title) = 0;
    virtual void RemovePaletteMenuItem(unsigned id) = 0;

    // A module's pop-up menu at `position` of the extension menus (the main window's and the part
    // windows'); removed again by position, the later ones moving up.
    virtual void InsertPopupMenu(int position, const std::string& title, const std::vector<ZVExtensionMenuItem>& items) = 0;
    virtual void RemovePopupMenu(int position) = 0;

    // The host in charge, null when none is installed. `host` (kept, not owned) must outlive its
    // installation; null removes it.
    static ZVExtensionHost* Get();
    static void Set(ZVExtensionHost* host);
};

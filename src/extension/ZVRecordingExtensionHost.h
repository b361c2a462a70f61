#pragma once
// A host without windows that keeps what loading modules installs: button images, toolbars, button
// groups, palettes, palette menu items and pop-up menus. Removing takes the entries out again, so
// after a module unloads the host holds what it held before. For headless programs and tests.
#include "extension/ZVExtensionHost.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class ZVRecordingExtensionHost : public ZVExtensionHost {
public:
    struct Bar {
        std::string name;
        std::vector<unsigned> ids;
        bool toolbar = false;  // a floating toolbar, else a button group
    };
    struct Popup {
        std::string title;
        std::vector<ZVExtensionMenuItem> items;
    };

    void AddFunctionButtonImage(unsigned id, const ZVExtensionModule& module, int imageId) override;
    void RemoveCommandButtons(unsigned id) override;
    void CreateExtensionToolbar(const std::string& name, const std::vector<unsigned>& ids) override;
    int AddButtonGroup(const std::string& name, const std::vector<unsigned>& ids) override;
    void UpdateButtonGroup(int group, const std::vector<unsigned>& ids) override;
    std::unique_ptr<ZVExtensionPalette> CreatePalette(ZVExtensionModule& module, const ZVX_module& descriptor,
                                                      const ZVX_Palette& palette) override;
    void InsertPaletteMenuItem(int position, unsigned id, const std::string& title) override;
    void RemovePaletteMenuItem(unsigned id) override;
    void InsertPopupMenu(int position, const std::string& title,
                         const std::vector<ZVExtensionMenuItem>& items) override;
    void RemovePopupMenu(int position) override;

    // Every command id that some button, toolbar, group or menu item still shows.
    std::set<unsigned> ShownIds() const;
    // A text that differs when anything installed differs (for before-and-after comparisons).
    std::string Summary() const;

    std::map<unsigned, int> images;  // command id to the module's image id
    std::vector<Bar> bars;           // toolbars and button groups, in order of creation
    std::set<unsigned> palettes;     // control ids of the palettes alive
    std::map<unsigned, std::pair<int, std::string>> paletteItems;  // id to position and title
    std::vector<Popup> popups;                                     // in menu order
    std::vector<unsigned> removed;                                 // ids whose buttons were removed, in order
};

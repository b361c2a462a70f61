#pragma once
// What the Startup page of Tools-Options edits, without its controls (section "Startup"): the
// language (a sub-folder of the named folder "Languages"), the keyboard map and workspace files
// (stored relative to the user-data folder when they lie in it), whether the workspace is saved,
// and the extension modules loaded at start-up. Nothing is recorded.
#include "app/frame/ZVPageModel.h"

#include <functional>
#include <string>
#include <vector>

class ZVShortcutTable;

class ZVStartupPageOptions : public ZVPageModel {
public:
    static constexpr int kLanguage = 1026, kKeymap = 1403, kWorkspace = 1404, kSaveWorkspace = 1894,
                         kAutoload = 1086;
    static constexpr const char* kDefaultKeymap = "./Default.kbd";
    static constexpr const char* kDefaultWorkspace = "./Default.wsp";

    void Load() override;
    // False, with nothing written, when an autoload entry is not the absolute path of an existing
    // file (the user is told which).
    bool Apply() override;

    // The keyboard map in use: where the page finds the window's shortcut table, and what makes the
    // window follow a change of it (its accelerators and menu texts). Without a table the map
    // buttons do nothing.
    static void SetShortcuts(std::function<ZVShortcutTable*()> table, std::function<void()> changed);
    // Makes the keymap file `path` the keyboard map in use at once, with the selection toggle key
    // bound to its command, and shows it as `keymap` (stored only when the page is applied). A file
    // that is missing, cannot be read or holds no key is reported and changes nothing: false.
    bool LoadKeymap(const std::string& path);
    // Writes the keyboard map in use to `path` at once and shows it as `keymap`; the map in use
    // keeps its own file. False, reported and with `keymap` unchanged, when it cannot be written.
    bool SaveKeymapAs(const std::string& path);

    // The language folders by name; `language` is the chosen one's index: 0 (the first) when none
    // is stored, -1 when the stored one is not among them (it is then kept as stored).
    std::vector<std::string> languages;
    int language = 0;
    std::string keymap, workspace;  // absolute
    bool saveWorkspace = false;
    std::vector<std::string> autoload;  // empty lines are left out
};

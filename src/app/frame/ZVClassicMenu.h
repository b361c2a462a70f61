#pragma once
// The classic side menu's tree: submenus of up to eleven captions reached by paths of slot
// characters ('1'-'9' slots 0-8, 'A' or 'a' slot 9, 'B' or 'b' slot 10), whose leaves run commands.
// Extension modules add their entries when they load and remove them by key when they unload; their
// menus hang below add-in pages that list the modules nine to a page. The tree is plain data with
// one current node and the stack of the nodes above it (one of each per program); the side-menu
// bar of the main window shows the current node and steps through the tree.
#include <memory>
#include <string>
#include <variant>
#include <vector>

// A command leaf: the module that added it (an opaque key) and the command it runs.
struct ZVMenuCommand {
    const void* key = nullptr;
    int commandId = 0;
};

// One level of the tree. It owns its submenus.
class ZVMenuNode {
public:
    static constexpr int kSlots = 11;
    // Empty, a submenu or a command.
    using Item = std::variant<std::monostate, std::unique_ptr<ZVMenuNode>, ZVMenuCommand>;

    // Null when the slot holds no submenu (also beyond the items).
    const ZVMenuNode* Submenu(int slot) const;
    ZVMenuNode* Submenu(int slot);
    const ZVMenuCommand* Command(int slot) const;
    bool IsEmpty(int slot) const;
    bool IsAddInPage() const { return addInBase >= 0; }

    // Each already prefixed with its slot's key label; at most 11.
    std::vector<std::string> captions;
    // By slot; may be shorter than 11 (the slots beyond are empty).
    std::vector<Item> items;
    // Escape stops climbing here (the root and each module's top node).
    bool stop = false;
    // -1 an ordinary node; an add-in page: the index of the first module it lists.
    int addInBase = -1;
};

namespace ZVClassicMenu {

// The slot of a path character, -1 for an invalid one.
int SlotOf(char c);
// The label in front of the captions of a slot: "1  " to "9  ", "11 ", "12 "; "" for other slots.
const char* KeyLabel(int slot);
// The top path of the module at index `index` of the add-in names: "91", then "B" for each full
// page before its own, then its digit on the page ("911" for the first, "91B1" for the tenth).
std::string AddInPath(std::size_t index);

// A submenu at `path` whose captions are the "|"-separated tokens of `menuText`; `stop` makes escape
// stop climbing there. 0 added; -1 the slot is taken; -2 no root or a missing node on the path;
// -3 an invalid character; -4 a null argument.
int AddClassicMenu(const char* path, int ignored, const char* menuText, bool stop);
// A command leaf with `key` (the module that adds it) at `path`; the same results.
int AddClassicFunction(const void* key, const char* path, int commandId);
// Removes every leaf of `key` and every submenu left without commands by it (an add-in page
// when no module is left on it); the buttons go back to the root.
void RemoveClassicFunctions(const void* key);
// Destroys the whole tree (the side-menu bar goes).
void Clear();

// ---- the nodes and the navigation
const ZVMenuNode* Root();
// The node the buttons show: the root when none was chosen (null without a root).
const ZVMenuNode* Current();
std::size_t StackDepth();
// The caption of `slot` at `node`; an add-in page shows the module names of `addIns` (base names
// of the modules with a side menu, an empty entry for a module gone) and, in slot 10, "12 "
// followed by `more` while modules beyond the page exist.
std::string Caption(const ZVMenuNode& node, int slot, const std::vector<std::string>& addIns,
                    const std::string& more);
// A slot of the current node was chosen: for a command its id is returned and the node stays; a
// submenu becomes the current node, the old one going on the stack, and 0 is returned. An empty
// slot changes nothing (0).
int Press(int slot);
// Back to the node above (nothing at the top).
void BackUp();
// Climbs until a node where escape stops, or to the top.
void Escape();

}  // namespace ZVClassicMenu

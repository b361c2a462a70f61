#pragma once
// The classic side menu's tree: submenus of up to eleven captions reached by paths of slot
// characters ('1'-'9' slots 0-8, 'A' or 'a' slot 9, 'B' or 'b' slot 10), whose leaves run commands.
// Extension modules add their entries when they load and remove them by key when they unload. The
// tree is plain data; the side-menu bar of the main window shows its current node.
#include <string>

namespace ZVClassicMenu {

// A submenu at `path` whose captions are the "|"-separated tokens of `menuText`; `stop` makes escape
// stop climbing there. 0 added; -1 the slot is taken; -2 no root or a missing node on the path;
// -3 an invalid character; -4 a null argument.
int AddClassicMenu(const char* path, int ignored, const char* menuText, bool stop);
// A command leaf with `key` (the module that adds it) at `path`; the same results.
int AddClassicFunction(const void* key, const char* path, int commandId);
// Removes every leaf of `key` and every submenu that becomes empty by it; back to the root.
void RemoveClassicFunctions(const void* key);

}  // namespace ZVClassicMenu

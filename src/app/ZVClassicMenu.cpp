#include "app/ZVClassicMenu.h"

// Placeholder bodies: the tree stays empty.

namespace ZVClassicMenu {

int AddClassicMenu(const char* path, int, const char* menuText, bool)
{
    return path && menuText ? -2 : -4;
}

int AddClassicFunction(const void*, const char* path, int)
{
    return path ? -2 : -4;
}

void RemoveClassicFunctions(const void*) {}

}  // namespace ZVClassicMenu

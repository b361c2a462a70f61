#pragma once
// One named folder of the application ("DesignFiles", "Macro", ...): where it is when the user has
// not moved it, which base folder a relative location starts from, and the folder last used in a
// file prompt during this run.
#include <string>

struct ZVRegisteredPath {
    enum Base { Support = 0, UserData = 1 };

    std::string name;           // key of the folder and its value name under "Paths"
    std::string defaultFolder;  // used when "Paths" has no value; may be relative to the base
    std::string displayText;    // shown in the options pages
    int base = UserData;
    std::string lastUsed;  // empty until a file prompt remembers one
};

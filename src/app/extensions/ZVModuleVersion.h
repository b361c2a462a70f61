#pragma once
// The version of one of the program's modules: four numbers and the text they came from. A module
// of ours tells its version through the exported function `zv_module_version` ("1.2.0.7").
#include <string>

class ZVSharedLibrary;

struct ZVModuleVersion {
    static constexpr const char* kEntryPoint = "zv_module_version";

    int major = 0, minor = 0, point = 0, build = 0;
    bool found = false;
    std::string text;

    // The text split at "," and "."; the first four pieces are the numbers, missing ones stay 0.
    static ZVModuleVersion FromText(const std::string& text);
    // Not found when the module does not tell.
    static ZVModuleVersion Of(const ZVSharedLibrary& module);
};

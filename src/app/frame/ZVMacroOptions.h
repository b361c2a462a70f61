#pragma once
// What the Macro page of Tools-Options edits, without its controls: the start-up macros (stored as
// "Macros"\"Startup", run in order when the program starts) and the main frame's root and immediate
// macro lists. Applying leaves out every empty line and hands the two menus' lists to the frame,
// which rebuilds their commands and stores them. Nothing is recorded.
#include "app/frame/ZVPageModel.h"

#include <string>
#include <vector>

class ZVMacroMenus;

class ZVMacroOptions : public ZVPageModel {
public:
    static constexpr int kStartupList = 1092, kRootList = 1094, kImmediateList = 1481;

    // `menus` may be null (no main frame): its lists are then read and written as stored.
    explicit ZVMacroOptions(ZVMacroMenus* menus) : menus_(menus) {}

    void Load() override;
    bool Apply() override;

    std::vector<std::string> startup, root, immediate;

private:
    ZVMacroMenus* menus_;
};

#pragma once
// The Macro page of Tools-Options: three macro-file lists (start-up, root and immediate macros),
// each with new, delete, move and browse buttons. OK stores them without empty lines
// (ZVMacroOptions).
#include "app/frame/ZVMacroOptions.h"
#include "dialog/options/ZVModelPage.h"

#include <functional>

class ZVListBoxFileEditor;

class ZVMacroPage : public ZVModelPage {
public:
    // `menus` may be null (no main frame).
    explicit ZVMacroPage(ZVMacroMenus* menus);
    // Adds the page to the options sheet at its tab; `menus` gives the main frame's macro menus
    // when a sheet is made. The registration number.
    static int Register(std::function<ZVMacroMenus*()> menus);

    ZVMacroOptions& Options() const { return static_cast<ZVMacroOptions&>(Model()); }
    ZVListBoxFileEditor* List(int id) const;

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;
};

#pragma once
// What a palette window asks of the extension module it belongs to: command ids for the module's
// command entries, the module's texts, and the text shown for a command. ZVX implements it; tests of
// the palettes use a double.
#include "services/zvx.h"

#include <string>

class ZVLanguageCatalog;

class ZVExtensionModule {
public:
    virtual ~ZVExtensionModule() = default;

    // Gives the entry a command id from 1 to 32767 and registers it; 0 when none is free.
    virtual unsigned AddFunction(const ZVX_Function* entry) = 0;
    // Releases the entry's id (and removes its toolbar buttons); 0 when the entry has none.
    virtual unsigned RemoveFunction(const ZVX_Function* entry) = 0;
    // Registers the text shown for a command id of the module (the frame's function-name pane).
    virtual void SetCommandText(unsigned id, const std::string& text) = 0;
    // The module's texts: its own catalog, else the program's language texts.
    virtual const ZVLanguageCatalog* GetResources() const = 0;
    // The module's base name.
    virtual const std::string& Name() const = 0;
};

#pragma once
// The extension layer's registries, shared by the loader (ZVX.cpp) and the named functions
// (ZVXNamedFunctions.cpp). Not for use outside src/extension.
#include "extension/ZVX.h"
#include "extension/ZVXFunction.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ZVXState {
    // Loaded modules by lower-case base name.
    std::map<std::string, ZVX*> modules;
    ZVX* builtin = nullptr;
    ZVX* current = nullptr;  // the module being constructed
    bool shuttingDown = false;
    std::string lastError;

    // Command ids.
    struct Command {
        const ZVX_Function* entry = nullptr;
        const ZVLanguageCatalog* resources = nullptr;
        std::string text;
        std::string helpFile;
    };
    std::unordered_map<unsigned, Command> commands;
    std::unordered_map<const ZVX_Function*, unsigned> commandIds;
    std::map<unsigned, std::string> importNames, exportNames;
    std::vector<unsigned> importIds, exportIds;
    std::vector<const ZVX_module*> popupMenus;
    std::vector<std::string> classicAddIns;

    // Named functions.
    std::map<std::string, std::unique_ptr<ZVXOverlayList>> lists;
    std::unordered_map<ZVX_NamedProc, ZVXOverlayList*> listByFunc;
    std::vector<std::string> execFuncs;  // case-insensitive order, no duplicates
    // Functions whose module went while callers still held their slots (freed at shut-down).
    std::vector<std::unique_ptr<ZVXFunction>> retired;
};

ZVXState& ZVXRegistries();

// Internal steps of the named functions used by the loader.
class ZVXNamedFunctions {
public:
    // Registers a descriptor row's function for `module`; callback-list names also join that list.
    static void Register(ZVX& module, const ZVX_NamedFunction& row);
    static void RemoveModuleFunctions(ZVX& module);
    // Frees every list and function (the end of shut-down).
    static void Clear();
    // Calls a module function, catching what it throws; false when it failed (LastError says why).
    static bool Call(ZVX_NamedProc function, const std::string& what, int* result = nullptr);
    static bool CallCommand(ZVX_CommandProc function, int32_t argument, const std::string& what);
    // Enters the list's first function in the names run by name, when it may be run so.
    static void AddExec(const ZVXOverlayList& list);
    // Turns a function into a placeholder: reporting (message 225) or doing nothing.
    static void MakePlaceholder(ZVXFunction& f, bool reporting);
};

// Makes a module's texts current for a scope; the texts current before come back (also on a throw).
class ZVXTextsScope {
public:
    explicit ZVXTextsScope(const ZVLanguageCatalog* texts);
    ~ZVXTextsScope();
    ZVXTextsScope(const ZVXTextsScope&) = delete;
    ZVXTextsScope& operator=(const ZVXTextsScope&) = delete;

private:
    const ZVLanguageCatalog* previous_;
};

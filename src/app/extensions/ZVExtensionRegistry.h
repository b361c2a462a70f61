#pragma once
// What the application's commands ask of the extension modules: the command entries of ids
// 1-32767, loading and closing modules, and the functions that can be run by name. The extension
// interface implements it and installs it with Set; until then the empty registry answers: no id
// is registered, no module loads and none is loaded, no function can be run.
#include "services/zvx.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ZVLanguageCatalog;

// One command entry of an extension module as its id reaches it.
struct ZVExtensionCommand {
    static constexpr unsigned kImmediate = 0x01;    // runs inside a waiting command, not cancelling it
    static constexpr unsigned kWhileLocked = 0x20;  // with kImmediate: runs while the database is locked
    unsigned flags = 0;
    // Calls the entry's function with its argument, its module's texts current (the registry
    // switches them); empty: the entry does nothing.
    std::function<void()> run;
    std::string helpFile;  // the module's help file, empty for none
    // The module's texts, current while the command runs (null: the language texts), and the
    // command's name as the frame shows it, recorded as its description.
    const ZVLanguageCatalog* texts = nullptr;
    std::string description;
};

// A translator's converter or options function as the batch translation finds it.
struct ZVTranslatorFunction {
    enum class Found { Yes, NoModule, NoFunction };
    Found found = Found::NoModule;
    // The function's slot: it stays valid for the whole run and reaches the function that serves
    // the name when it is called (cast back to the converter's type by the caller).
    ZVX_NamedProc* slot = nullptr;
    // The module's texts, current while its converter runs (null: those current already).
    const ZVLanguageCatalog* texts = nullptr;
};

class ZVExtensionRegistry {
public:
    virtual ~ZVExtensionRegistry() = default;

    // The entry of command `id`; false for an id no module registered.
    virtual bool GetFunction(unsigned id, ZVExtensionCommand& entry) const = 0;
    // Loads the module at `path`; false when it could not be loaded (nothing of it stays).
    virtual bool Load(const std::string& path) = 0;
    // The names of the loaded modules that may be closed (locked ones left out), in order.
    virtual std::vector<std::string> ModuleNames() const = 0;
    // Closes the named module (a locked or vetoed one stays).
    virtual void Close(const std::string& name) = 0;
    // The names of the functions the user may run by name, in their list order.
    virtual std::vector<std::string> ExecutableFunctions() const = 0;
    // Runs the function of that name; false when there is none that may be run.
    virtual bool ExecuteFunction(const std::string& name) = 0;
    // The import and export entries in installation order: command id and menu text.
    virtual std::vector<std::pair<unsigned, std::string>> ImportEntries() const { return {}; }
    virtual std::vector<std::pair<unsigned, std::string>> ExportEntries() const { return {}; }
    // Runs the function of a "<Module>name" reference (a macro statement); false with the reason
    // when the module cannot be found or loaded or has no such function.
    virtual bool RunModuleFunction(const std::string& reference, std::string& reason) {
        reason = "no extension module can be loaded: " + reference.substr(0, 80);
        return false;
    }
    // The function `name` of the translator module `module`, which is loaded by name (without a
    // reference of its own) when it is not yet; an empty module name looks in every module and the
    // program's own functions.
    virtual ZVTranslatorFunction FindTranslator(const std::string& module, const std::string& /*name*/) {
        ZVTranslatorFunction none;
        none.found = module.empty() ? ZVTranslatorFunction::Found::NoFunction : ZVTranslatorFunction::Found::NoModule;
        return none;
    }
    // Unloads every module (the program shuts down).
    virtual void Shutdown() {}

    // The registry in charge: the installed one, else the empty registry. `registry` (kept, not
    // owned; null puts the empty one back) must outlive its installation.
    static ZVExtensionRegistry& Get();
    static void Set(ZVExtensionRegistry* registry);
};

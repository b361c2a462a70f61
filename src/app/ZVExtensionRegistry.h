#pragma once
// What the application's commands ask of the extension modules: the command entries of ids
// 1-32767, loading and closing modules, and the functions that can be run by name. The extension
// interface implements it and installs it with Set; until then the empty registry answers: no id
// is registered, no module loads and none is loaded, no function can be run.
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One command entry of an extension module as its id reaches it.
struct ZVExtensionCommand {
    static constexpr unsigned kImmediate = 0x01;    // runs inside a waiting command, not cancelling it
    static constexpr unsigned kWhileLocked = 0x20;  // with kImmediate: runs while the database is locked
    unsigned flags = 0;
    // Calls the entry's function with its argument, its module's texts current (the registry
    // switches them); empty: the entry does nothing.
    std::function<void()> run;
    std::string helpFile;  // the module's help file, empty for none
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

    // The registry in charge: the installed one, else the empty registry. `registry` (kept, not
    // owned; null puts the empty one back) must outlive its installation.
    static ZVExtensionRegistry& Get();
    static void Set(ZVExtensionRegistry* registry);
};

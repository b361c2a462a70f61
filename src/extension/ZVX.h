#pragma once
// One loaded extension module, and the registries of all of them: the modules by name, the command
// entries by id (1-32767), the import and export entries, the classic side-menu add-ins and the
// named functions. The built-in module (constructed without a path) carries the program's own
// entries and functions.
#include "extension/ZVExtensionModule.h"
#include "services/zvx.h"

#include <map>
#include <string>
#include <vector>

class ZVLanguageCatalog;
class ZVXFunction;
struct ZVXOverlayList;

class ZVX : public ZVExtensionModule {
public:
    // The module of that path (a bare name is looked for in the "ZVX" folder, then the support
    // folder); a module already loaded is returned, its count raised when addRef is set. Null when it
    // cannot be loaded (nothing of it stays registered).
    static ZVX* Load(const std::string& path, bool addRef);
    // The loaded module of that base name (any case), or null.
    static ZVX* Handle(const std::string& path);
    // Calls Decrement of the named module when one is loaded.
    static void Close(const std::string& name);
    // Unloads every module (no veto asked) and then the built-in module.
    static void Shutdown();
    static bool IsShuttingDown();

    // The loaded modules' base names: FirstName, then NextName until it gives an empty string.
    // Locked modules are skipped unless `all` is set.
    static std::string FirstName();
    static std::string NextName(int& position, bool all);

    // The command entry of an id, its module's texts and help file; false (and nulls) for an unknown id.
    static bool GetFunction(unsigned id, const ZVX_Function*& entry, const ZVLanguageCatalog*& resources,
                            std::string& helpFile);
    // The function text of a command id (the frame's function-name pane); false for an unknown id.
    static bool GetString(unsigned id, std::string& text);

    // Import and export entries in installation order: their ids, and the menu texts by id.
    static std::vector<unsigned> GetImportFuncIDs();
    static std::vector<unsigned> GetExportFuncIDs();
    static std::vector<std::string> GetImportFuncNames();
    static std::vector<std::string> GetExportFuncNames();
    // Base names of the modules with a classic side menu (an emptied entry is an empty string).
    static std::vector<std::string> GetClassicAddIns();

    // Named functions. A slot is the address of a registered function's pointer: it stays valid for
    // the whole run and reaches whatever function serves the name at the time of the call.
    // "<Module>name" loads the module (base names from the registered folders only) and gives its
    // function; `module` is set to the module that serves it, or null.
    static ZVX_NamedProc* GetFunc(const std::string& name, ZVX*& module);
    // The module's own function (module given), else the first of the list of that name; with
    // create, a placeholder slot is made for a name no module serves yet.
    static ZVX_NamedProc* GetFunc(ZVX* module, const std::string& name, bool create);
    // Runs the first function of that name; false when there is none that may be run by name.
    static bool ExecuteFunction(const std::string& name);
    // The names that can be run by name, in case-insensitive order.
    static std::vector<std::string> GetExecFuncs();
    static std::string FirstFuncName();
    static std::string NextFuncName(int& position);
    // Does nothing (kept for callers of the older name).
    static void ExecuteNamedFunction(const std::string& name);
    // Registers a function (always 0): joins the list of its name (front with ZVX_FIRST), fills a
    // placeholder of that name, or starts the list.
    static int Table(ZVXFunction* function, ZVX* module);
    // Non-zero when found.
    static int GetList(const std::string& name, ZVXOverlayList*& list);
    static int GetListByFunc(ZVX_NamedProc function, ZVXOverlayList*& list);
    // The function the given one overrides (the next in its list); null when none.
    static ZVX_NamedProc* Parent(ZVX_NamedProc function);
    // 0 a real function (or no list), -1 a placeholder, -2 a slot not in the list of its function.
    static int IsExecutable(ZVX_NamedProc* slot);

    // This module's own function of that name, or null.
    ZVX_NamedProc* GetFunc(const std::string& name);

    ~ZVX() override;
    ZVX(const ZVX&) = delete;
    ZVX& operator=(const ZVX&) = delete;

    // -1 refused (locked, or vetoed), 1 the count only went down, 0 the module was unloaded.
    int Decrement();
    int Increment();
    int GetRefCount() const;
    void Lock();
    void Unlock();

    // ZVExtensionModule
    unsigned AddFunction(const ZVX_Function* entry) override;
    unsigned RemoveFunction(const ZVX_Function* entry) override;
    void SetCommandText(unsigned id, const std::string& text) override;
    const ZVLanguageCatalog* GetResources() const override;
    const std::string& Name() const override;

private:
    ZVX();
    explicit ZVX(const std::string& path);

    // First step of unloading: the module's named functions leave their lists (placeholders keep
    // the slots handed out).
    void RemoveFunctions();

    std::string name_;
    // The module's named functions by name (owned by their lists).
    std::map<std::string, ZVXFunction*> functions_;

    friend class ZVXNamedFunctions;
};

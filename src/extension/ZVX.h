#pragma once
// One loaded extension module, and the registries of all of them: the modules by name, the command
// entries by id (1-32767), the import and export entries, the classic side-menu add-ins and the
// named functions. The built-in module (constructed without a path) carries the program's own
// entries and functions.
#include "extension/ZVExtensionModule.h"
#include "services/zvx.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZVExtensionPalette;
class ZVLanguageCatalog;
class ZVXFunction;
struct ZVExtensionMenuItem;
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
    // Why the last Load (or "<Module>name" lookup) failed, for the caller's message; empty after a success.
    static const std::string& LastError();

    // The built-in module: made once at start-up (after the callback lists) from the program's own
    // descriptor; registers its named functions and calls its system and open functions. Its
    // interface is installed by LoadBuiltinInterface once the main window exists. Null before.
    static ZVX* CreateBuiltin(const ZVX_module& descriptor);
    static void LoadBuiltinInterface();
    static ZVX* Builtin();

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
    // The module's help file (a full path, or empty) and its file (empty for the built-in module).
    const std::string& HelpFile() const { return helpFile_; }
    const std::string& Path() const { return path_; }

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

    // Construction steps; false (with LastError set) makes the load fail.
    bool Open(const std::string& file);
    bool LoadModules();
    void AppendDescriptor(const ZVX_module& descriptor);
    bool CallFuncs(unsigned flag);
    void LoadInterface();
    void ProcessModule(const ZVX_module& descriptor);
    std::string ProcessClassic(const ZVX_module& descriptor);
    void ProcessToolbars(const ZVX_module& descriptor, const std::string& prefix);
    void ProcessPalettes(const ZVX_module& descriptor);
    void ProcessPopups(const ZVX_module& descriptor, const std::string& prefix);
    void AddPopup(const ZVX_MenuEntry* const* entries, int count, const std::string& prefix,
                  std::vector<ZVExtensionMenuItem>& items, int depth);
    void AddMenu(const ZVX_Menu& menu, const std::string& prefix, std::vector<ZVExtensionMenuItem>& items,
                 int depth);
    unsigned AddPopupFunction(const ZVX_Function& entry, const std::string& prefix,
                              std::vector<ZVExtensionMenuItem>& items);
    void ProcessImportExport(const ZVX_Function* entries, int count, const std::string& prefix, bool import);
    void AddClassicFunction(const ZVX_module& descriptor, const std::string& prefix,
                            const ZVX_Function& entry, unsigned id);
    void UnloadInterface();
    // The text of an entry: its own, else the module's text of that id (empty when none).
    std::string TextOf(const char* text, int32_t id) const;

    // First step of unloading: the module's named functions leave their lists (placeholders keep
    // the slots handed out).
    void RemoveFunctions();

    static constexpr unsigned kLocked = 0x200;

    int refs_ = 0;
    std::string path_;  // the file loaded (canonical), empty for the built-in module
    std::string name_;  // base name as written
    unsigned state_ = 0;
    void* library_ = nullptr;
    std::string helpFile_;
    std::unique_ptr<ZVLanguageCatalog> ownResources_;
    const ZVLanguageCatalog* resources_ = nullptr;  // the built-in module's: the language texts
    bool collision_ = false;
    bool builtin_ = false;
    bool opened_ = false;  // the system and open functions ran: close functions run on unload
    std::vector<const ZVX_module*> descriptors_;
    const ZVX_module* processing_ = nullptr;  // the descriptor whose interface is being installed
    // The module's named functions by name (owned by their lists).
    std::map<std::string, ZVXFunction*> functions_;
    // Every command entry this module gave an id (released on unload), and its palettes with their
    // menu entries' ids.
    std::vector<const ZVX_Function*> entries_;
    std::vector<std::pair<std::unique_ptr<ZVExtensionPalette>, unsigned>> palettes_;

    friend class ZVXNamedFunctions;
};

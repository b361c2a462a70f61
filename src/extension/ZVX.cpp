/*
 * Loads extension modules from shared objects, installs their commands, menus, toolbars and
 * palettes, and takes these out again on unload. Load finds the file, Open runs the module's
 * checks and open functions, and LoadInterface walks the descriptors, with AddFunction giving
 * entries their command ids. The state behind ZVXRegistries maps names to modules and ids to
 * entries. Descriptors and entries are kept by address and lie in the library, so the destructor
 * takes them out of use before it closes the library. Decrement ends a module when its count, lock
 * and veto allow; Shutdown ends them all.
 */
#include "extension/ZVX.h"

#include "app/frame/ZVClassicMenu.h"
#include "extension/ZVExtensionHost.h"
#include "extension/ZVXState.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVHost.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVSharedObjectFile.h"
#include "services/ZVWinApp.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

constexpr unsigned kCollisionMessage = 10724;
constexpr unsigned kFirstPaletteId = 0x8000;
constexpr unsigned kLastId = 0x7FFF;
constexpr std::size_t kMaxName = 255;      // a module's base name
constexpr std::size_t kMaxPath = 4096;     // a full path
constexpr int kMaxMenuDepth = 16;          // nested sub-menus of a pop-up
constexpr std::size_t kMaxExports = 1024;  // descriptor names read from ZVXModuleExports

// A count field: its low 16 bits, signed; zero or negative is none.
int Count(int32_t field) {
    // The high bits are dropped before the sign is read: 65537 gives 1, while 0x8000 reads as
    // -32768 and gives 0.
    const auto low = static_cast<int16_t>(static_cast<uint32_t>(field) & 0xFFFFu);
    return low > 0 ? low : 0;
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which the bytes of UTF-8 text can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void Log(const std::string& text) {
    std::cerr << "zolven: " << text << '\n';
}

// Returns false so that a bool function can pass the failure on in one statement. Callers with
// another return type use the comma form, as in ResolveModule.
bool Fail(const std::string& text) {
    ZVXRegistries().lastError = text;
    Log(text);
    return false;
}

bool ValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        // The lead byte gives the number of bytes that follow. 0x80 to 0xC1 and 0xF5 upwards
        // cannot begin a character and are refused.
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // A character cut off by the end of the text is refused here, before the loop reads its
        // missing bytes: a lone 0xC3 has i = 0, extra = 1 and size 1.
        if (extra > 0 && i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

// A name that may only be a file's base name: not empty, no folder, no "..", no NUL, short, UTF-8.
bool IsBaseName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxName && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos &&
           name.find("..") == std::string::npos && name != "." && ValidUtf8(name);
}

// The canonical form of a folder or file, links resolved; empty when it does not exist.
std::string Canonical(const std::string& path) {
    if (path.empty()) return {};
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return {};
    return buffer;
}

bool InsideFolder(const std::string& canonicalFolder, const std::string& canonicalFile) {
    if (canonicalFolder.empty() || canonicalFile.empty()) return false;
    // The closing slash keeps sibling folders apart: "/opt/zvx" must not match "/opt/zvx2/a.zvx".
    // The root already ends in a slash and gets no second one.
    const std::string prefix = canonicalFolder == "/" ? canonicalFolder : canonicalFolder + "/";
    return canonicalFile.size() > prefix.size() && canonicalFile.compare(0, prefix.size(), prefix) == 0;
}

// The folders modules load from: the registered "ZVX" folder, then the support folder.
std::vector<std::string> ModuleFolders() {
    std::vector<std::string> folders;
    std::string extensions;
    // The order matters: ResolveModule takes the first match, so a file in the registered folder
    // hides one of the same name in the support folder.
    if (ZVWinApp::GetPath("ZVX", extensions) == 0 && !extensions.empty()) folders.push_back(extensions);
    const std::string support = ZVWinApp::GetSupportPath();
    if (!support.empty()) folders.push_back(support);
    return folders;
}

std::string FolderList(const std::vector<std::string>& folders) {
    std::string out;
    for (const std::string& f : folders) out += (out.empty() ? "" : ", ") + f;
    return out.empty() ? "(none registered)" : out;
}

// The base name of a path as written: the file name without its folder and extension.
std::string BaseName(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole text is kept. Only the last extension
    // goes: "/m/tools.v2.zvx" gives "tools.v2". A leading dot does not start an extension.
    std::string file = path.substr(path.find_last_of('/') + 1);
    if (const std::size_t dot = file.rfind('.'); dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

bool HasExtension(const std::string& path) {
    const std::string file = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = file.rfind('.');
    return dot != std::string::npos && dot > 0;
}

// Finds the file a module path names, only inside the module folders; empty (LastError set) when
// refused or not found.
std::string ResolveModule(const std::string& path) {
    if (path.empty()) return Fail("no module was named"), std::string();
    if (path.size() > kMaxPath || path.find('\0') != std::string::npos || !ValidUtf8(path))
        return Fail("the module name is not a valid file name"), std::string();
    const std::vector<std::string> folders = ModuleFolders();
    std::string file = path;
    // Any extension counts, so "Tools" becomes "Tools.zvx" but "Tools.v2" is looked up as it
    // stands.
    if (!HasExtension(file)) file += ".zvx";
    if (path.find('/') == std::string::npos) {
        if (!IsBaseName(file))
            return Fail("the module name is not a valid file name: " + path), std::string();
        for (const std::string& folder : folders) {
            const std::string canonicalFolder = Canonical(folder);
            const std::string found = Canonical(folder + "/" + file);
            // Both sides are compared with their links resolved, so a link in a module folder that
            // leads elsewhere does not match. The resolved path is what gets opened later.
            if (InsideFolder(canonicalFolder, found) && std::filesystem::is_regular_file(found)) return found;
        }
        return Fail("the module " + path + " is in none of the module folders: " + FolderList(folders)),
               std::string();
    }
    // A name with a slash must be a full path; relative paths such as "sub/tools" are refused
    // instead of being resolved against the working directory.
    if (path.front() != '/' || !IsBaseName(file.substr(file.find_last_of('/') + 1)) ||
        path.find("/../") != std::string::npos)
        return Fail("the module path " + path +
                    " must be a full path inside the module folders: " + FolderList(folders)),
               std::string();
    const std::string found = Canonical(file);
    for (const std::string& folder : folders)
        if (InsideFolder(Canonical(folder), found) && std::filesystem::is_regular_file(found)) return found;
    return Fail("the module " + path + " is not inside the module folders: " + FolderList(folders)),
           std::string();
}

// The current callback event, for the module functions called for it.
struct CurrentEvent {
    const char* list = nullptr;
    void* values = nullptr;
    void* document = nullptr;
};
CurrentEvent g_event;
std::string g_failure;  // a failure a module reported during the call under way

}  // namespace

// Only stores the text. ZVXNamedFunctions::Call and CallCommand look at it once the module
// function has returned and turn it into a failure.
extern "C" void ZVXReportFailure(const char* function, const char* reason) {
    g_failure = std::string(function ? function : "a module function") + ": " + (reason ? reason : "failed");
}
extern "C" const char* ZVXCurrentList(void) {
    return g_event.list;
}
extern "C" void* ZVXCurrentEvent(void) {
    return g_event.values;
}
extern "C" void* ZVXCurrentDocument(void) {
    return g_event.document;
}

ZVXState& ZVXRegistries() {
    // Built on first use, so it is ready even for callers that run while other static objects are
    // still being set up.
    static ZVXState state;
    return state;
}

ZVXTextsScope::ZVXTextsScope(const ZVLanguageCatalog* texts) : previous_(ZVHost::Get().CurrentTexts()) {
    // With null the current texts stay in force; the destructor puts back the previous ones in
    // either case.
    if (texts != nullptr) ZVRes::SetCurrent(texts);
}
ZVXTextsScope::~ZVXTextsScope() {
    ZVRes::SetCurrent(previous_);
}

// True means that the function neither threw nor reported a failure; its return value goes to
// result and does not affect the outcome. A null function counts as success and leaves result
// unset.
bool ZVXNamedFunctions::Call(ZVX_NamedProc function, const std::string& what, int* result) {
    if (function == nullptr) return true;
    g_failure.clear();
    int r = 0;
    try {
        // Exceptions are stopped here and become a failure text, so a module's error does not
        // unwind through the program's own callers.
        r = function();
    } catch (const std::exception& e) {
        g_failure = what + ": " + e.what();
    } catch (...) {
        g_failure = what + ": an unknown exception";
    }
    // After an exception this is still 0, the value r started with.
    if (result) *result = r;
    if (g_failure.empty()) return true;
    std::string text;
    // Empties g_failure while keeping the text, so the failure is not met again by later code.
    text.swap(g_failure);
    return Fail(text);
}

bool ZVXNamedFunctions::CallCommand(ZVX_CommandProc function, int32_t argument, const std::string& what) {
    if (function == nullptr) return true;
    g_failure.clear();
    try {
        (void)function(argument);
    } catch (const std::exception& e) {
        g_failure = what + ": " + e.what();
    } catch (...) {
        g_failure = what + ": an unknown exception";
    }
    if (g_failure.empty()) return true;
    std::string text;
    text.swap(g_failure);
    return Fail(text);
}

// ---- the joining of callback lists: how a module function is called for an event

namespace zvx_detail {
void CallForEvent(ZVX_NamedProc function, const char* list, void* values, void* document) {
    // A module function may itself set off another event. Saving and restoring lets the outer
    // function still read its own list, values and document afterwards.
    const CurrentEvent saved = g_event;
    g_event = {list, values, document};
    (void)ZVXNamedFunctions::Call(function, list);
    g_event = saved;
}
}  // namespace zvx_detail

// ---- loading

ZVX* ZVX::Load(const std::string& path, bool addRef) {
    ZVXState& s = ZVXRegistries();
    s.lastError.clear();
    if (path.empty()) return Fail("no module was named"), nullptr;
    // Shutdown loops until no module is registered, so nothing may be added while it runs.
    if (s.shuttingDown) return Fail("no module loads while the program shuts down"), nullptr;
    const std::string base = BaseName(path);
    if (!IsBaseName(base)) return Fail("the module name is not a valid file name"), nullptr;
    // The lookup uses the base name alone, in lower case: "Tools", "tools.zvx" and
    // "/other/TOOLS.zvx" all return the module loaded as "tools", before any folder is searched.
    if (const auto it = s.modules.find(Lower(base)); it != s.modules.end()) {
        if (addRef) it->second->Increment();
        return it->second;
    }
    const std::string file = ResolveModule(path);
    if (file.empty()) return nullptr;
    ZVX* module = new ZVX(base);
    // An open function may load a further module. The outer one is put back afterwards, so current
    // names the right module again when the inner load ends.
    ZVX* const outer = s.current;
    s.current = module;
    const bool ok = module->Open(file);
    s.current = outer;
    if (!ok) {
        delete module;  // undoes whatever the load did
        return nullptr;
    }
    if (addRef) module->Increment();
    return module;
}

ZVX::ZVX() : builtin_(true) {}

ZVX::ZVX(const std::string& baseName) : name_(baseName) {}

bool ZVX::Open(const std::string& file) {
    ZVXState& s = ZVXRegistries();
    path_ = file;
    // A file cut short would kill the program inside dlopen; refused here as the loader refuses.
    if (const ZVStatus whole = ZVSharedObjectFile::Check(file); !whole.ok())
        return Fail("the module " + file + " could not be loaded: " + whole.error().message);
    (void)::dlerror();
    // RTLD_NOW makes a missing symbol fail here instead of at some later call. RTLD_LOCAL keeps
    // the modules' symbols apart, since each module may export the same fixed names.
    library_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* error = ::dlerror();
        return Fail("the module " + file + " could not be loaded: " + (error ? error : "unknown error"));
    }
    // The function is optional. It gets 0 when the module is about to open and 1 when it is about
    // to close; any answer but 0 is a refusal.
    if (auto veto = reinterpret_cast<ZVX_CanOpenCloseProc>(::dlsym(library_, ZVX_CAN_OPEN_CLOSE_NAME))) {
        int answer = 0;
        try {
            answer = veto(0);
        } catch (...) {
            // An exception counts as a refusal to open. Decrement treats one as consent to close,
            // so a failing check cannot keep a module loaded.
            answer = 1;
        }
        if (answer != 0) return Fail("the module " + name_ + " refused to load");
    }
    // Registered before any module function runs, so a Load of its own name from an open function
    // finds this object instead of opening a second one. If a later step fails, the destructor
    // takes the entry out.
    s.modules[Lower(name_)] = this;
    if (!LoadModules()) return false;
    // The system functions come before opened_ is set: when one of them fails, the module goes
    // without its close functions being called.
    if (!CallFuncs(ZVX_SYSTEM)) return false;
    opened_ = true;  // a module whose open function failed still gets its close functions
    if (!CallFuncs(ZVX_OPEN)) return false;
    // Comes last, so the commands and menus appear only for a module whose open functions all
    // succeeded.
    LoadInterface();
    return true;
}

bool ZVX::LoadModules() {
    auto exports = reinterpret_cast<ZVX_ModuleExportsProc>(::dlsym(library_, ZVX_MODULE_EXPORTS_NAME));
    if (exports == nullptr) return true;  // loads, with no descriptors
    int32_t abi = 0;
    const char* const* names = nullptr;
    try {
        names = exports(&abi);
    } catch (...) {
        return Fail("the module " + name_ + " failed to name its descriptors");
    }
    // Checked before any descriptor is touched, because the layout of the structures read below
    // depends on this version.
    if (abi != ZVX_ABI_VERSION)
        return Fail("the module " + name_ + " was built for module kit version " + std::to_string(abi) +
                    ", this program needs version " + std::to_string(ZVX_ABI_VERSION));
    if (names == nullptr) return true;
    for (std::size_t i = 0; i < kMaxExports && names[i] != nullptr; ++i) {
        // The name prefix marks the descriptors; other names in the list are passed over. The list
        // ends at the first null or after kMaxExports names.
        if (std::string_view(names[i]).substr(0, 8) != "ZVXMODS_") continue;
        if (const auto* d = static_cast<const ZVX_module*>(::dlsym(library_, names[i]))) AppendDescriptor(*d);
    }
    return true;
}

void ZVX::AppendDescriptor(const ZVX_module& d) {
    const std::string folder = path_.empty() ? std::string() : path_.substr(0, path_.find_last_of('/'));
    const std::string language = ZVWinApp::GetCurrentLanguageDir();
    auto find = [&](const char* name) -> std::string {
        // Descriptor file names must be bare names, so a module can point only at files directly
        // in the language folder or its own. The language folder comes first, so a translated file
        // wins.
        if (name == nullptr || !IsBaseName(name)) return {};
        for (const std::string& dir : {language, folder}) {
            if (dir.empty()) continue;
            const std::string candidate = dir + "/" + name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        }
        return {};
    };
    if (!builtin_ && !ownResources_) {
        // The module's texts: a catalog file, read as data.
        if (const std::string file = find(d.resourceFile); !file.empty()) {
            auto catalog = std::make_unique<ZVLanguageCatalog>();
            // On failure ownResources_ stays empty, and a later descriptor of the module may still
            // supply the texts. Once one is read, the others' resource files are ignored.
            if (catalog->Load(file))
                ownResources_ = std::move(catalog);
            else
                Log("the texts of module " + name_ + " could not be read: " + file);
        }
    }
    if (!builtin_ && helpFile_.empty()) helpFile_ = find(d.helpFile);
    // Only the address is kept. It stays valid until dlclose in the destructor.
    descriptors_.push_back(&d);
    const int n = d.named ? Count(d.namedCount) : 0;
    for (int i = 0; i < n; ++i) {
        const ZVX_NamedFunction* row = d.named[i];
        if (row == nullptr || row->name == nullptr) continue;
        // System, open and close functions are run by CallFuncs at fixed moments, so they are not
        // offered by name.
        if (row->flags & (ZVX_SYSTEM | ZVX_OPEN | ZVX_CLOSE)) continue;
        ZVXNamedFunctions::Register(*this, *row);
    }
}

// Runs the functions carrying the flag, descriptor by descriptor in the order listed. System
// functions run with whatever texts are current.
bool ZVX::CallFuncs(unsigned flag) {
    // Open and close functions run with the module's texts current.
    ZVXTextsScope texts(flag == ZVX_SYSTEM ? nullptr : GetResources());
    bool ok = true;
    for (const ZVX_module* d : descriptors_) {
        const int n = d->named ? Count(d->namedCount) : 0;
        for (int i = 0; i < n; ++i) {
            const ZVX_NamedFunction* row = d->named[i];
            if (row == nullptr || !(row->flags & flag) || row->function == nullptr) continue;
            if (!ZVXNamedFunctions::Call(row->function, name_ + " " + (row->name ? row->name : "function")))
                ok = false;
            // Opening stops at the first failure. Closing goes on, so that one failing close
            // function does not keep the others from running.
            if (!ok && flag != ZVX_CLOSE) return false;
        }
    }
    return ok;
}

ZVX* ZVX::CreateBuiltin(const ZVX_module& descriptor) {
    ZVXState& s = ZVXRegistries();
    // There is one built-in module at most; on a second call the new descriptor is ignored.
    if (s.builtin != nullptr) return s.builtin;
    auto* module = new ZVX();
    module->resources_ = ZVRes::GetResHandle();
    s.builtin = module;
    s.current = module;
    // The built-in module has no library and is not entered in modules, so Handle and NextName do
    // not find it. Failures of its system and open functions are logged but do not stop it.
    module->AppendDescriptor(descriptor);
    (void)module->CallFuncs(ZVX_SYSTEM);
    module->opened_ = true;
    (void)module->CallFuncs(ZVX_OPEN);
    s.current = nullptr;
    return module;
}

void ZVX::LoadBuiltinInterface() {
    // Kept apart from CreateBuiltin so that the caller decides when the built-in entries are
    // installed; does nothing before the module exists.
    if (ZVX* builtin = ZVXRegistries().builtin) builtin->LoadInterface();
}

ZVX* ZVX::Builtin() {
    return ZVXRegistries().builtin;
}

const std::string& ZVX::LastError() {
    return ZVXRegistries().lastError;
}

// ---- the interface

std::string ZVX::TextOf(const char* text, int32_t id) const {
    // A literal text wins over the id, even when it is empty. Without one, a positive id is looked
    // up in the module's texts, and an id that is not found gives an empty string.
    if (text != nullptr) return text;
    if (id <= 0) return {};
    const ZVLanguageCatalog* texts = GetResources();
    if (texts == nullptr) return {};
    return texts->Find(static_cast<unsigned>(id)).value_or(std::string());
}

void ZVX::LoadInterface() {
    {
        // The inner block ends the scope before the warning below is built, so that message comes
        // from the program's texts and not the module's.
        ZVXTextsScope texts(GetResources());
        for (const ZVX_module* d : descriptors_) ProcessModule(*d);
    }
    // AddFunction sets the flag, so one message covers the whole load however many entries
    // clashed.
    if (collision_)
        (void)ZVWinApp::DontWarnMessageBox("ZVXCollision", ZVWinApp::FormatString(kCollisionMessage, {name_}),
                                           ZVMB::OK | ZVMB::IconInformation);
}

void ZVX::ProcessModule(const ZVX_module& d) {
    // AddPopupFunction and ProcessImportExport read this to file their classic entries under the
    // right descriptor, so it must be set for the whole walk.
    processing_ = &d;
    // Comes first because the steps after it put this prefix before their classic paths. The order
    // also settles id clashes: toolbar entries claim their ids before pop-up, import and export
    // entries do.
    const std::string prefix = ProcessClassic(d);
    ProcessToolbars(d, prefix);
    ProcessPalettes(d);
    ProcessPopups(d, prefix);
    ProcessImportExport(d.imports, d.imports ? Count(d.importCount) : 0, prefix, true);
    ProcessImportExport(d.exports, d.exports ? Count(d.exportCount) : 0, prefix, false);
    processing_ = nullptr;
}

std::string ZVX::ProcessClassic(const ZVX_module& d) {
    const int n = d.classic ? Count(d.classicCount) : 0;
    // Only a table whose first row has the path "0" opens a menu of its own; that row gives the
    // menu's title. Otherwise the prefix is empty and the entries' suffixes are used as full
    // paths.
    if (builtin_ || n == 0 || d.classic[0].path == nullptr || std::string_view(d.classic[0].path) != "0")
        return {};
    std::vector<std::string>& addIns = ZVXRegistries().classicAddIns;
    // Takes the first free place, left empty by an unloaded module, before adding a new one. The
    // place number decides the prefix, so the places in use must not move.
    std::size_t c = 0;
    while (c < addIns.size() && !addIns[c].empty()) ++c;
    if (c == addIns.size())
        addIns.push_back(name_);
    else
        addIns[c] = name_;
    // Nine places share each run of Bs: place 0 gives "911", place 8 "919", place 9 "91B1" and
    // place 20 "91BB3".
    std::string prefix = "91" + std::string(c / 9, 'B') + std::to_string(c % 9 + 1);
    (void)ZVClassicMenu::AddClassicMenu(prefix.c_str(), 0,
                                        TextOf(d.classic[0].text, d.classic[0].textId).c_str(), true);
    for (int i = 1; i < n; ++i) {
        if (d.classic[i].path == nullptr) continue;
        const std::string path = prefix + d.classic[i].path;
        (void)ZVClassicMenu::AddClassicMenu(path.c_str(), 0,
                                            TextOf(d.classic[i].text, d.classic[i].textId).c_str(), false);
    }
    return prefix;
}

void ZVX::AddClassicFunction(const ZVX_module& d, const std::string& prefix, const ZVX_Function& entry,
                             unsigned id) {
    const std::string path = prefix + (entry.classicSuffix ? entry.classicSuffix : "");
    if (path.empty()) return;
    (void)ZVClassicMenu::AddClassicFunction(&d, path.c_str(), static_cast<int>(id));
}

void ZVX::ProcessToolbars(const ZVX_module& d, const std::string& prefix) {
    const int n = d.toolbar ? Count(d.toolbarCount) : 0;
    ZVExtensionHost* host = ZVExtensionHost::Get();
    // Buttons listed before the first group entry go into a button group named after the module.
    std::string group = name_;
    bool ownBar = false;
    std::vector<unsigned> ids;
    // Hands over the buttons gathered so far. It runs at each new group entry and once after the
    // loop; a run holding nothing but separators is dropped.
    auto finish = [&] {
        const bool any = std::any_of(ids.begin(), ids.end(), [](unsigned id) { return id != 0; });
        if (any && host) {
            if (ownBar)
                host->CreateExtensionToolbar(group, ids);
            else
                (void)host->AddButtonGroup(group, ids);
        }
        ids.clear();
    };
    for (int i = 0; i < n; ++i) {
        const ZVX_Function& entry = d.toolbar[i];
        if (entry.flags & ZVX_SEPARATOR) {
            ids.push_back(0);
        } else if (entry.flags & (ZVX_GROUP_BAR | ZVX_GROUP_ONLY)) {
            // The buttons before this entry belong to the previous group, so they are handed over
            // before the name and kind change. ZVX_GROUP_BAR decides when both flags are set.
            finish();
            group = TextOf(entry.text, entry.textId);
            ownBar = (entry.flags & ZVX_GROUP_BAR) != 0;
        } else {
            // The command is registered even without a host; only the buttons and images need one.
            // Id 0 means the entry got no id and is left out.
            const unsigned id = AddFunction(&entry);
            if (id == 0) continue;
            if (host) host->AddFunctionButtonImage(id, *this, entry.imageId);
            ids.push_back(id);
            AddClassicFunction(d, prefix, entry, id);
        }
    }
    finish();
}

void ZVX::ProcessPalettes(const ZVX_module& d) {
    ZVExtensionHost* host = ZVExtensionHost::Get();
    const int n = d.palettes ? Count(d.paletteCount) : 0;
    if (host == nullptr) return;
    for (int i = 0; i < n; ++i) {
        const ZVX_Palette* record = d.palettes[i];
        if (record == nullptr) continue;
        std::unique_ptr<ZVExtensionPalette> palette = host->CreatePalette(*this, d, *record);
        if (!palette) continue;
        const unsigned id = palette->ControlId();
        std::string title = TextOf(record->name, record->titleId);
        if (title.empty()) title = name_;
        // The position is the distance from the first palette id: 0x8002 gives 2.
        host->InsertPaletteMenuItem(static_cast<int>(id - kFirstPaletteId), id, title);
        // The module owns the palette from here on and keeps the id beside it, so the menu item
        // can be removed before the palette is destroyed.
        palettes_.emplace_back(std::move(palette), id);
    }
}

void ZVX::ProcessPopups(const ZVX_module& d, const std::string& prefix) {
    const int palettes = d.palettes ? Count(d.paletteCount) : 0;
    const int popups = d.popups ? Count(d.popupCount) : 0;
    ZVExtensionHost* host = ZVExtensionHost::Get();
    // Pop-up i takes its title from palette i, so pop-ups beyond the last palette are left out:
    // three pop-ups and two palettes give two menus.
    for (int i = 0; i < std::min(palettes, popups); ++i) {
        const ZVX_Popup* popup = d.popups[i];
        const ZVX_Palette* palette = d.palettes[i];
        std::string title = palette ? TextOf(palette->name, palette->titleId) : std::string();
        if (title.empty()) title = name_;
        std::vector<ZVExtensionMenuItem> items;
        // A missing or empty pop-up still gets its place, with no items, so the positions recorded
        // below match the host's.
        if (popup && popup->entries) AddPopup(popup->entries, Count(popup->count), prefix, items, 0);
        // The pop-up's position among the installed ones is kept even without a host, so that the
        // positions of other modules' pop-ups stay right.
        std::vector<const ZVX_module*>& menus = ZVXRegistries().popupMenus;
        const int position = static_cast<int>(menus.size());
        menus.push_back(&d);
        if (host) host->InsertPopupMenu(position, title, items);
    }
}

void ZVX::AddPopup(const ZVX_MenuEntry* const* entries, int count, const std::string& prefix,
                   std::vector<ZVExtensionMenuItem>& items, int depth) {
    for (int i = 0; i < count; ++i) {
        const ZVX_MenuEntry* e = entries[i];
        // At this level a null entry is skipped, whereas inside a sub-menu AddMenu turns it into a
        // separator.
        if (e == nullptr) continue;
        if (e->menu)
            AddMenu(*e->menu, prefix, items, depth + 1);
        else if (e->function)
            (void)AddPopupFunction(*e->function, prefix, items);
    }
}

void ZVX::AddMenu(const ZVX_Menu& menu, const std::string& prefix, std::vector<ZVExtensionMenuItem>& items,
                  int depth) {
    // The first sub-menu has depth 1, so 16 levels are accepted and the 17th is left out. The
    // limit also ends a menu that contains itself.
    if (depth > kMaxMenuDepth) {
        Log("module " + name_ + ": its menus nest too deep; the deeper ones are left out");
        return;
    }
    ZVExtensionHost* host = ZVExtensionHost::Get();
    ZVExtensionMenuItem sub;
    sub.kind = ZVExtensionMenuItem::Kind::SubMenu;
    sub.text = TextOf(menu.title, menu.titleId);
    // The group is opened empty, before the entries are read, and filled at the end. Groups of
    // nested menus are therefore created after this one and finished before it.
    const int group = host ? host->AddButtonGroup(sub.text, {}) : -1;
    std::vector<unsigned> ids;
    const int n = menu.entries ? Count(menu.count) : 0;
    for (int i = 0; i < n; ++i) {
        const ZVX_MenuEntry* e = menu.entries[i];
        if (e == nullptr) {
            sub.items.push_back({ZVExtensionMenuItem::Kind::Separator, 0, {}, {}});
        } else if (e->menu) {
            AddMenu(*e->menu, prefix, sub.items, depth + 1);
        } else if (e->function) {
            if (const unsigned id = AddPopupFunction(*e->function, prefix, sub.items)) ids.push_back(id);
        }
    }
    // Holds the direct commands only, as nested menus have groups of their own. A menu without
    // direct commands passes an empty list, on which the recording host drops the group.
    if (host) host->UpdateButtonGroup(group, ids);
    items.push_back(std::move(sub));
}

unsigned ZVX::AddPopupFunction(const ZVX_Function& entry, const std::string& prefix,
                               std::vector<ZVExtensionMenuItem>& items) {
    const unsigned id = AddFunction(&entry);
    if (id == 0) return 0;
    if (ZVExtensionHost* host = ZVExtensionHost::Get())
        host->AddFunctionButtonImage(id, *this, entry.imageId);
    // The item shows the entry's own text; the text stored with the command by AddFunction comes
    // from functionTextId instead.
    items.push_back({ZVExtensionMenuItem::Kind::Command, id, TextOf(entry.text, entry.textId), {}});
    if (processing_) AddClassicFunction(*processing_, prefix, entry, id);
    return id;
}

void ZVX::ProcessImportExport(const ZVX_Function* entries, int count, const std::string& prefix,
                              bool import) {
    ZVXState& s = ZVXRegistries();
    ZVExtensionHost* host = ZVExtensionHost::Get();
    for (int i = 0; i < count; ++i) {
        const ZVX_Function& entry = entries[i];
        // An entry that is also on a toolbar or menu gets the same id back, so the import or
        // export list refers to the same command.
        const unsigned id = AddFunction(&entry);
        if (id == 0) continue;
        if (host) host->AddFunctionButtonImage(id, *this, entry.imageId);
        if (processing_) AddClassicFunction(*processing_, prefix, entry, id);
        (import ? s.importIds : s.exportIds).push_back(id);
        (import ? s.importNames : s.exportNames)[id] = TextOf(entry.text, entry.textId);
    }
}

// ---- command ids

unsigned ZVX::AddFunction(const ZVX_Function* entry) {
    if (entry == nullptr) return 0;
    ZVXState& s = ZVXRegistries();
    // An entry listed twice (a toolbar button and a menu item) keeps its one id.
    if (const auto it = s.commandIds.find(entry); it != s.commandIds.end()) return it->second;
    auto taken = [&s](unsigned id) { return id == 0 || s.commands.count(id) != 0; };
    unsigned id = 0;
    // Fixed ids and seeds both end up in 1 to 32767, below the palette ids, which start at 0x8000.
    // Id 0 stands for "no command".
    if (entry->fixedId != 0) {
        if (entry->fixedId < 1 || static_cast<unsigned>(entry->fixedId) > kLastId) {
            Fail("module " + name_ + ": the fixed command id " + std::to_string(entry->fixedId) +
                 " is outside 1-32767");
            return 0;
        }
        id = static_cast<unsigned>(entry->fixedId);
        // A fixed id is not tested for clashes: the entry takes the id over.
        if (const auto old = s.commands.find(id); old != s.commands.end())
            s.commandIds.erase(old->second.entry);
    } else {
        // Keeps the low 15 bits: a seed of 40000 gives 7232.
        id = entry->seed & kLastId;
        if (taken(id)) {
            // A seed that comes out as 0 is no clash with another entry, so it raises no warning;
            // the search below simply moves on to 1.
            if (id != 0) {
                collision_ = true;
                const ZVX_Function* clashing = s.commands[id].entry;
                // The next try is offset by the argument of the entry in the way: id 7232 and
                // argument 5 give 7237. A negative argument wraps and counts down, so -1 turns 5
                // into 4.
                id = (id + static_cast<unsigned>(clashing->argument)) & kLastId;
            }
            unsigned tries = 0;
            while (taken(id) && tries++ <= kLastId) id = (id + 1) & kLastId;
            if (taken(id)) {
                Fail("module " + name_ +
                     ": every command id from 1 to 32767 is taken; an entry was left out");
                return 0;
            }
        }
    }
    ZVXState::Command& command = s.commands[id];
    command.entry = entry;
    // Points to texts the module may own, so the command has to be gone before the module's
    // members are destroyed.
    command.resources = GetResources();
    command.text = TextOf(nullptr, entry->functionTextId);
    command.helpFile = helpFile_;
    s.commandIds[entry] = id;
    // UnloadInterface goes by this list, so an id given without an entry here would outlive its
    // module.
    entries_.push_back(entry);
    return id;
}

// Returns the id that was freed, or 0 when the entry has none. The caller must drop its own uses
// of the id, as UnloadInterface does for the import and export lists.
unsigned ZVX::RemoveFunction(const ZVX_Function* entry) {
    ZVXState& s = ZVXRegistries();
    const auto it = s.commandIds.find(entry);
    if (it == s.commandIds.end()) return 0;
    const unsigned id = it->second;
    s.commandIds.erase(it);
    // The command is erased only while it still belongs to this entry.
    if (const auto c = s.commands.find(id); c != s.commands.end() && c->second.entry == entry)
        s.commands.erase(c);
    if (!s.shuttingDown)
        if (ZVExtensionHost* host = ZVExtensionHost::Get()) host->RemoveCommandButtons(id);
    return id;
}

void ZVX::SetCommandText(unsigned id, const std::string& text) {
    ZVXState& s = ZVXRegistries();
    if (const auto c = s.commands.find(id); c != s.commands.end()) c->second.text = text;
}

bool ZVX::GetFunction(unsigned id, const ZVX_Function*& entry, const ZVLanguageCatalog*& resources,
                      std::string& helpFile) {
    const ZVXState& s = ZVXRegistries();
    const auto it = s.commands.find(id);
    // The outputs are reset first, so an unknown id leaves no values from an earlier call. The
    // pointers handed out are good only until the module unloads.
    entry = nullptr;
    resources = nullptr;
    helpFile.clear();
    if (it == s.commands.end()) return false;
    entry = it->second.entry;
    resources = it->second.resources;
    helpFile = it->second.helpFile;
    return true;
}

bool ZVX::GetString(unsigned id, std::string& text) {
    const ZVXState& s = ZVXRegistries();
    const auto it = s.commands.find(id);
    // Unlike GetFunction, this leaves the caller's text as it was when the id is unknown.
    if (it == s.commands.end()) return false;
    text = it->second.text;
    return true;
}

std::vector<unsigned> ZVX::GetImportFuncIDs() {
    return ZVXRegistries().importIds;
}
std::vector<unsigned> ZVX::GetExportFuncIDs() {
    return ZVXRegistries().exportIds;
}
std::vector<std::string> ZVX::GetImportFuncNames() {
    std::vector<std::string> out;
    // Follows the order of importIds, so name i belongs to id i of GetImportFuncIDs.
    for (unsigned id : ZVXRegistries().importIds) out.push_back(ZVXRegistries().importNames[id]);
    return out;
}
std::vector<std::string> ZVX::GetExportFuncNames() {
    std::vector<std::string> out;
    for (unsigned id : ZVXRegistries().exportIds) out.push_back(ZVXRegistries().exportNames[id]);
    return out;
}
std::vector<std::string> ZVX::GetClassicAddIns() {
    // The list may hold empty strings: these are free places among modules still loaded.
    return ZVXRegistries().classicAddIns;
}

// ---- the loaded modules

ZVX* ZVX::Handle(const std::string& path) {
    ZVXState& s = ZVXRegistries();
    // Goes by base name in lower case, so the folder and extension in the path play no part.
    const auto it = s.modules.find(Lower(BaseName(path)));
    return it == s.modules.end() ? nullptr : it->second;
}

void ZVX::Close(const std::string& name) {
    // Drops one reference only. The module stays when others hold it, when it is locked or when it
    // refuses to close.
    if (ZVX* module = Handle(name)) (void)module->Decrement();
}

bool ZVX::IsShuttingDown() {
    return ZVXRegistries().shuttingDown;
}

std::string ZVX::FirstName() {
    int position = 0;
    return NextName(position, false);
}

// position counts the modules already passed, in key order, locked ones included. With "a" locked
// and "b" not, a call with position 0 and all false passes "a", returns "b" and leaves position at
// 2; the next call returns an empty name. Loading or unloading between calls shifts the count.
std::string ZVX::NextName(int& position, bool all) {
    const ZVXState& s = ZVXRegistries();
    int i = 0;
    for (const auto& [key, module] : s.modules) {
        if (i++ < position) continue;
        ++position;
        if (!all && (module->state_ & kLocked)) continue;
        return module->name_;
    }
    return {};
}

void ZVX::Shutdown() {
    ZVXState& s = ZVXRegistries();
    // Set before the loop: it makes Decrement pass over lock and veto, and stops host calls for
    // items about to vanish.
    s.shuttingDown = true;
    // Each pass deletes the first module, whose destructor takes it out of the map. Starting again
    // from begin() avoids holding an iterator across that change.
    while (!s.modules.empty()) {
        ZVX* module = s.modules.begin()->second;
        module->refs_ = 0;  // goes down at once: no veto, no lock
        (void)module->Decrement();
    }
    // The built-in module goes after the loaded ones, so it is still there while their close
    // functions run.
    delete s.builtin;
    s.builtin = nullptr;
    ZVXNamedFunctions::Clear();
    if (ZVCallbackLists::Registered()) ZVCallbackLists::DeregisterCallbacks();
    s.commands.clear();
    s.commandIds.clear();
    s.importIds.clear();
    s.exportIds.clear();
    s.importNames.clear();
    s.exportNames.clear();
    s.popupMenus.clear();
    s.classicAddIns.clear();
    s.lastError.clear();
    // With the registries empty and the flag down, modules can be loaded again.
    s.shuttingDown = false;
}

// Returns -1 when the module stays because of its lock or its own refusal, 1 when other references
// remain, and 0 when it has been destroyed. After 0 the pointer must not be used.
int ZVX::Decrement() {
    ZVXState& s = ZVXRegistries();
    if (!s.shuttingDown && (state_ & kLocked)) return -1;
    // Counts of 1 and 0 both go on to unload, so a module loaded without addRef can be closed too.
    // A refusal below leaves the count unchanged.
    if (refs_ > 1) {
        --refs_;
        return 1;
    }
    if (!s.shuttingDown && library_ != nullptr) {
        if (auto veto = reinterpret_cast<ZVX_CanOpenCloseProc>(::dlsym(library_, ZVX_CAN_OPEN_CLOSE_NAME))) {
            int answer = 0;
            try {
                answer = veto(1);
            } catch (...) {
                answer = 0;
            }
            if (answer != 0) return -1;
        }
    }
    delete this;
    return 0;
}

int ZVX::Increment() {
    return ++refs_;
}
int ZVX::GetRefCount() const {
    return refs_;
}
void ZVX::Lock() {
    state_ |= kLocked;
}
void ZVX::Unlock() {
    state_ &= ~kLocked;
}

// The module's own catalog comes first, then the one set for the built-in module, then the
// program's current texts.
const ZVLanguageCatalog* ZVX::GetResources() const {
    if (ownResources_) return ownResources_.get();
    if (resources_) return resources_;
    return ZVRes::GetResHandle();
}

const std::string& ZVX::Name() const {
    return name_;
}

ZVX::~ZVX() {
    ZVXState& s = ZVXRegistries();
    RemoveFunctions();
    // The name goes before the close functions run, so Handle no longer returns a module that is
    // being destroyed. The address test spares another module registered under the same name.
    if (const auto it = s.modules.find(Lower(name_)); it != s.modules.end() && it->second == this)
        s.modules.erase(it);
    if (opened_) (void)CallFuncs(ZVX_CLOSE);
    // Must come before dlclose: it reads the descriptors and destroys palettes, both of which may
    // depend on the library.
    UnloadInterface();
    if (s.builtin == this) s.builtin = nullptr;
    if (s.current == this) s.current = nullptr;
    // The catalog is freed with the members after this body, so it must not stay current.
    if (ZVHost::Get().CurrentTexts() == ownResources_.get() && ownResources_) ZVRes::SetCurrent(nullptr);
    if (library_ != nullptr) ::dlclose(library_);
}

void ZVX::UnloadInterface() {
    ZVXState& s = ZVXRegistries();
    ZVExtensionHost* host = ZVExtensionHost::Get();
    for (const ZVX_module* d : descriptors_) ZVClassicMenu::RemoveClassicFunctions(d);
    for (auto& [palette, id] : palettes_) {
        // The menu item goes before its palette, so the host shows no item for a palette that is
        // gone. During shutdown the host is left alone.
        if (host && !s.shuttingDown) host->RemovePaletteMenuItem(id);
        palette.reset();
    }
    palettes_.clear();
    if (!builtin_)
        for (std::string& addIn : s.classicAddIns)
            if (addIn == name_) addIn.clear();
    // Emptied places at the end are dropped: the prefixes of the others do not depend on them.
    while (!s.classicAddIns.empty() && s.classicAddIns.back().empty()) s.classicAddIns.pop_back();
    // Every id the module was given, whatever kind of entry it came from.
    for (const ZVX_Function* entry : entries_) {
        const auto it = s.commandIds.find(entry);
        if (it == s.commandIds.end()) continue;
        // Copied now because RemoveFunction erases the map entry that it points to.
        const unsigned id = it->second;
        if (RemoveFunction(entry) == 0) continue;
        if (auto i = std::find(s.importIds.begin(), s.importIds.end(), id); i != s.importIds.end()) {
            s.importIds.erase(i);
            s.importNames.erase(id);
        }
        if (auto e = std::find(s.exportIds.begin(), s.exportIds.end(), id); e != s.exportIds.end()) {
            s.exportIds.erase(e);
            s.exportNames.erase(id);
        }
    }
    entries_.clear();
    for (const ZVX_module* d : descriptors_) {
        // Runs from the end so that erasing a place does not move those still to be checked. The
        // index is also the host's position, so both lists shrink together: for A, B, A, removing
        // A takes out 2, then 0, and leaves B.
        for (std::size_t pos = s.popupMenus.size(); pos-- > 0;) {
            if (s.popupMenus[pos] != d) continue;
            if (host && !s.shuttingDown) host->RemovePopupMenu(static_cast<int>(pos));
            s.popupMenus.erase(s.popupMenus.begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
}

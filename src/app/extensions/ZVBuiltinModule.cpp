// The built-in module's descriptor and its named functions: clearing parts of the settings, the
// picture's scene file, cleaning the active part's database, the design-file (noop) converters and
// the converters that forward to the solids companion module.
#include "app/extensions/ZVBuiltinModule.h"

#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/commands/ZVDataDisplay.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/extensions/ZVSharedLibrary.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVProgressSink.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

#include <map>
#include <string>

namespace {

constexpr unsigned kSceneFilter = 135;
constexpr const char* kNoPart = "No Part to clean";

// ---- the settings

int RegClearAll() { return ZVWinApp::RegClearAll(); }
int RegClearDefault() { return ZVWinApp::RegClearDefault(); }
int RegClearDontWarn() { return ZVWinApp::RegClearDontWarn(); }
int RegClearRecent() { return ZVWinApp::RegClearRecent(); }
int RegClearSettings() { return ZVWinApp::RegClearSettings(); }
int RegClearToolbars() { return ZVWinApp::RegClearToolbars(); }
int RegClearWorkspaces() { return ZVWinApp::RegClearWorkspaces(); }
// A null section is passed on as an empty string, because a std::string must not be built from a
// null pointer.
int RegClearSettingsSection(const char* section) {
    return ZVWinApp::RegClearSettingsSection(section ? section : "");
}

// ---- the picture as a scene file

int ExportHMF() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    ZVDFDocTemplate* docs = frame ? frame->DesignFiles() : nullptr;
    if (!docs) return 0;
    ZVFilePromptRequest request;
    request.open = false;
    request.filter = ZVWinApp::LoadString(kSceneFilter);
    request.defaultExtension = "hmf";
    std::string path;
    if (!docs->PromptFile(request, path)) return 0;
    // Written whole: a failed write leaves an earlier file of that name as it was, and says why.
    const std::string bytes = ZVDisplayDB::Get().SaveScene();
    ZVReplacingFile file;
    // Each step runs only if the one before succeeded, so `written` still holds the first error
    // when the message is shown. The function returns 0 in either case.
    ZVStatus written = file.Open(path);
    if (written) written = file.Write(bytes);
    if (written) written = file.Commit();
    if (!written) ZVWinApp::DoMessageBox(written.error().message, ZVMB::OK | ZVMB::IconError);
    return 0;
}

// ---- the database

int CleanDatabase() {
    ZVPartDoc* part = GetActivePartDoc();
    if (!part || !part->GetDatabase()) {
        ZVWinApp::DoMessageBox(kNoPart, ZVMB::OK | ZVMB::IconError);
        return 0;
    }
    {
        // The destructor takes the wait cursor back on every way out of the block, an exception
        // included. `wait` is declared before `report`, so it is destroyed after it.
        struct WaitCursor {
            WaitCursor() { ZVProgressSink::Current().WaitCursor(true); }
            ~WaitCursor() { ZVProgressSink::Current().WaitCursor(false); }
        } wait;
        ZVDataDisplay report(0);
        (void)part->GetDatabase()->OnCleanObject(report.text);
        (void)report.DoModal();
    }
    // Declared after the block, so errors are suppressed while the state is noted, not during the
    // cleaning or its report.
    ZVSuppressErrors quiet;
    part->NoteState(true);
    return 0;
}

// ---- the converters

int NoopExport(ZVPartDoc*, const char*) { return 0; }
int NoopImport(ZVPartDoc*, const char*) { return 0; }
int NoopOptions(int, void*) { return 0; }

// The solids companion module and the entry points found in it so far.
struct Companion {
    std::string path;  // empty: the support folder's
    ZVSharedLibrary library;
    // Holds only names that were found. The addresses point into the loaded library, so the map
    // must be emptied whenever the library is freed.
    std::map<std::string, void*> found;

    // Looks in the cache first, then loads the library if it is not loaded yet, then asks it for
    // the symbol. Null means that the load or the lookup failed; neither failure is remembered, so
    // the next call tries again.
    void* Entry(const char* name) {
        if (const auto it = found.find(name); it != found.end()) return it->second;
        if (!library.IsLoaded()) {
            const std::string at = path.empty() ? ZVWinApp::GetSupportPath() + "/" + ZVApplication::kCompanionModules[0]
                                                : path;
            if (!library.Load(at)) return nullptr;
        }
        void* entry = library.Symbol(name);
        if (entry) found[name] = entry;
        return entry;
    }
};

// Built on the first call and shared by all the converters and by ZVBuiltinSetCompanionPath, so a
// library loaded for one format serves the others.
Companion& SolidsCompanion() {
    static Companion companion;
    return companion;
}

// A missing entry point is named in an error box.
int Missing(const char* name) {
    return ZVWinApp::DoMessageBox(std::string("GetProcAddress(") + name + ") failed", ZVMB::OK | ZVMB::IconError);
}

// The cast is unchecked: `name` must belong to a function with the signature of ZVConverterProc. A
// missing entry gives -1 after the error box; otherwise the module's own result is passed through
// unchanged.
int Convert(const char* name, ZVPartDoc* part, const char* path) {
    const auto entry = reinterpret_cast<ZVConverterProc>(SolidsCompanion().Entry(name));
    if (!entry) {
        (void)Missing(name);
        return -1;
    }
    return entry(part, path);
}

// Unlike Convert, a missing entry returns the message box's answer, not -1.
int Options(const char* name, int type, void* config) {
    const auto entry = reinterpret_cast<ZVConverterOptionsProc>(SolidsCompanion().Entry(name));
    if (!entry) return Missing(name);
    return entry(type, config);
}

// The strings here are the names looked up in the companion module. They differ from the names
// this module publishes in kDescriptions, such as satbcvt_export, so renaming one side must not
// touch the other.
int SatExport(ZVPartDoc* part, const char* path) { return Convert("BatchExportSat", part, path); }
int SatImport(ZVPartDoc* part, const char* path) { return Convert("BatchImportSat", part, path); }
int SatOptions(int type, void* config) { return Options("BatchOptionsSat", type, config); }
int SrfExport(ZVPartDoc* part, const char* path) { return Convert("BatchExportSrf", part, path); }
int SrfImport(ZVPartDoc* part, const char* path) { return Convert("BatchImportSrf", part, path); }
int SrfOptions(int type, void* config) { return Options("BatchOptionsSrf", type, config); }
int StlExport(ZVPartDoc* part, const char* path) { return Convert("BatchExportStl", part, path); }
int StlImport(ZVPartDoc* part, const char* path) { return Convert("BatchImportStl", part, path); }
int StlOptions(int type, void* config) { return Options("BatchOptionsStl", type, config); }

// ---- functions whose work this program does not have: each tells the user so

int NotAvailable(const char* name) {
    (void)ZVWinApp::DoMessageBox(std::string("The function ") + name + " is not available in this version.",
                                 ZVMB::OK | ZVMB::IconInformation);
    return 1;
}
int Testbed() { return NotAvailable("testbed"); }

// ---- the local operations, served by the solids commands when they are installed

std::map<std::string, ZVLocalOperationProc>& LocalOperations() {
    // Being local to the function, the map is built on first use, so a handler can be registered
    // even while other static objects are still being initialised.
    static std::map<std::string, ZVLocalOperationProc> handlers;
    return handlers;
}
int LocalOperation(const char* name) {
    const auto it = LocalOperations().find(name);
    // An empty handler counts as not installed, so registering one puts the operation back to the
    // "not available" message.
    return it != LocalOperations().end() && it->second ? it->second() : NotAvailable(name);
}
// The table stores bare function addresses and passes no name along, so each local operation needs
// a small function of its own that supplies its name to LocalOperation.
int ReBlendDemo() {
    return LocalOperation("ReBlendDemo");
}
int ShellDemo() {
    return LocalOperation("ShellDemo");
}
int PruneDemo() {
    return LocalOperation("PruneDemo");
}
int PatternDemo() {
    return LocalOperation("PatternDemo");
}
int HoleDemo() {
    return LocalOperation("HoleDemo");
}

}  // namespace

// A name outside these five is ignored without a message, and a second handler for the same name
// replaces the first. The spelling must match what the functions above look up: a new operation
// needs its name here, its own function, and a row in both tables below.
void ZVBuiltinSetLocalOperation(const std::string& name, ZVLocalOperationProc handler) {
    static const char* const kNames[] = {"ReBlendDemo", "ShellDemo", "PruneDemo", "PatternDemo", "HoleDemo"};
    for (const char* known : kNames)
        if (name == known) LocalOperations()[name] = handler;
}

namespace {

// ---- the descriptor

// Through the generic function pointer type, which any function pointer converts to and back.
template <typename F>
ZVX_NamedProc Slot(F function) {
    // The stored pointer has lost its real signature. Whoever calls it must first cast it back to
    // the function's true type, as a call through another type is undefined behaviour.
    return reinterpret_cast<ZVX_NamedProc>(reinterpret_cast<void (*)()>(function));
}

// Kinds: run by name, called by the program with arguments, a converter's options. The help text
// names the parameters.
#define ZV_DESCRIPTION(name, kind, params, flags) ZVX_Description{name, 0, kind, name, params, flags}
// Position matters: entry n describes function n of kFunctions, so a row added or moved here needs
// the same change there. Index 6, for example, is ExportHMF in both. The macro uses the name a
// second time as the help text.
const ZVX_Description kDescriptions[] = {
    ZV_DESCRIPTION("testbed", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("ReBlendDemo", ZVX_KIND_RUN, "", 4),
    ZV_DESCRIPTION("ShellDemo", ZVX_KIND_RUN, "", 4),
    ZV_DESCRIPTION("PruneDemo", ZVX_KIND_RUN, "", 4),
    ZV_DESCRIPTION("PatternDemo", ZVX_KIND_RUN, "", 4),
    ZV_DESCRIPTION("HoleDemo", ZVX_KIND_RUN, "", 4),
    ZV_DESCRIPTION("ExportHMF", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearAll", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearDefault", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearDontWarn", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearRecent", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearSettings", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearToolbars", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearWorkspaces", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("RegClearSettingsSection", ZVX_KIND_CALLED, "lpszSection", 0),
    ZV_DESCRIPTION("CleanDatabase", ZVX_KIND_RUN, "", 0),
    ZV_DESCRIPTION("noopbcvt_export", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("noopbcvt_import", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("noop_options", ZVX_KIND_OPTIONS, "nType, pCfg", 0),
    ZV_DESCRIPTION("satbcvt_export", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("satbcvt_import", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("sat_options", ZVX_KIND_OPTIONS, "nType, pCfg", 0),
    ZV_DESCRIPTION("srfbcvt_export", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("srfbcvt_import", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("srf_options", ZVX_KIND_OPTIONS, "nType, pCfg", 0),
    ZV_DESCRIPTION("stlbcvt_export", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("stlbcvt_import", ZVX_KIND_CALLED, "pCfg", 0),
    ZV_DESCRIPTION("stl_options", ZVX_KIND_OPTIONS, "nType, pCfg", 0),
};
#undef ZV_DESCRIPTION
// The count comes from the descriptions and also sizes kFunctions. One function too many does not
// compile, but one too few compiles and leaves a null pointer in the last row, and two swapped
// rows go unnoticed.
constexpr int kNamedCount = sizeof kDescriptions / sizeof kDescriptions[0];

// In table order, row n described by kDescriptions[n].
const ZVX_NamedProc kFunctions[kNamedCount] = {
    Slot(&Testbed),          Slot(&ReBlendDemo),        Slot(&ShellDemo),        Slot(&PruneDemo),
    Slot(&PatternDemo),      Slot(&HoleDemo),           Slot(&ExportHMF),        Slot(&RegClearAll),
    Slot(&RegClearDefault),  Slot(&RegClearDontWarn),   Slot(&RegClearRecent),   Slot(&RegClearSettings),
    Slot(&RegClearToolbars), Slot(&RegClearWorkspaces), Slot(&RegClearSettingsSection),
    Slot(&CleanDatabase),    Slot(&NoopExport),         Slot(&NoopImport),       Slot(&NoopOptions),
    Slot(&SatExport),        Slot(&SatImport),          Slot(&SatOptions),       Slot(&SrfExport),
    Slot(&SrfImport),        Slot(&SrfOptions),         Slot(&StlExport),        Slot(&StlImport),
    Slot(&StlOptions),
};

// The module points at the arrays beside it, and `named` points into `rows`. A copy would still
// refer to the arrays of the object it was copied from, so the one instance is used in place.
struct Tables {
    ZVX_NamedFunction rows[kNamedCount];
    const ZVX_NamedFunction* named[kNamedCount];
    const ZVX_Description* descriptions[kNamedCount];
    // The braces zero every field, so the ones the constructor does not set stay null or 0.
    ZVX_module module{};

    Tables() {
        for (int i = 0; i < kNamedCount; ++i) {
            // Joins the two tables: row i takes its name and description from kDescriptions[i] and
            // its address from kFunctions[i].
            rows[i] = ZVX_NamedFunction{kDescriptions[i].name, nullptr, nullptr, 0, &kDescriptions[i], kFunctions[i]};
            named[i] = &rows[i];
            descriptions[i] = &kDescriptions[i];
        }
        module.namedCount = kNamedCount;
        module.named = named;
        module.descriptionCount = kNamedCount;
        module.descriptions = descriptions;
        // The program's own palettes, import and export entries, toolbar entries and classic-menu
        // entries join here as their commands are built.
        module.product = ZVWinApp::GetProductName();
    }
};

}  // namespace

const ZVX_module& ZVBuiltinDescriptor() {
    // The tables are built on the first call and last until the program ends, so the returned
    // reference stays valid and the product name is read just once.
    static const Tables tables;
    return tables.module;
}

void ZVBuiltinSetCompanionPath(const std::string& path) {
    Companion& c = SolidsCompanion();
    // The cached addresses lie in the library that is about to be freed, so they go with it.
    // Nothing is loaded here: the next converter call loads from the new path, or from the support
    // folder if the path is empty. No converter of the old library may still be running.
    c.found.clear();
    c.library.Free();
    c.path = path;
}

/*
 * Keeps the registry of named functions as one ordered list per name, with an index from function
 * pointer to list and a sorted table of names that can be run. Functions enter through Register
 * and Table, are found and called through the lookups, and leave through RemoveModuleFunctions.
 * Callers hold the address of a ZVXFunction's pointer rather than the function itself, so
 * registering or unloading rewrites the object in place instead of replacing it. The handedOut_
 * mark set by the lookups decides at unload whether the object is deleted or survives as a
 * placeholder with a stub. Lists, index and name table live in the shared ZVXRegistries state and
 * must change together.
 */
#include "extension/ZVX.h"
#include "extension/ZVXFunction.h"
#include "extension/ZVXState.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <strings.h>
#include <utility>

namespace zvx_detail {
// The two callback kinds share this entry: a plain event passes its ZVCallbackEvent as values with
// a null document, an overlay passes its ZVRefOverlayValues and the document.
void CallForEvent(ZVX_NamedProc function, const char* list, void* values, void* document);
}

namespace {

constexpr unsigned kNotAvailable = 225;
constexpr std::size_t kStubs = 2048;
constexpr std::size_t kMaxName = 255;

// A placeholder's reporting stub must know the name it reports, yet callers call it without an
// argument: each placeholder takes one of a fixed set of stubs, each bound to its own name.
std::array<std::string, kStubs> g_stubNames;
std::array<bool, kStubs> g_stubUsed{};

// The 1 returned is what the caller of an unavailable function gets as its result, unlike the 0 of
// NothingStub.
int Report(const std::string& name) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNotAvailable, {name});
    return 1;
}

// The index is part of the type, so each N gives a separate function with its own address. That
// lets a plain pointer without arguments find its name, and lets listByFunc tell one placeholder
// from another.
template <std::size_t N>
int ReportingStub() {
    return Report(g_stubNames[N]);
}

// Expands to one ReportingStub per index, so g_stubs[i] reports g_stubNames[i]; the two arrays
// must keep the same size and order.
template <std::size_t... N>
constexpr std::array<ZVX_NamedProc, sizeof...(N)> MakeStubs(std::index_sequence<N...>) {
    return {&ReportingStub<N>...};
}
const std::array<ZVX_NamedProc, kStubs> g_stubs = MakeStubs(std::make_index_sequence<kStubs>{});

// When every stub is taken: reports without the name.
int SharedReportingStub() {
    return Report(std::string());
}
// The do-nothing stub, shared by every placeholder that ends a list.
int NothingStub() {
    return 0;
}

// Takes the lowest free stub. With all 2048 in use, index becomes -1 and the shared stub is given,
// so the later ReleaseStub has nothing to free.
ZVX_NamedProc AcquireStub(const std::string& name, int& index) {
    for (std::size_t i = 0; i < kStubs; ++i) {
        if (g_stubUsed[i]) continue;
        g_stubUsed[i] = true;
        g_stubNames[i] = name;
        index = static_cast<int>(i);
        return g_stubs[i];
    }
    index = -1;
    return &SharedReportingStub;
}

// Resets the index to -1, so a second release is harmless and cannot free a stub that another
// placeholder has taken since.
void ReleaseStub(int& index) {
    if (index < 0) return;
    g_stubUsed[static_cast<std::size_t>(index)] = false;
    g_stubNames[static_cast<std::size_t>(index)].clear();
    index = -1;
}

// Only the low 16 bits of the kind count, read as signed: 0x10002 gives 2, and 0xFFFF gives -1. A
// function without a description counts as one that can be run.
int Kind(const ZVXFunction& f) {
    if (f.Description() == nullptr) return ZVX_KIND_RUN;
    return static_cast<int16_t>(static_cast<uint32_t>(f.Description()->kind) & 0xFFFFu);
}

bool LessNoCase(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

void RemoveExec(const std::string& name) {
    std::vector<std::string>& exec = ZVXRegistries().execFuncs;
    exec.erase(
        std::remove_if(exec.begin(), exec.end(),
                       [&name](const std::string& n) { return ::strcasecmp(n.c_str(), name.c_str()) == 0; }),
        exec.end());
}

// Builds the key a callback is added under, such as "<Abc>run" for module Abc and function run.
// Registration and removal must both use it, or the callback would outlive its module.
std::string JoinKey(const ZVX& module, const std::string& name) {
    return "<" + module.Name() + ">" + name;
}

}  // namespace

// ---- ZVXFunction

ZVXFunction::ZVXFunction(const std::string& name) : name_(name) {
    flags_ = kPlaceholder;
    function_ = AcquireStub(name_, stub_);
}

// The display name wins over the row's name as the registered name. Strings are copied, but the
// description stays a pointer into the descriptor, which must therefore live as long as the
// function is registered.
ZVXFunction::ZVXFunction(const ZVX_NamedFunction& row, ZVX* module)
    : name_(row.displayName ? row.displayName : (row.name ? row.name : "")),
      function_(row.function),
      flags_(row.flags),
      module_(module),
      hasKey_(row.unhideKey != nullptr),
      unhideKey_(row.unhideKey ? row.unhideKey : ""),
      rowName_(row.name ? row.name : ""),
      description_(row.description) {}

ZVXFunction::~ZVXFunction() {
    ReleaseStub(stub_);
}

// The name becomes runnable only if this function heads its list; further back, another function
// answers for the name.
int ZVXFunction::Unhide(const std::string& key) {
    if (!hasKey_ || (flags_ & kUnhidden)) return 0;
    if (key != unhideKey_) return -2;
    flags_ |= kUnhidden;
    ZVXOverlayList* list = nullptr;
    if (ZVX::GetList(name_, list) && !list->functions.empty() && list->functions.front() == this)
        ZVXNamedFunctions::AddExec(*list);
    return 0;
}

// ---- the lists

void ZVXNamedFunctions::AddExec(const ZVXOverlayList& list) {
    if (list.functions.empty()) return;
    const ZVXFunction& head = *list.functions.front();
    // Event functions wait for their event: they are not run by name.
    if (head.IsPlaceholder() || list.callback) return;
    if (head.hasKey_ && !(head.flags_ & ZVXFunction::kUnhidden)) return;
    if (Kind(head) > ZVX_KIND_RUN) return;
    std::vector<std::string>& exec = ZVXRegistries().execFuncs;
    // The search relies on the table being sorted by the same case-insensitive order. Names that
    // differ only in case share one entry, the first one's spelling.
    const auto at = std::lower_bound(exec.begin(), exec.end(), head.name_, LessNoCase);
    if (at != exec.end() && ::strcasecmp(at->c_str(), head.name_.c_str()) == 0) return;
    exec.insert(at, head.name_);
}

// Turns the object into a placeholder without moving it: name, address and handedOut_ stay, so
// slots already given out now reach the stub. The flags are overwritten, not merged, which also
// drops the unhidden state.
void ZVXNamedFunctions::MakePlaceholder(ZVXFunction& f, bool reporting) {
    // Returns any stub held before, since the next line overwrites the index.
    ReleaseStub(f.stub_);
    f.function_ = reporting ? AcquireStub(f.name_, f.stub_) : &NothingStub;
    f.flags_ = ZVXFunction::kPlaceholder;
    f.module_ = nullptr;
    f.hasKey_ = false;
    f.unhideKey_.clear();
    f.rowName_.clear();
    f.description_ = nullptr;
}

// Takes ownership of f and may delete it, either as a duplicate or after copying it into a
// placeholder. Callers must not use the pointer afterwards unless they know that neither case
// applies.
int ZVX::Table(ZVXFunction* f, ZVX* module) {
    if (f == nullptr) return 0;
    ZVXState& s = ZVXRegistries();
    if (module != nullptr && module->functions_.count(f->name_) != 0) {
        // A module that names two functions alike keeps the first.
        delete f;
        return 0;
    }
    auto it = s.lists.find(f->name_);
    if (it != s.lists.end() && !it->second->functions.empty()) {
        ZVXOverlayList& list = *it->second;
        ZVXFunction* first = list.functions.front();
        if (!first->IsPlaceholder() || first->module_ != nullptr) {
            // With a list [A], registering B gives [B, A] when ZVX_FIRST is set and [A, B]
            // otherwise.
            if (f->flags_ & ZVX_FIRST)
                list.functions.insert(list.functions.begin(), f);
            else
                list.functions.push_back(f);
            s.listByFunc[f->function_] = &list;
            if (module) module->functions_[f->name_] = f;
            return 0;
        }
        // The placeholder takes the function's place: slots handed out for it now reach the function.
        s.listByFunc.erase(first->function_);
        // The index entry above had to go while function_ still held the stub. The stub itself
        // goes back to the pool before the new pointer is written. handedOut_ is deliberately not
        // copied, so the slot keeps its protection when this module unloads in turn.
        ReleaseStub(first->stub_);
        first->name_ = f->name_;
        first->function_ = f->function_;
        first->flags_ = f->flags_;
        first->module_ = f->module_;
        first->hasKey_ = f->hasKey_;
        first->unhideKey_ = f->unhideKey_;
        first->rowName_ = f->rowName_;
        first->description_ = f->description_;
        delete f;
        s.listByFunc[first->function_] = &list;
        if (module) module->functions_[first->name_] = first;
        ZVXNamedFunctions::AddExec(list);
        return 0;
    }
    // An emptied callback list stays in the map, so the list found here may exist without
    // functions; it is then reused with its callback flag.
    if (it == s.lists.end()) {
        auto list = std::make_unique<ZVXOverlayList>();
        list->callback = ZVCallbackLists::Find(f->name_) != nullptr;
        it = s.lists.emplace(f->name_, std::move(list)).first;
    }
    ZVXOverlayList& list = *it->second;
    list.functions.push_back(f);
    // NothingStub is shared by many placeholders, so it cannot stand for a single list in the
    // index.
    if (f->function_ != &NothingStub) s.listByFunc[f->function_] = &list;
    if (module) module->functions_[f->name_] = f;
    ZVXNamedFunctions::AddExec(list);
    return 0;
}

void ZVXNamedFunctions::Register(ZVX& module, const ZVX_NamedFunction& row) {
    auto* f = new ZVXFunction(row, &module);
    // Copied before Table, which may delete f.
    const std::string name = f->name_;
    const std::size_t before = module.functions_.size();
    ZVX::Table(f, &module);
    // An unchanged count means Table dropped the row as a duplicate; hooking its callback would
    // run a function the module does not own under that name.
    if (module.functions_.size() == before || row.function == nullptr) return;
    // A function named as a callback list follows that list's events.
    if (ZVCallbackLists::Find(name) == nullptr) return;
    ZVXCallback callback;
    callback.name = JoinKey(module, name);
    callback.flags = row.flags & ZVXCallback::kFirst;
    const ZVX_NamedProc proc = row.function;
    // The lambdas capture the function pointer itself, not the slot, so they must be removed
    // before the module's code goes away.
    callback.onEvent = [proc, name](const ZVCallbackEvent& event) {
        zvx_detail::CallForEvent(proc, name.c_str(), const_cast<ZVCallbackEvent*>(&event), nullptr);
    };
    callback.onOverlay = [proc, name](ZVPartDoc* doc, const std::vector<ZVCopious*>&,
                                      ZVRefOverlayValues& values) {
        zvx_detail::CallForEvent(proc, name.c_str(), &values, doc);
    };
    (void)ZVCallbackLists::Add(name, std::move(callback));
}

// Each function ends in one of four ways, depending on its place in the list and on whether a
// caller holds its slot: deleted, kept as a reporting placeholder, kept as a silent one at the
// end, or moved to the retired store. During shutdown the first two branches keep nothing.
void ZVXNamedFunctions::RemoveModuleFunctions(ZVX& module) {
    ZVXState& s = ZVXRegistries();
    for (auto& [key, f] : module.functions_) {
        if (ZVCallbackLists::Find(key) != nullptr) (void)ZVCallbackLists::Remove(key, JoinKey(module, key));
        // Must come before MakePlaceholder, which replaces the pointer used as the key.
        s.listByFunc.erase(f->function_);
        const auto it = s.lists.find(f->name_);
        if (it == s.lists.end()) continue;
        ZVXOverlayList& list = *it->second;
        const auto at = std::find(list.functions.begin(), list.functions.end(), f);
        if (at == list.functions.end()) continue;
        const bool last = at + 1 == list.functions.end();
        if (list.functions.size() == 1) {
            RemoveExec(f->name_);
            if (f->handedOut_ && !s.shuttingDown) {
                // Callers hold its slot: it stays, reporting that the function is not available.
                MakePlaceholder(*f, true);
                s.listByFunc[f->function_] = &list;
                continue;
            }
            list.functions.clear();
            delete f;
            // A callback list is kept even when empty, so its entry is found again by the next
            // registration.
            if (!list.callback) s.lists.erase(it);
            continue;
        }
        if (last && f->handedOut_ && !s.shuttingDown) {
            // The function before it may call it as its parent: it stays and does nothing.
            MakePlaceholder(*f, false);
            continue;
        }
        // In [B, A], unloading B leaves [A]. If B's slot was handed out, the object moves to the
        // retired store so that the held address still leads to a stub.
        list.functions.erase(at);
        if (f->handedOut_) {
            MakePlaceholder(*f, true);
            s.retired.emplace_back(f);
        } else {
            delete f;
        }
    }
    module.functions_.clear();
}

// Deletes the functions without touching the modules' own maps, so modules must have removed
// theirs first, or those maps would hold dangling pointers.
void ZVXNamedFunctions::Clear() {
    ZVXState& s = ZVXRegistries();
    for (auto& [name, list] : s.lists)
        for (ZVXFunction* f : list->functions) delete f;
    s.lists.clear();
    s.listByFunc.clear();
    s.execFuncs.clear();
    s.retired.clear();
}

void ZVX::RemoveFunctions() {
    ZVXNamedFunctions::RemoveModuleFunctions(*this);
}

// ---- lookups

ZVX_NamedProc* ZVX::GetFunc(const std::string& name) {
    const auto it = functions_.find(name);
    if (it == functions_.end()) return nullptr;
    // Marking happens whenever a slot leaves the registry; without it, unloading would delete the
    // object under the caller.
    it->second->handedOut_ = true;
    return it->second->Slot();
}

// With a module given, create is ignored. An existing but empty list gives null even with create.
ZVX_NamedProc* ZVX::GetFunc(ZVX* module, const std::string& name, bool create) {
    if (module != nullptr) return module->GetFunc(name);
    ZVXState& s = ZVXRegistries();
    const auto it = s.lists.find(name);
    if (it != s.lists.end()) {
        if (it->second->functions.empty()) return nullptr;
        ZVXFunction* first = it->second->functions.front();
        first->handedOut_ = true;
        return first->Slot();
    }
    if (!create || name.empty() || name.size() > kMaxName) return nullptr;
    auto* placeholder = new ZVXFunction(name);
    placeholder->handedOut_ = true;
    // No list of this name exists here and no module is passed, so Table stores the placeholder
    // itself and the pointer remains valid below.
    Table(placeholder, nullptr);
    return placeholder->Slot();
}

ZVX_NamedProc* ZVX::GetFunc(const std::string& name, ZVX*& module) {
    module = nullptr;
    if (name.empty() || name.front() != '<') return GetFunc(nullptr, name, false);
    const std::size_t close = name.find('>');
    if (close == std::string::npos) {
        ZVXRegistries().lastError = "the module name is not closed with '>': " + name.substr(0, 80);
        return nullptr;
    }
    // For "<Abc>run" the bracket closes at position 4, giving module "Abc" and function "run".
    const std::string moduleName = name.substr(1, close - 1);
    const std::string function = name.substr(close + 1);
    // Only a module's base name: it is looked for in the module folders alone.
    if (moduleName.empty() || moduleName.find('.') != std::string::npos ||
        moduleName.find('/') != std::string::npos) {
        ZVXRegistries().lastError = "not a module name: " + moduleName.substr(0, 80);
        return nullptr;
    }
    // A module already loaded is used without raising its count; only a load made here adds a
    // reference.
    ZVX* found = Handle(moduleName);
    if (found == nullptr) found = Load(moduleName, true);
    if (found == nullptr) return nullptr;
    ZVX_NamedProc* slot = found->GetFunc(function);
    if (slot == nullptr) {
        ZVXRegistries().lastError =
            "the module " + found->Name() + " has no function " + function.substr(0, 80);
        return nullptr;
    }
    module = found;
    return slot;
}

int ZVX::GetList(const std::string& name, ZVXOverlayList*& list) {
    const ZVXState& s = ZVXRegistries();
    const auto it = s.lists.find(name);
    list = it == s.lists.end() ? nullptr : it->second.get();
    return list != nullptr;
}

int ZVX::GetListByFunc(ZVX_NamedProc function, ZVXOverlayList*& list) {
    const ZVXState& s = ZVXRegistries();
    const auto it = s.listByFunc.find(function);
    list = it == s.listByFunc.end() ? nullptr : it->second;
    return list != nullptr;
}

// In [B, A] the parent of B is A, while A has none. The result is marked as handed out, so
// unloading A leaves a do-nothing function at the end for B to call.
ZVX_NamedProc* ZVX::Parent(ZVX_NamedProc function) {
    ZVXOverlayList* list = nullptr;
    if (!GetListByFunc(function, list) || list->callback) return nullptr;
    for (std::size_t i = 0; i + 1 < list->functions.size(); ++i) {
        if (list->functions[i]->function_ != function) continue;
        ZVXFunction* parent = list->functions[i + 1];
        parent->handedOut_ = true;
        return parent->Slot();
    }
    return nullptr;
}

int ZVX::IsExecutable(ZVX_NamedProc* slot) {
    if (slot == nullptr) return 0;
    ZVXOverlayList* list = nullptr;
    if (!GetListByFunc(*slot, list)) return 0;
    // Compares slot addresses, not function pointers: a caller's own copy of the pointer finds the
    // list but matches no slot, giving -2.
    for (ZVXFunction* f : list->functions)
        if (f->Slot() == slot) return f->IsPlaceholder() ? -1 : 0;
    return -2;
}

bool ZVX::ExecuteFunction(const std::string& name) {
    ZVXOverlayList* list = nullptr;
    if (!GetList(name, list) || list->functions.empty()) return false;
    ZVXFunction* first = list->functions.front();
    if (first->IsPlaceholder() || Kind(*first) > ZVX_KIND_RUN) return false;
    const ZVX_NamedProc function = first->function_;
    // The module's texts stay in force until the call returns; a function without a module runs
    // with null here.
    ZVXTextsScope texts(first->module_ ? first->module_->GetResources() : nullptr);
    return ZVXNamedFunctions::Call(function, name);
}

std::vector<std::string> ZVX::GetExecFuncs() {
    return ZVXRegistries().execFuncs;
}

std::string ZVX::FirstFuncName() {
    int position = 0;
    return NextFuncName(position);
}

// The position is a plain index into the sorted table, so names added or removed between calls
// shift what comes next. A caller that began with FirstFuncName continues from position 1, since 0
// gives the first name again.
std::string ZVX::NextFuncName(int& position) {
    const std::vector<std::string>& exec = ZVXRegistries().execFuncs;
    if (position < 0 || static_cast<std::size_t>(position) >= exec.size()) return {};
    return exec[static_cast<std::size_t>(position++)];
}

void ZVX::ExecuteNamedFunction(const std::string&) {}

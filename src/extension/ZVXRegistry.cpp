/*
 * Serves the application's requests about extension modules by passing them to ZVX's static
 * functions; the registry object keeps no data of its own. At start-up the registry is installed
 * and the built-in module created first, then the autoload modules are loaded. After that a
 * command id can be turned into a callable, while functions asked for by name are reached through
 * a slot that ZVX looks up. GetFunction's callable and RunModuleFunction make the module's texts
 * current around such a call.
 */
#include "extension/ZVXRegistry.h"

#include "app/startup/ZVApplication.h"
#include "app/extensions/ZVBuiltinModule.h"
#include "extension/ZVX.h"
#include "extension/ZVXState.h"

#include <iostream>

bool ZVXRegistry::GetFunction(unsigned id, ZVExtensionCommand& command) const {
    const ZVX_Function* entry = nullptr;
    const ZVLanguageCatalog* texts = nullptr;
    std::string help;
    // On a false return the command is left untouched.
    if (!ZVX::GetFunction(id, entry, texts, help) || entry == nullptr) return false;
    command.flags = entry->flags & (ZVExtensionCommand::kImmediate | ZVExtensionCommand::kWhileLocked);
    command.helpFile = help;
    command.texts = texts;
    (void)ZVX::GetString(id, command.description);
    // The closure keeps the entry pointer, not a copy of the row, so the row must stay alive for
    // as long as the command can be run.
    command.run = [entry, id] {
        if (entry->function != nullptr) {
            (void)ZVXNamedFunctions::CallCommand(entry->function, entry->argument,
                                                 "command " + std::to_string(id));
            return;
        }
        if (entry->name == nullptr) return;
        // A named function: "<Module>name" loads its module when needed; it runs with its module's
        // texts current.
        ZVX* module = nullptr;
        // The name is looked up at every run, not once when the command is fetched, so the
        // function called is the one in the slot at that moment.
        ZVX_NamedProc* slot = ZVX::GetFunc(entry->name, module);
        if (slot == nullptr || *slot == nullptr) return;
        ZVXTextsScope texts(module ? module->GetResources() : nullptr);
        (void)ZVXNamedFunctions::Call(*slot, entry->name);
    };
    return true;
}

bool ZVXRegistry::Load(const std::string& path) {
    return ZVX::Load(path, false) != nullptr;
}

std::vector<std::string> ZVXRegistry::ModuleNames() const {
    std::vector<std::string> names;
    int position = 0;
    // The same position goes into every call to carry the walk forward; the first empty name ends
    // it.
    for (std::string name = ZVX::NextName(position, false); !name.empty();
         name = ZVX::NextName(position, false))
        names.push_back(name);
    return names;
}

void ZVXRegistry::Close(const std::string& name) {
    ZVX::Close(name);
}

std::vector<std::string> ZVXRegistry::ExecutableFunctions() const {
    return ZVX::GetExecFuncs();
}

bool ZVXRegistry::ExecuteFunction(const std::string& name) {
    return ZVX::ExecuteFunction(name);
}

namespace {
std::vector<std::pair<unsigned, std::string>> Zip(const std::vector<unsigned>& ids,
                                                  const std::vector<std::string>& names) {
    std::vector<std::pair<unsigned, std::string>> out;
    // Pairs by index and stops at the shorter list: three ids with two names give two pairs.
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i) out.emplace_back(ids[i], names[i]);
    return out;
}
}  // namespace

std::vector<std::pair<unsigned, std::string>> ZVXRegistry::ImportEntries() const {
    return Zip(ZVX::GetImportFuncIDs(), ZVX::GetImportFuncNames());
}

std::vector<std::pair<unsigned, std::string>> ZVXRegistry::ExportEntries() const {
    return Zip(ZVX::GetExportFuncIDs(), ZVX::GetExportFuncNames());
}

bool ZVXRegistry::RunModuleFunction(const std::string& reference, std::string& reason) {
    ZVX* module = nullptr;
    ZVX_NamedProc* slot = ZVX::GetFunc(reference, module);
    if (slot == nullptr || module == nullptr) {
        // ZVX's own error text wins; the fallback quotes at most 80 characters of the reference.
        reason = ZVX::LastError().empty() ? "no module serves " + reference.substr(0, 80) : ZVX::LastError();
        return false;
    }
    ZVXTextsScope texts(module->GetResources());
    if (!ZVXNamedFunctions::Call(*slot, reference)) {
        reason = ZVX::LastError();
        return false;
    }
    return true;
}

ZVTranslatorFunction ZVXRegistry::FindTranslator(const std::string& module, const std::string& name) {
    ZVTranslatorFunction result;
    ZVX* owner = nullptr;
    // An empty module name skips the load, so the lookup below runs with a null owner and the
    // result's texts stay as constructed.
    if (!module.empty()) {
        owner = ZVX::Load(module, false);
        if (!owner) return result;  // NoModule
        result.texts = owner->GetResources();
    }
    ZVX_NamedProc* slot = ZVX::GetFunc(owner, name, false);
    // A placeholder slot (a name asked for that no module serves) has no function to call.
    if (!slot || !*slot || ZVX::IsExecutable(slot) == -1) {
        result.found = ZVTranslatorFunction::Found::NoFunction;
        return result;
    }
    result.found = ZVTranslatorFunction::Found::Yes;
    result.slot = slot;
    return result;
}

void ZVXRegistry::Shutdown() {
    ZVX::Shutdown();
}

ZVXRegistry& ZVXRegistry::Install() {
    // Built on the first call and kept until the program ends, so the address given to Set stays
    // valid and a repeated Install sets the same one.
    static ZVXRegistry registry;
    ZVExtensionRegistry::Set(&registry);
    return registry;
}

void ZVExtensionStartup::AddSteps(ZVApplication& app) {
    using Step = ZVApplication::Step;
    (void)app.AddToStep(Step::CreateExtensionInterface, [] {
        ZVXRegistry::Install();
        (void)ZVX::CreateBuiltin(ZVBuiltinDescriptor());
        ZVX::LoadBuiltinInterface();
        return true;
    });
    (void)app.AddToStep(Step::LoadExtensionModules, [&app] {
        // A module that does not load is told on the log, once: the load tells its reason itself
        // (LastError), only a failure without one is told here. The others still load.
        for (const std::string& path : app.AutoloadModules())
            if (ZVX::Load(path, false) == nullptr && ZVX::LastError().empty())
                std::cerr << "zolven: the module " << path << " could not be loaded\n";
        // True even when a load failed, so one bad module does not fail the step.
        return true;
    });
}

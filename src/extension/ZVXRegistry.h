#pragma once
// What the application's commands ask of the extension modules, answered by the loaded modules
// (ZVX). Install() makes it the registry in charge; the start-up steps (ZVExtensionStartup) do so.
#include "app/extensions/ZVExtensionRegistry.h"

class ZVApplication;

class ZVXRegistry final : public ZVExtensionRegistry {
public:
    bool GetFunction(unsigned id, ZVExtensionCommand& entry) const override;
    bool Load(const std::string& path) override;
    std::vector<std::string> ModuleNames() const override;
    void Close(const std::string& name) override;
    std::vector<std::string> ExecutableFunctions() const override;
    bool ExecuteFunction(const std::string& name) override;
    std::vector<std::pair<unsigned, std::string>> ImportEntries() const override;
    std::vector<std::pair<unsigned, std::string>> ExportEntries() const override;
    bool RunModuleFunction(const std::string& reference, std::string& reason) override;
    ZVTranslatorFunction FindTranslator(const std::string& module, const std::string& name) override;
    void Shutdown() override;

    // The registry of the whole run, made the one in charge.
    static ZVXRegistry& Install();
};

namespace ZVExtensionStartup {
// Adds the extension interface's start-up steps to the application: after the main frame, the
// registry is installed and the built-in module made from the program's own descriptor (its
// interface goes to the host the main frame installed, if any); then the modules of
// "Startup"/"Autoload" load. Shut-down unloads them all (ZVApplication::Shutdown).
void AddSteps(ZVApplication& app);
}  // namespace ZVExtensionStartup

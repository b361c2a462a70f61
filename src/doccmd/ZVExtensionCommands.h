#pragma once
// Commands whose work is done by a function of an extension module: the automatic dimensioning
// (Dorvane), the rendered pictures (Glimora) and the translators. Each id names its function as
// "<module>function"; the module is loaded on first use and stays loaded. The command makes the
// module's texts current and calls the function, without an argument (Dorvane) or with the part;
// what the function returns is the module's business. A module or function that cannot be found
// is reported naming it (text 202).
#include <span>

class ZVPartController;

class ZVExtensionCommands {
public:
    struct Entry {
        unsigned id;
        const char* function;  // "<module>name"
        bool passDocument;
    };
    static std::span<const Entry> Table();
    static constexpr unsigned kNotFound = 202;

    static void Install();
    static void Uninstall();

    static void OnExtensionCommand(ZVPartController& controller, unsigned id);
};

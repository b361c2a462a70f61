#pragma once
// The macro interpreter companion module ("Orlune.so" in the support folder) as the program's
// commands reach it: loaded on first use, each entry point looked up once and kept for the rest of
// the run, freed when the program ends. Failures are told to the user through the message boxes
// (stop icon); nothing else is loaded in the module's place.
#include "app/extensions/ZVSharedLibrary.h"

#include <string>

class ZVMacroModule {
public:
    static constexpr const char* kModuleName = "Orlune.so";

    // The one module of the program.
    static ZVMacroModule& Get();

    // Runs one macro file through "zvml_execute_file". A relative path lies in the named folder
    // "Macro". 0 once the entry point was called (the macro's own outcome is the interpreter's to
    // tell); 30 when the module or the entry point is missing, after the message.
    int RunMacroFile(const std::string& path);
    // The commands that run the interpreter's "zvml_execute" and "macro_play" entry points: the
    // entry point's result, or 30 when it is missing, after the message.
    int Execute();
    int Play();

    // Drops the module and the entry points (program end); the next use loads it again.
    void Free();
    bool IsLoaded() const { return library_.IsLoaded(); }

    // The module's absolute path; empty (the default) means the support folder's module.
    void SetModulePath(std::string path);

private:
    using FileEntry = int (*)(const char*);
    using PlainEntry = int (*)();

    bool Load();  // false after the message
    void* Lookup(void*& cache, const char* name);

    ZVSharedLibrary library_;
    std::string modulePath_;
    void* executeFile_ = nullptr;
    void* execute_ = nullptr;
    void* play_ = nullptr;
};

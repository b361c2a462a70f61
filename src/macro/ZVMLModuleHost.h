#pragma once
// The program's side of the interpreter companion module. The module's entry points
// ("zvml_execute_file", "zvml_execute", "macro_play") call the extern "C" functions of
// ZVMLModuleHost.cpp, which the program exports; they run macros here, in the part set as the
// target, with the options set here. A program that never names this class has no interpreter
// in it, and the module's entry points then refuse to run.
//
// A failed run is told to the user with a message box holding "<file>:<line>: <reason>" (stop
// icon) unless telling is switched off; either way the error stays readable from LastError().
#include "base/ZVResult.h"
#include "macro/ZVMLInterpreter.h"

#include <cstddef>
#include <string>
#include <vector>

class ZVPartDoc;

class ZVMLModuleHost {
public:
    // The part that macros run in (the active part of the program: the main window sets it as its
    // part windows are activated); null: none, and runs refuse with result 30. The host does not
    // own it; a part that is destroyed while it is the target leaves none.
    static void SetTarget(ZVPartDoc* part);
    static ZVPartDoc* Target();
    static void SetOptions(ZVMLInterpreterOptions options);
    // Whether a failed run shows a message box (on by default).
    static void SetTellFailures(bool on);

    // The entry points' work. 0 after a successful run; 30 without a target part or path; 13
    // when no macro file was chosen; 29 when the macro stopped with an error. "zvml_execute" and
    // "macro_play" ask the host for the file (ZVHost::ChooseMacroFile, with the command id 43643
    // or 43571); a host with nobody to ask chooses none.
    static int ExecuteFile(const char* path);
    static int Execute();
    static int Play();

    // The last run's outcome, the statements it completed, the budget that stopped it (if one
    // did) and its notices. Error line 0: the macro or answers file could not be read, nothing ran.
    static const ZVStatus& LastError();
    static const std::string& LastErrorFile();
    static int LastErrorLine();
    static const std::string& LastErrorReason();
    static std::size_t LastStatementsRun();
    static ZVMLBudget LastSpentBudget();
    static const std::vector<std::string>& LastNotices();
};

// ZVMLInterpreter's run: the options of the break, copy-and-paste and transform commands, as the
// Entity and Transform pages record them ("SET MODBRKGROUP, 2"). Each line is applied through the
// page's own model, so that a replay stores what the page stored.
#include "app/frame/ZVCommandOptions.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <cstdio>

bool ZVMLInterpreter::Run::DoCommandOption(const std::string& keyword, std::string_view values) {
    ZVEntityOptions entity;
    ZVXFormOptions xform;
    if (!entity.Value(keyword) && !xform.Value(keyword)) return false;
    ReadArgs(values, 1, 1);
    const double value = Number(0);
    if (ZVCommandOptions::ApplyStatement(keyword, value) != 0) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", value);
        Fail("SET " + keyword + ": " + shown + " is not one of the values offered");
    }
    return true;
}

// ZVMLInterpreter's run: LEVELS and PLANESIDE, the changes of the level and plane-side commands
// replayed.
#include "macro/ZVMLInterpreter.h"
#include "macro/ZVMLLevelChange.h"
#include "macro/ZVMLPlaneSideChange.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <string>
#include <vector>

// LEVELS "KEY", "levels"[, value ...]: the change KEY on the levels the number text names.
void ZVMLInterpreter::Run::DoLevels(std::string_view text) {
    ReadArgs(text, 2, 6);
    const std::string key = Text(0);
    const std::string levels = Text(1);
    std::vector<std::string> values;
    for (std::size_t i = 2; i < 6 && Given(i); ++i) values.push_back(Text(i));
    ZVMLLevelChange* change = ZVMLLevelChange::Get();
    if (!change) Fail(std::string(keyword_) + " cannot run without the program's level commands");
    const std::string failed = change->Apply(doc_, key, levels, values, owner_.selection_);
    if (!failed.empty()) Fail(std::string(keyword_) + " \"" + key + "\": " + failed);
}

// PLANESIDE mode, answer, side, plane: the plane-side change on the current selection; the plane is
// a DOUBLE array of 16 values.
void ZVMLInterpreter::Run::DoPlaneSide(std::string_view text) {
    ReadArgs(text, 4, 4);
    const int mode = Int(0);
    if (mode != 0 && mode != 1 && mode != 3 && mode != 4) Fail(Which(0) + ": mode 0, 1, 3 or 4 expected");
    const bool answer = Int(1) != 0, side = Int(2) != 0;
    const std::vector<double>& values = Doubles(3);
    if (values.size() != 16) Fail(Which(3) + ": a plane of 16 values expected");
    ZVMatrix plane;
    plane = values.data();
    ZVMLPlaneSideChange* change = ZVMLPlaneSideChange::Get();
    if (!change) Fail(std::string(keyword_) + " cannot run without the program's plane-side commands");
    if (!owner_.selected_)
        Fail(std::string(keyword_) + ": nothing was selected before it (GENSEL selects the curves)");
    const std::string failed = change->Apply(doc_, mode, answer, side, plane, owner_.selection_);
    if (!failed.empty()) Fail(std::string(keyword_) + ": " + failed);
}

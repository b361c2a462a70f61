// ZVMLInterpreter's run: LEVELS, the changes of the level commands replayed.
#include "macro/ZVMLInterpreter.h"
#include "macro/ZVMLLevelChange.h"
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

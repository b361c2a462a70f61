#include "doccmd/ZVDocDialogs.h"

#include <map>
#include <utility>

namespace {
std::map<unsigned, ZVDocDialogs::Runner>& Runners() {
    static std::map<unsigned, ZVDocDialogs::Runner> runners;
    return runners;
}
std::map<unsigned, ZVDocDialogs::TextRunner>& TextRunners() {
    static std::map<unsigned, ZVDocDialogs::TextRunner> runners;
    return runners;
}
ZVDocDialogs::GridSnapRunner& GridSnapRunnerSlot() {
    static ZVDocDialogs::GridSnapRunner runner;
    return runner;
}
}  // namespace

void ZVDocDialogs::SetRunner(unsigned id, Runner runner) {
    if (runner)
        Runners()[id] = std::move(runner);
    else
        Runners().erase(id);
}

void ZVDocDialogs::ClearRunners() {
    Runners().clear();
    TextRunners().clear();
    GridSnapRunnerSlot() = nullptr;
}

std::optional<int> ZVDocDialogs::Run(ZVPartDoc& doc, unsigned id, int current) {
    const auto it = Runners().find(id);
    if (it == Runners().end()) return std::nullopt;
    // A copy: the dialog may register or remove runners while it is up.
    const Runner runner = it->second;
    return runner(doc, id, current);
}

void ZVDocDialogs::SetTextRunner(unsigned id, TextRunner runner) {
    if (runner)
        TextRunners()[id] = std::move(runner);
    else
        TextRunners().erase(id);
}

std::optional<std::string> ZVDocDialogs::RunText(ZVPartDoc& doc, unsigned id, const std::string& current) {
    const auto it = TextRunners().find(id);
    if (it == TextRunners().end()) return std::nullopt;
    const TextRunner runner = it->second;
    return runner(doc, id, current);
}

void ZVDocDialogs::SetGridSnapRunner(GridSnapRunner runner) {
    GridSnapRunnerSlot() = std::move(runner);
}

bool ZVDocDialogs::RunGridSnap(ZVPartDoc& doc, GridSnap& values) {
    const GridSnapRunner runner = GridSnapRunnerSlot();
    return runner && runner(doc, values);
}

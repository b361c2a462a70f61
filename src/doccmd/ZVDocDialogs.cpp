#include "doccmd/ZVDocDialogs.h"

#include <map>
#include <utility>

namespace {
std::map<unsigned, ZVDocDialogs::Runner>& Runners() {
    static std::map<unsigned, ZVDocDialogs::Runner> runners;
    return runners;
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
}

std::optional<int> ZVDocDialogs::Run(ZVPartDoc& doc, unsigned id, int current) {
    const auto it = Runners().find(id);
    if (it == Runners().end()) return std::nullopt;
    // A copy: the dialog may register or remove runners while it is up.
    const Runner runner = it->second;
    return runner(doc, id, current);
}

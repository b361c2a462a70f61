#include "entities/object/ZVEntityEditSheet.h"

namespace {
ZVEntityEditSheet::Runner& CurrentRunner() {
    static ZVEntityEditSheet::Runner runner;
    return runner;
}
}  // namespace

void ZVEntityEditSheet::SetRunner(Runner runner) {
    CurrentRunner() = std::move(runner);
}

bool ZVEntityEditSheet::Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions) {
    const Runner& runner = CurrentRunner();
    return runner ? runner(entity, page, fillOptions) : false;
}

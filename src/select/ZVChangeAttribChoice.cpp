/*
 * Keeps the single registered dialog runner and forwards Run to it; with no runner set, Run
 * returns false and leaves the choice untouched.
 */
#include "select/ZVChangeAttribChoice.h"

namespace {
ZVChangeAttribDialog::Runner& CurrentRunner()
{
    // Created on first use, so registration during static initialization is possible.
    static ZVChangeAttribDialog::Runner runner;
    return runner;
}
}  // namespace

void ZVChangeAttribDialog::SetRunner(Runner runner) { CurrentRunner() = std::move(runner); }

bool ZVChangeAttribDialog::HasRunner() { return static_cast<bool>(CurrentRunner()); }

bool ZVChangeAttribDialog::Run(ZVPartDoc& doc, ZVChangeAttribChoice& choice)
{
    const Runner& runner = CurrentRunner();
    return runner ? runner(doc, choice) : false;
}

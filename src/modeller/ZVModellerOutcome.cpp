#include "modeller/ZVModellerOutcome.h"

ZVModellerOutcome ZVModellerOutcome::Failed(int error, std::string operation, std::string message) {
    ZV_ASSERT(error != kNone, "a failed outcome needs an error number");
    ZVModellerOutcome outcome;
    outcome.error_ = error;
    outcome.operation_ = std::move(operation);
    outcome.message_ = std::move(message);
    return outcome;
}

std::string ZVModellerOutcome::ReportText() const {
    if (ok()) return {};
    return operation_ + "\n" + message_;
}

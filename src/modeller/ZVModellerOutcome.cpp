/*
 * Builds and reads the outcome value that modeller operations return. A failure carries its
 * number, operation and message, and WithFaulty makes a copy that also names the entities at
 * fault.
 */
#include "modeller/ZVModellerOutcome.h"

#include "modeller/ZVModellerShape.h"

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

const std::vector<ZVModellerShape>& ZVModellerOutcome::Faulty() const {
    // Static, because the caller gets a reference that must outlive the call.
    static const std::vector<ZVModellerShape> kNone;
    return faulty_ ? *faulty_ : kNone;
}

ZVModellerOutcome ZVModellerOutcome::WithFaulty(std::vector<ZVModellerShape> faulty) const {
    ZVModellerOutcome outcome = *this;
    // A success or an empty list attaches nothing; copies of an outcome share one list.
    if (!ok() && !faulty.empty())
        outcome.faulty_ = std::make_shared<const std::vector<ZVModellerShape>>(std::move(faulty));
    return outcome;
}

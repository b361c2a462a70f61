#pragma once
// The progress indicator handed to the kernel's long calls (meshing, binary reading and writing,
// Booleans): the kernel's "stop?" is the user's interrupt question (CheckAcisInterrupt, which answers
// no while a ZVBlockAcisUserInterrupt lives), and each time the kernel shows its progress the spinner
// turns, when it is on. Once stopped, the call stays stopped.
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>

#include "modeller/ZVModellerInterrupt.h"
#include "modeller/ZVModellerOutcome.h"

class ZVModellerProgress : public Message_ProgressIndicator {
public:
    explicit ZVModellerProgress(const char* operation) : operation_(operation) {}

    Standard_Boolean UserBreak() override {
        if (!stopped_) stopped_ = CheckAcisInterrupt(operation_);
        return stopped_;
    }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {
        if (ZVModellerInterrupt::Spinner()) TurnAcisSpinner();
    }

    bool Stopped() const { return stopped_; }
    // The outcome of a call the user stopped.
    ZVModellerOutcome Interrupted() const {
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kInterrupted, operation_, "the user stopped it");
    }

private:
    const char* operation_;
    bool stopped_ = false;
};

#pragma once
// The border where kernel exceptions become outcomes: every call into the kernel that can throw runs
// inside ZVModellerGuarded, so no Standard_Failure leaves the modeller layer.
#include <Standard_Failure.hxx>

#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "modeller/ZVModellerOutcome.h"

// Runs `work` (returning a ZVModellerResult<T> or a ZVModellerOutcome) and turns a kernel exception into
// a failed outcome named after `operation`.
template <typename Work>
auto ZVModellerGuarded(const std::string& operation, Work&& work) -> std::invoke_result_t<Work> {
    try {
        return work();
    } catch (const Standard_Failure& failure) {
        const char* detail = failure.GetMessageString();
        std::string message = "the modeller could not complete the operation";
        if (detail != nullptr && *detail != '\0') message += std::string(": ") + detail;
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kKernelFailure, operation, std::move(message));
    } catch (const std::bad_alloc&) {
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kKernelFailure, operation,
                                         "the modeller ran out of memory");
    }
}

inline ZVModellerOutcome ZVModellerNotDone(const std::string& operation) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotDone, operation,
                                     "the modeller finished without a result");
}

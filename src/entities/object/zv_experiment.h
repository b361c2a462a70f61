#pragma once
// The scope through which commands and dialogs change a part: a transaction on the part's store
// that also holds the database lock while it lives. Changes not accepted are rejected when the
// scope ends (also when an exception passes), so a command that fails half-way leaves the part as
// it was. Lives on the stack or as a member only.
#include <cstddef>  // before g_experiment.h, which uses std::size_t

#include "platform/objstore/g_experiment.h"
#include "services/ZVWinApp.h"

class ZVDocumentContext;

class zv_experiment : public g_experiment {
public:
    explicit zv_experiment(ZVDocumentContext* doc);  // the part's document
    ~zv_experiment();  // rejects what was not accepted and refreshes the views, then unlocks

private:
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    ZVDocumentContext* doc_;
    ZVDBLock lock_;
};

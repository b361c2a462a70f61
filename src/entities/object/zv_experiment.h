#pragma once
// The scope through which every change reaches a part (a command, a macro statement, a replayed
// export, a module's call): a transaction on the part's store that also holds the database lock
// while it lives. note_state() keeps the changes and closes them as one undo step of the part;
// changes not kept are rejected when the scope ends (also when an exception passes), so a change
// that fails half-way leaves the part as it was. Scopes nest: an inner one that keeps its changes
// hands them to the outer one, whose step they join, so only the outermost scope closes a step.
// Lives on the stack or as a member only.
#include <cstddef>  // before g_experiment.h, which uses std::size_t
#include <utility>

#include "base/ZVResult.h"
#include "platform/objstore/g_experiment.h"
#include "services/ZVWinApp.h"

class ZVDocumentContext;
class ZVStore;

class zv_experiment : public g_experiment {
public:
    // Opens on the store that commands act on: that of the part edited in context, if any.
    explicit zv_experiment(ZVDocumentContext* doc);  // the part's document
    ~zv_experiment();  // rejects what was not accepted and refreshes the views, then unlocks

    // Keeps the changes and closes the scope. The outermost scope on the store then closes them
    // as one undo step of the part (its NoteState); a step that changed nothing is not noted, so
    // undo never meets an empty step. Inside another scope the changes join that scope's step.
    // resume() opens the scope again for the next step.
    void note_state();

    // Runs `change` as one undo step: kept and noted when it succeeds, rejected when it returns a
    // failure, rejected when an exception leaves it (the exception goes on to the caller). The
    // change returns a ZVResult, an int result code (0 success) or a bool; run returns it.
    template <class Change>
    static auto run(ZVDocumentContext* doc, Change&& change) {
        zv_experiment step(doc);
        auto result = std::forward<Change>(change)();
        if (Succeeded(result)) step.note_state();
        return result;  // a failure is rejected by the scope's end
    }

private:
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    template <class T>
    static bool Succeeded(const ZVResult<T>& r) {
        return r.ok();
    }
    static bool Succeeded(int code) { return code == 0; }
    static bool Succeeded(bool ok) { return ok; }

    ZVDocumentContext* doc_;      // whose views are refreshed after a rejection
    ZVDocumentContext* stepDoc_;  // the part that owns the store: the one edited in context, or doc_
    ZVStore& store_;
    ZVDBLock lock_;
};

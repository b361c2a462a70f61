#include "entities/object/zv_experiment.h"

#include "entities/object/ZVDocumentContext.h"
#include "platform/objstore/ZVStore.h"

zv_experiment::zv_experiment(ZVDocumentContext* doc)
    : g_experiment(doc->GetGDoc(true)),
      doc_(doc),
      stepDoc_(&doc->GetDocContext(true)),
      store_(doc->GetGDoc(true)) {}

zv_experiment::~zv_experiment() {
    if (active()) {
        // The rollback is complete even when a listener threw during it; a destructor passes no
        // exception on (it may run while another one unwinds the stack).
        try {
            reject();
            if (store_.lock_count() == 0) stepDoc_->ChangeScopesClosed(false);
        } catch (...) {
        }
        doc_->UpdateAllViews();
    }
    // The lock member is released next, then the base closes an experiment that is no longer open.
}

void zv_experiment::note_state() {
    if (!active()) return;
    // Asked before the accept: with undo off the store forgets the records as the last scope closes.
    const bool changed = !store_.open_step_empty();
    accept();
    if (store_.lock_count() != 0) return;
    if (changed) stepDoc_->NoteState();
    stepDoc_->ChangeScopesClosed(true);
}

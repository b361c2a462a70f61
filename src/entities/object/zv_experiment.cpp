#include "entities/object/zv_experiment.h"

#include "entities/object/ZVDocumentContext.h"

zv_experiment::zv_experiment(ZVDocumentContext* doc) : g_experiment(doc->GetGDoc(true)), doc_(doc) {}

zv_experiment::~zv_experiment() {
    if (active()) {
        reject();
        doc_->UpdateAllViews();
    }
    // The lock member is released next, then the base closes an experiment that is no longer open.
}

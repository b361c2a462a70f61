/*
 * Tracks the references that show this part in other documents and decides when the part may
 * close. A live reference sits in partRefs_ and a deleted one in deletedPartRefs_, and
 * registering, unregistering and deleting move it between them. When the last live reference or
 * the last view goes, the document may ask the host to close it, which can destroy it, so those
 * calls come last. Before the part goes, both lists are emptied and their references told to
 * forget it.
 */
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "services/ZVHost.h"

#include <algorithm>

namespace {

bool Erase(std::vector<ZVPartRef*>& refs, ZVPartRef* ref) {
    auto it = std::find(refs.begin(), refs.end(), ref);
    if (it == refs.end()) return false;
    refs.erase(it);
    return true;
}

}  // namespace

// A reference that returns after deletion leaves the deleted list first, so it is never in both.
// Registering it twice adds it once.
void ZVPartDoc::RegisterPartRef(ZVPartRef* ref) {
    if (!ref) return;
    Erase(deletedPartRefs_, ref);
    if (std::find(partRefs_.begin(), partRefs_.end(), ref) == partRefs_.end()) partRefs_.push_back(ref);
}

bool ZVPartDoc::HasViews() const { return !views_.empty(); }

// With notify false the reference leaves without the check that could close this document.
void ZVPartDoc::UnregisterPartRef(ZVPartRef* ref, bool notify) {
    Erase(deletedPartRefs_, ref);
    if (Erase(partRefs_, ref) && notify) AfterPartRefLeft();
}

// The reference stays known after deletion, so that it too can be told to forget this part later.
void ZVPartDoc::PartRefDeleted(ZVPartRef* ref) {
    if (!Erase(partRefs_, ref)) return;
    deletedPartRefs_.push_back(ref);
    AfterPartRefLeft();
}

void ZVPartDoc::AfterPartRefLeft() {
    if (!partRefs_.empty()) return;
    // The last reference went. A part the user opened stays; so does one with unsaved changes,
    // which closing would lose without a question nobody can answer here.
    if (!(referenceOnly_ || keptForPartRefs_) || HasViews() || modified_ || closing_ || destroying_) return;
    ZVHost::Get().RequestClose(*this);  // may destroy this document: nothing follows
}

void ZVPartDoc::OnChangedViewList() {
    if (HasViews() || closing_ || destroying_) return;
    // The views are gone but references remain: the flag lets AfterPartRefLeft close the part once
    // the last of them leaves.
    if (!partRefs_.empty()) {
        keptForPartRefs_ = true;
        return;
    }
    ZVHost::Get().RequestClose(*this);  // may destroy this document: nothing follows
}

template <class F>
void ZVPartDoc::ForEachRefThenNoteState(F&& change) const {
    // The list may change while references change (a reference may leave); work on a copy.
    const std::vector<ZVPartRef*> refs = partRefs_;
    // Owners are collected once each, so a document holding three references to this part gets one
    // NoteState, after all three have changed.
    std::vector<ZVPartDoc*> owners;
    for (ZVPartRef* ref : refs) {
        change(*ref);
        ZVPartDoc* owner = ref->GetDocument();
        if (owner && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
    }
    for (ZVPartDoc* owner : owners) owner->NoteState(true);
}

void ZVPartDoc::HideAllReferences() const {
    ForEachRefThenNoteState([](ZVPartRef& r) { r.Hide(true); });
}
void ZVPartDoc::UnHideAllReferences() const {
    ForEachRefThenNoteState([](ZVPartRef& r) { r.Hide(false); });
}
void ZVPartDoc::SuppressAllReferences() const {
    ForEachRefThenNoteState([](ZVPartRef& r) { r.Suppress(true); });
}
void ZVPartDoc::UnSuppressAllReferences() const {
    ForEachRefThenNoteState([](ZVPartRef& r) { r.Suppress(false); });
}
void ZVPartDoc::ExplodeAllReferences() const {
    ForEachRefThenNoteState([](ZVPartRef& r) { r.Explode(true); });
}
void ZVPartDoc::UnExplodeAllReferences() const {
    ForEachRefThenNoteState([](ZVPartRef& r) { r.Explode(false); });
}

void ZVPartDoc::ReleasePartRefs() {
    // Each reference is taken off the list before it is called, so the loop ends even if those
    // calls unregister it.
    while (!partRefs_.empty()) {
        ZVPartRef* ref = partRefs_.front();
        partRefs_.erase(partRefs_.begin());
        ref->Suppress(true);
        ref->ForgetReferencedPart();
        if (ZVPartDoc* owner = ref->GetDocument(); owner && owner != this) owner->NoteState(true);
    }
    for (ZVPartRef* ref : deletedPartRefs_) ref->ForgetReferencedPart();
    deletedPartRefs_.clear();
}

// Only cuts the links: unlike ReleasePartRefs, it suppresses nothing and notes no state in the
// owners.
void ZVPartDoc::DetachPartRefs() {
    for (ZVPartRef* ref : partRefs_) ref->ForgetReferencedPart();
    for (ZVPartRef* ref : deletedPartRefs_) ref->ForgetReferencedPart();
    partRefs_.clear();
    deletedPartRefs_.clear();
}

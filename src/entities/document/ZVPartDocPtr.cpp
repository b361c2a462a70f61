/*
 * Keeps each pointer listed with the document it points to: construction registers it, destruction
 * unregisters it, and assignment moves the entry from the old document to the new.
 */
#include "entities/document/ZVPartDocPtr.h"

#include "entities/document/ZVPartDoc.h"

namespace {
ZVPartDocPtr::ActiveResolver g_resolver = nullptr;
}  // namespace

ZVPartDocPtr::ZVPartDocPtr(ZVPartDoc* doc) {
    doc_ = doc;
    if (doc_) doc_->RegisterPart(this);
}

ZVPartDocPtr::~ZVPartDocPtr() {
    if (doc_) doc_->UnregisterPart(this);
}

ZVPartDocPtr& ZVPartDocPtr::operator=(ZVPartDoc* doc) {
    if (doc == doc_) return *this;
    if (doc_) doc_->UnregisterPart(this);
    doc_ = doc;
    if (doc_) doc_->RegisterPart(this);
    return *this;
}

ZVPartDoc* ZVPartDocPtr::operator->() {
    // Assigning through operator= registers this pointer with the document found. The result is
    // still null when there is no resolver or it returns null.
    if (!doc_ && g_resolver) *this = g_resolver();
    return doc_;
}

void ZVPartDocPtr::SetActiveResolver(ActiveResolver resolver) {
    g_resolver = resolver;
}

ZVPartDocHandle::ZVPartDocHandle(ZVPartDoc* doc) {
    doc_ = doc;
    if (doc_) doc_->RegisterPart(this);
}

ZVPartDocHandle::~ZVPartDocHandle() {
    if (doc_) doc_->UnregisterPart(this);
}

ZVPartDocHandle& ZVPartDocHandle::operator=(ZVPartDoc* doc) {
    if (doc == doc_) return *this;
    if (doc_) doc_->UnregisterPart(this);
    doc_ = doc;
    if (doc_) doc_->RegisterPart(this);
    return *this;
}

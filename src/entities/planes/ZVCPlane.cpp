/*
 * Keeps a construction plane registered with the plane entity it owns and passes that plane's
 * changes on to the document.
 */
#include "entities/planes/ZVCPlane.h"

#include "entities/object/ZVDocumentContext.h"
#include "entities/planes/ZVPlane.h"

ZVCPlane::ZVCPlane(ZVBase* parent, const char* name, ZVPlane* plane) : zv_stored(parent, name, 0, plane) {}
ZVCPlane::ZVCPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane)
    : zv_stored(parent, name, number, plane) {}

void ZVCPlane::initialize() {
    if (ZVPlane* p = GetPlane()) p->add_ext_ref(this);
}

bool ZVCPlane::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    // Inside a part the link is stored with the plane, so it survives saving and undo.
    if (ZVPlane* p = GetPlane()) {
        // Undoes the registration made by initialize, so the plane does not hold this link twice.
        p->remove_ext_ref(this);
        p->add_reference(this);
    }
    return true;
}

void ZVCPlane::Update(const ZVBase* changed) {
    ZVDocumentContext* doc = GetDocumentContext();
    // A construction plane without a document borrows that of the changed object.
    if (!doc && changed) doc = changed->GetDocumentContext();
    if (doc) doc->CPlaneChanged(this);
}

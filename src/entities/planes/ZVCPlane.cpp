#include "entities/planes/ZVCPlane.h"

#include "entities/object/ZVDocumentContext.h"
#include "entities/planes/ZVPlane.h"

const ZVCPlane::GType ZVCPlane::Type;
std::unique_ptr<GAtom> ZVCPlane::GType::construct() const { return std::make_unique<ZVCPlane>(); }

ZVCPlane::ZVCPlane(ZVBase* parent, const char* name, ZVPlane* plane) : ZVNamedPlane(parent, name, 0, plane) {}
ZVCPlane::ZVCPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane)
    : ZVNamedPlane(parent, name, number, plane) {}

ZVCPlane* ZVCPlane::downcast(GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<ZVCPlane*>(atom) : nullptr;
}

std::unique_ptr<GAtom> ZVCPlane::copy() const { return std::make_unique<ZVCPlane>(*this); }

void ZVCPlane::initialize() {
    if (ZVPlane* p = GetPlane()) p->add_ext_ref(this);
}

bool ZVCPlane::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    // Inside a part the link is stored with the plane, so it survives saving and undo.
    if (ZVPlane* p = GetPlane()) {
        p->remove_ext_ref(this);
        p->add_reference(this);
    }
    return true;
}

void ZVCPlane::Update(const ZVBase* changed) {
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc && changed) doc = changed->GetDocumentContext();
    if (doc) doc->CPlaneChanged(this);
}

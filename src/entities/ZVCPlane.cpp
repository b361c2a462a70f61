/*
 * Keeps a construction plane's name, number and link to the plane entity that gives its axes, and
 * passes changes of that entity on to the part. The link is registered with the plane as an
 * external reference by initialize and SetPlane, and OnAddToDocument exchanges it for an ordinary
 * reference. Update refreshes the document only when this is its active construction plane.
 */
#include "entities/ZVCPlane.h"

#include "entities/ZVPlane.h"
#include "entities/ZVPartDoc.h"

const ZVCPlane::GType ZVCPlane::Type;
std::unique_ptr<GAtom> ZVCPlane::GType::construct() const { return std::make_unique<ZVCPlane>(); }

ZVCPlane::ZVCPlane() = default;
ZVCPlane::ZVCPlane(ZVBase* parent, const char* name, ZVPlane* plane) : ZVCPlane(parent, name, 0, plane) {}
ZVCPlane::ZVCPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane)
    : ZVBase(parent), name_(name ? name : ""), number_(static_cast<std::uint32_t>(number)) {
    plane_.set_raw(plane);
}
// The copy shares the plane entity and is not registered with it here. It also takes the number,
// so SetNumber has no effect on a copy of a numbered plane.
ZVCPlane::ZVCPlane(const ZVCPlane& other) : ZVBase(other), name_(other.name_), number_(other.number_) {
    plane_.set_raw(other.plane_.get_even_ghost());
}

ZVCPlane* ZVCPlane::downcast(GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<ZVCPlane*>(atom) : nullptr;
}

std::unique_ptr<GAtom> ZVCPlane::copy() const { return std::make_unique<ZVCPlane>(*this); }

void ZVCPlane::stream(g_stream& s) {
    ZVBase::stream(s);
    s << name_ << number_ << plane_;
}

// Null when no plane is set or the linked object is not a ZVPlane.
ZVPlane* ZVCPlane::GetPlane() const { return dynamic_cast<ZVPlane*>(plane_.get()); }

void ZVCPlane::initialize() {
    if (ZVPlane* p = GetPlane()) p->add_ext_ref(this);
}

bool ZVCPlane::OnAddToDocument(ZVPartDoc* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    // Inside a part the link is stored with the plane, so it survives saving and undo.
    if (ZVPlane* p = GetPlane()) {
        p->remove_ext_ref(this);
        p->add_reference(this);
    }
    return true;
}

void ZVCPlane::SetPlane(ZVPlane* plane) {
    backup();
    // The old plane must be released before plane_ changes, because GetPlane reads that field.
    if (ZVPlane* old = GetPlane()) old->remove_ext_ref(this);
    plane_.set(plane);
    if (plane) plane->add_ext_ref(this);
    call_update_callbacks(nullptr, false);
}

void ZVCPlane::Update(const ZVBase* changed) {
    ZVPartDoc* doc = GetDocument();
    // A plane outside any document falls back on the document of the object that changed.
    if (!doc && changed) doc = changed->GetDocument();
    if (doc && doc->GetActiveCPlane() == this) doc->UpdateToCPlane();
}

void ZVCPlane::SetName(const char* name) {
    const std::string n = name ? name : "";
    // An unchanged name returns before backup, so nothing is recorded for it.
    if (n == name_) return;
    backup();
    name_ = n;
}

void ZVCPlane::SetNumber(unsigned long number) {
    if (number_ == 0) ChangeNumber(number);
}

void ZVCPlane::ChangeNumber(unsigned long number) {
    backup();
    number_ = static_cast<std::uint32_t>(number);
}

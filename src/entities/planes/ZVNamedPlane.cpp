/*
 * Holds a name, a number and a pointer to a plane entity, and controls how they change. The
 * setters call backup before they write, so that the old values can be restored by undo. Swapping
 * the plane also moves the external reference to this object from one plane to the other.
 * Subclasses stream these fields after the base part.
 */
#include "entities/planes/ZVNamedPlane.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/g_stream.h"

ZVNamedPlane::ZVNamedPlane(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane)
    : ZVBase(parent), name_(name ? name : ""), number_(static_cast<std::uint32_t>(number)) {
    plane_.set_raw(plane);
}

ZVNamedPlane::ZVNamedPlane(const ZVNamedPlane& other) : ZVBase(other), name_(other.name_), number_(other.number_) {
    plane_.set_raw(other.plane_.get_even_ghost());
}

void ZVNamedPlane::StreamNamedPlane(g_stream& s) {
    ZVBase::stream(s);
    s << name_ << number_ << plane_;
}

ZVPlane* ZVNamedPlane::GetPlane() const { return dynamic_cast<ZVPlane*>(plane_.get()); }

void ZVNamedPlane::SetPlane(ZVPlane* plane) {
    backup();
    // The old plane has to be looked up before the pointer changes, because GetPlane reads plane_.
    // Passing the current plane again drops its reference and then adds it back.
    if (ZVPlane* old = GetPlane()) old->remove_ext_ref(this);
    plane_.set(plane);
    if (plane) plane->add_ext_ref(this);
    call_update_callbacks(nullptr, false);
}

void ZVNamedPlane::SetName(const char* name) {
    const std::string n = name ? name : "";
    if (n == name_) return;
    backup();
    name_ = n;
}

void ZVNamedPlane::SetNumber(unsigned long number) {
    // With number_ at 9 a call with 12 changes nothing; with number_ at 0 it stores 12.
    if (number_ == 0) ChangeNumber(number);
}

void ZVNamedPlane::ChangeNumber(unsigned long number) {
    backup();
    number_ = static_cast<std::uint32_t>(number);
}

int ZVNamedPlane::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVBase::AddToTree(node, item);
    node->InsertItem("Name", item, name_.c_str());
    // The row index returned here becomes the parent of the plane's row, so the plane nests under
    // the number.
    const int number = node->InsertItem("Number", item, static_cast<unsigned long>(number_));
    // The plane's own node under "Plane" ("NULL" when it has none).
    const int plane = node->InsertItem("Plane", number);
    if (node->AddNode(plane, plane_.get()) < 0) node->SetItemText(plane, 1, "NULL");
    return 0;
}

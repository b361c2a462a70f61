/*
 * Keeps a display view's name, number, scale, centre and link to the plane entity that gives its
 * orientation. Each setter calls backup before it changes a field, and those for name, scale and
 * centre return early when the value is the same. Only SetPlane goes on to call the update
 * callbacks.
 */
#include "entities/ZVDispView.h"

#include "entities/ZVPlane.h"

const ZVDispView::GType ZVDispView::Type;
std::unique_ptr<GAtom> ZVDispView::GType::construct() const { return std::make_unique<ZVDispView>(); }

ZVDispView::ZVDispView() = default;
ZVDispView::ZVDispView(ZVBase* parent, const char* name, ZVPlane* plane) : ZVDispView(parent, name, 0, plane) {}
ZVDispView::ZVDispView(ZVBase* parent, const char* name, unsigned long number, ZVPlane* plane)
    : ZVBase(parent), name_(name ? name : ""), number_(static_cast<std::uint32_t>(number)) {
    plane_.set_raw(plane);
}
// The copy refers to the same plane entity and keeps the number, so it counts as already numbered.
ZVDispView::ZVDispView(const ZVDispView& other)
    : ZVBase(other), name_(other.name_), number_(other.number_), scale_(other.scale_), centre_(other.centre_) {
    plane_.set_raw(other.plane_.get_even_ghost());
}

ZVDispView* ZVDispView::downcast(GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<ZVDispView*>(atom) : nullptr;
}

std::unique_ptr<GAtom> ZVDispView::copy() const { return std::make_unique<ZVDispView>(*this); }

void ZVDispView::stream(g_stream& s) {
    ZVBase::stream(s);
    s << name_ << number_ << plane_ << scale_ << centre_;
}

ZVPlane* ZVDispView::GetPlane() const { return dynamic_cast<ZVPlane*>(plane_.get()); }

void ZVDispView::SetPlane(ZVPlane* plane) {
    backup();
    // Released before the new link is taken, so setting the same plane again drops its
    // registration and adds it back.
    if (ZVPlane* old = GetPlane()) old->remove_ext_ref(this);
    plane_.set(plane);
    if (plane) plane->add_ext_ref(this);
    call_update_callbacks(nullptr, false);
}

void ZVDispView::SetName(const char* name) {
    const std::string n = name ? name : "";
    if (n == name_) return;
    backup();
    name_ = n;
}

void ZVDispView::SetNumber(unsigned long number) {
    // 0 means unnumbered; a view that already has a number keeps it and no backup is made.
    if (number_ == 0) ChangeNumber(number);
}

void ZVDispView::ChangeNumber(unsigned long number) {
    backup();
    number_ = static_cast<std::uint32_t>(number);
}

void ZVDispView::SetScale(double scale) {
    // The comparison is exact, so even a tiny difference in scale counts as a change.
    if (scale == scale_) return;
    backup();
    scale_ = scale;
}

void ZVDispView::SetCenter(const ZVCoord& centre) {
    if (centre == centre_) return;
    backup();
    centre_ = centre;
}

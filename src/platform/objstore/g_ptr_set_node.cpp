#include "platform/objstore/g_ptr_set_node.h"

#include "platform/objstore/g_ptr_set.h"
#include "platform/objstore/g_stream.h"

g_ptr_set_node::g_ptr_set_node(g_ptr_set* set, GAtom* element, std::uint8_t behaviors)
    : element_(element, static_cast<std::uint8_t>(behaviors & kPtrOwns)) {
    set_.set_raw(set);
}

void g_ptr_set_node::stream(g_stream& s) {
    GAtom::stream(s);
    s << element_ << left_ << right_ << parent_ << balance_ << prev_ << next_ << set_;
    if (s.is_reading()) ++shapeChanges_;
}

// A ghost keeps the set it was made in (undo of its creation leaves its fields as they were),
// which may be gone by now.
g_ptr_set* g_ptr_set_node::set() const {
    if (is_ghost()) return nullptr;
    GAtom* s = set_.get();
    return s && !s->is_ghost() ? static_cast<g_ptr_set*>(s) : nullptr;
}
void g_ptr_set_node::set(g_ptr_set* s) {
    Link(set_, static_cast<GAtom*>(s));
}

void g_ptr_set_node::balance(std::int8_t b) {
    if (b == balance_) return;
    backup();
    balance_ = b;
}

void g_ptr_set_node::clear_element() {
    if (element_.is_null()) return;
    backup();
    element_.set(nullptr);
}

bool g_ptr_set_node::is_owned_by(const GAtom* atom) const {
    g_ptr_set* s = set();
    return s && (s == atom || s->is_owned_by(atom));
}

void g_ptr_set_node::forget(const g_forget_event& event) {
    if (!holds(event.pointer) || event.via) {
        GAtom::forget(event);
        return;
    }
    g_life_preserver keepNode(this);
    g_ptr_set* s = set();
    g_life_preserver keepSet(s);
    if (s) s->pre_forget(event, this);
    if (is_ghost() || !event.pointer->same_target(g_ptr_base(event.forgotten, 0))) return;
    // The holder kept the event to itself. A container holds no null elements (a null key would
    // sit out of order in the index), so the node leaves all the same.
    if (s && set() == s) {
        s->remove_node(this);
        return;
    }
    backup();
    event.pointer->set_raw(nullptr);
}

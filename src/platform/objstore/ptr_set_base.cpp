#include "platform/objstore/ptr_set_base.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_stream.h"

#include <vector>

// ---- iterator --------------------------------------------------------------------------------

ptr_set_base::iterator::iterator(const g_ptr_set_node* node, bool reverse, bool treeOrder)
    : reverse_(reverse), treeOrder_(treeOrder) {
    node_.set_raw(const_cast<g_ptr_set_node*>(node));
}

void ptr_set_base::iterator::Move(bool forward) {
    g_ptr_set_node* n = node();
    if (!n) return;
    const bool next = forward != reverse_;
    if (treeOrder_)
        node_.set_raw(g_avl::AvlStep<g_ptr_set_links>(n, next ? 1 : -1));
    else
        node_.set_raw(next ? n->next() : n->prev());
}

ptr_set_base::iterator& ptr_set_base::iterator::operator++() {
    Move(true);
    return *this;
}
ptr_set_base::iterator& ptr_set_base::iterator::operator--() {
    Move(false);
    return *this;
}

// ---- set -------------------------------------------------------------------------------------

ptr_set_base::ptr_set_base(std::uint8_t behaviors, const g_atom_comparator* order)
    : behaviors_(behaviors), order_(order ? order->copy() : nullptr) {}

ptr_set_base::ptr_set_base(const ptr_set_base& other)
    : g_sub_atom(other), g_element_callbacks(), behaviors_(other.behaviors_ & ~0x01),
      order_(other.order_ ? other.order_->copy() : nullptr) {
    // Like a copied entity container: the atom joins the source's store, unbound until adopted.
    g_ptr_set* source = other.set();
    if (!source) return;
    auto* s = source->molecule()->create<g_ptr_set>(behaviors_, order_.get());
    s->owning_container(this);
    set_.set_raw(s);
    for (auto it = other.begin(); it.valid(); ++it) s->append_without_callbacks(*it);
}

ptr_set_base& ptr_set_base::operator=(const ptr_set_base& other) {
    if (this == &other) return *this;
    std::vector<GAtom*> elements;
    for (auto it = other.begin(); it.valid(); ++it) elements.push_back(*it);
    clear();
    for (GAtom* a : elements) insert(a, 1, nullptr);
    return *this;
}

ptr_set_base::~ptr_set_base() {
    auto* s = static_cast<g_ptr_set*>(set_.get_even_ghost());
    if (!s || s->owning_container() != this) return;
    s->owning_container(nullptr);
    // A set that no atom holds takes its atom along; a held one goes with its holder.
    if (!owner()) g_forget(s);
}

void ptr_set_base::make_set() const {
    if (set_.get()) return;
    if (owner()) owner()->backup();
    auto* s = ZVStore::home_of(owner()).create<g_ptr_set>(behaviors_, order_.get());
    s->owning_container(const_cast<ptr_set_base*>(this));
    set_.set(s);
}

ptr_set_base::iterator ptr_set_base::begin() const {
    if (!set()) return end();
    return sorted() ? iterator(g_avl::AvlFirst<g_ptr_set_links>(set()->root()), false, true)
                    : iterator(set()->first(), false, false);
}

ptr_set_base::iterator ptr_set_base::rbegin() const {
    if (!set()) return end();
    return sorted() ? iterator(g_avl::AvlLast<g_ptr_set_links>(set()->root()), true, true)
                    : iterator(set()->last(), true, false);
}

ptr_set_base::iterator ptr_set_base::find(const GAtom* atom) const {
    return iterator(set() && atom ? set()->find(atom) : nullptr, false, sorted());
}

bool ptr_set_base::insert(GAtom* atom, int kind, GAtom* relative) {
    if (!atom || atom->is_ghost()) return false;
    make_set();
    return set()->insert(atom, sorted() ? 1 : kind, sorted() ? nullptr : relative) != nullptr;
}

void ptr_set_base::erase(const GAtom* atom) {
    if (set() && atom) set()->remove_node(set()->find(atom));
}

void ptr_set_base::erase(iterator& it) {
    g_ptr_set_node* n = it.node();
    ++it;
    if (set() && n) set()->remove_node(n);
}

void ptr_set_base::clear() {
    if (set()) set()->clear();
}

void ptr_set_base::forget(const g_forget_event& event) {
    auto* node = dynamic_cast<g_ptr_set_node*>(event.source);
    if (set() && node && node->set() == set()) set()->remove_node(node);
}

void ptr_set_base::stream(g_stream& s) {
    if (s.kind() == g_stream::undo) {
        s << behaviors_ << set_;
        if (s.is_reading())
            if (auto* a = static_cast<g_ptr_set*>(set_.get_even_ghost())) a->owning_container(this);
        return;
    }
    std::uint32_t count = size();
    if (!s.begin_collection(behaviors_, count)) return;
    if (s.is_writing()) {
        for (auto it = begin(); it.valid(); ++it) {
            g_ptr_base p(*it, 0);
            s.collection_element(p);
        }
    } else {
        for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
            g_ptr_base p(0);
            s.collection_element(p);
            if (GAtom* a = p.get_even_ghost()) {
                make_set();
                set()->append_without_callbacks(a);
            }
        }
    }
    s.end_collection();
}

void _g_copy_elements(ptr_set_base& target, const ptr_set_base& source) {
    if (&target == &source) return;
    target = source;
}

void _g_ptr_container_iterator(ptr_set_base::iterator& out, const ptr_set_base& set, int action, const GAtom* element) {
    switch (action) {
    case ptr_set_base::first_action: out = set.begin(); break;
    case ptr_set_base::last_action: out = set.rbegin(); break;
    case ptr_set_base::find_action: out = set.find(element); break;
    case ptr_set_base::lower_bound_action:
        out = ptr_set_base::iterator(set.set() && element ? set.set()->lower_bound(element) : nullptr, false, true);
        break;
    case ptr_set_base::upper_bound_action:
        out = ptr_set_base::iterator(set.set() && element ? set.set()->upper_bound(element) : nullptr, false, true);
        break;
    default: out = set.end(); break;
    }
}

/*
 * Carries the shared work of the pointer containers: walking, copying, filling, streaming and
 * removal. Elements live in nodes of a separate set atom that make_set creates when something is
 * first inserted, so the other members treat a null set() as empty. The set keeps a back pointer
 * to its container, which make_set, the copy constructor, undo reading and the destructor keep in
 * step. Iterators hold a node and two flags, and Move turns those into a step along the tree or
 * the sequence.
 */
#include "platform/objstore/ptr_container_base.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_stream.h"

#include <utility>
#include <vector>

// ---- iterator --------------------------------------------------------------------------------

ptr_container_base::iterator::iterator(const g_ptr_set_node* node, bool reverse, bool treeOrder)
    : reverse_(reverse), treeOrder_(treeOrder) {
    node_.set_raw(const_cast<g_ptr_set_node*>(node));
}

ptr_container_base::iterator ptr_container_base::iterator::before_first(const g_ptr_set* set,
                                                                        bool treeOrder) {
    iterator it(nullptr, false, treeOrder);
    it.before_.set_raw(const_cast<g_ptr_set*>(set));
    return it;
}

// From a before-first place, forward reaches the first element and backward leaves both pointers
// null, which equals end(). From end() neither direction moves, so -- does not return to the last
// element.
void ptr_container_base::iterator::Move(bool forward) {
    if (auto* s = before_.get()) {
        before_.set_raw(nullptr);
        if (forward) node_.set_raw(treeOrder_ ? g_avl::AvlFirst<g_ptr_set_links>(s->root()) : s->first());
        return;
    }
    g_ptr_set_node* n = node();
    if (!n) return;
    // A reverse iterator swaps directions: ++ gives true != true, which is false, and steps to the
    // previous node.
    const bool next = forward != reverse_;
    if (treeOrder_)
        node_.set_raw(g_avl::AvlStep<g_ptr_set_links>(n, next ? 1 : -1));
    else
        node_.set_raw(next ? n->next() : n->prev());
}

ptr_container_base::iterator& ptr_container_base::iterator::operator++() {
    Move(true);
    return *this;
}
ptr_container_base::iterator& ptr_container_base::iterator::operator--() {
    Move(false);
    return *this;
}

// ---- container -------------------------------------------------------------------------------

ptr_container_base::ptr_container_base(Family family, std::uint8_t behaviors, const g_atom_comparator* order,
                                       std::uint8_t valueBehaviors)
    : behaviors_(behaviors),
      valueBehaviors_(valueBehaviors),
      family_(family),
      order_(order ? order->copy() : nullptr) {}

// The copy drops bit 0x01 from both behaviour bytes, so 0x03 becomes 0x02 and the copy does not
// own elements that the source may own already.
ptr_container_base::ptr_container_base(const ptr_container_base& other)
    : g_sub_atom(other),
      g_forget_listener(),
      g_element_callbacks(),
      behaviors_(other.behaviors_ & ~0x01),
      valueBehaviors_(other.valueBehaviors_ & ~0x01),
      family_(other.family_),
      order_(other.order_ ? other.order_->copy() : nullptr) {
    // Like a copied entity container: the atom joins the source's store, unbound until adopted.
    g_ptr_set* source = other.set();
    if (!source) return;
    auto* s = source->molecule()->create<g_ptr_set>(behaviors_, order_.get(), Shape(), valueBehaviors_);
    s->owning_container(this);
    set_.set_raw(s);
    for (auto it = other.begin(); it.valid(); ++it) s->append_without_callbacks(*it, it.value());
}

ptr_container_base& ptr_container_base::operator=(const ptr_container_base& other) {
    assign(other);
    return *this;
}

ptr_container_base::~ptr_container_base() {
    // A forgotten set atom still needs its back pointer cleared, so a ghost is fetched too. A set
    // that names another container is left untouched.
    auto* s = static_cast<g_ptr_set*>(set_.get_even_ghost());
    if (!s || s->owning_container() != this) return;
    s->owning_container(nullptr);
    // A container that no atom holds takes its atom along; a held one goes with its holder.
    if (!owner()) g_let_go(s);
}

std::uint8_t ptr_container_base::Shape() const {
    switch (family_) {
        case list_family:
        case array_family:
            return g_ptr_set::kDuplicates;
        case map_family:
            return g_ptr_set::kPairs;
        default:
            return 0;
    }
}

g_ptr_set& ptr_container_base::make_set() const {
    if (g_ptr_set* s = set()) return *s;
    // The holder is backed up before set_ changes, so the saved state precedes the new pointer.
    if (owner()) owner()->backup();
    auto* s = ZVStore::home_of(owner()).create<g_ptr_set>(behaviors_, order_.get(), Shape(), valueBehaviors_);
    s->owning_container(const_cast<ptr_container_base*>(this));
    set_.set(s);
    return *s;
}

void ptr_container_base::assign(const ptr_container_base& source) {
    if (this == &source) return;
    // The elements are gathered before clear(), so iteration over the source is finished when the
    // removals begin.
    std::vector<std::pair<GAtom*, GAtom*>> elements;
    for (auto it = source.begin(); it.valid(); ++it) elements.emplace_back(*it, it.value());
    clear();
    // Kind 0: a target that holds each element once keeps its first place.
    for (auto& [element, value] : elements) make_set().insert_at(element, 0, nullptr, value);
}

ptr_container_base::iterator ptr_container_base::begin() const {
    if (!set()) return end();
    return sorted() ? iterator(g_avl::AvlFirst<g_ptr_set_links>(set()->root()), false, true)
                    : iterator(set()->first(), false, false);
}

ptr_container_base::iterator ptr_container_base::rbegin() const {
    if (!set()) return end();
    return sorted() ? iterator(g_avl::AvlLast<g_ptr_set_links>(set()->root()), true, true)
                    : iterator(set()->last(), true, false);
}

ptr_container_base::iterator ptr_container_base::find(const GAtom* atom) const {
    // Walking on from the found element follows the same order as begin().
    return iterator(set() && atom ? set()->find(atom) : nullptr, false, sorted());
}

void ptr_container_base::erase(const GAtom* atom) {
    if (set() && atom) set()->remove_node(set()->find(atom));
}

void ptr_container_base::erase(iterator& it) {
    g_ptr_set_node* n = it.node();
    // Step while n is still linked, since the next place is found through n itself.
    ++it;
    if (set() && n) set()->remove_node(n);
}

void ptr_container_base::clear() {
    if (set()) set()->clear();
}

void ptr_container_base::forget(const g_forget_event& event) {
    auto* node = dynamic_cast<g_ptr_set_node*>(event.source);
    // Events about a node of some other set, or about an atom that is not a node, are ignored.
    if (set() && node && node->set() == set()) set()->remove_node(node);
}

void ptr_container_base::stream(g_stream& s) {
    // An undo stream carries the pointer to the set, not the elements; reading it back binds the
    // set to this container again, even when the set is a ghost.
    if (s.kind() == g_stream::undo) {
        s << behaviors_ << set_;
        if (s.is_reading())
            if (auto* a = static_cast<g_ptr_set*>(set_.get_even_ghost())) a->owning_container(this);
        return;
    }
    // A map streams its pairs with both behaviour bytes; the others a collection of elements.
    const bool pairs = family_ == map_family;
    std::uint32_t count = size();
    bool omega = false;
    if (!(pairs ? s.begin_map(behaviors_, valueBehaviors_, omega, count)
                : s.begin_collection(behaviors_, count)))
        return;
    if (s.is_writing()) {
        for (auto it = begin(); it.valid(); ++it) {
            // Behaviour 0 leaves the owning bit 0x01 clear, so these temporaries do not own what
            // they stream.
            g_ptr_base element(*it, 0);
            g_ptr_base value(it.value(), 0);
            if (pairs)
                s.map_element(element, value);
            else
                s.collection_element(element);
        }
    } else {
        for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
            g_ptr_base element(0);
            g_ptr_base value(0);
            if (pairs)
                s.map_element(element, value);
            else
                s.collection_element(element);
            // A null element is skipped, so the container may end up with fewer than count; a
            // ghost is kept, and no callbacks run.
            if (GAtom* a = element.get_even_ghost())
                make_set().append_without_callbacks(a, value.get_even_ghost());
        }
    }
    if (pairs)
        s.end_map();
    else
        s.end_collection();
}

void _g_copy_elements(ptr_container_base& target, const ptr_container_base& source) {
    target.assign(source);
}

void _g_ptr_container_iterator(ptr_container_base::iterator& out, const ptr_container_base& container,
                               int action, const GAtom* element) {
    using C = ptr_container_base;
    const g_ptr_set* set = container.set();
    // Without a set, an element or a family that has bounds, both bound actions yield an iterator
    // equal to end().
    const bool bounds = container.has_bounds() && set && element;
    switch (action) {
        case C::first_action:
            out = container.begin();
            break;
        case C::last_action:
            out = container.rbegin();
            break;
        case C::before_first_action:
            out = set ? C::iterator::before_first(set, container.sorted()) : container.end();
            break;
        case C::find_action:
            out = container.find(element);
            break;
        case C::lower_bound_action:
            // Bounds walk on in tree order even for an unsorted set, whose begin() follows
            // insertion order instead.
            out = C::iterator(bounds ? set->lower_bound(element) : nullptr, false, true);
            break;
        case C::upper_bound_action:
            out = C::iterator(bounds ? set->upper_bound(element) : nullptr, false, true);
            break;
        default:
            // end_action has no case of its own and lands here.
            out = container.end();
            break;
    }
}

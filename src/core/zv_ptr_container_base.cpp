/*
 * Keeps entity pointers in a ZVAvlTree atom that is created only when first needed; until then the
 * container answers as an empty one. Lookups, insertions and removals pass through to the tree,
 * while set algebra works on copied element lists. The tree points back to its container, and that
 * link must be renewed whenever a tree changes hands. Changes to the tree pointer or the flags
 * back up the holder first, since those two fields are what the undo stream records. When an
 * element is forgotten, the event goes to the holder if there is one, otherwise to the container's
 * own forget.
 */
#include "core/zv_ptr_container_base.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"

#include <new>
#include <vector>

zv_ptr_container_base::zv_ptr_container_base(std::uint8_t flags) : behaviors_(flags) {}

// The flags come from the argument, not from the source, and the callbacks start out empty, so
// whoever listens to the source does not hear the copy.
zv_ptr_container_base::zv_ptr_container_base(const zv_ptr_container_base& other, std::uint8_t flags)
    : g_sub_atom(other), g_element_callbacks(), behaviors_(flags) {
    // The copy has no holder yet: its tree joins the source's store, where copies are made,
    // and the copy's holder binds it when it is adopted.
    ZVAvlTree* source = other.tree();
    if (!source) return;
    ZVAvlTree* t = other.construct_container();
    // construct_container ran on the source and used the source's flags; the copy's own replace
    // them here.
    t->behaviors(static_cast<std::uint8_t>(flags & ~0x04));
    t->owning_container(this);
    tree_.set_raw(t);
    source->copy_tree(t);
}

// Only the elements are taken over; this container keeps its behaviors_. An empty source may have
// no tree to read from, so it is handled before the dereference below.
zv_ptr_container_base& zv_ptr_container_base::operator=(const zv_ptr_container_base& other) {
    if (this == &other) return *this;
    if (other.empty()) {
        clear();
        return *this;
    }
    make_container();
    *tree() = *other.tree();
    return *this;
}

zv_ptr_container_base::~zv_ptr_container_base() {
    auto* t = static_cast<ZVAvlTree*>(tree_.get_even_ghost());
    // A tree bound to another container is left alone. Otherwise the back link is cut first, so
    // that a tree living on with its holder does not point at a destroyed container.
    if (!t || t->owning_container() != this) return;
    t->owning_container(nullptr);
    // A container that no atom holds takes its tree along; a held one goes with its holder.
    if (!owner()) g_let_go(t);
}

// The store is chosen by the holder. Bit 0x04 is masked out because the container itself acts on
// it, in forget.
ZVAvlTree* zv_ptr_container_base::construct_container() const {
    return ZVStore::home_of(owner()).create<ZVAvlTree>(static_cast<std::uint8_t>(behaviors_ & ~0x04));
}

void zv_ptr_container_base::make_container() const {
    if (tree_.get()) return;
    // The backup must come before tree_ changes, so that undo gets back the state without a tree.
    if (owner()) owner()->backup();
    ZVAvlTree* t = construct_container();
    t->owning_container(const_cast<zv_ptr_container_base*>(this));
    tree_.set(t);
}

// Unlike clear, which empties the tree but keeps it, this drops the tree atom itself; the next
// insertion makes a new one.
void zv_ptr_container_base::forget_container() const {
    if (!tree_.get()) return;
    if (owner()) owner()->backup();
    tree_.set(nullptr);  // owned: the tree atom and its nodes go
}

void zv_ptr_container_base::behaviors(std::uint8_t flags) {
    if (ZVAvlTree* t = tree()) t->behaviors(flags);
    // Setting the same flags again costs the holder no backup.
    if (flags == behaviors_) return;
    if (owner()) owner()->backup();
    behaviors_ = flags;
}

std::uint32_t zv_ptr_container_base::size() const { return tree() ? tree()->size() : 0; }
zv_ptr_container_base::iterator zv_ptr_container_base::begin() const { return tree() ? tree()->begin() : iterator(); }
zv_ptr_container_base::iterator zv_ptr_container_base::rbegin() const { return tree() ? tree()->rbegin() : rend(); }

std::pair<zv_ptr_container_base::iterator, bool> zv_ptr_container_base::insert(const zv_ptr_base& e) {
    iterator where;
    bool inserted = false;
    insert(where, inserted, e);
    return {where, inserted};
}

// A null pointer or a reference that does not resolve is turned away before a tree is made;
// inserted is then false and where stays as the caller passed it.
void zv_ptr_container_base::insert(iterator& where, bool& inserted, const zv_ptr_base& e) {
    inserted = false;
    if (!e.reaches_entity()) return;
    make_container();
    tree()->insert(where, inserted, e);
}

void zv_ptr_container_base::erase(const zv_ptr_base& e) {
    if (ZVAvlTree* t = tree()) t->erase(e);
}
void zv_ptr_container_base::erase(iterator& it) {
    if (ZVAvlTree* t = tree()) t->erase(it);
}
void zv_ptr_container_base::erase(iterator& first, iterator& last) {
    if (ZVAvlTree* t = tree()) t->erase(first, last);
}
bool zv_ptr_container_base::contains(const zv_ptr_base& e) const { return tree() && tree()->contains(e); }
std::uint32_t zv_ptr_container_base::count(const zv_ptr_base& e) const { return tree() ? tree()->count(e) : 0; }
zv_ptr_container_base::iterator zv_ptr_container_base::find(const zv_ptr_base& e) const {
    return tree() ? tree()->find(e) : iterator();
}
void zv_ptr_container_base::find(iterator& out, const zv_ptr_base& e) const { out = find(e); }
zv_ptr_container_base::iterator zv_ptr_container_base::lower_bound(const zv_ptr_base& e) const {
    return tree() ? tree()->lower_bound(e) : iterator();
}
zv_ptr_container_base::iterator zv_ptr_container_base::upper_bound(const zv_ptr_base& e) const {
    return tree() ? tree()->upper_bound(e) : iterator();
}
std::pair<zv_ptr_container_base::iterator, zv_ptr_container_base::iterator> zv_ptr_container_base::equal_range(
    const zv_ptr_base& e) const {
    return tree() ? tree()->equal_range(e) : std::make_pair(iterator(), iterator());
}

// The two tests run before the trees are touched, as an empty container may have none. An empty
// set contains all of another only if that one is empty too.
bool zv_ptr_container_base::contains_all(const zv_ptr_container_base& other) const {
    if (empty()) return other.empty();
    if (other.empty()) return true;
    return tree()->contains_all(*other.tree());
}
bool zv_ptr_container_base::contains_any(const zv_ptr_container_base& other) const {
    return !empty() && !other.empty() && tree()->contains_any(*other.tree());
}
bool zv_ptr_container_base::contains_none(const zv_ptr_container_base& other) const {
    return empty() || other.empty() || tree()->contains_none(*other.tree());
}

bool zv_ptr_container_base::operator==(const zv_ptr_container_base& other) const {
    if (this == &other) return true;
    // Unequal sizes settle the answer without a walk. Two empty containers are equal even if only
    // one of them has a tree.
    if (size() != other.size()) return false;
    if (empty()) return true;
    return *tree() == *other.tree();
}

void zv_ptr_container_base::clear() {
    if (ZVAvlTree* t = tree()) t->clear();
}

// The callbacks stay where they are; only trees and flags change places. Both holders are backed
// up before either side is altered.
void zv_ptr_container_base::swap_containers(zv_ptr_container_base& other) {
    if (owner()) owner()->backup();
    if (other.owner()) other.owner()->backup();
    GAtom* mine = tree_.get_even_ghost();
    GAtom* theirs = other.tree_.get_even_ghost();
    // set() on this owning pointer lets its old tree go, as forget_container relies on; both trees
    // are still needed, hence set_raw().
    tree_.set_raw(theirs);
    other.tree_.set_raw(mine);
    std::swap(behaviors_, other.behaviors_);
    // Without the new back links each destructor would take its tree for another container's and
    // leave it behind.
    if (ZVAvlTree* t = tree()) t->owning_container(this);
    if (ZVAvlTree* t = other.tree()) t->owning_container(&other);
}

// ---- set algebra -----------------------------------------------------------------------------

namespace {

// Copies the elements out so that callers can change a container while looping over what it held.
// The space is reserved up front, which is where a lack of memory is turned into the library's own
// error.
std::vector<zv_ptr_base> Elements(const zv_ptr_container_base& c) {
    std::vector<zv_ptr_base> out;
    try {
        out.reserve(c.size());
    } catch (const std::bad_alloc&) {
        throw g_error::InsufficientMemory();
    }
    for (auto it = c.begin(); it.valid(); ++it) {
        zv_ptr_base e(2 | 0x10);
        e = (*it).library_ptr();
        out.push_back(e);
    }
    return out;
}

}  // namespace

// Both lists are taken before the clear, so result may be either operand.
void zv_ptr_container_base::operator_plus(zv_ptr_container_base& result, const zv_ptr_container_base& other) const {
    const auto mine = Elements(*this);
    const auto theirs = Elements(other);
    result.clear();
    for (const auto& e : mine) result.insert(e);
    for (const auto& e : theirs) result.insert(e);
}

// The copied list lets a container be added to itself without inserting into the tree being
// walked.
void zv_ptr_container_base::operator_plus_equals(const zv_ptr_container_base& other) {
    for (const auto& e : Elements(other)) insert(e);
}

// From {A, B, C} minus {B, D}, all three are inserted, B is erased again and D is skipped, leaving
// {A, C}. The lists are taken before the clear, so result may be either operand.
void zv_ptr_container_base::operator_minus(zv_ptr_container_base& result, const zv_ptr_container_base& other) const {
    const auto mine = Elements(*this);
    const auto theirs = Elements(other);
    result.clear();
    for (const auto& e : mine) result.insert(e);
    for (const auto& e : theirs)
        if (result.contains(e)) result.erase(e);
}

// Subtracting a container from itself empties it; the copied list keeps the loop valid meanwhile.
void zv_ptr_container_base::operator_minus_equals(const zv_ptr_container_base& other) {
    for (const auto& e : Elements(other))
        if (contains(e)) erase(e);
}

void zv_ptr_container_base::operator_and(zv_ptr_container_base& result, const zv_ptr_container_base& other) const {
    const auto mine = Elements(*this);
    result.clear();
    for (const auto& e : mine)
        if (other.contains(e)) result.insert(e);
}

// Walks a copy of this container's elements, because erasing would disturb an iterator on the
// tree.
void zv_ptr_container_base::operator_and_equals(const zv_ptr_container_base& other) {
    for (const auto& e : Elements(*this))
        if (!other.contains(e)) erase(e);
}

// ---- forgetting and streaming ----------------------------------------------------------------

void zv_ptr_container_base::pre_forget(const g_forget_event& event, ZVAvlTreeNode* node) {
    // The event is passed on with the tree node as its source, which is how forget finds the
    // element to remove.
    g_forget_event passed{event.forgotten, event.pointer, node, this};
    if (GAtom* holder = owner())
        holder->forget(passed);
    else
        forget(passed);
}

void zv_ptr_container_base::forget(const g_forget_event& event) {
    auto* node = dynamic_cast<ZVAvlTreeNode*>(event.source);
    ZVAvlTree* t = tree();
    // Events from something other than a node, or from a node of another tree, are ignored.
    if (!node || !t || node->tree() != t) return;
    // With bit 0x04 the holder is not to outlive its last element. The size is still 1 here
    // because the node is removed only afterwards.
    if ((behaviors_ & 0x04) && t->size() == 1) {
        if (GAtom* holder = owner()) {
            g_forget(holder);
            // Once the holder is gone its tree went with it, so node and t must not be touched. A
            // holder that survives falls through to the ordinary removal.
            if (holder->is_ghost()) return;
        }
    }
    t->remove_node(node);
}

void zv_ptr_container_base::stream(g_stream& s) {
    if (s.kind() == g_stream::undo) {
        // The undo form holds only the flags and the tree pointer; the elements are not written
        // here.
        s << behaviors_ << tree_;
        // A restored or copied tree must know its container again.
        if (s.is_reading())
            if (auto* t = static_cast<ZVAvlTree*>(tree_.get_even_ghost())) t->owning_container(this);
        return;
    }
    // Locals, because reading fills them in from the stream: the flags are then adopted, and a
    // tree is made only if the count is not zero.
    std::uint8_t b = behaviors_;
    std::uint32_t count = size();
    if (!s.begin_collection(b, count)) return;
    if (s.is_reading()) behaviors_ = b;
    if (count != 0) {
        if (s.is_reading()) make_container();
        if (ZVAvlTree* t = tree()) t->high_level_stream(count, s);
    }
    s.end_collection();
}

// ---- callbacks -------------------------------------------------------------------------------

void zv_ptr_container_base::call_element_added_callbacks(g_insertion_call_data* data) {
    call_callbacks(g_callback_group::added, this, data);
}
void zv_ptr_container_base::call_element_pre_remove_callbacks(g_erasure_call_data* data) {
    call_callbacks(g_callback_group::pre_remove, this, data);
}
void zv_ptr_container_base::call_element_removed_callbacks(g_erasure_call_data* data) {
    call_callbacks(g_callback_group::removed, this, data);
}

// Selects a position by number. Actions 5 to 7 need an element and give end() without one, as does
// a number that is not listed.
void zv_ptr_container_iterator(zv_ptr_container_base::iterator& out, const zv_ptr_container_base& c, int action,
                               const zv_ptr_base* element) {
    switch (action) {
    case 1: out = c.begin(); break;
    case 3: out = c.rbegin(); break;
    case 4: out = c.rend(); break;
    case 5: out = element ? c.find(*element) : c.end(); break;
    case 6: out = element ? c.lower_bound(*element) : c.end(); break;
    case 7: out = element ? c.upper_bound(*element) : c.end(); break;
    default: out = c.end(); break;
    }
}

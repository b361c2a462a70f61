/*
 * Forwards pair lookups, edits and set algebra to the ZVPtrMap atom in map_, and answers for it
 * while there is none. A null map_ reads as an empty map; erasing leaves it null, while inserting
 * or producing pairs goes through make_map. The atom holds a back link to this value, set where
 * the atom is made or read back from undo and tested in the destructor. When an entity of a pair
 * is deleted, pre_forget hands the event to the holding atom or, with no holder, to forget, which
 * drops the pair.
 */
#include "core/zv_ptr_map_base.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

// The comparators are copied because this value owns its own through unique_ptr and hands them to
// make_map, possibly long after the caller's have gone. A null one stays null.
zv_ptr_map_base::zv_ptr_map_base(bool omega, bool sharedFirsts, bool sharedSeconds, bool equalPairs,
                                 const g_atom_comparator* first, const g_atom_comparator* second)
    : omega_(omega), sharedFirsts_(sharedFirsts), sharedSeconds_(sharedSeconds), equalPairs_(equalPairs),
      first_(first ? first->copy() : nullptr), second_(second ? second->copy() : nullptr) {}

// Only the pairs come across: the four flags start false and the comparators null, whatever the
// source has.
zv_ptr_map_base::zv_ptr_map_base(const zv_ptr_map_base& other)
    : g_sub_atom(other), g_element_callbacks(), omega_(false), sharedFirsts_(false), sharedSeconds_(false), equalPairs_(false) {
    // Like a copied container: the map joins the source's store; the holder binds it on adoption.
    ZVPtrMap* source = other.map();
    if (!source) return;
    // There is no holder yet whose home store could be asked for, so the source's atom supplies
    // the store.
    ZVPtrMap* m = source->molecule()->create<ZVPtrMap>();
    m->owning_map(this);
    map_.set_raw(m);
    source->copy_map(m);
}

// The flags and comparators of the target stay as they were. A source without an atom empties the
// target, but an atom the target already has is kept.
zv_ptr_map_base& zv_ptr_map_base::operator=(const zv_ptr_map_base& other) {
    if (this == &other) return *this;
    if (other.map()) {
        make_map();
        other.map()->copy_map(map());
    } else {
        clear();
    }
    return *this;
}

zv_ptr_map_base::~zv_ptr_map_base() {
    auto* m = static_cast<ZVPtrMap*>(map_.get_even_ghost());
    // The atom may be linked to another value by now; then it is not this value's to unlink or let
    // go.
    if (!m || m->owning_map() != this) return;
    // Without this the atom would keep a pointer to a destroyed value.
    m->owning_map(nullptr);
    // A value that no atom holds takes its map along; a held one goes with its holder.
    if (!owner()) g_let_go(m);
}

void zv_ptr_map_base::make_map() const {
    if (map_.get()) return;
    // The backup must come before map_ changes, so that undo gets back the holder with its old
    // pointer.
    if (owner()) owner()->backup();
    ZVPtrMap* m = ZVStore::home_of(owner()).create<ZVPtrMap>(omega_, sharedFirsts_, sharedSeconds_, equalPairs_,
                                                        first_.get(), second_.get());
    // The method is const so that it can work on the mutable map_, but the atom's back link needs
    // a non-const pointer.
    m->owning_map(const_cast<zv_ptr_map_base*>(this));
    map_.set(m);
}

void zv_ptr_map_base::forget_map() const {
    if (!map_.get()) return;
    if (owner()) owner()->backup();
    map_.set(nullptr);
}

std::pair<zv_ptr_map_base::iterator, bool> zv_ptr_map_base::insert(const value_type& p) {
    // Both ends are tested before make_map, so a refused pair neither creates an atom nor backs up
    // the holder.
    if (!p.first.reaches_entity() || !p.second.reaches_entity()) return {end(), false};
    make_map();
    return map()->insert(p);
}

void zv_ptr_map_base::erase(const value_type& p) {
    if (map()) map()->erase(p);
}
void zv_ptr_map_base::erase(iterator& it) {
    if (map()) map()->erase(it);
}
void zv_ptr_map_base::erase(iterator& first, iterator& last) {
    if (map()) map()->erase(first, last);
}
void zv_ptr_map_base::first_erase(const zv_ptr_base& v) {
    if (map()) map()->first_erase(v);
}
void zv_ptr_map_base::second_erase(const zv_ptr_base& v) {
    if (map()) map()->second_erase(v);
}
void zv_ptr_map_base::clear() {
    if (map()) map()->clear();
}

bool zv_ptr_map_base::contains(const value_type& p) const { return map() && map()->contains(p); }
std::uint32_t zv_ptr_map_base::count(const value_type& p) const { return map() ? map()->count(p) : 0; }
zv_ptr_map_base::iterator zv_ptr_map_base::find(const value_type& p) const { return map() ? map()->find(p) : end(); }
std::pair<zv_ptr_map_base::iterator, zv_ptr_map_base::iterator> zv_ptr_map_base::equal_range(const value_type& p) const {
    return map() ? map()->equal_range(p) : std::make_pair(end(), end());
}
bool zv_ptr_map_base::first_contains(const zv_ptr_base& v) const { return map() && map()->first_contains(v); }
std::uint32_t zv_ptr_map_base::first_count(const zv_ptr_base& v) const { return map() ? map()->first_count(v) : 0; }
zv_ptr_map_base::iterator zv_ptr_map_base::first_find(const zv_ptr_base& v) const {
    return map() ? map()->first_find(v) : end();
}
std::pair<zv_ptr_map_base::iterator, zv_ptr_map_base::iterator> zv_ptr_map_base::first_equal_range(
    const zv_ptr_base& v) const {
    return map() ? map()->first_equal_range(v) : std::make_pair(end(), end());
}
bool zv_ptr_map_base::second_contains(const zv_ptr_base& v) const { return map() && map()->second_contains(v); }
std::uint32_t zv_ptr_map_base::second_count(const zv_ptr_base& v) const { return map() ? map()->second_count(v) : 0; }
// The fallback is second_end(), not end(): the iterators carry an order flag, and this lookup
// walks by second value.
zv_ptr_map_base::iterator zv_ptr_map_base::second_find(const zv_ptr_base& v) const {
    return map() ? map()->second_find(v) : second_end();
}
std::pair<zv_ptr_map_base::iterator, zv_ptr_map_base::iterator> zv_ptr_map_base::second_equal_range(
    const zv_ptr_base& v) const {
    return map() ? map()->second_equal_range(v) : std::make_pair(second_end(), second_end());
}

// With no atom here the answer is true only if the other is empty too. Two empty maps therefore
// give true for both contains_all and contains_none, and false for contains_any.
bool zv_ptr_map_base::contains_all(const zv_ptr_map_base& other) const {
    if (!map()) return other.empty();
    if (!other.map()) return true;
    return map()->contains_all(*other.map());
}
bool zv_ptr_map_base::contains_any(const zv_ptr_map_base& other) const {
    return map() && other.map() && map()->contains_any(*other.map());
}
bool zv_ptr_map_base::contains_none(const zv_ptr_map_base& other) const {
    return !map() || !other.map() || map()->contains_none(*other.map());
}
bool zv_ptr_map_base::second_contains_all(const zv_ptr_map_base& other) const {
    if (!map()) return other.empty();
    if (!other.map()) return true;
    return map()->second_contains_all(*other.map());
}
bool zv_ptr_map_base::second_contains_any(const zv_ptr_map_base& other) const {
    return map() && other.map() && map()->second_contains_any(*other.map());
}
bool zv_ptr_map_base::second_contains_none(const zv_ptr_map_base& other) const {
    return !map() || !other.map() || map()->second_contains_none(*other.map());
}

bool zv_ptr_map_base::operator==(const zv_ptr_map_base& other) const {
    if (this == &other) return true;
    if (size() != other.size()) return false;
    if (empty()) return true;
    // Equal sizes and a non-empty left side mean that both atoms exist, so neither dereference can
    // meet null.
    return *map() == *other.map();
}

void zv_ptr_map_base::copy_map_base(zv_ptr_map_base& target) const {
    if (empty()) {
        target.clear();
        return;
    }
    target.make_map();
    map()->copy_map(target.map());
}

// With one operand lacking an atom the sum is a plain copy of the other one; add runs only when
// both exist.
void zv_ptr_map_base::operator_plus(zv_ptr_map_base& result, const zv_ptr_map_base& other) const {
    if (!map() && !other.map()) {
        result.clear();
        return;
    }
    result.make_map();
    if (map() && other.map())
        add(map(), other.map(), result.map());
    else
        (map() ? map() : other.map())->copy_map(result.map());
}

void zv_ptr_map_base::operator_plus_equals(const zv_ptr_map_base& other) {
    // Returning before make_map keeps adding nothing from creating an atom.
    if (!other.map()) return;
    make_map();
    *map() += *other.map();
}

void zv_ptr_map_base::operator_minus(zv_ptr_map_base& result, const zv_ptr_map_base& other) const {
    if (!map()) {
        result.clear();
        return;
    }
    result.make_map();
    if (other.map())
        subtract(map(), other.map(), result.map());
    else
        map()->copy_map(result.map());
}

void zv_ptr_map_base::operator_minus_equals(const zv_ptr_map_base& other) {
    if (map() && other.map()) *map() -= *other.map();
}

// A missing atom on either side makes the intersection empty, so the result is cleared and gets no
// new atom.
void zv_ptr_map_base::operator_and(zv_ptr_map_base& result, const zv_ptr_map_base& other) const {
    if (map() && other.map()) {
        result.make_map();
        intersect(map(), other.map(), result.map());
    } else {
        result.clear();
    }
}

void zv_ptr_map_base::operator_and_equals(const zv_ptr_map_base& other) {
    if (map() && other.map())
        *map() &= *other.map();
    else
        clear();
}

// The event is rebuilt with the node as its source and this value beside it, so that the receiver
// can tell which pair of which map is meant.
void zv_ptr_map_base::pre_forget(const g_forget_event& event, ZVPtrMapNode* node) {
    g_forget_event passed{event.forgotten, event.pointer, node, this};
    if (GAtom* holder = owner())
        holder->forget(passed);
    else
        forget(passed);
}

void zv_ptr_map_base::forget(const g_forget_event& event) {
    auto* node = dynamic_cast<ZVPtrMapNode*>(event.source);
    ZVPtrMap* m = map();
    // Events from other sources, or from a node of another map, are ignored; one holder may embed
    // several maps.
    if (!node || !m || node->map() != m) return;
    // Deleting the holder or removing the node could otherwise free the map or the node while this
    // method still uses them.
    g_life_preserver keepMap(m), keepNode(node);
    // The size is read before the removal, so 1 means that this node is the last pair. With 2
    // pairs only the node goes and the holder stays.
    if (omega_ && m->size() == 1) {
        if (GAtom* holder = owner()) {
            g_forget(holder);
            // A holder that became a ghost needs no further change. If it did not, the pair is
            // still removed below.
            if (holder->is_ghost()) return;
        }
    }
    m->remove_node(node);
}

void zv_ptr_map_base::stream(g_stream& s) {
    std::uint8_t b1 = 2, b2 = 2;
    if (s.kind() == g_stream::undo) {
        s << b1 << b2 << omega_ << sharedFirsts_ << sharedSeconds_ << equalPairs_ << map_;
        // The back link is not streamed, so reading must point it at this value again. The lookup
        // also accepts an atom that is a ghost at this moment.
        if (s.is_reading())
            if (auto* m = static_cast<ZVPtrMap*>(map_.get_even_ghost())) m->owning_map(this);
        return;
    }
    std::uint32_t count = size();
    if (!s.begin_map(b1, b2, omega_, count)) return;
    if (count != 0) {
        // The atom is made only for a count other than 0, so reading an empty map leaves map_ as
        // it was.
        if (s.is_reading()) make_map();
        if (ZVPtrMap* m = map()) m->high_level_stream(count, s);
    }
    s.end_map();
}

void zv_ptr_map_base::call_element_added_callbacks(zv_ptr_map_call_data* data) {
    call_callbacks(g_callback_group::added, this, data);
}
void zv_ptr_map_base::call_element_pre_remove_callbacks(zv_ptr_map_call_data* data) {
    call_callbacks(g_callback_group::pre_remove, this, data);
}
void zv_ptr_map_base::call_element_removed_callbacks(zv_ptr_map_call_data* data) {
    call_callbacks(g_callback_group::removed, this, data);
}

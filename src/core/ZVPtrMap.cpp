/*
 * Stores pairs of pointers in nodes that hang in two AVL trees at once, one ordered by first and
 * then second, the other by second. Lookups search the tree that suits the key and return
 * iterators that walk that same tree. Insertion and removal change both trees and the size
 * together, then report through callbacks and, where the store records, undo steps. Erasing by
 * key, by iterator or after an entity was forgotten ends in remove_node. A map with an owning map
 * also passes its callbacks and forget events to that map.
 */
#include "core/ZVPtrMap.h"

#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_replay_record.h"
#include "core/zv_ptr_map_base.h"
#include "platform/objstore/ZVStore.h"

#include <vector>

using g_avl::AvlFirst;
using g_avl::AvlLast;
using g_avl::AvlStep;


namespace {

// The second decides only between equal firsts, so pairs sharing a first lie side by side; range
// lookups by first alone depend on this.
int ComparePairs(const zv_ptr_base& f1, const zv_ptr_base& s1, const zv_ptr_base& f2, const zv_ptr_base& s2) {
    const int c = f1.compare(f2);
    return c != 0 ? c : s1.compare(s2);
}

// Gives the AVL routines the root, order and duplicate rule of the first tree. Nodes are equal
// here only when both halves match, so a shared first alone is no duplicate.
struct FirstHead {
    ZVPtrMap* map;
    ZVPtrMapNode* root() const { return map->first_tree_root(); }
    void set_root(ZVPtrMapNode* n) { map->first_tree_root(n); }
    int compare(ZVPtrMapNode* a, ZVPtrMapNode* b) const {
        return ComparePairs(a->first(), a->second(), b->first(), b->second());
    }
    bool allow_duplicates() const { return map->allows_equal_pairs(); }
};

// The order looks at the second alone, so (A, X) and (B, X) count as equal and need shared seconds
// to be allowed.
struct SecondHead {
    ZVPtrMap* map;
    ZVPtrMapNode* root() const { return map->second_tree_root(); }
    void set_root(ZVPtrMapNode* n) { map->second_tree_root(n); }
    int compare(ZVPtrMapNode* a, ZVPtrMapNode* b) const { return map->CompareSeconds(a, b); }
    bool allow_duplicates() const { return map->allows_shared_seconds(); }
};

// A single key matches a whole run of nodes, and a search may land on any one of them.
template <int Tree>
int KeyCompare(const zv_ptr_base& key, const ZVPtrMapNode* n) {
    return key.compare(Tree == 0 ? n->first() : n->second());
}

// Fits the first tree only, whose order uses both halves; the Tree argument has no influence here.
template <int Tree>
int KeyCompare(const zv_ptr_pair& key, const ZVPtrMapNode* n) {
    return ComparePairs(key.first, key.second, n->first(), n->second());
}

bool BothReach(const zv_ptr_pair& p) { return p.first.reaches_entity() && p.second.reaches_entity(); }

using MapUndoRecord = g_replay_record<ZVPtrMap, zv_ptr_map_call_data>;

}  // namespace

// ---- iterator --------------------------------------------------------------------------------

ZVPtrMap::iterator::iterator(const ZVPtrMap* map) {
    // A null map or an empty tree leaves both pointers unset, which is the end state.
    if (ZVPtrMapNode* n = map ? AvlFirst<ZVPtrMapLinks<0>>(map->first_tree_root()) : nullptr) {
        map_.set_raw(const_cast<ZVPtrMap*>(map));
        node_.set_raw(n);
    }
}

ZVPtrMap::iterator::iterator(const ZVPtrMap* map, const ZVPtrMapNode* node, bool reverse, bool firstTree)
    : reverse_(reverse), firstTree_(firstTree) {
    if (map && node) {
        map_.set_raw(const_cast<ZVPtrMap*>(map));
        node_.set_raw(const_cast<ZVPtrMapNode*>(node));
    }
}

// A reverse iterator flips the direction: with reverse_ set, ++ gives next = false and steps to
// the previous node. Running off either side clears node and map, so an iterator at the end cannot
// be stepped back.
void ZVPtrMap::iterator::Move(bool forward) {
    ZVPtrMapNode* n = node();
    if (!n) return;
    const bool next = forward != reverse_;
    ZVPtrMapNode* m = firstTree_ ? (next ? n->next_in_first_tree() : n->prev_in_first_tree())
                                 : (next ? n->next_in_second_tree() : n->prev_in_second_tree());
    node_.set_raw(m);
    if (!m) map_.set_raw(nullptr);
}

ZVPtrMap::iterator& ZVPtrMap::iterator::operator++() {
    Move(true);
    return *this;
}
ZVPtrMap::iterator& ZVPtrMap::iterator::operator--() {
    Move(false);
    return *this;
}
// At the end there is no node to read, so a placeholder pointer is returned.
zv_ptr_base ZVPtrMap::iterator::first() const { return node() ? node()->first() : zv_ptr_base(2); }
zv_ptr_base ZVPtrMap::iterator::second() const { return node() ? node()->second() : zv_ptr_base(2); }
zv_ptr_pair ZVPtrMap::iterator::operator*() const {
    return node() ? zv_ptr_pair(node()->first(), node()->second()) : zv_ptr_pair();
}

// ---- map -------------------------------------------------------------------------------------

ZVPtrMap::ZVPtrMap(bool omega, bool sharedFirsts, bool sharedSeconds, bool equalPairs, const g_atom_comparator* first,
                   const g_atom_comparator* second)
    : omega_(omega), sharedFirsts_(sharedFirsts), sharedSeconds_(sharedSeconds), equalPairs_(equalPairs),
      firstComparator_(first ? first->copy() : std::make_unique<g_ptr_comparator>()),
      secondComparator_(second ? second->copy() : std::make_unique<g_ptr_comparator>()) {}

ZVPtrMap::~ZVPtrMap() = default;

int ZVPtrMap::CompareSeconds(const ZVPtrMapNode* a, const ZVPtrMapNode* b) const {
    return (*secondComparator_)(a->second().CastToGAtom(), b->second().CastToGAtom());
}

// An unchanged root returns before the backup. backup() has to come before the write, while the
// old root is still in place.
void ZVPtrMap::SetRoot(int tree, ZVPtrMapNode* n) {
    if (roots_[tree].get_even_ghost() == n) return;
    backup();
    roots_[tree].set_raw(n);
}

void ZVPtrMap::size(std::uint32_t n) {
    if (n == size_) return;
    backup();
    size_ = n;
}

// Plain descent that returns the first match met on the way from the root, not necessarily the
// first in order. Use Range for that.
template <int Tree, typename Key>
ZVPtrMapNode* ZVPtrMap::Search(const Key& key) const {
    ZVPtrMapNode* n = roots_[Tree].get();
    while (n) {
        const int c = KeyCompare<Tree>(key, n);
        if (c == 0) return n;
        n = n->child(Tree, c < 0 ? -1 : 1);
    }
    return nullptr;
}

// Returns the run of matches as a half-open range. With firsts 3, 5, 5, 8 and key 5, lo is the
// first 5 and hi the node with 8; hi is null when the run reaches the end of the tree. A missing
// key gives two nulls, not the place where it would go.
template <int Tree, typename Key>
std::pair<ZVPtrMapNode*, ZVPtrMapNode*> ZVPtrMap::Range(const Key& key) const {
    ZVPtrMapNode* lo = Search<Tree>(key);
    if (!lo) return {nullptr, nullptr};
    using L = ZVPtrMapLinks<Tree>;
    // The search may have hit the middle of the run, so step back to its start. The cost grows
    // with the length of the run.
    for (ZVPtrMapNode* p = AvlStep<L>(lo, -1); p && KeyCompare<Tree>(key, p) == 0; p = AvlStep<L>(p, -1)) lo = p;
    ZVPtrMapNode* hi = lo;
    while (hi && KeyCompare<Tree>(key, hi) == 0) hi = AvlStep<L>(hi, 1);
    return {lo, hi};
}

bool ZVPtrMap::contains(const zv_ptr_pair& p) const { return BothReach(p) && Search<0>(p); }
std::uint32_t ZVPtrMap::count(const zv_ptr_pair& p) const {
    if (!BothReach(p)) return 0;
    std::uint32_t n = 0;
    auto [lo, hi] = Range<0>(p);
    // The null test ends the loop for a run that reaches the last node, where hi is null.
    for (ZVPtrMapNode* x = lo; x && x != hi; x = x->next_in_first_tree()) ++n;
    return n;
}
// With equal pairs present this may return any of them; lower_bound returns the first.
ZVPtrMap::iterator ZVPtrMap::find(const zv_ptr_pair& p) const { return iterator(this, Search<0>(p), false, true); }
ZVPtrMap::iterator ZVPtrMap::lower_bound(const zv_ptr_pair& p) const { return iterator(this, Range<0>(p).first, false, true); }
// A missing pair gives end(), not the next greater pair as the standard containers would.
ZVPtrMap::iterator ZVPtrMap::upper_bound(const zv_ptr_pair& p) const {
    auto r = Range<0>(p);
    return r.first ? iterator(this, r.second, false, true) : end();
}
std::pair<ZVPtrMap::iterator, ZVPtrMap::iterator> ZVPtrMap::equal_range(const zv_ptr_pair& p) const {
    return {lower_bound(p), upper_bound(p)};
}

bool ZVPtrMap::first_contains(const zv_ptr_base& v) const { return v.reaches_entity() && Search<0>(v); }
std::uint32_t ZVPtrMap::first_count(const zv_ptr_base& v) const {
    if (!v.reaches_entity()) return 0;
    std::uint32_t n = 0;
    auto [lo, hi] = Range<0>(v);
    for (ZVPtrMapNode* x = lo; x && x != hi; x = x->next_in_first_tree()) ++n;
    return n;
}
ZVPtrMap::iterator ZVPtrMap::first_find(const zv_ptr_base& v) const { return iterator(this, Search<0>(v), false, true); }
ZVPtrMap::iterator ZVPtrMap::first_lower_bound(const zv_ptr_base& v) const {
    return iterator(this, Range<0>(v).first, false, true);
}
ZVPtrMap::iterator ZVPtrMap::first_upper_bound(const zv_ptr_base& v) const {
    auto r = Range<0>(v);
    return r.first ? iterator(this, r.second, false, true) : end();
}
std::pair<ZVPtrMap::iterator, ZVPtrMap::iterator> ZVPtrMap::first_equal_range(const zv_ptr_base& v) const {
    return {first_lower_bound(v), first_upper_bound(v)};
}

bool ZVPtrMap::second_contains(const zv_ptr_base& v) const { return v.reaches_entity() && Search<1>(v); }
std::uint32_t ZVPtrMap::second_count(const zv_ptr_base& v) const {
    if (!v.reaches_entity()) return 0;
    std::uint32_t n = 0;
    auto [lo, hi] = Range<1>(v);
    for (ZVPtrMapNode* x = lo; x && x != hi; x = x->next_in_second_tree()) ++n;
    return n;
}
// The last argument ties the iterator to the second tree, so stepping on visits the other pairs
// with the same second next.
ZVPtrMap::iterator ZVPtrMap::second_find(const zv_ptr_base& v) const { return iterator(this, Search<1>(v), false, false); }
ZVPtrMap::iterator ZVPtrMap::second_lower_bound(const zv_ptr_base& v) const {
    return iterator(this, Range<1>(v).first, false, false);
}
ZVPtrMap::iterator ZVPtrMap::second_upper_bound(const zv_ptr_base& v) const {
    auto r = Range<1>(v);
    return r.first ? iterator(this, r.second, false, false) : second_end();
}
std::pair<ZVPtrMap::iterator, ZVPtrMap::iterator> ZVPtrMap::second_equal_range(const zv_ptr_base& v) const {
    return {second_lower_bound(v), second_upper_bound(v)};
}

ZVPtrMap::iterator ZVPtrMap::begin() const { return iterator(this); }
// Starts at the last node with the reverse flag set, so ++ moves towards the first.
ZVPtrMap::iterator ZVPtrMap::rbegin() const {
    return iterator(this, AvlLast<ZVPtrMapLinks<0>>(first_tree_root()), true, true);
}
ZVPtrMap::iterator ZVPtrMap::second_begin() const {
    return iterator(this, AvlFirst<ZVPtrMapLinks<1>>(second_tree_root()), false, false);
}
ZVPtrMap::iterator ZVPtrMap::second_rbegin() const {
    return iterator(this, AvlLast<ZVPtrMapLinks<1>>(second_tree_root()), true, false);
}

ZVPtrMapNode* ZVPtrMap::new_tree_node() {
    ZVPtrMapNode* n = molecule()->create<ZVPtrMapNode>(this, zv_ptr_base(0x82), zv_ptr_base(0x82));
    return n;
}

// Creates the node in the store of the map; it is in neither tree yet.
ZVPtrMapNode* ZVPtrMap::new_tree_node(const zv_ptr_base& first, const zv_ptr_base& second) {
    return molecule()->create<ZVPtrMapNode>(this, first, second);
}

// The rules are checked before anything changes, and null means refused. With shared firsts
// allowed but equal pairs not, (A, X) and (A, Y) both go in while a second (A, X) is turned away.
ZVPtrMapNode* ZVPtrMap::add_without_callbacks(const zv_ptr_base& first, const zv_ptr_base& second) {
    const zv_ptr_pair pair(first, second);
    if (!sharedFirsts_ && Search<0>(first)) return nullptr;
    if (!sharedSeconds_ && Search<1>(second)) return nullptr;
    if (!equalPairs_ && Search<0>(pair)) return nullptr;
    backup();
    ZVPtrMapNode* n = new_tree_node(first, second);
    FirstHead h1{this};
    // A refused node is detached from the map before it is forgotten, because it never became part
    // of it.
    if (!g_avl::AvlInsert<ZVPtrMapLinks<0>>(h1, n)) {
        n->map(nullptr);
        g_forget(n);
        return nullptr;
    }
    size(size_ + 1);
    SecondHead h2{this};
    // If the second tree refuses the node, the first insertion and the size are taken back, so
    // both trees keep holding the same nodes.
    if (!g_avl::AvlInsert<ZVPtrMapLinks<1>>(h2, n)) {
        g_avl::AvlRemove<ZVPtrMapLinks<0>>(h1, n);
        size(size_ - 1);
        n->map(nullptr);
        g_forget(n);
        return nullptr;
    }
    return n;
}

// Returns end() and false for a refused pair, not an iterator to the one already there. Callbacks
// run once the node is in both trees.
std::pair<ZVPtrMap::iterator, bool> ZVPtrMap::insert(const zv_ptr_pair& p) {
    if (!BothReach(p)) return {end(), false};
    ZVPtrMapNode* n = add_without_callbacks(p.first, p.second);
    if (!n) return {end(), false};
    zv_ptr_map_call_data data = Data(n, true);
    call_element_added_callbacks(&data, 1);
    return {iterator(this, n, false, true), true};
}

// Describes the place of the node by its predecessor in the first tree, so the node must be
// linked: call this after inserting and before removing. Kind 2 means no predecessor; otherwise 3
// stands for insertion and 4 for removal.
zv_ptr_map_call_data ZVPtrMap::Data(ZVPtrMapNode* node, bool insertion) const {
    zv_ptr_map_call_data data;
    data.pair = zv_ptr_pair(node->first(), node->second());
    data.location_id = node->serial();
    if (ZVPtrMapNode* p = node->prev_in_first_tree()) {
        data.kind = insertion ? 3 : 4;
        data.relative = zv_ptr_pair(p->first(), p->second());
        data.relative_location_id = p->serial();
    } else {
        data.kind = 2;
    }
    return data;
}

// The node leaves both trees before its values are cleared, since the tree order depends on them.
// The preserver holds the node until the last step has used it.
void ZVPtrMap::remove_node_without_callbacks(ZVPtrMapNode* node) {
    g_life_preserver keep(node);
    node->backup();
    SecondHead h2{this};
    g_avl::AvlRemove<ZVPtrMapLinks<1>>(h2, node);
    FirstHead h1{this};
    g_avl::AvlRemove<ZVPtrMapLinks<0>>(h1, node);
    size(size_ - 1);
    node->map(nullptr);
    node->clear_values();
    g_forget(node);
}

// Does nothing for null or for a node of another map, so a repeated removal is harmless.
void ZVPtrMap::remove_node(ZVPtrMapNode* node) {
    if (!node || node->map() != this) return;
    g_life_preserver keepNode(node);
    // The removed callbacks still receive the pair after the node has let go of it, so both
    // entities are held until then.
    g_life_preserver keep1(node->first().CastToGAtom()), keep2(node->second().CastToGAtom());
    zv_ptr_map_call_data data = Data(node, false);
    call_element_pre_remove_callbacks(&data, 1);
    // A pre-remove callback may have removed this node itself; going on would take it out twice.
    if (node->map() != this) return;
    remove_node_without_callbacks(node);
    call_element_removed_callbacks(&data, 1);
}

// Collects the nodes before removing any, because a removal unlinks the node an iterator stands on
// and its callbacks may change the map further.
void ZVPtrMap::RemoveRange(iterator first, const iterator& last) {
    std::vector<g_ptr<ZVPtrMapNode>> nodes;
    std::vector<g_life_preserver> keep;
    for (; first.valid() && first != last; ++first) {
        nodes.emplace_back(first.node(), 0);
        keep.emplace_back(first.node()->first().CastToGAtom());
        keep.emplace_back(first.node()->second().CastToGAtom());
    }
    // Callbacks of an earlier removal may have taken out a later node, so each one is checked
    // again.
    for (auto& n : nodes)
        if (ZVPtrMapNode* x = n.get(); x && x->map() == this) remove_node(x);
}

// A missing pair gives two end iterators and nothing is removed.
void ZVPtrMap::erase(const zv_ptr_pair& p) {
    auto [lo, hi] = Range<0>(p);
    RemoveRange(iterator(this, lo, false, true), iterator(this, hi, false, true));
}

void ZVPtrMap::first_erase(const zv_ptr_base& v) {
    auto [lo, hi] = Range<0>(v);
    RemoveRange(iterator(this, lo, false, true), iterator(this, hi, false, true));
}

void ZVPtrMap::second_erase(const zv_ptr_base& v) {
    auto [lo, hi] = Range<1>(v);
    RemoveRange(iterator(this, lo, false, false), iterator(this, hi, false, false));
}

void ZVPtrMap::erase(iterator& it) {
    if (it.map() != this || !it.valid()) return;
    ZVPtrMapNode* n = it.node();
    // Step on first: the next node is reached through the links of this one. The caller's iterator
    // ends up on the following pair, in its own direction, or at the end.
    ++it;
    remove_node(n);
}

void ZVPtrMap::erase(iterator& first, iterator& last) {
    if (!empty()) RemoveRange(first, last);
    first = last;
}

void ZVPtrMap::clear() {
    if (!empty()) RemoveRange(begin(), end());
}

// Inside an owning map, ownership is that of the owning map's holder: the holder itself or
// whatever owns it. Without a holder the answer is false.
bool ZVPtrMap::is_owned_by(const GAtom* atom) const {
    if (owningMap_) {
        GAtom* holder = owningMap_->owner();
        return holder && (holder == atom || holder->is_owned_by(atom));
    }
    return GAtom::is_owned_by(atom);
}

// The event climbs to the outermost map, which rebuilds it with the node as source so that forget
// can tell it from an event about the map itself.
void ZVPtrMap::pre_forget(const g_forget_event& event, ZVPtrMapNode* node) {
    if (owningMap_)
        owningMap_->pre_forget(event, node);
    else
        forget(g_forget_event{event.forgotten, event.pointer, node, nullptr});
}

void ZVPtrMap::forget(const g_forget_event& event) {
    if (!dynamic_cast<ZVPtrMapNode*>(event.source)) {
        GAtom::forget(event);
        return;
    }
    // The forgotten entity may be the first of some pairs and the second of others.
    zv_ptr_base key(2);
    key.library_ptr().set_raw(event.forgotten);
    // A pair (A, A) already goes in this call; the next one then no longer finds it.
    first_erase(key);
    second_erase(key);
}

// ---- callbacks -------------------------------------------------------------------------------

void ZVPtrMap::Callbacks(g_callback_group::Kind kind, zv_ptr_map_call_data* data) {
    // The map's own callbacks run before those of the owning map.
    call_callbacks(kind, this, data);
    if (!owningMap_) return;
    switch (kind) {
    case g_callback_group::added: owningMap_->call_element_added_callbacks(data); break;
    case g_callback_group::pre_remove: owningMap_->call_element_pre_remove_callbacks(data); break;
    case g_callback_group::removed: owningMap_->call_element_removed_callbacks(data); break;
    }
}

namespace {
// Undo steps are wanted only while the store records and the owner, for a nested map the holder of
// its owning map, exists and is no ghost.
bool RecordsFor(ZVPtrMap* map) {
    ZVStore* store = map->molecule();
    if (!store || !store->records()) return false;
    GAtom* owner = map->owning_map() ? map->owning_map()->owner() : map;
    return owner && !owner->is_ghost();
}
}  // namespace

// The undo step is added before the callbacks run, so steps they add come after it. With live
// other than 1 the callbacks run without a record.
void ZVPtrMap::call_element_added_callbacks(zv_ptr_map_call_data* data, int live) {
    if (live == 1 && RecordsFor(this)) molecule()->add_time_step(std::make_unique<MapUndoRecord>(this, *data, true));
    Callbacks(g_callback_group::added, data);
}
void ZVPtrMap::call_element_removed_callbacks(zv_ptr_map_call_data* data, int live) {
    if (live == 1 && RecordsFor(this)) molecule()->add_time_step(std::make_unique<MapUndoRecord>(this, *data, false));
    Callbacks(g_callback_group::removed, data);
}
// Nothing has changed at this point, so there is no undo step and live is ignored.
void ZVPtrMap::call_element_pre_remove_callbacks(zv_ptr_map_call_data* data, int) {
    Callbacks(g_callback_group::pre_remove, data);
}

// ZVPtrMapAlgebra.cpp searches too.
template ZVPtrMapNode* ZVPtrMap::Search<0, zv_ptr_pair>(const zv_ptr_pair&) const;
// The template bodies are in this source file, so another source file can link only to the
// combinations instantiated here; a new one needs its own line.
template ZVPtrMapNode* ZVPtrMap::Search<0, zv_ptr_base>(const zv_ptr_base&) const;
template ZVPtrMapNode* ZVPtrMap::Search<1, zv_ptr_base>(const zv_ptr_base&) const;
template std::pair<ZVPtrMapNode*, ZVPtrMapNode*> ZVPtrMap::Range<0, zv_ptr_pair>(const zv_ptr_pair&) const;

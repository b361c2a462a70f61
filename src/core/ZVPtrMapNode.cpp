/*
 * Gives a pair node its setters, its steps through either tree and its reaction when an entity it
 * points to goes away. The setters return early when nothing would change and otherwise back up
 * before they write, so the undo record holds the old value. The map rearranges both trees through
 * these setters, and forget gives the map the first say through pre_forget.
 */
#include "core/ZVPtrMapNode.h"

#include "core/ZVPtrMap.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_stream.h"

ZVPtrMapNode::ZVPtrMapNode() = default;

ZVPtrMapNode::ZVPtrMapNode(ZVPtrMap* map, const zv_ptr_base& first, const zv_ptr_base& second)
    : first_(first, kPtrStandard), second_(second, kPtrStandard) {
    map_.set_raw(map);
}

ZVPtrMapNode::ZVPtrMapNode(const ZVPtrMapNode& other) : zv_stored(other), first_(other.first_), second_(other.second_) {}

void ZVPtrMapNode::stream(g_stream& s) {
    GAtom::stream(s);
    s << first_ << second_ << map_;
    s << link_[0][0] << link_[0][1] << parent_[0] << balance_[0];
    s << link_[1][0] << link_[1][1] << parent_[1] << balance_[1];
}

void ZVPtrMapNode::high_level_stream(g_stream& s) { s.map_element(first_.library_ptr(), second_.library_ptr()); }

ZVPtrMap* ZVPtrMapNode::map() const { return static_cast<ZVPtrMap*>(map_.get()); }

bool ZVPtrMapNode::is_internal() const {
    const ZVPtrMap* m = map();
    // The root has no parent, so it is recognised by the map's own root pointer. A node with
    // neither is not held by the tree.
    return m && (parent(0) || m->first_tree_root() == this);
}

void ZVPtrMapNode::Set(g_ptr_base& link, GAtom* n) {
    if (link.get_even_ghost() == n) return;
    backup();
    link.set_raw(n);
}

void ZVPtrMapNode::map(ZVPtrMap* m) { Set(map_, m); }
void ZVPtrMapNode::child(int tree, int side, ZVPtrMapNode* n) { Set(link_[tree][side < 0 ? 0 : 1], n); }
void ZVPtrMapNode::parent(int tree, ZVPtrMapNode* n) { Set(parent_[tree], n); }

void ZVPtrMapNode::balance(int tree, std::int8_t b) {
    if (balance_[tree] == b) return;
    backup();
    balance_[tree] = b;
}

void ZVPtrMapNode::first(const zv_ptr_base& v) {
    if (first_.library_ptr().same_target(v.library_ptr())) return;
    backup();
    first_ = v;
}

void ZVPtrMapNode::second(const zv_ptr_base& v) {
    if (second_.library_ptr().same_target(v.library_ptr())) return;
    backup();
    second_ = v;
}

void ZVPtrMapNode::clear_values() {
    if (first_.value_is_null() && second_.value_is_null()) return;
    backup();
    first_.Null();
    second_.Null();
}

ZVPtrMapNode* ZVPtrMapNode::Step(int tree, int d) const {
    auto* self = const_cast<ZVPtrMapNode*>(this);
    return tree == 0 ? g_avl::AvlStep<ZVPtrMapLinks<0>>(self, d) : g_avl::AvlStep<ZVPtrMapLinks<1>>(self, d);
}

bool ZVPtrMapNode::is_owned_by(const GAtom* atom) const {
    ZVPtrMap* m = map();
    return m && (m == atom || m->is_owned_by(atom));
}

void ZVPtrMapNode::forget(const g_forget_event& event) {
    const bool mine = event.pointer == &first_.library_ptr() || event.pointer == &second_.library_ptr();
    // Events for other pointers, or those that come with via set, get the base treatment.
    if (!mine || event.via) {
        GAtom::forget(event);
        return;
    }
    // pre_forget may remove this node or let go of the map, and both are still used below.
    g_life_preserver keepNode(this);
    ZVPtrMap* m = map();
    g_life_preserver keepMap(m);
    if (m) m->pre_forget(event, this);
    // The map may have dropped the node or given the pointer a new target by now; only a value
    // still aimed at the forgotten entity is cleared, and the other half of the pair goes with it.
    if (!is_ghost() && event.pointer->target_serial() == event.forgotten->serial()) clear_values();
}

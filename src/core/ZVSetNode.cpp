/*
 * Builds, copies and streams a set node, leaving the tree part to its base classes and handling
 * the two sequence links itself.
 */
#include "core/ZVSetNode.h"

#include "core/ZVPtrSet.h"
#include "platform/objstore/g_stream.h"

ZVSetNode::ZVSetNode(ZVPtrSet* set, const zv_ptr_base& value, std::uint8_t behaviors)
    : zv_stored(set, value, behaviors) {}

ZVSetNode::ZVSetNode(ZVPtrSet* set, const zv_ptr_base& value, std::uint8_t behaviors, bool viaRef)
    : zv_stored(set, value, behaviors, viaRef) {}

// Fills the links of a new node raw, whereas assignment sends them through the setters, which back
// up a changed value.
ZVSetNode::ZVSetNode(const ZVSetNode& other) : zv_stored(other) {
    prev_.set_raw(other.prev_.get());
    next_.set_raw(other.next_.get());
}

ZVSetNode& ZVSetNode::operator=(const ZVSetNode& other) {
    ZVAvlTreeNode::operator=(other);
    prev(other.prev());
    next(other.next());
    return *this;
}

void ZVSetNode::stream(g_stream& s) {
    ZVAvlTreeNode::stream(s);
    s << prev_ << next_;
}

void ZVSetNode::prev(ZVSetNode* n) { SetLink(prev_, n); }
void ZVSetNode::next(ZVSetNode* n) { SetLink(next_, n); }

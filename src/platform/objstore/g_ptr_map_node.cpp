/*
 * Adds a value to a set node: construction, streaming and clearing handle the key first, then the
 * value.
 */
#include "platform/objstore/g_ptr_map_node.h"

#include "platform/objstore/g_stream.h"

// Of valueBehaviors only the kPtrOwns bit is kept: 0x03 becomes 0x01.
g_ptr_map_node::g_ptr_map_node(g_ptr_set* set, GAtom* key, std::uint8_t behaviors, GAtom* value,
                               std::uint8_t valueBehaviors)
    : zv_stored(set, key, behaviors), value_(value, static_cast<std::uint8_t>(valueBehaviors & kPtrOwns)) {}

void g_ptr_map_node::stream(g_stream& s) {
    g_ptr_set_node::stream(s);
    s << value_;
}

void g_ptr_map_node::clear_element() {
    g_ptr_set_node::clear_element();
    if (value_.is_null()) return;
    backup();
    value_.set(nullptr);
}

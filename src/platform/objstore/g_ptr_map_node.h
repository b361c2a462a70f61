#pragma once
// One pair of a library pointer map (ptr_map_base): the set node's key and links, and the value
// the key maps to. Forgetting either side takes the pair out of its map.
#include "platform/objstore/g_ptr_set_node.h"

class g_ptr_map_node : public g_ptr_set_node {
public:
    static const g_type_of<g_ptr_map_node> Type;

    g_ptr_map_node() = default;
    // The value owns its target when valueBehaviors has 0x01.
    g_ptr_map_node(g_ptr_set* set, GAtom* key, std::uint8_t behaviors, GAtom* value,
                   std::uint8_t valueBehaviors);

    const g_type& type() const override { return Type; }
    void stream(g_stream& s) override;
    GAtom* value() const override { return value_.get(); }
    void clear_element() override;

protected:
    bool holds(const g_ptr_base* p) const override { return p == &value_ || g_ptr_set_node::holds(p); }

private:
    g_ptr_base value_{0};
};

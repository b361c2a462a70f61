#pragma once
// One pair of a library pointer map (ptr_map_base): the set node's key and links, and the value
// the key maps to. Forgetting either side takes the pair out of its map.
#include "platform/objstore/g_ptr_set_node.h"

class g_ptr_map_node : public zv_stored<g_ptr_map_node, g_ptr_set_node> {
public:
    static constexpr g_type_tag kStoredAs{"G", "g_ptr_map_node", "GPMN", 1, true};

    g_ptr_map_node() = default;
    // The value owns its target when valueBehaviors has kPtrOwns.
    g_ptr_map_node(g_ptr_set* set, GAtom* key, std::uint8_t behaviors, GAtom* value,
                   std::uint8_t valueBehaviors);

    void stream(g_stream& s) override;
    GAtom* value() const override { return value_.get(); }
    void clear_element() override;

protected:
    bool holds(const g_ptr_base* p) const override { return p == &value_ || g_ptr_set_node::holds(p); }

private:
    g_ptr_base value_{kPtrNone};
};

#pragma once
// The library's map from atoms to atoms: each key once, iterated in key order (the comparator's,
// serial order by default), each key with one value (which may be null). Forgetting a key or its
// value takes the pair out. Behaviour bit 0x01 of either byte: the map owns its keys or values.
#include "platform/objstore/ptr_container_base.h"

class ptr_map_base : public ptr_container_base {
public:
    explicit ptr_map_base(std::uint8_t keyBehaviors = kPtrStandard, std::uint8_t valueBehaviors = kPtrStandard,
                          const g_atom_comparator& order = g_ptr_comparator())
        : ptr_container_base(map_family, keyBehaviors, &order, valueBehaviors) {}

    // A present key with another value is reported as the old pair's removal, then the new
    // pair's insertion. False when nothing changed (a null or forgotten key or value, the same pair).
    bool insert(GAtom* key, GAtom* value);
    GAtom* value(const GAtom* key) const;  // null for a key that is not in the map
    std::uint8_t value_behaviors() const { return ptr_container_base::value_behaviors(); }
};

template <typename K, typename V>
class ptr_map : public ptr_map_base {
public:
    explicit ptr_map(std::uint8_t keyBehaviors = kPtrStandard, std::uint8_t valueBehaviors = kPtrStandard)
        : ptr_map_base(keyBehaviors, valueBehaviors) {}
    bool insert(K* key, V* value) { return ptr_map_base::insert(key, value); }
    V* value(const K* key) const { return static_cast<V*>(ptr_map_base::value(key)); }
};
template <typename K, typename V>
using weak_ptr_map = ptr_map<K, V>;
template <typename K, typename V>
using smart_ptr_map = ptr_map<K, V>;

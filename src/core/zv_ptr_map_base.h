#pragma once
// The pair map that an atom embeds by value (or that a command keeps in a local variable, with its
// atom in the scratch store): pairs of entity pointers searchable by first value,
// by second value or by the whole pair. It makes its ZVPtrMap atom on first need; the atom
// stores, orders and records undo, and this value adds the lazy creation, the element checks,
// its own element callbacks, the value-level set algebra, the stream form and the reaction when
// an entity of a pair is deleted elsewhere (with the omega flag, deleting the entity of the last
// pair deletes the holding atom).
#include "core/ZVPtrMap.h"
#include "platform/objstore/g_callback_group.h"
#include "platform/objstore/g_sub_atom.h"

class zv_ptr_map_base : public g_sub_atom, public g_forget_listener, public g_element_callbacks {
public:
    using value_type = zv_ptr_pair;
    using iterator = ZVPtrMap::iterator;

    zv_ptr_map_base(bool omega = false, bool sharedFirsts = false, bool sharedSeconds = false, bool equalPairs = false,
                    const g_atom_comparator* first = nullptr, const g_atom_comparator* second = nullptr);
    zv_ptr_map_base(const zv_ptr_map_base& other);
    zv_ptr_map_base& operator=(const zv_ptr_map_base& other);
    ~zv_ptr_map_base();

    void stream(g_stream& s);
    void forget(const g_forget_event& event) override;
    void pre_forget(const g_forget_event& event, ZVPtrMapNode* node);
    ZVPtrMap* map() const { return map_.get(); }

    std::uint32_t size() const { return map() ? map()->size() : 0; }
    bool empty() const { return !map() || map()->empty(); }
    bool is_omega() const { return omega_; }

    std::pair<iterator, bool> insert(const value_type& p);
    void erase(const value_type& p);
    void erase(iterator& it);
    void erase(iterator& first, iterator& last);
    void first_erase(const zv_ptr_base& v);
    void second_erase(const zv_ptr_base& v);
    void clear();

    bool contains(const value_type& p) const;
    std::uint32_t count(const value_type& p) const;
    iterator find(const value_type& p) const;
    std::pair<iterator, iterator> equal_range(const value_type& p) const;
    bool first_contains(const zv_ptr_base& v) const;
    std::uint32_t first_count(const zv_ptr_base& v) const;
    iterator first_find(const zv_ptr_base& v) const;
    std::pair<iterator, iterator> first_equal_range(const zv_ptr_base& v) const;
    bool second_contains(const zv_ptr_base& v) const;
    std::uint32_t second_count(const zv_ptr_base& v) const;
    iterator second_find(const zv_ptr_base& v) const;
    std::pair<iterator, iterator> second_equal_range(const zv_ptr_base& v) const;

    iterator begin() const { return map() ? map()->begin() : iterator(); }
    iterator rbegin() const { return map() ? map()->rbegin() : rend(); }
    iterator end() const { return iterator(); }
    iterator rend() const { return iterator(nullptr, nullptr, true, true); }
    iterator second_begin() const { return map() ? map()->second_begin() : second_end(); }
    iterator second_rbegin() const { return map() ? map()->second_rbegin() : second_rend(); }
    iterator second_end() const { return iterator(nullptr, nullptr, false, false); }
    iterator second_rend() const { return iterator(nullptr, nullptr, true, false); }

    bool contains_all(const zv_ptr_map_base& other) const;
    bool contains_any(const zv_ptr_map_base& other) const;
    bool contains_none(const zv_ptr_map_base& other) const;
    bool second_contains_all(const zv_ptr_map_base& other) const;
    bool second_contains_any(const zv_ptr_map_base& other) const;
    bool second_contains_none(const zv_ptr_map_base& other) const;
    bool operator==(const zv_ptr_map_base& other) const;

    void call_element_added_callbacks(zv_ptr_map_call_data* data);
    void call_element_pre_remove_callbacks(zv_ptr_map_call_data* data);
    void call_element_removed_callbacks(zv_ptr_map_call_data* data);

protected:
    void copy_map_base(zv_ptr_map_base& target) const;
    void operator_plus(zv_ptr_map_base& result, const zv_ptr_map_base& other) const;
    void operator_plus_equals(const zv_ptr_map_base& other);
    void operator_minus(zv_ptr_map_base& result, const zv_ptr_map_base& other) const;
    void operator_minus_equals(const zv_ptr_map_base& other);
    void operator_and(zv_ptr_map_base& result, const zv_ptr_map_base& other) const;
    void operator_and_equals(const zv_ptr_map_base& other);

private:
    void make_map() const;
    void forget_map() const;

    mutable g_ptr<ZVPtrMap> map_{0x01};
    bool omega_;
    bool sharedFirsts_;
    bool sharedSeconds_;
    bool equalPairs_;
    std::unique_ptr<g_atom_comparator> first_;
    std::unique_ptr<g_atom_comparator> second_;
};

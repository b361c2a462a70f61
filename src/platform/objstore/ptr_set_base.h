#pragma once
// The library's set of atom pointers that an atom embeds by value (the program's owning and weak
// lists): each atom at most once, iterated in insertion order (or, for a sorted set, in the
// order of its comparator), with element callbacks, undo, streaming as a collection, and the
// element leaving by itself when it is forgotten elsewhere. It makes its g_ptr_set atom on first
// need, in its holder's store, or in the scratch store for a set that no atom holds. Behaviour bit 0x01: the set owns its elements (removing one, or forgetting the holder,
// forgets them).
#include "platform/objstore/g_ptr_set.h"
#include "platform/objstore/g_sub_atom.h"

#include <memory>

class ptr_set_base : public g_sub_atom, public g_forget_listener, public g_element_callbacks {
public:
    // Iteration actions of the holders' list accessors.
    enum GIteratorAction { first_action = 1, end_action = 2, last_action = 3, before_first_action = 4,
                           find_action = 5, lower_bound_action = 6, upper_bound_action = 7 };

    class iterator {
    public:
        iterator() = default;
        iterator(const g_ptr_set_node* node, bool reverse, bool treeOrder);
        iterator& operator++();
        iterator& operator--();
        GAtom* operator*() const { return node() ? node()->element() : nullptr; }
        bool operator==(const iterator& o) const { return node_.same_target(o.node_); }
        bool operator!=(const iterator& o) const { return !(*this == o); }
        bool valid() const { return node() != nullptr; }
        std::uint64_t location_id() const { return node_.target_serial(); }
        g_ptr_set_node* node() const { return node_.get(); }

    private:
        void Move(bool forward);
        g_ptr<g_ptr_set_node> node_{0};
        bool reverse_ = false;
        bool treeOrder_ = false;
    };

    // `order` (cloned) makes a sorted set; null keeps insertion order.
    explicit ptr_set_base(std::uint8_t behaviors = 2, const g_atom_comparator* order = nullptr);
    ptr_set_base(const ptr_set_base& other);  // the elements, not owned; no callbacks
    ptr_set_base& operator=(const ptr_set_base& other);
    ~ptr_set_base();

    void stream(g_stream& s);
    void forget(const g_forget_event& event) override;
    g_ptr_set* set() const { return set_.get(); }
    std::uint8_t behaviors() const { return behaviors_; }
    bool sorted() const { return order_ != nullptr; }

    std::uint32_t size() const { return set() ? set()->size() : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() const;
    iterator rbegin() const;
    iterator end() const { return iterator(); }
    bool contains(const GAtom* atom) const { return set() && atom && set()->find(atom); }
    iterator find(const GAtom* atom) const;

    // Kinds as the ordered entity set (0 appends a new element, 1-4 place or move); false when
    // nothing changed (a null or forgotten atom, a missing relative element, kind 0 on a member).
    bool insert(GAtom* atom, int kind = 0, GAtom* relative = nullptr);
    void erase(const GAtom* atom);
    void erase(iterator& it);
    void clear();

    // Runs this set's own callbacks of one kind (its tree atom calls it after its own).
    void call_callbacks_of(g_callback_group::Kind kind, g_ptr_call_data* data) { call_callbacks(kind, this, data); }

private:
    void make_set() const;

    mutable g_ptr<g_ptr_set> set_{0x01};
    std::uint8_t behaviors_;
    std::unique_ptr<g_atom_comparator> order_;
};

// Empties the target, then inserts the source's elements in the source's order.
void _g_copy_elements(ptr_set_base& target, const ptr_set_base& source);
// The back end of the holders' generated list iterators (actions 1-7; any other gives the end).
void _g_ptr_container_iterator(ptr_set_base::iterator& out, const ptr_set_base& set, int action, const GAtom* element);

// The typed forms the Parts name. A smart set holds its elements like a weak one here: atoms are
// deleted by g_forget, and any set drops an element that is forgotten.
template <typename T>
class ptr_set : public ptr_set_base {
public:
    explicit ptr_set(std::uint8_t behaviors = 2) : ptr_set_base(behaviors) {}
    bool insert(T* atom, int kind = 0, T* relative = nullptr) { return ptr_set_base::insert(atom, kind, relative); }
};
template <typename T>
using weak_ptr_set = ptr_set<T>;
template <typename T>
using smart_ptr_set = ptr_set<T>;

template <typename T>
class sorted_ptr_set : public ptr_set_base {
public:
    explicit sorted_ptr_set(const g_atom_comparator& order = g_ptr_comparator(), std::uint8_t behaviors = 2)
        : ptr_set_base(behaviors, &order) {}
    bool insert(T* atom) { return ptr_set_base::insert(atom, 0, nullptr); }
};
template <typename T>
using sorted_smart_ptr_set = sorted_ptr_set<T>;

#pragma once
// What every library pointer container that an atom embeds by value shares (sets, sorted sets,
// hash tables, lists, arrays, maps): its g_ptr_set atom, made on first need in its holder's store
// (or in the scratch store for a container that no atom holds), node iterators, element callbacks,
// undo, streaming as a collection (a map as pairs), and an element leaving by itself when it is
// forgotten elsewhere: the holder hears of it first as a g_forget_event meant for the container.
// Behaviour bit 0x01: the container owns its elements (removing one, or forgetting the holder,
// forgets them). The families add only their own way of placing and naming elements.
#include "platform/objstore/g_ptr_set.h"
#include "platform/objstore/g_sub_atom.h"

#include <memory>

class ptr_container_base : public g_sub_atom, public g_forget_listener, public g_element_callbacks {
public:
    // Iteration actions of the holders' list accessors.
    enum GIteratorAction {
        first_action = 1,
        end_action = 2,
        last_action = 3,
        before_first_action = 4,
        find_action = 5,
        lower_bound_action = 6,
        upper_bound_action = 7
    };

    class iterator {
    public:
        iterator() = default;
        iterator(const g_ptr_set_node* node, bool reverse, bool treeOrder);
        // The place before the first element: not valid, and ++ reaches the first element.
        static iterator before_first(const g_ptr_set* set, bool treeOrder);
        iterator& operator++();
        iterator& operator--();
        GAtom* operator*() const { return node() ? node()->element() : nullptr; }
        GAtom* value() const { return node() ? node()->value() : nullptr; }  // a map's value
        bool operator==(const iterator& o) const {
            return node_.same_target(o.node_) && before_.same_target(o.before_);
        }
        bool operator!=(const iterator& o) const { return !(*this == o); }
        bool valid() const { return node() != nullptr; }
        std::uint64_t location_id() const { return node_.target_serial(); }
        g_ptr_set_node* node() const { return node_.get(); }

    private:
        void Move(bool forward);
        g_ptr<g_ptr_set_node> node_{kPtrNone};
        g_ptr<g_ptr_set> before_{kPtrNone};  // set only on a before-first iterator
        bool reverse_ = false;
        bool treeOrder_ = false;
    };

    ptr_container_base(const ptr_container_base& other);  // the elements, not owned; no callbacks
    ptr_container_base& operator=(const ptr_container_base& other);
    ~ptr_container_base();

    void stream(g_stream& s);
    void forget(const g_forget_event& event) override;
    g_ptr_set* set() const { return set_.get(); }
    std::uint8_t behaviors() const { return behaviors_; }
    // Iteration follows the index tree (a sorted set, a map) rather than the insertion sequence.
    bool sorted() const { return order_ != nullptr; }
    // Lower and upper bounds have a meaning (an index order that holds each element once).
    bool has_bounds() const { return family_ == set_family || family_ == map_family; }

    std::uint32_t size() const { return set() ? set()->size() : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() const;
    iterator rbegin() const;
    iterator end() const { return iterator(); }
    bool contains(const GAtom* atom) const { return set() && atom && set()->find(atom); }
    iterator find(const GAtom* atom) const;
    // Removes the element (one of its places in a list or an array); nothing for a non-member.
    void erase(const GAtom* atom);
    void erase(iterator& it);  // moves `it` on to the next element first
    void clear();

    // Runs this container's own callbacks of one kind (its tree atom calls it after its own).
    void call_callbacks_of(g_callback_group::Kind kind, g_ptr_call_data* data) {
        call_callbacks(kind, this, data);
    }

protected:
    enum Family : std::uint8_t { set_family, hash_family, list_family, array_family, map_family };
    // `order` (cloned) sorts the iteration; null keeps insertion order.
    ptr_container_base(Family family, std::uint8_t behaviors, const g_atom_comparator* order,
                       std::uint8_t valueBehaviors = kPtrNone);

    // Makes the atom on first need; the inserting members call it before set().
    g_ptr_set& make_set() const;
    // Empties this container, then inserts the source's elements (and values) in its order.
    void assign(const ptr_container_base& source);
    std::uint8_t value_behaviors() const { return valueBehaviors_; }

private:
    std::uint8_t Shape() const;

    mutable g_ptr<g_ptr_set> set_{0x01};
    std::uint8_t behaviors_;
    std::uint8_t valueBehaviors_;
    Family family_;
    std::unique_ptr<g_atom_comparator> order_;

    friend void _g_copy_elements(ptr_container_base& target, const ptr_container_base& source);
};

// Empties the target, then inserts the source's elements in the source's order (a set or hash
// table keeps each once; a map target takes the values of a map source, null otherwise).
void _g_copy_elements(ptr_container_base& target, const ptr_container_base& source);
// The back end of the holders' generated list iterators (actions 1-7; any other gives the end, as
// do the bounds of a container that has none).
void _g_ptr_container_iterator(ptr_container_base::iterator& out, const ptr_container_base& container,
                               int action, const GAtom* element);

/*
 * Keeps pairs of entity pointers that can be looked up, walked and erased by the whole pair, by
 * first or by second. The map holds the two roots, the count and the rules for repeats, while the
 * nodes carry the links of both trees, and an iterator walks one tree in one direction. The
 * callback methods take a zv_ptr_map_call_data, which describes the changed pair and its
 * neighbour. Reading fills the nodes in place, drops pairs that reach no entity and may then
 * re-sort both trees. A node tells its map through pre_forget when one of its entities goes away.
 */
#pragma once
// The atom behind a pair map value (zv_ptr_map_base): pairs of entity pointers, each held by a
// node that sits in two balanced trees, so a pair is found from either side. Like the entity tree
// it backs up every change and records time steps that fire the element callbacks again on undo
// and redo. Every map of the program allows no shared firsts, no shared seconds and no repeats.
// Implemented in ZVPtrMap.cpp (changes, searches, callbacks) and ZVPtrMapAlgebra.cpp (set
// algebra, streaming, rebuilding).
#include "core/ZVPtrMapNode.h"
#include "platform/objstore/g_callback_group.h"
#include "platform/objstore/zv_stored.h"
#include "platform/objstore/g_comparator.h"

#include <memory>
#include <utility>

class zv_ptr_map_base;

// What the map's element callbacks receive. Insertion kinds: 2 first in the first tree, 3 after
// the relative pair; removal kinds: 2 was first, 4 followed the relative pair.
struct zv_ptr_map_call_data {
    // Kind 2 serves insertion and removal alike, since a pair at the front has no pair before it
    // to name.
    std::int32_t kind = 0;
    zv_ptr_pair pair;
    std::int32_t extra = 0;
    std::uint64_t location_id = 0;
    zv_ptr_pair relative;
    std::uint64_t relative_location_id = 0;
    // A null first marks the whole record as dead; the second is not looked at.
    bool live() const { return !pair.first.value_is_null(); }
    bool relative_reachable() const { return !relative.first.value_is_null(); }
    // Only the pair is cleared; kind and relative_location_id keep their values.
    void clear_relative() { relative = zv_ptr_pair(); }
    // Turns the record of a change into that of the opposite change: an insertion after pair p
    // (kind 3) becomes the removal of the pair that followed p (kind 4), and the other way round.
    // Kind 2 stays, as it means the front in both directions.
    zv_ptr_map_call_data reversed() const {
        zv_ptr_map_call_data r = *this;
        if (kind == 3) r.kind = 4;
        else if (kind == 4) r.kind = 3;
        return r;
    }
};

class ZVPtrMap : public zv_stored<ZVPtrMap, GAtom>, public g_element_callbacks {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPtrMap", "MAP", 1};

    // A position is a node together with a direction and a tree, both chosen when the iterator is
    // made. Without a node it is past the end.
    class iterator {
    public:
        iterator() = default;
        explicit iterator(const ZVPtrMap* map);  // the first pair of the first tree
        iterator(const ZVPtrMap* map, const ZVPtrMapNode* node, bool reverse, bool firstTree);
        iterator& operator++();
        // Returns nothing, so an expression such as *it++ does not compile.
        void operator++(int) { ++*this; }
        iterator& operator--();
        void operator--(int) { --*this; }
        zv_ptr_base first() const;
        zv_ptr_base second() const;
        zv_ptr_pair operator*() const;
        // Compares nodes alone: an iterator of the second tree equals one of the first tree when
        // both stand on the same node.
        bool operator==(const iterator& o) const { return node_.same_target(o.node_); }
        bool operator!=(const iterator& o) const { return !(*this == o); }
        bool valid() const { return node() != nullptr; }
        std::uint64_t location_id() const { return node_.target_serial(); }
        ZVPtrMapNode* node() const { return node_.get(); }
        ZVPtrMap* map() const { return map_.get(); }

    private:
        void Move(bool forward);
        g_ptr<ZVPtrMap> map_{kPtrNone};
        g_ptr<ZVPtrMapNode> node_{kPtrStandard};
        bool reverse_ = false;
        bool firstTree_ = true;
    };

    ZVPtrMap(bool omega = false, bool sharedFirsts = false, bool sharedSeconds = false, bool equalPairs = false,
             const g_atom_comparator* first = nullptr, const g_atom_comparator* second = nullptr);
    ZVPtrMap(const ZVPtrMap&) = delete;
    // Takes over the pairs only; this map keeps its own flags and comparators.
    ZVPtrMap& operator=(const ZVPtrMap& other);  // clear, then the other's pairs in order
    ~ZVPtrMap() override;

    void stream(g_stream& s) override;
    // The library's clone: an empty map with the default flags and comparators.
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVPtrMap>(); }
    bool is_owned_by(const GAtom* atom) const override;
    void forget(const g_forget_event& event) override;
    // Set by a pair map value that holds this map. While it is null, the map streams and counts as
    // an atom of its own.
    bool streams_inside_holder() const override { return owningMap_ != nullptr; }
    bool is_internal() const override { return owningMap_ != nullptr; }

    std::uint32_t size() const { return size_; }
    // Asks the tree and not size_, so the answer holds even in the middle of a rebuild, when the
    // roots have changed but the count has not.
    bool empty() const { return first_tree_root() == nullptr; }
    bool is_omega() const { return omega_; }
    zv_ptr_map_base* owning_map() const { return owningMap_; }
    // Makes no backup, and the undo record in stream leaves this pointer out, so undo does not
    // bring back an earlier owner.
    void owning_map(zv_ptr_map_base* value) { owningMap_ = value; }

    bool contains(const zv_ptr_pair& p) const;
    std::uint32_t count(const zv_ptr_pair& p) const;
    iterator find(const zv_ptr_pair& p) const;
    iterator lower_bound(const zv_ptr_pair& p) const;
    iterator upper_bound(const zv_ptr_pair& p) const;
    std::pair<iterator, iterator> equal_range(const zv_ptr_pair& p) const;
    bool first_contains(const zv_ptr_base& v) const;
    std::uint32_t first_count(const zv_ptr_base& v) const;
    iterator first_find(const zv_ptr_base& v) const;
    iterator first_lower_bound(const zv_ptr_base& v) const;
    iterator first_upper_bound(const zv_ptr_base& v) const;
    std::pair<iterator, iterator> first_equal_range(const zv_ptr_base& v) const;
    bool second_contains(const zv_ptr_base& v) const;
    std::uint32_t second_count(const zv_ptr_base& v) const;
    iterator second_find(const zv_ptr_base& v) const;
    iterator second_lower_bound(const zv_ptr_base& v) const;
    iterator second_upper_bound(const zv_ptr_base& v) const;
    std::pair<iterator, iterator> second_equal_range(const zv_ptr_base& v) const;
    bool contains_all(const ZVPtrMap& other) const;
    bool contains_any(const ZVPtrMap& other) const;
    bool contains_none(const ZVPtrMap& other) const { return !contains_any(other); }
    // These three forward to the whole-pair tests, so the second counts too: (a, x) does not match
    // (a, y).
    bool first_contains_all(const ZVPtrMap& other) const { return contains_all(other); }
    bool first_contains_any(const ZVPtrMap& other) const { return contains_any(other); }
    bool first_contains_none(const ZVPtrMap& other) const { return contains_none(other); }
    bool second_contains_all(const ZVPtrMap& other) const;
    bool second_contains_any(const ZVPtrMap& other) const;
    bool second_contains_none(const ZVPtrMap& other) const { return !second_contains_any(other); }
    bool operator==(const ZVPtrMap& other) const;

    iterator begin() const;
    // All four ends hold no node, so valid() is false for each; loops can test that instead of
    // comparing with an end.
    iterator end() const { return iterator(); }
    iterator rbegin() const;
    iterator rend() const { return iterator(nullptr, nullptr, true, true); }
    iterator second_begin() const;
    iterator second_rbegin() const;
    iterator second_end() const { return iterator(nullptr, nullptr, false, false); }
    iterator second_rend() const { return iterator(nullptr, nullptr, true, false); }

    virtual std::pair<iterator, bool> insert(const zv_ptr_pair& p);
    void erase(const zv_ptr_pair& p);
    void first_erase(const zv_ptr_base& v);
    void second_erase(const zv_ptr_base& v);
    // Takes the iterator by non-const reference, so a temporary such as find(p) has to be stored
    // in a variable first.
    void erase(iterator& it);
    void erase(iterator& first, iterator& last);
    // Assignment and operator&= call this to drop every pair, so an override must leave the map
    // empty.
    virtual void clear();
    virtual void copy_map(ZVPtrMap* target) const;
    ZVPtrMap& operator+=(const ZVPtrMap& other);
    ZVPtrMap& operator-=(const ZVPtrMap& other);
    ZVPtrMap& operator&=(const ZVPtrMap& other);

    virtual void call_element_added_callbacks(zv_ptr_map_call_data* data, int live);
    virtual void call_element_pre_remove_callbacks(zv_ptr_map_call_data* data, int live);
    virtual void call_element_removed_callbacks(zv_ptr_map_call_data* data, int live);

    virtual void high_level_stream(std::uint32_t count, g_stream& s);
    // Called from ZVPtrMapNode::forget while the node still holds its values. An override may
    // remove the node, because the caller keeps node and map alive and checks the node again
    // afterwards.
    virtual void pre_forget(const g_forget_event& event, ZVPtrMapNode* node);
    ZVPtrMapNode* add_without_callbacks(const zv_ptr_base& first, const zv_ptr_base& second);
    // For pairs that must leave silently, as in remove_null_entries; the set algebra goes through
    // remove_node instead.
    virtual void remove_node_without_callbacks(ZVPtrMapNode* node);
    void remove_node(ZVPtrMapNode* node);
    // Supplies the blank nodes of build_balanced_tree; their pairs are read in afterwards.
    ZVPtrMapNode* new_tree_node();
    ZVPtrMapNode* new_tree_node(const zv_ptr_base& first, const zv_ptr_base& second);

    ZVPtrMapNode* first_tree_root() const { return roots_[0].get(); }
    ZVPtrMapNode* second_tree_root() const { return roots_[1].get(); }
    // Setting a root does not free the nodes under the old one. Reorder relies on this when it
    // empties a tree and inserts the same nodes again, and build_balanced_tree has to forget the
    // old root itself.
    void first_tree_root(ZVPtrMapNode* n) { SetRoot(0, n); }
    void second_tree_root(ZVPtrMapNode* n) { SetRoot(1, n); }
    int CompareSeconds(const ZVPtrMapNode* a, const ZVPtrMapNode* b) const;
    // The rule of the second tree, as allows_equal_pairs is that of the first. When it is false, a
    // re-sort takes a node with an equal second out of the map.
    bool allows_shared_seconds() const { return sharedSeconds_; }
    bool allows_equal_pairs() const { return equalPairs_; }

protected:
    // Leaves n blank nodes linked into both trees; n may be 0, which leaves the map empty.
    void build_balanced_tree(std::uint32_t n);
    void remove_null_entries();
    // Each re-sort takes the nodes its tree refuses out of the other tree as well, so both trees
    // go on holding the same nodes.
    void reorder_first_tree();
    void reorder_second_tree();
    void size(std::uint32_t n);

private:
    void SetRoot(int tree, ZVPtrMapNode* n);
    // Tree 0 is searched with a whole pair, tree 1 with a second alone. The result is null when
    // nothing matches.
    template <int Tree, typename Key>
    ZVPtrMapNode* Search(const Key& key) const;
    // The second node is the one just past the last match, or null when the matches run to the end
    // of the tree; operator-= walks the range on that footing.
    template <int Tree, typename Key>
    std::pair<ZVPtrMapNode*, ZVPtrMapNode*> Range(const Key& key) const;
    zv_ptr_map_call_data Data(ZVPtrMapNode* node, bool insertion) const;
    void RemoveRange(iterator first, const iterator& last);
    void Callbacks(g_callback_group::Kind kind, zv_ptr_map_call_data* data);

    zv_ptr_map_base* owningMap_ = nullptr;
    // Must equal the number of nodes in each tree: high_level_stream compares it with the count
    // being read to decide whether the present nodes can be filled again.
    std::uint32_t size_ = 0;
    bool omega_;
    bool sharedFirsts_;
    bool sharedSeconds_;
    bool equalPairs_;
    // Index 0 is the first tree, index 1 the second. The same node can be the root of both, as it
    // is right after build_balanced_tree.
    g_ptr<ZVPtrMapNode> roots_[2] = {g_ptr<ZVPtrMapNode>(0x01), g_ptr<ZVPtrMapNode>(0)};
    std::unique_ptr<g_atom_comparator> firstComparator_;
    std::unique_ptr<g_atom_comparator> secondComparator_;
};

// result = a + b, a - b, a & b (result may be a).
void add(const ZVPtrMap* a, const ZVPtrMap* b, ZVPtrMap* result);
void subtract(const ZVPtrMap* a, const ZVPtrMap* b, ZVPtrMap* result);
void intersect(const ZVPtrMap* a, const ZVPtrMap* b, ZVPtrMap* result);

#pragma once
// The part's table from entity ID to entity: a height-balanced search tree ordered by ID, rebuilt
// from the entities whenever a part is loaded, never stored. Entries are never removed: a deleted
// entity stays reachable as a ghost (undo may bring it back), and an entry whose entity is gone for
// good keeps its node, which the next insertion under that ID reuses.
// Not an atom: the tree's nodes are plain memory, only the entity links are store pointers.
// Beside the tree, a direct index from ID to node answers lookups of the low IDs in one step. IDs
// are handed out lowest free first, so they stay dense and the index covers nearly all of them;
// it grows only while it stays within a few slots per entry, and an ID beyond it is found in the
// tree.
#include "platform/objstore/g_ptr_base.h"

#include <cstdint>
#include <vector>

class GAtom;
class ZVEntity;

class zv_entity_hash_table {
public:
    struct Node {
        g_ptr<GAtom> entity{0x22};  // not owning; reaches ghosts through get_even_ghost
        Node* left = nullptr;
        Node* right = nullptr;
        Node* parent = nullptr;
        std::uint32_t key = 0;
        std::int8_t balance = 0;  // right height minus left height
    };

    class iterator {
    public:
        iterator() = default;
        explicit iterator(const zv_entity_hash_table* table);  // at the lowest ID
        iterator(const zv_entity_hash_table* table, Node* node, bool reverse);
        iterator& operator++();
        iterator& operator--();
        bool operator==(const iterator& o) const { return node_ == o.node_; }
        bool operator!=(const iterator& o) const { return node_ != o.node_; }
        unsigned long first() const { return node_ ? node_->key : 0; }
        // The entity at the position, ghosts included; null at the end or once it is gone for good.
        ZVEntity* second() const;
        void second(ZVEntity* entity);
        bool at_end() const { return node_ == nullptr; }
        Node* node() const { return node_; }

    private:
        void Step(bool forward);
        const zv_entity_hash_table* table_ = nullptr;
        Node* node_ = nullptr;
        bool reverse_ = false;
    };

    zv_entity_hash_table() = default;
    ~zv_entity_hash_table();
    zv_entity_hash_table(const zv_entity_hash_table&) = delete;
    zv_entity_hash_table& operator=(const zv_entity_hash_table&) = delete;

    // Enters the entity under its present ID. False for null, and for an ID whose entry still
    // holds an entity (a ghost counts); an entry whose entity is gone for good takes the new one.
    bool insert(ZVEntity* entity);
    // The same with the key given: the path of insert, for callers that already know the ID.
    bool insert(GAtom* entity, std::uint32_t key);
    bool contains(const ZVEntity* entity) const;
    // True while an entity (a ghost too) holds the ID; an entry gone for good holds none.
    bool contains(unsigned long id) const {
        const iterator it = find(id);
        return !it.at_end() && it.second() != nullptr;
    }
    iterator find(unsigned long id) const;  // the end for 0 or an absent ID
    unsigned long highest_id() const;       // 0 when empty
    std::size_t size() const { return size_; }

    iterator begin() const { return iterator(this); }
    iterator end() const { return iterator(); }
    iterator rbegin() const;
    iterator rend() const { return iterator(nullptr, nullptr, true); }

    Node* root() const { return root_; }

    // The entity under the ID, ghosts included; null for 0, an absent ID and an entry whose
    // entity is gone for good. The lookup path of find without building an iterator.
    GAtom* lookup_even_ghost(unsigned long id) const {
        if (id < index_.size()) {
            const Slot& slot = index_[id];
            return slot.serial ? ResolveSlot(slot) : nullptr;
        }
        const Node* n = FindInTree(id);
        return n ? n->entity.get_even_ghost() : nullptr;
    }

private:
    // An index entry: the node, and a copy of its entity link's target, so that a lookup goes
    // from the index straight to the store without visiting the node.
    struct Slot {
        Node* node = nullptr;
        std::uint64_t serial = 0;
        std::uint32_t store = 0;
    };

    Node* FindInTree(unsigned long id) const;
    iterator find_from(unsigned long id) const;
    void Index(Node* n);
    // Copies the node's entity link into its index entry, after the link changed.
    void Refresh(const Node* n) const;
    static GAtom* ResolveSlot(const Slot& slot);
    friend class iterator;

    Node* root_ = nullptr;
    std::size_t size_ = 0;
    // index_[id] for every ID below its size (empty where none). Mutable: an iterator that sets
    // the entity of its entry refreshes the copy.
    mutable std::vector<Slot> index_;
};

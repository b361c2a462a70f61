#include "entities/object/zv_entity_hash_table.h"

#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>

namespace {

using Node = zv_entity_hash_table::Node;

Node*& Child(Node* n, int side) { return side < 0 ? n->left : n->right; }

// The child on side d takes s's place; the caller links the result upward.
Node* Rotate(Node* s, int d) {
    Node* c = Child(s, d);
    Node* inner = Child(c, -d);
    Child(s, d) = inner;
    if (inner) inner->parent = s;
    c->parent = s->parent;
    Child(c, -d) = s;
    s->parent = c;
    return c;
}

enum class Outcome { inserted, reused, refused };

// Inserts n below s; returns the subtree's new root. `grew` tells whether its height rose.
Node* InsertAt(Node* s, Node* n, bool& grew, Outcome& outcome) {
    if (!s) {
        grew = true;
        return n;
    }
    if (n->key == s->key) {
        grew = false;
        if (s->entity.get_even_ghost()) {
            outcome = Outcome::refused;
        } else {
            s->entity.set_raw(n->entity.get_even_ghost());
            outcome = Outcome::reused;
        }
        return s;
    }
    const int d = n->key < s->key ? -1 : 1;
    Node* sub = InsertAt(Child(s, d), n, grew, outcome);
    Child(s, d) = sub;
    sub->parent = s;
    if (!grew) return s;
    if (s->balance == 0) {
        s->balance = static_cast<std::int8_t>(d);
        return s;
    }
    grew = false;
    if (s->balance == -d) {
        s->balance = 0;
        return s;
    }
    Node* ch = Child(s, d);
    if (ch->balance == d) {
        Node* top = Rotate(s, d);
        s->balance = 0;
        ch->balance = 0;
        return top;
    }
    Node* g = Child(ch, -d);
    const int bg = g->balance;
    Child(s, d) = Rotate(ch, -d);
    Child(s, d)->parent = s;
    Node* top = Rotate(s, d);
    s->balance = static_cast<std::int8_t>(bg == d ? -d : 0);
    ch->balance = static_cast<std::int8_t>(bg == -d ? d : 0);
    g->balance = 0;
    return top;
}

void DeleteTree(Node* n) {
    while (n) {  // recursion on one side only keeps the stack at the tree's height
        DeleteTree(n->left);
        Node* right = n->right;
        delete n;
        n = right;
    }
}

Node* Extreme(Node* n, int side) {
    while (n && Child(n, side)) n = Child(n, side);
    return n;
}

Node* Neighbour(Node* n, int side) {
    if (Child(n, side)) return Extreme(Child(n, side), -side);
    Node* p = n->parent;
    while (p && Child(p, side) == n) {
        n = p;
        p = p->parent;
    }
    return p;
}

}  // namespace

zv_entity_hash_table::~zv_entity_hash_table() { DeleteTree(root_); }

bool zv_entity_hash_table::insert(ZVEntity* entity) {
    return entity != nullptr && insert(entity, static_cast<std::uint32_t>(entity->GetID()));
}

bool zv_entity_hash_table::insert(GAtom* entity, std::uint32_t key) {
    if (!entity) return false;
    auto* n = new Node;
    n->entity.set_raw(entity);
    n->key = key;
    bool grew = false;
    Outcome outcome = Outcome::inserted;
    Node* top = InsertAt(root_, n, grew, outcome);
    if (outcome != Outcome::inserted) {
        delete n;
        if (outcome == Outcome::reused)
            if (const Node* held = key < index_.size() ? index_[key].node : nullptr) Refresh(held);
        return outcome == Outcome::reused;
    }
    root_ = top;
    root_->parent = nullptr;
    ++size_;
    Index(n);
    return true;
}

// Enters a new node in the index, growing the index when the ID lies beyond it but close enough
// that the index stays within a few slots per entry (sparse IDs stay with the tree alone).
void zv_entity_hash_table::Index(Node* n) {
    const std::size_t key = n->key;
    if (key < index_.size()) {
        index_[key].node = n;
        Refresh(n);
        return;
    }
    constexpr std::size_t kFirstSize = 1024;
    const std::size_t limit = 4 * size_ + kFirstSize;
    if (key >= limit) return;
    const std::size_t grown = std::min(std::max({key + 1, 2 * index_.size(), kFirstSize}), limit);
    const std::size_t old = index_.size();
    index_.resize(grown);
    // Nodes already in the tree with IDs in the new room join the index; this one is among them.
    for (iterator it = find_from(old); !it.at_end() && it.first() < grown; ++it) {
        index_[it.first()].node = it.node();
        Refresh(it.node());
    }
}

void zv_entity_hash_table::Refresh(const Node* n) const {
    if (n->key >= index_.size()) return;
    Slot& slot = index_[n->key];
    slot.serial = n->entity.target_serial();
    slot.store = n->entity.target_store();
}

GAtom* zv_entity_hash_table::ResolveSlot(const Slot& slot) {
    ZVStore* store = ZVStore::from_number(slot.store);
    return store ? store->atom(slot.serial) : nullptr;
}

// The first entry with an ID at or above `id`.
zv_entity_hash_table::iterator zv_entity_hash_table::find_from(unsigned long id) const {
    Node* n = root_;
    Node* best = nullptr;
    while (n) {
        if (n->key >= id) {
            best = n;
            n = n->left;
        } else {
            n = n->right;
        }
    }
    return best ? iterator(this, best, false) : end();
}

bool zv_entity_hash_table::contains(const ZVEntity* entity) const {
    return entity != nullptr && contains(entity->GetID());
}

zv_entity_hash_table::iterator zv_entity_hash_table::find(unsigned long id) const {
    if (id == 0 || id > 0xFFFFFFFFul) return end();
    Node* n = id < index_.size() ? index_[id].node : FindInTree(id);
    return n ? iterator(this, n, false) : end();
}

zv_entity_hash_table::Node* zv_entity_hash_table::FindInTree(unsigned long id) const {
    if (id == 0 || id > 0xFFFFFFFFul) return nullptr;
    const auto key = static_cast<std::uint32_t>(id);
    Node* n = root_;
    while (n && n->key != key) n = key < n->key ? n->left : n->right;
    return n;
}

unsigned long zv_entity_hash_table::highest_id() const {
    Node* n = Extreme(root_, 1);
    return n ? n->key : 0;
}

zv_entity_hash_table::iterator zv_entity_hash_table::rbegin() const {
    Node* n = Extreme(root_, 1);
    return n ? iterator(this, n, true) : rend();
}

// ---- iterator ----------------------------------------------------------------------------------

zv_entity_hash_table::iterator::iterator(const zv_entity_hash_table* table)
    : table_(table), node_(table ? Extreme(table->root_, -1) : nullptr) {
    if (!node_) table_ = nullptr;
}

zv_entity_hash_table::iterator::iterator(const zv_entity_hash_table* table, Node* node, bool reverse)
    : table_(node ? table : nullptr), node_(table ? node : nullptr), reverse_(reverse) {}

void zv_entity_hash_table::iterator::Step(bool forward) {
    if (!node_) return;  // stepping at the end stays at the end
    node_ = Neighbour(node_, forward != reverse_ ? 1 : -1);
    if (!node_) table_ = nullptr;
}

zv_entity_hash_table::iterator& zv_entity_hash_table::iterator::operator++() {
    Step(true);
    return *this;
}

zv_entity_hash_table::iterator& zv_entity_hash_table::iterator::operator--() {
    Step(false);
    return *this;
}

ZVEntity* zv_entity_hash_table::iterator::second() const {
    return node_ ? static_cast<ZVEntity*>(node_->entity.get_even_ghost()) : nullptr;
}

void zv_entity_hash_table::iterator::second(ZVEntity* entity) {
    if (!node_) return;
    node_->entity.set_raw(entity);
    if (table_) table_->Refresh(node_);
}

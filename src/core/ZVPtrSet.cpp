#include "core/ZVPtrSet.h"

#include "base/ZVAssert.h"
#include "base/ZVHugePages.h"
#include "core/ZVAvlTreeBulkRecord.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>


namespace {

// The blocks in ascending order of the pages they lie in, so that nodes made one after another
// are written one after another in memory, where the processor streams them, rather than all
// over the blocks that a large set freed earlier (those come back in the order it let them go).
// The order inside a page is no matter: its lines are fetched together. A radix sort over the
// bits in which the pages differ, in as few passes as digits of at most kMostDigitBits take: it
// reads no block.
void SortByPage(std::vector<void*>& blocks) {
    if (blocks.size() < 2) return;
    constexpr int kPageBits = 12, kMostDigitBits = 14;
    std::uintptr_t lo = UINTPTR_MAX, hi = 0, last = 0;
    bool sorted = true;
    for (void* b : blocks) {
        const auto at = reinterpret_cast<std::uintptr_t>(b);
        lo = std::min(lo, at);
        hi = std::max(hi, at);
        sorted = sorted && at >= last;
        last = at;
    }
    if (sorted) return;
    lo >>= kPageBits;
    const int bits = std::bit_width((hi >> kPageBits) - lo);
    if (bits == 0) return;  // one page
    const int passes = (bits + kMostDigitBits - 1) / kMostDigitBits;
    const int digitBits = (bits + passes - 1) / passes;
    const std::uintptr_t mask = (std::uintptr_t{1} << digitBits) - 1;
    std::vector<void*> other(blocks.size());
    std::vector<std::uint32_t> start(std::size_t{1} << digitBits);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        const auto digit = [&](void* b) {
            return (((reinterpret_cast<std::uintptr_t>(b) >> kPageBits) - lo) >> shift) & mask;
        };
        std::fill(start.begin(), start.end(), 0);
        for (void* b : blocks) ++start[digit(b)];
        std::uint32_t sum = 0;
        for (std::uint32_t& s : start) sum += std::exchange(s, sum);
        for (void* b : blocks) other[start[digit(b)]++] = b;
        blocks.swap(other);
    }
}

}  // namespace

ZVPtrSet::ZVPtrSet(std::uint8_t behaviors) : zv_stored(behaviors) {}

ZVPtrSet& ZVPtrSet::operator=(const ZVPtrSet& other) {
    if (this == &other) return *this;
    clear();
    for (ZVAvlTreeNode* n = other.first_in_sequence(); n; n = n->next_in_sequence()) insert(n->contents(), 1, nullptr);
    return *this;
}

bool ZVPtrSet::operator==(const ZVPtrSet& other) const {
    return this == &other || (size() == other.size() && contains_all(other) && other.contains_all(*this));
}

void ZVPtrSet::First(ZVSetNode* n) {
    if (first_.get_even_ghost() == n) return;
    backup();
    first_.set_raw(n);
}

void ZVPtrSet::Last(ZVSetNode* n) {
    if (last_.get_even_ghost() == n) return;
    backup();
    last_.set_raw(n);
}

void ZVPtrSet::stream(g_stream& s) {
    ZVAvlTree::stream(s);
    if (s.kind() == g_stream::undo) s << first_ << last_;
}

ZVAvlTreeNode* ZVPtrSet::new_tree_node(const zv_ptr_base& value) {
    auto made = std::make_unique<ZVSetNode>(this, value, behaviors());
    made->bind_element();
    auto* n = static_cast<ZVSetNode*>(molecule()->adopt_bound(std::move(made)));
    remember(n);
    return n;
}

ZVSetNode* ZVPtrSet::AdoptNode(std::unique_ptr<ZVSetNode> made) {
    made->bind_element();
    return static_cast<ZVSetNode*>(molecule()->adopt_bound(std::move(made)));
}

void ZVPtrSet::Unlink(ZVSetNode* n) {
    ZVSetNode* p = n->prev();
    ZVSetNode* x = n->next();
    if (p) p->next(x); else First(x);
    if (x) x->prev(p); else Last(p);
}

// Places n by kind and answers the kind to record.
int ZVPtrSet::Link(ZVSetNode* n, int kind, ZVSetNode* relative) {
    if ((kind == 3 || kind == 4) && !relative) kind = 1;  // no place to go: append
    switch (kind) {
    case 2: {
        ZVSetNode* f = First();
        n->prev(nullptr);
        n->next(f);
        if (f) f->prev(n); else Last(n);
        First(n);
        return 2;
    }
    case 3: {
        ZVSetNode* after = relative->next();
        n->prev(relative);
        n->next(after);
        relative->next(n);
        if (after) {
            after->prev(n);
            return 3;
        }
        Last(n);
        return 1;
    }
    case 4: {
        ZVSetNode* before = relative->prev();
        n->prev(before);
        n->next(relative);
        relative->prev(n);
        if (before) {
            before->next(n);
            return 4;
        }
        First(n);
        return 2;
    }
    default: {  // 0, 1 and anything unknown: append, so every node stays in the sequence
        ZVSetNode* l = Last();
        n->prev(l);
        n->next(nullptr);
        if (l) l->next(n); else First(n);
        Last(n);
        return 1;
    }
    }
}

std::pair<ZVAvlTree::iterator, bool> ZVPtrSet::insert(const zv_ptr_base& value, int kind, const zv_ptr_base* relative) {
    iterator where;
    bool inserted = false;
    if (value.reaches_entity()) insert(where, inserted, value, kind, relative);
    return {where, inserted};
}

void ZVPtrSet::insert(iterator& where, bool& inserted, const zv_ptr_base& value) {
    insert(where, inserted, value, 0, nullptr);
}

void ZVPtrSet::insert(iterator& where, bool& inserted, const zv_ptr_base& value, int kind,
                      const zv_ptr_base* relative) {
    ZVSetNode* held = nullptr;
    ZVSetNode* node = Place(value, kind, relative, held);
    inserted = node != nullptr;
    if (node || held) where = iterator(this, node ? node : held, false, false);
}

bool ZVPtrSet::add(const zv_ptr_base& value) {
    ZVSetNode* held = nullptr;
    return Place(value, 0, nullptr, held) != nullptr;
}

ZVSetNode* ZVPtrSet::Place(const zv_ptr_base& value, int kind, const zv_ptr_base* relative, ZVSetNode*& held) {
    if (value.value_is_null()) return nullptr;
    ZVSetNode* relNode = nullptr;
    if (relative) {
        if (!contains(*relative) || *relative == value) return nullptr;
        relNode = static_cast<ZVSetNode*>(remembered());
    }
    ZVSetNode* node = nullptr;
    // An element present already that moves: where it stood, for undo to put it back.
    bool moved = false;
    g_insertion_call_data was;
    if (kind == 0 && !allow_duplicates()) {
        // A plain add searches once: the tree's add looks for the element itself, and leaves
        // one it finds remembered.
        node = static_cast<ZVSetNode*>(add_without_callbacks(value));
        if (!node) {
            auto* there = static_cast<ZVSetNode*>(remembered());
            if (there && value.compare(there->contents()) == 0) held = there;
            return nullptr;
        }
    } else {
        node = static_cast<ZVSetNode*>(Search(value));
        if (node && kind == 0) {
            held = node;
            return nullptr;
        }
        if (node) {
            moved = true;
            ZVSetNode* p = node->prev();
            ZVSetNode* x = node->next();
            was.kind = !p ? 2 : !x ? 1 : 3;
            was.element = node->contents();
            was.location_id = node->serial();
            if (p && x) {
                was.relative = p->contents();
                was.relative_location_id = p->serial();
            }
            Unlink(node);
            node->prev(nullptr);
            node->next(nullptr);
        } else {
            node = static_cast<ZVSetNode*>(add_without_callbacks(value));
            if (!node) return nullptr;
        }
    }
    g_insertion_call_data data;
    data.kind = Link(node, kind, relNode);
    data.element = node->contents();
    data.location_id = node->serial();
    if (relative) {
        data.relative = *relative;
        data.relative_location_id = relNode->serial();
    }
    if (moved)
        call_element_moved_callbacks(&data, was);
    else
        call_element_added_callbacks(&data, 1);
    return node;
}

std::size_t ZVPtrSet::add_all(const zv_ptr_base* values, std::size_t count, bool resolved) {
    if (count == 0) return 0;
    if (draining() || allow_duplicates() || count == 1 || count > UINT32_MAX) {
        std::size_t added = 0;
        for (std::size_t i = 0; i < count; ++i) added += add(values[i]) ? 1 : 0;
        return added;
    }
    // The values that reach an entity, with their keys, sorted by key and then by their place in
    // the input: the first of equal values leads its run. A direct element's key is its pointer's
    // serial and store number, held in the item itself so that the sort reads no atom.
    struct Item {
        std::uint64_t serial;
        std::uint32_t store;
        std::uint32_t order;
        const zv_ptr_base* value;
        bool viaRef;
    };
    const auto compare = [](const Item& a, const Item& b) {
        if (a.viaRef || b.viaRef) return a.value->compare(*b.value);
        if (a.serial != b.serial) return a.serial < b.serial ? -1 : 1;
        if (a.store != b.store) return a.store < b.store ? -1 : 1;
        return 0;
    };
    // Written once, for a large set some megabytes: on huge pages (zv::HugePageAllocator).
    std::vector<Item, zv::HugePageAllocator<Item>> items;
    items.reserve(count);
    // Each value's atom is read below: its table entry is fetched some values ahead, the atom
    // itself a few ahead, so that the misses overlap.
    constexpr std::size_t kSlotsAhead = 16, kAtomsAhead = 8;
    const auto fetchSlot = [&](std::size_t i) {
        const g_ptr_base& p = values[i].library_ptr();
        if (const ZVStore* store = ZVStore::from_number(p.target_store())) store->prefetch_slot(p.target_serial());
    };
    const auto fetchAtom = [&](std::size_t i) {
        const g_ptr_base& p = values[i].library_ptr();
        if (const GAtom* a = ZVStore::live_atom(p.target_store(), p.target_serial())) __builtin_prefetch(a);
    };
    for (std::size_t i = 0; resolved && i < count; ++i) {
        const g_ptr_base& p = values[i].library_ptr();
        if (!p.is_null())
            items.push_back({p.target_serial(), p.target_store(), static_cast<std::uint32_t>(i), &values[i],
                             false});
    }
    for (std::size_t i = 0; !resolved && i < count; ++i) {
        if (i + kSlotsAhead < count) fetchSlot(i + kSlotsAhead);
        if (i + kAtomsAhead < count) fetchAtom(i + kAtomsAhead);
        const zv_ptr_base& v = values[i];
        // Whether it reaches an entity, and whether through a reference, from one reading of it.
        GAtom* target = v.library_ptr().get();
        const bool viaRef = zv_ptr_base::is_ent_ref(target);
        if (!zv_ptr_base::is_entity(viaRef ? v.CastToGAtom() : target)) continue;
        items.push_back({v.library_ptr().target_serial(), v.library_ptr().target_store(),
                         static_cast<std::uint32_t>(i), &v, viaRef});
    }
    const auto before = [&compare](const Item& a, const Item& b) {
        const int c = compare(a, b);
        return c < 0 || (c == 0 && a.order < b.order);
    };
    if (!std::is_sorted(items.begin(), items.end(), before)) std::sort(items.begin(), items.end(), before);
    // Each new element once: not held already, and the first of its run.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (kept > 0 && compare(items[kept - 1], items[i]) == 0) continue;
        if (!empty() && Search(*items[i].value)) continue;
        items[kept++] = items[i];
    }
    items.resize(kept);
    if (items.empty()) return 0;

    // Each node is written once, when it is made: its memory is taken for all of them first, so
    // that the addresses of its neighbours in the sequence (and, in a set that held nothing, in
    // the tree) are known before they are made. The nodes are made in key order.
    const std::size_t n = items.size();
    constexpr std::uint32_t kNone = UINT32_MAX;
    // The sequence: each new element's neighbours among the new ones in the order given, as
    // places in key order, found through the key place of each input place.
    std::vector<std::uint32_t> rankAt(count, kNone);
    for (std::size_t i = 0; i < n; ++i) rankAt[items[i].order] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> earlier(n, kNone), later(n, kNone);
    std::uint32_t firstRank = kNone, lastRank = kNone;
    for (std::uint32_t r : rankAt) {
        if (r == kNone) continue;
        if (lastRank == kNone)
            firstRank = r;
        else
            later[lastRank] = r;
        earlier[r] = lastRank;
        lastRank = r;
    }
    std::vector<std::uint32_t>().swap(rankAt);
    ZVSetNode* const tail = Last();
    const std::uint32_t held = size();
    const bool linkTree = held == 0;

    std::vector<void*> blocks(n);
    g_block_pool::allocate_many(sizeof(ZVSetNode), n, blocks.data());
    // The address a node made in a block will have as a tree node: the block's own, since the
    // tree node is the set node's first and only base (checked as each node is made).
    const auto treeNodeAt = [&](std::uint32_t k) {
        return k == kNone ? nullptr : reinterpret_cast<ZVAvlTreeNode*>(blocks[k]);
    };
    const auto setNodeAt = [&](std::uint32_t k) {
        return k == kNone ? nullptr : static_cast<ZVSetNode*>(blocks[k]);
    };
    // The new nodes in the sequence's order, for their listeners (taken before anything changes).
    // The lists that linking into a set that held members needs, and the undo record, too.
    std::vector<ZVAvlTreeNode*> placed, old, all;
    const bool relink = !linkTree && n >= held;
    try {
        SortByPage(blocks);
        placed.reserve(n);
        if (relink) {
            old.reserve(held);
            all.resize(held + n);
        }
        g_open_bulk_add_record(this, n);
        // The images of what changes besides the new nodes, taken before anything does: the set,
        // the sequence's old end and, relinked, every node it held.
        backup();
        if (tail) tail->backup();
        for (ZVAvlTreeNode* t = relink ? first_in_tree() : nullptr; t; t = t->next_in_tree()) {
            t->backup();
            old.push_back(t);
        }
    } catch (...) {
        for (void* block : blocks) g_block_pool::release(block, sizeof(ZVSetNode));
        throw;
    }
    for (std::uint32_t k = firstRank; k != kNone; k = later[k]) placed.push_back(treeNodeAt(k));
    constexpr std::size_t kAhead = 8;
    std::size_t consumed = 0, built = 0;  // blocks that hold a node; nodes in the store
    const auto make = [&](std::uint32_t k, std::uint32_t left, std::uint32_t right, std::uint32_t parent,
                          std::int8_t balance) {
        // The node's block and its input value lie anywhere in memory, and the element's table
        // entry and atom (which the node registers with) follow the keys: each is fetched ahead.
        if (k + 2 * kAhead < n) {
            const Item& ahead = items[k + 2 * kAhead];
            __builtin_prefetch(ahead.value);
            if (const ZVStore* store = ZVStore::from_number(ahead.store)) store->prefetch_slot(ahead.serial);
        }
        if (k + kAhead < n) {
            const Item& ahead = items[k + kAhead];
            const char* block = static_cast<const char*>(blocks[k + kAhead]);
            for (std::size_t at = 0; at < sizeof(ZVSetNode); at += 64) __builtin_prefetch(block + at, 1);
            __builtin_prefetch(block + sizeof(ZVSetNode) - 1, 1);
            if (const GAtom* element = ZVStore::live_atom(ahead.store, ahead.serial)) __builtin_prefetch(element, 1);
        }
        const Item& item = items[k];
        std::unique_ptr<ZVSetNode> node(::new (blocks[k]) ZVSetNode(this, *item.value, behaviors(), item.viaRef));
        consumed = k + 1;
        ZV_ASSERT(static_cast<ZVAvlTreeNode*>(node.get()) == treeNodeAt(k), "a set node's tree node lies at its start");
        // Outside the store still: the links are set without images.
        node->prev(earlier[k] == kNone ? tail : setNodeAt(earlier[k]));
        node->next(setNodeAt(later[k]));
        if (linkTree) {
            node->left(treeNodeAt(left));
            node->right(treeNodeAt(right));
            node->parent(treeNodeAt(parent));
            node->balance_factor(balance);
        }
        AdoptNode(std::move(node));
        built = k + 1;
    };
    // The places [lo, lo + count) in key order as a perfectly balanced tree of the shape
    // AvlLinkSorted gives (the middle on top, the lower half on its left; a subtree of m nodes is
    // bit_width(m) high), made in key order.
    const auto subtreeRoot = [](std::size_t lo, std::size_t m) {
        return m == 0 ? kNone : static_cast<std::uint32_t>(lo + (m - 1) / 2);
    };
    const auto bitWidth = [](std::size_t m) {
        int w = 0;
        for (; m; m >>= 1) ++w;
        return w;
    };
    const auto makeRange = [&](const auto& self, std::size_t lo, std::size_t m, std::uint32_t parent) -> void {
        if (m == 0) return;
        const std::size_t nl = (m - 1) / 2, nr = m - 1 - nl;
        const auto mid = static_cast<std::uint32_t>(lo + nl);
        self(self, lo, nl, mid);
        make(mid, subtreeRoot(lo, nl), subtreeRoot(mid + 1, nr), parent,
             static_cast<std::int8_t>(bitWidth(nr) - bitWidth(nl)));
        self(self, mid + 1, nr, mid);
    };
    try {
        const ZVStore::AdoptionRun run(molecule());
        if (linkTree)
            makeRange(makeRange, 0, n, kNone);
        else
            for (std::size_t k = 0; k < n; ++k) make(static_cast<std::uint32_t>(k), kNone, kNone, kNone, 0);
    } catch (...) {
        // One that cannot be made takes the others back with it: their links lead to blocks that
        // hold no node, and go first.
        for (std::size_t k = consumed; k < n; ++k) g_block_pool::release(blocks[k], sizeof(ZVSetNode));
        for (std::size_t k = 0; k < built; ++k) {
            ZVSetNode* node = setNodeAt(static_cast<std::uint32_t>(k));
            node->prev(nullptr);
            node->next(nullptr);
            node->left(nullptr);
            node->right(nullptr);
            node->parent(nullptr);
            node->tree(nullptr);
            node->clear_contents();
            g_forget(node);
        }
        remember(nullptr);
        throw;
    }
    remember(nullptr);
    if (linkTree) {
        root(treeNodeAt(subtreeRoot(0, n)));
    } else {
        // Into the tree: linked afresh with what it held when the new elements are as many, else
        // each in its place.
        if (relink) {
            for (std::size_t i = 0, k = 0, o = 0; o < all.size(); ++o) {
                ZVAvlTreeNode* fresh = k < n ? setNodeAt(static_cast<std::uint32_t>(k)) : nullptr;
                if (!fresh || (i < old.size() && old[i]->compare_key(*fresh) < 0))
                    all[o] = old[i++];
                else
                    all[o] = fresh, ++k;
            }
            int height = 0;
            root(g_avl::AvlLinkSorted<ZVAvlTreeLinks>(all.data(), all.size(), static_cast<ZVAvlTreeNode*>(nullptr),
                                                     height));
        } else {
            ZVAvlTreeHead head{this};
            for (std::size_t k = 0; k < n; ++k)
                g_avl::AvlInsert<ZVAvlTreeLinks>(head, static_cast<ZVAvlTreeNode*>(setNodeAt(static_cast<std::uint32_t>(k))));
        }
    }
    size(held + static_cast<std::uint32_t>(n));
    // The sequence's ends: the new elements follow what it held, in the order given.
    if (tail)
        tail->next(setNodeAt(firstRank));
    else
        First(setNodeAt(firstRank));
    Last(setNodeAt(lastRank));
    call_bulk_added_callbacks(placed);
    return placed.size();
}

void ZVPtrSet::erase(const zv_ptr_base& value) {
    if (!contains(value)) return;
    auto* node = static_cast<ZVSetNode*>(remembered());
    g_life_preserver keepNode(node);
    g_life_preserver keepElement(node->contents().CastToGAtom());
    g_erasure_call_data data;
    data.element = node->contents();
    data.location_id = node->serial();
    ZVSetNode* p = node->prev();
    if (!p) {
        data.kind = 2;
    } else if (!node->next()) {
        data.kind = 1;
    } else {
        data.kind = 4;
        data.relative = p->contents();
        data.relative_location_id = p->serial();
    }
    call_element_pre_remove_callbacks(&data, 1);
    if (node->tree() != this) return;
    remove_node_without_callbacks(node);
    call_element_removed_callbacks(&data, 1);
}

void ZVPtrSet::clear() {
    ZVAvlTree::clear();
    First(nullptr);
    Last(nullptr);
}

void ZVPtrSet::drain_front(ZVAvlTreeNode* front) {
    First(static_cast<ZVSetNode*>(front));
    if (!front) Last(nullptr);
}

void ZVPtrSet::remove_node_without_callbacks(ZVAvlTreeNode* node) {
    backup();
    Unlink(static_cast<ZVSetNode*>(node));
    ZVAvlTree::remove_node_without_callbacks(node);
}

void ZVPtrSet::reject_node(ZVAvlTreeNode* node) {
    if (auto* n = dynamic_cast<ZVSetNode*>(node)) Unlink(n);
}

void ZVPtrSet::copy_tree(ZVAvlTree* target) const {
    if (!target || target == this) return;
    target->clear();
    for (ZVAvlTreeNode* n = first_in_sequence(); n; n = n->next_in_sequence()) target->insert(n->contents());
}

void ZVPtrSet::sequence_nodes_in_tree_order() {
    backup();
    ZVSetNode* prev = nullptr;
    for (ZVAvlTreeNode* t = first_in_tree(); t; t = t->next_in_tree()) {
        auto* n = static_cast<ZVSetNode*>(t);
        n->prev(prev);
        if (prev) prev->next(n); else First(n);
        prev = n;
    }
    if (prev) prev->next(nullptr);
    else First(nullptr);
    Last(prev);
}

void ZVPtrSet::link_read_sequence(ZVAvlTreeNode* const* nodes, std::size_t n) {
    ZVSetNode* prev = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        auto* node = static_cast<ZVSetNode*>(nodes[i]);
        node->prev(prev);
        if (prev) prev->next(node); else First(node);
        prev = node;
    }
    if (prev) prev->next(nullptr);
    else First(nullptr);
    Last(prev);
}

void ZVPtrSet::high_level_stream(std::uint32_t count, g_stream& s) {
    if (s.is_reading() && size() == 0 && !root()) {
        read_into_empty(count, s);
        return;
    }
    if (s.is_reading() && count != size()) {
        build_balanced_tree(count);
        sequence_nodes_in_tree_order();
    }
    ZVSetNode* n = First();
    while (n && s.ok()) {
        ZVSetNode* next = n->next();
        zv_ptr_base kept = n->contents();
        n->high_level_stream(s);
        if (s.is_reading() && !n->contents().reaches_entity()) {
            // An element that could not be read back leaves the sequence; the rest keep order.
            g_erasure_call_data data;
            data.element = kept;
            if (ZVSetNode* p = n->prev()) {
                data.kind = 4;
                data.relative = p->contents();
            } else {
                data.kind = 2;
            }
            const bool tell = kept.reaches_entity();
            if (tell) call_element_pre_remove_callbacks(&data, 1);
            remove_node_without_callbacks(n);
            if (tell) call_element_removed_callbacks(&data, 1);
        }
        n = next;
    }
    if (s.is_reading() && s.ok() && (s.mode() & g_stream::kRebind) && !(s.mode() & g_stream::kNoReorder)) reorder();
}

#include "entities/object/zv_entity_hash_table.h"

#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"

#include <algorithm>

namespace {
constexpr unsigned long kTopId = 0xFFFFFFFFul;
}  // namespace

zv_entity_hash_table::Slot zv_entity_hash_table::Make(GAtom* entity) {
    return Slot{entity->serial(), entity->molecule() ? entity->molecule()->number() : 0};
}

GAtom* zv_entity_hash_table::Resolve(const Slot& slot) {
    if (slot.serial == 0) return nullptr;
    const ZVStore* store = ZVStore::from_number(slot.store);
    return store ? store->atom(slot.serial) : nullptr;
}

bool zv_entity_hash_table::Get(unsigned long id, Slot& out) const {
    if (id == 0 || id > kTopId) return false;
    if (id < dense_.size()) {
        const std::uint64_t bits = dense_[id];
        if (bits == 0) return false;
        out = bits == kWide ? wide_.at(static_cast<std::uint32_t>(id)) : Unpack(bits);
        return true;
    }
    const auto it = sparse_.find(static_cast<std::uint32_t>(id));
    if (it == sparse_.end()) return false;
    out = it->second;
    return true;
}

void zv_entity_hash_table::PutDense(unsigned long id, const Slot& slot) {
    std::uint64_t& bits = dense_[id];
    if (Packs(slot)) {
        if (bits == kWide) wide_.erase(static_cast<std::uint32_t>(id));
        bits = Pack(slot);
    } else {
        bits = kWide;
        wide_[static_cast<std::uint32_t>(id)] = slot;
    }
}

GAtom* zv_entity_hash_table::lookup_even_ghost(unsigned long id) const {
    Slot slot;
    return Get(id, slot) ? Resolve(slot) : nullptr;
}

GAtom* zv_entity_hash_table::lookup(unsigned long id) const {
    if (id < dense_.size()) {
        const std::uint64_t bits = dense_[id];
        if (bits != kWide) {
            const Slot slot = Unpack(bits);
            return slot.serial ? ZVStore::live_atom(slot.store, slot.serial) : nullptr;
        }
    }
    Slot slot;
    return Get(id, slot) && slot.serial ? ZVStore::live_atom(slot.store, slot.serial) : nullptr;
}

bool zv_entity_hash_table::insert(ZVEntity* entity) {
    return entity != nullptr && insert(entity, static_cast<std::uint32_t>(entity->GetID()));
}

// An atom outside any store cannot be referred to, and ID 0 is no ID.
bool zv_entity_hash_table::insert(GAtom* entity, std::uint32_t key) {
    if (!entity || key == 0 || !entity->molecule()) return false;
    if (Slot held; Get(key, held)) {
        if (Resolve(held)) return false;  // an entity (a ghost too) holds the ID
        // Gone for good: the newcomer takes the entry over.
        if (key < dense_.size())
            PutDense(key, Make(entity));
        else
            sparse_[key] = Make(entity);
        return true;
    }
    if (key >= dense_.size()) Grow(key);
    if (key < dense_.size()) {
        PutDense(key, Make(entity));
        denseTop_ = std::max<std::size_t>(denseTop_, key);
    } else {
        sparse_[key] = Make(entity);
    }
    ++size_;
    return true;
}

// Grows the vector to cover `key` when it stays within a few slots per entry, counting the
// entries announced (sparse IDs stay in the map); entries of the map that the grown vector
// covers move into it.
void zv_entity_hash_table::Grow(std::size_t key) {
    constexpr std::size_t kFirstSize = 1024;
    const std::size_t limit = 4 * (std::max(size_, expected_) + 1) + kFirstSize;
    if (key >= limit) return;
    const std::size_t grown = std::min(std::max({key + 1, 2 * dense_.size(), kFirstSize, expected_ + 1}), limit);
    dense_.resize(grown);
    while (!sparse_.empty() && sparse_.begin()->first < grown) {
        PutDense(sparse_.begin()->first, sparse_.begin()->second);
        denseTop_ = sparse_.begin()->first;
        sparse_.erase(sparse_.begin());
    }
}

bool zv_entity_hash_table::contains(const ZVEntity* entity) const {
    return entity != nullptr && contains(entity->GetID());
}

zv_entity_hash_table::iterator zv_entity_hash_table::find(unsigned long id) const {
    Slot slot;
    return Get(id, slot) ? iterator(this, id, false) : end();
}

unsigned long zv_entity_hash_table::Next(unsigned long id) const {
    // Past the highest entry of the vector lie only empty slots: the search goes on in the map.
    for (unsigned long i = id + 1; i <= denseTop_; ++i)
        if (dense_[i]) return i;
    if (id >= kTopId) return 0;
    const auto it =
        sparse_.lower_bound(static_cast<std::uint32_t>(std::max<unsigned long>(id + 1, dense_.size())));
    return it == sparse_.end() ? 0 : it->first;
}

unsigned long zv_entity_hash_table::Previous(unsigned long id) const {
    if (id > dense_.size()) {
        auto it = sparse_.lower_bound(static_cast<std::uint32_t>(std::min(id, kTopId)));
        if (id > kTopId) it = sparse_.end();
        if (it != sparse_.begin()) return std::prev(it)->first;
        id = dense_.size();
    }
    for (unsigned long i = std::min<unsigned long>(id, denseTop_ + 1); i-- > 1;)
        if (dense_[i]) return i;
    return 0;
}

unsigned long zv_entity_hash_table::highest_id() const {
    return Previous(kTopId + 1);
}

zv_entity_hash_table::iterator zv_entity_hash_table::rbegin() const {
    const unsigned long id = highest_id();
    return id ? iterator(this, id, true) : rend();
}

// ---- iterator ----------------------------------------------------------------------------------

zv_entity_hash_table::iterator::iterator(const zv_entity_hash_table* table)
    : table_(table), id_(table ? table->Next(0) : 0) {
    if (id_ == 0) table_ = nullptr;
}

zv_entity_hash_table::iterator::iterator(const zv_entity_hash_table* table, unsigned long id, bool reverse)
    : table_(id ? table : nullptr), id_(table ? id : 0), reverse_(reverse) {}

void zv_entity_hash_table::iterator::Step(bool forward) {
    if (id_ == 0) return;  // stepping at the end stays at the end
    id_ = forward != reverse_ ? table_->Next(id_) : table_->Previous(id_);
    if (id_ == 0) table_ = nullptr;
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
    Slot slot;
    return table_ && table_->Get(id_, slot) ? static_cast<ZVEntity*>(Resolve(slot)) : nullptr;
}

void zv_entity_hash_table::iterator::second(ZVEntity* entity) {
    Slot slot;
    if (!table_ || !table_->Get(id_, slot)) return;
    if (entity && entity->molecule()) {
        slot = Make(entity);
    } else {
        // Emptied, the entry stays: as one whose entity is gone for good. A serial of 0 would
        // remove it, so it keeps its serial and names no store.
        slot.store = 0;
    }
    auto* table = const_cast<zv_entity_hash_table*>(table_);
    if (id_ < table->dense_.size())
        table->PutDense(id_, slot);
    else
        table->sparse_[static_cast<std::uint32_t>(id_)] = slot;
}

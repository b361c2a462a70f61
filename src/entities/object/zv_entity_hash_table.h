#pragma once
// The part's table from entity ID to entity, rebuilt from the entities whenever a part is loaded,
// never stored. Entries are never removed: a deleted entity stays reachable as a ghost (undo may
// bring it back), and an entry whose entity is gone for good stays, for the next insertion under
// that ID to take over.
// Not an atom: the entries are plain memory holding store references (store number and serial),
// so an entry whose entity is destroyed reads as empty without being told.
// IDs are handed out lowest free first, so they stay dense: the entries live in a vector indexed
// by ID, which grows only while it stays within a few slots per entry. IDs beyond it (a part read
// with sparse IDs) live in an ordered map above it, and move into the vector once it reaches them.
// An entry of the vector is one word, the store number and serial packed; the rare reference too
// large to pack (a serial beyond 2^40, a store number beyond 2^24) lives in a map beside it.
#include "platform/objstore/detail/ZVGrowArray.h"

#include <algorithm>
#include <cstdint>
#include <map>

class GAtom;
class ZVEntity;

class zv_entity_hash_table {
    struct Slot {
        std::uint64_t serial = 0;  // 0: no entry under this ID
        std::uint32_t store = 0;
    };

public:
    class iterator {
    public:
        iterator() = default;
        explicit iterator(const zv_entity_hash_table* table);  // at the lowest ID
        iterator(const zv_entity_hash_table* table, unsigned long id, bool reverse);
        iterator& operator++();
        iterator& operator--();
        bool operator==(const iterator& o) const { return id_ == o.id_; }
        bool operator!=(const iterator& o) const { return id_ != o.id_; }
        unsigned long first() const { return id_; }
        // The entity at the position, ghosts included; null at the end or once it is gone for good.
        ZVEntity* second() const;
        void second(ZVEntity* entity);
        bool at_end() const { return id_ == 0; }

    private:
        void Step(bool forward);
        const zv_entity_hash_table* table_ = nullptr;
        unsigned long id_ = 0;  // 0 at the end
        bool reverse_ = false;
    };

    zv_entity_hash_table() = default;
    zv_entity_hash_table(const zv_entity_hash_table&) = delete;
    zv_entity_hash_table& operator=(const zv_entity_hash_table&) = delete;

    // Enters the entity under its present ID. False for null, and for an ID whose entry still
    // holds an entity (a ghost counts); an entry whose entity is gone for good takes the new one.
    bool insert(ZVEntity* entity);
    // The same with the key given: the path of insert, for callers that already know the ID.
    bool insert(GAtom* entity, std::uint32_t key);
    bool contains(const ZVEntity* entity) const;
    // Expects about `entries` entries in all (a part being read, whose entities come level by
    // level and so not in ID order): the vector then covers them at its first growth instead of
    // leaving the IDs ahead of the entries so far to the map.
    void reserve(std::size_t entries) { expected_ = std::max(expected_, entries); }
    // True while an entity (a ghost too) holds the ID; an entry gone for good holds none.
    bool contains(unsigned long id) const { return lookup_even_ghost(id) != nullptr; }
    iterator find(unsigned long id) const;  // the end for 0 or an absent ID
    unsigned long highest_id() const;       // 0 when empty
    std::size_t size() const { return size_; }

    iterator begin() const { return iterator(this); }
    iterator end() const { return iterator(); }
    iterator rbegin() const;
    iterator rend() const { return iterator(nullptr, 0, true); }

    // The entity under the ID, ghosts included; null for 0, an absent ID and an entry whose
    // entity is gone for good.
    GAtom* lookup_even_ghost(unsigned long id) const;
    // The same for a live entity only: null for a ghost as well.
    GAtom* lookup(unsigned long id) const;

private:
    // The entry under the ID, if any (one whose entity is gone for good included).
    bool Get(unsigned long id, Slot& out) const;
    // Writes the entry of an ID below the vector's size.
    void PutDense(unsigned long id, const Slot& slot);
    // The next (or previous) ID holding an entry after `id`; 0 when there is none.
    unsigned long Next(unsigned long id) const;
    unsigned long Previous(unsigned long id) const;
    void Grow(std::size_t key);
    static Slot Make(GAtom* entity);
    static GAtom* Resolve(const Slot& slot);

    // A packed entry: the serial in the low 40 bits, the store number above; 0 for none, kWide
    // for an entry kept in wide_.
    static constexpr int kSerialBits = 40;
    static constexpr std::uint64_t kWide = ~std::uint64_t{0};
    static bool Packs(const Slot& slot) {
        return slot.serial < (std::uint64_t{1} << kSerialBits) - 1 && slot.store < (1u << (64 - kSerialBits));
    }
    static std::uint64_t Pack(const Slot& slot) {
        return slot.serial | (static_cast<std::uint64_t>(slot.store) << kSerialBits);
    }
    static Slot Unpack(std::uint64_t bits) {
        return Slot{bits & ((std::uint64_t{1} << kSerialBits) - 1), static_cast<std::uint32_t>(bits >> kSerialBits)};
    }

    std::size_t size_ = 0;
    std::size_t expected_ = 0;              // entries announced by reserve
    zv::detail::ZVGrowArray<std::uint64_t> dense_;  // dense_[id] for every ID below its size
    std::size_t denseTop_ = 0;              // the highest ID with an entry in dense_, 0 for none
    std::map<std::uint32_t, Slot> wide_;    // the entries of dense_ marked kWide
    std::map<std::uint32_t, Slot> sparse_;  // IDs at or above dense_.size()
};

#pragma once
// A persistent set of pointers to atoms of any class, embedded in an atom (a sub-atom): the weak
// lists of entities (copious items, dependents) and the database's lists of levels, groups and
// other objects that are not entities, which the entity-pointer containers of core do not take.
// Iteration follows insertion order; a pointer whose target was deleted reads as null until undo
// brings the target back. Elements read from a file are checked to be T's when they are bound.
// Behaviour 0x01 owns the elements (forgetting the holder forgets them). Changes back up the
// holding atom first, so the whole set takes part in undo.
// Membership is answered from a side index keyed by the targets' store and serial, built on first
// need and dropped whenever the entries are replaced wholesale (a read image, undo, assignment).
// The store may null an entry behind the set's back (a forgotten target), never point it at
// another atom, so a miss in the index is final and a hit is checked against its entry.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_sub_atom.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

template <typename T>
class ZVAtomSet : public g_sub_atom {
public:
    explicit ZVAtomSet(std::uint8_t behaviors = kPtrStandard) : behaviors_(behaviors) {}
    // A copy holds the same targets, unbound until its holder joins a store.
    ZVAtomSet(const ZVAtomSet& other) : g_sub_atom(other), behaviors_(other.behaviors_) { CopyFrom(other); }
    ZVAtomSet& operator=(const ZVAtomSet& other) {
        if (this != &other) {
            Backup();
            items_.clear();
            DropIndex();
            CopyFrom(other);
        }
        return *this;
    }

    std::uint8_t behaviors() const { return behaviors_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Live targets in insertion order (deleted ones left out).
    std::vector<T*> elements() const {
        std::vector<T*> out;
        out.reserve(items_.size());
        for (const auto& p : items_)
            if (GAtom* a = p->get()) out.push_back(static_cast<T*>(a));
        return out;
    }
    T* at(std::size_t i) const { return static_cast<T*>(items_[i]->get()); }
    // Live targets at positions [first, last); a last past the end means up to the end.
    std::vector<T*> elements_in(std::size_t first, std::size_t last) const {
        std::vector<T*> out;
        for (std::size_t i = first; i < std::min(last, items_.size()); ++i)
            if (T* e = at(i)) out.push_back(e);
        return out;
    }
    bool contains(const T* element) const { return Indexed(element) != nullptr; }
    std::size_t index_of(const T* element) const { return Find(element); }  // size() when absent

    // False (nothing changes) for null or an element already present.
    bool insert(T* element) { return insert_at(element, items_.size()); }
    bool insert_front(T* element) { return insert_at(element, 0); }
    bool insert_at(T* element, std::size_t index) {
        if (!element || contains(element)) return false;
        Backup();
        auto p = std::make_unique<g_ptr_base>(behaviors_);
        p->set_raw(element);
        if (owner()) p->bind(owner());
        if (indexValid_) NoteInIndex(*p);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), std::move(p));
        return true;
    }
    // Removes an element without deleting it, also an owned one. False when absent.
    bool erase(const T* element) {
        const std::size_t i = Find(element);
        if (i == items_.size()) return false;
        Backup();
        items_[i]->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        ForgetInIndex(*items_[i]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    // Removes the entry at a position (its target live, a ghost or gone) without deleting the target;
    // false past the end.
    bool erase_at(std::size_t index) {
        if (index >= items_.size()) return false;
        Backup();
        items_[index]->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        ForgetInIndex(*items_[index]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    void clear() {
        if (items_.empty()) return;
        Backup();
        for (auto& p : items_) p->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        items_.clear();
        DropIndex();
    }
    // Drops entries whose target is gone for good (not ghosts that undo may revive).
    void compact() {
        std::erase_if(items_, [](const std::unique_ptr<g_ptr_base>& p) { return p->get_even_ghost() == nullptr; });
        DropIndex();
    }

    void stream(g_stream& s) {
        std::uint8_t b = behaviors_;
        std::uint32_t count = static_cast<std::uint32_t>(items_.size());
        if (!s.begin_collection(b, count)) return;
        if (s.is_reading()) {
            behaviors_ = b;
            std::vector<std::unique_ptr<g_ptr_base>> read;
            read.reserve(count);
            for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
                auto p = std::make_unique<g_ptr_base>(behaviors_);
                s.collection_element(*p, &T::Type);  // a file naming another class is refused
                read.push_back(std::move(p));
            }
            // Releasing the old entries must not forget owned targets: the image replaces them.
            for (auto& p : items_) p->behaviors(static_cast<std::uint8_t>(p->behaviors() & ~kPtrOwns));
            items_ = std::move(read);
            DropIndex();
            if (owner())
                for (auto& p : items_) p->bind(owner());
        } else {
            for (auto& p : items_) s.collection_element(*p);
        }
        s.end_collection();
    }

private:
    std::size_t Find(const T* element) const {
        if (!Indexed(element)) return items_.size();
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->get_even_ghost() == element) return i;
        return items_.size();
    }
    // A target's identity as an entry holds it; none for an atom outside any store, which an entry
    // can never reach.
    struct Key {
        std::uint32_t store = 0;
        std::uint64_t serial = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.serial * 0x9E3779B97F4A7C15ull ^ k.store);
        }
    };
    static bool KeyOf(const T* element, Key& key) {
        const GAtom* a = element;
        if (!a || !a->molecule() || a->serial() == 0) return false;
        key = {a->molecule()->number(), a->serial()};
        return true;
    }
    static Key KeyOf(const g_ptr_base& p) { return {p.target_store(), p.target_serial()}; }

    // The entry holding the element, or null.
    const g_ptr_base* Indexed(const T* element) const {
        Key key;
        if (!KeyOf(element, key)) return nullptr;
        if (!indexValid_) BuildIndex();
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        if (KeyOf(*it->second) == key) return it->second;
        // The entry was nulled under us; another one may still hold the element.
        DropIndex();
        BuildIndex();
        it = index_.find(key);
        return it == index_.end() ? nullptr : it->second;
    }
    void BuildIndex() const {
        index_.clear();
        index_.reserve(items_.size());
        indexHasTwins_ = false;
        for (const auto& p : items_) NoteInIndex(*p);
        indexValid_ = true;
    }
    void NoteInIndex(const g_ptr_base& p) const {
        if (p.is_null()) return;
        if (!index_.try_emplace(KeyOf(p), &p).second) indexHasTwins_ = true;
    }
    void ForgetInIndex(const g_ptr_base& p) {
        if (!indexValid_) return;
        if (indexHasTwins_) {  // another entry may hold the same target: find it again on need
            DropIndex();
            return;
        }
        auto it = index_.find(KeyOf(p));
        if (it != index_.end() && it->second == &p) index_.erase(it);
    }
    void DropIndex() const {
        index_.clear();
        indexValid_ = false;
        indexHasTwins_ = false;
    }

    void Backup() {
        if (GAtom* o = owner()) o->backup();
    }
    void CopyFrom(const ZVAtomSet& other) {
        for (const auto& p : other.items_) {
            auto q = std::make_unique<g_ptr_base>(*p);
            if (owner()) q->bind(owner());
            items_.push_back(std::move(q));
        }
        DropIndex();
    }

    std::vector<std::unique_ptr<g_ptr_base>> items_;
    std::uint8_t behaviors_;
    mutable std::unordered_map<Key, const g_ptr_base*, KeyHash> index_;  // first entry per target
    mutable bool indexValid_ = false;
    mutable bool indexHasTwins_ = false;  // some target is held by more than one entry
};

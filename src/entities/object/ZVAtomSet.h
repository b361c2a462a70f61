#pragma once
// A persistent set of pointers to atoms of any class, embedded in an atom (a sub-atom): the weak
// lists of entities (copious items, dependents) and the database's lists of levels, groups and
// other objects that are not entities, which the entity-pointer containers of core do not take.
// Iteration follows insertion order; a pointer whose target was deleted reads as null until undo
// brings the target back. Elements read from a file are checked to be T's when they are bound.
// Behaviour 0x01 owns the elements (forgetting the holder forgets them). Changes back up the
// holding atom first, so the whole set takes part in undo.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_sub_atom.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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
    bool contains(const T* element) const { return Find(element) != items_.size(); }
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
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), std::move(p));
        return true;
    }
    // Removes an element without deleting it, also an owned one. False when absent.
    bool erase(const T* element) {
        const std::size_t i = Find(element);
        if (i == items_.size()) return false;
        Backup();
        items_[i]->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    // Removes the entry at a position (its target live, a ghost or gone) without deleting the target;
    // false past the end.
    bool erase_at(std::size_t index) {
        if (index >= items_.size()) return false;
        Backup();
        items_[index]->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    void clear() {
        if (items_.empty()) return;
        Backup();
        for (auto& p : items_) p->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        items_.clear();
    }
    // Drops entries whose target is gone for good (not ghosts that undo may revive).
    void compact() {
        std::erase_if(items_, [](const std::unique_ptr<g_ptr_base>& p) { return p->get_even_ghost() == nullptr; });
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
            if (owner())
                for (auto& p : items_) p->bind(owner());
        } else {
            for (auto& p : items_) s.collection_element(*p);
        }
        s.end_collection();
    }

private:
    std::size_t Find(const T* element) const {
        if (!element) return items_.size();
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->get_even_ghost() == element) return i;
        return items_.size();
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
    }

    std::vector<std::unique_ptr<g_ptr_base>> items_;
    std::uint8_t behaviors_;
};

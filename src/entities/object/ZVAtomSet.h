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
// An element erased by value leaves a hole in the list, filled when a position is next asked for
// or when holes make up half of it, so that taking many elements out one after another costs
// time in proportion to their number rather than to the list's length each.
// The live targets in order are kept resolved between changes of the list, for as long as no atom
// of any store starts or stops being live (ZVStore::liveness_stamp): a walk over the members
// reads one array instead of resolving every pointer through its store.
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
            holes_ = 0;
            DropIndex();
            CopyFrom(other);
        }
        return *this;
    }

    std::uint8_t behaviors() const { return behaviors_; }
    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    // Live targets in insertion order (deleted ones left out).
    std::vector<T*> elements() const { return live_elements(); }
    // The same without a copy: valid until the set or the liveness of any atom changes.
    const std::vector<T*>& live_elements() const {
        if (!liveValid_ || liveStamp_ != ZVStore::liveness_stamp()) Resolve();
        return live_;
    }
    T* at(std::size_t i) const {
        Pack();
        return static_cast<T*>(items_[i]->get());
    }
    // Live targets at positions [first, last); a last past the end means up to the end.
    std::vector<T*> elements_in(std::size_t first, std::size_t last) const {
        Pack();
        std::vector<T*> out;
        for (std::size_t i = first; i < std::min(last, items_.size()); ++i)
            if (T* e = at(i)) out.push_back(e);
        return out;
    }
    bool contains(const T* element) const { return Indexed(element) != kAbsent; }
    std::size_t index_of(const T* element) const {  // size() when absent
        Pack();
        return Find(element);
    }

    // False (nothing changes) for null or an element already present.
    bool insert(T* element) { return insert_at(element, items_.size()); }
    bool insert_front(T* element) { return insert_at(element, 0); }
    bool insert_at(T* element, std::size_t index) {
        if (!element || contains(element)) return false;
        Backup();
        auto p = std::make_unique<g_ptr_base>(behaviors_);
        p->set_raw(element);
        if (owner()) p->bind(owner());
        if (index >= size()) {  // at the end: positions and resolved targets stay
            items_.push_back(std::move(p));
            const g_ptr_base& added = *items_.back();
            if (indexValid_) NoteInIndex(added, items_.size() - 1);
            if (liveValid_ && liveStamp_ == ZVStore::liveness_stamp()) {
                if (GAtom* a = added.get()) live_.push_back(static_cast<T*>(a));
            } else {
                DropResolved();
            }
            return true;
        }
        Pack();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(p));
        DropIndex();
        DropResolved();
        return true;
    }
    // Appends, in their order, the elements not yet present (null and repeated ones are skipped),
    // backing up the holder once: a group taking a whole selection. The number appended.
    // Membership is told by marking serials in one bit table per store rather than through the
    // side index, which is dropped and built again on the next need.
    std::size_t insert_all(const std::vector<T*>& elements) {
        struct Marks {
            std::uint32_t store = 0;
            std::vector<std::uint64_t> bits;
        };
        std::vector<Marks> marks;
        // A serial far beyond what the elements need would make the table large: the one by one
        // way answers then.
        const std::uint64_t limit = 4 * (items_.size() + elements.size()) + (1u << 20);
        bool sparse = false;
        const auto test_and_set = [&marks, &sparse, limit](const Key& k) {
            if (k.serial >= limit) {
                sparse = true;
                return true;
            }
            Marks* m = nullptr;
            for (Marks& each : marks)
                if (each.store == k.store) m = &each;
            if (!m) m = &marks.emplace_back(Marks{k.store, {}});
            const std::size_t word = k.serial / 64;
            if (word >= m->bits.size())
                m->bits.resize(std::max<std::size_t>(word + 1, m->bits.size() * 2), 0);
            const std::uint64_t bit = std::uint64_t{1} << (k.serial % 64);
            const bool was = (m->bits[word] & bit) != 0;
            m->bits[word] |= bit;
            return was;
        };
        for (const auto& p : items_)
            if (p && !p->is_null()) (void)test_and_set(KeyOf(*p));
        std::vector<T*> fresh;
        fresh.reserve(elements.size());
        for (T* e : elements) {
            Key key;
            if (!e || (KeyOf(e, key) && test_and_set(key))) continue;
            fresh.push_back(e);  // an atom outside any store is never found present, as by insert
        }
        if (sparse) {
            std::size_t added = 0;
            for (T* e : elements) added += insert(e) ? 1 : 0;
            return added;
        }
        if (fresh.empty()) return 0;
        Backup();
        GAtom* holder = owner();
        const bool keepLive = liveValid_ && liveStamp_ == ZVStore::liveness_stamp();
        items_.reserve(items_.size() + fresh.size());
        if (keepLive) live_.reserve(live_.size() + fresh.size());
        for (T* e : fresh) {
            auto p = std::make_unique<g_ptr_base>(behaviors_);
            p->set_raw(e);
            if (holder) p->bind(holder);
            if (keepLive)
                if (GAtom* a = p->get()) live_.push_back(static_cast<T*>(a));
            items_.push_back(std::move(p));
        }
        DropIndex();
        if (!keepLive) DropResolved();
        return fresh.size();
    }
    // Removes an element without deleting it, also an owned one. False when absent.
    bool erase(const T* element) {
        const std::size_t i = Find(element);
        if (i == items_.size()) return false;
        Backup();
        items_[i]->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        ForgetInIndex(*items_[i]);
        items_[i].reset();
        ++holes_;
        DropResolved();
        if (holes_ > 16 && holes_ * 2 > items_.size()) Pack();
        return true;
    }
    // Removes the entry at a position (its target live, a ghost or gone) without deleting the target;
    // false past the end.
    bool erase_at(std::size_t index) {
        Pack();
        if (index >= items_.size()) return false;
        Backup();
        items_[index]->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        DropIndex();
        DropResolved();
        return true;
    }
    void clear() {
        if (items_.empty()) return;
        Backup();
        for (auto& p : items_)
            if (p) p->behaviors(static_cast<std::uint8_t>(behaviors_ & ~kPtrOwns));
        items_.clear();
        holes_ = 0;
        DropIndex();
        DropResolved();
    }
    // Drops entries whose target is gone for good (not ghosts that undo may revive).
    void compact() {
        std::erase_if(items_, [](const std::unique_ptr<g_ptr_base>& p) { return !p || p->get_even_ghost() == nullptr; });
        holes_ = 0;
        DropIndex();
        DropResolved();
    }

    void stream(g_stream& s) {
        std::uint8_t b = behaviors_;
        std::uint32_t count = static_cast<std::uint32_t>(size());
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
            for (auto& p : items_)
                if (p) p->behaviors(static_cast<std::uint8_t>(p->behaviors() & ~kPtrOwns));
            items_ = std::move(read);
            holes_ = 0;
            DropIndex();
            DropResolved();
            if (owner())
                for (auto& p : items_) p->bind(owner());
        } else {
            for (auto& p : items_)
                if (p) s.collection_element(*p);
        }
        s.end_collection();
    }

private:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

    // The position of the first entry holding the element (holes counted), items_.size() when none.
    std::size_t Find(const T* element) const {
        const std::size_t i = Indexed(element);
        return i == kAbsent ? items_.size() : i;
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

    // The position of the entry holding the element, or kAbsent.
    std::size_t Indexed(const T* element) const {
        Key key;
        if (!KeyOf(element, key)) return kAbsent;
        if (!indexValid_) BuildIndex();
        auto it = index_.find(key);
        if (it == index_.end()) return kAbsent;
        if (Holds(it->second, key)) return it->second;
        // The entry was nulled under us; another one may still hold the element.
        DropIndex();
        BuildIndex();
        it = index_.find(key);
        return it == index_.end() ? kAbsent : it->second;
    }
    bool Holds(std::size_t i, const Key& key) const {
        return i < items_.size() && items_[i] && KeyOf(*items_[i]) == key;
    }
    void BuildIndex() const {
        index_.clear();
        index_.reserve(size());
        indexHasTwins_ = false;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]) NoteInIndex(*items_[i], i);
        indexValid_ = true;
    }
    void NoteInIndex(const g_ptr_base& p, std::size_t i) const {
        if (p.is_null()) return;
        if (!index_.try_emplace(KeyOf(p), i).second) indexHasTwins_ = true;
    }
    void ForgetInIndex(const g_ptr_base& p) {
        if (!indexValid_) return;
        if (indexHasTwins_) {  // another entry may hold the same target: find it again on need
            DropIndex();
            return;
        }
        auto it = index_.find(KeyOf(p));
        if (it != index_.end() && items_[it->second].get() == &p) index_.erase(it);
    }
    // Closes the holes; positions change, so the index goes (the resolved targets stay).
    void Pack() const {
        if (holes_ == 0) return;
        std::erase_if(items_, [](const std::unique_ptr<g_ptr_base>& p) { return !p; });
        holes_ = 0;
        DropIndex();
    }
    // Resolves the live targets, each entry's slot fetched a few ahead of its use.
    void Resolve() const {
        live_.clear();
        live_.reserve(size());
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i + kAhead < items_.size())
                if (const g_ptr_base* ahead = items_[i + kAhead].get())
                    if (const ZVStore* s = ZVStore::from_number(ahead->target_store()))
                        s->prefetch_slot(ahead->target_serial());
            if (const g_ptr_base* p = items_[i].get())
                if (GAtom* a = p->get()) live_.push_back(static_cast<T*>(a));
        }
        liveStamp_ = ZVStore::liveness_stamp();
        liveValid_ = true;
    }
    void DropResolved() const {
        liveValid_ = false;
        live_.clear();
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
        DropResolved();
        for (const auto& p : other.items_) {
            if (!p) continue;
            auto q = std::make_unique<g_ptr_base>(*p);
            if (owner()) q->bind(owner());
            items_.push_back(std::move(q));
        }
        DropIndex();
    }

    mutable std::vector<std::unique_ptr<g_ptr_base>> items_;  // null: a hole left by erase
    mutable std::size_t holes_ = 0;
    std::uint8_t behaviors_;
    mutable std::unordered_map<Key, std::size_t, KeyHash> index_;  // position of the first entry per target
    mutable bool indexValid_ = false;
    mutable bool indexHasTwins_ = false;  // some target is held by more than one entry
    mutable std::vector<T*> live_;       // the live targets in order, while liveValid_
    mutable std::uint64_t liveStamp_ = 0;  // ZVStore::liveness_stamp() when they were resolved
    mutable bool liveValid_ = false;
};

#pragma once
// A persistent list of (key, value) pairs of atoms, embedded in an atom (a sub-atom): a section
// view's maps from model entities to the entities made from them, where one key may have several
// values, and from solids to their hatches. Both sides are named weakly; the list keeps the order
// pairs were added in. A file whose pair names anything but a K and a V is refused. Pairs whose key
// or value is gone for good drop when the list is read or compacted. Changes back up the holder.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_sub_atom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <typename K, typename V>
class ZVAtomPairList : public g_sub_atom {
public:
    ZVAtomPairList() = default;
    // A copy names the same atoms, unbound until its holder joins a store.
    ZVAtomPairList(const ZVAtomPairList& other) : g_sub_atom(other) {
        for (const Pair& p : other.pairs_)
            pairs_.emplace_back(std::make_unique<g_ptr_base>(*p.first),
                                std::make_unique<g_ptr_base>(*p.second));
    }
    ZVAtomPairList& operator=(const ZVAtomPairList&) = delete;

    std::size_t size() const { return pairs_.size(); }
    bool empty() const { return pairs_.empty(); }

    // The pairs whose key and value are both live, in order.
    std::vector<std::pair<K*, V*>> elements() const {
        std::vector<std::pair<K*, V*>> out;
        for (const Pair& p : pairs_)
            if (K* k = Key(p); k && Value(p)) out.emplace_back(k, Value(p));
        return out;
    }
    std::vector<V*> values() const {
        std::vector<V*> out;
        for (const auto& [k, v] : elements()) out.push_back(v);
        return out;
    }
    // The first live value of `key`; null for none.
    V* find(const K* key) const {
        for (const Pair& p : pairs_)
            if (key && Key(p) == key && Value(p)) return Value(p);
        return nullptr;
    }
    // The key of the first pair holding `value`; null for none.
    K* key_of(const V* value) const {
        for (const Pair& p : pairs_)
            if (value && Value(p) == value) return Key(p);
        return nullptr;
    }
    bool contains(const K* key, const V* value) const {
        for (const Pair& p : pairs_)
            if (Key(p) == key && Value(p) == value) return true;
        return false;
    }

    // Adds the pair (a repeat of an existing pair is not added). False for a null side or a repeat.
    bool insert(K* key, V* value) {
        if (!key || !value || contains(key, value)) return false;
        Backup();
        Pair p{std::make_unique<g_ptr_base>(kPtrStandard), std::make_unique<g_ptr_base>(kPtrStandard)};
        p.first->set_raw(key);
        p.second->set_raw(value);
        if (owner()) {
            p.first->bind(owner());
            p.second->bind(owner());
        }
        pairs_.push_back(std::move(p));
        return true;
    }
    // Takes out every pair of `key`; answers how many.
    std::size_t erase_key(const K* key) {
        return EraseIf([key](const Pair& p) { return p.first->get_even_ghost() == key; });
    }
    std::size_t erase_value(const V* value) {
        return EraseIf([value](const Pair& p) { return p.second->get_even_ghost() == value; });
    }
    void clear() {
        if (pairs_.empty()) return;
        Backup();
        pairs_.clear();
    }

    void stream(g_stream& s) {
        std::uint8_t b1 = kPtrStandard, b2 = kPtrStandard;
        bool omega = false;
        auto count = static_cast<std::uint32_t>(pairs_.size());
        if (!s.begin_map(b1, b2, omega, count)) return;
        if (s.is_reading()) {
            std::vector<Pair> read;
            read.reserve(count);
            for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
                Pair p{std::make_unique<g_ptr_base>(kPtrStandard),
                       std::make_unique<g_ptr_base>(kPtrStandard)};
                s.map_element(*p.first, *p.second);
                if (!s.ok()) break;
                if (s.kind() == g_stream::file) {
                    const GAtom* k = p.first->get_even_ghost();
                    const GAtom* v = p.second->get_even_ghost();
                    if ((k && !k->type().is_a(K::Type)) || (v && !v->type().is_a(V::Type))) {
                        s.fail(std::string("a section view's map names an object where a ") +
                               K::Type.class_name() + " and a " + V::Type.class_name() + " belong");
                        break;
                    }
                }
                read.push_back(std::move(p));
            }
            pairs_ = std::move(read);
            if (owner())
                for (Pair& p : pairs_) {
                    p.first->bind(owner());
                    p.second->bind(owner());
                }
        } else {
            for (Pair& p : pairs_) s.map_element(*p.first, *p.second);
        }
        s.end_map();
    }

    // Drops pairs whose key or value is gone for good (not ghosts that undo may revive).
    void compact() {
        std::erase_if(pairs_, [](const Pair& p) {
            return p.first->get_even_ghost() == nullptr || p.second->get_even_ghost() == nullptr;
        });
    }

private:
    using Pair = std::pair<std::unique_ptr<g_ptr_base>, std::unique_ptr<g_ptr_base>>;
    static K* Key(const Pair& p) { return static_cast<K*>(p.first->get()); }
    static V* Value(const Pair& p) { return static_cast<V*>(p.second->get()); }
    template <typename Pred>
    std::size_t EraseIf(Pred pred) {
        std::size_t n = 0;
        for (const Pair& p : pairs_) n += pred(p) ? 1 : 0;
        if (n == 0) return 0;
        Backup();
        std::erase_if(pairs_, pred);
        return n;
    }
    void Backup() {
        if (GAtom* o = owner()) o->backup();
    }

    std::vector<Pair> pairs_;
};

#pragma once
// A drawing view's records keyed by model entity (one record per entity): the entity is named
// weakly, the record is owned. Embedded in the view (a sub-atom), streamed as a map of pairs; a file
// whose pair names anything but an entity and a V is refused. Changes back up the view first.
#include "entities/object/ZVEntity.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_sub_atom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <typename V>
class ZVEntityModMap : public g_sub_atom {
public:
    ZVEntityModMap() = default;
    // A copy names the same entities and records, unbound until its holder joins a store (as the
    // owning sets do: the store's copy of the holder copies what it owns).
    ZVEntityModMap(const ZVEntityModMap& other) : g_sub_atom(other) {
        for (const Pair& p : other.pairs_)
            pairs_.emplace_back(std::make_unique<g_ptr_base>(*p.first),
                                std::make_unique<g_ptr_base>(*p.second));
    }
    ZVEntityModMap& operator=(const ZVEntityModMap&) = delete;

    std::size_t size() const { return pairs_.size(); }
    bool empty() const { return pairs_.empty(); }
    V* find(const ZVEntity* e) const {
        for (const Pair& p : pairs_)
            if (e && p.first->get_even_ghost() == e) return Value(p);
        return nullptr;
    }
    // The live pairs in insertion order.
    std::vector<std::pair<ZVEntity*, V*>> elements() const {
        std::vector<std::pair<ZVEntity*, V*>> out;
        for (const Pair& p : pairs_)
            if (ZVEntity* e = Key(p); e && Value(p)) out.emplace_back(e, Value(p));
        return out;
    }
    // Adds the pair; the map owns `value` from here. False (value untouched, not owned) for null or
    // for an entity that has a record already.
    bool insert(ZVEntity* e, V* value) {
        if (!e || !value || find(e)) return false;
        Backup();
        Pair p = MakePair(e, value);
        if (owner()) {
            p.first->bind(owner());
            p.second->bind(owner());
        }
        pairs_.push_back(std::move(p));
        return true;
    }
    // Takes the entity's record out and forgets it (undo brings both back). False when the entity
    // has none.
    bool erase(const ZVEntity* e) {
        for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
            if (e && it->first->get_even_ghost() == e) {
                Backup();
                it->second->set_null();
                pairs_.erase(it);
                return true;
            }
        return false;
    }
    void clear() {
        if (pairs_.empty()) return;
        Backup();
        for (Pair& p : pairs_) p.second->set_null();
        pairs_.clear();
    }

    void stream(g_stream& s) {
        std::uint8_t b1 = kPtrStandard, b2 = kPtrOwning;
        bool omega = false;
        auto count = static_cast<std::uint32_t>(pairs_.size());
        if (!s.begin_map(b1, b2, omega, count)) return;
        if (s.is_reading()) {
            std::vector<Pair> read;
            read.reserve(count);
            for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
                Pair p{std::make_unique<g_ptr_base>(kPtrStandard), std::make_unique<g_ptr_base>(kPtrOwning)};
                s.map_element(*p.first, *p.second);
                if (!s.ok()) break;
                if (s.kind() == g_stream::file) {
                    const GAtom* k = p.first->get_even_ghost();
                    const GAtom* v = p.second->get_even_ghost();
                    if ((k && !k->type().is_a(ZVEntity::Type)) || (v && !v->type().is_a(V::Type))) {
                        s.fail(std::string("a drawing view's map names an object where a ") +
                               V::Type.class_name() + " record of an entity belongs");
                        break;
                    }
                }
                read.push_back(std::move(p));
            }
            for (Pair& p : pairs_) p.second->behaviors(kPtrStandard);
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

private:
    using Pair = std::pair<std::unique_ptr<g_ptr_base>, std::unique_ptr<g_ptr_base>>;
    static Pair MakePair(ZVEntity* e, V* v) {
        Pair p{std::make_unique<g_ptr_base>(kPtrStandard), std::make_unique<g_ptr_base>(kPtrOwning)};
        p.first->set_raw(e);
        p.second->set_raw(v);
        return p;
    }
    static ZVEntity* Key(const Pair& p) { return static_cast<ZVEntity*>(p.first->get()); }
    static V* Value(const Pair& p) { return static_cast<V*>(p.second->get()); }
    void Backup() {
        if (GAtom* o = owner()) o->backup();
    }

    std::vector<Pair> pairs_;
};

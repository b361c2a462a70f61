#pragma once
// The live references of one hidden-line or drawing-instance build: for entities of referenced
// parts, copies of the reference through which each is reached, pointed at that entity and kept
// under a key (the entity's display key, or the graphics key drawn for it). Modeller shapes and
// drawn keys link to these copies so that results can be traced back to the entity.
// The table owns its copies and forgets them when it goes; links to them then read as null.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "platform/objstore/g_ptr_base.h"

class ZVEntity;
class ZVIndirectEntRef;
class ZVPartReference;
class ZVStore;

class ZVLiveRefTable {
public:
    ZVLiveRefTable() = default;
    ~ZVLiveRefTable();
    ZVLiveRefTable(const ZVLiveRefTable&) = delete;
    ZVLiveRefTable& operator=(const ZVLiveRefTable&) = delete;

    // The copy kept under `key` that reaches `entity` through the same part references as `ref`;
    // else a new copy of `ref` pointed at the entity, kept under `key`. Null when the reference or
    // the entity is null, or the reference belongs to no store (copies live in its store).
    ZVIndirectEntRef* Share(long key, const ZVIndirectEntRef* ref, const ZVEntity* entity);
    // Takes over a reference made elsewhere (an atom of a store), under `key`; false for null.
    bool Add(long key, ZVIndirectEntRef* ref);

    // The references kept under `key`, in the order they came (empty for none).
    std::vector<ZVIndirectEntRef*> Find(long key) const;
    std::size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }

private:
    std::multimap<long, g_ptr<ZVIndirectEntRef>> refs_;
};

// The ways in that a table's references name, kept as plain data: the head reference's store and
// serial with the chain of IDs. Hidden-line lines carry the address of their way in, so the ways
// live as long as a job or a remembered result may name them; they hold no atom and change no
// store, so a job on another thread, a save or an undo never meets them. Addresses stay put.
class ZVLiveRefLinks {
public:
    struct Link {
        std::uint32_t store = 0;
        std::uint64_t serial = 0;
        std::vector<std::uint32_t> ids;
    };

    // The link of a reference's way in (the same link for the same way); with `last`, the way with
    // its last ID replaced (an entity next to the one the reference reaches). Null for a null
    // reference, one without a head or without IDs.
    const Link* Add(const ZVIndirectEntRef* ref);
    const Link* Add(const ZVIndirectEntRef* ref, std::uint32_t last);

    // The head of a link while it lives; null once it is gone.
    static ZVPartReference* Head(const Link& link);
    // A new reference in `store` that follows the link (recorded as the store records); null when
    // the head is gone.
    static ZVIndirectEntRef* MakeRef(const Link& link, ZVStore& store);

    std::size_t size() const { return links_.size(); }

private:
    std::deque<Link> links_;
    std::map<std::tuple<std::uint32_t, std::uint64_t, std::vector<std::uint32_t>>, const Link*> index_;
};

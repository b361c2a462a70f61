#pragma once
// The live references of one hidden-line or drawing-instance build: for entities of referenced
// parts, copies of the reference through which each is reached, pointed at that entity and kept
// under a key (the entity's display key, or the graphics key drawn for it). Modeller shapes and
// drawn keys link to these copies so that results can be traced back to the entity.
// The table owns its copies and forgets them when it goes; links to them then read as null.
#include <cstddef>
#include <map>
#include <vector>

#include "platform/objstore/g_ptr_base.h"

class ZVEntity;
class ZVIndirectEntRef;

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

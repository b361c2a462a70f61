#include "entities/object/ZVLiveRefTable.h"

#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "platform/objstore/GAtom.h"

ZVLiveRefTable::~ZVLiveRefTable() {
    for (auto& [key, ref] : refs_)
        if (ZVIndirectEntRef* r = ref.get()) g_forget(r);
}

ZVIndirectEntRef* ZVLiveRefTable::Share(long key, const ZVIndirectEntRef* ref, const ZVEntity* entity) {
    if (!ref || !entity || !ref->molecule()) return nullptr;
    std::vector<std::uint32_t> ids = ref->GetIDs();
    if (!ids.empty()) ids.back() = entity->GetID();  // as SetToEntity does
    // One key may stand for entities reached through different references (the same part placed
    // twice): share a copy only when it names the same way in.
    const auto [first, last] = refs_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        ZVIndirectEntRef* kept = it->second.get();
        if (kept && kept->GetPartRef() == ref->GetPartRef() && kept->GetIDs() == ids) return kept;
    }
    ZVIndirectEntRef* copy = ref->Copy();
    if (!copy) return nullptr;
    copy->SetToEntity(entity);
    refs_.emplace(key, g_ptr<ZVIndirectEntRef>(copy, 2));
    return copy;
}

bool ZVLiveRefTable::Add(long key, ZVIndirectEntRef* ref) {
    if (!ref || !ref->molecule()) return false;
    refs_.emplace(key, g_ptr<ZVIndirectEntRef>(ref, 2));
    return true;
}

std::vector<ZVIndirectEntRef*> ZVLiveRefTable::Find(long key) const {
    std::vector<ZVIndirectEntRef*> out;
    const auto [first, last] = refs_.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (ZVIndirectEntRef* r = it->second.get()) out.push_back(r);
    return out;
}

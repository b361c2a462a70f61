/*
 * Keeps copies of references under a key, and separately keeps the same kind of path as plain
 * numbers. Share compares the head and the IDs before it makes a copy, so asking again for an
 * entity reached the same way under the same key gives the kept copy. ZVLiveRefLinks reduces a
 * reference to store number, serial and IDs; Head and MakeRef look the head up again from those
 * numbers when it is needed.
 */
#include "entities/object/ZVLiveRefTable.h"

#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVPartReference.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"

ZVLiveRefTable::~ZVLiveRefTable() {
    // The copies were never part of an undo step, nor is their going.
    for (auto& [key, ref] : refs_)
        if (ZVIndirectEntRef* r = ref.get()) {
            // quiet has to live until g_forget has run, so both stay in this block.
            ZVStore::Unrecorded quiet(r->molecule());
            g_forget(r);
        }
}

ZVIndirectEntRef* ZVLiveRefTable::Share(long key, const ZVIndirectEntRef* ref, const ZVEntity* entity) {
    if (!ref || !entity || !ref->molecule()) return nullptr;
    // IDs {12, 7} and an entity with ID 9 give {12, 9}, the path a kept copy must hold to be
    // shared.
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

const ZVLiveRefLinks::Link* ZVLiveRefLinks::Add(const ZVIndirectEntRef* ref) {
    if (!ref || ref->GetIDs().empty()) return nullptr;
    return Add(ref, ref->GetIDs().back());
}

const ZVLiveRefLinks::Link* ZVLiveRefLinks::Add(const ZVIndirectEntRef* ref, std::uint32_t last) {
    if (!ref || ref->GetIDs().empty()) return nullptr;
    const auto* head = dynamic_cast<const GAtom*>(ref->GetPartRef());
    if (!head || !head->molecule()) return nullptr;
    Link link{head->molecule()->number(), head->serial(), ref->GetIDs()};
    link.ids.back() = last;
    // The key copies the IDs after the last one was replaced and before link is moved away below.
    auto key = std::make_tuple(link.store, link.serial, link.ids);
    if (const auto it = index_.find(key); it != index_.end()) return it->second;
    // index_ points at the element inside links_; a deque keeps those addresses when it grows at
    // the end, which a vector would not.
    const Link* kept = &links_.emplace_back(std::move(link));
    index_.emplace(std::move(key), kept);
    return kept;
}

ZVPartReference* ZVLiveRefLinks::Head(const Link& link) {
    return ZVPartReference::Of(ZVStore::live_atom(link.store, link.serial));
}

ZVIndirectEntRef* ZVLiveRefLinks::MakeRef(const Link& link, ZVStore& store) {
    ZVPartReference* head = Head(link);
    if (!head) return nullptr;
    return store.create<ZVIndirectEntRef>(head, link.ids);
}

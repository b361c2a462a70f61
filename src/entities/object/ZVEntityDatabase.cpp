// ZVEntity: what it asks of the part database: IDs, groups and copious data.
#include "base/ZVResultCode.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_tentative_time_step.h"
#include "services/ZVCallbackLists.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

bool ZVEntity::OnAddToDocument(ZVDocumentContext* doc) {
    ZVBase::OnAddToDocument(doc);
    if (doc) doc->AddEntity(this);
    return true;
}

void ZVEntity::forget_ghost() {
    ZVBase::forget_ghost();
    if (ZVDocumentContext* doc = CachedDocumentContext(); doc && !doc->IsDestroying()) doc->EntityGone(this);
}

void ZVEntity::ReplaceID(std::uint32_t id) {
    if (id_ == 0) {
        SetID(id);
        return;
    }
    if (const ZVDocumentContext* doc = GetDocumentContext(); doc && doc->ContainsEntity(this)) return;
    if (id == id_) return;
    backup();
    id_ = id;
}

int ZVEntity::AddToGroup(unsigned char group, unsigned char sub) {
    RemoveFromGroup();
    if (group == 0 || group > 128 || sub == 0) return kZVInvalid;
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc || !doc->GetGroupName(group)) return kZVInvalid;  // the part has no such group
    backup();
    group_ = static_cast<std::uint16_t>(group * 256 + sub);
    (void)doc->AddGroupMember(group, this);
    return 0;
}

// The group codes a bulk assignment gave the entities of one store, as one record of the undo
// step: undo puts back the codes they had before it, redo the new one. A group code changes
// nothing an entity shows or what follows it, so the entities' own images are not taken and no
// update of theirs runs; the groups' member lists come back with the groups' images.
class ZVGroupCodesRecord final : public g_tentative_time_step {
public:
    ZVGroupCodesRecord(std::uint32_t store, std::uint16_t code) : store_(store), code_(code) {}
    void Add(const ZVEntity& e) { entries_.push_back({e.serial(), e.group_}); }
    std::uint32_t store() const { return store_; }
    void undo() override { Put(false); }
    void redo() override { Put(true); }

private:
    struct Entry {
        std::uint64_t serial;
        std::uint16_t before;
    };
    // An entity destroyed for good since (no step could bring it back) is passed over.
    void Put(bool after) const {
        const ZVStore* store = ZVStore::from_number(store_);
        if (!store) return;
        // Backwards on undo, so that an entity named twice gets its first code back.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[after ? i : entries_.size() - 1 - i];
            ZVBase* base = ZVBase::downcast(store->atom(entry.serial));
            if (ZVEntity* e = base ? base->GetEntityPtr() : nullptr) e->group_ = after ? code_ : entry.before;
        }
    }

    std::uint32_t store_;
    std::uint16_t code_;
    std::vector<Entry> entries_;
};

std::size_t ZVEntity::AddAllToGroup(const std::vector<ZVEntity*>& entities, unsigned char group,
                                    unsigned char sub) {
    const bool valid = group != 0 && group <= 128 && sub != 0;
    const auto code = static_cast<std::uint16_t>(group * 256 + sub);
    // Each part's members go to its group together, in their order; a selection is of one part.
    std::vector<std::pair<ZVDocumentContext*, std::vector<ZVEntity*>>> parts;
    // One record of the codes before for each store that records (a selection is of one store),
    // handed to the open step before it holds anything; the codes are taken before the entities
    // leave their former groups.
    std::vector<ZVGroupCodesRecord*> records;
    const auto recordOf = [&records, code](ZVEntity& e) -> ZVGroupCodesRecord* {
        ZVStore* store = e.molecule();
        if (!store || !store->records() || e.is_ghost()) return nullptr;
        for (ZVGroupCodesRecord* r : records)
            if (r->store() == store->number()) return r;
        auto made = std::make_unique<ZVGroupCodesRecord>(store->number(), code);
        ZVGroupCodesRecord* record = made.get();
        store->add_time_step(std::move(made));
        return records.emplace_back(record);
    };
    for (ZVEntity* e : entities) {
        if (!e) continue;
        ZVDocumentContext* doc = valid ? e->GetDocumentContext() : nullptr;
        if (doc && (parts.empty() || parts.back().first != doc)) {
            auto it =
                std::find_if(parts.begin(), parts.end(), [doc](const auto& p) { return p.first == doc; });
            if (it == parts.end() && doc->GetGroupName(group)) {
                parts.emplace_back(doc, std::vector<ZVEntity*>());
                it = parts.end() - 1;
            }
            if (it != parts.end())
                std::iter_swap(it, parts.end() - 1);
            else
                doc = nullptr;  // the part has no such group
        }
        if (!doc) {
            (void)e->RemoveFromGroup();
            continue;
        }
        ZVGroupCodesRecord* record = recordOf(*e);
        if (record) record->Add(*e);
        (void)e->RemoveFromGroup();
        if (!record) e->backup();
        e->group_ = code;
        parts.back().second.push_back(e);
    }
    std::size_t added = 0;
    for (const auto& [doc, members] : parts) {
        (void)doc->AddGroupMembers(group, members);
        added += members.size();
    }
    return added;
}

int ZVEntity::RemoveFromGroup() {
    if (group_ == 0) return 0;
    const int number = group_ >> 8;
    backup();
    group_ = 0;
    ZVDocumentContext* doc = GetDocumentContext();
    return doc && doc->RemoveGroupMember(number, this) ? 0 : kZVInvalid;
}

void ZVEntity::SetGroup(std::uint16_t code) {
    RemoveFromGroup();
    if (code == group_) return;
    backup();
    group_ = code;
}

bool ZVEntity::add_copious(ZVCopious* item) { return MakeLinks().copious.insert(item); }
bool ZVEntity::remove_copious(ZVCopious* item) { return links_ && links_->copious.erase(item); }
bool ZVEntity::contains_copious(const ZVCopious* item) const { return links().copious.contains(item); }

ZVCopious* ZVEntity::NextCopious(const ZVCopious* after) const {
    const std::vector<ZVCopious*> items = links().copious.elements();
    if (!after) return items.empty() ? nullptr : items.front();
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i] == after) return items[i + 1];
    return nullptr;
}

void ZVEntity::CallAttribOverlay(const ZVEntityAttrib& attrib) const {
    if (links().copious.empty()) return;
    ZVRefOverlayValues values;
    values.entity = const_cast<ZVEntity*>(this);
    const unsigned char bytes[] = {attrib.basic.colour, attrib.basic.style, attrib.basic.width, attrib.basic.pen,
                                   attrib.group, attrib.subGroup};
    for (std::size_t i = 0; i < sizeof bytes; ++i) values.attrib[i] = bytes[i];
    ZVCallbackLists::CallRefOverlay(RefOverlay::ChangeAttrib, GetDocument(), links().copious.elements(), values);
}

void ZVEntity::CallOverlay(int overlay, ZVRefOverlayValues& values, bool always) const {
    if (!always && links().copious.empty()) return;
    values.entity = values.entity ? values.entity : const_cast<ZVEntity*>(this);
    ZVCallbackLists::CallRefOverlay(static_cast<RefOverlay>(overlay), GetDocument(), links().copious.elements(), values);
}

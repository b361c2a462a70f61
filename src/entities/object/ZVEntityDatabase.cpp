// ZVEntity: what it asks of the part database: IDs, groups and copious data.
#include "base/ZVResultCode.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVCallbackLists.h"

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

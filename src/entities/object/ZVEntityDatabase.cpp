// ZVEntity: what it asks of the part database: IDs, groups and copious data.
#include "entities/object/ZVCopious.h"
#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVGroup.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVCallbackLists.h"

ZVDatabase* ZVEntity::Database() const {
    ZVPartDoc* doc = GetDocument();
    return doc ? doc->GetDatabase() : nullptr;
}

bool ZVEntity::OnAddToDocument(ZVPartDoc* doc) {
    ZVBase::OnAddToDocument(doc);
    if (ZVDatabase* db = doc ? doc->GetDatabase() : nullptr) db->add_entity(this);
    return true;
}

void ZVEntity::ReplaceID(std::uint32_t id) {
    if (id_ == 0) {
        SetID(id);
        return;
    }
    if (ZVDatabase* db = Database(); db && db->contains_entity(this)) return;
    if (id == id_) return;
    backup();
    id_ = id;
}

int ZVEntity::AddToGroup(unsigned char group, unsigned char sub) {
    RemoveFromGroup();
    if (group == 0 || group > 128 || sub == 0) return 29;
    ZVDatabase* db = Database();
    ZVGroup* g = db ? db->GetGroupByNumber(group) : nullptr;
    if (!g) return 29;
    backup();
    group_ = static_cast<std::uint16_t>(group * 256 + sub);
    g->add_entity(this);
    return 0;
}

int ZVEntity::RemoveFromGroup() {
    if (group_ == 0) return 0;
    const int number = group_ >> 8;
    backup();
    group_ = 0;
    ZVDatabase* db = Database();
    ZVGroup* g = db ? db->GetGroupByNumber(number) : nullptr;
    if (!g) return 29;
    g->remove_entity(this);
    return 0;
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

#include "entities/structure/ZVGroup.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntity.h"

#include <algorithm>
#include <bitset>

ZVGroup::ZVGroup() = default;
ZVGroup::ZVGroup(ZVBase* parent, const char* name, unsigned number)
    : zv_stored(parent), name_(name ? name : ""), number_(static_cast<unsigned char>(number)) {}
ZVGroup::ZVGroup(const ZVGroup& other)
    : zv_stored(other), name_(other.name_), number_(other.number_), members_(other.members_) {}

void ZVGroup::stream(g_stream& s) {
    ZVBase::stream(s);
    s << name_ << number_ << members_;
}

std::vector<ZVEntity*> ZVGroup::entity_list() const { return members_.elements(); }
std::size_t ZVGroup::entity_list_size() const { return members_.live_elements().size(); }
bool ZVGroup::contains_entity(const ZVEntity* e) const { return members_.contains(e); }
void ZVGroup::add_entity(ZVEntity* e) { members_.insert(e); }
void ZVGroup::add_entities(const std::vector<ZVEntity*>& entities) {
    (void)members_.insert_all(entities);
}
void ZVGroup::remove_entity(ZVEntity* e) { members_.erase(e); }
void ZVGroup::entity_list_clear() { members_.clear(); }

void ZVGroup::SetName(const char* name) {
    if (!name || !*name || name_ == name) return;
    backup();
    name_ = name;
}

void ZVGroup::SetID(unsigned char number) {
    if (number == number_) return;
    backup();
    number_ = number;
}

unsigned char ZVGroup::GetNewSubGroup() const {
    // One bit per sub-group in use; members carrying another group's code take none.
    std::bitset<256> used;
    for (const ZVEntity* e : members_.live_elements())
        if (const std::uint16_t code = e->GetGroup(); (code >> 8) == number_) used.set(code & 0xFF);
    for (unsigned sub = 1; sub < 256; ++sub)
        if (!used.test(sub)) return static_cast<unsigned char>(sub);
    return 0;
}

int ZVGroup::GetSubgroup(unsigned char sub, std::vector<ZVEntity*>& out) const {
    out.clear();
    for (ZVEntity* e : members_.live_elements())
        if ((e->GetGroup() & 0xFF) == sub) out.push_back(e);
    return 0;
}

int ZVGroup::RemoveAllFromGroup() {
    // The list is emptied first, so that each member's leaving finds nothing left to take out of
    // it (one at a time, each would be a search and a shift of the rest); a member carrying
    // another group's code leaves that group too, as it always did.
    const std::vector<ZVEntity*> members = members_.elements();
    members_.clear();
    for (ZVEntity* e : members) e->RemoveFromGroup();
    return 0;
}

int ZVGroup::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVBase::AddToTree(node, item);
    node->InsertItem("Group Name", item, name_.c_str());
    node->InsertItem("Group Number", item, static_cast<int>(number_));
    const std::vector<ZVEntity*> members = members_.elements();
    const int row = node->InsertItem("Entities", item, static_cast<int>(members.size()));
    for (const ZVEntity* e : members) node->AddNode(row, e);
    return 0;
}

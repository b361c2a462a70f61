#pragma once
// A named, numbered set of entities independent of levels. Members carry their membership in their
// own group code (group number in the high byte, sub-group in the low byte); the group keeps a
// weak list of them. Adding and removing here never touch the entity: the entity's group
// operations call these.
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVBase.h"

#include <string>
#include <vector>

class ZVGroup : public zv_stored<ZVGroup, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVGroup", "GRP", 1};

    ZVGroup();
    ZVGroup(ZVBase* parent, const char* name, unsigned number);  // the number is kept as one byte
    ZVGroup(const ZVGroup& other);

    void stream(g_stream& s) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    const char* GetName() const { return name_.c_str(); }
    void SetName(const char* name);  // an empty name is ignored
    unsigned char GetID() const { return number_; }
    void SetID(unsigned char number);

    std::vector<ZVEntity*> entity_list() const;
    std::size_t entity_list_size() const;
    bool contains_entity(const ZVEntity* e) const;
    virtual void add_entity(ZVEntity* e);
    // add_entity for many, in their order, with one backup of the group.
    void add_entities(const std::vector<ZVEntity*>& entities);
    virtual void remove_entity(ZVEntity* e);
    void entity_list_clear();

    unsigned char GetNewSubGroup() const;  // the lowest free sub-group, 0 when none is left
    int GetSubgroup(unsigned char sub, std::vector<ZVEntity*>& out) const;  // 0
    int RemoveAllFromGroup();  // 0

private:
    std::string name_;
    unsigned char number_ = 0;
    ZVAtomSet<ZVEntity> members_{kPtrStandard};
};

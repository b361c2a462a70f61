#pragma once
// An object that stands for an entity where a plain pointer cannot: an entity inside another part
// shown through a part reference (ZVIndirectEntRef), or an entity seen through an extra transform
// (ZVEntRefMatrix). Entity pointers own such references and resolve, compare and check entities
// through them, so selections and associative links hold entities of referenced parts like
// local ones. Results: 0 reached; 1 cannot be followed; 2 lost; 3 refused by the part reference.
#include "entities/object/ZVBase.h"

class ZVEntity;
class zv_entity_resolver;

class ZVEntRef : public zv_stored<ZVEntRef, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEntRef", "ER", 1};

    enum Result : int { Reached = 0, CannotFollow = 1, Lost = 2, Refused = 3 };

    ZVEntRef() = default;
    explicit ZVEntRef(ZVBase* parent) : zv_stored(parent) {}
    ZVEntRef(const ZVEntRef& other) = default;

    // What the entity pointers of the core ask of entities and references (installed by
    // ZVRegisterEntityTypes).
    static const zv_entity_resolver& Resolver();

    int AddToTree(ZVDoctorNode*, int) const override { return 0; }

    virtual int GetStatus() { return Lost; }
    virtual int GetEntity(const ZVEntity*& out);
    virtual int GetEntity(ZVEntity*& out);
    virtual bool operator==(const ZVEntRef& other) const { return this == &other; }
    virtual bool operator!=(const ZVEntRef& other) const { return !(*this == other); }
    // By store order (serial, then store number); 0 for the same object.
    virtual int compare(const ZVEntRef* other) const;
};

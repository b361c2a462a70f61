#pragma once
// Walks the live entities of a part in ascending ID order (ghosts and entities gone for good are
// passed over). Holds the database weakly: once it is gone the iterator is invalid.
#include "entities/object/zv_entity_hash_table.h"
#include "platform/objstore/g_ptr_base.h"

class ZVDatabase;
class ZVEntity;

class ZVDatabaseIterator {
public:
    explicit ZVDatabaseIterator(ZVDatabase* database = nullptr) { Restart(database); }
    void Restart(ZVDatabase* database);  // at the lowest live ID; invalid for null
    bool valid() const;
    long first() const;  // 0 at the end
    ZVEntity* second() const;  // null at the end
    void operator++();
    void operator++(int) { ++*this; }
    void operator--();
    void operator--(int) { --*this; }

private:
    void Skip(bool forward);
    g_ptr<ZVDatabase> database_{kPtrStandard};
    zv_entity_hash_table::iterator position_;
};

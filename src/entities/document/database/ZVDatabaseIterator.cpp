/*
 * Moves through the database's ID table and rests only on entries whose entity exists and is no
 * ghost, or at the end. Restart and both step operators place the table position first and then
 * let Skip carry on in the same direction.
 */
#include "entities/document/database/ZVDatabaseIterator.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"

void ZVDatabaseIterator::Restart(ZVDatabase* database) {
    database_.set_raw(database);
    position_ = database ? database->id_table().begin() : zv_entity_hash_table::iterator();
    Skip(true);
}

bool ZVDatabaseIterator::valid() const { return database_.get() != nullptr && !position_.at_end(); }

long ZVDatabaseIterator::first() const { return valid() ? static_cast<long>(position_.first()) : 0; }

ZVEntity* ZVDatabaseIterator::second() const { return valid() ? position_.second() : nullptr; }

void ZVDatabaseIterator::Skip(bool forward) {
    // The end test comes first, because second() may be read only while the position is on an
    // entry.
    while (!position_.at_end() && (!position_.second() || position_.second()->is_ghost())) {
        if (forward)
            ++position_;
        else
            --position_;
    }
}

void ZVDatabaseIterator::operator++() {
    ++position_;
    Skip(true);
}

void ZVDatabaseIterator::operator--() {
    --position_;
    Skip(false);
}

/*
 * Cross-casts an entity to its section-view interface, which needs ZVEntity complete.
 */
#include "entities/annotations/ZVSectionViewLink.h"

#include "entities/object/ZVEntity.h"

ZVSectionViewLink* ZVSectionViewLink::Of(ZVEntity* entity) {
    return dynamic_cast<ZVSectionViewLink*>(entity);
}

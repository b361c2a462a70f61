/*
 * Keeps a list of entities in the order they were added, searched from front to back with
 * SameEntity, so adding, looking up and removing agree on what a repeat is.
 */
#include "modeller/bodies/ZVModellerEntityList.h"

#include <algorithm>

#include "modeller/detail/ZVModellerShapeAccess.h"

bool ZVModellerEntityList::SameEntity(const ZVModellerShape& a, const ZVModellerShape& b) {
    const TopoDS_Shape& sa = ZVModellerShapeAccess::Shape(a);
    const TopoDS_Shape& sb = ZVModellerShapeAccess::Shape(b);
    if (sa.IsNull() || sb.IsNull()) return sa.IsNull() && sb.IsNull();
    // IsSame compares the underlying shape and its placement but not its orientation, so the same
    // face at another placement is a different entity.
    return sa.IsSame(sb);
}

bool ZVModellerEntityList::Add(const ZVModellerShape& entity) {
    if (entity.IsNull() || Contains(entity)) return false;
    entities_.push_back(entity);
    return true;
}

bool ZVModellerEntityList::Contains(const ZVModellerShape& entity) const {
    return std::any_of(entities_.begin(), entities_.end(),
                       [&](const ZVModellerShape& e) { return SameEntity(e, entity); });
}

bool ZVModellerEntityList::Remove(const ZVModellerShape& entity) {
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [&](const ZVModellerShape& e) { return SameEntity(e, entity); });
    if (it == entities_.end()) return false;
    // Erasing closes the gap, so the later entities keep their order but each moves down one
    // index.
    entities_.erase(it);
    return true;
}

/*
 * Holds the level conversions, which need the complete ZVLevel type.
 */
#include "entities/variables/ZVMLLevelVar.h"

#include "entities/structure/ZVLevel.h"

void ZVMLLevelVar::SetLevel(ZVLevel* level) { target_.set_raw(level); }

ZVLevel* ZVMLLevelVar::GetLevel() const { return static_cast<ZVLevel*>(target_.get()); }

#pragma once
// Counts of entities by mask type, for the entity-count dialogs of a level and of a part (the
// dialog itself belongs to the user interface). The scan follows what levels own; it does not go
// below solids, part references, centre lines or collections (drawing instances excepted), whose
// pieces are not entities of their own for the user.
#include <array>

class ZVLevel;
class ZVPartDoc;

using ZVEntityCounts = std::array<unsigned, 63>;  // indexed by ZVMaskTypes

struct ZVEntityCountPair {
    ZVEntityCounts first{};   // level form: the level's own entities; part form: the active level's
    ZVEntityCounts second{};  // everything below the level, or below the part's top-level levels
};

ZVEntityCountPair CountLevelEntities(const ZVLevel* level);
ZVEntityCountPair CountPartEntities(ZVPartDoc* doc);

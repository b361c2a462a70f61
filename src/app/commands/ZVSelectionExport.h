#pragma once
// Writes chosen entities, with the levels that hold them and all the parents of those levels, as
// ZVML statements into a macro file that rebuilds them when it runs. The statements are each
// level's and each entity's own export; this class chooses the order and the closing line. The
// interactive command (file dialog, selection) comes with the command framework and ends here.
#include "base/ZVResult.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVLevel;

class ZVSelectionExport {
public:
    // Writes `path` whole: every collected level once, then every entity in the order given (a
    // repeated entity once), then "NoteState". Nulls in the list are skipped, and so is an entity
    // whose owner (at any depth below the nearest collection) is in the list: the owner's
    // statement rebuilds it. Members of a collection are written on their own. An error, naming the
    // path and the reason, when the file cannot be created or written; a file already at `path`
    // is then left as it was.
    [[nodiscard]] static ZVStatus Write(const std::vector<ZVEntity*>& selection, const std::string& path);

    // The levels written before the entities: for each entity in order, its level and that
    // level's parents, each once. A parent always comes before its children, so that the level
    // statement that names a parent never runs before the parent exists.
    static std::vector<ZVLevel*> CollectLevels(const std::vector<ZVEntity*>& selection);
};

#include "app/commands/ZVSelectionExport.h"

#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVCollection.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVStdioFile.h"

#include <unordered_set>

std::vector<ZVLevel*> ZVSelectionExport::CollectLevels(const std::vector<ZVEntity*>& selection) {
    std::vector<ZVLevel*> ordered;
    std::unordered_set<const ZVLevel*> seen;
    std::vector<ZVLevel*> chain;
    for (const ZVEntity* entity : selection) {
        if (entity == nullptr) continue;
        // Walk up until a level already taken (its parents are then taken too), then put the new
        // ones in from the top down.
        chain.clear();
        for (ZVLevel* level = entity->GetLevel(); level != nullptr && !seen.count(level);
             level = level->GetParentLevel()) {
            chain.push_back(level);
            seen.insert(level);
        }
        ordered.insert(ordered.end(), chain.rbegin(), chain.rend());
    }
    return ordered;
}

ZVStatus ZVSelectionExport::Write(const std::vector<ZVEntity*>& selection, const std::string& path) {
    ZVStdioFile file;
    if (ZVStatus opened = file.Open(path); !opened) return opened;
    for (ZVLevel* level : CollectLevels(selection)) level->Export(&file, 0, 1);
    // An entity owned by another one that is written (a centre line's lines and point) is rebuilt
    // by its owner's statement: written again, it would come back twice. A collection's statement
    // writes no members, so its members are still written on their own.
    const std::unordered_set<const ZVEntity*> chosen(selection.begin(), selection.end());
    const auto ownerWritten = [&chosen](const ZVEntity* entity) {
        for (const ZVEntity* owner = entity->GetParentEntity(); owner; owner = owner->GetParentEntity()) {
            if (dynamic_cast<const ZVCollection*>(owner)) return false;
            if (chosen.count(owner)) return true;
        }
        return false;
    };
    std::unordered_set<const ZVEntity*> written;
    for (ZVEntity* entity : selection) {
        if (entity == nullptr || ownerWritten(entity) || !written.insert(entity).second) continue;
        entity->Export(&file, 0, 1);
    }
    // Every write's failure is kept by the file and comes back from Close, which leaves a file
    // already at `path` as it was.
    (void)file.WriteString("NoteState\n");
    return file.Close();
}

#include "modify/ZVLevelChanges.h"

#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartLevels.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/GAtom.h"

#include <algorithm>

namespace ZVLevelChanges {

std::string NumberText(const std::vector<ZVLevel*>& levels) {
    std::string text;
    for (const ZVLevel* l : levels) {
        if (!l) continue;
        if (!text.empty()) text += ", ";
        text += l->GetLevelNumberString();
    }
    return text;
}

std::vector<ZVLevel*> Levels(ZVPartDoc& doc, const std::string& text, bool create) {
    std::vector<ZVLevel*> levels;
    StringToLevelList(&doc, text, levels, false, create,
                      doc.InLayoutMode() ? doc.GetActiveLayout() : nullptr);
    return levels;
}

int SetActive(ZVPartDoc& doc, ZVLevel* level) {
    if (!level) return 29;
    return doc.SetActiveLevel(level, doc.InLayoutMode() ? doc.GetActiveLayout() : nullptr);
}

void SetRefDisplayed(const std::vector<ZVLevel*>& levels, bool on) {
    for (ZVLevel* l : levels) l->SetRefDisplayed(on);
}

void Hide(const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) l->SetDisplayed(false);
}

void Lock(const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) l->SetSelectable(false);
}

void MakeSelectable(const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) l->SetSelectable(true);
}

std::vector<ZVLevel*> AllLevels(ZVPartDoc& doc) {
    std::vector<ZVLevel*> top;
    if (doc.InLayoutMode() && doc.GetActiveLayout())
        top = doc.GetActiveLayout()->GetLevels();
    else if (ZVDatabase* db = doc.GetDatabase())
        top = db->level_list().elements();
    std::vector<ZVLevel*> all;
    for (ZVLevel* l : top) {
        all.push_back(l);
        for (ZVLevel* below : l->GetChildLevels()) all.push_back(below);
    }
    return all;
}

void DeleteLevels(ZVPartDoc& doc, std::vector<ZVLevel*> levels) {
    if (ZVDatabase* db = doc.GetDatabase()) db->OnDeleteAny(levels);
    // A level below another chosen one goes with its parent.
    for (ZVLevel* l : levels)
        if (!l->is_ghost()) g_forget(l);
}

void DeleteEntities(ZVPartDoc& doc, const std::vector<ZVLevel*>& levels) {
    for (ZVLevel* l : levels) {
        std::vector<ZVEntity*> doomed = l->entities();
        if (ZVDatabase* db = doc.GetDatabase()) db->OnDeleteAny(doomed);
        for (ZVEntity* e : doomed)
            if (!e->is_ghost()) g_forget(e);
    }
}

int MoveLevels(ZVLevel* destination, const std::vector<ZVLevel*>& levels) {
    if (!destination) return 29;
    return destination->AppendLevels(levels);
}

void MoveEntitiesFrom(ZVLevel* destination, const std::vector<ZVLevel*>& sources) {
    for (ZVLevel* source : sources)
        if (source != destination) destination->entity_list_append(source->entities());
}

void MoveEntities(ZVLevel* destination, const std::vector<ZVEntity*>& entities) {
    destination->entity_list_append(entities);
}

bool HoldsEntities(const std::vector<ZVLevel*>& levels) {
    return std::any_of(levels.begin(), levels.end(), [](const ZVLevel* l) { return !l->entities().empty(); });
}

}  // namespace ZVLevelChanges

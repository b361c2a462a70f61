// ZVInstLevelRows: the drawing-view level pane's rows and toggles.
#include "app/views/ZVInstLevelRows.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"

namespace ZVInstLevelRows {

namespace {
// Adds the level's row and then its children's, depth first, so each subtree follows its parent
// directly. `aboveShown` holds only while the view shows every level above: under a hidden level a
// child is greyed even when its own box is checked, and so is everything below that child.
void AddLevelRows(std::vector<Row>& rows, ZVDrawInst* inst, ZVLevel* level, int depth, bool aboveShown) {
    Row row;
    row.inst = inst;
    row.level = level;
    row.depth = depth;
    row.text = level->GetDescriptor();
    row.number = level->GetLevelNumberString();
    row.count = level->entities().size();
    row.checked = inst->IsLevelDisplayed(level);
    row.greyed = !aboveShown;
    rows.push_back(row);
    for (ZVLevel* child : level->level_list())
        if (child) AddLevelRows(rows, inst, child, depth + 1, aboveShown && row.checked);
}
}  // namespace

std::vector<Row> Rows(const ZVLayout* layout, const ZVPartDoc& doc) {
    std::vector<Row> rows;
    const ZVDatabase* db = doc.GetDatabase();
    if (!layout || !db) return rows;
    std::vector<ZVDrawInst*> views;
    layout->GetInstances(views, true);
    for (ZVDrawInst* inst : views) {
        // A ghost view is left out together with its level rows.
        if (!inst || inst->is_ghost()) continue;
        Row row;
        row.inst = inst;
        row.text = inst->GetName();
        row.active = layout->GetActiveInstance() == inst;
        rows.push_back(row);
        // Top levels have nothing above them, so they start at depth 1 and are not greyed.
        for (ZVLevel* level : db->level_list().elements())
            if (level) AddLevelRows(rows, inst, level, 1, true);
    }
    return rows;
}

bool Toggle(ZVPartDoc& doc, ZVDrawInst& inst, ZVLevel& level) {
    const bool changed = inst.IsLevelDisplayed(&level) ? inst.RemoveLevel(&level) : inst.AddLevel(&level);
    // Noted only after a real change, so a refused toggle leaves no empty undo step.
    if (changed) doc.NoteState(true);
    return changed;
}

}  // namespace ZVInstLevelRows

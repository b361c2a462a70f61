#pragma once
// What the drawing-view level pane of a layout shows, apart from its window: a row per drawing
// view of the layout (bold while it is the active one), and under each a row per level of the
// model, in the model's tree, with its number text, its entity count and a check box telling
// whether the view shows the level, greyed while some level above it is not shown by that view.
// A toggle of the box is one undo step of the part.
#include <cstddef>
#include <string>
#include <vector>

class ZVDrawInst;
class ZVLayout;
class ZVLevel;
class ZVPartDoc;

namespace ZVInstLevelRows {

struct Row {
    ZVDrawInst* inst = nullptr;
    ZVLevel* level = nullptr;  // null: the view's own row
    int depth = 0;             // 0 the view, 1 a top level, 2 its child ...
    std::string text;          // the view's name or the level's
    std::string number;        // the level's number text
    std::size_t count = 0;     // entities on the level
    bool active = false;       // the view's row: it is its layout's active view
    bool checked = false;      // a level row: the view shows the level
    bool greyed = false;       // a level row: a level above it is not shown by the view
};
// No rows for no layout or one without views.
std::vector<Row> Rows(const ZVLayout* layout, const ZVPartDoc& doc);

// Shows the level in the view when it does not, else stops showing it; one undo step of the part.
// False (nothing noted) for a level of a sheet or no view.
bool Toggle(ZVPartDoc& doc, ZVDrawInst& inst, ZVLevel& level);

}  // namespace ZVInstLevelRows

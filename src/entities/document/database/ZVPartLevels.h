#pragma once
// The levels of a part named by level text (ZVLevelList.h says how the text reads): found in the
// part's model or in one of its sheets, or made there on request. They live with the document
// because they look levels up in its database and make new ones in its store.
#include <string>
#include <vector>

class ZVLayout;
class ZVLevel;
class ZVPartDoc;

// The levels the text names, in text order; with `create` missing ones are made (text 221 as name).
// The second form looks in the document's active layout.
void StringToLevelList(ZVPartDoc* doc, const std::string& text, std::vector<ZVLevel*>& out, bool single,
                       bool create, ZVLayout* layout);
void StringToLevelList(ZVPartDoc* doc, const std::string& text, std::vector<ZVLevel*>& out, bool single,
                       bool create);
// A dotted number or else a level's name, in the active layout in layout mode; null when nothing
// matches and `create` is off.
ZVLevel* StringToLevel(ZVPartDoc* doc, const std::string& text, bool create);
// The level imported geometry goes to: "name [2.3]" names level 2.3, else level `number`, of the
// sheet `layout` (null: of the model); made there when missing, and named after `name` while it is
// still empty.
ZVLevel* GetImportLevel(ZVPartDoc* doc, const std::string& name, int number, ZVLayout* layout);

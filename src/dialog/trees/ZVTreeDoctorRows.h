#pragma once
// The database browser's rows in a tree view: the rows that the objects' AddToTree collect in a
// ZVDoctorNode (label, value, parent row) become nodes of a two-column view, under `under` (null:
// at the top), in the order they were collected; a row that stands for an object (AddNode) becomes
// a ZVDoctorTreeNode that opens into the object's rows. The browser pane builds on it.
#include <vector>

class QTreeWidgetItem;
class ZVDoctorNode;
class ZVTreeNode;
class ZVTreeView;

// The nodes made, one per row, in row order. A row whose parent is not an earlier row goes to
// `under`.
std::vector<ZVTreeNode*> ZVFillTreeFromDoctorRows(ZVTreeView& view, const ZVDoctorNode& rows,
                                                  QTreeWidgetItem* under = nullptr);

/*
 * Turns collected rows into tree nodes in a single pass, each row finding its parent by index
 * among the nodes already made.
 */
#include "dialog/trees/ZVTreeDoctorRows.h"

#include "dialog/dialogs/ZVDoctorView.h"
#include "dialog/trees/ZVTreeView.h"
#include "entities/object/ZVDoctorNode.h"

std::vector<ZVTreeNode*> ZVFillTreeFromDoctorRows(ZVTreeView& view, const ZVDoctorNode& rows,
                                                  QTreeWidgetItem* under) {
    std::vector<ZVTreeNode*> nodes;
    nodes.reserve(rows.Rows().size());
    for (const ZVDoctorNode::Row& row : rows.Rows()) {
        // For row 3 three nodes exist: parent 2 is found, while 3, 5 or -1 falls back to `under`.
        const bool parentMade = row.parent >= 0 && row.parent < static_cast<int>(nodes.size());
        QTreeWidgetItem* parent = parentMade ? nodes[row.parent]->GetSafeTreeItem() : under;
        // Owned by the view (through its item). A row that stands for an object opens into its rows.
        ZVTreeNode* node =
            row.node ? static_cast<ZVTreeNode*>(new ZVDoctorTreeNode(
                           &view, parent, nullptr, ZVDoctorNode::Resolve(row.store, row.serial)))
                     : new ZVTreeNode(&view, parent, nullptr, -1, QString::fromStdString(row.label));
        if (view.columnCount() > 1) node->SetItemText(1, QString::fromStdString(row.value));
        // Each row adds exactly one node, which keeps index i in `nodes` equal to row i; the
        // parent lookup depends on it.
        nodes.push_back(node);
    }
    return nodes;
}

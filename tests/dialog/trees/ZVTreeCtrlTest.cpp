// The dialogs' tree control sorts by a clicked column, ignoring case, keeping selection and caret.
#include "dialog/trees/ZVTreeCtrl.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clicks the header of a two-column tree with a simulated mouse and reads the rows back, one
// column at a time, to see the order they ended up in. A first click on a column sorts ascending
// and a second one reverses it. The selection and the current row are set once, before three
// sorts, and checked after the last.
QStringList Column(const QTreeWidget& tree, int column) {
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) out << tree.topLevelItem(i)->text(column);
    return out;
}

TEST(ZVTreeCtrl, HeaderClicksSortIgnoringCaseAndKeepTheSelection) {
    ZVTreeCtrl tree;
    tree.setColumnCount(2);
    auto* x = new ZVTreeCtrlItem(&tree, {"x", "cherry"});
    auto* y = new ZVTreeCtrlItem(&tree, {"y", "apple"});
    new ZVTreeCtrlItem(&tree, {"z", "Banana"});
    tree.resize(300, 200);
    tree.show();
    x->setSelected(true);
    y->setSelected(true);
    // NoUpdate moves the caret without touching the selection, so x and y both stay selected.
    tree.setCurrentItem(y, 0, QItemSelectionModel::NoUpdate);

    const auto click = [&tree](int logical) {
        QHeaderView* head = tree.header();
        const QPoint at(head->sectionViewportPosition(logical) + head->sectionSize(logical) / 2,
                        head->height() / 2);
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
    };
    click(1);
    EXPECT_EQ(Column(tree, 1), (QStringList{"apple", "Banana", "cherry"}));
    click(1);
    EXPECT_EQ(Column(tree, 1), (QStringList{"cherry", "Banana", "apple"}));
    EXPECT_FALSE(tree.SortAscending());
    // Column 1 was left descending; a different column starts ascending again.
    click(0);
    EXPECT_EQ(Column(tree, 0), (QStringList{"x", "y", "z"}));
    EXPECT_TRUE(tree.SortAscending());
    EXPECT_TRUE(x->isSelected() && y->isSelected());
    EXPECT_EQ(tree.selectedItems().size(), 2);
    EXPECT_EQ(tree.currentItem(), y);
}

}  // namespace

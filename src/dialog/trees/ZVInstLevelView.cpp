#include "dialog/trees/ZVInstLevelView.h"

#include "app/views/ZVInstLevelRows.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/structure/ZVLevel.h"

#include <QFont>
#include <QHeaderView>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRowIndex = Qt::UserRole;

}  // namespace

ZVInstLevelView::ZVInstLevelView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(3);
    setHeaderLabels({tr("View / Level"), tr("Number"), tr("Entities")});
    header()->setStretchLastSection(false);
    // The names keep their width in a narrow pane (it scrolls sideways instead).
    setColumnWidth(0, 160);
    setColumnWidth(1, 100);
    setColumnWidth(2, 50);
    connect(this, &QTreeWidget::itemChanged, this, &ZVInstLevelView::OnItemChanged);
}

void ZVInstLevelView::SetLayout(ZVPartDoc* doc, ZVLayout* layout) {
    doc_ = doc;
    layout_ = layout;
    Refill();
}

void ZVInstLevelView::Refill() {
    filling_ = true;
    std::vector<QString> open;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isExpanded()) open.push_back(topLevelItem(i)->text(0));
    clear();
    if (doc_) {
        const std::vector<ZVInstLevelRows::Row> rows = ZVInstLevelRows::Rows(layout_, *doc_);
        std::vector<QTreeWidgetItem*> parents;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const ZVInstLevelRows::Row& row = rows[k];
            auto* item = new QTreeWidgetItem;
            item->setText(0, QString::fromStdString(row.text));
            item->setData(0, kRowIndex, static_cast<int>(k));
            if (!row.level) {
                QFont font = item->font(0);
                font.setBold(row.active);
                item->setFont(0, font);
                addTopLevelItem(item);
                item->setExpanded(open.empty() ||
                                  std::find(open.begin(), open.end(), item->text(0)) != open.end());
                parents.assign(1, item);
                continue;
            }
            item->setText(1, QString::fromStdString(row.number));
            item->setText(2, QString::number(static_cast<qulonglong>(row.count)));
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
            if (!row.greyed) flags |= Qt::ItemIsEnabled;
            item->setFlags(flags);
            item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
            // Under the nearest row one step up.
            const std::size_t depth = static_cast<std::size_t>(row.depth);
            if (parents.size() > depth) parents.resize(depth);
            if (parents.empty()) {
                delete item;
                continue;
            }
            parents.back()->addChild(item);
            item->setExpanded(true);
            parents.push_back(item);
        }
    }
    filling_ = false;
}

void ZVInstLevelView::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (filling_ || column != 0 || !doc_ || !item->parent()) return;
    const std::vector<ZVInstLevelRows::Row> rows = ZVInstLevelRows::Rows(layout_, *doc_);
    const int k = item->data(0, kRowIndex).toInt();
    if (k < 0 || static_cast<std::size_t>(k) >= rows.size()) return;
    const ZVInstLevelRows::Row& row = rows[static_cast<std::size_t>(k)];
    if (!row.inst || !row.level) return;
    const bool wanted = item->checkState(0) == Qt::Checked;
    if (wanted != row.checked) (void)ZVInstLevelRows::Toggle(*doc_, *row.inst, *row.level);
    // Rows below may have turned grey or back: fill again once Qt is done with this item.
    InstancesChanged();
}

void ZVInstLevelView::InstancesChanged() {
    if (refillQueued_) return;
    refillQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refillQueued_ = false;
            Refill();
        },
        Qt::QueuedConnection);
}

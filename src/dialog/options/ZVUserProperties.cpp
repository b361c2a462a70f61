/*
 * Edits name and value pairs in a flat two-column tree that acts as a buffer over the model's
 * rows. The constructors differ in the caption and in the ZVUserPropertiesModel they build; the
 * rest is shared. ToControls fills the tree from the rows, AddRow, DeleteSelectedRows and in-place
 * editing change only the tree, and FromControls replaces the rows with what the tree then holds.
 */
#include "dialog/options/ZVUserProperties.h"

#include "services/ZVWinApp.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString Text(unsigned id) {
    return QString::fromStdString(ZVWinApp::LoadString(id));
}
}  // namespace

// Any mode other than File takes the part caption; the mode itself is passed on to the model.
ZVUserProperties::ZVUserProperties(ZVPartDoc& doc, ZVPropertyModels::Mode mode, QWidget* parent)
    : ZVModelPage(Text(mode == ZVPropertyModels::Mode::File ? kFileCaption : kPartCaption),
                  std::make_unique<ZVUserPropertiesModel>(doc, mode), parent) {}

ZVUserProperties::ZVUserProperties(ZVDesignFileDoc& file, QWidget* parent)
    : ZVModelPage(Text(kFileCaption), std::make_unique<ZVUserPropertiesModel>(file), parent) {}

ZVUserProperties::ZVUserProperties(ZVPartRef& ref, QWidget* parent)
    : ZVModelPage(Text(kPartCaption), std::make_unique<ZVUserPropertiesModel>(ref), parent) {}

ZVUserProperties::ZVUserProperties(ZVPartDoc& shown, ZVUserPropertiesModel::Placed& placed, QWidget* parent)
    : ZVModelPage(Text(kPartCaption), std::make_unique<ZVUserPropertiesModel>(shown, placed), parent) {}

void ZVUserProperties::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(2);
    list_->setHeaderLabels({Text(kNameHeading), Text(kValueHeading)});
    list_->setColumnWidth(0, 100);
    list_->setColumnWidth(1, 100);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    AddControl(kList, list_);
    AddControl(kAdd, add);
    AddControl(kDelete, remove);
    connect(add, &QPushButton::clicked, this, [this] { AddRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelectedRows(); });
    connect(list_, &QTreeWidget::itemChanged, this, [this] { SetModified(true); });
}

void ZVUserProperties::AddRow() {
    auto* item = new QTreeWidgetItem(list_);
    // A tree item is not editable by default, so without this flag the edit triggers set in
    // BuildControls would do nothing on the new row.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    list_->scrollToItem(item);
}

void ZVUserProperties::DeleteSelectedRows() {
    // selectedItems returns a list of its own, so the loop is not disturbed when a deleted item
    // takes itself out of the tree.
    for (QTreeWidgetItem* item : list_->selectedItems()) delete item;
}

void ZVUserProperties::ToControls() {
    list_->clear();
    for (const auto& [name, value] : Properties().rows) {
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(name), QString::fromStdString(value)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

bool ZVUserProperties::FromControls() {
    std::vector<ZVUserPropertiesModel::Row>& rows = Properties().rows;
    // The rows are rebuilt in list order. Nothing is filtered: an empty or repeated name is stored
    // as it stands, and the result is true in every case.
    rows.clear();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        rows.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    return true;
}

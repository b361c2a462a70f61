/*
 * Shows texts in a list widget and lets buttons add, delete, reorder and browse for them. The
 * widget's items are the only store: Entries reads them and SetEntries replaces them. AddItem
 * makes each item, which is what keeps them all editable in place. OnBrowse hands a copy of the
 * current text to the virtual Browse and writes it back only on success, so a derived class
 * changes the chooser without touching the list.
 */
#include "dialog/controls/ZVListBoxEditor.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

ZVListBoxEditor::ZVListBoxEditor(QWidget* parent) : QWidget(parent) {
    title_ = new QLabel(this);
    list_ = new QListWidget(this);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    // The object names let the buttons be found as children, since only the browse button is kept
    // in a field.
    const auto button = [this](const QString& text, const QString& tip, const char* name) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QToolButton* add = button(QStringLiteral("+"), QStringLiteral("New"), "new");
    QToolButton* remove = button(QStringLiteral("-"), QStringLiteral("Delete"), "delete");
    QToolButton* up = button(QStringLiteral("\u2191"), QStringLiteral("Move up"), "up");
    QToolButton* down = button(QStringLiteral("\u2193"), QStringLiteral("Move down"), "down");
    browse_ = button(QStringLiteral("..."), QStringLiteral("Browse"), "browse");
    connect(add, &QToolButton::clicked, this, [this] { OnNew(); });
    connect(remove, &QToolButton::clicked, this, [this] { OnDelete(); });
    connect(up, &QToolButton::clicked, this, [this] { OnMove(-1); });
    connect(down, &QToolButton::clicked, this, [this] { OnMove(1); });
    connect(browse_, &QToolButton::clicked, this, [this] { OnBrowse(); });

    auto* top = new QHBoxLayout;
    top->addWidget(title_, 1);
    for (QToolButton* b : {add, remove, up, down, browse_}) top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(list_);
}

void ZVListBoxEditor::SetTitle(const QString& title) {
    title_->setText(title);
}

QString ZVListBoxEditor::Title() const {
    return title_->text();
}

std::vector<std::string> ZVListBoxEditor::Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->count(); ++i) {
        const QString text = list_->item(i)->text();
        // Trimming serves the test alone: "  " is dropped, but " a " is returned with its spaces.
        // Skipped rows mean that an index in the result can differ from the row in the list.
        if (!text.trimmed().isEmpty()) out.push_back(text.toStdString());
    }
    return out;
}

void ZVListBoxEditor::SetEntries(const std::vector<std::string>& entries) {
    list_->clear();
    for (const std::string& entry : entries) (void)AddItem(QString::fromStdString(entry));
}

QListWidgetItem* ZVListBoxEditor::AddItem(const QString& text) {
    // Passing the list as parent appends the item and makes the list its owner. Items are not
    // editable by default, so the flag is added.
    auto* item = new QListWidgetItem(text, list_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void ZVListBoxEditor::OnNew() {
    QListWidgetItem* item = AddItem(QString());
    // The new item becomes current first, so that Browse or Delete acts on it. If it is left blank
    // it stays in the list, but Entries skips it.
    list_->setCurrentItem(item);
    list_->editItem(item);
}

void ZVListBoxEditor::OnDelete() {
    // Deleting an item also takes it out of the list. Without a current item this deletes null,
    // which does nothing.
    delete list_->currentItem();
}

void ZVListBoxEditor::OnMove(int by) {
    const int row = list_->currentRow();
    const int to = row + by;
    // The row needs its own test: with no current item it is -1, and moving by 1 would give the
    // valid-looking target 0.
    if (row < 0 || to < 0 || to >= list_->count()) return;
    // takeItem hands the item to us and insertItem gives it back to the list. With rows A, B, C,
    // moving B by 1 leaves A, C, and inserting at 2 gives A, C, B. The current item is set again
    // because taking it out moved the mark to another row.
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(to, item);
    list_->setCurrentItem(item);
}

void ZVListBoxEditor::OnBrowse() {
    QListWidgetItem* item = list_->currentItem();
    QString text = item ? item->text() : QString();
    if (!Browse(text)) return;
    // The item is made only after a successful Browse, so cancelling leaves no blank row behind.
    if (!item) item = AddItem(QString());
    item->setText(text);
    list_->setCurrentItem(item);
    list_->scrollToItem(item);
    list_->setFocus();
}

bool ZVListBoxEditor::Browse(QString& text) {
    QFileDialog dialog(this, Title());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A relative entry names a folder below the start folder, never below the working directory.
    const QString folder = QString::fromStdString(startFolder_);
    QString start = text;
    // With the start folder "/data/parts", the entry "bolts" opens "/data/parts/bolts". If that is
    // not an existing folder, the next step goes back to "/data/parts".
    if (!start.isEmpty() && QFileInfo(start).isRelative() && !folder.isEmpty())
        start = QDir(folder).absoluteFilePath(start);
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = folder;
    if (!start.isEmpty()) dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    text = dialog.selectedFiles().front();
    return true;
}

/*
 * Pairs a line edit with a browse button for editing a folder in place. An event filter on the
 * line edit turns the ending keys into Finished, and the button runs Browse, which writes the
 * chosen folder into the edit. Nothing here closes the widget or stores the text, so the owner
 * does both when Finished arrives.
 */
#include "dialog/controls/ZVListBrowseDirEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {
ZVListBrowseDirEdit::FolderChooser& Chooser() {
    // One chooser serves all editors, and it is made on first use.
    static ZVListBrowseDirEdit::FolderChooser chooser;
    return chooser;
}
}  // namespace

ZVListBrowseDirEdit::ZVListBrowseDirEdit(const QString& text, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(text, this)), browse_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    browse_->setText(QStringLiteral("..."));
    edit_->setFrame(true);
    edit_->selectAll();
    edit_->installEventFilter(this);
    // Focus given to this widget goes to the line edit, where the filter sees the keys.
    setFocusProxy(edit_);
    connect(browse_, &QToolButton::clicked, this, [this] { Browse(); });
}

QString ZVListBrowseDirEdit::Text() const {
    return edit_->text();
}

void ZVListBrowseDirEdit::SetText(const QString& text) {
    edit_->setText(text);
}

void ZVListBrowseDirEdit::SetFolderChooser(FolderChooser chooser) {
    Chooser() = std::move(chooser);
}

void ZVListBrowseDirEdit::Browse() {
    std::optional<QString> folder;
    if (Chooser()) {
        folder = Chooser()(edit_->text(), this);
    } else {
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), edit_->text());
        // The dialog returns an empty string on cancel; `folder` then stays unset and the typed
        // text is kept.
        if (!chosen.isEmpty()) folder = chosen;
    }
    if (folder) edit_->setText(*folder);
    edit_->setFocus();
}

bool ZVListBrowseDirEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            emit Finished(key != Qt::Key_Escape);
            // Returning true stops the key here, so it does not also trigger a surrounding
            // dialog's buttons.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

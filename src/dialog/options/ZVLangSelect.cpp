/*
 * Lets the user pick one name from a sorted list in a dialog that closes only by choosing. Choose
 * is the way in: it answers by itself where no window can be shown, otherwise runs the dialog and
 * returns what accept stored. Double click and Enter both end in accept; Escape, reject and
 * closing the window are swallowed.
 */
#include "dialog/options/ZVLangSelect.h"

#include "services/ZVWinApp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

ZVLangSelect::ZVLangSelect(const std::vector<std::string>& languages, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(ZVWinApp::GetProductName()));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kList));
    list_->setSortingEnabled(true);
    for (const std::string& name : languages) list_->addItem(QString::fromStdString(name));
    list_->sortItems();
    // Set after sorting, so the preselected row is the first name in sorted order, not the
    // caller's first.
    if (list_->count() > 0) list_->setCurrentRow(0);
    layout->addWidget(list_);
    resize(220, 240);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void ZVLangSelect::accept() {
    const QListWidgetItem* item = list_->currentItem();
    // The current item can be unselected; the dialog then still closes, with an empty result.
    selected = item && item->isSelected() ? item->text().toStdString() : std::string();
    QDialog::accept();
}

// Escape must stop here, as QDialog would turn it into reject.
void ZVLangSelect::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // there is no way out but choosing
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ZVLangSelect::closeEvent(QCloseEvent* event) {
    // The result is Accepted only once accept has run.
    if (result() == QDialog::Accepted) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

std::string ZVLangSelect::Choose(const std::vector<std::string>& languages) {
    const QString platform = QGuiApplication::platformName();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        if (std::find(languages.begin(), languages.end(), "English") != languages.end()) return "English";
        // The first in the caller's order: {"German", "French"} gives "German".
        return languages.empty() ? std::string() : languages.front();
    }
    ZVLangSelect dialog(languages);
    dialog.exec();
    return dialog.selected;
}

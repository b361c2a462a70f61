/*
 * Gathers the module lines once, in the constructor, and keeps them both as list items and as one
 * text, so that copying needs no second look at the modules.
 */
#include "ui/CMoreAboutDlg.h"

#include "dialog/framework/ZVInterfaceFonts.h"
#include "ui/bars/ZVModuleList.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CMoreAboutDlg::CMoreAboutDlg(const QString& caption, const QString& heading, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    // Override cursors stack, so this one needs its restore at the end of the constructor; a
    // return added in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(heading, this));
    list_ = new QListWidget(this);
    list_->setObjectName("modules1000");
    list_->setFont(ZVInterfaceFonts::fontMonospaced());
    const std::vector<std::string> lines = ZVModuleList::Lines();
    for (const std::string& line : lines) list_->addItem(QString::fromStdString(line));
    text_ = ZVModuleList::Text(heading.toStdString(), lines);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The action role keeps this button from sending accepted, so copying leaves the dialog open.
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName("copy1004");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
    resize(760, 420);
    QApplication::restoreOverrideCursor();
}

// With an empty text the clipboard keeps what it holds.
void CMoreAboutDlg::OnCopy() {
    // Plain text with the line feeds of this system.
    if (!text_.empty()) QApplication::clipboard()->setText(QString::fromStdString(text_));
}

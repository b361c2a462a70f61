/*
 * Offers a list of texts under an edit field and returns the text in the field. The list only
 * fills the field, so a typed text need not match an entry. Both constructors build the same
 * controls and differ just in where the caption comes from.
 */
#include "dialog/dialogs/ZVComboDlg.h"

#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
ZVComboDlg::HelpFunction& HelpHook() {
    // A function-local static is made on first use, so installing a help function does not depend
    // on the order in which other statics are initialised.
    static ZVComboDlg::HelpFunction help;
    return help;
}
}  // namespace

void ZVComboDlg::SetHelpFunction(HelpFunction help) {
    HelpHook() = std::move(help);
}

ZVComboDlg::ZVComboDlg(const std::string& caption, const std::vector<std::string>& choices, unsigned helpId,
                       QWidget* parent)
    : QDialog(parent), helpId_(helpId) {
    Build(caption, choices);
}

ZVComboDlg::ZVComboDlg(unsigned captionId, const std::vector<std::string>& choices, unsigned helpId,
                       QWidget* parent)
    : QDialog(parent), helpId_(helpId) {
    Build(ZVWinApp::LoadString(captionId), choices);
}

void ZVComboDlg::Build(const std::string& caption, const std::vector<std::string>& choices) {
    setWindowTitle(QString::fromStdString(caption));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("edit%1").arg(kComboId));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("list%1").arg(kComboId));
    for (const std::string& choice : choices) list_->addItem(QString::fromStdString(choice));
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The current item is null when the list has none; the field then keeps its text.
        if (item) field_->setText(item->text());
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // Double-clicking the entry that is already current does not signal a change, so the field
        // is filled again here in case the user had typed over it.
        if (item) field_->setText(item->text());
        accept();
    });
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { OnHelp(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void ZVComboDlg::OnHelp() {
    // Help id 5, for example, opens topic 65541.
    if (HelpHook()) HelpHook()(helpId_ + kHelpOffset);
}

void ZVComboDlg::accept() {
    // Set only on this path, so after Cancel chosenText still holds its earlier content.
    chosenText = field_->text().toStdString();
    QDialog::accept();
}

int ZVComboDlg::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

#include "dialog/dialogs/ZVListDlg.h"

#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

ZVListDlg::ZVListDlg(const std::string& caption, const std::vector<std::string>& choices, unsigned helpId,
                     QWidget* parent)
    : QDialog(parent), helpId_(helpId) {
    Build(caption, choices);
}

ZVListDlg::ZVListDlg(unsigned captionId, const std::vector<std::string>& choices, unsigned helpId,
                     QWidget* parent)
    : QDialog(parent), helpId_(helpId) {
    Build(ZVWinApp::LoadString(captionId), choices);
}

void ZVListDlg::Build(const std::string& caption, const std::vector<std::string>& choices) {
    setWindowTitle(QString::fromStdString(caption));
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    for (const std::string& choice : choices) list_->addItem(QString::fromStdString(choice));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The entry double-clicked is the choice, whichever entry was current before.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item) list_->setCurrentItem(item);
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

int ZVListDlg::DoModal() {
    if (chosenIndex >= 0 && chosenIndex < list_->count()) list_->setCurrentRow(chosenIndex);
    if (exec() != QDialog::Accepted) return IDCANCEL;
    chosenIndex = list_->currentRow();
    chosenText = chosenIndex >= 0 ? list_->item(chosenIndex)->text().toStdString() : std::string();
    return IDOK;
}

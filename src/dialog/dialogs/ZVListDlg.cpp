/*
 * Lets the user, or a running input script, choose one text from a list. Both constructors go
 * through Build, which fills the list box, and DoModal then gets the answer either from the script
 * player or from the dialog itself. Either way the result ends up in chosenIndex and chosenText,
 * which change only when DoModal returns IDOK.
 */
#include "dialog/dialogs/ZVListDlg.h"

#include "app/commands/ZVInputScript.h"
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
    // While an input script stands in for the user its choose step picks the entry; the list is
    // never shown, so nothing waits for a click nobody will make.
    if (ZVInputScriptPlayer* player = ZVInputScriptPlayer::Current()) {
        // Collected in row order, so the index the player returns is also the row in the list.
        std::vector<std::string> texts;
        texts.reserve(std::size_t(list_->count()));
        for (int i = 0; i < list_->count(); ++i) texts.push_back(list_->item(i)->text().toStdString());
        const std::optional<std::size_t> chosen = player->ChooseFromList(windowTitle().toStdString(), texts);
        // The script made no choice: this counts as Cancel, and the caller's preset index stays.
        if (!chosen) return IDCANCEL;
        chosenIndex = int(*chosen);
        chosenText = texts[*chosen];
        return IDOK;
    }
    // An index outside the list, such as the default -1, preselects nothing.
    if (chosenIndex >= 0 && chosenIndex < list_->count()) list_->setCurrentRow(chosenIndex);
    if (exec() != QDialog::Accepted) return IDCANCEL;
    chosenIndex = list_->currentRow();
    // OK is possible without a current row, for instance on an empty list. The row is then -1,
    // there is no item to read, and the text becomes empty.
    chosenText = chosenIndex >= 0 ? list_->item(chosenIndex)->text().toStdString() : std::string();
    return IDOK;
}

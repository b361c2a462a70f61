/*
 * Lists labelled folders in a two-column tree and lets the folders be edited under the model's
 * control. Tree items and model rows are matched by position, so the tree must keep the order in
 * which ToControls adds them. An edit passes through the validator to the model, whose rows are
 * then shown again.
 */
#include "dialog/options/ZVPathsPage.h"

#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/trees/ZVPathsTree.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

ZVPathsPage::ZVPathsPage()
    : ZVModelPage(QString::fromLatin1(ZVPathsModel::kCaption), std::make_unique<ZVPathsModel>()) {}

int ZVPathsPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kPathsTab, [](QString& title) {
        auto* page = new ZVPathsPage;
        title = page->Caption();
        return page;
    });
}

void ZVPathsPage::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    tree_ = new ZVPathsTree(this);
    tree_->setObjectName(QString::number(kTree));
    tree_->setHeaderLabels({QString::fromStdString(ZVWinApp::LoadString(kLabelHeading)),
                            QString::fromStdString(ZVWinApp::LoadString(kFolderHeading))});
    // At least 400 pixels are divided, so a page only 300 wide gets columns of 160 and 240.
    const int wide = std::max(width(), 400);
    tree_->header()->resizeSection(0, wide * 4 / 10);
    tree_->header()->resizeSection(1, wide * 6 / 10);
    layout->addWidget(tree_);
    AddControl(kTree, tree_);
    // The return value tells the tree whether the model kept the folder; a refusal without a
    // reason shows no message.
    tree_->SetValidator([this](int row, const QString& text) {
        SetModified(true);
        Model().SetModified(true);
        const bool kept = Paths().EditFolder(static_cast<std::size_t>(row), text.toStdString());
        ShowFolders();
        if (!kept && !Paths().refusal.empty())
            (void)ZVWinApp::DoMessageBox(
                "The folder \"" + text.trimmed().toStdString() + "\" cannot be used: " + Paths().refusal + ".",
                ZVMB::OK | ZVMB::IconWarning);
        return kept;
    });
}

void ZVPathsPage::ShowFolders() {
    const std::vector<ZVPathsModel::Row>& rows = Paths().rows;
    // The row being edited is skipped, so its item text is not overwritten during the edit.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (QTreeWidgetItem* item = tree_->topLevelItem(static_cast<int>(i)))
            if (static_cast<int>(i) != tree_->EditedRow())
                item->setText(1, QString::fromStdString(rows[i].folder));
}

void ZVPathsPage::ToControls() {
    tree_->clear();
    for (const ZVPathsModel::Row& row : Paths().rows)
        tree_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.label), QString::fromStdString(row.folder)}));
}

bool ZVPathsPage::FromControls() {
    // The edit is ended before the items are read, so that no editor is still open while the texts
    // are copied to the rows.
    tree_->EndEdit(true);
    std::vector<ZVPathsModel::Row>& rows = Paths().rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (QTreeWidgetItem* item = tree_->topLevelItem(static_cast<int>(i)))
            rows[i].folder = item->text(1).toStdString();
    return true;
}

void ZVPathsPage::OnCancel() {
    // Ending the edit first keeps it from changing the rows after Cancel has run.
    tree_->EndEdit(true);
    Paths().Cancel();
}

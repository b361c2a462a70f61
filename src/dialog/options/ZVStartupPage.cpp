#include "dialog/options/ZVStartupPage.h"

#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
using S = ZVStartupPageOptions;
}  // namespace

ZVStartupPage::ZVStartupPage()
    : ZVModelPage(QStringLiteral("Startup"), std::make_unique<ZVStartupPageOptions>()) {}

int ZVStartupPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kStartupTab, [](QString& title) {
        auto* page = new ZVStartupPage;
        title = page->Caption();
        return page;
    });
}

void ZVStartupPage::BuildControls() {
    auto* form = new QFormLayout(this);
    language_ = new QComboBox(this);
    keymap_ = new QLineEdit(this);
    workspace_ = new QLineEdit(this);
    saveWorkspace_ = new QCheckBox(QStringLiteral("Save the workspace on exit"), this);
    autoload_ = new ZVListBoxFileEditor(this);
    autoload_->SetTitle(QStringLiteral("Extension modules loaded at start-up"));
    autoload_->filter = ZVWinApp::LoadString(131);
    autoload_->extension = "zvx";
    std::string extensions;
    if (ZVWinApp::GetPath("ZVX", extensions) == 0) autoload_->SetStartFolder(extensions);
    form->addRow(QStringLiteral("Language"), language_);
    form->addRow(QStringLiteral("Keyboard map"), keymap_);
    form->addRow(QStringLiteral("Workspace"), workspace_);
    form->addRow(saveWorkspace_);
    form->addRow(autoload_);
    const std::pair<int, QWidget*> controls[] = {{S::kLanguage, language_},
                                                 {S::kKeymap, keymap_},
                                                 {S::kWorkspace, workspace_},
                                                 {S::kSaveWorkspace, saveWorkspace_},
                                                 {S::kAutoload, autoload_}};
    for (const auto& [id, control] : controls) {
        control->setObjectName(QString::number(id));
        AddControl(id, control);
    }
}

void ZVStartupPage::ToControls() {
    language_->clear();
    for (const std::string& name : Options().languages) language_->addItem(QString::fromStdString(name));
    language_->setCurrentIndex(Options().language);
    keymap_->setText(QString::fromStdString(Options().keymap));
    workspace_->setText(QString::fromStdString(Options().workspace));
    saveWorkspace_->setChecked(Options().saveWorkspace);
    autoload_->SetEntries(Options().autoload);
}

bool ZVStartupPage::FromControls() {
    // A language no longer among the folders stays chosen until another is picked.
    if (language_->currentIndex() >= 0) Options().language = language_->currentIndex();
    Options().keymap = keymap_->text().toStdString();
    Options().workspace = workspace_->text().toStdString();
    Options().saveWorkspace = saveWorkspace_->isChecked();
    Options().autoload = autoload_->Entries();
    return true;
}

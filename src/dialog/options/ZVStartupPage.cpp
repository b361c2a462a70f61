/*
 * Carries the start-up settings between a ZVStartupPageOptions model and the page's controls.
 * ToControls and FromControls move all five values together, while the two keyboard map buttons
 * act at once: each asks for a file through ChooseKeymap, has the options load or save it, and
 * then refreshes the path field. The path shown after such an action comes from the options, not
 * from the file dialog.
 */
#include "dialog/options/ZVStartupPage.h"

#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/framework/ZVFileDialog.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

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
    // The start folder is set only when the path lookup returns 0; otherwise the editor keeps the
    // one it has.
    if (ZVWinApp::GetPath("ZVX", extensions) == 0) autoload_->SetStartFolder(extensions);
    form->addRow(QStringLiteral("Language"), language_);
    auto* load = new QPushButton(QStringLiteral("Load..."), this);
    auto* saveAs = new QPushButton(QStringLiteral("Save As..."), this);
    load->setObjectName(QString::number(kLoadKeymap));
    saveAs->setObjectName(QString::number(kSaveKeymapAs));
    connect(load, &QPushButton::clicked, this, [this] { (void)LoadKeymap(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { (void)SaveKeymapAs(); });
    auto* keymapRow = new QHBoxLayout;
    keymapRow->addWidget(keymap_, 1);
    keymapRow->addWidget(load);
    keymapRow->addWidget(saveAs);
    form->addRow(QStringLiteral("Keyboard map"), keymapRow);
    form->addRow(QStringLiteral("Workspace"), workspace_);
    form->addRow(saveWorkspace_);
    form->addRow(autoload_);
    const std::pair<int, QWidget*> controls[] = {{S::kLanguage, language_},
                                                 {S::kKeymap, keymap_},
                                                 {S::kWorkspace, workspace_},
                                                 {S::kSaveWorkspace, saveWorkspace_},
                                                 {S::kAutoload, autoload_}};
    // The value controls get their object names and registration together here. The two buttons
    // are left out because they hold no value; they were named above and call their handlers
    // directly.
    for (const auto& [id, control] : controls) {
        control->setObjectName(QString::number(id));
        AddControl(id, control);
    }
}

void ZVStartupPage::ToControls() {
    // Emptying the list first keeps a second call from adding every language twice. The stored
    // language is an index into the same list, so the names must be added in its order. An index
    // outside the list leaves nothing selected, which FromControls recognises by a negative index.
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
    // Nothing on this page is range-checked, so reading it cannot fail.
    return true;
}

std::string ZVStartupPage::ChooseKeymap(bool open) {
    OnControlCommand();  // takes the controls' values
    // The path field has just been taken into the options, so the dialog starts from what the user
    // typed even if it was never applied.
    ZVFileDialog dialog(open, "kbd", Options().keymap, ZVWinApp::LoadString(140), this);
    if (dialog.DoModal() != ZVFileDialog::IDOK) return {};
    return dialog.GetPathName();
}

// An empty path, which means a cancelled dialog, stops the test before the options are asked to
// load. The path field changes only after a successful load.
bool ZVStartupPage::LoadKeymap() {
    const std::string path = ChooseKeymap(true);
    if (path.empty() || !Options().LoadKeymap(path)) return false;
    keymap_->setText(QString::fromStdString(Options().keymap));
    return true;
}

// Works like LoadKeymap with the dialog in its saving form: the field takes the options' keymap
// path only once the file has been written.
bool ZVStartupPage::SaveKeymapAs() {
    const std::string path = ChooseKeymap(false);
    if (path.empty() || !Options().SaveKeymapAs(path)) return false;
    keymap_->setText(QString::fromStdString(Options().keymap));
    return true;
}

/*
 * Keeps the list of named print configurations in step with the stored ones. A click on a button
 * reaches Command with the button's id; Command asks for a name or file through the replaceable
 * functions s_askName, s_askFile and s_edit, then changes the list row and the store through
 * ZVPrintConfigList. A row's text may carry the default mark, so the selected name is taken with
 * the mark stripped, and a renamed row gets its mark back. OnApply writes the row texts once more
 * as the list of names.
 */
#include "dialog/printing/ZVPrintPage.h"

#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "display/ZVPrintConfig.h"
#include "display/ZVPrintConfigList.h"
#include "services/ZVWinApp.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// In the order of the Button enum: the constructor gives text i the id kNew + i, so "New..." is
// 2690 and "Import..." is 2697. A text moved here without its enum value would sit on the wrong
// command.
const char* const kButtonTexts[] = {"New...",    "Copy...",        "Delete",    "Edit...",
                                    "Rename...", "Set as Default", "Export...", "Import..."};

QString Text(unsigned id) {
    return QString::fromStdString(ZVWinApp::LoadString(id));
}

}  // namespace

// The prompt serves as both window title and label. Cancel gives nothing, while OK on an empty
// line gives an empty string, which Command leaves to CheckName.
ZVPrintPage::AskName ZVPrintPage::s_askName = [](const QString& prompt, const QString& text) {
    bool ok = false;
    const QString name = QInputDialog::getText(nullptr, prompt, prompt, QLineEdit::Normal, text, &ok);
    return ok ? std::optional<std::string>(name.toStdString()) : std::nullopt;
};

ZVPrintPage::AskFile ZVPrintPage::s_askFile = [](bool save) -> std::optional<std::string> {
    // The resource text is split at '|'; its first and third parts become two filters, joined by
    // the ";;" Qt expects between filters.
    const QString filter = Text(154).section('|', 0, 0) + ";;" + Text(154).section('|', 2, 2);
    const QString last = QString::fromStdString(ZVWinApp::GetLastUsedPath("PrintConfig"));
    const QString path = save ? QFileDialog::getSaveFileName(nullptr, Text(10923), last, filter)
                              : QFileDialog::getOpenFileName(nullptr, Text(10924), last, filter);
    if (path.isEmpty()) return std::nullopt;
    // Only the folder is remembered, so the next export or import starts there.
    ZVWinApp::SetLastUsedPath("PrintConfig", QFileInfo(path).absolutePath().toStdString());
    std::string out = path.toStdString();
    // A saved name without a suffix gets one: "plot" becomes "plot.zpc", but "plot.a3" stays as
    // typed because "a3" counts as its suffix.
    if (save && QFileInfo(path).suffix().isEmpty()) out += ".zpc";
    return out;
};

// The fallback that shows no sheet: reads `source`, or `name` itself when `source` is empty, and
// stores the result under `name`. It refuses only an empty name.
std::function<bool(const std::string&, const std::string&)> ZVPrintPage::s_edit =
    [](const std::string& name, const std::string& source) {
        if (name.empty()) return false;
        ZVPrintConfig config;
        config.LoadFromRegistry(source.empty() ? name : source);
        config.SaveToRegistry(name);
        return true;
    };

ZVPrintPage::ZVPrintPage() : ZVPropertyPage(QStringLiteral("Print")) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(251), this), 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("1352"));
    grid->addWidget(list_, 1, 0, 8, 1);
    for (int i = 0; i < 8; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(kButtonTexts[i]), this);
        // CommandButton finds the button by this number, and UpdateButtons uses what it finds
        // without a null check, so all eight must exist before Fill runs.
        button->setObjectName(QString::number(kNew + i));
        grid->addWidget(button, 1 + i, 1);
        const auto id = static_cast<Button>(kNew + i);
        connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
    }
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    Fill();
}

int ZVPrintPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kPrintTab, [](QString& title) {
        auto* page = new ZVPrintPage;
        title = page->Caption();
        return page;
    });
}

QPushButton* ZVPrintPage::CommandButton(Button id) const {
    return findChild<QPushButton*>(QString::number(id));
}

// Rebuilds the rows from the store and selects the first. With no rows there is no current row,
// and UpdateButtons then disables the commands that need one.
void ZVPrintPage::Fill() {
    list_->clear();
    for (const std::string& entry : ZVPrintConfigList::Entries())
        list_->addItem(QString::fromStdString(entry));
    list_->setCurrentRow(0);
    UpdateButtons();
}

void ZVPrintPage::UpdateButtons() {
    const bool selected = list_->currentRow() >= 0;
    // Relies on the enum's order: kCopy to kExport are the commands that need a selection, and New
    // and Import lie outside that range.
    for (int id = kCopy; id <= kExport; ++id) CommandButton(static_cast<Button>(id))->setEnabled(selected);
}

// Gives the name without the default mark, or an empty string when no row is current; Command
// takes the empty string as no selection.
std::string ZVPrintPage::Selected() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? ZVPrintConfigList::NameOf(item->text().toStdString()) : std::string();
}

// Expects a configuration already stored under `name`; this only adds its row at the end, selects
// it and enters the name in the list of names.
void ZVPrintPage::AddName(const std::string& name) {
    list_->addItem(QString::fromStdString(name));
    list_->setCurrentRow(list_->count() - 1);
    ZVPrintConfigList::Add(name);
}

void ZVPrintPage::Command(Button id) {
    const std::string selected = Selected();
    if (id != kNew && id != kImport && selected.empty()) return;
    switch (id) {
        case kNew:
        case kCopy: {
            const std::optional<std::string> typed =
                s_askName(id == kNew ? Text(251) : CommandButton(kCopy)->text(),
                          id == kNew ? QString() : QString::fromStdString(selected));
            if (!typed) return;
            const std::optional<std::string> name = ZVPrintConfigList::CheckName(*typed);
            // The row is added only once s_edit reports the configuration stored, so a cancelled
            // edit leaves no trace in the list. New passes an empty source, Copy the selected
            // name.
            if (name && s_edit(*name, id == kNew ? std::string() : selected)) AddName(*name);
            break;
        }
        case kDelete: {
            if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, 10922, {selected}) != ZVID::Yes)
                return;
            const int row = list_->currentRow();
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete list_->takeItem(row);
            // The row that moved up is selected, or the new last one: deleting row 2 of 3 leaves 2
            // rows and selects min(2, 1) = 1. Deleting the only row gives -1, no selection.
            list_->setCurrentRow(std::min(row, list_->count() - 1));
            ZVPrintConfigList::Delete(selected);
            UpdateButtons();
            break;
        }
        case kEdit:
            (void)s_edit(selected, {});
            break;
        case kRename: {
            const std::optional<std::string> typed = s_askName(Text(251), QString::fromStdString(selected));
            if (!typed || *typed == selected) return;
            const std::optional<std::string> name = ZVPrintConfigList::CheckName(*typed, selected);
            // The checked name is compared as well as the typed one, so a name that comes back
            // equal to the old one renames nothing.
            if (!name || *name == selected) return;
            QListWidgetItem* item = list_->currentItem();
            // Read before the text is replaced, so the default keeps its mark: "Draft *" renamed
            // to "Final" shows "Final *".
            const bool marked = item->text().endsWith(QString::fromLatin1(ZVPrintConfigList::kMark));
            item->setText(QString::fromStdString(*name + (marked ? ZVPrintConfigList::kMark : "")));
            ZVPrintConfigList::Rename(selected, *name);
            break;
        }
        case kDefault: {
            // Every row loses its mark first, so exactly one row carries it afterwards. `selected`
            // has no mark either, so choosing the present default again does not double it.
            for (int i = 0; i < list_->count(); ++i)
                list_->item(i)->setText(
                    QString::fromStdString(ZVPrintConfigList::NameOf(list_->item(i)->text().toStdString())));
            list_->currentItem()->setText(QString::fromStdString(selected + ZVPrintConfigList::kMark));
            ZVPrintConfigList::SetDefault(selected);
            break;
        }
        case kExport:
            if (const std::optional<std::string> path = s_askFile(true))
                (void)ZVPrintConfigList::Export(selected, *path);
            break;
        case kImport: {
            const std::optional<std::string> path = s_askFile(false);
            if (!path) return;
            ZVPrintConfig config;
            // The file is read before a name is asked for, so one that does not load ends the
            // import without a prompt.
            if (!config.LoadFromFile(*path)) return;
            QString title = QFileInfo(QString::fromStdString(*path)).completeBaseName();
            // Asks until CheckName accepts a name or the user cancels; nothing is stored before
            // that. A refused name is offered again as the starting text.
            while (true) {
                const std::optional<std::string> typed = s_askName(CommandButton(kImport)->text(), title);
                if (!typed) return;
                if (const std::optional<std::string> name = ZVPrintConfigList::CheckName(*typed)) {
                    config.SaveToRegistry(*name);
                    AddName(*name);
                    UpdateButtons();
                    return;
                }
                title = QString::fromStdString(*typed);
            }
        }
    }
}

bool ZVPrintPage::OnApply() {
    std::vector<std::string> entries;
    for (int i = 0; i < list_->count(); ++i) entries.push_back(list_->item(i)->text().toStdString());
    // The stand-in name of an empty list is no configuration.
    if (ZVPrintConfig::Names().empty() && entries.size() == 1 && entries[0] == ZVWinApp::LoadString(252))
        return true;
    // The texts go over with the default mark still on them.
    ZVPrintConfigList::SaveNames(entries);
    return true;
}

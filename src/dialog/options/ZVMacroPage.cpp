/*
 * Builds a page that edits three lists of macro files and passes them between a ZVMacroOptions
 * model and its controls. Register hands the options sheet a factory, and the page and its model
 * are created when that factory is called. BuildControls must run before ToControls and
 * FromControls, because both look each list up by id and use the result unchecked.
 */
#include "dialog/options/ZVMacroPage.h"

#include "dialog/controls/ZVListBoxFileEditor.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "services/ZVWinApp.h"

#include <QVBoxLayout>

namespace {
constexpr const char* kFilter = "Macro files (*.zml)|*.zml|All files (*.*)|*.*||";
}  // namespace

ZVMacroPage::ZVMacroPage(ZVMacroMenus* menus)
    : ZVModelPage(QStringLiteral("Macros"), std::make_unique<ZVMacroOptions>(menus)) {}

int ZVMacroPage::Register(std::function<ZVMacroMenus*()> menus) {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kMacroTab,
                                             [menus = std::move(menus)](QString& title) {
                                                 // An empty std::function would throw when called, so
                                                 // it is tested first and the page then gets null
                                                 // menus.
                                                 auto* page = new ZVMacroPage(menus ? menus() : nullptr);
                                                 title = page->Caption();
                                                 return page;
                                             });
}

// Null when the id is not registered or belongs to another kind of control.
ZVListBoxFileEditor* ZVMacroPage::List(int id) const {
    return dynamic_cast<ZVListBoxFileEditor*>(Control(id));
}

void ZVMacroPage::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    std::string macros;
    (void)ZVWinApp::GetPath("Macro", macros);
    // The ids registered here are the keys List() searches with, so a list left out of this table
    // would make ToControls dereference null.
    for (const auto& [id, title] : {std::pair{ZVMacroOptions::kStartupList, "Start-up macros"},
                                    std::pair{ZVMacroOptions::kRootList, "Macro commands"},
                                    std::pair{ZVMacroOptions::kImmediateList, "Immediate macro commands"}}) {
        auto* list = new ZVListBoxFileEditor(this);
        list->setObjectName(QString::number(id));
        list->SetTitle(QString::fromLatin1(title));
        list->dialogTitle = title;
        list->filter = kFilter;
        list->extension = "zml";
        list->SetStartFolder(macros);
        layout->addWidget(list);
        AddControl(id, list);
    }
}

void ZVMacroPage::ToControls() {
    List(ZVMacroOptions::kStartupList)->SetEntries(Options().startup);
    List(ZVMacroOptions::kRootList)->SetEntries(Options().root);
    List(ZVMacroOptions::kImmediateList)->SetEntries(Options().immediate);
}

bool ZVMacroPage::FromControls() {
    Options().startup = List(ZVMacroOptions::kStartupList)->Entries();
    Options().root = List(ZVMacroOptions::kRootList)->Entries();
    Options().immediate = List(ZVMacroOptions::kImmediateList)->Entries();
    return true;
}

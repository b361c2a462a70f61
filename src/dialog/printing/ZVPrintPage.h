#pragma once
// The Print page of Tools-Options: the named print configurations, the default marked " *", and
// the commands New, Copy, Delete, Edit, Rename, Set as default, Export and Import. Every command
// writes the settings at once (ZVPrintConfigList); the sheet's Cancel does not undo them.
#include "dialog/framework/ZVPropertyPage.h"

#include <functional>
#include <optional>
#include <string>

class QListWidget;
class QPushButton;

class ZVPrintPage : public ZVPropertyPage {
public:
    enum Button { kNew = 2690, kCopy, kDelete, kEdit, kRename, kDefault, kExport, kImport };

    ZVPrintPage();

    // Makes the page for the options sheet (its print tab); the number to remove it with.
    static int Register();

    // How the page asks for a name (prompt, starting text) and for a file (save or open); nothing
    // when the user cancels. Tests give their own answers.
    using AskName = std::function<std::optional<std::string>(const QString& prompt, const QString& text)>;
    using AskFile = std::function<std::optional<std::string>(bool save)>;
    static AskName s_askName;
    static AskFile s_askFile;
    // How one configuration is edited: `name` from `source` (empty: itself); true when it was
    // stored. Without the editing sheet it is stored as it stands.
    static std::function<bool(const std::string& name, const std::string& source)> s_edit;

    QListWidget* List() const { return list_; }
    QPushButton* CommandButton(Button id) const;
    void Command(Button id);
    bool OnApply() override;

private:
    void Fill();
    void UpdateButtons();
    std::string Selected() const;
    void AddName(const std::string& name);

    QListWidget* list_ = nullptr;
};

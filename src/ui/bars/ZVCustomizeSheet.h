#pragma once
// The Tools-Customize sheet: the toolbar list (show, hide, rename, large buttons) and the command page,
// whose groups of commands are dragged onto the toolbars and whose selected command gets its keys and
// mouse buttons (OK applies them). While it is up the toolbar manager is in
// customize mode: toolbar buttons are dragged instead of pressed.
#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class ZVCustomizeDlg;
class ZVMainFrame;

class ZVCustomizeSheet : public QDialog {
public:
    explicit ZVCustomizeSheet(ZVMainFrame& frame, QWidget* parent = nullptr);
    ~ZVCustomizeSheet() override;

    // The command page's groups in the order they are offered: a title and its ids.
    struct Group {
        std::string title;
        std::vector<unsigned> ids;
    };
    static std::vector<Group> CommandGroups(ZVMainFrame& frame);

    QListWidget* ToolbarList() const { return toolbars_; }
    QLineEdit* NameField() const { return name_; }
    QCheckBox* LargeButtons() const { return large_; }
    QListWidget* GroupList() const { return groupList_; }
    QListWidget* CommandList() const { return commands_; }
    // The command's keys and mouse buttons, applied when the sheet is closed with OK.
    ZVCustomizeDlg* Keys() const { return keys_; }
    // Lists the toolbars again, keeping the selected row.
    void FillToolbarList();

private:
    void ShowGroup(int row);
    void Rename();

    ZVMainFrame& frame_;
    std::vector<Group> groups_;
    QTabWidget* pages_ = nullptr;
    QListWidget* toolbars_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* large_ = nullptr;
    QListWidget* groupList_ = nullptr;
    QListWidget* commands_ = nullptr;
    ZVCustomizeDlg* keys_ = nullptr;
};

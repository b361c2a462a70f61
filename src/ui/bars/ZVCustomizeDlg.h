#pragma once
// The keys and mouse buttons of the customize sheet's command page, for one command at a time: the
// command's keyboard shortcuts and mouse buttons, a hot-key field and a mouse-button choice (with
// Shift and Ctrl) showing what that key or button does now, assign, remove and clear. It edits
// copies of the frame's keyboard map and mouse map; Apply writes the keymap file, rebuilds the
// frame's accelerators and stores the mouse map.
#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVShortcutTable.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class ZVMainFrame;

class ZVCustomizeDlg : public QWidget {
public:
    explicit ZVCustomizeDlg(ZVMainFrame& frame, QWidget* parent = nullptr);

    // The command whose keys and buttons the page shows (0: none, nothing can be assigned).
    void SetCurrentCommand(unsigned id);
    unsigned CurrentCommand() const { return command_; }

    // Assign (43063): the hot key, or the chosen mouse key, now runs the current command.
    void OnAssign();
    // Remove (43064): the selected assignment goes.
    void OnRemove();
    // Clear (1526): empties the hot-key field.
    void OnClear();
    // When something was changed: the keymap file ("Startup"\"Keymap") is written, the frame's
    // accelerators follow the table and "Misc"\"MouseMap" holds the mouse map.
    void Apply();

    bool Modified() const { return modified_; }
    const ZVShortcutTable& Table() const { return table_; }
    const ZVMainFrameCore::MouseMap& MouseMap() const { return mouse_; }
    // The text of a mouse key: "Ctrl+Shift+Middle Button".
    static QString MouseKeyText(unsigned key);

    QListWidget* Assignments() const { return assignments_; }
    QKeySequenceEdit* HotKey() const { return hotKey_; }
    // The mouse choice: -1 none (the keyboard), 0 middle, 1 right, 2 first extra, 3 second extra.
    QRadioButton* MouseChoice(int choice) const { return mouseChoice_.at(std::size_t(choice + 1)); }
    QCheckBox* ShiftCheck() const { return shift_; }
    QCheckBox* CtrlCheck() const { return ctrl_; }
    QLabel* CurrentLabel() const { return currentLabel_; }
    QLabel* CurrentText() const { return currentText_; }
    QPushButton* AssignButton() const { return assign_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* ClearButton() const { return clear_; }

private:
    int Choice() const;
    // The hot key as an accelerator entry's flags and key; false when the field holds none.
    bool HotKeyNow(std::uint8_t& flags, std::uint16_t& key) const;
    void HotKeyChanged();
    void Refresh();

    ZVMainFrame& frame_;
    ZVShortcutTable table_;
    ZVMainFrameCore::MouseMap mouse_;
    unsigned command_ = 0;
    bool modified_ = false;

    QListWidget* assignments_ = nullptr;
    QPushButton* remove_ = nullptr;
    QKeySequenceEdit* hotKey_ = nullptr;
    std::array<QRadioButton*, 5> mouseChoice_{};
    QCheckBox* shift_ = nullptr;
    QCheckBox* ctrl_ = nullptr;
    QLabel* currentLabel_ = nullptr;
    QLabel* currentText_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* assign_ = nullptr;
};

#pragma once
// The program's own message box: every message the program shows comes up in one (through
// ZVWinApp::DoMessageBox), so they all look alike. Its text sits in a read-only text field sized to
// the text; besides the usual button sets it knows sets with "yes to all" and "no to all", and a
// caller may add buttons of its own with any answer and caption. A check box lets the user silence
// the question: the answer then carries ZVMB::DontAskAgain (bit 31). The box reopens where the user
// last moved it (settings "Dialog", "MessageBoxX" and "MessageBoxY", shared with ZVStringDlg).
//
// The answer is the id of the button that ended it. Enter presses the focused button, else the
// default one, else nothing; Escape and the window's close press the cancel button, else nothing;
// a box without a cancel button shows no close button. A box of the caller's own set (types 7-9)
// shown without any button gets an OK button, so that it can always be closed.
#include "services/ZVMessageBoxes.h"
#include "services/ZVTextArg.h"

#include <QDialog>
#include <QIcon>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class ZVMessageBox : public QDialog {
public:
    struct BTNDATA {
        int id = 0;
        std::string caption;
    };
    static constexpr unsigned kTemplateId = 30238;  // also the number of the check box's caption
    static constexpr int kCheckBoxId = 1693, kTextId = 2364, kIconId = 65535;

    // Sets the text and the application's name as caption, and applies the type: its buttons,
    // icon, default button and (bit 31) the check box.
    ZVMessageBox(const std::string& text, unsigned type, QWidget* parent = nullptr);

    // Appends a button; `isDefault` makes it the default, `isCancel` the cancel button. The caption
    // may be a number of the language texts.
    void AddButton(int id, bool isDefault, bool isCancel, const std::string& caption);
    void AddButton(int id, bool isDefault, bool isCancel, unsigned captionId);
    // Empties the buttons; no default and no cancel button remain.
    void RemoveAllButtons();
    // Sets the text from one with placeholders %1..%9 filled with the values (never a printf
    // format); a number of the language texts stands for its text. Returns true.
    bool FormatText(const std::string& text, std::initializer_list<ZVTextArg> values);
    bool FormatText(unsigned textId, std::initializer_list<ZVTextArg> values);
    void SetText(const std::string& text) { text_ = text; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    // Shows `icon` in place of the type's (a null icon: none). Like the buttons, it counts only
    // before the box first shows.
    void SetIcon(const QIcon& icon);

    // Sounds the box's beep and runs it; the id of the pressed button, with ZVMB::DontAskAgain set
    // when the check box was shown and ticked.
    int DoModal();

    // What the box holds (the controls exist once it has been shown).
    const std::vector<BTNDATA>& Buttons() const { return buttons_; }
    int DefaultId() const { return defaultId_; }
    int CancelId() const { return cancelId_; }
    int BeepType() const { return beepType_; }
    const std::string& Text() const { return text_; }
    QPushButton* Button(int id) const;
    QCheckBox* CheckBox() const { return checkBox_; }
    QTextEdit* TextControl() const { return textControl_; }
    QLabel* IconControl() const { return iconControl_; }

    void setVisible(bool visible) override;
    // OK and Cancel pressed from outside (the frame's mouse buttons, PressDialogButton): OK acts as
    // Enter while there is a default button, else not at all; Cancel presses the cancel button.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyType();
    void OnInitDialog();
    void RestorePosition();
    void OnCommand(int id);
    void OnEnter();
    void OnCancel();
    void EndWith(int result);

    unsigned type_;
    std::string text_;
    std::string caption_;
    std::vector<BTNDATA> buttons_;
    int defaultId_ = -1;
    int cancelId_ = -1;
    int beepType_ = -1;
    bool checkBoxShown_ = false;
    QIcon icon_;
    QSize iconSize_;
    bool prepared_ = false;
    QCheckBox* checkBox_ = nullptr;
    QTextEdit* textControl_ = nullptr;
    QLabel* iconControl_ = nullptr;
    std::map<int, QPushButton*> buttonControls_;
};

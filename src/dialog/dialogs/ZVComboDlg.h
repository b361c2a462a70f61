#pragma once
// A choice of one text out of a list the caller gives, in a combo box: the list stays open under
// the field, a click puts an entry into the field, the user may also type a text, and a double
// click chooses as OK does. After OK the chosen text is read (empty for an empty field). Help
// opens the topic help id + 0x10000 through the function the program installs.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

class ZVComboDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30041;
    static constexpr int kComboId = 1472;
    static constexpr int IDOK = 1, IDCANCEL = 2;
    static constexpr unsigned kHelpOffset = 0x10000;

    // `choices` are read when the dialog is made (not kept). The caption as text or a language text.
    ZVComboDlg(const std::string& caption, const std::vector<std::string>& choices, unsigned helpId,
               QWidget* parent = nullptr);
    ZVComboDlg(unsigned captionId, const std::vector<std::string>& choices, unsigned helpId,
               QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    QListWidget* List() const { return list_; }
    QLineEdit* Field() const { return field_; }
    unsigned HelpId() const { return helpId_; }
    void OnHelp();

    // The program's help (a topic number); none: Help does nothing.
    using HelpFunction = std::function<void(unsigned topic)>;
    static void SetHelpFunction(HelpFunction help);

    std::string chosenText;

    void accept() override;

private:
    void Build(const std::string& caption, const std::vector<std::string>& choices);

    QLineEdit* field_ = nullptr;
    QListWidget* list_ = nullptr;
    unsigned helpId_ = 0;
};

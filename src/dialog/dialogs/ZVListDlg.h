#pragma once
// A plain choice of one text out of a list the caller gives: a caption, a list box, OK and Cancel;
// a double click chooses as OK does. After OK the chosen text and its index are read (an empty
// list gives an empty text and index -1); the caller may set the index before it opens to
// preselect an entry.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

class ZVListDlg : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30008;
    static constexpr int kListId = 1354;
    static constexpr int IDOK = 1, IDCANCEL = 2;

    // `choices` are read when the dialog opens (not kept). The caption as text or a language text.
    ZVListDlg(const std::string& caption, const std::vector<std::string>& choices, unsigned helpId,
              QWidget* parent = nullptr);
    ZVListDlg(unsigned captionId, const std::vector<std::string>& choices, unsigned helpId,
              QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    QListWidget* List() const { return list_; }
    unsigned HelpId() const { return helpId_; }

    std::string chosenText;
    int chosenIndex = -1;

private:
    void Build(const std::string& caption, const std::vector<std::string>& choices);

    QListWidget* list_ = nullptr;
    unsigned helpId_ = 0;
};

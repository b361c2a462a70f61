#pragma once
// The paste-special dialog: what the clipboard offers, and whether to embed it or, for files, to
// link to them. Register makes the dialogs of this layer the part view's embedded-object chooser:
// the file dialog picks the file to embed, this dialog the paste type, and the data comes from the
// system clipboard.
#include <QDialog>

#include <optional>

class QLabel;
class QListWidget;
class QMimeData;
class QRadioButton;

class ZVPasteSpecialDlg : public QDialog {
public:
    static constexpr unsigned kTitle = 57639;
    explicit ZVPasteSpecialDlg(const QMimeData& data, QWidget* parent = nullptr);

    // The paste type of the choice (ZVOleChooser::PasteEmbed or PasteLink).
    int ChosenType() const;
    QRadioButton* PasteButton() const { return paste_; }
    QRadioButton* LinkButton() const { return link_; }
    QListWidget* Kinds() const { return kinds_; }
    QLabel* Result() const { return result_; }

    // Runs the dialog for the data: the type chosen, nothing when cancelled.
    static std::optional<int> Run(const QMimeData& data);
    static void Register();

private:
    void ShowResult();

    QListWidget* kinds_ = nullptr;
    QRadioButton* paste_ = nullptr;
    QRadioButton* link_ = nullptr;
    QLabel* result_ = nullptr;
};

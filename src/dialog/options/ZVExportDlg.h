#pragma once
// The options of exporting selected entities as a new part file, behind the file dialog's Options
// button: what becomes of the exported entities (kept, removed, or replaced by a reference to the
// new file) and whether that reference's path is relative. Stored under "Misc" on OK.
#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

class ZVExportDlg : public QDialog {
public:
    explicit ZVExportDlg(QWidget* parent = nullptr);

    QAbstractButton* EntitiesOption(int option) const;
    QCheckBox* RelativeCheck() const { return relative_; }
    int entities = 0;
    bool relative = true;

    void accept() override;

private:
    void Exchange(bool save);
    void Enable();

    QButtonGroup* options_ = nullptr;
    QCheckBox* relative_ = nullptr;
};

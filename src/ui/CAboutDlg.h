#pragma once
// The About box: the product name and version, and "More" for the module list.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // "ZOLVEN V2.1.00 (0007)"
    static QString VersionText();
    QLabel* Version() const { return version_; }
    void OnMore();

private:
    QLabel* version_ = nullptr;
};

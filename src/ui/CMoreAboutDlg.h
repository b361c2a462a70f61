#pragma once
// The module list of the About box: one line per module with its version and file, in the
// monospaced font, and "Copy" to put the whole list on the clipboard as plain text.
#include <QDialog>

#include <string>

class QListWidget;

class CMoreAboutDlg : public QDialog {
public:
    CMoreAboutDlg(const QString& caption, const QString& heading, QWidget* parent = nullptr);
    QListWidget* List() const { return list_; }
    // The heading and every line, each ending with a line feed.
    const std::string& Text() const { return text_; }
    void OnCopy();

private:
    QListWidget* list_ = nullptr;
    std::string text_;
};

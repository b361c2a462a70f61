#pragma once
// The choice of the user-interface language at start-up, when several language folders exist and
// the settings name none of them. It is shown before any language texts are loaded, so its texts
// are its own. It has no OK or Cancel button and cannot be cancelled: Escape and closing the
// window do nothing; a double click or Enter takes the selected name.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

class ZVLangSelect : public QDialog {
public:
    static constexpr int kList = 1016;

    explicit ZVLangSelect(const std::vector<std::string>& languages, QWidget* parent = nullptr);

    // The chosen folder name; empty when nothing was selected.
    std::string selected;
    QListWidget* List() const { return list_; }

    // The chooser start-up gives the named folders where a window can be shown: the dialog, run
    // modally; without a screen to show it on, "English" when offered, else the first name.
    static std::string Choose(const std::vector<std::string>& languages);

    void accept() override;
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidget* list_ = nullptr;
};

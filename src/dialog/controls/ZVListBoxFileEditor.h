#pragma once
// The list of single files of the multiple-file chooser: Browse opens the program's file dialog for
// several files at once and puts the chosen paths, each followed by ";", into the current entry.
// The file dialog starts in the start folder (when set) with the editor's file types, title and
// preview; the process's working directory is never changed for it.
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/controls/ZVListBoxEditor.h"

#include <string>

class ZVListBoxFileEditor : public ZVListBoxEditor {
public:
    explicit ZVListBoxFileEditor(QWidget* parent = nullptr);

    // The file dialog's title (empty: Qt's), its file types ("description|pattern|...||"), its
    // default extension (without the dot), and its preview and options functions.
    std::string dialogTitle;
    std::string filter;
    std::string extension;
    ZVFileDialog::PreviewFunction previewFunction;
    ZVFileDialog::OptionsFunction optionsFunction;

    // The name the file dialog starts with: the start folder and "*." and the extension when a start
    // folder is set, else the current entry (its first path).
    std::string StartPath(const QString& current) const;

protected:
    bool Browse(QString& text) override;
};

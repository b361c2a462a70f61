#include "dialog/controls/ZVListBoxFileEditor.h"

#include <QDir>
#include <QStringList>

ZVListBoxFileEditor::ZVListBoxFileEditor(QWidget* parent) : ZVListBoxEditor(parent) {}

std::string ZVListBoxFileEditor::StartPath(const QString& current) const {
    if (!StartFolder().empty())
        return QDir(QString::fromStdString(StartFolder()))
            .filePath(QString::fromStdString("*." + extension))
            .toStdString();
    // An entry that Browse filled holds a list: only its first path is a name to start from.
    return current.section(QLatin1Char(';'), 0, 0).toStdString();
}

// Qt's file dialog hands over any number of names, so there is no name buffer that could be too
// small and no second try with a larger one.
bool ZVListBoxFileEditor::Browse(QString& text) {
    ZVFileDialog dialog(true, extension, StartPath(text), filter, this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!dialogTitle.empty()) dialog.setWindowTitle(QString::fromStdString(dialogTitle));
    dialog.previewFunction = previewFunction;
    dialog.optionsFunction = optionsFunction;
    if (dialog.DoModal() != ZVFileDialog::IDOK) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    QString joined;
    for (const QString& path : chosen) joined += path + QLatin1Char(';');
    text = joined;
    return true;
}

#pragma once
// The options of a vector copy of a view (to the clipboard or a metafile): fitted or at a scale,
// turned over, with or without texts, in colour or black, clipped to the window. It edits the
// options it is given; the command remembers them.
#include "doccmd/ZVPictureCommands.h"

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class ZVPartDoc;

class VectorClipDlg : public QDialog {
public:
    using Options = ZVPictureCommands::VectorOptions;
    explicit VectorClipDlg(const Options& options, QWidget* parent = nullptr);

    const Options& Values() const { return options_; }
    QAbstractButton* ScaleOption(int option) const;
    QLineEdit* ScaleField() const { return scale_; }

    void accept() override;

    // The picture commands' options dialog.
    static bool Ask(ZVPartDoc& doc, Options& options);

private:
    bool Exchange(bool save);
    void OnScaleOption(int option);

    Options options_;
    QButtonGroup* scaleOption_ = nullptr;
    QButtonGroup* mirror_ = nullptr;
    QButtonGroup* colour_ = nullptr;
    QLineEdit* scale_ = nullptr;
    QCheckBox* text_ = nullptr;
    QCheckBox* clip_ = nullptr;
};

/*
 * Shows a font list over OK and Cancel, and holds the answer in font_, which starts as the given
 * font and changes only in accept().
 */
#include "dialog/detailing/common/ZVSetFontDlg.h"

#include "dialog/controls/ZVAttrPickers.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

ZVSetFontDlg::ZVSetFontDlg(const QString& font, const QString& title, QWidget* parent)
    : QDialog(parent), font_(font) {
    if (!title.isEmpty()) setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    fonts_ = new ZVFontCombo(true, this);
    fonts_->setObjectName(QString::number(kFontList));
    fonts_->Init(font);
    layout->addWidget(fonts_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ZVSetFontDlg::accept() {
    // The index is -1 when nothing is chosen. The text is copied before the dialog closes, so
    // Font() is ready when the caller resumes.
    if (fonts_->currentIndex() >= 0) font_ = fonts_->currentText();
    QDialog::accept();
}

/*
 * Asks for the settings of a vector copy in a modal dialog. The dialog works on its own copy of
 * the options: Exchange moves values between that copy and the controls in either direction, and
 * accept closes the dialog only when the reading succeeds. Ask hands the copy back to the caller
 * after OK, so Cancel leaves the caller's options as they were.
 */
#include "dialog/options/VectorClipDlg.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Object names count up from firstId while group ids count from 0, and the group id is the value
// stored in the options. With firstId 2492 and three texts, the names are 2492 to 2494 and the
// values 0 to 2. A group for each set also keeps the sets from excluding one another.
QButtonGroup* Radios(QWidget* owner, QVBoxLayout* layout, int firstId, std::initializer_list<const char*> texts) {
    auto* group = new QButtonGroup(owner);
    int i = 0;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), owner);
        radio->setObjectName(QString::number(firstId + i));
        group->addButton(radio, i++);
        layout->addWidget(radio);
    }
    return group;
}
}  // namespace

VectorClipDlg::VectorClipDlg(const Options& options, QWidget* parent) : QDialog(parent), options_(options) {
    setWindowTitle(QStringLiteral("Vector Copy"));
    auto* layout = new QVBoxLayout(this);
    scaleOption_ = Radios(this, layout, 1047, {"Fit to the picture", "Scale"});
    scale_ = new QLineEdit(this);
    scale_->setObjectName(QStringLiteral("1049"));
    layout->addWidget(scale_);
    mirror_ = Radios(this, layout, 2492, {"As shown", "Turned over the top", "Turned about the up direction"});
    text_ = new QCheckBox(QStringLiteral("Texts"), this);
    text_->setObjectName(QStringLiteral("2495"));
    layout->addWidget(text_);
    colour_ = Radios(this, layout, 1281, {"Black", "Colours"});
    clip_ = new QCheckBox(QStringLiteral("Clip to the window"), this);
    clip_->setObjectName(QStringLiteral("2496"));
    layout->addWidget(clip_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // QDialog::accept is virtual, so OK reaches the override below and its check of the fields.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(scaleOption_, &QButtonGroup::idClicked, this, [this](int option) { OnScaleOption(option); });
    (void)Exchange(false);
    // Set by hand because idClicked reports only clicks, not the setChecked calls made by
    // Exchange.
    scale_->setEnabled(options_.scaleOption != 0);
}

// Gives null for an option that has no button.
QAbstractButton* VectorClipDlg::ScaleOption(int option) const {
    return scaleOption_->button(option);
}

bool VectorClipDlg::Exchange(bool save) {
    ZVDataExchange dx(this, save);
    // When saving, a group with nothing checked reports -1 and the old value stays; when showing,
    // a value without a button changes nothing.
    const auto radio = [save](QButtonGroup* group, int& value) {
        if (save) {
            if (group->checkedId() >= 0) value = group->checkedId();
        } else if (QAbstractButton* b = group->button(value)) {
            b->setChecked(true);
        }
    };
    radio(scaleOption_, options_.scaleOption);
    radio(mirror_, options_.mirror);
    radio(colour_, options_.colour);
    DDX_Check(&dx, text_, options_.text);
    DDX_Check(&dx, clip_, options_.clip);
    // The scale has no range of its own: 0 or below fits the picture.
    DDX_Calc_Text(&dx, scale_, options_.scale, -1);
    return !dx.Failed();
}

// Choosing a scale selects the whole text, so typing replaces it. The field is enabled first, as a
// disabled one cannot take the focus.
void VectorClipDlg::OnScaleOption(int option) {
    scale_->setEnabled(option != 0);
    if (option == 0) return;
    scale_->setFocus(Qt::OtherFocusReason);
    scale_->selectAll();
}

// A failed reading leaves the dialog open for correction.
void VectorClipDlg::accept() {
    if (Exchange(true)) QDialog::accept();
}

bool VectorClipDlg::Ask(ZVPartDoc&, Options& options) {
    VectorClipDlg dialog(options, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    options = dialog.Values();
    return true;
}

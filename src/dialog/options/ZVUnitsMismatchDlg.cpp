/*
 * Asks how to reconcile the units of a part with those of incoming data. The dialog starts from
 * the remembered answer, Exchange moves that answer to and from the controls, and OnOption enables
 * the extra controls that belong to the chosen option. Accepting stores the answer for the next
 * time, and Ask wraps the whole run for callers.
 */
#include "dialog/options/ZVUnitsMismatchDlg.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString UnitName(int units) {
    return QString::fromStdString(ZVWinApp::LoadString(ZVUnitsMismatch::UnitNameId(units)));
}
}  // namespace

ZVUnitsMismatchDlg::ZVUnitsMismatchDlg(const ZVUnitsMismatchRequest& request, QWidget* parent)
    : QDialog(parent), request_(request), answer_(ZVUnitsMismatch::Remembered(request)) {
    setWindowTitle(QStringLiteral("Units"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    partScale_ = new QLineEdit(this);
    incomingScale_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Part units"), new QLabel(UnitName(request.partUnits), this));
    form->addRow(QStringLiteral("Part unit scale"), partScale_);
    form->addRow(QStringLiteral("Incoming units"), new QLabel(UnitName(request.incomingUnits), this));
    form->addRow(QStringLiteral("Incoming unit scale"), incomingScale_);
    layout->addLayout(form);
    // Up to twelve significant digits are shown without trailing zeros, so 25.4 appears as "25.4".
    partScale_->setText(QString::number(request.partScale, 'g', 12));
    incomingScale_->setText(QString::number(request.incomingScale, 'g', 12));
    // A scale is enabled only for unit code 9, and both fields are read-only in any case: they
    // inform the user and are never read back.
    partScale_->setEnabled(request.partUnits == 9);
    incomingScale_->setEnabled(request.incomingUnits == 9);
    partScale_->setReadOnly(true);
    incomingScale_->setReadOnly(true);

    options_ = new QButtonGroup(this);
    static const char* const kTexts[] = {"Change the part's units to the incoming units",
                                         "Scale from the incoming units to the part's units", "Do not scale",
                                         "Scale by this factor"};
    // The loop index is also the button's id in the group, so checkedId() yields the option number
    // of the answer directly. Changing the order of the texts would change what a stored option
    // means.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kTexts[i]), this);
        radio->setObjectName(QString::number(kOptions[i]));
        radio->setEnabled(ZVUnitsMismatch::OptionEnabled(request, i));
        options_->addButton(radio, i);
        layout->addWidget(radio);
        // The check box is inserted straight after option 0 because it applies to that option
        // alone.
        if (i == 0) {
            convert_ = new QCheckBox(QStringLiteral("Also convert the refinement values and display sizes"), this);
            convert_->setObjectName(QStringLiteral("1895"));
            layout->addWidget(convert_);
        }
    }
    factor_ = new QLineEdit(this);
    factor_->setObjectName(QStringLiteral("1332"));
    layout->addWidget(factor_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(options_, &QButtonGroup::idClicked, this, [this] { OnOption(); });

    (void)Exchange(false);
    // idClicked is emitted for clicks by the user, not for setChecked, so the first enabling has
    // to be done by hand. It comes after Exchange, which checks the button that OnOption looks at.
    OnOption();
}

QAbstractButton* ZVUnitsMismatchDlg::OptionButton(int option) const {
    return options_->button(option);
}

bool ZVUnitsMismatchDlg::Exchange(bool save) {
    ZVDataExchange dx(this, save);
    if (save) {
        // checkedId() is -1 when no button is checked; the option already in the answer is kept
        // then.
        answer_.option = options_->checkedId() < 0 ? answer_.option : options_->checkedId();
        answer_.convertRefinement = convert_->isChecked();
        // Only the chosen factor is checked: a disabled field could not be mended.
        if (answer_.option == 3)
            DDX_Calc_Text(&dx, factor_, answer_.factor, ZVUnitsMismatch::kMinFactor, ZVUnitsMismatch::kMaxFactor, -1);
    } else {
        // The group returns null for an option number it has no button for, in which case no
        // button is checked.
        if (QAbstractButton* b = options_->button(answer_.option)) b->setChecked(true);
        convert_->setChecked(answer_.convertRefinement);
        DDX_Calc_Text(&dx, factor_, answer_.factor, -1);
    }
    return !dx.Failed();
}

// The factor field stays disabled for a restricted request, even with option 3 chosen.
void ZVUnitsMismatchDlg::OnOption() {
    const int option = options_->checkedId();
    convert_->setEnabled(option == 0);
    factor_->setEnabled(option == 3 && !request_.restricted);
}

// A factor that fails its check keeps the dialog open, and nothing is remembered. Remembering
// comes before the base class closes the dialog, so a cancelled dialog never changes the stored
// answer.
void ZVUnitsMismatchDlg::accept() {
    if (!Exchange(true)) return;
    ZVUnitsMismatch::Remember(answer_);
    QDialog::accept();
}

// Runs the dialog modally over the active window. Cancelling gives an empty result, which callers
// must tell apart from the "Do not scale" answer.
std::optional<ZVUnitsMismatchAnswer> ZVUnitsMismatchDlg::Ask(const ZVUnitsMismatchRequest& request) {
    ZVUnitsMismatchDlg dialog(request, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Answer();
}

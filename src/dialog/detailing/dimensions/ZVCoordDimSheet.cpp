/*
 * Builds the dialog for a coordinate dimension and keeps its controls in step with model_, which
 * holds the values. A user's change goes from a control's signal to a setter of the model; where
 * other controls may be affected, Show() then writes the model back into the controls and
 * refreshes the preview, so what appears is what the model made of the input. SetScriptField()
 * reaches the same setters with text instead of clicks. On OK, done() applies the attribute page
 * before the model, and a refusal there keeps the dialog open.
 */
#include "dialog/detailing/dimensions/ZVCoordDimSheet.h"

#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "base/ZVNumText.h"
#include "entities/dimensions/ZVCoordinateDim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <string>

namespace {

const QStringList kUnits{QStringLiteral("inch"), QStringLiteral("millimetre"), QStringLiteral("foot"),
                         QStringLiteral("centimetre"), QStringLiteral("yard"), QStringLiteral("metre"),
                         QStringLiteral("Custom")};
// Short labels for the actual units, in the order of the first six entries of kUnits; the
// constructor tests the unit against 6 before it reads here, and shows the last name of kUnits for
// anything higher.
const char* const kLabels[] = {"IN", "mm", "FT", "cm", "YD", "m"};

}  // namespace

ZVCoordDimSheet::ZVCoordDimSheet(ZVCoordinateDim& dim, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(dim, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Coordinate"));
    auto* form = new QFormLayout(page);
    const unsigned char actual = model_.ActualUnits();
    actual_ = new QLabel(actual < 6 ? QString::fromLatin1(kLabels[actual]) : kUnits.back(), page);
    form->addRow(QStringLiteral("Actual units"), actual_);
    for (bool dual : {false, true}) {
        auto* list = new QComboBox(page);
        list->addItems(kUnits);
        auto* scale = new QLineEdit(page);
        auto* row = new QHBoxLayout;
        row->addWidget(list);
        row->addWidget(scale);
        form->addRow(dual ? QStringLiteral("Dual units") : QStringLiteral("Units"), row);
        (dual ? dualUnits_ : primaryUnits_) = list;
        (dual ? dualScale_ : primaryScale_) = scale;
        // activated comes from the user's choice and not from setCurrentIndex(), so Show() can set
        // the list without calling this handler again.
        connect(list, &QComboBox::activated, this, [this, dual](int entry) {
            dual ? model_.SetDualEntry(entry) : model_.SetPrimaryEntry(entry);
            Show();
        });
        connect(scale, &QLineEdit::editingFinished, this, [this, scale, dual] {
            // editingFinished also comes when the field merely loses the focus. Without this test
            // the rounded text from Show() would be read back and could replace a more exact
            // scale.
            if (!scale->isModified()) return;
            std::string text = scale->text().toStdString();
            if (!(dual ? model_.LeaveDualScale(text) : model_.LeavePrimaryScale(text))) {
                scale->setFocus();
                return;
            }
            scale->setModified(false);
            Show();
        });
    }
    shrink_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Shrink factor"), shrink_);
    connect(shrink_, &QLineEdit::editingFinished, this, [this] {
        if (!shrink_->isModified()) return;
        std::string text = shrink_->text().toStdString();
        if (!model_.LeaveShrink(text)) {
            shrink_->setFocus();
            return;
        }
        shrink_->setModified(false);
        Show();
    });
    display_ = new QComboBox(page);
    display_->addItems({QStringLiteral("Primary"), QStringLiteral("Primary shrunk"), QStringLiteral("Dual"),
                        QStringLiteral("Dual shrunk"), QStringLiteral("Primary, dual"), QStringLiteral("Dual, primary"),
                        QStringLiteral("Primary, primary shrunk"), QStringLiteral("Dual, dual shrunk"),
                        QStringLiteral("Primary, dual, primary shrunk"), QStringLiteral("Dual, primary, dual shrunk")});
    form->addRow(QStringLiteral("Display"), display_);
    connect(display_, &QComboBox::activated, this, [this](int type) {
        model_.SetDisplayType(type);
        Show();
    });
    auto* dims = new QHBoxLayout;
    twoD_ = new QRadioButton(QStringLiteral("2D"), page);
    threeD_ = new QRadioButton(QStringLiteral("3D"), page);
    dims->addWidget(twoD_);
    dims->addWidget(threeD_);
    form->addRow(QStringLiteral("Coordinates"), dims);
    connect(twoD_, &QRadioButton::clicked, this, [this] { model_.Set3D(false); });
    connect(threeD_, &QRadioButton::clicked, this, [this] { model_.Set3D(true); });
    point_ = new QCheckBox(QStringLiteral("Place at a free position"), page);
    form->addRow(point_);
    point_->setVisible(!editing);
    // Unlike clicked, toggled also fires when Show() changes the check; it then hands the model
    // the value it already has.
    connect(point_, &QCheckBox::toggled, this, [this](bool on) { model_.SetPoint(on); });
    AddPreview(page, dim);
    AddPage(page, page->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&dim, editing);
    AddPage(attributes_, attributes_->Caption());
    Show();
}

// Copies the model into the controls. Numbers get at most 12 significant digits, so a third reads
// 0.333333333333, and setText() clears the modified mark that the editingFinished handlers test.
// Checking one radio button unchecks the other, as they share a parent.
void ZVCoordDimSheet::Show() {
    primaryUnits_->setCurrentIndex(model_.PrimaryEntry());
    dualUnits_->setCurrentIndex(model_.DualEntry());
    primaryScale_->setText(QString::number(model_.PrimaryScale(), 'g', 12));
    dualScale_->setText(QString::number(model_.DualScale(), 'g', 12));
    primaryScale_->setReadOnly(!model_.PrimaryScaleEditable());
    dualScale_->setReadOnly(!model_.DualScaleEditable());
    shrink_->setText(QString::number(model_.Shrink(), 'g', 12));
    display_->setCurrentIndex(model_.DisplayType());
    (model_.ThreeD() ? threeD_ : twoD_)->setChecked(true);
    point_->setChecked(model_.Point());
    RefreshPreview();
}

ZVLevel* ZVCoordDimSheet::GetLevel() { return attributes_->GetLevel(); }

void ZVCoordDimSheet::done(int result) {
    if (result == QDialog::Accepted) {
        // Returning before the base call leaves the dialog open when the attribute page refuses
        // its values, with model_.Apply() not yet run.
        if (attributes_->IsInitialised() && !attributes_->OnApply()) return;
        model_.Apply();
    }
    ZVEditMoveSheet::done(result);
}

// Sets one field by name and tells in why what was wrong when a value is refused. A name not known
// here is passed to the base class, whose answer is returned without Show().
bool ZVCoordDimSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Accepts only a whole number from 0 to last, and so guards each later use of *n. For display
    // with the value "10", last is 9 and why becomes: display takes a number from 0 to 9, not
    // "10".
    const auto choice = [&](long long last) {
        if (n && *n >= 0 && *n <= last) return true;
        why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
        return false;
    };
    std::string text = value;
    const auto refused = [&] {
        why = name + " does not take \"" + value + "\"";
        return false;
    };
    if (name == "units" || name == "dualunits") {
        if (!choice(ZVCoordDimPageModel::kCustomEntry)) return false;
        name == "units" ? model_.SetPrimaryEntry(static_cast<int>(*n)) : model_.SetDualEntry(static_cast<int>(*n));
    } else if (name == "scale" || name == "dualscale") {
        const bool dual = name == "dualscale";
        // A listed unit fixes its scale, so a script has to choose the custom unit before it gives
        // scale or dualscale.
        if (!(dual ? model_.DualScaleEditable() : model_.PrimaryScaleEditable())) {
            why = name + " is set by its unit; choose the custom unit first";
            return false;
        }
        if (!(dual ? model_.LeaveDualScale(text) : model_.LeavePrimaryScale(text))) return refused();
    } else if (name == "shrink") {
        if (!model_.LeaveShrink(text)) return refused();
    } else if (name == "display") {
        if (!choice(9)) return false;
        model_.SetDisplayType(static_cast<int>(*n));
    } else if (name == "3d" || name == "point") {
        if (!choice(1)) return false;
        name == "3d" ? model_.Set3D(*n == 1) : model_.SetPoint(*n == 1);
    } else {
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

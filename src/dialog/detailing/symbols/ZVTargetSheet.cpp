/*
 * Shows a point target's type, diameter and repeat option beside a preview and an attribute page.
 * Accepted input goes through the model into the target, and Show then reads everything back, so
 * the controls display what the target took. Script fields use the same model calls as the
 * controls.
 */
#include "dialog/detailing/symbols/ZVTargetSheet.h"

#include "base/ZVNumText.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/annotations/ZVTarget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <string>

ZVTargetSheet::ZVTargetSheet(ZVTarget& target, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(target, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Point Target"));
    auto* form = new QFormLayout(page);
    auto* row = new QHBoxLayout;
    const QString names[] = {QStringLiteral("Solid"), QStringLiteral("Quartered ring"),
                             QStringLiteral("Quartered circle")};
    // The buttons share one parent, so Qt keeps them exclusive and checking one clears the others.
    for (int type = 0; type < 3; ++type) {
        types_[type] = new QRadioButton(names[type], page);
        row->addWidget(types_[type]);
        connect(types_[type], &QRadioButton::clicked, this, [this, type] {
            model_.SetType(type);
            Show();
        });
    }
    form->addRow(QStringLiteral("Type"), row);
    diameter_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Diameter"), diameter_);
    connect(diameter_, &QLineEdit::editingFinished, this, [this] {
        // The signal also comes when the field is left without typing. The shown text is rounded
        // to 12 digits, so writing it back would change a diameter such as 1/3 to 0.333333333333.
        if (!diameter_->isModified()) return;
        std::string text = diameter_->text().toStdString();
        if (!model_.LeaveDiameter(text)) {
            // A refused text stays in the field, still marked as modified, so leaving again
            // repeats the check.
            diameter_->setFocus();
            return;
        }
        diameter_->setModified(false);
        Show();
    });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(model_.RepeatEnabled());
    form->addRow(repeat_);
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    AddPreview(page, target);
    AddPage(page, page->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&target, editing);
    AddPage(attributes_, attributes_->Caption());
    Show();
}

void ZVTargetSheet::Show() {
    const int type = model_.Type();
    // A type outside the three buttons leaves them as they are instead of indexing past the array.
    if (type >= 0 && type < 3) types_[type]->setChecked(true);
    diameter_->setText(QString::number(model_.Diameter(), 'g', 12));
    diameter_->setModified(false);
    repeat_->setChecked(model_.Repeat());
    RefreshPreview();
}

ZVLevel* ZVTargetSheet::GetLevel() { return attributes_->GetLevel(); }

void ZVTargetSheet::done(int result) {
    // A refusal by the attribute page keeps the sheet open, before any setting is written.
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    model_.Store();  // OK or not, the next placing starts from these
    ZVEditMoveSheet::done(result);
}

bool ZVTargetSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    const auto choice = [&](long long last) {
        if (n && *n >= 0 && *n <= last) return true;
        why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
        return false;
    };
    if (name == "type") {
        if (!choice(2)) return false;
        model_.SetType(static_cast<int>(*n));
    } else if (name == "diameter") {
        // LeaveDiameter takes a string it may change, so it gets a copy and the message below can
        // quote the original value.
        std::string text = value;
        if (!model_.LeaveDiameter(text)) {
            why = name + " does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "repeat") {
        if (!choice(1)) return false;
        // While editing, even repeat="0" is refused, though it would change nothing.
        if (!model_.RepeatEnabled()) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else {
        // Unknown names are left to the base sheet.
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

/*
 * Builds the welding symbol's sheet and ties its widgets to the page model in both directions. A
 * user's action calls a setter of the model, and where that can change what other fields show,
 * Show() rewrites the widgets from the model. Scripted fields use the same setters and end in the
 * same Show(). On OK, done() applies the attribute page first and stores the model's values only
 * when that page agrees.
 */
#include "dialog/detailing/ZVWeldingSheet.h"

#include "base/ZVNumText.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/locations/ZVLocation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <optional>
#include <string>

ZVWeldingSheet::ZVWeldingSheet(ZVWeldingSymbol& symbol, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(symbol, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Welding Symbol"));
    auto* form = new QFormLayout(page);
    spacing_ = new QLineEdit(page);
    length_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Line spacing"), spacing_);
    form->addRow(QStringLiteral("Line length"), length_);
    // Qt sends editingFinished on Return and again on loss of focus, so the modified flag keeps an
    // untouched text from being read a second time. The result can be dropped, because Show()
    // writes the model's value back either way and a refused text gives way to the value in force.
    const auto leave = [this](QLineEdit* field, bool spacing) {
        if (!field->isModified()) return;
        std::string text = field->text().toStdString();
        (void)(spacing ? model_.LeaveSpacing(text) : model_.LeaveLength(text));
        field->setModified(false);
        Show();
    };
    // The helper is captured by value, since the constructor's local is gone when the signal
    // arrives.
    connect(spacing_, &QLineEdit::editingFinished, this, [this, leave] { leave(spacing_, true); });
    connect(length_, &QLineEdit::editingFinished, this, [this, leave] { leave(length_, false); });
    dashUp_ = new QCheckBox(QStringLiteral("Dashed line above"), page);
    bent_ = new QCheckBox(QStringLiteral("Broken leader"), page);
    left_ = new QCheckBox(QStringLiteral("Arrow at the left"), page);
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(!editing);
    for (QCheckBox* box : {dashUp_, bent_, left_, repeat_}) form->addRow(box);
    // Qt emits clicked for the user's action but not for setChecked(), so the refresh in Show()
    // does not write back into the model. Repeat listens to toggled instead and does hear that
    // refresh, but it then only sets the value the model already has.
    connect(dashUp_, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetDashUp(on);
        Show();
    });
    connect(bent_, &QCheckBox::clicked, this, [this](bool on) { model_.SetBent(on); });
    connect(left_, &QCheckBox::clicked, this, [this](bool on) { model_.SetLeftArrow(on); });
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    lines_ = new QComboBox(page);
    for (int k = 1; k <= ZVWeldingPageModel::kMaxLines; ++k) lines_->addItem(QString::number(k));
    form->addRow(QStringLiteral("Reference lines"), lines_);
    // The items run from 1, so the index is one less than the count: picking "3" gives index 2 and
    // SetLines(3), and Show() subtracts the one again.
    connect(lines_, &QComboBox::activated, this, [this](int index) {
        model_.SetLines(index + 1);
        Show();
    });
    AddPage(page, page->Caption());
    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&symbol, editing);
    AddPage(attributes_, attributes_->Caption());
    // Show() writes to the widgets directly, so it has to come after all of them are made.
    Show();
}

void ZVWeldingSheet::Show() {
    spacing_->setText(QString::fromStdString(zv::FormatShortest(model_.Spacing())));
    length_->setText(QString::fromStdString(zv::FormatShortest(model_.Length())));
    spacing_->setModified(false);
    length_->setModified(false);
    dashUp_->setChecked(model_.DashUp());
    dashUp_->setEnabled(model_.DashEnabled());
    bent_->setChecked(model_.Bent());
    left_->setChecked(model_.LeftArrow());
    repeat_->setChecked(model_.Repeat());
    lines_->setCurrentIndex(model_.Lines() - 1);
}

ZVLevel* ZVWeldingSheet::GetLevel() { return attributes_->GetLevel(); }

// A refusal by the attribute page returns before the base class is called, so the sheet stays open
// and nothing is stored. A result other than Accepted skips both steps and goes straight to the
// base.
void ZVWeldingSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    if (result == QDialog::Accepted) model_.Store();
    ZVEditMoveSheet::done(result);
}

// Flags and the line count are checked before the model is touched, so a refused one changes
// nothing and leaves its reason in `why`. Spacing and length go to the calculator as raw text and
// ignore the parsed integer.
bool ZVWeldingSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // True means that `n` holds 0 or 1, which is what lets the branches below read *n without
    // another test.
    const auto flag = [&] {
        if (n && (*n == 0 || *n == 1)) return true;
        why = name + " takes 0 or 1, not \"" + value + "\"";
        return false;
    };
    if (name == "spacing" || name == "length") {
        std::string text = value;
        if (!(name == "spacing" ? model_.LeaveSpacing(text) : model_.LeaveLength(text))) {
            why = name + " does not take \"" + value + "\"";
            Show();
            return false;
        }
    } else if (name == "dashup") {
        if (!flag()) return false;
        if (!model_.DashEnabled()) {
            why = "the dash side is not chosen under standard 1";
            return false;
        }
        model_.SetDashUp(*n == 1);
    } else if (name == "bent") {
        if (!flag()) return false;
        model_.SetBent(*n == 1);
    } else if (name == "leftarrow") {
        if (!flag()) return false;
        model_.SetLeftArrow(*n == 1);
    } else if (name == "repeat") {
        if (!flag()) return false;
        if (model_.Editing()) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else if (name == "lines") {
        if (!n || *n < 1 || *n > ZVWeldingPageModel::kMaxLines) {
            why = name + " takes a number from 1 to 5, not \"" + value + "\"";
            return false;
        }
        model_.SetLines(static_cast<int>(*n));
    } else {
        // Names that this page does not know belong to the base sheet, which also gives the answer
        // for them.
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

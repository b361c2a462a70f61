/*
 * Gathers the choices for a cutting-plane line and its section view before they are placed. The
 * constructor loads the offered choices into two models, one over the line and one over the view,
 * builds the widgets and lets Show fill them. Handlers and script fields then write to the models,
 * and Choices reads the result back into one structure for the caller. The elbows setting alone is
 * held by the sheet itself.
 */
#include "dialog/detailing/ZVSectionViewSheet.h"

#include "base/ZVNumText.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionViewRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>
#include <string>

// The line and the view are worked on in place and must outlive the sheet. lineCommand decides the
// caption, the page that carries the title fields and whether the view page appears at all.
ZVSectionViewSheet::ZVSectionViewSheet(ZVCuttingPlaneLine& line, ZVSectionView& view, bool lineCommand,
                                       bool inLayout, const ZVSectionViewChoices& offered, QWidget* parent)
    : ZVStickySheet(lineCommand ? kLineCaption : kViewCaption, "SectionViewPlace", parent),
      line_(line),
      lineCommand_(lineCommand),
      lineModel_(line, false, lineCommand),
      viewModel_(&view, true, inLayout),
      elbows_(offered.elbows) {
    line_.SetType(offered.lineType);
    lineModel_.SetType(offered.lineType);
    (void)lineModel_.TypeLabel(offered.label);
    // The models are filled before any widget exists, so the Show at the end starts from complete
    // values, and the toggled signals it sets off write back what the models already hold.
    viewModel_.SetShowLabels(offered.showTitle);
    viewModel_.SetTitle(offered.title);
    viewModel_.SetSelectOthers(offered.selectOthers);
    viewModel_.SetDrawHLR(offered.drawHLR);
    viewModel_.SetTangentLines(offered.tangentLines);
    viewModel_.SetDrawHatches(offered.drawHatches);
    (void)viewModel_.SetHatchSpacing(offered.hatchSpacing);
    viewModel_.SetPartial(offered.partial);
    viewModel_.SetProjected(offered.projected);
    viewModel_.SetFlatten(offered.flatten);
    (void)viewModel_.ChooseScale(ZVSectionViewRules::ScaleText(offered.scale));

    auto* linePage = new ZVPropertyPage(QStringLiteral("Cutting-Plane Line"));
    auto* form = new QFormLayout(linePage);
    auto* row = new QHBoxLayout;
    const QString names[] = {QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                             QStringLiteral("Auxiliary"), QStringLiteral("Aligned")};
    for (int type = 0; type < 4; ++type) {
        types_[type] = new QRadioButton(names[type], linePage);
        row->addWidget(types_[type]);
        // The button's index is the type number, from 0 for Horizontal to 3 for Aligned.
        connect(types_[type], &QRadioButton::clicked, this, [this, type] {
            lineModel_.SetType(type);
            Show();
        });
    }
    form->addRow(QStringLiteral("Type"), row);
    label_ = new QLineEdit(linePage);
    // This limits typing only; a label from a script goes straight to TypeLabel.
    label_->setMaxLength(2);
    form->addRow(QStringLiteral("Label"), label_);
    connect(label_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // After a refused label the beep is followed by Show, which puts the line's present label
        // back in the field.
        if (!lineModel_.TypeLabel(text.toStdString())) QApplication::beep();
        Show();
    });
    elbowsCheck_ = new QCheckBox(QStringLiteral("Elbows"), linePage);
    form->addRow(elbowsCheck_);
    connect(elbowsCheck_, &QCheckBox::toggled, this, [this](bool on) { elbows_ = on; });
    // There is one pair of title widgets for both uses. They start out on the line page, and
    // adding them to the view page's form moves them there.
    showTitle_ = new QCheckBox(QStringLiteral("Show labels"), linePage);
    title_ = new QLineEdit(linePage);
    connect(showTitle_, &QCheckBox::toggled, this, [this](bool on) {
        viewModel_.SetShowLabels(on);
        Show();
    });
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.SetTitle(text.toStdString()); });
    if (lineCommand_) {
        form->addRow(showTitle_);
        form->addRow(QStringLiteral("Title"), title_);
    }
    AddPage(linePage, linePage->Caption());

    auto* viewPage = new ZVPropertyPage(QStringLiteral("Section View"));
    auto* vform = new QFormLayout(viewPage);
    if (!lineCommand_) {
        vform->addRow(showTitle_);
        vform->addRow(QStringLiteral("Title"), title_);
    }
    // Each call adds a row at once, so the order of the calls below is the order of the boxes on
    // the page.
    const auto check = [&](const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), viewPage);
        vform->addRow(box);
        return box;
    };
    others_ = check("Select other solids");
    hlr_ = check("Remove hidden lines");
    hatches_ = check("Draw hatches");
    partial_ = check("Partial view");
    projected_ = check("Projected location");
    flatten_ = check("Flatten");
    spacing_ = new QLineEdit(viewPage);
    vform->addRow(QStringLiteral("Hatch spacing"), spacing_);
    scale_ = new QLineEdit(viewPage);
    vform->addRow(QStringLiteral("Scale"), scale_);
    // The scale is taken when editing ends and not at each key, so a half-typed value is not
    // refused. Show then writes the scale the model holds, which undoes a refused text.
    connect(scale_, &QLineEdit::editingFinished, this, [this] {
        if (!viewModel_.ChooseScale(scale_->text().toStdString())) QApplication::beep();
        Show();
    });
    connect(others_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetSelectOthers(on); });
    connect(hlr_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetDrawHLR(on); });
    // Unlike the plain boxes around it, this one refreshes the sheet, because Show asks the model
    // again whether the spacing field is enabled.
    connect(hatches_, &QCheckBox::toggled, this, [this](bool on) {
        viewModel_.SetDrawHatches(on);
        Show();
    });
    connect(partial_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetPartial(on); });
    connect(projected_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetProjected(on); });
    connect(flatten_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetFlatten(on); });
    connect(spacing_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> v = zv::ParseDouble(spacing_->text().toStdString());
        // Text that is not a number and a number the model refuses end alike: a beep, and the old
        // spacing shown again.
        if (!v || !viewModel_.SetHatchSpacing(*v)) QApplication::beep();
        Show();
    });
    // The view page is built even when it gets no tab, because Show sets its widgets without
    // testing for null.
    if (!lineCommand_) AddPage(viewPage, viewPage->Caption());
    Show();
}

// Copies the models' state into the widgets. Some boxes call Show again from their toggled signal;
// this ends by itself, as setChecked sends the signal only when the box really changes.
void ZVSectionViewSheet::Show() {
    const int type = line_.GetType();
    // The test protects the array of four buttons; a type outside 0 to 3 leaves them as they are.
    if (type >= 0 && type < 4) types_[type]->setChecked(true);
    label_->setText(QString::fromStdString(line_.GetLabel()));
    elbowsCheck_->setChecked(elbows_);
    showTitle_->setChecked(viewModel_.ShowLabels());
    title_->setText(QString::fromStdString(viewModel_.Title()));
    title_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kTitle));
    others_->setChecked(viewModel_.SelectOthers());
    hlr_->setChecked(viewModel_.DrawHLR());
    hatches_->setChecked(viewModel_.DrawHatches());
    partial_->setChecked(viewModel_.Partial());
    projected_->setChecked(viewModel_.Projected());
    flatten_->setChecked(viewModel_.Flatten());
    // Up to 12 significant digits are shown without trailing zeros, so 0.125 appears as 0.125 and
    // rounding noise in the last places stays hidden.
    spacing_->setText(QString::number(viewModel_.HatchSpacing(), 'g', 12));
    spacing_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kSpacing));
    scale_->setText(QString::fromStdString(viewModel_.ScaleText()));
    scale_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kScale));
}

// Type and label are read from the line itself, elbows from the sheet and the rest from the view
// model, so the result is the state at the time of the call.
ZVSectionViewChoices ZVSectionViewSheet::Choices() const {
    ZVSectionViewChoices c;
    c.lineType = line_.GetType();
    c.elbows = elbows_;
    c.label = line_.GetLabel();
    c.showTitle = viewModel_.ShowLabels();
    c.title = viewModel_.Title();
    c.selectOthers = viewModel_.SelectOthers();
    c.drawHLR = viewModel_.DrawHLR();
    c.drawHatches = viewModel_.DrawHatches();
    c.partial = viewModel_.Partial();
    c.projected = viewModel_.Projected();
    c.flatten = viewModel_.Flatten();
    // No widget or script field here changes the tangent lines; the value offered to the
    // constructor is handed on.
    c.tangentLines = viewModel_.TangentLines();
    c.hatchSpacing = viewModel_.HatchSpacing();
    c.scale = viewModel_.Scale();
    return c;
}

// Sets one field by name for a script and refreshes the sheet once it is accepted. Where typing
// would beep, a refusal here returns false with the reason in why.
bool ZVSectionViewSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // The seven on-off fields of the view share this test by passing their setter. A value of 2
    // for hlr, for instance, leaves the model alone and reports that hlr takes 0 or 1.
    const auto flag = [&](void (ZVSectionViewPageModel::*set)(bool)) {
        if (!n || (*n != 0 && *n != 1)) {
            why = name + " takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        (viewModel_.*set)(*n == 1);
        return true;
    };
    bool ok = true;
    if (name == "type") {
        if (!n || *n < 0 || *n > 3) {
            why = "type takes a number from 0 to 3, not \"" + value + "\"";
            return false;
        }
        lineModel_.SetType(static_cast<int>(*n));
    } else if (name == "label") {
        if (!lineModel_.TypeLabel(value)) {
            why = "label does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "elbows") {
        if (!n || (*n != 0 && *n != 1)) {
            why = "elbows takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        // This flag belongs to the sheet and not to the view model, so it cannot go through the
        // shared test above.
        elbows_ = *n == 1;
    } else if (name == "title") {
        viewModel_.SetTitle(value);
    } else if (name == "showtitle") {
        ok = flag(&ZVSectionViewPageModel::SetShowLabels);
    } else if (name == "others") {
        ok = flag(&ZVSectionViewPageModel::SetSelectOthers);
    } else if (name == "hlr") {
        ok = flag(&ZVSectionViewPageModel::SetDrawHLR);
    } else if (name == "hatches") {
        ok = flag(&ZVSectionViewPageModel::SetDrawHatches);
    } else if (name == "partial") {
        ok = flag(&ZVSectionViewPageModel::SetPartial);
    } else if (name == "projected") {
        ok = flag(&ZVSectionViewPageModel::SetProjected);
    } else if (name == "flatten") {
        ok = flag(&ZVSectionViewPageModel::SetFlatten);
    } else if (name == "spacing") {
        const std::optional<double> v = zv::ParseDouble(value);
        // The limits in the message are only text; SetHatchSpacing decides, so the two have to be
        // kept in step.
        if (!v || !viewModel_.SetHatchSpacing(*v)) {
            why = "spacing takes a number from 0.001 to 1000, not \"" + value + "\"";
            return false;
        }
    } else {
        return ZVStickySheet::SetScriptField(name, value, why);
    }
    // Only the shared on-off test can leave ok false here, as the other refusals have already
    // returned.
    if (ok) Show();
    return ok;
}

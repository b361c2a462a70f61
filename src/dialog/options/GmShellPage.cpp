/*
 * Edits the ZVRenderedOptions of rendered pictures, with controls found again by id through
 * Control or kept as members. The destination level of solids is one of four radios, two of which
 * have a text field beside them. A click there stores the page, refreshes it and moves the focus
 * to the field that belongs to the choice. The typed level has a check of its own,
 * CheckKeyinLevel, reached both on leaving the field and from FromControls.
 */
#include "dialog/options/GmShellPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {
using R = ZVRenderedOptions;
// The position in this list is also the index into the checks of ZVRenderedOptions and into
// kCheckTexts, so all three must keep the same order.
constexpr int kCheckIds[] = {R::kMaskLevel, R::kMaskColor,  R::kMaskPen,
                             R::kMaskGroup, R::kMaskSubgrp, R::kOnSession};
constexpr const char* kCheckTexts[] = {"Mask by level", "Mask by colour",    "Mask by pen",
                                       "Mask by group", "Mask by sub-group", "For this session"};
// The position, 0 to 3, is the value stored in solidLevel; the ids serve only to name and register
// the radios.
constexpr int kLevelIds[] = {5253, 5254, 5255, 5256};
constexpr const char* kLevelTexts[] = {"The current level", "The level at this offset", "The source's level",
                                       "This level"};
}  // namespace

GmShellPage::GmShellPage()
    : ZVModelPage(QStringLiteral("Rendered Pictures"), std::make_unique<ZVRenderedOptions>()) {}

int GmShellPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kRenderedTab, [](QString& title) {
        auto* page = new GmShellPage;
        title = page->Caption();
        return page;
    });
}

void GmShellPage::BuildControls() {
    auto* form = new QFormLayout(this);
    const auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        box->setObjectName(QString::number(id));
        AddControl(id, box);
        form->addRow(box);
    };
    for (std::size_t i = 0; i < std::size(kCheckIds); ++i) check(kCheckIds[i], kCheckTexts[i]);
    check(R::kAutoRender, "Render at once");
    check(R::kDeleteWires, "Delete the wires");
    auto* group = new QButtonGroup(this);
    const auto edit = [&](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        AddControl(id, e);
        return e;
    };
    // Made before the radios because the loop below places them in the rows of radios 1 and 3.
    offset_ = edit(R::kOffsetLevel);
    keyin_ = edit(R::kKeyinLevel);
    for (int i = 0; i < 4; ++i) {
        levels_[i] = new QRadioButton(QString::fromLatin1(kLevelTexts[i]), this);
        levels_[i]->setObjectName(QString::number(kLevelIds[i]));
        group->addButton(levels_[i], i);
        AddControl(kLevelIds[i], levels_[i]);
        connect(levels_[i], &QAbstractButton::clicked, this, [this] { OnSolidLevel(); });
        if (i == 1)
            form->addRow(levels_[i], offset_);
        else if (i == 3)
            form->addRow(levels_[i], keyin_);
        else
            form->addRow(levels_[i]);
    }
    connect(keyin_, &QLineEdit::editingFinished, this, [this] { (void)CheckKeyinLevel(); });
    curveSeg_ = edit(R::kCurveSeg);
    polyVert_ = edit(R::kPolyVert);
    form->addRow(QStringLiteral("Curve segments"), curveSeg_);
    form->addRow(QStringLiteral("Polygon vertices"), polyVert_);
}

// FromControls turns the clicked radio into solidLevel, and the refresh then shows what the
// options hold. The focus is moved only after the enabling rules have run, since a disabled field
// cannot take it. Choices 0 and 2 have no field and leave the focus alone.
void GmShellPage::OnSolidLevel() {
    (void)FromControls();
    ToControls();
    ApplyEnabling();
    if (Options().solidLevel == 1) offset_->setFocus();
    if (Options().solidLevel == 3) keyin_->setFocus();
}

// Text equal to the stored level passes without another check, so a second call after a good entry
// does nothing. The old level is copied before TakeKeyinLevel runs and put back on refusal; the
// field then matches the options again, and the next call returns true.
bool GmShellPage::CheckKeyinLevel() {
    const std::string previous = Options().keyinLevel;
    if (keyin_->text().toStdString() == previous) return true;
    if (Options().TakeKeyinLevel(keyin_->text().toStdString())) return true;
    keyin_->setText(QString::fromStdString(previous));
    keyin_->setFocus();
    return false;
}

void GmShellPage::ToControls() {
    const ZVRenderedOptions& o = Options();
    for (std::size_t i = 0; i < std::size(kCheckIds); ++i)
        static_cast<QCheckBox*>(Control(kCheckIds[i]))->setChecked(o.checks[i]);
    static_cast<QCheckBox*>(Control(R::kAutoRender))->setChecked(o.autoRender);
    static_cast<QCheckBox*>(Control(R::kDeleteWires))->setChecked(o.deleteWires);
    // A stored value outside 0 to 3 checks no radio here, and the index into levels_ stays in
    // range.
    if (o.solidLevel >= 0 && o.solidLevel < 4) levels_[o.solidLevel]->setChecked(true);
    keyin_->setText(QString::fromStdString(o.keyinLevel));
    ZVDataExchange dx(this, false);
    // Copies, because the options are const here while the exchange takes variables it can write
    // to.
    int offset = o.offsetLevel, curveSeg = o.curveSeg, polyVert = o.polyVert;
    DDX_Calc_Text(&dx, offset_, offset, R::kMinOffset, R::kMaxOffset);
    DDX_Calc_Text(&dx, curveSeg_, curveSeg, R::kMinCurveSeg, R::kMaxCurveSeg);
    DDX_Calc_Text(&dx, polyVert_, polyVert, R::kMinPolyVert, R::kMaxPolyVert);
}

bool GmShellPage::FromControls() {
    ZVRenderedOptions& o = Options();
    for (std::size_t i = 0; i < std::size(kCheckIds); ++i)
        o.checks[i] = static_cast<QCheckBox*>(Control(kCheckIds[i]))->isChecked();
    o.autoRender = static_cast<QCheckBox*>(Control(R::kAutoRender))->isChecked();
    o.deleteWires = static_cast<QCheckBox*>(Control(R::kDeleteWires))->isChecked();
    // With no radio checked, solidLevel keeps its earlier value.
    for (int i = 0; i < 4; ++i)
        if (levels_[i]->isChecked()) o.solidLevel = i;
    // A level typed and not yet checked (OK straight from the field) is checked now.
    if (!CheckKeyinLevel()) return false;
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, offset_, o.offsetLevel, R::kMinOffset, R::kMaxOffset);
    DDX_Calc_Text(&dx, curveSeg_, o.curveSeg, R::kMinCurveSeg, R::kMaxCurveSeg);
    DDX_Calc_Text(&dx, polyVert_, o.polyVert, R::kMinPolyVert, R::kMaxPolyVert);
    // Covers the three number fields together; a refused level has already returned false before
    // they are read.
    return !dx.Failed();
}

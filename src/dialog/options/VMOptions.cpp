/*
 * Edits the ZVDraftingOptions, loaded by the constructor, through a form of lists, switches, one
 * number and a pair of radios. Check boxes are found again by their id as object name, while the
 * other controls are kept as members. The two lists differ in what they store: the drafting
 * standard is kept as a position, the feature standard as a name. A list without a selection
 * leaves the stored value alone when the page is read.
 */
#include "dialog/options/VMOptions.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace {
using O = ZVDraftingOptions;
// Depends on the object names set in BuildControls. It gives null for an id that no child of type
// W carries, so a check read in FromControls must have been made there first.
template <class W>
W* Find(const QWidget* page, int id) {
    return page->findChild<W*>(QString::number(id));
}
}  // namespace

VMOptions::VMOptions() : ZVModelPage(QStringLiteral("Drafting"), std::make_unique<ZVDraftingOptions>()) {
    Model().Load();
}

int VMOptions::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kAddOnTab, [](QString& title) {
        auto* page = new VMOptions;
        title = page->Caption();
        return page;
    });
}

// The object name serves Find, and AddControl registers the box with the base page under the same
// id; both are needed for each check.
QCheckBox* VMOptions::Check(int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(QString::number(id));
    AddControl(id, box);
    return box;
}

void VMOptions::BuildControls() {
    auto* form = new QFormLayout(this);
    standard_ = new QComboBox(this);
    standard_->setObjectName(QString::number(O::kDraftStandard));
    // The position in this list is what draftStandard stores, so the order of DraftStandards gives
    // the stored number its meaning.
    for (const std::string& name : O::DraftStandards()) standard_->addItem(QString::fromStdString(name));
    AddControl(O::kDraftStandard, standard_);
    form->addRow(QStringLiteral("Drafting standard"), standard_);
    form->addRow(Check(O::kAnimatePlacement, "Show the symbol while placing it"));
    increment_ = new QLineEdit(this);
    increment_->setObjectName(QString::number(O::kRotationalIncrement));
    AddControl(O::kRotationalIncrement, increment_);
    form->addRow(QStringLiteral("Rotational increment"), increment_);
    form->addRow(Check(O::kLengthKeyIn, "Key in lengths"));
    form->addRow(Check(O::kChamferBolts, "Chamfer bolts"));
    form->addRow(Check(O::kAppxThreadPitch, "Approximate thread pitch"));
    form->addRow(Check(O::kFastSegmentLines, "Fast segment lines"));
    feature_ = new QComboBox(this);
    feature_->setObjectName(QString::number(O::kFeatStandard));
    for (const std::string& name : O::FeatureStandards()) feature_->addItem(QString::fromStdString(name));
    AddControl(O::kFeatStandard, feature_);
    form->addRow(QStringLiteral("Feature standard"), feature_);
    auto* group = new QButtonGroup(this);
    const char* const texts[] = {"Side views as drawn", "Side views as wires"};
    for (int i = 0; i < 2; ++i) {
        sideWire_[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        // Both radios stand for one setting, so only the first carries the plain id; the second
        // adds ".1" to it, which keeps the object names distinct.
        sideWire_[i]->setObjectName(i == 0 ? QString::number(O::kSideWireViewRep)
                                           : QStringLiteral("%1.%2").arg(O::kSideWireViewRep).arg(i));
        group->addButton(sideWire_[i], i);
        form->addRow(sideWire_[i]);
        // These radios are not passed to AddControl, so their clicks are handed to
        // OnControlCommand directly.
        connect(sideWire_[i], &QAbstractButton::clicked, this, [this] { OnControlCommand(); });
    }
    form->addRow(Check(O::kFeatSegmentLines, "Segment lines of features"));
    form->addRow(Check(O::kAutoSub, "Substitute automatically"));
}

// The feature standard is matched by name without regard to case: a stored "metric" selects an
// offered "Metric", and FromControls then stores the spelling of the list. A name that is not
// offered gives index -1, so nothing is selected and the stored name survives.
void VMOptions::ToControls() {
    const ZVDraftingOptions& o = Options();
    standard_->setCurrentIndex(o.draftStandard);
    Find<QCheckBox>(this, O::kAnimatePlacement)->setChecked(o.animatePlacement);
    Find<QCheckBox>(this, O::kLengthKeyIn)->setChecked(o.lengthKeyIn);
    Find<QCheckBox>(this, O::kChamferBolts)->setChecked(o.chamferBolts);
    Find<QCheckBox>(this, O::kAppxThreadPitch)->setChecked(o.appxThreadPitch);
    Find<QCheckBox>(this, O::kFastSegmentLines)->setChecked(o.fastSegmentLines);
    Find<QCheckBox>(this, O::kFeatSegmentLines)->setChecked(o.featSegmentLines);
    Find<QCheckBox>(this, O::kAutoSub)->setChecked(o.autoSub);
    // The stored standard is selected when it is offered (compared without case).
    feature_->setCurrentIndex(
        feature_->findText(QString::fromStdString(o.featStandard), Qt::MatchFixedString));
    // The test keeps the index inside sideWire_; a stored value other than 0 or 1 checks neither
    // radio.
    if (o.sideWireViewRep >= 0 && o.sideWireViewRep < 2) sideWire_[o.sideWireViewRep]->setChecked(true);
    // A copy, since the exchange needs a variable it can write to and the options are const here.
    double increment = o.rotationalIncrement;
    ZVDataExchange dx(this, false);
    DDX_Calc_Text(&dx, increment_, increment, -1);
}

bool VMOptions::FromControls() {
    ZVDraftingOptions& o = Options();
    // An index of -1 means nothing is selected, and storing it would replace the standard with a
    // position that names none.
    if (standard_->currentIndex() >= 0) o.draftStandard = standard_->currentIndex();
    o.animatePlacement = Find<QCheckBox>(this, O::kAnimatePlacement)->isChecked();
    o.lengthKeyIn = Find<QCheckBox>(this, O::kLengthKeyIn)->isChecked();
    o.chamferBolts = Find<QCheckBox>(this, O::kChamferBolts)->isChecked();
    o.appxThreadPitch = Find<QCheckBox>(this, O::kAppxThreadPitch)->isChecked();
    o.fastSegmentLines = Find<QCheckBox>(this, O::kFastSegmentLines)->isChecked();
    o.featSegmentLines = Find<QCheckBox>(this, O::kFeatSegmentLines)->isChecked();
    o.autoSub = Find<QCheckBox>(this, O::kAutoSub)->isChecked();
    // Without a FeatData folder the list is empty and the stored standard stays.
    if (feature_->currentIndex() >= 0) o.featStandard = feature_->currentText().toStdString();
    // The loop index is the stored value, 0 for as drawn and 1 for wires; if neither is checked
    // the old value stays.
    for (int i = 0; i < 2; ++i)
        if (sideWire_[i]->isChecked()) o.sideWireViewRep = i;
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, increment_, o.rotationalIncrement, -1);
    // Only the increment can fail. The switches and lists are already stored by then, whatever the
    // result.
    return !dx.Failed();
}

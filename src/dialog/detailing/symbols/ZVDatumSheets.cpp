/*
 * Builds the datum sheet and the datum target sheet and carries every change from their controls
 * into the page model, which works on the symbol itself. The values flow back in Show, which reads
 * the model and then refreshes the preview. Script steps take the same two paths: SetScriptField
 * checks the value, hands it to the model and calls Show. Closing goes through done, where the
 * attributes page can refuse an OK before anything is stored. The target sheet also drives two
 * pages of the detail settings, whose values wait in their own models until OK.
 */
#include "dialog/detailing/symbols/ZVDatumSheets.h"

#include "base/ZVNumText.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/ZVDetailPages.h"
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "app/frame/ZVMainFrameCore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include <optional>
#include <string>

namespace {

// A number field of a script step: its value, or why not.
std::optional<int> Choice(const std::string& name, const std::string& value, int last, std::string& why) {
    // The range is tested on the wide number before it is narrowed, so a huge value cannot wrap
    // round into the range. Text that gives no number fails the same way as a number outside it.
    // With name "standard", value "3" and last 2, why becomes: standard takes a number from 0 to
    // 2, not "3". On success why is left alone.
    const std::optional<long long> n = zv::ParseInt(value);
    if (n && *n >= 0 && *n <= last) return static_cast<int>(*n);
    why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
    return std::nullopt;
}

}  // namespace

// The handlers only pass values to the model; none of them calls Show. Filling the controls by
// code does not set off the letter and combo handlers, because textEdited and activated answer to
// the user alone. The repeat box uses toggled, which also fires from setChecked, but then it only
// hands the model the value that was just read from it.
ZVDatumSheet::ZVDatumSheet(ZVDatum& datum, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(datum, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Datum"));
    auto* form = new QFormLayout(page);
    letter_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Letter"), letter_);
    connect(letter_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetLetter(text.toStdString()); });
    standard_ = new QComboBox(page);
    standard_->addItems({QStringLiteral("Standard 0"), QStringLiteral("Standard 1"), QStringLiteral("Standard 2")});
    form->addRow(QStringLiteral("Standard"), standard_);
    connect(standard_, &QComboBox::activated, this, [this](int index) { model_.SetStandard(index); });
    leader_ = new QComboBox(page);
    leader_->addItems({QStringLiteral("Leader to a point"), QStringLiteral("In line"), QStringLiteral("On a curve")});
    form->addRow(QStringLiteral("Leader"), leader_);
    connect(leader_, &QComboBox::activated, this, [this](int index) { model_.SetLeader(index); });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    // While editing, the box still exists but is hidden, so Show and RepeatCheck can use the
    // pointer in both modes.
    repeat_->setVisible(model_.RepeatShown());
    form->addRow(repeat_);
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    AddPreview(page, datum);
    AddPage(page, page->Caption());
    // This page is bound to the same datum as the model. Its values are applied in done, on OK,
    // and not as they are changed.
    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&datum, editing);
    AddPage(attributes_, attributes_->Caption());
    // Comes last because it writes to the letter, standard, leader and repeat controls, which must
    // all exist by then.
    Show();
}

// Runs at the end of the constructor and after an accepted script field. Typing does not come
// through here, so setText never moves the cursor while the user is writing a letter.
void ZVDatumSheet::Show() {
    letter_->setText(QString::fromStdString(model_.Letter()));
    standard_->setCurrentIndex(model_.Standard());
    leader_->setCurrentIndex(model_.Leader());
    repeat_->setChecked(model_.Repeat());
    RefreshPreview();
}

ZVLevel* ZVDatumSheet::GetLevel() { return attributes_->GetLevel(); }

// On OK the attributes page is applied first. If it refuses, the function returns before the base
// class is reached, so the sheet stays open and nothing is stored. A cancel skips that page and
// goes straight to Store.
void ZVDatumSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    model_.Store();  // OK or not, the next placing starts from these
    ZVEditMoveSheet::done(result);
}

// A false return means the model was not changed, and for the fields handled here why then holds
// the reason. Names not known here go on to the base class, which also settles their result.
bool ZVDatumSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    if (name == "letter") {
        model_.SetLetter(value);
    } else if (name == "standard") {
        const std::optional<int> n = Choice(name, value, 2, why);
        if (!n) return false;
        model_.SetStandard(*n);
    } else if (name == "leader") {
        const std::optional<int> n = Choice(name, value, 2, why);
        if (!n) return false;
        model_.SetLeader(*n);
    } else if (name == "repeat") {
        const std::optional<int> n = Choice(name, value, 1, why);
        if (!n) return false;
        // The number is checked before the mode, so "repeat 5" is reported as a bad number even
        // while editing. A valid 0 is refused in that mode just like a 1.
        if (!model_.RepeatShown()) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else {
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    // The controls are read back from the model and not from the script's text, because the model
    // may have changed it: blanks round a letter are dropped.
    Show();
    return true;
}

// The constructor builds the target page first, then the two detail settings pages over one shared
// settings model, then the attributes page. The target page writes into the target at once, while
// the other three are applied in done.
ZVDatumTargetSheet::ZVDatumTargetSheet(ZVDatumTarget& target, bool editing, QWidget* parent, ZVPartDoc* doc)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(target, editing), target_(target) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Datum Target"));
    auto* form = new QFormLayout(page);
    size_ = new QLineEdit(page);
    size_->setObjectName(QStringLiteral("size"));
    form->addRow(QStringLiteral("Target size"), size_);
    // The text is taken when editing ends (Enter, or the focus leaving the field), not at each
    // key, so a half-typed size such as "1" on the way to "12" does not reach the target. The
    // datum field below works the same way.
    connect(size_, &QLineEdit::editingFinished, this, [this] { model_.SetSize(size_->text().toStdString()); });
    id_ = new QLineEdit(page);
    id_->setObjectName(QStringLiteral("id"));
    form->addRow(QStringLiteral("Datum"), id_);
    connect(id_, &QLineEdit::editingFinished, this, [this] { model_.SetIdentification(id_->text().toStdString()); });
    style_ = new QComboBox(page);
    style_->setObjectName(QStringLiteral("leader"));
    style_->addItems({QStringLiteral("No leader"), QStringLiteral("Leader 1"), QStringLiteral("Leader 2"),
                      QStringLiteral("Leader 3"), QStringLiteral("Leader 4")});
    form->addRow(QStringLiteral("Leader"), style_);
    connect(style_, &QComboBox::activated, this, [this](int index) { model_.SetLeaderStyle(index); });
    point_ = new QComboBox(page);
    point_->addItems({QStringLiteral("Point"), QStringLiteral("Line"), QStringLiteral("Area")});
    form->addRow(QStringLiteral("Target"), point_);
    connect(point_, &QComboBox::activated, this, [this](int index) { model_.SetTargetPoint(index); });
    outside_ = new QCheckBox(QStringLiteral("Size outside"), page);
    movable_ = new QCheckBox(QStringLiteral("Movable"), page);
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(!editing);
    form->addRow(outside_);
    form->addRow(movable_);
    form->addRow(repeat_);
    connect(outside_, &QCheckBox::toggled, this, [this](bool on) { model_.SetOutside(on); });
    connect(movable_, &QCheckBox::toggled, this, [this](bool on) { model_.SetMovable(on); });
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    AddPreview(page, target);
    AddPage(page, page->Caption());

    // The text format and the leader and witness lines, on the target alone.
    if (!doc) doc = dynamic_cast<ZVPartDoc*>(target.GetDocumentContext());
    // A target with no document context, or with one that is not a part, leaves doc null after the
    // cast, and the active part is taken instead. A part given by the caller wins over both.
    if (!doc) doc = GetActivePartDoc();
    // The settings model is given the address of this list, so the list is a member and is filled
    // before the model is made. It holds the target alone, which keeps the two pages from acting
    // on anything else.
    edited_ = {&target};
    settings_ = std::make_unique<ZVDimSettingsSheetModel>(doc, false, &edited_);
    // The order matters: the page model is made over the settings, registered under its page
    // number, loaded, and only then given to the widget that shows it. The leader and witness page
    // below follows the same steps.
    format_ = std::make_unique<DimGeneralPageModel>(*settings_);
    settings_->SetPage(ZVDimSettingsSheetModel::kGeneral, format_.get());
    format_->Load();
    formatPage_ = new DimGeneralPage(*format_);
    AddPage(formatPage_, formatPage_->Caption());
    leaderWitness_ = std::make_unique<DimLeadWitPageModel>(*settings_);
    settings_->SetPage(ZVDimSettingsSheetModel::kLeadWit, leaderWitness_.get());
    leaderWitness_->Load();
    leaderPage_ = new DimLeadWitPage(*leaderWitness_);
    AddPage(leaderPage_, leaderPage_->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&target, editing);
    AddPage(attributes_, attributes_->Caption());
    Show();
}

// Defined here because the header only forward declares the types held by the unique_ptr members.
// Members go in reverse order of declaration, so the two page models go before the settings model
// they refer to, and that goes before the list it points at.
ZVDatumTargetSheet::~ZVDatumTargetSheet() = default;

// Setting the check boxes fires their toggled handlers, which write back the value just read from
// the model. The text fields and combos stay quiet, as their handlers answer only to the user.
void ZVDatumTargetSheet::Show() {
    size_->setText(QString::fromStdString(model_.Size()));
    id_->setText(QString::fromStdString(model_.Identification()));
    style_->setCurrentIndex(model_.LeaderStyle());
    point_->setCurrentIndex(model_.TargetPoint());
    outside_->setChecked(model_.Outside());
    movable_->setChecked(model_.Movable());
    repeat_->setChecked(model_.Repeat());
    RefreshPreview();
}

ZVLevel* ZVDatumTargetSheet::GetLevel() { return attributes_->GetLevel(); }

// On OK the attributes page comes first, and a refusal returns before the format and leader pages
// have touched the target. On cancel those two pages are never applied.
void ZVDatumTargetSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    if (result == QDialog::Accepted) {
        // Not recorded: what these pages set belongs to this target, not to the part's settings.
        format_->OnApply(false);
        leaderWitness_->OnApply(false);
        // The leaders are built again only after both pages have been applied, as they depend on
        // the settings just given to the target. The update follows so that it sees the new
        // leaders.
        target_.BuildLeaders();
        target_.OnUpdate();
    }
    model_.Store();  // OK or not, the next placing starts from these
    ZVEditMoveSheet::done(result);
}

bool ZVDatumTargetSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    if (name == "size") {
        model_.SetSize(value);
    } else if (name == "id") {
        model_.SetIdentification(value);
    } else if (name == "leader" || name == "point") {
        // The two fields share a branch and differ only in their last number: "leader" takes 0 to
        // 4, "point" takes 0 to 2, matching the entries of their combos.
        const std::optional<int> n = Choice(name, value, name == "leader" ? 4 : 2, why);
        if (!n) return false;
        if (name == "leader")
            model_.SetLeaderStyle(*n);
        else
            model_.SetTargetPoint(*n);
    } else if (name == "outside" || name == "movable" || name == "repeat") {
        // The number is checked for all three before the mode is looked at, so "repeat 2" while
        // editing is reported as a bad number and "repeat 1" as not offered.
        const std::optional<int> n = Choice(name, value, 1, why);
        if (!n) return false;
        if (name == "outside")
            model_.SetOutside(*n == 1);
        else if (name == "movable")
            model_.SetMovable(*n == 1);
        else if (model_.Editing()) {
            why = "repeat is not offered while editing";
            return false;
        } else {
            model_.SetRepeat(*n == 1);
        }
    } else {
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

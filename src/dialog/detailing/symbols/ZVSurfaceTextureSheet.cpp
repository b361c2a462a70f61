/*
 * Builds the page's controls and ties them to the model in both directions. A control's signal
 * calls a model setter, which changes the symbol; Show copies the model back into the controls and
 * redraws the preview. Script fields take the same route, so a scripted value obeys the same
 * limits and the controls follow it. Closing applies the attribute page first and then stores the
 * settings.
 */
#include "dialog/detailing/symbols/ZVSurfaceTextureSheet.h"

#include "base/ZVNumText.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/annotations/ZVSurfaceTexture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <string>

namespace {

using M = ZVSurfaceTexturePageModel;

// Ties a text field's script name and label to its model field. The lay direction is not in the
// table because it is chosen by index, not typed.
struct FieldName {
    const char* script;
    const char* label;
    M::Field field;
};
const FieldName kFieldNames[] = {
    {"maxrough", "Maximum roughness", M::MaxRoughness}, {"minrough", "Minimum roughness", M::MinRoughness},
    {"cutoff", "Cut-off", M::Cutoff},                   {"roughspacing", "Roughness spacing", M::RoughnessSpacing},
    {"waveheight", "Waviness height", M::WaveHeight},   {"wavespacing", "Waviness spacing", M::WaveSpacing},
    {"removed", "Material removed", M::MaterialRemoved}};

}  // namespace

// The model is built before any control, so when placing, the stored settings are already in the
// symbol when the preview and the attribute page receive it. Show comes last because it uses the
// controls and the preview made here.
ZVSurfaceTextureSheet::ZVSurfaceTextureSheet(ZVSurfaceTexture& symbol, bool editing, int standard, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(symbol, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Surface Texture"));
    auto* form = new QFormLayout(page);
    auto* row = new QHBoxLayout;
    const QString kinds[] = {QStringLiteral("Basic"), QStringLiteral("Removal required"),
                             QStringLiteral("Removal prohibited")};
    for (int k = 0; k < 3; ++k) {
        types_[static_cast<std::size_t>(k)] = new QRadioButton(kinds[k], page);
        row->addWidget(types_[static_cast<std::size_t>(k)]);
        // A click, unlike setChecked, comes from the user, so Show can check a button without
        // calling back in here. Show is needed because the choice decides which fields are
        // enabled.
        connect(types_[static_cast<std::size_t>(k)], &QRadioButton::clicked, this, [this, k] {
            model_.SetChoice(k);
            Show();
        });
    }
    form->addRow(QStringLiteral("Kind"), row);
    for (const FieldName& f : kFieldNames) {
        auto* box = new QComboBox(page);
        box->setEditable(true);
        // Filled before the signal is connected, so adding items does not write into the model.
        // The boxes stay editable, and a value outside the list can be typed.
        if (f.field == M::MaxRoughness || f.field == M::MinRoughness)
            for (const std::string& item : M::RoughnessList(standard)) box->addItem(QString::fromStdString(item));
        fields_[static_cast<std::size_t>(f.field)] = box;
        form->addRow(QString::fromLatin1(f.label), box);
        const M::Field field = f.field;
        connect(box, &QComboBox::currentTextChanged, this, [this, field](const QString& text) {
            // The text signal also fires when Show fills the boxes. Without the flag that would
            // write values back into the symbol in the middle of a refresh.
            if (!showing_) model_.SetText(field, text.toStdString());
        });
    }
    auto* lay = new QComboBox(page);
    for (int k = 0; k <= ZVSurfaceTexture::kMaxLayDirection; ++k) lay->addItem(QString::number(k));
    fields_[M::Lay] = lay;
    form->addRow(QStringLiteral("Lay direction"), lay);
    // The activated signal is sent for a user's choice only, so setCurrentIndex in Show needs no
    // guard here or for the leader box.
    connect(lay, &QComboBox::activated, this, [this](int index) { model_.SetLayDirection(index); });
    leader_ = new QComboBox(page);
    leader_->addItems({QStringLiteral("Leader"), QStringLiteral("On a curve"), QStringLiteral("Point and direction")});
    form->addRow(QStringLiteral("Placing"), leader_);
    connect(leader_, &QComboBox::activated, this, [this](int index) { model_.SetLeader(index); });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(!editing);
    form->addRow(repeat_);
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    auto* clear = new QPushButton(QStringLiteral("Clear"), page);
    form->addRow(clear);
    connect(clear, &QPushButton::clicked, this, [this] {
        model_.Clear();
        Show();
    });
    AddPreview(page, symbol);
    AddPage(page, page->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&symbol, editing);
    AddPage(attributes_, attributes_->Caption());
    Show();
}

// Brings every control on the texture page in line with the model. The flag is raised around the
// whole refresh, and the preview is redrawn once at the end.
void ZVSurfaceTextureSheet::Show() {
    showing_ = true;
    types_[static_cast<std::size_t>(model_.Choice())]->setChecked(true);
    const std::array<bool, M::kFields> on = model_.Enabled();
    for (const FieldName& f : kFieldNames) {
        QComboBox* box = fields_[static_cast<std::size_t>(f.field)];
        box->setEditText(QString::fromStdString(model_.Text(f.field)));
        box->setEnabled(on[static_cast<std::size_t>(f.field)]);
    }
    fields_[M::Lay]->setCurrentIndex(model_.LayDirection());
    fields_[M::Lay]->setEnabled(on[M::Lay]);
    leader_->setCurrentIndex(model_.Leader());
    // This can fire toggled, but it only hands the model the value it already has.
    repeat_->setChecked(model_.Repeat());
    showing_ = false;
    RefreshPreview();
}

ZVLevel* ZVSurfaceTextureSheet::GetLevel() { return attributes_->GetLevel(); }

void ZVSurfaceTextureSheet::done(int result) {
    // When the attribute page refuses its values, the sheet stays open and nothing is stored. An
    // attribute page that was not initialised is skipped.
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    model_.Store();  // OK or not, the next placing starts from these
    ZVEditMoveSheet::done(result);
}

// Sets one field by name and refreshes the controls. On failure it returns false with the reason
// in `why`, and the model is unchanged.
bool ZVSurfaceTextureSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    // Parsed before the name is known; the text fields ignore it and take the value as written.
    const std::optional<long long> n = zv::ParseInt(value);
    const auto choice = [&](long long last) {
        // Text that is not a number fails like one out of range: type="3" gives: type takes a
        // number from 0 to 2, not "3".
        if (n && *n >= 0 && *n <= last) return true;
        why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
        return false;
    };
    if (name == "type") {
        if (!choice(2)) return false;
        model_.SetChoice(static_cast<int>(*n));
    } else if (name == "leader") {
        if (!choice(2)) return false;
        model_.SetLeader(static_cast<int>(*n));
    } else if (name == "lay") {
        if (!choice(ZVSurfaceTexture::kMaxLayDirection)) return false;
        model_.SetLayDirection(static_cast<int>(*n));
    } else if (name == "repeat") {
        if (!choice(1)) return false;
        if (model_.Editing()) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else if (name == "clear") {
        model_.Clear();
    } else {
        for (const FieldName& f : kFieldNames)
            if (name == f.script) {
                // A script cannot fill a field the page has disabled: "removed" is refused for a
                // basic symbol, so "type" must be set to 1 first.
                if (!model_.Enabled()[static_cast<std::size_t>(f.field)]) {
                    why = name + " is not offered for this kind of symbol";
                    return false;
                }
                model_.SetText(f.field, value);
                Show();
                return true;
            }
        // A name this page does not know goes to the base sheet, whose answer is returned without
        // a refresh here.
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

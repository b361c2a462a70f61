/*
 * Shows and edits nine summary texts through a slot index shared by the widgets, the id table and
 * the model's values. The constructors differ in the model they build: from a document and mode, a
 * design file, a reference, or a shown part with placed references. FieldText and SetFieldText
 * hide which widget serves a slot, so both transfers are plain loops over 0 to 8. OnApply also
 * saves the two history lists.
 */
#include "dialog/options/ZVPartProperties.h"

#include "dialog/controls/ZVHistoryCombo.h"
#include "services/ZVWinApp.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// Every mode except File gets the part caption, Reference included.
QString PageCaption(ZVPropertyModels::Mode mode) {
    return QString::fromStdString(ZVWinApp::LoadString(mode == ZVPropertyModels::Mode::File
                                                           ? ZVPartProperties::kFileCaption
                                                           : ZVPartProperties::kPartCaption));
}
}  // namespace

ZVPartProperties::ZVPartProperties(ZVPartDoc& doc, ZVPropertyModels::Mode mode, QWidget* parent)
    : ZVModelPage(PageCaption(mode), std::make_unique<ZVStandardPropertiesModel>(doc, mode), parent) {}

ZVPartProperties::ZVPartProperties(ZVDesignFileDoc& file, QWidget* parent)
    : ZVModelPage(PageCaption(ZVPropertyModels::Mode::File), std::make_unique<ZVStandardPropertiesModel>(file), parent) {}

ZVPartProperties::ZVPartProperties(ZVPartRef& ref, QWidget* parent)
    : ZVModelPage(PageCaption(ZVPropertyModels::Mode::Reference), std::make_unique<ZVStandardPropertiesModel>(ref),
                  parent) {}

ZVPartProperties::ZVPartProperties(ZVPartDoc& shown, ZVStandardPropertiesModel::Placed& placed, QWidget* parent)
    : ZVModelPage(PageCaption(ZVPropertyModels::Mode::Reference),
                  std::make_unique<ZVStandardPropertiesModel>(shown, placed), parent) {}

void ZVPartProperties::BuildControls() {
    auto* form = new QFormLayout(this);
    static const char* const kLabels[] = {"Title", "Subject", "Author", "Keywords", "Last saved by", "Revision"};
    // Slots 0 to 5 are the line edits. The label order must match kControls and the model's
    // values: i = 2 gives Author, id 1087 and values[2].
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = new QLineEdit(this);
        form->addRow(QString::fromLatin1(kLabels[i]), edits_[i]);
        AddControl(kControls[i], edits_[i]);
    }
    material_ = new ZVHistoryCombo(this);
    vendor_ = new ZVHistoryCombo(this);
    // setEditText has no effect on a combo that is not editable, so SetFieldText relies on this.
    for (ZVHistoryCombo* combo : {material_, vendor_}) combo->setEditable(true);
    material_->LoadHistory(QStringLiteral("PropMaterial"), false);
    vendor_->LoadHistory(QStringLiteral("PropVendor"), false);
    form->addRow(QStringLiteral("Material"), material_);
    form->addRow(QStringLiteral("Vendor"), vendor_);
    AddControl(kControls[6], material_);
    AddControl(kControls[7], vendor_);
    comments_ = new QPlainTextEdit(this);
    form->addRow(QStringLiteral("Comments"), comments_);
    AddControl(kControls[8], comments_);
    created_ = new QLabel(this);
    saved_ = new QLabel(this);
    form->addRow(QStringLiteral("Created"), created_);
    form->addRow(QStringLiteral("Last saved"), saved_);
    AddControl(kCreated, created_);
    AddControl(kSaved, saved_);
}

// An index outside 0 to 8 gives an empty text; for the others the widgets must already exist.
QString ZVPartProperties::FieldText(int index) const {
    if (index >= 0 && index < 6) return edits_[index]->text();
    if (index == 6) return material_->currentText();
    if (index == 7) return vendor_->currentText();
    if (index == 8) return comments_->toPlainText();
    return {};
}

void ZVPartProperties::SetFieldText(int index, const QString& text) {
    if (index >= 0 && index < 6)
        edits_[index]->setText(text);
    else if (index == 6)
        material_->setEditText(text);
    else if (index == 7)
        vendor_->setEditText(text);
    else if (index == 8)
        comments_->setPlainText(text);
}

void ZVPartProperties::ToControls() {
    const std::vector<std::string>& v = Properties().values;
    // When the model holds fewer than nine values, the remaining slots show empty texts.
    for (int i = 0; i < 9; ++i)
        SetFieldText(i, QString::fromStdString(i < static_cast<int>(v.size()) ? v[i] : std::string()));
    created_->setText(QString::fromStdString(Properties().created));
    saved_->setText(QString::fromStdString(Properties().saved));
}

bool ZVPartProperties::FromControls() {
    std::vector<std::string>& v = Properties().values;
    // The resize makes all nine slots writable and drops anything beyond them.
    v.resize(9);
    for (int i = 0; i < 9; ++i) v[i] = FieldText(i).toStdString();
    return true;
}

// Replaces the base version to save the histories between reading the fields and applying the
// model, so SaveHistory runs even when ApplyAndRecord then returns false.
bool ZVPartProperties::OnApply() {
    if (!FromControls()) return false;
    material_->SaveHistory(true);
    vendor_->SaveHistory(true);
    return Model().ApplyAndRecord();
}

/*
 * Drives a page around its model: set-up loads the model, then builds and fills the controls, and
 * OK reads them back and applies it. Derived pages supply the transfer methods and register
 * controls by id, which ties user actions and enabling to the model.
 */
#include "dialog/options/ZVModelPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

ZVModelPage::ZVModelPage(const QString& caption, std::unique_ptr<ZVPageModel> model, QWidget* parent)
    : ZVPropertyPage(caption, parent), model_(std::move(model)) {}

ZVModelPage::~ZVModelPage() = default;

QWidget* ZVModelPage::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// These signals do not come from setText, setChecked or setCurrentIndex, so filling the controls
// marks nothing. Typing sets the marks only, and the values are read later.
void ZVModelPage::AddControl(int id, QWidget* control) {
    controls_[id] = control;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this] { OnControlCommand(); });
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textEdited, this, [this] {
            SetModified(true);
            model_->SetModified(true);
        });
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        connect(combo, &QComboBox::activated, this, [this] { OnControlCommand(); });
}

void ZVModelPage::ApplyEnabling() {
    for (const auto& [id, control] : controls_) control->setEnabled(model_->IsEnabled(id));
}

void ZVModelPage::OnControlCommand() {
    SetModified(true);
    model_->SetModified(true);
    (void)FromControls();
    ApplyEnabling();
}

void ZVModelPage::OnInitDialog() {
    // Load comes first because BuildControls may already read the model, as the part settings page
    // does for its colour table.
    model_->Load();
    BuildControls();
    ToControls();
    ApplyEnabling();
    if (!KeepsModifiedAfterInit()) {
        SetModified(false);
        model_->SetModified(false);
    }
}

bool ZVModelPage::OnApply() {
    if (!FromControls()) return false;
    return model_->ApplyAndRecord();
}

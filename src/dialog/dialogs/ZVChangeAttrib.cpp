/*
 * Asks which attributes to change and to what, and turns the answer into the choice of the
 * command. The controls hold what the user sees and values_ the last state read from them, so the
 * controls are read before values_ is used or changed. Attributes can also be taken from a picked
 * entity, which updates values_ and shows it again.
 */
#include "dialog/dialogs/ZVChangeAttrib.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVChangeAttribChoice.h"
#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {
// Null without a main frame, or when its window is no QWidget; the dialog then has no parent.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}
}  // namespace

bool ZVChangeAttrib::Run(ZVPartDoc& doc, ZVChangeAttribChoice& choice) {
    ZVChangeAttrib dialog(&doc, MainWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The level is resolved, and if need be made, only after OK and only when the level is to be
    // changed, so a cancelled dialog adds none.
    ZVAttrRules::ToChoice(dialog.values_, dialog.values_.setLevel ? dialog.GetLevel(true) : nullptr, choice);
    return true;
}

void ZVChangeAttrib::Register() {
    ZVChangeAttribDialog::SetRunner(&ZVChangeAttrib::Run);
}

ZVChangeAttrib::ZVChangeAttrib(ZVPartDoc* document, QWidget* parent)
    : QDialog(parent),
      document_(document ? document : GetActivePartDoc()),
      values_(ZVAttrRules::ChangeDefaults()) {
    setWindowTitle(QStringLiteral("Change Attributes"));
    controls_ = new ZVAttrControls(document_, true, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controls_);
    layout->addWidget(buttons);
    // Shown before the Command handler is connected, so this first filling cannot reach it.
    controls_->Show(values_);
    connect(controls_, &ZVAttrControls::Command, this, [this](int id) {
        if (id == ZVAttrControls::kValueChanged) return;
        if (id != ZVAttrControls::kSetFromEntity) {
            controls_->Read(values_);
            controls_->Enable(values_);
            return;
        }
        const int event = SetFromEnt();
        // After a completed or backed-out pick the dialog stays open; for another event
        // ReturnToDialog decides whether it closes as cancelled.
        if (event == EvNone || event == EvBackup) return;
        if (ZVTempEnable::ReturnToDialog(*this, event)) reject();
    });
}

ZVChangeAttrib::~ZVChangeAttrib() = default;

ZVLevel* ZVChangeAttrib::GetLevel(bool create) {
    ZVLevelCombo* combo = controls_->LevelCombo();
    const std::vector<ZVLevel*> chosen = combo->ChosenLevels();
    if (!chosen.empty()) return chosen.front();
    if (!create) return nullptr;
    // Uses the text last read into values_, so the controls must be read beforehand, as accept
    // does.
    return ZVLevelCombo::ResolveLevel(document_, values_.levelText, true);
}

int ZVChangeAttrib::SetFromEnt() {
    if (!document_) return EvBackup;
    // Keeps the user's pending entries, which showing the values again below would otherwise
    // replace with older ones.
    controls_->Read(values_);
    zv_ptr<ZVEntity> picked;
    const Events event = PickAttributeSource(*document_, this, kSetFromEntityPrompt, kPickFlags, picked);
    if (event != EvNone) return event;
    const ZVEntity* e = picked.get();
    if (!e) return EvBackup;
    ZVLevel* level = nullptr;
    ZVAttrRules::TakeForChange(values_, *e, level);
    controls_->Show(values_);
    if (level) controls_->LevelCombo()->SetLevel(level);
    // Reads back once more so that values_ also reflects the level just set in the combo.
    controls_->Read(values_);
    return EvNone;
}

void ZVChangeAttrib::accept() {
    controls_->Read(values_);
    QDialog::accept();
}

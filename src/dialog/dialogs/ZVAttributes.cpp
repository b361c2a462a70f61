/*
 * Every step works on one set of values: the controls are read into values_, a ZVAttrRules
 * function changes them, and they are shown again. The constructor loads them from the document,
 * OnLevelChanged and SetFromEnt replace part or all of them, and accept writes them back. The
 * chosen level is held by the level combo instead, which OnInitDialog fills. The document's active
 * attributes change only in accept.
 */
#include "dialog/dialogs/ZVAttributes.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Without a document the values keep their struct defaults and accept stores nothing, so the
// methods below test document_ before using it.
ZVAttributes::ZVAttributes(ZVPartDoc* document, QWidget* parent)
    : ZVStickyDialog("", kTemplate, parent), document_(document ? document : GetActivePartDoc()) {
    setWindowTitle(QStringLiteral("Active Attributes"));
    if (document_) ZVAttrRules::FromActive(values_, *document_);
    controls_ = new ZVAttrControls(document_, false, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controls_);
    layout->addWidget(buttons);
    connect(controls_->LevelCombo(), &ZVTreeComboBox::selChanged, this, [this] { OnLevelChanged(); });
    // A typed level counts once the user leaves the field.
    if (QLineEdit* field = controls_->LevelCombo()->lineEdit())
        connect(field, &QLineEdit::editingFinished, this, [this] { OnLevelChanged(); });
    connect(controls_, &ZVAttrControls::Command, this, [this](int id) {
        if (id != ZVAttrControls::kSetFromEntity) return;
        const int event = SetFromEnt();
        // Back-up and a value stay in the dialog; escape, close and a change of part go on to the
        // main window; anything else cancels.
        if (event == EvNone || event == EvBackup) return;
        if (ZVTempEnable::ReturnToDialog(*this, event)) reject();
    });
}

ZVAttributes::~ZVAttributes() = default;

bool ZVAttributes::OnInitDialog() {
    (void)ZVStickyDialog::OnInitDialog();
    ZVLevelCombo* combo = controls_->LevelCombo();
    combo->Init(0, 0, 0);
    if (document_) combo->SetLevel(document_->GetActiveLevel(false));
    controls_->Show(values_);
    return true;
}

// Reading first keeps what the user changed in the other controls. A level with width 5 and colour
// 255 then sets the width index to 2 and leaves the colour alone. When GetLevel gives null, as for
// a typed level that does not exist yet, the values are shown again unchanged.
void ZVAttributes::OnLevelChanged() {
    controls_->Read(values_);
    if (const ZVLevel* level = controls_->LevelCombo()->GetLevel()) ZVAttrRules::FromLevel(values_, *level);
    controls_->Show(values_);
}

int ZVAttributes::SetFromEnt() {
    // EvBackup makes the command handler keep the dialog open; the same code covers a pick that
    // ends without an entity.
    if (!document_) return EvBackup;
    controls_->Read(values_);
    zv_ptr<ZVEntity> picked;
    const Events event = PickAttributeSource(*document_, this, kSetFromEntityPrompt, 0, picked);
    if (event != EvNone) return event;
    const ZVEntity* e = picked.get();
    if (!e) return EvBackup;
    ZVLevel* level = nullptr;
    // An even width comes out lower here than on the attribute page: width 4 gives index 1, shown
    // as width 3, where WidthIndex would give 2.
    ZVAttrRules::TakeFromEntityActive(values_, *e, level);
    controls_->Show(values_);
    if (level) controls_->LevelCombo()->SetLevel(level);
    return EvNone;
}

void ZVAttributes::accept() {
    controls_->Read(values_);
    ZVStickyDialog::accept();
    if (!document_) return;
    ZVLevelCombo* combo = controls_->LevelCombo();
    ZVLevel* level = combo->GetLevel();
    // Blank text creates nothing and leaves the active level as it was.
    if (!level && !combo->ComboText().trimmed().isEmpty()) {
        // A level typed that does not exist yet is made, as its own undo step.
        zv_experiment step(document_);
        level = combo->CreateLevel();
        if (level) step.note_state();
    }
    if (level) (void)document_->SetActiveLevel(level, document_->GetActiveLayout());
    // Written from the dialog's values and after the level is set, so attributes edited after
    // choosing a level win over those the level defines.
    ZVAttrRules::WriteActive(values_, *document_);
}

/*
 * Keeps one ZVAttrValues record between the settings, the bound entity and the page's controls: it
 * is filled from the first two, shown when the page is set up, read back on demand and written out
 * by OnApply. The entity and level pointers are weak, so they can turn null while the page is open
 * and are tested at use. Controls exist only after OnInitDialog; before that GetLevel, SetFromEnt
 * and OnApply work on the record alone.
 */
#include "dialog/dialogs/ZVAttrPage.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QDialog>
#include <QVBoxLayout>

namespace {

constexpr std::uint8_t kWeak = 6;  // the pointer goes null when its atom is deleted
// Set by the first OnInitDialog of the run and never reset. Until then OnApply on any page returns
// true without touching entity or settings.
bool g_anyPageInitialised = false;

}  // namespace

bool ZVAttrPage::AnyPageInitialised() {
    return g_anyPageInitialised;
}

ZVAttrPage::ZVAttrPage(unsigned captionId, ZVPartDoc* document, const char* settingsName, QWidget* parent)
    : ZVPropertyPage(captionId != 0 ? QString::fromStdString(ZVWinApp::LoadString(captionId))
                                    : QStringLiteral("Attributes"),
                     parent),
      document_(document ? document : GetActivePartDoc()),
      entity_(zv_ptr_base(nullptr, kWeak)),
      level_(zv_ptr_base(nullptr, kWeak)),
      settingsName_(settingsName ? settingsName : "") {
    ZVAttrRules::ReadSettings(values_, settingsName_);
}

ZVAttrPage::~ZVAttrPage() = default;

void ZVAttrPage::SetRegistryName(const char* name) {
    settingsName_ = name ? name : "";
    ZVAttrRules::ReadSettings(values_, settingsName_);
    if (controls_) controls_->LevelCombo()->setEditText(QString::fromStdString(values_.levelText));
}

// The bound entity's own part comes first, so picks and level lookups happen in the part that
// holds it. Without one, the active part is asked for again if the constructor found none.
ZVPartDoc* ZVAttrPage::Document() const {
    if (ZVEntity* e = entity_.get())
        if (ZVPartDoc* doc = e->GetDocument()) return doc;
    return document_ ? document_ : GetActivePartDoc();
}

void ZVAttrPage::SetEntity(ZVEntity* entity, bool load) {
    entity_ = entity;
    boundMode_ = load;
    if (!entity) return;
    // BindEntity changes the level only when loading. Null is a real answer there, for an entity
    // with a draw instance, so level_ is then replaced even by null.
    ZVLevel* level = level_.get();
    ZVAttrRules::BindEntity(values_, *entity, load, level);
    if (load) level_ = level;
}

void ZVAttrPage::SetPageLevel(ZVLevel* level) {
    level_ = level;
    if (controls_ && level) controls_->LevelCombo()->SetLevel(level);
}

void ZVAttrPage::OnInitDialog() {
    g_anyPageInitialised = true;
    controls_ = new ZVAttrControls(document_, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(controls_);
    ZVLevelCombo* combo = controls_->LevelCombo();
    if (values_.levelShown) {
        combo->SetLevelNumberString(values_.levelText);
        combo->Init(0, 0, 0);
        // A bound page shows the entity's level in the picker; an unbound page takes over the
        // level the picker has settled on from the remembered text.
        if (boundMode_)
            combo->SetLevel(level_.get());
        else
            level_ = combo->GetLevel();
    } else {
        // The settings may have remembered a set level. With the row hidden that must not count,
        // and GetLevel answers null once the flag is off.
        values_.setLevel = false;
    }
    if (!values_.fillShown) values_.setFill = false;
    if (!values_.styleAllowed) values_.setStyle = false;
    // The controls are filled before the connection is made, so a command sent while filling does
    // not reach OnCheck and the page opens unmodified.
    controls_->Show(values_);
    connect(controls_, &ZVAttrControls::Command, this, [this](int id) {
        if (id == ZVAttrControls::kValueChanged)
            SetModified(true);
        else if (id == ZVAttrControls::kSetFromEntity)
            OnSetFromEnt();
        else
            OnCheck(id);
    });
    SetModified(false);
}

void ZVAttrPage::OnCheck(int id) {
    controls_->Read(values_);
    controls_->Enable(values_);
    SetModified(true);
    ZVEntity* e = entity_.get();
    if (!e) return;
    using ZVAttrRules::Attr;
    // Each of these four commands pushes just its own attribute into the entity. Level and fill
    // commands end at default: they are read into the record, but the entity is not changed here.
    switch (id) {
        case ZVAttrControls::kColourOn:
            ZVAttrRules::Preview(values_, *e, boundMode_, Attr::Color);
            break;
        case ZVAttrControls::kStyleOn:
            ZVAttrRules::Preview(values_, *e, boundMode_, Attr::Style);
            break;
        case ZVAttrControls::kWidthOn:
            ZVAttrRules::Preview(values_, *e, boundMode_, Attr::Width);
            break;
        case ZVAttrControls::kPenOn:
            ZVAttrRules::Preview(values_, *e, boundMode_, Attr::Pen);
            break;
        default:
            break;
    }
}

ZVLevel* ZVAttrPage::GetLevel() {
    if (controls_) controls_->Read(values_);
    if (!values_.setLevel) return nullptr;
    if (controls_) {
        if (ZVLevel* chosen = controls_->LevelCombo()->CreateLevel()) level_ = chosen;
        return level_.get();
    }
    if (ZVLevel* chosen = level_.get()) return chosen;
    return values_.levelText.empty() ? nullptr
                                     : ZVLevelCombo::ResolveLevel(Document(), values_.levelText, true);
}

std::string ZVAttrPage::GetLevelString() const {
    if (const ZVLevel* level = level_.get()) return level->GetLevelNumberString();
    return controls_ ? controls_->LevelCombo()->ComboText().toStdString() : values_.levelText;
}

bool ZVAttrPage::OnApply() {
    if (!g_anyPageInitialised) return true;
    if (controls_) controls_->Read(values_);
    if (ZVEntity* e = entity_.get()) {
        // GetLevel can make a missing level, so it is asked only when the entity may have to move.
        // The settings are written afterwards and so get the number of a level made here.
        ZVLevel* level = boundMode_ && values_.setLevel ? GetLevel() : nullptr;
        ZVAttrRules::Apply(values_, *e, boundMode_, level);
    }
    ZVAttrRules::WriteSettings(values_, settingsName_, GetLevelString());
    return true;
}

int ZVAttrPage::SetFromEnt() {
    ZVPartDoc* doc = Document();
    if (!doc) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kNoDocument);
        return EvBackup;
    }
    if (controls_) controls_->Read(values_);
    zv_ptr<ZVEntity> picked;
    const Events event = PickAttributeSource(*doc, window(), kSetFromEntityPrompt, 0, picked);
    if (event != EvNone) return event;
    const ZVEntity* e = picked.get();
    if (!e) return EvBackup;
    ZVLevel* level = nullptr;
    ZVAttrRules::TakeFromEntity(values_, *e, level);
    level_ = level;
    if (controls_) {
        // Show has to come before the OnCheck round: each OnCheck reads the record back from the
        // controls, and unfilled controls would put the old values over the picked ones.
        controls_->Show(values_);
        if (level) controls_->LevelCombo()->SetLevel(level);
        for (const int id : {ZVAttrControls::kStyleOn, ZVAttrControls::kWidthOn, ZVAttrControls::kPenOn,
                             ZVAttrControls::kColourOn, ZVAttrControls::kLevelOn, ZVAttrControls::kFillOn})
            OnCheck(id);
    }
    return EvNone;
}

void ZVAttrPage::OnSetFromEnt() {
    const int event = SetFromEnt();
    // EvBackup also stands for a missing document and for a pick without an entity; the sheet
    // stays open in these cases.
    if (event == EvNone || event == EvBackup) return;
    auto* sheet = qobject_cast<QDialog*>(window());
    SetModified(true);
    if (!sheet) return;
    // Escape, close and a change of active part are passed on to the main window, so the command
    // around the sheet ends the same way; every other ending closes the sheet as cancelled.
    if (ZVTempEnable::ReturnToDialog(*sheet, event)) sheet->reject();
}

#include "dialog/options/ZVSubAttrPage.h"

#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"

namespace {
constexpr std::uint8_t kWeak = 6;  // the pointer goes null when its atom is deleted
}  // namespace

ZVSubAttrPage::ZVSubAttrPage(unsigned captionId, ZVPartDoc* document, const char* settingsName, QWidget* parent)
    : ZVAttrPage(captionId, document, settingsName, parent), entity_(zv_ptr_base(nullptr, kWeak)) {
    // The parts of an entity have no fill of their own.
    SetFillShown(false);
}

void ZVSubAttrPage::SetEntity(ZVEntity* entity, bool load, int index) {
    entity_ = entity;
    load_ = load;
    index_ = index;
    if (!entity || !load) return;
    ZVEntityAttrib a;
    entity->GetSubAttrib(index, a);
    SetAttribs(a.basic);
    if (Values().levelShown) SetPageLevel(entity->GetLevel());
}

void ZVSubAttrPage::OnInitDialog() {
    ZVAttrPage::OnInitDialog();
    // The picker starts on the remembered level; a loaded part shows its entity's.
    if (ZVEntity* e = entity_.get(); e && load_ && Values().levelShown) SetPageLevel(e->GetLevel());
}

bool ZVSubAttrPage::OnApply() {
    if (!AnyPageInitialised()) return true;
    if (!ZVAttrPage::OnApply()) return false;
    ZVEntity* e = entity_.get();
    if (!e) return true;
    ZVEntityAttrib a;
    GetAttribs(a.basic);
    e->SetSubAttrib(index_, a);
    e->Update(nullptr);
    return true;
}

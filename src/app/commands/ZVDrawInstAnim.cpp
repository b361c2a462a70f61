#include "app/commands/ZVDrawInstAnim.h"

#include "app/frame/ZVInputEvent.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"

namespace {

ZVCoord OriginOf(const ZVDrawInst* instance) {
    ZVCoord origin(0, 0, 0);
    if (instance) instance->ToWorld(origin);
    return origin;
}

}  // namespace

ZVDrawInstAnim::ZVDrawInstAnim(ZVDrawInst* instance, ZVPartDoc* doc)
    : ZVAnim(nullptr, false, false), instance_(zv_ptr_base(instance, kPtrStandard)) {
    if (doc) step_.emplace(doc);
    SetMode(kTrack);  // the base point follows the cursor; the view moves itself, not the segment
    SetBasePt(OriginOf(instance));
}

ZVDrawInstAnim::~ZVDrawInstAnim() = default;  // an open scope rejects what it holds

void ZVDrawInstAnim::Accept() {
    if (!step_) return;
    step_->note_state();
    step_.reset();
}

ZVDrawInst* ZVDrawInstAnim::GetInstance() const {
    ZVDrawInst* instance = ZVDrawInst::downcast(instance_.get());
    return instance && !instance->is_ghost() ? instance : nullptr;
}

void ZVDrawInstAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    if (!step_) return;  // accepted: the view stays where it was put
    ZVDrawInst* instance = GetInstance();
    if (!instance) return;
    const ZVCoord at = guide_ ? guide_(GetBasePt()) : GetBasePt();
    instance->SetPosition(&at, nullptr, false);
    instance->UpdateAll();
    instance->OnUpdate();
}

#include "app/views/ZVLayoutPrint.h"

#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"

ZVLayoutPrint::ZVLayoutPrint(ZVDocumentContext* doc, ZVLayout* layout) : change_(doc), layout_(layout) {
    if (!layout_) return;
    borderWasOn_ = layout_->GetBorder();
    if (borderWasOn_) layout_->SetBorder(false);
    active_.inst = layout_->GetActiveInstance();
    if (active_.inst) active_.inst->SetActive(false);
}

ZVLayoutPrint::~ZVLayoutPrint() {
    // The border comes back; then the change scope ends unkept, which rejects whatever the print
    // changed, and the active view shows as active.
    if (layout_ && borderWasOn_) layout_->SetBorder(true);
}

ZVLayoutPrint::ActiveAgain::~ActiveAgain() {
    if (inst) inst->SetActive(true);
}

// The part's windows as the document keeps them: the model and layout frames, the frame that is
// active, their records in the frame-layout bytes, and the title they show.
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "platform/storage/ZVArchive.h"

void ZVPartDoc::SetModelFrame(ZVPartFrameLink* frame) {
    modelFrame_ = frame;
    if (frame) frame->SetFrameTitle(windowTitle_);
    ForEachExtDoc([&](ZVXDocument& x) { x.OnSetModelFrame(frame); });
}

void ZVPartDoc::SetLayoutFrame(ZVPartFrameLink* frame) {
    layoutFrame_ = frame;
    if (frame) frame->SetFrameTitle(windowTitle_);
    ForEachExtDoc([&](ZVXDocument& x) { x.OnSetLayoutFrame(frame); });
}

ZVPartFrameLink* ZVPartDoc::GetActiveFrame() const { return InLayoutMode() ? layoutFrame_ : modelFrame_; }

void ZVPartDoc::StoreFrameLayout() {
    if (!modelFrame_) return;
    ZVArchive ar;
    modelFrame_->SerializeFrame(ar);
    if (layoutFrame_) layoutFrame_->SerializeFrame(ar);
    record_.frameLayout = ar.Bytes();
}

void ZVPartDoc::ArrangeWindows() {
    if (!modelFrame_ || record_.frameLayout.empty()) return;
    // The bytes are copied: showing a record may run code that saves the part again.
    const std::vector<std::uint8_t> bytes = record_.frameLayout;
    ZVArchive ar(bytes);
    modelFrame_->SerializeFrame(ar);
    if (!ar.Failed() && layoutFrame_ && !ar.AtEnd()) layoutFrame_->SerializeFrame(ar);
}

void ZVPartDoc::SetWindowTitle(const std::string& title) {
    windowTitle_ = title;
    if (modelFrame_) modelFrame_->SetFrameTitle(title);
    if (layoutFrame_) layoutFrame_->SetFrameTitle(title);
}

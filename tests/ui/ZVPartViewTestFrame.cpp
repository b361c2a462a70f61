/*
 * Owns a headless frame, gives it the active part and passes on its core and worm view.
 */
#include "ZVPartViewTestFrame.h"

#include "app/frame/ZVHeadlessFrame.h"

struct ZVPartViewTestFrame::Impl {
    ZVHeadlessFrame frame;
};

ZVPartViewTestFrame::ZVPartViewTestFrame(ZVPartDoc* active) : impl_(std::make_unique<Impl>()) {
    impl_->frame.SetActivePartDoc(active);
}

// Defaulted here because unique_ptr can delete Impl only where it is complete.
ZVPartViewTestFrame::~ZVPartViewTestFrame() = default;

ZVMainFrameCore& ZVPartViewTestFrame::Core() {
    return impl_->frame.Core();
}

ZVWormFollower* ZVPartViewTestFrame::WormView() {
    return impl_->frame.Core().GetWormView();
}

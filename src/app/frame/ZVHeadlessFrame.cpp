/*
 * Builds and tears down a displayless frame and passes idle calls and commands to optional
 * callbacks.
 */
#include "app/frame/ZVHeadlessFrame.h"

ZVHeadlessFrame::ZVHeadlessFrame(ZVWaitSource* wait) : other_(wait) {
    // The core comes first because the bar's constructor needs it; until then ConvBar() has no
    // bar.
    core_ = std::make_unique<ZVMainFrameCore>(*this);
    bar_ = std::make_unique<ZVBasicConvBar>(*core_);
}

// The bar goes before the core it posts to.
ZVHeadlessFrame::~ZVHeadlessFrame() {
    bar_.reset();
    core_.reset();
}

bool ZVHeadlessFrame::OnIdle(long count) {
    ++idleCalls_;
    if (count == 0) core_->OnIdle();
    return idleHook_ ? idleHook_(count) : false;
}

bool ZVHeadlessFrame::RouteCommand(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    return router_ ? router_(id, code, ui) : false;
}

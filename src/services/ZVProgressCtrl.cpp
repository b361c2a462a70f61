#include "services/ZVProgressCtrl.h"

#include "services/ZVProgressSink.h"
#include "services/ZVWinApp.h"

#include <cstdint>
#include <limits>

ZVProgressCtrl* ZVProgressCtrl::s_pLastProgressCtrl = nullptr;

ZVProgressCtrl::ZVProgressCtrl(std::string_view text, unsigned range, bool subdivide, unsigned low,
                               unsigned position, unsigned step)
    : sink_(&ZVProgressSink::Current()),
      parent_(s_pLastProgressCtrl),
      low_(low),
      range_(range),
      step_(step),
      position_(position),
      subdivide_(subdivide),
      text_(text) {
    Init();
}

ZVProgressCtrl::ZVProgressCtrl(unsigned textId, unsigned range, bool subdivide, unsigned low,
                               unsigned position, unsigned step)
    // A nested scope shows its parent's text: its own is not looked up.
    : ZVProgressCtrl(s_pLastProgressCtrl ? std::string() : ZVWinApp::LoadString(textId), range, subdivide,
                     low, position, step) {}

void ZVProgressCtrl::Init() {
    InitScope();
    stepping_ = range_ != 0 && !Inert();
}

void ZVProgressCtrl::InitScope() {
    if (parent_ == nullptr) {
        interval_ = range_ / s_nMaxSteps;
        s_pLastProgressCtrl = this;
        // Locked first: the status bar making room for the bar must not repaint the windows.
        sink_->LockRepaint(true);
        Display();
        return;
    }
    subdivide_ = parent_->subdivide_;
    text_ = parent_->text_;
    if (!subdivide_) return;
    // The scope stands for one step of its parent: its range is the parent's times its own, and it
    // starts where the parent stands. Ranges too large for the bar's numbers would wrap and move
    // the bar backwards; such a scope keeps out of the display as a non-subdividing one does.
    const std::uint64_t range = std::uint64_t(parent_->range_) * range_;
    const std::uint64_t position = std::uint64_t(parent_->position_) * range_ + position_;
    constexpr std::uint64_t kMax = std::numeric_limits<unsigned>::max();
    if (range > kMax || position > kMax) {
        subdivide_ = false;
        return;
    }
    range_ = unsigned(range);
    position_ = unsigned(position);
    parent_->Push();
    interval_ = range_ / s_nMaxSteps;
    s_pLastProgressCtrl = this;
    needsDisplay_ = true;
}

ZVProgressCtrl::~ZVProgressCtrl() {
    if (parent_ == nullptr) {
        sink_->End();
        sink_->LockRepaint(false);
    }
    s_pLastProgressCtrl = parent_;
}

void ZVProgressCtrl::Display() {
    if (range_ == 0) return;
    sink_->Start(text_, low_, range_, step_);
    sink_->SetPos(position_);
    needsDisplay_ = false;
}

void ZVProgressCtrl::Update() {
    counter_ = 0;
    if (needsDisplay_)
        Display();
    else if (interval_ == 1)
        sink_->StepIt();
    else
        sink_->SetPos(position_);
}

void ZVProgressCtrl::Set(unsigned position) {
    // A scope that shows nothing moves nothing either: an inert scope's own position would put the
    // enclosing scope's bar somewhere it never was.
    if (range_ == 0 || Inert()) return;
    if (position == position_ && !needsDisplay_) return;
    position_ = position;
    if (needsDisplay_)
        Display();
    else
        sink_->SetPos(position_);
}

void ZVProgressCtrl::SetRange(unsigned low, unsigned range, unsigned step) {
    low_ = low;
    range_ = range;
    step_ = step;
    stepping_ = range_ != 0 && !Inert();
    if (!Inert()) Display();
}

void ZVProgressCtrl::SetText(std::string_view text) {
    text_ = text;
    if (!Inert()) Display();
}

ZVProgressCtrl::Data ZVProgressCtrl::GetData() const {
    return Data{low_, range_, subdivide_, step_, position_, text_};
}

#include "ui/ZVPartViewWidget.h"

ZVPartViewWidget::ZVPartViewWidget(std::unique_ptr<ZVPartViewCore> core, QWidget* parent)
    : CHoopsView(parent), core_(std::move(core)) {
    if (core_) core_->SetWindow(this);
}

ZVPartViewWidget::~ZVPartViewWidget() {
    if (core_) core_->SetWindow(nullptr);
}

void ZVPartViewWidget::RequestRepaint() { update(); }

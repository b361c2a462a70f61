#pragma once
// The picture of a cutting-plane line on its page: the line drawn in its own plane in the page's
// text colour and, while a placed line is edited, a cross on its selected position. A line that is
// not on display (the placing command's template) is drawn into the picture's own segment and
// leaves it when the picture goes.
#include <cstddef>

class QWidget;
class ZVCuttingPlaneLine;
class ZVHoopsWnd;

class ZVCuttingPlaneLinePreview {
public:
    ZVCuttingPlaneLinePreview(ZVCuttingPlaneLine& line, bool editing, QWidget* parent);
    ~ZVCuttingPlaneLinePreview();
    ZVCuttingPlaneLinePreview(const ZVCuttingPlaneLinePreview&) = delete;
    ZVCuttingPlaneLinePreview& operator=(const ZVCuttingPlaneLinePreview&) = delete;

    ZVHoopsWnd* Window() const { return window_; }
    // Redraws the line, moves the cross to position `selected` (-1: none) and fits the picture.
    void Refresh(std::ptrdiff_t selected = -1);

private:
    ZVCuttingPlaneLine& line_;
    bool editing_;
    ZVHoopsWnd* window_ = nullptr;
    long segment_ = 0;
    long marker_ = 0;
    bool drawnHere_ = false;
};

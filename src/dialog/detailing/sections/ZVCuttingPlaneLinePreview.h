#pragma once
// The picture of a cutting-plane line on its page, seen in its own plane: a line on display as it is
// drawn, one that is not (the placing command's template) drawn into the picture's own segment in the
// page's text colour, which it leaves when the picture goes; while a placed line is edited, a cross
// on its selected position.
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
    long included_ = 0;  // the line's own segment, shown in the picture
    bool drawnHere_ = false;
};

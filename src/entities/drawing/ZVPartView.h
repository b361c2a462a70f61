#pragma once
// Stand-in for a window that shows a part, until the view classes arrive: what the document asks
// of its views is their kind (model viewport or layout sheet) and the orientation they show, which
// the construction plane follows while none is active. A view registers itself with its document
// (ZVPartDoc::AddView) and takes itself off before it goes; the document never owns it.
#include "core/ZVMatrix.h"

class ZVPartView {
public:
    enum class Kind { Model, Layout };

    explicit ZVPartView(Kind kind = Kind::Model) : kind_(kind) {}
    virtual ~ZVPartView() = default;

    bool IsModelView() const { return kind_ == Kind::Model; }
    bool IsLayoutView() const { return kind_ == Kind::Layout; }
    // The view's orientation in the display space of its part (rotation only, no zoom).
    virtual void GetDisplayMatrix(ZVMatrix& m) const { m = displayMatrix_; }
    void SetDisplayMatrix(const ZVMatrix& m) { displayMatrix_ = m; }
    // The view's zoom scale (system value 137); 1.0 until a view sets its own.
    virtual double GetScale() const { return scale_; }
    virtual void SetScale(double scale) { scale_ = scale; }

private:
    Kind kind_;
    ZVMatrix displayMatrix_;
    double scale_ = 1.0;
};

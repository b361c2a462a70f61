#pragma once
// The modify pages of a polyline, a NURBS curve and a cubic spline over their page models: one point
// of the list at a time, chosen with the spin control "number", with markers in the model (every
// point, the current one standing out; the polyline's current vertex alone) and pick buttons whose
// point follows the cursor. Choosing another point shows it and applies nothing typed before;
// leaving a coordinate field applies it to the live curve.
#include "app/commands/ZVModPointListModels.h"
#include "dialog/modify/ZVModPage.h"

#include <memory>

class QCheckBox;
class QLabel;
class QSpinBox;
class ZVNURBSpline;
class ZVPolyline;
class ZVSpline;
class ZVTempMarkerArray;
class ZVTempPolyline;

class ZVModPolylinePage : public ZVModPage {
public:
    explicit ZVModPolylinePage(ZVPolyline& polyline);
    ~ZVModPolylinePage() override;
    ZVModPolylineModel& Model() { return model_; }
    // The pick button: the current vertex follows the cursor until a position is given.
    void PickVertex();

protected:
    void LoadModel() override;
    bool ApplyModel() override;
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    void Choose(int number);
    void Leave();
    void Refresh();  // the marker at the current vertex, "filled" enabled as the vertices allow
    ZVModPolylineModel model_;
    QSpinBox* number_;
    QCheckBox* closed_;
    QCheckBox* filled_;
    std::unique_ptr<ZVTempMarkerArray> marker_;
};

class ZVModNURBSPage : public ZVModPage {
public:
    explicit ZVModNURBSPage(ZVNURBSpline& curve);
    ~ZVModNURBSPage() override;
    ZVModNURBSModel& Model() { return model_; }
    void PickPoint();
    // The drag mode: pick near a control point, then give its new place, until accept; back up
    // while placing leaves that point where it was.
    void Drag();
    // The control polygon as drawn (world points); empty without a document.
    std::vector<ZVCoord> Polygon() const;

protected:
    void LoadModel() override;
    bool ApplyModel() override;
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    void Choose(int number);
    void Leave(bool moved);
    void Rebuild();  // markers and polygon from the copy, the current one standing out
    ZVModNURBSModel model_;
    QSpinBox* number_;
    std::unique_ptr<ZVTempMarkerArray> markers_;
    std::unique_ptr<ZVTempPolyline> polygon_;
};

class ZVModSplinePage : public ZVModPage {
public:
    explicit ZVModSplinePage(ZVSpline& spline);
    ~ZVModSplinePage() override;
    ZVModSplineModel& Model() { return model_; }
    // mode 0 the current node, 1 a point the start tangent points to, 2 the end tangent's.
    void Pick(int mode);
    // A tangent asked for in the model (1 start, 2 end), as the spline command asks it.
    void AskTangent(int mode);

protected:
    void LoadModel() override;
    bool ApplyModel() override;
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    void Choose(int number);
    void Leave(bool node);
    void Rebuild();
    void EnableZ();
    void ShowMessage();
    ZVModSplineModel model_;
    QSpinBox* number_;
    QPushButton* make3D_;
    QLabel* message_;
    std::unique_ptr<ZVTempMarkerArray> markers_;
};

namespace ZVModPointListPages {
// Registers the three pages' makers with ZVEntityEditSheet.
void Register();
}  // namespace ZVModPointListPages

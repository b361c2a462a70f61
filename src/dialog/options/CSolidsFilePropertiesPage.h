#pragma once
// The solids page of a part's File Properties: units, the modeller's spline tolerance and
// coincident distance, the faceting refinement with its edge-length limit, and the display sizes
// of new planes and vectors (ZVSolidsFilePropertiesModel). Moving the units tells the user and
// shows the four lengths converted at once; the limit field follows its check.
#include "app/documents/ZVSolidsFilePropertiesModel.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CSolidsFilePropertiesPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30242;
    static constexpr int kUnits = 1638, kSplineTol = 1632, kCoincident = 1633, kSurfaceDev = 1634,
                         kNormalDev = 1635, kMaxEdge = 1636, kLimitEdge = 1637, kPlaneSize = 1747,
                         kVectorSize = 1748;

    explicit CSolidsFilePropertiesPage(ZVPartDoc& doc, QWidget* parent = nullptr);

    ZVSolidsFilePropertiesModel& Solids() const { return static_cast<ZVSolidsFilePropertiesModel&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;
    // OK writes what the page shows even when nothing was touched.
    bool KeepsModifiedAfterInit() const override { return true; }

private:
    void OnUnitsChanged();

    QComboBox* units_ = nullptr;
    QLineEdit* fields_[7] = {};  // spline, coincident, surface, normal, edge, plane, vector
    QCheckBox* limit_ = nullptr;
};

#pragma once
// The coordinate dimension sheet: the coordinate page (ZVCoordDimPageModel, changes go straight into
// the dimension) and an attribute page, on the symbol sheets' base. Placing, it works on the
// command's template and offers Edit and Move; editing, on the placed dimension, without them and
// without the free-position check. OK while placing keeps the choices for the next placing. The
// coordinate page previews the dimension as the choices change it.
#include "dialog/detailing/dimensions/ZVCoordDimPageModel.h"
#include "dialog/detailing/common/ZVEditMoveSheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class ZVAttrPage;
class ZVCoordinateDim;
class ZVLevel;

class ZVCoordDimSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 385, kEditingCaption = 386;

    ZVCoordDimSheet(ZVCoordinateDim& dim, bool editing, QWidget* parent = nullptr);

    ZVCoordDimPageModel& Model() { return model_; }
    bool IsCoordDimPoint() const { return model_.Point(); }
    ZVLevel* GetLevel();
    QComboBox* UnitsList(bool dual) const { return dual ? dualUnits_ : primaryUnits_; }
    QLineEdit* ScaleField(bool dual) const { return dual ? dualScale_ : primaryScale_; }
    QCheckBox* PointCheck() const { return point_; }

    void done(int result) override;

protected:
    // units, dualunits (list entries 0..6), scale, dualscale (the custom entries'), shrink,
    // display (0..9), 3d and point (0 or 1).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVCoordDimPageModel model_;
    ZVAttrPage* attributes_ = nullptr;
    QLabel* actual_ = nullptr;
    QComboBox *primaryUnits_ = nullptr, *dualUnits_ = nullptr, *display_ = nullptr;
    QLineEdit *primaryScale_ = nullptr, *dualScale_ = nullptr, *shrink_ = nullptr;
    QRadioButton *twoD_ = nullptr, *threeD_ = nullptr;
    QCheckBox* point_ = nullptr;
};

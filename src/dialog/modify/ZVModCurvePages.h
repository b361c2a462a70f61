#pragma once
// The modify pages of a line, a point, an arc and an ellipse over their page models, and the makers
// that give them to the entities' Edit.
#include "app/commands/ZVModCurveModels.h"
#include "dialog/modify/ZVModPage.h"

class QComboBox;
class QLabel;

// The line's ends, its delta (free end - fixed end), its length and which end stays fixed ("fixed":
// 0 the start, 1 the end). Leaving a field moves the free end at once on the page; a value the model
// refuses shows why under the fields and the fields return to what they were.
class ZVModLinePage : public ZVModPage {
public:
    explicit ZVModLinePage(ZVLine& line);
    ZVModLineModel& Model() { return model_; }
    // The pick buttons ("pickStart", "pickEnd"): that end follows the cursor until a position is
    // given, which the end's fields then show; the line takes it at the next read of the fields.
    void PickEnd(bool end);

protected:
    void LoadModel() override;
    bool ApplyModel() override;
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    void LeaveField(ZVModLineModel::Field field);
    void ShowMessage();
    ZVModLineModel model_;
    QComboBox* fixed_;
    QLabel* message_;
};

// The pick button ("pick"): the point follows the cursor until a position is given, where it then
// stands.
class ZVModPointPage : public ZVModPage {
public:
    explicit ZVModPointPage(ZVPoint& point);
    void Pick();

protected:
    void LoadModel() override { model_.Load(); }
    bool ApplyModel() override { return model_.Apply(); }
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    ZVModPointModel model_;
};

// Move ("move") takes the whole arc; the pick button ("pickCentre") lets the arc follow the cursor
// by its centre until a position is given, where the centre then stands.
class ZVModArcPage : public ZVModPage {
public:
    explicit ZVModArcPage(ZVArc& arc);
    void PickCentre();

protected:
    void LoadModel() override { model_.Load(); }
    bool ApplyModel() override { return model_.Apply(); }
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    ZVModArcModel model_;
};

class ZVModEllipsePage : public ZVModPage {
public:
    explicit ZVModEllipsePage(ZVConic& ellipse);

protected:
    void LoadModel() override { model_.Load(); }
    bool ApplyModel() override { return model_.Apply(); }
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    ZVModEllipseModel model_;
};

namespace ZVModCurvePages {
// Registers the four pages' makers with ZVEntityEditSheet (a conic that is no ellipse gets none).
void Register();
}  // namespace ZVModCurvePages

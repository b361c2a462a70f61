#pragma once
// The modify pages of a line, a point, an arc and an ellipse over their page models, and the makers
// that give them to the entities' Edit.
#include "app/commands/ZVModCurveModels.h"
#include "dialog/modify/ZVModPage.h"

class ZVModLinePage : public ZVModPage {
public:
    explicit ZVModLinePage(ZVLine& line);
    ZVModLineModel& Model() { return model_; }

protected:
    void LoadModel() override { model_.Load(); }
    bool ApplyModel() override { return model_.Apply(); }
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    ZVModLineModel model_;
};

class ZVModPointPage : public ZVModPage {
public:
    explicit ZVModPointPage(ZVPoint& point);

protected:
    void LoadModel() override { model_.Load(); }
    bool ApplyModel() override { return model_.Apply(); }
    std::string RecordModel(const std::string& h) const override { return model_.Record(h); }

private:
    ZVModPointModel model_;
};

class ZVModArcPage : public ZVModPage {
public:
    explicit ZVModArcPage(ZVArc& arc);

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

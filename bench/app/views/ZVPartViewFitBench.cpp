// Autoscale of a part view on a part of 1,000,000 lines on 100 levels, in one run:
// - FitWorld: the view fits its camera through the exact extents of the displayed levels;
// - the limit: a plain loop that transforms every line's end points into the camera's axes and
//   takes their box, then places the camera the same way.
// Both sides are checked: each fitted camera must match the box the plain loop finds within a
// pixel of the 800 x 600 window.
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;
constexpr int kLevels = 100;
constexpr int kWidth = 800, kHeight = 600;

struct BigPart {
    ZVHeadlessHost host;
    std::unique_ptr<ZVPartDoc> doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
    std::vector<HPoint> points;  // every end point, as the segment tree keeps it

    BigPart() {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        doc = std::make_unique<ZVPartDoc>();
        model = std::make_unique<HBaseModel>();
        doc->SetDisplayModel(model.get());
        ZVStore& store = doc->GetGDoc(false);
        store.set_undo(false);
        ZVDatabase* db = doc->GetDatabase();
        std::vector<ZVLevel*> levels;
        for (int n = 1; n <= kLevels; ++n) {
            auto* level =
                store.create<ZVLevel>(nullptr, ("L" + std::to_string(n)).c_str(), n, true, true, true);
            db->AddLevel(level);
            levels.push_back(level);
        }
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
        points.reserve(2 * kLines);
        for (int i = 0; i < kLines; ++i) {
            const ZVCoord a(coord(random), coord(random), coord(random) * 0.1);
            const ZVCoord b(coord(random) * 0.5 + 300.0, coord(random), coord(random) * 0.1);
            levels[static_cast<size_t>(i % kLevels)]->add_entity(
                store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
            points.push_back(HPoint::FromDoubles(a.x(), a.y(), a.z()));
            points.push_back(HPoint::FromDoubles(b.x(), b.y(), b.z()));
        }
        {
            ZVOpenSegment open(model->GetModelKey());
            db->AddToHDB(false);
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), nullptr);
        view->SetHView(hview.get());
        view->SetPixelSize(kWidth, kHeight);
        doc->AddView(view.get());
    }
    ~BigPart() {
        doc->RemoveView(view.get());
        view.reset();
        hview.reset();
        doc->SetDisplayModel(nullptr);
        doc.reset();
        model.reset();
    }
    // An oblique camera far from the model, so that each fit has to move it.
    void Start() {
        const HPoint target(-5000, 0, 0), position(-4990, -10, 10), field(1, 1, 0), up(0, 0, 1);
        view->SetCamera(&target, &position, &field, &up);
    }
};

BigPart& Big() {
    static BigPart big;
    return big;
}

struct Box {
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                    -std::numeric_limits<double>::max()};
};

// A camera's axes: right, up and towards the viewer.
struct Axes {
    double right[3], up[3], back[3];
    explicit Axes(const ZVGCamera& c) {
        const double b[3] = {c.position.x - c.target.x, c.position.y - c.target.y, c.position.z - c.target.z};
        const double bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        for (int k = 0; k < 3; ++k) back[k] = b[k] / bl;
        right[0] = c.up.y * back[2] - c.up.z * back[1];
        right[1] = c.up.z * back[0] - c.up.x * back[2];
        right[2] = c.up.x * back[1] - c.up.y * back[0];
        const double rl = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
        for (double& v : right) v /= rl;
        up[0] = back[1] * right[2] - back[2] * right[1];
        up[1] = back[2] * right[0] - back[0] * right[2];
        up[2] = back[0] * right[1] - back[1] * right[0];
    }
    static double Dot(const double (&axis)[3], const HPoint& p) {
        return p.x * axis[0] + p.y * axis[1] + p.z * axis[2];
    }
};

// The box of every end point in the camera's axes (right, up, towards the viewer).
Box PlainBox(const BigPart& big, const ZVGCamera& c) {
    const Axes a(c);
    Box box;
    for (const HPoint& p : big.points) {
        const double v[3] = {a.Dot(a.right, p), a.Dot(a.up, p), a.Dot(a.back, p)};
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = std::min(box.lo[k], v[k]);
            box.hi[k] = std::max(box.hi[k], v[k]);
        }
    }
    return box;
}

ZVGCamera CameraOf(const ZVPartViewCore& view) {
    ZVGCamera c;
    HPoint field;
    view.GetCamera(&c.target, &c.position, &field, &c.up);
    c.fieldWidth = field.x;
    c.fieldHeight = field.y;
    return c;
}

// The fitted camera shows the plain loop's box: its field is 1.1 times the box and its target the
// box's centre, within a pixel.
bool SameBox(const BigPart& big, const ZVGCamera& fitted, const ZVGCamera& before) {
    const Box box = PlainBox(big, before);
    const double w = box.hi[0] - box.lo[0], h = box.hi[1] - box.lo[1];
    const double pixel = std::max(double(fitted.fieldWidth) / kWidth, double(fitted.fieldHeight) / kHeight);
    if (std::fabs(fitted.fieldWidth - 1.1 * w) > pixel || std::fabs(fitted.fieldHeight - 1.1 * h) > pixel)
        return false;
    const Axes a(before);
    return std::fabs(Axes::Dot(a.right, fitted.target) - (box.lo[0] + box.hi[0]) / 2) <= pixel &&
           std::fabs(Axes::Dot(a.up, fitted.target) - (box.lo[1] + box.hi[1]) / 2) <= pixel;
}

void BM_Autoscale_FitWorld(benchmark::State& state) {
    BigPart& big = Big();
    bool same = true;
    for (auto _ : state) {
        state.PauseTiming();
        big.Start();
        const ZVGCamera before = CameraOf(*big.view);
        state.ResumeTiming();
        big.view->FitWorld();
        state.PauseTiming();
        same = same && SameBox(big, CameraOf(*big.view), before);
        state.ResumeTiming();
    }
    if (!same) state.SkipWithError("the fitted camera does not show the plain loop's box");
}

void BM_Autoscale_PlainLoop(benchmark::State& state) {
    BigPart& big = Big();
    bool same = true;
    for (auto _ : state) {
        state.PauseTiming();
        big.Start();
        const ZVGCamera before = CameraOf(*big.view);
        state.ResumeTiming();
        const Box box = PlainBox(big, before);
        // The camera on the box, as the fit places it: same direction and up, the target the box's
        // centre, the field 1.1 times the box.
        ZVGCamera fitted = before;
        const Axes a(before);
        const double(&right)[3] = a.right;
        const double(&up)[3] = a.up;
        const double(&back)[3] = a.back;
        const double c[3] = {(box.lo[0] + box.hi[0]) / 2, (box.lo[1] + box.hi[1]) / 2,
                             (box.lo[2] + box.hi[2]) / 2};
        double world[3];
        for (int k = 0; k < 3; ++k) world[k] = c[0] * right[k] + c[1] * up[k] + c[2] * back[k];
        const double d = 2.5 * std::sqrt((box.hi[0] - box.lo[0]) * (box.hi[0] - box.lo[0]) +
                                         (box.hi[1] - box.lo[1]) * (box.hi[1] - box.lo[1]) +
                                         (box.hi[2] - box.lo[2]) * (box.hi[2] - box.lo[2]));
        fitted.target = HPoint::FromDoubles(world[0], world[1], world[2]);
        fitted.position =
            HPoint::FromDoubles(world[0] + back[0] * d, world[1] + back[1] * d, world[2] + back[2] * d);
        fitted.fieldWidth = static_cast<float>(1.1 * (box.hi[0] - box.lo[0]));
        fitted.fieldHeight = static_cast<float>(1.1 * (box.hi[1] - box.lo[1]));
        big.view->SetCamera(&fitted.target, &fitted.position, nullptr, nullptr);
        const HPoint field(fitted.fieldWidth, fitted.fieldHeight, 0.0f);
        big.view->SetCamera(nullptr, nullptr, &field, nullptr);
        state.PauseTiming();
        same = same && SameBox(big, CameraOf(*big.view), before);
        state.ResumeTiming();
    }
    if (!same) state.SkipWithError("the plain loop's camera does not show its box");
}

}  // namespace

BENCHMARK(BM_Autoscale_FitWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autoscale_PlainLoop)->Unit(benchmark::kMillisecond);

// Autoscale of a part view on a part of 1,000,000 lines on 100 levels, in one run:
// - FitWorld: the view fits its camera through the exact extents of the displayed levels, looking
//   along a direction it has not fitted along before;
// - FitWorldAgain: the same fit again with nothing changed;
// - the limit: a plain loop that transforms every line's end points into the camera's axes and
//   takes their box, then places the camera the same way.
// Both sides are checked: each fitted camera must match the box the plain loop finds within a
// pixel of the 800 x 600 window. Ratios runs the three in turn and reports fit_ratio (FitWorld over
// the plain loop; the target is at most 1.5) and again_ratio (FitWorldAgain over the plain loop; the
// target is at most 0.01); first_fit_ms is the part's first fit, which also makes the points the
// graphics layer keeps per segment for fits (not charged to the other figures).
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVPartViewCore.h"
#include "bench/app/ZVBenchPartScene.h"
#include "core/ZVCoord.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;
constexpr int kLevels = 100;
constexpr int kWidth = 800, kHeight = 600;

struct BigPart : ZVBenchPartScene {
    ZVHeadlessHost host;
    std::vector<HPoint> points;  // every end point, as the segment tree keeps it

    BigPart() {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        ZVStore& store = OpenPart();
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
        OpenView(kWidth, kHeight, false);
        ShowView(false);
    }
    ~BigPart() {
        ClosePart();
    }
    // An oblique camera far from the model, so that each fit has to move it, turned about the
    // vertical by `turn` radians.
    void Start(double turn = 0.0) {
        const double c = std::cos(turn), s = std::sin(turn);
        const HPoint target(-5000, 0, 0), field(1, 1, 0), up(0, 0, 1);
        const HPoint position = HPoint::FromDoubles(-5000 + 10 * c + 10 * s, 10 * s - 10 * c, 10);
        view->SetCamera(&target, &position, &field, &up);
    }
    // A direction no fit has looked along before.
    double NewTurn() { return 0.001 * ++turns; }
    int turns = 0;
    double firstFitSeconds = 0;
};

BigPart& Big() {
    static const std::unique_ptr<BigPart> big = [] {
        auto made = std::make_unique<BigPart>();
        made->Start();
        const auto t0 = std::chrono::steady_clock::now();
        made->view->FitWorld();
        made->firstFitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return made;
    }();
    return *big;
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

// Fits along a new direction: true when the fitted camera shows the plain loop's box.
bool FitNew(BigPart& big, double& seconds) {
    big.Start(big.NewTurn());
    const ZVGCamera before = CameraOf(*big.view);
    const auto t0 = std::chrono::steady_clock::now();
    big.view->FitWorld();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return SameBox(big, CameraOf(*big.view), before);
}

// Fits again along the direction of the last fit, nothing changed.
bool FitAgain(BigPart& big, double& seconds) {
    big.Start(0.001 * big.turns);
    const ZVGCamera before = CameraOf(*big.view);
    const auto t0 = std::chrono::steady_clock::now();
    big.view->FitWorld();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return SameBox(big, CameraOf(*big.view), before);
}

// The plain loop along a new direction, its camera placed as the fit places it.
bool PlainFit(BigPart& big, double& seconds) {
    big.Start(big.NewTurn());
    const ZVGCamera before = CameraOf(*big.view);
    const auto t0 = std::chrono::steady_clock::now();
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
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return SameBox(big, CameraOf(*big.view), before);
}

template <bool (*Side)(BigPart&, double&)>
void Run(benchmark::State& state, const char* failure) {
    BigPart& big = Big();
    for (auto _ : state) {
        double seconds = 0;
        const bool same = Side(big, seconds);
        state.SetIterationTime(seconds);
        if (!same) {
            state.SkipWithError(failure);
            return;
        }
    }
}

void BM_Autoscale_FitWorld(benchmark::State& state) {
    Run<FitNew>(state, "the fitted camera does not show the plain loop's box");
}

void BM_Autoscale_FitWorldAgain(benchmark::State& state) {
    BigPart& big = Big();
    double seconds = 0;
    if (!FitNew(big, seconds)) state.SkipWithError("the fitted camera does not show the plain loop's box");
    Run<FitAgain>(state, "the fitted camera does not show the plain loop's box");
}

void BM_Autoscale_PlainLoop(benchmark::State& state) {
    Run<PlainFit>(state, "the plain loop's camera does not show its box");
}

// The three in turn, as ratios against the plain loop.
void BM_Autoscale_Ratios(benchmark::State& state) {
    BigPart& big = Big();
    double fit = 0, again = 0, plain = 0;
    for (auto _ : state) {
        double a = 0, b = 0, c = 0;
        if (!PlainFit(big, c) || !FitNew(big, a) || !FitAgain(big, b)) {
            state.SkipWithError("a camera does not show the plain loop's box");
            return;
        }
        fit += a, again += b, plain += c;
    }
    state.counters["fit_ratio"] = fit / plain;
    state.counters["again_ratio"] = again / plain;
    state.counters["first_fit_ms"] = big.firstFitSeconds * 1e3;
}

}  // namespace

BENCHMARK(BM_Autoscale_FitWorld)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autoscale_FitWorldAgain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autoscale_PlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autoscale_Ratios)->Iterations(40)->Unit(benchmark::kMillisecond);

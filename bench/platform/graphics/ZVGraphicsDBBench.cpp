// Picking, extents and raster speed on a large scene: 1,000,000 line segments in 10,000
// segments. Each indexed figure runs beside its reference in the same binary: the database's own
// pick without the index (every item tested), and a plain loop over a flat array of the lines,
// the fastest a linear scan of all geometry can be.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <random>

namespace {

// Shares one scene, built on first use by TheScene(), among all the benchmarks; the fixed pick
// points and camera make their figures comparable. A query goes either to the database with the
// camera inside it, or to a loop over the flat array with a projection made from that same camera.
// The edit benchmarks change the shared database, so whatever they do outlives them and is met by
// whichever benchmark runs next. The flat array is never edited and keeps the lines as they were
// built.
constexpr int kSegments = 10000;
constexpr int kLinesPerSegment = 100;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kProximity = 0.005;  // window units, about 3 pixels here

struct Scene {
    ZVGraphicsDB db;
    // Set once while building; picks, extents and rendering all start from this key.
    ZVGKey model = kZVGNoKey;
    std::vector<ZVGKey> segments;
    // Six floats a line, first end then second, in insertion order. Its size also serves as the
    // line count for the raster rates.
    std::vector<std::array<float, 6>> flat;  // the same lines, for the plain-loop reference
    ZVGCamera camera;
    double insertSeconds = 0, indexSeconds = 0;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

ZVGPickQuery PointQuery(const Scene& s, double x, double y)
{
    // The kind is left at its default here; WindowQuery takes this result and changes the kind
    // itself.
    ZVGPickQuery q;
    q.camera = s.camera;
    q.width = kWidth;
    q.height = kHeight;
    q.region = {{x, y}};
    q.proximity = kProximity;
    return q;
}

Scene& TheScene()
{
    // The lambda runs once, on the first call, and the scene is never deleted, so references to it
    // stay good until the process ends.
    static Scene* scene = [] {
        auto* s = new Scene;
        // The camera looks straight down at the middle of a 1000 x 1000 field, which is exactly
        // the square the grid of segments fills below.
        s->camera.position = {500, 500, 1000};
        s->camera.target = {500, 500, 0};
        s->camera.fieldWidth = s->camera.fieldHeight = 1000;
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(0.0f, 10.0f);
        s->flat.reserve(size_t(kSegments) * kLinesPerSegment);
        const auto start = std::chrono::steady_clock::now();
        {
            // Stays open for the whole loop, while each inner segment is opened and closed within
            // one pass. InsertLine takes no segment, so the order of these scopes matters.
            ZVGOpenSegment model(s->db, "/model");
            s->model = model.Key();
            for (int k = 0; k < kSegments; ++k) {
                ZVGOpenSegment seg(s->db, "");
                s->segments.push_back(seg.Key());
                // Lays the segments out as 100 x 100 cells of 10 units. For k = 250, ox is 50 * 10
                // = 500 and oy is 2 * 10 = 20, so that segment's lines lie within x 500 to 510 and
                // y 20 to 30.
                const float ox = float(k % 100) * 10.0f, oy = float(k / 100) * 10.0f;
                for (int i = 0; i < kLinesPerSegment; ++i) {
                    // Braces evaluate the draws from left to right, so the fixed seed gives the
                    // same lines on every run with the same standard library.
                    const ZVGPoint a{ox + u(rng), oy + u(rng), 0}, b{ox + u(rng), oy + u(rng), 0};
                    s->db.InsertLine(a, b);
                    s->flat.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
                }
            }
        }
        // Also includes the random draws and the filling of the flat array, not the insertions
        // alone.
        s->insertSeconds = Seconds(start);
        const auto indexStart = std::chrono::steady_clock::now();
        // Must come before any timed pick, or the first pick benchmark would pay for the index.
        // The time taken here covers the build plus this one pick.
        benchmark::DoNotOptimize(s->db.Pick(s->model, PointQuery(*s, 0, 0)));  // builds the index
        s->indexSeconds = Seconds(indexStart);
        return s;
    }();
    return *scene;
}

std::vector<std::pair<double, double>> PickPoints()
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-0.9, 0.9);
    // The 0.9 limit leaves room for WindowQuery, whose far corner reaches 0.94 at most and so
    // stays inside the window's edge at 1.
    std::vector<std::pair<double, double>> pts(64);
    for (auto& p : pts) p = {u(rng), u(rng)};
    return pts;
}

// The plain loop: project both ends, measure the distance in pixels, keep the hits.
size_t FlatPointPick(const Scene& s, const ZVGProjection& proj, double x, double y)
{
    // Brings the pick point and the radius into pixels, the unit in which the distances below are
    // measured.
    const double cx = proj.PixelX(x), cy = proj.PixelY(y), r = kProximity / proj.UnitsPerPixel();
    size_t hits = 0;
    for (const auto& l : s.flat) {
        double a[3] = {l[0], l[1], l[2]}, b[3] = {l[3], l[4], l[5]}, ax, ay, ad, bx, by, bd;
        proj.Project(a, ax, ay, ad);
        proj.Project(b, bx, by, bd);
        // Project leaves window coordinates in these variables; they are overwritten with pixels.
        ax = proj.PixelX(ax), ay = proj.PixelY(ay), bx = proj.PixelX(bx), by = proj.PixelY(by);
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        // Position along the line of the point nearest the pick, held to the segment's ends. For
        // ends (0,0) and (10,0) and a pick at (12,1), 120 / 100 = 1.2 becomes 1, so the distance
        // is taken from (10,0) and is about 2.24. A line of zero length gets t = 0 and is measured
        // as a point.
        const double t = l2 > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        if (std::hypot(ax + t * dx - cx, ay + t * dy - cy) <= r) ++hits;
    }
    return hits;
}

void BM_BuildScene(benchmark::State& state)
{
    Scene& s = TheScene();
    // The scene is already built by now, so the time of this loop means nothing; the counters
    // below carry the figures.
    for (auto _ : state) benchmark::DoNotOptimize(s.model);
    state.counters["insert_s"] = s.insertSeconds;
    state.counters["index_build_s"] = s.indexSeconds;
    state.counters["index_over_insert"] = s.indexSeconds / s.insertSeconds;
}
BENCHMARK(BM_BuildScene)->Iterations(1);

// Runs one pick per iteration over a fixed set of pick points and reports the hits per pick.
template <typename PickOne>
void RunPicks(benchmark::State& state, PickOne pickOne)
{
    const auto pts = PickPoints();
    size_t i = 0, hits = 0;
    // The points are taken in turn and start over after 64. Summing the hits also keeps the pick
    // from being optimised away.
    for (auto _ : state) hits += pickOne(pts[i++ % pts.size()]);
    state.counters["hits_per_pick"] = double(hits) / double(state.iterations());
}

void BM_PointPick_Indexed(benchmark::State& state)
{
    Scene& s = TheScene();
    RunPicks(state, [&](std::pair<double, double> p) { return s.db.Pick(s.model, PointQuery(s, p.first, p.second)).size(); });
}
BENCHMARK(BM_PointPick_Indexed)->Unit(benchmark::kMicrosecond);

void BM_PointPick_UnindexedDB(benchmark::State& state)
{
    Scene& s = TheScene();
    RunPicks(state, [&](std::pair<double, double> p) { return s.db.PickLinear(s.model, PointQuery(s, p.first, p.second)).size(); });
}
BENCHMARK(BM_PointPick_UnindexedDB)->Unit(benchmark::kMicrosecond);

void BM_PointPick_FlatLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    // Made once, outside the timing. The result is dereferenced directly, so the camera and size
    // must give a valid projection.
    const ZVGProjection proj = *ZVGProjection::Make(s.camera, kWidth, kHeight);
    RunPicks(state, [&](std::pair<double, double> p) { return FlatPointPick(s, proj, p.first, p.second); });
}
BENCHMARK(BM_PointPick_FlatLoop)->Unit(benchmark::kMicrosecond);

// A window of 20 x 20 world units (0.04 % of the scene).
ZVGPickQuery WindowQuery(const Scene& s, std::pair<double, double> p)
{
    ZVGPickQuery q = PointQuery(s, p.first, p.second);
    q.kind = ZVGPickQuery::Kind::Window;
    // The point already in the region is the lower corner; this adds the opposite one. The field's
    // 1000 units span 2 window units, so 0.04 is 20 world units.
    q.region.push_back({p.first + 0.04, p.second + 0.04});
    return q;
}

void BM_WindowPick_Indexed(benchmark::State& state)
{
    Scene& s = TheScene();
    RunPicks(state, [&](std::pair<double, double> p) { return s.db.Pick(s.model, WindowQuery(s, p)).size(); });
}
BENCHMARK(BM_WindowPick_Indexed)->Unit(benchmark::kMicrosecond);

void BM_WindowPick_UnindexedDB(benchmark::State& state)
{
    Scene& s = TheScene();
    RunPicks(state, [&](std::pair<double, double> p) { return s.db.PickLinear(s.model, WindowQuery(s, p)).size(); });
}
BENCHMARK(BM_WindowPick_UnindexedDB)->Unit(benchmark::kMicrosecond);

void BM_WindowPick_FlatLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    const ZVGProjection proj = *ZVGProjection::Make(s.camera, kWidth, kHeight);
    RunPicks(state, [&](std::pair<double, double> p) {
        const double x0 = proj.PixelX(p.first), x1 = proj.PixelX(p.first + 0.04);
        // Window y grows upwards and pixel y downwards, so the window's upper edge gives the
        // smaller pixel value.
        const double y0 = proj.PixelY(p.second + 0.04), y1 = proj.PixelY(p.second);
        size_t hits = 0;
        for (const auto& l : s.flat) {
            // Crossing test by the line's bounding rectangle: a lower bound on the work of an exact test.
            double a[3] = {l[0], l[1], l[2]}, b[3] = {l[3], l[4], l[5]}, ax, ay, ad, bx, by, bd;
            proj.Project(a, ax, ay, ad);
            proj.Project(b, bx, by, bd);
            ax = proj.PixelX(ax), ay = proj.PixelY(ay), bx = proj.PixelX(bx), by = proj.PixelY(by);
            // A line can count without touching the window: one from (0,10) to (10,0) overlaps the
            // square from (0,0) to (2,2) by its rectangle, yet passes clear of it. The hits per
            // pick can therefore exceed those of an exact crossing test.
            if (std::max(ax, bx) >= x0 && std::min(ax, bx) <= x1 && std::max(ay, by) >= y0 && std::min(ay, by) <= y1) ++hits;
        }
        return hits;
    });
}
BENCHMARK(BM_WindowPick_FlatLoop)->Unit(benchmark::kMicrosecond);

// Edits keep the index valid: each iteration makes one edit and then picks.
void BM_EditThenPointPick(benchmark::State& state)
{
    Scene& s = TheScene();
    const auto pts = PickPoints();
    std::mt19937 rng(5);
    size_t i = 0;
    std::vector<ZVGKey> added;
    for (auto _ : state) {
        const ZVGKey seg = s.segments[rng() % s.segments.size()];
        {
            ZVGOpenSegment o(s.db, seg);
            // The edits rotate with i: insert, delete, recolour. The delete always follows an
            // insert, so at most one added line exists at a time, and it is removed by key
            // whichever segment is open.
            switch (i % 3) {
            case 0: added.push_back(s.db.InsertLine({1, 1, 0}, {5, 5, 0})); break;
            case 1:
                if (!added.empty()) {
                    s.db.DeleteByKey(added.back());
                    added.pop_back();
                }
                break;
            default: s.db.SetColor("lines = red"); break;
            }
        }
        // Advances i for both the pick point and the next kind of edit. The segment was closed by
        // the end of the block above.
        const auto& p = pts[i++ % pts.size()];
        benchmark::DoNotOptimize(s.db.Pick(s.model, PointQuery(s, p.first, p.second)));
    }
    // Removes the line left over when the loop stops right after an insert, so the line count
    // returns to what it was. The colours stay changed.
    for (ZVGKey k : added) s.db.DeleteByKey(k);
}
BENCHMARK(BM_EditThenPointPick)->Unit(benchmark::kMicrosecond);

void BM_Extents_Cached(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(s.db.Extents(s.model));
}
BENCHMARK(BM_Extents_Cached)->Unit(benchmark::kMicrosecond);

// One line changes, then the whole scene's extents: only the changed path is recomputed.
void BM_Extents_AfterEdit(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<ZVGKey> lines;  // one line of each segment
    // Collected before the timing. front() needs a line in each segment, which holds because each
    // was built with 100.
    for (ZVGKey seg : s.segments) lines.push_back(s.db.ShowContents(seg, "line").front().key);
    std::mt19937 rng(8);
    for (auto _ : state) {
        const ZVGKey line = lines[rng() % lines.size()];
        std::vector<ZVGPoint> pts = s.db.Geometry(line)->points;
        // Each edit is a real change of the points, while x and y stay as built and still match
        // the flat array.
        pts[0].z += 0.001f;
        s.db.EditGeometryPoints(line, pts);
        benchmark::DoNotOptimize(s.db.Extents(s.model));
    }
}
BENCHMARK(BM_Extents_AfterEdit)->Unit(benchmark::kMicrosecond);

void BM_Extents_WalkAllGeometry(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) benchmark::DoNotOptimize(s.db.ExactExtents(s.model));
}
BENCHMARK(BM_Extents_WalkAllGeometry)->Unit(benchmark::kMicrosecond);

void BM_Extents_FlatLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        // A fresh box each time, so every iteration grows it from empty through both ends of all
        // the lines.
        ZVGBox b;
        for (const auto& l : s.flat) {
            b.Add(l[0], l[1], l[2]);
            b.Add(l[3], l[4], l[5]);
        }
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_Extents_FlatLoop)->Unit(benchmark::kMicrosecond);

void BM_Raster_Software1080p(benchmark::State& state)
{
    Scene& s = TheScene();
    ZVGSoftwareRenderer renderer(kWidth, kHeight);
    for (auto _ : state) renderer.Render(s.db, s.model, s.camera);
    // kIsRate divides the total by the elapsed time: 1,000,000 lines at 50 ms a frame give 20
    // million lines per second.
    state.counters["lines_per_s"] = benchmark::Counter(double(s.flat.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Raster_Software1080p)->Unit(benchmark::kMillisecond);

// The reference: the same lines, projected the same way, drawn by QPainter on a QImage.
void BM_Raster_QPainter1080p(benchmark::State& state)
{
    Scene& s = TheScene();
    const ZVGProjection proj = *ZVGProjection::Make(s.camera, kWidth, kHeight);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        // Lives for one frame and ends before the next fill; the image is declared outside the
        // loop because it must outlive the painter.
        QPainter painter(&image);
        // Width 0 is Qt's cosmetic pen, one pixel wide whatever the transform.
        painter.setPen(QPen(Qt::black, 0));
        for (const auto& l : s.flat) {
            double a[3] = {l[0], l[1], l[2]}, b[3] = {l[3], l[4], l[5]}, ax, ay, ad, bx, by, bd;
            proj.Project(a, ax, ay, ad);
            proj.Project(b, bx, by, bd);
            painter.drawLine(QPointF(proj.PixelX(ax), proj.PixelY(ay)), QPointF(proj.PixelX(bx), proj.PixelY(by)));
        }
    }
    state.counters["lines_per_s"] = benchmark::Counter(double(s.flat.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Raster_QPainter1080p)->Unit(benchmark::kMillisecond);

}  // namespace

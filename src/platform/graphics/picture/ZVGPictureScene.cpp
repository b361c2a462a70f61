#include "platform/graphics/picture/ZVGPictureScene.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

class Collector : public ZVGDrawSink {
public:
    std::vector<ZVGSceneItem>* items;
    std::vector<ZVGSceneLight>* lights;
    const ZVGRendition* last = nullptr;
    std::shared_ptr<const ZVGRendition> shared;
    void NewRendition() override { last = nullptr; }
    void Draw(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGPoint>* points, ZVGDrawPart part) override
    {
        if (g.IsLight()) {
            ZVGSceneLight l;
            const ZVGMatrix& m = r.modelling;
            double p0[3] = {g.points[0].x, g.points[0].y, g.points[0].z};
            if (g.kind == zvg::GeomKind::DistantLight) {
                const ZVGPoint d = m.ApplyVector(g.points[0]);
                const double len = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
                l.direction[0] = d.x / len, l.direction[1] = d.y / len, l.direction[2] = d.z / len;
            } else {
                m.Apply(p0, l.position);
                l.kind = ZVGSceneLight::Kind::Local;
                if (g.kind == zvg::GeomKind::SpotLight) {
                    l.kind = ZVGSceneLight::Kind::Spot;
                    double t[3] = {g.points[1].x, g.points[1].y, g.points[1].z}, tw[3];
                    m.Apply(t, tw);
                    double len = 0;
                    for (int i = 0; i < 3; ++i) l.direction[i] = tw[i] - l.position[i], len += l.direction[i] * l.direction[i];
                    len = std::sqrt(len);
                    for (double& v : l.direction) v /= len;
                    const double k = std::acos(-1.0) / 180.0;
                    l.cosOuter = std::cos(g.outerCone * 0.5 * k);
                    l.cosInner = std::cos(std::max(g.innerCone, 0.0f) * 0.5 * k);
                }
            }
            l.color = {1, 1, 1};
            lights->push_back(l);
            return;
        }
        // One copy per segment: a million lines in ten thousand segments need ten thousand.
        if (&r != last) {
            shared = std::make_shared<const ZVGRendition>(r);
            last = &r;
        }
        ZVGSceneItem item{&g, g.kind, shared, std::nullopt, part};
        if (points) item.points = *points;
        items->push_back(std::move(item));
    }
};

}  // namespace

bool ZVGPictureScene::Collect(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height)
{
    items_.clear();
    lights_.clear();
    projection_ = ZVGProjection::Make(camera, width, height);
    camera_ = camera;
    if (!projection_ || db.KindOf(root) != ZVGKeyKind::Segment) return false;
    width_ = width;
    height_ = height;
    if (const std::optional<ZVGRendition> net = db.NetRendition(root)) background_ = net->Rgb(zvg::kWindow);
    Collector c;
    c.items = &items_;
    c.lights = &lights_;
    db.Walk(root, &*projection_, c);
    // Depth is normalised over the subtree's extent seen from the camera; the cached bounds are
    // loose under rotations, which only spends a little depth precision.
    if (std::optional<ZVGBox> box = db.Extents(root)) {
        ZVGMatrix toView = projection_->View();
        const ZVGKey owner = db.ShowOwner(root);
        if (owner != kZVGNoKey)
            if (const std::optional<ZVGRendition> net = db.NetRendition(owner)) toView = toView * net->modelling;
        const ZVGBox v = box->Transformed(toView);
        dmin_ = -v.max[2];
        dmax_ = -v.min[2];
    }
    if (projection_->Perspective()) dmin_ = std::max(dmin_, projection_->NearLimit());
    const double pad = std::max(1e-6, (dmax_ - dmin_) * 1e-3);
    dmin_ -= pad;
    dmax_ += pad;
    if (projection_->Perspective()) dmin_ = std::max(dmin_, projection_->NearLimit());
    return true;
}

bool ZVGPictureScene::ToWindow(const double view[3], const ZVGRendition& r, ZVGWindowPoint& out) const
{
    double x, y, d;
    if (!projection_->ProjectView(view, x, y, d)) return false;
    out.x = projection_->PixelX(x);
    out.y = projection_->PixelY(y);
    double z;
    if (projection_->Perspective()) z = (1.0 / dmin_ - 1.0 / d) / (1.0 / dmin_ - 1.0 / dmax_);
    else z = (d - dmin_) / (dmax_ - dmin_);
    out.z = r.depthLow + (r.depthHigh - r.depthLow) * z;
    return true;
}

bool ZVGPictureScene::ClipNear(double a[3], double b[3]) const
{
    if (!projection_->Perspective()) return true;
    const double n = projection_->NearLimit() * 1.0001;
    const double da = -a[2], db = -b[2];
    if (da < n && db < n) return false;
    if (da >= n && db >= n) return true;
    const double t = (n - da) / (db - da);
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = a[i] + t * (b[i] - a[i]);
    if (da < n) std::copy(p, p + 3, a);
    else std::copy(p, p + 3, b);
    return true;
}

std::vector<std::array<double, 3>> ZVGPictureScene::ClipNear(const std::vector<std::array<double, 3>>& poly) const
{
    if (!projection_->Perspective()) return poly;
    const double n = projection_->NearLimit() * 1.0001;
    std::vector<std::array<double, 3>> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        const bool ina = -a[2] >= n, inb = -b[2] >= n;
        if (ina) out.push_back(a);
        if (ina != inb) {
            const double t = (n + a[2]) / (a[2] - b[2]);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
        }
    }
    return out;
}

bool ZVGPictureScene::HasLocalLights() const
{
    return std::any_of(lights_.begin(), lights_.end(),
                       [](const ZVGSceneLight& l) { return l.kind != ZVGSceneLight::Kind::Distant; });
}

double ZVGPictureScene::Intensity(const ZVGRendition& r, const double p[3], const double nIn[3]) const
{
    if (lights_.empty() || !(r.visibility & zvg::kLightingBit)) return 1.0;
    // The unlit render modes switch lighting off by rendering option ("no lighting").
    if (const std::optional<std::string> lighting = r.RenderingOption("lighting"); lighting && *lighting == "off") return 1.0;
    double n[3] = {nIn[0], nIn[1], nIn[2]};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (nl == 0) return 1.0;
    for (double& v : n) v /= nl;
    double sum = 0.25;  // ambient, so unlit sides keep their shape
    for (const ZVGSceneLight& l : lights_) {
        double L[3] = {0, 0, 0};
        double spot = 1.0;
        if (l.kind == ZVGSceneLight::Kind::Distant) {
            std::copy(l.direction, l.direction + 3, L);
        } else {
            double len = 0;
            for (int i = 0; i < 3; ++i) L[i] = l.position[i] - p[i], len += L[i] * L[i];
            len = std::sqrt(len);
            if (len == 0) continue;
            for (double& v : L) v /= len;
            if (l.kind == ZVGSceneLight::Kind::Spot) {
                const double c = -(L[0] * l.direction[0] + L[1] * l.direction[1] + L[2] * l.direction[2]);
                if (c < l.cosOuter) continue;
                spot = (c >= l.cosInner || l.cosInner <= l.cosOuter) ? 1.0 : (c - l.cosOuter) / (l.cosInner - l.cosOuter);
            }
        }
        // Both sides of a face are lit: shells need not be closed or consistently oriented.
        sum += 0.75 * spot * std::fabs(n[0] * L[0] + n[1] * L[1] + n[2] * L[2]);
    }
    return std::min(1.0, sum);
}

std::vector<double> ZVGDashPattern(const std::string& pattern)
{
    std::string p = pattern;
    if (!p.empty() && p.front() == '[') p.erase(p.begin());
    if (p.find_first_not_of('-') == std::string::npos) return {};
    struct Known {
        const char* text;
        std::vector<double> dashes;
    };
    static const Known kKnown[] = {
        {"- -", {8, 5}},           {"....", {2, 3}},          {"...", {2, 3}},
        {"-.-.", {9, 3, 2, 3}},    {"-.-", {9, 3, 2, 3}},     {"-..-..", {9, 3, 2, 3, 2, 3}},
        {"-..", {9, 3, 2, 3, 2, 3}},
    };
    for (const Known& k : kKnown)
        if (p == k.text) return k.dashes;
    // Any other text: '-' draws 4 pixels, '.' draws 2, a blank leaves 4.
    std::vector<double> out;
    bool on = true;
    for (char c : p) {
        const bool draw = c != ' ';
        const double len = c == '.' ? 2 : 4;
        if (out.empty() || draw != on) {
            if (out.empty() && !draw) out.push_back(0);
            out.push_back(len);
            on = draw;
        } else {
            out.back() += len;
        }
        if (c == '.') {
            out.push_back(2);
            on = false;
        }
    }
    if (out.size() % 2) out.push_back(on ? 4 : 0);
    return out;
}

std::pair<double, double> ZVGMarkerPixels(const ZVGRendition& r, int windowHeight)
{
    if (r.markerPixelsWide > 0 && r.markerPixelsHigh > 0) return {r.markerPixelsWide, r.markerPixelsHigh};
    const double d = std::max(1.0, r.markerSize * 0.02 * windowHeight);
    return {d, d};
}

ZVGGeometry ZVGFiniteGrid(const ZVGGeometry& grid, const ZVGCamera& camera, const ZVGMatrix& modelling)
{
    if (grid.count1 > 0 && grid.count2 > 0) return grid;
    ZVGGeometry g = grid;
    const ZVGPoint o = grid.points[0], u = grid.points[1] - o, v = grid.points[2] - o;
    // Cell coordinates of the camera target, through the inverse modelling.
    ZVGPoint t = camera.target;
    if (const std::optional<ZVGMatrix> inv = modelling.Inverse()) t = inv->Apply(t);
    const ZVGPoint d = t - o;
    const double uu = double(u.x) * u.x + double(u.y) * u.y + double(u.z) * u.z;
    const double vv = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
    const double uv = double(u.x) * v.x + double(u.y) * v.y + double(u.z) * v.z;
    const double du = double(d.x) * u.x + double(d.y) * u.y + double(d.z) * u.z;
    const double dv = double(d.x) * v.x + double(d.y) * v.y + double(d.z) * v.z;
    const double det = uu * vv - uv * uv;
    double ci = 0, cj = 0;
    if (det > 0) {
        ci = (du * vv - dv * uv) / det;
        cj = (dv * uu - du * uv) / det;
    }
    const double reach = std::max(camera.fieldWidth, camera.fieldHeight) * 1.5;
    auto cells = [&](double len2) { return static_cast<int>(std::min(1000.0, std::ceil(reach / std::sqrt(std::max(len2, 1e-30))) + 1)); };
    int i0 = 0, i1 = grid.count1, j0 = 0, j1 = grid.count2;
    if (grid.count1 == 0) {
        const int n = cells(uu);
        i0 = static_cast<int>(std::floor(ci)) - n;
        i1 = static_cast<int>(std::floor(ci)) + n;
    }
    if (grid.count2 == 0) {
        const int n = cells(vv);
        j0 = static_cast<int>(std::floor(cj)) - n;
        j1 = static_cast<int>(std::floor(cj)) + n;
    }
    g.points = {o + u * float(i0) + v * float(j0), o + u * float(i0 + 1) + v * float(j0), o + u * float(i0) + v * float(j0 + 1)};
    g.count1 = i1 - i0;
    g.count2 = j1 - j0;
    return g;
}

std::vector<ZVGPoint> ZVGMarkerPositions(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    const ZVGRendition& r = *item.rendition;
    const ZVGGeometry& g = *item.geometry;
    std::vector<ZVGPoint> at;
    if ((item.kind != zvg::GeomKind::Marker && item.kind != zvg::GeomKind::Grid) || !(r.visibility & zvg::kMarkerBit))
        return at;
    if (g.kind == zvg::GeomKind::Marker) {
        at.push_back(item.points ? item.points->front() : g.points.front());
    } else if (g.kind == zvg::GeomKind::Grid) {
        const ZVGGeometry fg = ZVGFiniteGrid(g, scene.Camera(), r.modelling);
        const ZVGPoint o = fg.points[0], u = fg.points[1] - o, v = fg.points[2] - o;
        for (int i = 0; i <= fg.count1; ++i)
            for (int j = 0; j <= fg.count2; ++j) at.push_back(o + u * float(i) + v * float(j));
    }
    return at;
}

std::optional<ZVGTextPlacement> ZVGPlaceText(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    if (item.kind != zvg::GeomKind::Text) return std::nullopt;
    const ZVGGeometry& g = *item.geometry;
    const ZVGRendition& r = *item.rendition;
    if (!(r.visibility & zvg::kTextBit) || g.text.empty()) return std::nullopt;
    const ZVGMatrix vm = scene.ViewMatrix(r);
    double a[3] = {g.points[0].x, g.points[0].y, g.points[0].z}, v[3];
    vm.Apply(a, v);
    ZVGTextPlacement out;
    if (!scene.ToWindow(v, r, out.anchor)) return std::nullopt;
    bool world = true;
    out.pixelHeight = ZVGTextSize(r, world);
    if (world) {
        // Object-unit text: its height as projected at the anchor.
        double b[3] = {g.points[0].x, g.points[0].y + out.pixelHeight, g.points[0].z}, vb[3];
        vm.Apply(b, vb);
        ZVGWindowPoint wb;
        if (!scene.ToWindow(vb, r, wb)) return std::nullopt;
        out.pixelHeight = std::hypot(wb.x - out.anchor.x, wb.y - out.anchor.y);
    }
    if (out.pixelHeight < 1) return std::nullopt;
    return out;
}

void ZVGDrawText(QPainter& painter, const ZVGSceneItem& item, const ZVGTextPlacement& placement)
{
    const ZVGGeometry& g = *item.geometry;
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(placement.pixelHeight))));
    painter.setFont(font);
    const ZVGRgb c = item.rendition->Rgb(zvg::kText);
    painter.setPen(QColor::fromRgbF(c.r, c.g, c.b));
    const QString text = QString::fromUtf8(g.text.c_str());
    const QFontMetrics metrics = painter.fontMetrics();
    double x = placement.anchor.x, y = placement.anchor.y;
    if (g.alignment.find('*') == 0) x -= metrics.boundingRect(text).width() / 2.0;
    else if (g.alignment.find('>') == 0) x -= metrics.boundingRect(text).width();
    if (g.alignment.find('^') != std::string::npos) y += metrics.ascent();
    painter.drawText(QPointF(x, y), text);
}

bool ZVGClipSegment(const ZVGWindowPoint& a, const ZVGWindowPoint& b, int width, int height, double margin,
                    double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x + margin, width + margin - a.x, a.y + margin, height + margin - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

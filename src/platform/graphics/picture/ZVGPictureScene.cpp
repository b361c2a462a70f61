#include "platform/graphics/picture/ZVGPictureScene.h"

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
    void Draw(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGPoint>* points) override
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
        ZVGSceneItem item{&g, shared, std::nullopt};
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

double ZVGMarkerPixels(float markerSize, int windowHeight)
{
    return std::max(1.0, markerSize * 0.02 * windowHeight);
}

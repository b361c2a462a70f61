#include "platform/graphics/picture/ZVGPictureScene.h"

#include "platform/graphics/ZVGFontOutline.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

class Collector : public ZVGDrawSink {
public:
    std::vector<ZVGSceneItem>* items;
    // Items before this one are this picture's; those after are a former picture's, kept with the
    // points they hold so that a scene collected again fills them without allocating.
    size_t used = 0;
    std::vector<ZVGSceneLight>* lights;
    const ZVGRendition* last = nullptr;
    std::shared_ptr<const ZVGRendition> shared;
    // The walked root's window colour, as the walk draws the root with its net attributes.
    ZVGKey root = kZVGNoKey;
    std::optional<ZVGRgb> rootWindow;
    ZVGWalkStep BeginSegment(const ZVGWalkSegment& s) override
    {
        if (!rootWindow && s.segment == root && s.path && s.path->size() == 1 && s.rendition)
            rootWindow = s.rendition->Rgb(zvg::kWindow);
        return ZVGWalkStep::Descend;
    }
    void NewRendition() override { last = nullptr; }
    std::vector<std::string>* callbacksRun = nullptr;
    void CallbackRuns(const std::string& name) override
    {
        if (std::find(callbacksRun->begin(), callbacksRun->end(), name) == callbacksRun->end())
            callbacksRun->push_back(name);
    }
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
            l.subwindow = r.subwindow != nullptr;
            l.window = r.subwindow ? r.subwindow->segment : kZVGNoKey;
            lights->push_back(l);
            return;
        }
        // One copy per segment: a million lines in ten thousand segments need ten thousand.
        if (&r != last) {
            shared = std::make_shared<const ZVGRendition>(r);
            last = &r;
        }
        if (used == items->size()) items->emplace_back();
        ZVGSceneItem& item = (*items)[used++];
        item.geometry = &g;
        item.kind = g.kind;
        item.rendition = shared;
        if (!points) {
            item.points.reset();
        } else if (item.points) {
            item.points->assign(points->begin(), points->end());
        } else {
            item.points.emplace(*points);
        }
        item.part = part;
        item.view = 0;
    }
};


// A text in the system font: the font made at the letters' pixel height, the text, where it starts
// (the alignment's offset, in the font's pixels, y down from the baseline) and the map of those
// pixels onto the placement's baseline and letter axes.
struct SystemText {
    QFont font;
    QString text;
    QPointF at;
    QTransform toScreen;
};

SystemText LayOutSystemText(const ZVGGeometry& g, const ZVGTextPlacement& placement)
{
    SystemText t;
    const int pixels = std::max(1, static_cast<int>(std::lround(placement.pixelHeight)));
    t.font.setPixelSize(pixels);
    t.text = QString::fromUtf8(g.text.c_str());
    const QFontMetrics metrics(t.font);
    double x = 0, y = 0;
    if (g.alignment.find('*') == 0) x -= metrics.boundingRect(t.text).width() / 2.0;
    else if (g.alignment.find('>') == 0) x -= metrics.boundingRect(t.text).width();
    if (g.alignment.find('^') != std::string::npos) y += metrics.ascent();
    t.at = QPointF(x, y);
    const double k = 1.0 / pixels;
    t.toScreen = QTransform(placement.across[0] * k, placement.across[1] * k, -placement.up[0] * k, -placement.up[1] * k,
                            placement.anchor.x, placement.anchor.y);
    return t;
}

}  // namespace

bool ZVGPictureScene::Collect(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera, int width, int height,
                              bool cull)
{
    db_ = &db;
    lights_.clear();
    callbacksRun_.clear();
    views_.clear();
    viewIndex_.clear();
    order_.clear();
    std::optional<ZVGProjection> projection = ZVGProjection::Make(camera, width, height);
    if (!projection || db.KindOf(root) != ZVGKeyKind::Segment) {
        items_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    ZVGSceneView& main = views_.emplace_back();
    main.projection = std::move(projection);
    main.camera = camera;
    main.width = width;
    main.height = height;
    Collector c;
    c.items = &items_;
    c.lights = &lights_;
    c.root = root;
    c.callbacksRun = &callbacksRun_;
    db.Walk(root, &*main.projection, c, cull);
    // The background is the root's net window colour: the walk had it at hand, unless a callback of
    // the root's own may have changed what it drew the root with (or kept the root from drawing).
    const ZVGAttributes* rootOwn = db.Attributes(root);
    if (c.rootWindow && rootOwn && rootOwn->callbacks.empty())
        background_ = *c.rootWindow;
    else if (const std::optional<ZVGRendition> net = db.NetRendition(root))
        background_ = net->Rgb(zvg::kWindow);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(c.used), items_.end());
    MainDepthRange(db, root);
    // Items of subwindows find their views; those of windows that show nothing go.
    bool dropped = false;
    for (ZVGSceneItem& item : items_) {
        if (!item.rendition->subwindow) continue;
        item.view = ViewFor(db, item.rendition->subwindow);
        dropped |= item.view < 0;
    }
    if (dropped)
        items_.erase(std::remove_if(items_.begin(), items_.end(), [](const ZVGSceneItem& i) { return i.view < 0; }),
                     items_.end());
    for (int v = 0; v < static_cast<int>(views_.size()); ++v) order_.push_back(v);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return views_[a].layer < views_[b].layer; });
    return true;
}

void ZVGPictureScene::MainDepthRange(const ZVGraphicsDB& db, ZVGKey root)
{
    ZVGSceneView& main = views_[0];
    ZVGMatrix toView = main.projection->View();
    const ZVGKey owner = db.ShowOwner(root);
    if (owner != kZVGNoKey)
        if (const std::optional<ZVGMatrix> above = db.NetModelling(owner)) toView = toView * *above;
    ZVGDepthRange(db.Extents(root), toView, *main.projection, main.dmin, main.dmax);
}

bool ZVGPictureScene::Aim(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera)
{
    if (views_.size() != 1 || !viewIndex_.empty() || db.KindOf(root) != ZVGKeyKind::Segment) return false;
    std::optional<ZVGProjection> projection = ZVGProjection::Make(camera, width_, height_);
    if (!projection) return false;
    views_[0].projection = std::move(projection);
    views_[0].camera = camera;
    MainDepthRange(db, root);
    return true;
}

int ZVGPictureScene::ViewFor(const ZVGraphicsDB& db, const std::shared_ptr<const ZVGSubwindow>& sub)
{
    if (!sub) return 0;
    if (const auto it = viewIndex_.find(sub.get()); it != viewIndex_.end()) return it->second;
    viewIndex_[sub.get()] = -1;  // until made
    const int owner = ViewFor(db, sub->owner);
    if (owner < 0) return -1;
    // Nested windows compose inside the picture's, so the pixels stay within it.
    const std::array<double, 4>& w = sub->window;
    ZVGSceneView view;
    view.x0 = static_cast<int>(std::lround((w[0] + 1) / 2 * width_));
    view.y0 = static_cast<int>(std::lround((1 - w[3]) / 2 * height_));
    view.width = static_cast<int>(std::lround((w[1] + 1) / 2 * width_)) - view.x0;
    view.height = static_cast<int>(std::lround((1 - w[2]) / 2 * height_)) - view.y0;
    view.camera = sub->camera ? *sub->camera : views_[0].camera;
    view.projection = ZVGProjection::Make(view.camera, view.width, view.height);  // none for an empty window
    if (!view.projection) return -1;
    int layers = 0;
    for (const ZVGSceneView& v : views_) layers = std::max(layers, v.layer);
    view.layer = sub->ownWindow ? layers + 1 : views_[owner].layer;
    if (sub->ownWindow && !sub->clear) view.background = sub->background;
    ZVGDepthRange(db.Extents(sub->segment), view.projection->View() * sub->above, *view.projection, view.dmin, view.dmax);
    views_.push_back(std::move(view));
    return viewIndex_[sub.get()] = static_cast<int>(views_.size()) - 1;
}

const ZVGSceneView& ZVGPictureScene::ViewOf(const ZVGRendition& r) const
{
    if (r.subwindow)
        if (const auto it = viewIndex_.find(r.subwindow.get()); it != viewIndex_.end() && it->second >= 0)
            return views_[it->second];
    return views_[0];
}

bool ZVGPictureScene::ToWindow(const double view[3], const ZVGRendition& r, ZVGWindowPoint& out) const
{
    const ZVGSceneView& v = ViewOf(r);
    double x, y, d;
    if (!v.projection->ProjectView(view, x, y, d)) return false;
    out.x = v.PixelX(x);
    out.y = v.PixelY(y);
    double z;
    if (v.projection->Perspective()) z = (1.0 / v.dmin - 1.0 / d) / (1.0 / v.dmin - 1.0 / v.dmax);
    else z = (d - v.dmin) / (v.dmax - v.dmin);
    out.z = r.depthLow + (r.depthHigh - r.depthLow) * z;
    // A point that overflowed on its way (a camera or a scale out of all bounds) has no pixel:
    // whatever draws it leaves it out rather than turn it into a pixel index.
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool ZVGPictureScene::ClipNear(const ZVGRendition& r, double a[3], double b[3]) const
{
    const ZVGProjection& projection = *ViewOf(r).projection;
    if (!projection.Perspective()) return true;
    const double n = projection.NearLimit() * 1.0001;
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

std::vector<std::array<double, 3>> ZVGPictureScene::ClipNear(const ZVGRendition& r,
                                                             const std::vector<std::array<double, 3>>& poly) const
{
    const ZVGProjection& projection = *ViewOf(r).projection;
    if (!projection.Perspective()) return poly;
    const double n = projection.NearLimit() * 1.0001;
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

double ZVGPictureScene::Intensity(const ZVGRendition& r, const double p[3], const double nIn[3], int without) const
{
    if (lights_.empty() || !(r.visibility & zvg::kLightingBit)) return 1.0;
    // The unlit render modes switch lighting off by rendering option ("no lighting").
    if (const std::optional<std::string> lighting = r.RenderingOption("lighting"); lighting && *lighting == "off") return 1.0;
    double n[3] = {nIn[0], nIn[1], nIn[2]};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (nl == 0) return 1.0;
    for (double& v : n) v /= nl;
    // Only the lights of the item's own window light it; without any, it is drawn unlit.
    const ZVGKey window = r.subwindow ? r.subwindow->segment : kZVGNoKey;
    if (std::none_of(lights_.begin(), lights_.end(), [&](const ZVGSceneLight& l) { return l.window == window; })) return 1.0;
    double sum = 0.25;  // ambient, so unlit sides keep their shape
    for (const ZVGSceneLight& l : lights_) {
        if (&l - lights_.data() == without || l.window != window) continue;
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
    // A bracketed pattern ("[----]", as texts set it) is read without its brackets.
    if (!p.empty() && p.front() == '[') {
        p.erase(p.begin());
        if (!p.empty() && p.back() == ']') p.pop_back();
    }
    if (p.find_first_not_of('-') == std::string::npos) return {};
    struct Known {
        const char* text;
        std::vector<double> dashes;
    };
    static const Known kKnown[] = {
        {"- -", {8, 5}},           {"....", {2, 3}},          {"...", {2, 3}},
        {"-.-.", {9, 3, 2, 3}},    {"-.-", {9, 3, 2, 3}},     {"-..-..", {9, 3, 2, 3, 2, 3}},
        {"-..", {9, 3, 2, 3, 2, 3}},
        // The names the hatch gives its centre and phantom lines.
        {"center", {9, 3, 2, 3}},  {"phantom", {9, 3, 2, 3, 2, 3}},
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
        const ZVGGeometry fg = ZVGFiniteGrid(g, scene.ViewOf(r).camera, r.modelling);
        const ZVGPoint o = fg.points[0], u = fg.points[1] - o, v = fg.points[2] - o;
        for (int i = 0; i <= fg.count1; ++i)
            for (int j = 0; j <= fg.count2; ++j) at.push_back(o + u * float(i) + v * float(j));
    }
    return at;
}

std::optional<ZVGTextPlacement> ZVGPlaceText(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    if (item.kind != zvg::GeomKind::Text) return std::nullopt;
    const ZVGRendition& r = *item.rendition;
    return ZVGPlaceText(item, scene.ViewMatrix(r),
                        [&](const double view[3], ZVGWindowPoint& out) { return scene.ToWindow(view, r, out); });
}

std::optional<ZVGTextPlacement> ZVGPlaceText(const ZVGSceneItem& item, const ZVGMatrix& vm, const ZVGToWindow& toWindow)
{
    if (item.kind != zvg::GeomKind::Text) return std::nullopt;
    const ZVGGeometry& g = *item.geometry;
    const ZVGRendition& r = *item.rendition;
    if (!(r.visibility & zvg::kTextBit) || g.text.empty()) return std::nullopt;
    double a[3] = {g.points[0].x, g.points[0].y, g.points[0].z}, v[3];
    vm.Apply(a, v);
    ZVGTextPlacement out;
    if (!toWindow(v, out.anchor)) return std::nullopt;
    bool world = true;
    const double size = ZVGTextSize(r, world);
    bool follows = false;
    if (r.textFont)
        if (const auto it = r.textFont->find("transforms"); it != r.textFont->end()) follows = ZVGOptionIsOn(it->second);
    // Where an object-space offset from the anchor lands on the screen, relative to the anchor.
    auto screenOffset = [&](double dx, double dy, double out2[2]) {
        double b[3] = {a[0] + dx, a[1] + dy, a[2]}, vb[3];
        vm.Apply(b, vb);
        ZVGWindowPoint wb;
        if (!toWindow(vb, wb)) return false;
        out2[0] = wb.x - out.anchor.x;
        out2[1] = wb.y - out.anchor.y;
        return true;
    };
    if (follows && world) {
        if (!screenOffset(size, 0, out.across) || !screenOffset(0, size, out.up)) return std::nullopt;
        out.pixelHeight = std::hypot(out.up[0], out.up[1]);
    } else {
        if (world) {
            // The height as seen face on: the letters' object-space height, stood up in view space.
            const ZVGPoint h = vm.ApplyVector(ZVGPoint::FromDoubles(0, size, 0));
            double vb[3] = {v[0], v[1] + std::sqrt(double(h.x) * h.x + double(h.y) * h.y + double(h.z) * h.z), v[2]};
            ZVGWindowPoint wb;
            if (!toWindow(vb, wb)) return std::nullopt;
            out.pixelHeight = std::hypot(wb.x - out.anchor.x, wb.y - out.anchor.y);
        } else {
            out.pixelHeight = size;
        }
        double dir[2] = {1, 0};
        // Screen-sized text that follows transforms keeps its size but turns with its baseline.
        if (follows && screenOffset(1, 0, dir)) {
            const double len = std::hypot(dir[0], dir[1]);
            if (len > 0) dir[0] /= len, dir[1] /= len;
            else dir[0] = 1, dir[1] = 0;
        }
        out.across[0] = dir[0] * out.pixelHeight, out.across[1] = dir[1] * out.pixelHeight;
        out.up[0] = dir[1] * out.pixelHeight, out.up[1] = -dir[0] * out.pixelHeight;
    }
    if (!(out.pixelHeight >= 1) || !std::isfinite(out.pixelHeight)) return std::nullopt;
    return out;
}

std::string ZVGOutlineFontFile(const ZVGRendition& r)
{
    if (!r.textFont) return {};
    const auto name = r.textFont->find("name");
    return name == r.textFont->end() ? std::string() : ZVGFontOutlines::ResolveFont(name->second);
}

bool ZVGDrawOutlineText(QPainter& painter, const ZVGSceneItem& item, const ZVGTextPlacement& placement)
{
    const ZVGRendition& r = *item.rendition;
    const std::string file = ZVGOutlineFontFile(r);
    if (file.empty()) return false;
    ZVGTextOutline outline;
    if (!ZVGFontOutlines::LayoutText(file, item.geometry->text, r.textFont.get(), item.geometry->alignment, outline))
        return false;
    // Em units, y up, onto the placement's letter axes (one em = the text size).
    const double k = 1.0;
    const QTransform toScreen(placement.across[0] * k, placement.across[1] * k, placement.up[0] * k,
                              placement.up[1] * k, placement.anchor.x, placement.anchor.y);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const std::vector<ZVGPoint>& contour : outline.contours) {
        if (contour.empty()) continue;
        path.moveTo(contour[0].x, contour[0].y);
        for (size_t i = 1; i < contour.size(); ++i) path.lineTo(contour[i].x, contour[i].y);
        path.closeSubpath();
    }
    const ZVGRgb c = r.Rgb(zvg::kText);
    const QColor colour = QColor::fromRgbF(c.r, c.g, c.b);
    const auto hollow = r.textFont->find("outline");
    const QPainterPath onScreen = toScreen.map(path);
    painter.save();
    if (hollow != r.textFont->end() && ZVGOptionIsOn(hollow->second)) {
        painter.setPen(QPen(colour, 1.0));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    painter.drawPath(onScreen);
    painter.restore();
    return true;
}

void ZVGDrawText(QPainter& painter, const ZVGSceneItem& item, const ZVGTextPlacement& placement)
{
    const ZVGGeometry& g = *item.geometry;
    if (ZVGDrawOutlineText(painter, item, placement)) return;
    const SystemText t = LayOutSystemText(g, placement);
    const ZVGRgb c = item.rendition->Rgb(zvg::kText);
    painter.save();
    painter.setTransform(t.toScreen, true);
    painter.setFont(t.font);
    painter.setPen(QColor::fromRgbF(c.r, c.g, c.b));
    painter.drawText(t.at, t.text);
    painter.restore();
}

QRect ZVGTextBounds(const ZVGSceneItem& item, const ZVGTextPlacement& placement)
{
    const ZVGGeometry& g = *item.geometry;
    const ZVGRendition& r = *item.rendition;
    QRectF box;
    const std::string file = ZVGOutlineFontFile(r);
    ZVGTextOutline outline;
    if (!file.empty() && ZVGFontOutlines::LayoutText(file, g.text, r.textFont.get(), g.alignment, outline)) {
        // Em units, y up, as ZVGDrawOutlineText maps them.
        const QTransform toScreen(placement.across[0], placement.across[1], placement.up[0], placement.up[1],
                                  placement.anchor.x, placement.anchor.y);
        for (const std::vector<ZVGPoint>& contour : outline.contours)
            for (const ZVGPoint& p : contour) box |= QRectF(toScreen.map(QPointF(p.x, p.y)), QSizeF(0.001, 0.001));
    } else {
        // As ZVGDrawText lays out the system font.
        const SystemText t = LayOutSystemText(g, placement);
        const QFontMetrics metrics(t.font);
        const QRectF letters = QRectF(metrics.boundingRect(t.text)).united(QRectF(0, -metrics.ascent(),
                                                                                   metrics.horizontalAdvance(t.text),
                                                                                   metrics.height()));
        box = t.toScreen.mapRect(letters.translated(t.at));
    }
    // Hinting and antialiasing reach a little past the letters' box.
    const int margin = 2 + static_cast<int>(std::ceil(placement.pixelHeight * 0.25));
    return box.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

bool ZVGClipSegment(const ZVGWindowPoint& a, const ZVGWindowPoint& b, int width, int height, double margin,
                    double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    // Both ends inside: the whole segment, as the divisions below would find it. Each test there
    // compares two roundings of quantities whose exact order these comparisons decide (rounding
    // keeps order), so every bound it would take is at or below 0, or at or above 1.
    const double right = width + margin, bottom = height + margin;
    if (a.x >= -margin && b.x >= -margin && a.x <= right && b.x <= right && a.y >= -margin && b.y >= -margin &&
        a.y <= bottom && b.y <= bottom)
        return true;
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

void ZVGDepthRange(const std::optional<ZVGBox>& box, const ZVGMatrix& toView, const ZVGProjection& projection,
                   double& dmin, double& dmax)
{
    dmin = 0, dmax = 1;
    if (box) {
        const ZVGBox v = box->Transformed(toView);
        dmin = -v.max[2];
        dmax = -v.min[2];
    }
    if (projection.Perspective()) dmin = std::max(dmin, projection.NearLimit());
    const double pad = std::max(1e-6, (dmax - dmin) * 1e-3);
    dmin -= pad;
    dmax += pad;
    if (projection.Perspective()) dmin = std::max(dmin, projection.NearLimit());
}

#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include "platform/graphics/ZVGShellEdges.h"
#include "platform/graphics/picture/ZVGShading.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using zvg::GeomKind;

constexpr float kEmptyDepth = 2.0f;
// Faces sit behind their own edges in window depth, so outlines stay visible: a constant margin
// for rounding, plus the face's depth slope per pixel (the polygon-offset rule). A line is sampled
// anywhere in a pixel and the face at the pixel's centre, up to half a pixel apart on each axis, so
// on a face seen at an angle the two differ by up to the larger slope; no fixed margin covers that.
constexpr double kFaceBias = 2e-5;
constexpr double kFaceSlopeFactor = 1.0;
// A face seen nearly edge on has an enormous slope; its offset depth stays short of the empty
// depth, so that it still covers the background.
constexpr double kFarthestFace = 1.5;
constexpr double kLineTolerance = 1e-5;
// Window points farther out than this are never drawn as one pixel (a marker, an image, a text
// anchor): their pixel would not fit an int.
constexpr double kFarthestPixel = 1e9;

bool Placeable(double x, double y)
{
    return std::fabs(x) < kFarthestPixel && std::fabs(y) < kFarthestPixel;
}

uint32_t Argb(ZVGRgb c, double shade = 1.0)
{
    auto ch = [&](float v) { return static_cast<uint32_t>(std::clamp(v * shade, 0.0, 1.0) * 255.0 + 0.5); };
    return 0xFF000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// A lit colour with a highlight of `shine` times the specular colour added.
uint32_t Argb(ZVGRgb c, double shade, double shine, ZVGRgb specular)
{
    auto ch = [&](float v, float s) {
        return static_cast<uint32_t>(std::clamp(v * shade + s * shine, 0.0, 1.0) * 255.0 + 0.5);
    };
    return 0xFF000000u | (ch(c.r, specular.r) << 16) | (ch(c.g, specular.g) << 8) | ch(c.b, specular.b);
}

// What a face that lets `transmission` of the light through shows over what lies behind it.
uint32_t Blend(uint32_t behind, uint32_t face, double transmission)
{
    auto ch = [&](int shift) {
        const double b = (behind >> shift) & 0xFFu, f = (face >> shift) & 0xFFu;
        return static_cast<uint32_t>(std::lround(transmission * b + (1.0 - transmission) * f)) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

bool IsLineKind(GeomKind k)
{
    return k == GeomKind::Line || k == GeomKind::Polyline || k == GeomKind::CircularArc || k == GeomKind::EllipticalArc;
}

// How many chords a whole turn of a conic takes on the screen: as many as keep every chord within
// a twentieth of a pixel of the curve, and no more than the 96 that large ones take. A symbol's
// circle a few pixels across drew as 96 chords shorter than a fifth of a pixel each. Through a
// perspective camera the curve's size on the screen varies along it: it takes the 96.
int ConicChords(const ZVGPictureScene& scene, const ZVGRendition& r, const ZVGMatrix& vm, const ZVGGeometry& g)
{
    constexpr int kMost = 96, kLeast = 8;
    constexpr double kStray = 0.05;  // pixels
    if (!g.IsConic() || scene.ViewOf(r).projection->Perspective()) return kMost;
    ZVGPoint c, a, b;
    double t0, t1;
    if (!g.Conic(c, a, b, t0, t1)) return kMost;
    // The conic on the screen is centre + A cos t + B sin t; a chord over a step s of t strays at
    // most p (1 - cos(s / 2)) from it, p the larger half axis of that ellipse.
    ZVGWindowPoint w[3];
    const ZVGPoint at[3] = {c, c + a, c + b};
    for (int k = 0; k < 3; ++k) {
        double o[3] = {at[k].x, at[k].y, at[k].z};
        double v[3];
        vm.Apply(o, v);
        if (!scene.ToWindow(v, r, w[k])) return kMost;
    }
    const double ax = w[1].x - w[0].x, ay = w[1].y - w[0].y, bx = w[2].x - w[0].x, by = w[2].y - w[0].y;
    const double aa = ax * ax + ay * ay, bb = bx * bx + by * by, ab = ax * bx + ay * by;
    const double p = std::sqrt((aa + bb + std::sqrt((aa - bb) * (aa - bb) + 4 * ab * ab)) / 2);
    if (!std::isfinite(p)) return kMost;
    if (p <= kStray) return kLeast;
    const double step = 2 * std::acos(1 - kStray / p);
    if (!(step > 0)) return kMost;
    const double chords = std::ceil(2 * 3.14159265358979323846 / step);
    return chords >= kMost ? kMost : std::max(kLeast, static_cast<int>(chords));
}

}  // namespace

ZVGSoftwareRenderer::ZVGSoftwareRenderer(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_ARGB32),
      depth_(static_cast<size_t>(std::max(1, width)) * std::max(1, height), kEmptyDepth),
      layer_(depth_.size(), 0),
      drawn_(depth_.size() / 8),
      width_(std::max(1, width)),
      height_(std::max(1, height))
{
}

float ZVGSoftwareRenderer::DepthAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kEmptyDepth;
    return depth_[static_cast<size_t>(y) * width_ + x];
}

int ZVGSoftwareRenderer::LayerAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return layer_[static_cast<size_t>(y) * width_ + x];
}

void ZVGSoftwareRenderer::Clear(ZVGRgb background)
{
    const uint32_t argb = Argb(background);
    const bool all = drawnAll_ || argb != clearedArgb_;
    if (all) image_.fill(QColor::fromRgb(argb));
    // Writing through scanLine() would ask the image to detach for every row touched.
    pixels_ = reinterpret_cast<uint32_t*>(image_.bits());
    stride_ = static_cast<size_t>(image_.bytesPerLine()) / 4;
    linesFor_ = nullptr;
    styleRead_ = false;
    if (all) {
        std::fill(depth_.begin(), depth_.end(), kEmptyDepth);
        std::fill(layer_.begin(), layer_.end(), uint8_t{0});
    } else {
        const size_t w = static_cast<size_t>(width_);
        // Rows without padding (as 32-bit rows always are) put a pixel where its index says:
        // no division to find its row.
        const bool packed = stride_ == w;
        // The buffers in locals: each pixel written could otherwise alias them and have them read
        // again for the next.
        uint32_t* const pixels = pixels_;
        float* const depth = depth_.data();
        uint8_t* const layer = layer_.data();
        const size_t stride = stride_;
        const uint32_t* const listed = drawn_.data();
        for (size_t k = 0; k < drawnCount_; ++k) {
            const uint32_t i = listed[k];
            pixels[packed ? i : i / w * stride + i % w] = argb;
            depth[i] = kEmptyDepth;
            layer[i] = 0;
        }
    }
    drawnCount_ = 0;
    drawnAll_ = false;
    clearedArgb_ = argb;
    linesDrawn_ = 0;
    currentLayer_ = 0;
    x0_ = y0_ = 0;
    x1_ = width_;
    y1_ = height_;
}

const ZVGRenderStyle& ZVGSoftwareRenderer::StyleOf(const ZVGRendition& r)
{
    // Renditions below one segment's rendering options share them: read them once.
    if (!styleRead_ || styleFor_ != r.renderingOptions.get()) {
        styleFor_ = r.renderingOptions.get();
        styleRead_ = true;
        style_ = ZVGRenderStyle::Of(r);
    }
    return style_;
}

void ZVGSoftwareRenderer::BeginView(const ZVGSceneView& view)
{
    linesFor_ = nullptr;
    styleRead_ = false;
    currentLayer_ = static_cast<uint8_t>(std::min(view.layer, 255));
    x0_ = std::clamp(view.x0, 0, width_);
    y0_ = std::clamp(view.y0, 0, height_);
    x1_ = std::clamp(view.x0 + view.width, x0_, width_);
    y1_ = std::clamp(view.y0 + view.height, y0_, height_);
    if (!view.background) return;
    const uint32_t argb = Argb(*view.background);
    drawnAll_ = true;
    for (int y = y0_; y < y1_; ++y)
        for (int x = x0_; x < x1_; ++x) {
            const size_t i = static_cast<size_t>(y) * width_ + x;
            pixels_[static_cast<size_t>(y) * stride_ + x] = argb;
            depth_[i] = kEmptyDepth;
            layer_[i] = currentLayer_;
        }
}

bool ZVGSoftwareRenderer::Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera)
{
    // The scene is kept from picture to picture: collected again, it reuses its items' storage.
    if (!scene_.Collect(db, root, camera, width_, height_)) return false;
    Draw();
    return true;
}

void ZVGSoftwareRenderer::Draw()
{
    const ZVGPictureScene& scene = scene_;
    ZVGBuildShadows(scene, shadows_, shadowLight_);
    Clear(scene.Background());
    // Each view whole, faces first, lines over them; subwindows after the views they lie in.
    for (const int v : scene.DrawOrder()) {
        BeginView(scene.Views()[v]);
        DrawAllFaces(scene, v);
        // What faces hide of lines first, so that visible lines draw over it.
        for (const ZVGSceneItem& item : scene.Items())
            if (item.view == v && StyleOf(*item.rendition).DrawsHiddenLines()) DrawLines(scene, item, true);
        for (const ZVGSceneItem& item : scene.Items())
            if (item.view == v) DrawLines(scene, item);
        for (const ZVGSceneItem& item : scene.Items())
            if (item.view == v) {
                DrawMarkers(scene, item);
                DrawImage(scene, item);
            }
        for (const ZVGSceneItem& item : scene.Items())
            if (item.view == v) DrawText(scene, item);
    }
}

bool ZVGSoftwareRenderer::RenderFaces(const ZVGPictureScene& scene)
{
    ZVGBuildShadows(scene, shadows_, shadowLight_);
    Clear(scene.Background());
    for (const int v : scene.DrawOrder()) {
        BeginView(scene.Views()[v]);
        DrawAllFaces(scene, v);
    }
    return true;
}

void ZVGSoftwareRenderer::DrawAllFaces(const ZVGPictureScene& scene, int view)
{
    // Opaque faces first; then, segment by segment, faces that let light through, the farthest
    // segment first, each blended over what lies behind it and hiding nothing. Within a segment
    // its items keep their order (as a window draws a segment's faces in one go).
    struct Clear {
        const ZVGRendition* rendition;
        std::vector<const ZVGSceneItem*> items;
        double sum[3] = {0, 0, 0};
        size_t corners = 0;
        double depth = 0;
    };
    std::vector<Clear> clear;
    for (const ZVGSceneItem& item : scene.Items()) {
        if (item.view != view) continue;
        if (item.rendition->FaceTransmission() <= 0) {
            DrawFaces(scene, item);
            continue;
        }
        auto it = std::find_if(clear.begin(), clear.end(),
                               [&](const Clear& c) { return c.rendition == item.rendition.get(); });
        if (it == clear.end()) it = clear.insert(clear.end(), Clear{item.rendition.get(), {}});
        it->items.push_back(&item);
        const std::vector<ZVGPoint> corners = item.geometry->Triangles(64);
        for (const ZVGPoint& p : corners) it->sum[0] += p.x, it->sum[1] += p.y, it->sum[2] += p.z;
        it->corners += corners.size();
    }
    for (Clear& c : clear) {
        if (c.corners == 0) continue;
        double centre[3], out[3];
        for (int k = 0; k < 3; ++k) centre[k] = c.sum[k] / static_cast<double>(c.corners);
        scene.ViewMatrix(*c.rendition).Apply(centre, out);
        ZVGWindowPoint w{};
        c.depth = scene.ToWindow(out, *c.rendition, w) && std::isfinite(w.z) ? w.z : 0;
    }
    std::stable_sort(clear.begin(), clear.end(), [](const Clear& a, const Clear& b) { return a.depth > b.depth; });
    for (const Clear& c : clear) {
        transmission_ = c.rendition->FaceTransmission();
        for (const ZVGSceneItem* item : c.items) DrawFaces(scene, *item);
    }
    transmission_ = 0;
}

void ZVGSoftwareRenderer::SetClip(const ZVGPictureScene& scene, const ZVGRendition& r)
{
    clip_.clear();
    if (!r.clip) return;
    const ZVGSceneView& view = scene.ViewOf(r);
    for (const auto& [x, y] : *r.clip) clip_.push_back({view.PixelX(x), view.PixelY(y)});
}

bool ZVGSoftwareRenderer::Clipped(double px, double py) const
{
    if (clip_.size() < 3) return false;
    bool in = false;
    for (size_t i = 0, j = clip_.size() - 1; i < clip_.size(); j = i++) {
        const auto& a = clip_[i];
        const auto& b = clip_[j];
        if (((a.second > py) != (b.second > py)) && px < (b.first - a.first) * (py - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return !in;
}

void ZVGSoftwareRenderer::Plot(int x, int y, double z, uint32_t argb, int size)
{
    const int h = size / 2;
    for (int py = y - h; py < y - h + size; ++py) {
        if (py < y0_ || py >= y1_) continue;
        uint32_t* row = pixels_ + static_cast<size_t>(py) * stride_;
        for (int px = x - h; px < x - h + size; ++px) {
            if (px < x0_ || px >= x1_ || (!clip_.empty() && Clipped(px + 0.5, py + 0.5))) continue;
            const size_t i = static_cast<size_t>(py) * width_ + px;
            if (hiddenPass_) {
                if (!Wins(i, z, kLineTolerance)) {
                    row[px] = argb;
                    Drawn(i);
                }
                continue;
            }
            if (Wins(i, z, kLineTolerance)) {
                depth_[i] = layer_[i] < currentLayer_ ? static_cast<float>(z) : std::min(depth_[i], static_cast<float>(z));
                layer_[i] = currentLayer_;
                row[px] = argb;
                Drawn(i);
            }
        }
    }
}

void ZVGSoftwareRenderer::Triangle(const ZVGWindowPoint v[3], const double shade[3], ZVGRgb color, double bias,
                                   const PixelLighting* lighting)
{
    const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area == 0 || !std::isfinite(area)) return;
    const int x0 = std::max(x0_, static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    const int x1 = std::min(x1_ - 1, static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    const int y0 = std::max(y0_, static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    const int y1 = std::min(y1_ - 1, static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    const bool flat = shade[0] == shade[1] && shade[1] == shade[2];
    const uint32_t flatArgb = Argb(color, shade[0]);
    const double dzdx = ((v[1].z - v[0].z) * (v[2].y - v[0].y) - (v[2].z - v[0].z) * (v[1].y - v[0].y)) / area;
    const double dzdy = ((v[2].z - v[0].z) * (v[1].x - v[0].x) - (v[1].z - v[0].z) * (v[2].x - v[0].x)) / area;
    bias += kFaceSlopeFactor * std::max(std::fabs(dzdx), std::fabs(dzdy));
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = pixels_ + static_cast<size_t>(y) * stride_;
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            const double w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / area;
            const double w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / area;
            const double w2 = 1.0 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0 || (!clip_.empty() && Clipped(px, py))) continue;
            const double z = std::min(w0 * v[0].z + w1 * v[1].z + w2 * v[2].z + bias, kFarthestFace);
            const size_t i = static_cast<size_t>(y) * width_ + x;
            if (layer_[i] < currentLayer_ || (layer_[i] == currentLayer_ && z < depth_[i])) {
                const uint32_t behind = row[x];
                Drawn(i);
                if (const ZVGRgb* c = cornerColors_)
                    color = {static_cast<float>(w0 * c[0].r + w1 * c[1].r + w2 * c[2].r),
                             static_cast<float>(w0 * c[0].g + w1 * c[1].g + w2 * c[2].g),
                             static_cast<float>(w0 * c[0].b + w1 * c[1].b + w2 * c[2].b)};
                if (transmission_ <= 0) {
                    depth_[i] = static_cast<float>(z);
                    layer_[i] = currentLayer_;
                }
                if (lighting && lighting->shadows) {
                    // The shadowing light's share where it reaches, the rest shaded as usual.
                    double p[3];
                    for (int k = 0; k < 3; ++k)
                        p[k] = w0 * lighting->point[0][k] + w1 * lighting->point[1][k] + w2 * lighting->point[2][k];
                    const double base = w0 * lighting->base[0] + w1 * lighting->base[1] + w2 * lighting->base[2];
                    const double sun = w0 * lighting->sun[0] + w1 * lighting->sun[1] + w2 * lighting->sun[2];
                    row[x] = Argb(color, std::min(1.0, base + sun * lighting->shadows->Lit(p, sun / 0.75)));
                } else if (lighting) {
                    double p[3], n[3];
                    for (int k = 0; k < 3; ++k) {
                        p[k] = w0 * lighting->point[0][k] + w1 * lighting->point[1][k] + w2 * lighting->point[2][k];
                        n[k] = w0 * lighting->normal[0][k] + w1 * lighting->normal[1][k] + w2 * lighting->normal[2][k];
                    }
                    row[x] = Argb(color, lighting->scene->Intensity(*lighting->rendition, p, n));
                } else if (shine_) {
                    row[x] = Argb(color, w0 * shade[0] + w1 * shade[1] + w2 * shade[2],
                                  w0 * shine_[0] + w1 * shine_[1] + w2 * shine_[2], specular_);
                } else {
                    row[x] = flat && !cornerColors_ ? flatArgb
                                                    : Argb(color, w0 * shade[0] + w1 * shade[1] + w2 * shade[2]);
                }
                if (transmission_ > 0) row[x] = Blend(behind, row[x], transmission_);
            }
        }
    }
}

void ZVGSoftwareRenderer::DrawFaces(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    SetClip(scene, *item.rendition);
    const bool area = item.kind == GeomKind::Circle || item.kind == GeomKind::Ellipse || item.kind == GeomKind::Polygon ||
                      item.kind == GeomKind::Shell;
    if (!area || !(item.rendition->visibility & zvg::kFaceBit) || item.part == ZVGDrawPart::Edges) return;
    // Vertex colours are drawn over a picture.
    if (item.geometry->colors.empty() && DrawTexturedFaces(scene, item)) return;
    // Where a callback replaced the points, the faces are drawn on them (a copy).
    ZVGGeometry changed;
    if (item.points) {
        changed = *item.geometry;
        changed.points = *item.points;
    }
    const ZVGGeometry& g = item.points ? changed : *item.geometry;
    const ZVGRendition& r = *item.rendition;
    const ZVGShadeStyle style = ZVGReadShadeStyle(r);
    const ZVGMatrix vm = scene.ViewMatrix(r);
    // Hidden-line drawing: faces only hide what lies behind them, in the window colour.
    const bool hider = StyleOf(r).HidesLines();
    const ZVGRgb color = r.Rgb(hider ? zvg::kWindow : zvg::kFaces);
    const double bias = kFaceBias + style.faceDepthOffset;
    const bool shadowed = !hider && style.shadows && item.view == 0 && !shadows_.Empty() && shadowLight_ >= 0;
    const ZVGSceneLight* sunLight = shadowed ? &scene.Lights()[static_cast<size_t>(shadowLight_)] : nullptr;

    std::vector<ZVGPoint> tris, normals;
    std::vector<ZVGRgb> colors;
    ZVGShadeTriangles(g, style.smooth, tris, normals, hider ? nullptr : &colors);
    // Glossy faces: the highlight at each corner, seen along the view's line of sight (or from
    // the eye in perspective).
    double gloss = 0;
    ZVGRgb specular;
    const bool shines = !hider && style.lit && (r.visibility & zvg::kLightingBit) && ZVGShines(r, gloss, specular);
    const ZVGCamera& eye = scene.ViewOf(r).camera;
    const ZVGKey window = r.subwindow ? r.subwindow->segment : kZVGNoKey;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        double shade[3] = {1, 1, 1};
        double shine[3] = {0, 0, 0};
        const ZVGPoint wp[3] = {r.modelling.Apply(tris[t]), r.modelling.Apply(tris[t + 1]), r.modelling.Apply(tris[t + 2])};
        PixelLighting lighting{&scene, &r, {}, {}};
        for (int k = 0; k < 3; ++k) {
            const ZVGPoint n = r.modelling.ApplyNormal(normals[t + k]);
            const double p[3] = {wp[k].x, wp[k].y, wp[k].z}, nn[3] = {n.x, n.y, n.z};
            shade[k] = hider ? 1.0 : scene.Intensity(r, p, nn, sunLight ? shadowLight_ : -1);
            if (sunLight) {
                lighting.base[k] = shade[k];
                lighting.sun[k] = ZVGLightShare(*sunLight, nn);
                shade[k] = std::min(1.0, shade[k] + lighting.sun[k]);
            }
            std::copy(p, p + 3, lighting.point[k]);
            std::copy(nn, nn + 3, lighting.normal[k]);
            if (shines) {
                double to[3] = {double(eye.position.x) - (eye.perspective ? p[0] : double(eye.target.x)),
                                double(eye.position.y) - (eye.perspective ? p[1] : double(eye.target.y)),
                                double(eye.position.z) - (eye.perspective ? p[2] : double(eye.target.z))};
                const double tl = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
                if (tl > 0) {
                    for (double& v : to) v /= tl;
                    shine[k] = ZVGSpecularShare(scene.Lights(), window, nn, to, gloss);
                }
            }
        }
        if (sunLight) lighting.shadows = &shadows_;
        // Perspective clipping changes the corners; lighting per pixel is only kept unclipped.
        const bool perPixel = !hider && (sunLight || (scene.HasLocalLights() && (r.visibility & zvg::kLightingBit)));
        std::vector<std::array<double, 3>> poly;
        for (int k = 0; k < 3; ++k) {
            double in[3] = {tris[t + k].x, tris[t + k].y, tris[t + k].z}, out[3];
            vm.Apply(in, out);
            poly.push_back({out[0], out[1], out[2]});
        }
        const std::vector<std::array<double, 3>> clipped = scene.ClipNear(r, poly);
        std::vector<ZVGWindowPoint> w(clipped.size());
        bool ok = clipped.size() >= 3;
        for (size_t k = 0; ok && k < clipped.size(); ++k) ok = scene.ToWindow(clipped[k].data(), r, w[k]);
        if (!ok) continue;
        // Clipping keeps the corners' order, so the first three tell which side is seen.
        if (style.cullBack && ZVGShowsBack(style, w[0].x, w[0].y, w[1].x, w[1].y, w[2].x, w[2].y)) continue;
        for (size_t k = 1; k + 1 < w.size(); ++k) {
            const ZVGWindowPoint v[3] = {w[0], w[k], w[k + 1]};
            // Clipping by the near limit only happens in perspective; the shade stays per corner.
            const double s[3] = {shade[0], clipped.size() == 3 ? shade[k] : shade[0], clipped.size() == 3 ? shade[k + 1] : shade[0]};
            const double sh[3] = {shine[0], clipped.size() == 3 ? shine[k] : shine[0],
                                  clipped.size() == 3 ? shine[k + 1] : shine[0]};
            shine_ = shines ? sh : nullptr;
            specular_ = specular;
            ZVGRgb corners[3];
            if (colors.size() == tris.size()) {
                corners[0] = colors[t];
                corners[1] = colors[t + (clipped.size() == 3 ? k : 0)];
                corners[2] = colors[t + (clipped.size() == 3 ? k + 1 : 0)];
                cornerColors_ = corners;
            }
            Triangle(v, s, color, bias, perPixel && clipped.size() == 3 ? &lighting : nullptr);
            shine_ = nullptr;
            cornerColors_ = nullptr;
        }
    }
}

bool ZVGSoftwareRenderer::Span(const ZVGWindowPoint& a, const ZVGWindowPoint& b, double t0, double t1, int steps,
                               uint32_t argb)
{
    // Beyond this the samples' rounding could open gaps between them.
    constexpr double kNear = 1 << 20;
    const bool across = a.y == b.y, down = a.x == b.x;
    if (!(across || down) || a.z != b.z || !std::isfinite(a.z) || !(std::fabs(a.x) < kNear) ||
        !(std::fabs(a.y) < kNear) || !(std::fabs(b.x) < kNear) || !(std::fabs(b.y) < kNear))
        return false;
    // The first and last samples the stepping takes, computed as it computes them: the samples
    // between lie less than a pixel apart, so every pixel from the one to the other holds one, and
    // each at the same depth.
    const double run = across ? b.x - a.x : b.y - a.y;
    const double from = across ? a.x : a.y;
    const double first = from + t0 * run, last = from + (t0 + (t1 - t0) * steps / steps) * run;
    const double fixed = across ? a.y : a.x;
    const int fixedLow = across ? y0_ : x0_, fixedHigh = across ? y1_ : x1_;
    if (!(fixed >= fixedLow && fixed < fixedHigh)) return true;
    const int low = across ? x0_ : y0_, high = across ? x1_ : y1_;
    const double lo = std::min(first, last), hi = std::max(first, last);
    if (!(hi >= low && lo < high)) return true;
    const int k0 = std::max(low, static_cast<int>(std::floor(lo))), k1 = std::min(high - 1, static_cast<int>(std::floor(hi)));
    const int f = static_cast<int>(fixed);
    const double z = a.z;
    const float zf = static_cast<float>(z);
    for (int k = k0; k <= k1; ++k) {
        const int ix = across ? k : f, iy = across ? f : k;
        const size_t i = static_cast<size_t>(iy) * width_ + ix;
        if (Wins(i, z, kLineTolerance)) {
            depth_[i] = layer_[i] < currentLayer_ ? zf : std::min(depth_[i], zf);
            layer_[i] = currentLayer_;
            pixels_[static_cast<size_t>(iy) * stride_ + ix] = argb;
            Drawn(i);
        }
    }
    return true;
}

double ZVGSoftwareRenderer::Segment(ZVGWindowPoint a, ZVGWindowPoint b, uint32_t argb, double weight,
                                    const std::vector<double>& dashes, double patternPos)
{
    const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    const double end = patternPos + length;
    if (!std::isfinite(length)) return patternPos;
    double t0 = 0, t1 = 1;
    const ZVGWindowPoint ra{a.x - x0_, a.y - y0_, a.z}, rb{b.x - x0_, b.y - y0_, b.z};
    if (!ZVGClipSegment(ra, rb, x1_ - x0_, y1_ - y0_, weight + 1, t0, t1)) return end;
    const double dx = b.x - a.x, dy = b.y - a.y;
    ++linesDrawn_;
    // Most lines are one pixel wide: their size without a call to round.
    const int size = weight == 1.0 ? 1 : std::max(1, static_cast<int>(std::lround(weight)));
    double period = 0;
    for (double d : dashes) period += d * std::max(1.0, weight);
    // Samples less than a pixel apart: at exactly one pixel apart, rounding puts some just short
    // of a pixel border and the next pixel is skipped.
    const int steps = std::max(1, static_cast<int>(std::ceil(length * (t1 - t0))) + 1);
    if (size == 1 && period == 0 && clip_.empty() && !hiddenPass_) {
        // The common thin continuous line, written in place.
        if (Span(a, b, t0, t1, steps, argb)) return end;
        // The bounds, buffers and layer in locals: written pixels could otherwise alias them and
        // have them read again for every sample.
        const double left = x0_, top = y0_, right = x1_, bottom = y1_;
        const size_t width = static_cast<size_t>(width_), stride = stride_;
        float* const depth = depth_.data();
        uint8_t* const layer = layer_.data();
        uint32_t* const pixels = pixels_;
        const uint8_t current = currentLayer_;
        const double dz = b.z - a.z;
        for (int i = 0; i <= steps; ++i) {
            const double t = t0 + (t1 - t0) * i / steps;
            const double x = a.x + t * dx, y = a.y + t * dy;
            if (!(x >= left && y >= top && x < right && y < bottom)) continue;
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            const double z = a.z + t * dz;
            const size_t k = static_cast<size_t>(iy) * width + ix;
            if (layer[k] < current || (layer[k] == current && z <= depth[k] + kLineTolerance)) {
                depth[k] = layer[k] < current ? static_cast<float>(z) : std::min(depth[k], static_cast<float>(z));
                layer[k] = current;
                pixels[static_cast<size_t>(iy) * stride + ix] = argb;
                Drawn(k);
            }
        }
        return end;
    }
    for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        if (period > 0) {
            double pos = std::fmod(patternPos + t * length, period);
            bool on = true;
            for (double d : dashes) {
                const double len = d * std::max(1.0, weight);
                if (pos < len) break;
                pos -= len;
                on = !on;
            }
            if (!on) continue;
        }
        const double x = a.x + t * dx, y = a.y + t * dy, z = a.z + t * (b.z - a.z);
        Plot(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), z, argb, size);
    }
    return end;
}

void ZVGSoftwareRenderer::DrawLines(const ZVGPictureScene& scene, const ZVGSceneItem& item, bool hidden)
{
    SetClip(scene, *item.rendition);
    const ZVGRendition& r = *item.rendition;
    const bool lineKind = IsLineKind(item.kind);
    const bool edgeKind = ((item.kind == GeomKind::Circle || item.kind == GeomKind::Ellipse || item.kind == GeomKind::Polygon ||
                            item.kind == GeomKind::Shell) &&
                           item.part != ZVGDrawPart::Faces) ||
                          item.kind == GeomKind::Grid;
    if (!(lineKind && (r.visibility & zvg::kLineBit)) && !(edgeKind && (r.visibility & zvg::kEdgeBit))) return;
    // Edges other than a shell's are its outline: perimeters.
    if (edgeKind && item.kind != GeomKind::Shell && !(r.visibility & zvg::kPerimeterEdgeBit)) return;
    const ZVGGeometry* g = item.geometry;
    // Lines and polylines whose points a callback or a broken polyline replaced draw from those
    // points: copying the whole stored shape for each piece of a broken polyline (a stroked
    // text's letters) made its drawing quadratic in its points.
    const bool pointsOnly = item.points && (g->kind == GeomKind::Line || g->kind == GeomKind::Polyline);
    const std::vector<ZVGPoint>& linePoints = pointsOnly ? *item.points : g->points;
    // Copies only where the drawn shape differs from the stored one (made only then: the pieces of
    // a stroked text come here one by one).
    std::optional<ZVGGeometry> changed;
    if (item.points && !pointsOnly) {
        changed.emplace(*g);
        changed->points = *item.points;
        g = &*changed;
    } else if (g->kind == GeomKind::Grid) {
        changed.emplace(ZVGFiniteGrid(*g, scene.ViewOf(r).camera, r.modelling));
        g = &*changed;
    }
    if (linesFor_ != &r) {
        linesFor_ = &r;
        linesView_ = scene.ViewMatrix(r);
        lineDashes_ = ZVGDashPattern(r.linePattern);
        edgeDashes_ = ZVGDashPattern(r.edgePattern);
    }
    const ZVGRenderStyle& style = StyleOf(r);
    ZVGRgb color = r.Rgb(lineKind ? zvg::kLines : zvg::kEdges);
    const double weight = lineKind ? r.lineWeight : r.edgeWeight;
    std::vector<double> hiddenDashes;
    if (hidden) {
        color = style.Dimmed(color, r.Rgb(zvg::kWindow));
        hiddenDashes = ZVGDashPattern(style.hiddenPattern);
    }
    const std::vector<double>& dashes = hidden ? hiddenDashes : lineKind ? lineDashes_ : edgeDashes_;
    const ZVGMatrix& vm = linesView_;
    hiddenPass_ = hidden;
    // A piece of line continues the pattern of the one before when it starts where that ended.
    double pos = 0;
    const ZVGPoint* last = nullptr;
    // The last piece's end in view space and, while the near clip left it where it was, in the
    // window: a polyline's next piece starts there and takes both instead of projecting the point
    // again.
    const ZVGPoint* lastEnd = nullptr;
    double lastView[3] = {0, 0, 0};
    bool lastInWindow = false;
    ZVGWindowPoint lastWindow;
    const uint32_t argb = Argb(color);
    auto piece = [&](const ZVGPoint& p, const ZVGPoint& q) {
        if (!last || !(last->x == p.x && last->y == p.y && last->z == p.z)) pos = 0;
        last = &q;
        const bool startKnown = lastEnd == &p;
        const bool startInWindow = startKnown && lastInWindow;
        double va[3], vb[3];
        if (startKnown) {
            va[0] = lastView[0], va[1] = lastView[1], va[2] = lastView[2];
        } else {
            double a[3] = {p.x, p.y, p.z};
            vm.Apply(a, va);
        }
        double b[3] = {q.x, q.y, q.z};
        vm.Apply(b, vb);
        lastEnd = &q;
        lastView[0] = vb[0], lastView[1] = vb[1], lastView[2] = vb[2];
        lastInWindow = false;
        const double va0[3] = {va[0], va[1], va[2]};
        if (!scene.ClipNear(r, va, vb)) return;
        const bool endKept = vb[0] == lastView[0] && vb[1] == lastView[1] && vb[2] == lastView[2];
        ZVGWindowPoint wa, wb;
        if (startInWindow && va[0] == va0[0] && va[1] == va0[1] && va[2] == va0[2])
            wa = lastWindow;
        else if (!scene.ToWindow(va, r, wa))
            return;
        if (!scene.ToWindow(vb, r, wb)) return;
        if (endKept) {
            lastInWindow = true;
            lastWindow = wb;
        }
        pos = Segment(wa, wb, argb, weight, dashes, pos);
    };
    if (g->kind == GeomKind::Shell) {
        // A shell draws its edges once each, by kind.
        const std::shared_ptr<const ZVGShellEdges> table = item.points ? ZVGShellEdges::Build(*g) : ZVGShellEdges::Of(*g);
        std::vector<uint8_t> facing;
        if (ZVGShellEdges::NeedsFacing(r.visibility)) facing = table->FacingEye(vm, scene.ViewOf(r).projection->Perspective());
        std::vector<ZVGPoint> pairs;
        table->Select(r.visibility, &facing, pairs);
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            last = lastEnd = nullptr;  // each edge starts its pattern afresh
            piece(pairs[i], pairs[i + 1]);
        }
    } else if (g->kind == GeomKind::Line || g->kind == GeomKind::Polyline) {
        for (size_t i = 0; i + 1 < linePoints.size(); ++i) piece(linePoints[i], linePoints[i + 1]);
    } else {
        const std::vector<std::vector<ZVGPoint>> outline = g->Outline(ConicChords(scene, r, vm, *g));
        for (const std::vector<ZVGPoint>& pl : outline)
            for (size_t i = 0; i + 1 < pl.size(); ++i) piece(pl[i], pl[i + 1]);
    }
    hiddenPass_ = false;
}

void ZVGSoftwareRenderer::MarkerSymbol(double x, double y, double z, const std::string& symbol, double wide, double high,
                                       uint32_t argb)
{
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    // A marker n pixels wide spans the centre pixel and (n - 1) / 2 on each side.
    const int hx = std::max(0, static_cast<int>(std::floor((wide - 1) / 2 + 0.5)));
    const int hy = std::max(0, static_cast<int>(std::floor((high - 1) / 2 + 0.5)));
    const int h = std::max(hx, hy);
    auto line = [&](int x0, int y0, int x1, int y1) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int px = n ? x0 + (x1 - x0) * i / n : x0, py = n ? y0 + (y1 - y0) * i / n : y0;
            Plot(px, py, z, argb, 1);
        }
    };
    if (symbol == "." || h == 0) {
        Plot(cx, cy, z, argb, std::max(1, h > 0 ? 2 : 1));
    } else if (symbol == "x") {
        line(cx - hx, cy - hy, cx + hx, cy + hy);
        line(cx - hx, cy + hy, cx + hx, cy - hy);
    } else if (symbol == "*") {
        line(cx - hx, cy, cx + hx, cy);
        line(cx, cy - hy, cx, cy + hy);
        line(cx - hx, cy - hy, cx + hx, cy + hy);
        line(cx - hx, cy + hy, cx + hx, cy - hy);
    } else if (symbol == "[]") {
        line(cx - hx, cy - hy, cx + hx, cy - hy);
        line(cx + hx, cy - hy, cx + hx, cy + hy);
        line(cx + hx, cy + hy, cx - hx, cy + hy);
        line(cx - hx, cy + hy, cx - hx, cy - hy);
    } else if (symbol == "o" || symbol == "()" || symbol == "(*)" || symbol == "@") {
        const bool fill = symbol != "o" && symbol != "()";
        for (int py = -hy; py <= hy; ++py)
            for (int px = -hx; px <= hx; ++px) {
                // Distance in units of the ellipse's half axes.
                const double rr = std::hypot(double(px) / std::max(1, hx), double(py) / std::max(1, hy));
                const double edge = 0.7 / std::max(1, h);
                if (fill ? rr <= 1.0 + edge : std::fabs(rr - 1.0) < edge) Plot(cx + px, cy + py, z, argb, 1);
            }
    } else {
        line(cx - hx, cy, cx + hx, cy);
        line(cx, cy - hy, cx, cy + hy);
    }
}

void ZVGSoftwareRenderer::DrawMarkers(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    SetClip(scene, *item.rendition);
    const std::vector<ZVGPoint> at = ZVGMarkerPositions(scene, item);
    if (at.empty()) return;
    const ZVGRendition& r = *item.rendition;
    const ZVGMatrix vm = scene.ViewMatrix(r);
    const uint32_t argb = Argb(r.Rgb(zvg::kMarkers));
    const auto [wide, high] = ZVGMarkerPixels(r, scene.ViewOf(r).height);
    for (const ZVGPoint& p : at) {
        double a[3] = {p.x, p.y, p.z}, v[3];
        vm.Apply(a, v);
        ZVGWindowPoint w;
        if (scene.ToWindow(v, r, w) && Placeable(w.x, w.y)) MarkerSymbol(w.x, w.y, w.z, r.markerSymbol, wide, high, argb);
    }
}

void ZVGSoftwareRenderer::DrawImage(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    SetClip(scene, *item.rendition);
    if (item.kind != GeomKind::Image || !(item.rendition->visibility & zvg::kImageBit)) return;
    const ZVGGeometry& g = *item.geometry;
    double a[3] = {g.points[0].x, g.points[0].y, g.points[0].z}, v[3];
    scene.ViewMatrix(*item.rendition).Apply(a, v);
    ZVGWindowPoint w;
    if (!scene.ToWindow(v, *item.rendition, w) || !Placeable(w.x, w.y)) return;
    const int x0 = static_cast<int>(std::floor(w.x)) - g.width / 2, y0 = static_cast<int>(std::floor(w.y)) - g.height / 2;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const size_t k = (static_cast<size_t>(y) * g.width + x) * 3;
            Plot(x0 + x, y0 + y, w.z, 0xFF000000u | (g.pixels[k] << 16) | (g.pixels[k + 1] << 8) | g.pixels[k + 2], 1);
        }
}

void ZVGSoftwareRenderer::DrawText(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    if (item.kind != GeomKind::Text) return;
    // System fonts need an application; TrueType outlines of the graphics layer do not.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && ZVGOutlineFontFile(*item.rendition).empty())
        return;
    const std::optional<ZVGTextPlacement> placed = ZVGPlaceText(scene, item);
    if (!placed) return;
    const ZVGWindowPoint& w = placed->anchor;
    if (!Placeable(w.x, w.y) || !std::isfinite(placed->pixelHeight)) return;
    const int ax = static_cast<int>(std::floor(w.x)), ay = static_cast<int>(std::floor(w.y));
    const bool inView = ax >= x0_ && ay >= y0_ && ax < x1_ && ay < y1_;
    if (inView && !Wins(static_cast<size_t>(ay) * width_ + ax, w.z, kLineTolerance)) return;
    drawnAll_ = true;  // the painter's pixels are not counted
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(x0_, y0_, x1_ - x0_, y1_ - y0_);
    ZVGDrawText(painter, item, *placed);
}

bool ZVGSoftwareRenderer::DrawTexturedFaces(const ZVGPictureScene& scene, const ZVGSceneItem& item)
{
    const ZVGGeometry& g = *item.geometry;
    const ZVGRendition& r = *item.rendition;
    const std::string& texture = r.color[zvg::kFaces].texture;
    // Where a callback moved the points, the picture goes with them.
    const std::vector<ZVGPoint>& points = item.points ? *item.points : g.points;
    if (g.kind != GeomKind::Shell || texture.empty() || g.params.size() != points.size() * 3 || !scene.Database())
        return false;
    if (StyleOf(r).HidesLines()) return false;
    const ZVGGeometry* image = scene.Database()->FindNamedImage(texture);
    if (!image || image->width <= 0 || image->height <= 0) return false;
    const ZVGMatrix vm = scene.ViewMatrix(r);
    const double bias = kFaceBias + ZVGReadShadeStyle(r).faceDepthOffset;
    const bool perspective = scene.ViewOf(r).projection->Perspective();
    const size_t n = points.size();
    for (size_t f = 0; f < g.faces.size();) {
        const int count = g.faces[f];
        const size_t first = f + 1;
        f = first + static_cast<size_t>(std::abs(count));
        if (count < 3 || f > g.faces.size()) continue;
        // A fan over the face's corners: meshes have convex quadrilateral cells.
        std::vector<ZVGWindowPoint> w(static_cast<size_t>(count));
        std::vector<double> q(static_cast<size_t>(count), 1.0);  // 1 / depth in perspective
        bool ok = true;
        for (int k = 0; ok && k < count; ++k) {
            const int idx = g.faces[first + static_cast<size_t>(k)];
            ok = idx >= 0 && static_cast<size_t>(idx) < n;
            if (!ok) break;
            const ZVGPoint& p = points[static_cast<size_t>(idx)];
            double in[3] = {p.x, p.y, p.z}, out[3];
            vm.Apply(in, out);
            ok = scene.ToWindow(out, r, w[static_cast<size_t>(k)]);
            if (ok && perspective) q[static_cast<size_t>(k)] = 1.0 / -out[2];
        }
        if (!ok) continue;
        for (int k = 1; k + 1 < count; ++k) {
            const int corners[3] = {0, k, k + 1};
            ZVGWindowPoint v[3];
            double uv[3][3];
            for (int c = 0; c < 3; ++c) {
                v[c] = w[static_cast<size_t>(corners[c])];
                uv[c][2] = q[static_cast<size_t>(corners[c])];
                const size_t idx = static_cast<size_t>(g.faces[first + static_cast<size_t>(corners[c])]);
                uv[c][0] = g.params[idx * 3];
                uv[c][1] = g.params[idx * 3 + 1];
            }
            TexturedTriangle(v, uv, *image, bias);
        }
    }
    return true;
}

void ZVGSoftwareRenderer::TexturedTriangle(const ZVGWindowPoint v[3], const double uv[3][3], const ZVGGeometry& image,
                                           double bias)
{
    const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area == 0 || !std::isfinite(area)) return;
    const int x0 = std::max(x0_, static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x}))));
    const int x1 = std::min(x1_ - 1, static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x}))));
    const int y0 = std::max(y0_, static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y}))));
    const int y1 = std::min(y1_ - 1, static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y}))));
    const double dzdx = ((v[1].z - v[0].z) * (v[2].y - v[0].y) - (v[2].z - v[0].z) * (v[1].y - v[0].y)) / area;
    const double dzdy = ((v[2].z - v[0].z) * (v[1].x - v[0].x) - (v[1].z - v[0].z) * (v[2].x - v[0].x)) / area;
    bias += kFaceSlopeFactor * std::max(std::fabs(dzdx), std::fabs(dzdy));
    const int iw = image.width, ih = image.height;
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = pixels_ + static_cast<size_t>(y) * stride_;
        const double py = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5;
            const double w0 = ((v[1].x - px) * (v[2].y - py) - (v[2].x - px) * (v[1].y - py)) / area;
            const double w1 = ((v[2].x - px) * (v[0].y - py) - (v[0].x - px) * (v[2].y - py)) / area;
            const double w2 = 1.0 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0 || (!clip_.empty() && Clipped(px, py))) continue;
            const double z = std::min(w0 * v[0].z + w1 * v[1].z + w2 * v[2].z + bias, kFarthestFace);
            const size_t i = static_cast<size_t>(y) * width_ + x;
            if (!(layer_[i] < currentLayer_ || (layer_[i] == currentLayer_ && z < depth_[i]))) continue;
            const uint32_t behind = row[x];
            Drawn(i);
            if (transmission_ <= 0) {
                depth_[i] = static_cast<float>(z);
                layer_[i] = currentLayer_;
            }
            // The parameters over the face, not over the screen: in perspective, weighted by 1 / depth.
            // Parameter v runs up the image; its rows are stored from the top. The picture repeats
            // beyond 0..1 both ways, as OpenGL's repeat wrap does.
            const double q0 = w0 * uv[0][2], q1 = w1 * uv[1][2], q2 = w2 * uv[2][2], sum = q0 + q1 + q2;
            const auto wrap = [](double x) { return std::isfinite(x) ? x - std::floor(x) : 0.0; };
            const double u = wrap((q0 * uv[0][0] + q1 * uv[1][0] + q2 * uv[2][0]) / sum);
            const double t = wrap((q0 * uv[0][1] + q1 * uv[1][1] + q2 * uv[2][1]) / sum);
            const int ix = std::min(iw - 1, static_cast<int>(u * iw));
            const int iy = std::min(ih - 1, static_cast<int>((1.0 - t) * ih));
            const uint8_t* rgb = image.pixels.data() + (static_cast<size_t>(iy) * iw + ix) * 3;
            row[x] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
            if (transmission_ > 0) row[x] = Blend(behind, row[x], transmission_);
        }
    }
}

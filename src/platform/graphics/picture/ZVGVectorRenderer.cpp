/*
 * Renders a scene twice over: the software renderer rasterises the faces into a colour and depth
 * buffer, then lines, markers and text are painted as vectors and tested against those depths.
 * Render collects the scene, puts the faces down as an image or as sorted polygons, and makes
 * three passes over the items. Each pass first lets Staged swap in the rendition a callback has
 * changed, so later steps must read the staged item and not the one passed in. The database
 * pointer and both caches are valid for a single Render call, because the caches are keyed by
 * address.
 */
#include "platform/graphics/picture/ZVGVectorRenderer.h"

#include "platform/graphics/ZVGRenderStyle.h"
#include "platform/graphics/ZVGShellEdges.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "platform/graphics/picture/ZVGShading.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

using zvg::GeomKind;

// Depth slack for a line that lies on a face, such as the face's own edge: rounding may put it
// slightly behind the stored depth, and it must still count as visible.
constexpr double kVisibleTolerance = 1e-5;

QColor Qc(ZVGRgb c) { return QColor::fromRgbF(c.r, c.g, c.b); }

// Face depths are sampled at pixel centres, lines anywhere: on a face seen steeply the two differ
// by more than any fixed tolerance. A line point counts as visible when the faces in its pixel or
// a neighbouring one lie behind it, which keeps edges whole and hides lines by at most a pixel less.
// Faces of a later layer (a subwindow over this one) hide it whatever their depth, and those of an
// earlier one never do.
bool Visible(const ZVGSoftwareRenderer& faces, int layer, double x, double y, double z)
{
    // A point this far out (a camera or a scale beyond all bounds) lies in no pixel of the picture.
    constexpr double kFarthest = 1e9;
    // Written as a negated "less than" so that NaN, for which each comparison is false, is
    // rejected too. The bound also keeps the casts below, and the neighbour offsets added to them,
    // within the range of int.
    if (!(std::fabs(x) < kFarthest && std::fabs(y) < kFarthest)) return false;
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int there = faces.LayerAt(px + dx, py + dy);
            // Smaller z is nearer. One qualifying pixel out of the nine is enough, so a point is
            // hidden only when the whole 3 x 3 block covers it.
            if (there < layer || (there == layer && z <= faces.DepthAt(px + dx, py + dy) + kVisibleTolerance)) return true;
        }
    return false;
}

}  // namespace

// A pen prepared once and shared by the items of one rendition. The weight is kept beside it
// because dash lengths and offsets are counted in pen widths, and the dashed flag tells whether a
// run needs its own copy of the pen with an offset.
struct ZVGVectorRenderer::LinePen {
    QPen pen;
    double weight = 1;
    bool dashed = false;
};

// Sizes below 1 are raised to 1, so the buffers and clip rectangles made from them are never
// empty.
ZVGVectorRenderer::ZVGVectorRenderer(QPainter& painter, int width, int height)
    : painter_(painter), width_(std::max(1, width)), height_(std::max(1, height))
{
}

bool ZVGVectorRenderer::Render(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera)
{
    ZVGPictureScene scene;
    // On failure nothing has been painted yet, and DrewPicture still reports the previous call.
    if (!scene.Collect(db, root, camera, width_, height_)) return false;
    db_ = &db;
    staged_.clear();
    pens_.clear();
    // The buffer has the size of the painter's coordinates, so a window point finds its depth by
    // rounding down, without scaling. It is filled even when the faces go out as polygons, since
    // the vector passes need its depths.
    ZVGSoftwareRenderer faces(width_, height_);
    faces.RenderFaces(scene);
    // A depth below 2 counts as a drawn face. The buffer is scanned only when the picture depends
    // on there being faces.
    drewPicture_ = !pictureOnlyWithFaces_ ||
                   std::any_of(faces.Depth().begin(), faces.Depth().end(), [](float d) { return d < 2.0f; });
    if (drewPicture_ && facesAsPolygons_) {
        FacePolygons(scene);
        // Polygons stand in for the picture, so DrewPicture answers false here. When no face was
        // drawn and the picture depends on faces, neither branch runs and the background is not
        // filled either.
        drewPicture_ = false;
    } else if (drewPicture_) {
        painter_.drawImage(QRectF(0, 0, width_, height_), faces.Image());
    }
    painter_.setRenderHint(QPainter::Antialiasing, true);
    // The faces picture already carries the clip; lines, markers and text clip here, to their
    // item's clip and to their subwindow.
    auto clipped = [&](const ZVGSceneItem& item, auto&& draw) {
        const ZVGSceneView& view = scene.Views()[item.view];
        // A clip region of fewer than three points encloses no area and is ignored, leaving the
        // item unclipped by it.
        const bool region = item.rendition->clip && item.rendition->clip->size() >= 3;
        if (!region && item.view == 0) {
            draw();
            return;
        }
        painter_.save();
        if (item.view != 0) painter_.setClipRect(QRectF(view.x0, view.y0, view.width, view.height));
        if (region) {
            QPolygonF poly;
            for (const auto& [x, y] : *item.rendition->clip) poly << QPointF(view.PixelX(x), view.PixelY(y));
            QPainterPath path;
            path.addPolygon(poly);
            // In a subwindow the region narrows the rectangle set just above; replacing that clip
            // would let the item draw outside its subwindow. In view 0 no rectangle was set, so
            // the region becomes the clip by itself.
            painter_.setClipPath(path, item.view != 0 ? Qt::IntersectClip : Qt::ReplaceClip);
        }
        draw();
        painter_.restore();
    };
    // Separate passes, not one pass per item, put markers above all lines and text above both,
    // whatever the order of the items.
    for (const ZVGSceneItem& item : scene.Items()) clipped(item, [&] { Lines(scene, item, faces); });
    for (const ZVGSceneItem& item : scene.Items()) clipped(item, [&] { Markers(scene, item, faces); });
    for (const ZVGSceneItem& item : scene.Items()) clipped(item, [&] { Text(scene, item, faces); });
    // The cache keys are plain addresses, which a later scene could reuse for other renditions, so
    // nothing may outlive this call.
    db_ = nullptr;
    staged_.clear();
    pens_.clear();
    return true;
}

void ZVGVectorRenderer::FacePolygons(const ZVGPictureScene& scene)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);  // no seams between neighbours
    painter_.fillRect(QRectF(0, 0, width_, height_), Qc(scene.Background()));
    struct Facet {
        QPolygonF corners;
        double depth;
        QColor color;
    };
    // Facets are gathered and sorted per view, so depths are compared only within one view, and a
    // view later in the draw order covers the earlier ones.
    for (const int v : scene.DrawOrder()) {
        const ZVGSceneView& view = scene.Views()[static_cast<size_t>(v)];
        std::vector<Facet> facets;
        for (const ZVGSceneItem& item : scene.Items()) {
            if (item.view != v) continue;
            const bool area = item.kind == GeomKind::Circle || item.kind == GeomKind::Ellipse ||
                              item.kind == GeomKind::Polygon || item.kind == GeomKind::Shell;
            const ZVGRendition& r = *item.rendition;
            if (!area || !(r.visibility & zvg::kFaceBit) || item.part == ZVGDrawPart::Edges) continue;
            const ZVGShadeStyle style = ZVGReadShadeStyle(r);
            const ZVGMatrix vm = scene.ViewMatrix(r);
            ZVGGeometry g = *item.geometry;
            // An item may carry its own points, which replace those of the shared geometry; the
            // change is made on a copy.
            if (item.points) g.points = *item.points;
            std::vector<ZVGPoint> tris, normals;
            ZVGShadeTriangles(g, style.smooth, tris, normals);
            // Hidden-line drawing: faces only hide what lies behind them, in the window colour.
            const bool hider = ZVGRenderStyle::Of(r).HidesLines();
            const ZVGRgb color = r.Rgb(hider ? zvg::kWindow : zvg::kFaces);
            const bool lit = !hider && style.lit && (r.visibility & zvg::kLightingBit);
            for (size_t t = 0; t + 2 < tris.size(); t += 3) {
                // One colour a facet: the mean of its corners' light.
                double shade = 0;
                std::vector<std::array<double, 3>> poly;
                for (int k = 0; k < 3; ++k) {
                    // Light is computed from the point after modelling, while the view matrix
                    // below is applied to the point as the geometry holds it. Feeding the modelled
                    // point to the view matrix would mix the two.
                    const ZVGPoint wp = r.modelling.Apply(tris[t + k]);
                    const ZVGPoint n = r.modelling.ApplyNormal(normals[t + k]);
                    const double p[3] = {wp.x, wp.y, wp.z}, nn[3] = {n.x, n.y, n.z};
                    // Intensities of 0.2, 0.5 and 0.8 give the facet 0.5. Unlit facets sum to
                    // about 1 and keep their plain colour; the clamp below takes care of rounding
                    // and of light above 1.
                    shade += (lit ? scene.Intensity(r, p, nn) : 1.0) / 3;
                    double in[3] = {tris[t + k].x, tris[t + k].y, tris[t + k].z}, out[3];
                    vm.Apply(in, out);
                    poly.push_back({out[0], out[1], out[2]});
                }
                // Clipping changes the number of corners: cutting off one corner of a triangle
                // leaves four, and a result with fewer than three is dropped. It must precede the
                // projection in ToWindow.
                const std::vector<std::array<double, 3>> clipped = scene.ClipNear(r, poly);
                Facet f{{}, 0, {}};
                bool ok = clipped.size() >= 3;
                for (size_t k = 0; ok && k < clipped.size(); ++k) {
                    ZVGWindowPoint w;
                    ok = scene.ToWindow(clipped[k].data(), r, w);
                    f.corners << QPointF(w.x, w.y);
                    f.depth += w.z / static_cast<double>(clipped.size());
                }
                if (!ok) continue;
                // Facing is judged from the first three projected corners, so this has to wait
                // until all the corners are in window coordinates.
                if (style.cullBack && ZVGShowsBack(style, f.corners[0].x(), f.corners[0].y(), f.corners[1].x(),
                                                   f.corners[1].y(), f.corners[2].x(), f.corners[2].y()))
                    continue;
                const double s = std::clamp(shade, 0.0, 1.0);
                f.color = QColor::fromRgbF(color.r * s, color.g * s, color.b * s);
                facets.push_back(std::move(f));
            }
        }
        // Farthest first by mean corner depth, so nearer facets paint over farther ones. The sort
        // is stable: facets of equal depth keep the order of the scene, and the later item ends on
        // top.
        std::stable_sort(facets.begin(), facets.end(), [](const Facet& a, const Facet& b) { return a.depth > b.depth; });
        painter_.save();
        if (v != 0) painter_.setClipRect(QRectF(view.x0, view.y0, view.width, view.height));
        for (const Facet& f : facets) {
            painter_.setPen(QPen(f.color, 0));  // a hairline of its own colour closes the gaps
            painter_.setBrush(f.color);
            painter_.drawPolygon(f.corners);
        }
        painter_.restore();
    }
    painter_.restore();
}

const ZVGSceneItem* ZVGVectorRenderer::Staged(const ZVGSceneItem& item, const char* stage, ZVGSceneItem& local)
{
    if (!db_ || !item.rendition->callbacks) return &item;
    // The stage is compared by address, not by its text, so a stage should be passed from one
    // place, as the same literal, for its answer to be found again.
    const auto key = std::make_pair(item.rendition.get(), stage);
    auto found = staged_.find(key);
    if (found == staged_.end()) {
        const std::optional<std::string> name = item.rendition->Callback(stage);
        const ZVGCallback* fn = name ? db_->FindCallback(*name) : nullptr;
        // With no callback the original item is used, and nothing is cached.
        if (!fn) return &item;
        ZVGRendition copy = *item.rendition;
        ZVGCallbackContext ctx{.stage = stage, .rendition = copy, .geometry = item.geometry, .edgePieces = std::nullopt};
        std::shared_ptr<const ZVGRendition> answer;
        // A refusal is stored as a null answer, so the other items of this rendition are left out
        // without asking again.
        if ((*fn)(ctx)) answer = std::make_shared<const ZVGRendition>(std::move(copy));
        // The map keeps the changed rendition alive until Render ends. Lines relies on this, as
        // its pens are keyed by that rendition's address.
        found = staged_.emplace(key, std::move(answer)).first;
    }
    if (!found->second) return nullptr;
    // The result points into the caller's local item, which must outlive its use; the scene's item
    // stays unchanged.
    local = item;
    local.rendition = found->second;
    return &local;
}

void ZVGVectorRenderer::Lines(const ZVGPictureScene& scene, const ZVGSceneItem& drawn, const ZVGSoftwareRenderer& faces)
{
    const GeomKind kind = drawn.geometry->kind;
    const bool lineKind = kind == GeomKind::Line || kind == GeomKind::Polyline || kind == GeomKind::CircularArc ||
                          kind == GeomKind::EllipticalArc;
    const bool edgeKind = (drawn.geometry->IsClosedArea() && drawn.part != ZVGDrawPart::Faces) || kind == GeomKind::Grid;
    const uint32_t shown = drawn.rendition->visibility;
    // Tested on the rendition before staging, so a callback is not asked about lines or edges that
    // are switched off.
    if (!(lineKind && (shown & zvg::kLineBit)) && !(edgeKind && (shown & zvg::kEdgeBit))) return;
    ZVGSceneItem local;
    const ZVGSceneItem* staged = Staged(drawn, lineKind ? "draw dc polylines" : "draw dc edges", local);
    if (!staged) return;
    const ZVGSceneItem& item = *staged;
    const ZVGRendition& r = *item.rendition;
    ZVGGeometry g = *item.geometry;
    if (item.points) g.points = *item.points;
    if (g.kind == GeomKind::Grid) g = ZVGFiniteGrid(g, scene.ViewOf(r).camera, r.modelling);
    const int layer = scene.Views()[item.view].layer;
    // Items of a segment share their rendition, and so their pen.
    std::shared_ptr<const LinePen>& made = pens_[{&r, lineKind}];
    if (!made) {
        auto lp = std::make_shared<LinePen>();
        lp->weight = std::max(1.0f, lineKind ? r.lineWeight : r.edgeWeight);
        lp->pen = QPen(Qc(r.Rgb(lineKind ? zvg::kLines : zvg::kEdges)));
        lp->pen.setWidthF(lp->weight);
        lp->pen.setCapStyle(Qt::FlatCap);
        std::vector<double> dashes = ZVGDashPattern(lineKind ? r.linePattern : r.edgePattern);
        // Pixel dashes override the named pattern only as complete dash and gap pairs; an empty or
        // odd list is ignored.
        if (r.pixelDashes && !r.pixelDashes->empty() && r.pixelDashes->size() % 2 == 0) {
            dashes.clear();
            // A dash of 6 pixels at weight 2 is stored as 3 pen widths. Lengths under one pixel
            // are raised to one.
            for (double d : *r.pixelDashes) dashes.push_back(std::max(d, 1.0) / lp->weight);  // the pen scales them back
        }
        if (!dashes.empty()) {
            QList<qreal> pattern;
            for (double d : dashes) pattern.push_back(d);  // already in pen widths at weight 1
            lp->pen.setDashPattern(pattern);
            lp->dashed = true;
        }
        made = std::move(lp);
    }
    const LinePen& linePen = *made;
    const double weight = linePen.weight;
    const ZVGMatrix vm = scene.ViewMatrix(r);
    // Edges by kind as the other back ends draw them: a shell's once each, other areas' outlines
    // as perimeters.
    if (edgeKind && g.kind != GeomKind::Shell && !(r.visibility & zvg::kPerimeterEdgeBit)) return;
    std::vector<std::vector<ZVGPoint>> outline;
    if (g.kind == GeomKind::Shell) {
        // Points carried by the item need a table built from them; otherwise the table belonging
        // to the geometry serves.
        const std::shared_ptr<const ZVGShellEdges> table = item.points ? ZVGShellEdges::Build(g) : ZVGShellEdges::Of(*item.geometry);
        std::vector<uint8_t> facing;
        if (ZVGShellEdges::NeedsFacing(r.visibility)) facing = table->FacingEye(vm, scene.ViewOf(r).projection->Perspective());
        std::vector<ZVGPoint> pairs;
        table->Select(r.visibility, &facing, pairs);
        // Each shell edge becomes a polyline of its own, so its dash pattern starts afresh.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) outline.push_back({pairs[i], pairs[i + 1]});
    } else {
        outline = g.Outline(96);
    }
    for (const std::vector<ZVGPoint>& pl : outline) {
        // Visible runs of the polyline, one path each, keeping the pattern's phase along the line.
        double pos = 0;
        QPainterPath run;
        double runStart = 0;
        bool open = false;
        auto flush = [&]() {
            // A run with a single visible sample holds only a move and has nothing to draw.
            if (open && run.elementCount() > 1) {
                // The painter's pen changes only when it differs: each change is a state change
                // on the device (a PDF's width, colour and dash operators).
                if (linePen.dashed) {
                    QPen p = linePen.pen;
                    // The offset is in pen widths: a run that starts 30 pixels along a line of
                    // weight 2 gets 15.
                    p.setDashOffset(runStart / weight);
                    painter_.setPen(p);
                } else {
                    painter_.setPen(linePen.pen);
                }
                // A brush left on the painter would fill the path.
                if (painter_.brush().style() != Qt::NoBrush) painter_.setBrush(Qt::NoBrush);
                painter_.drawPath(run);
            }
            run = QPainterPath();
            open = false;
        };
        for (size_t i = 0; i + 1 < pl.size(); ++i) {
            double a[3] = {pl[i].x, pl[i].y, pl[i].z}, b[3] = {pl[i + 1].x, pl[i + 1].y, pl[i + 1].z}, va[3], vb[3];
            vm.Apply(a, va);
            vm.Apply(b, vb);
            ZVGWindowPoint wa, wb;
            // The order matters: the near clip comes before either end is projected. A failure
            // ends the run, so the pieces on both sides of the gap are not joined.
            if (!scene.ClipNear(r, va, vb) || !scene.ToWindow(va, r, wa) || !scene.ToWindow(vb, r, wb)) {
                flush();
                continue;
            }
            const double len = std::hypot(wb.x - wa.x, wb.y - wa.y);
            // Only the part inside the picture is sampled; the pattern keeps its phase.
            double t0, t1;
            // The margin grows with the weight, so a thick line whose centre runs just outside the
            // picture still shows its inner side.
            if (!ZVGClipSegment(wa, wb, width_, height_, weight + 1, t0, t1)) {
                flush();
                pos += len;
                continue;
            }
            if (t0 > 0) flush();  // entering the picture: no join with what went before
            // Samples lie at most a pixel apart: a visible length of 10.4 takes 11 steps. A zero
            // length still takes one, which avoids dividing by zero, and the clip above keeps the
            // count bounded for segments reaching far outside.
            const int steps = std::max(1, static_cast<int>(std::ceil(len * (t1 - t0))));
            for (int s = 0; s <= steps; ++s) {
                const double t = t0 + (t1 - t0) * s / steps;
                const double x = wa.x + t * (wb.x - wa.x), y = wa.y + t * (wb.y - wa.y), z = wa.z + t * (wb.z - wa.z);
                if (Visible(faces, layer, x, y, z)) {
                    if (!open) {
                        run.moveTo(x, y);
                        // With 40 pixels behind it, a run starting a quarter along a 20-pixel
                        // segment begins at 45.
                        runStart = pos + t * len;
                        open = true;
                    } else {
                        run.lineTo(x, y);
                    }
                } else {
                    flush();
                }
            }
            // The line leaves the picture within this segment, so the run must not continue into
            // the next one.
            if (t1 < 1) flush();
            pos += len;
        }
        flush();
    }
}

void ZVGVectorRenderer::Markers(const ZVGPictureScene& scene, const ZVGSceneItem& drawn, const ZVGSoftwareRenderer& faces)
{
    const std::vector<ZVGPoint> at = ZVGMarkerPositions(scene, drawn);
    // Returning before Staged means that items without markers do not trigger the callback.
    if (at.empty()) return;
    ZVGSceneItem local;
    const ZVGSceneItem* staged = Staged(drawn, "draw dc markers", local);
    if (!staged) return;
    const ZVGSceneItem& item = *staged;
    const ZVGRendition& r = *item.rendition;
    const ZVGMatrix vm = scene.ViewMatrix(r);
    const auto [wide, high] = ZVGMarkerPixels(r, scene.Views()[item.view].height);
    const int layer = scene.Views()[item.view].layer;
    const double hx = wide / 2, hy = high / 2, h = std::max(hx, hy);
    const QColor color = Qc(r.Rgb(zvg::kMarkers));
    painter_.setPen(QPen(color, 1));
    painter_.setBrush(Qt::NoBrush);
    const std::string& s = r.markerSymbol;
    for (const ZVGPoint& p : at) {
        double a[3] = {p.x, p.y, p.z}, v[3];
        vm.Apply(a, v);
        ZVGWindowPoint w;
        if (!scene.ToWindow(v, r, w) || !Visible(faces, layer, w.x, w.y, w.z)) continue;
        const QPointF c(w.x, w.y);
        // Half sizes below one pixel are too small to show a shape, so a marker 1.5 pixels across
        // becomes a one-pixel dot.
        if (s == "." || h < 1) {
            painter_.fillRect(QRectF(w.x - 0.5, w.y - 0.5, 1, 1), color);
        } else if (s == "x" || s == "*") {
            painter_.drawLine(QPointF(w.x - hx, w.y - hy), QPointF(w.x + hx, w.y + hy));
            painter_.drawLine(QPointF(w.x - hx, w.y + hy), QPointF(w.x + hx, w.y - hy));
            if (s == "*") {
                painter_.drawLine(QPointF(w.x - hx, w.y), QPointF(w.x + hx, w.y));
                painter_.drawLine(QPointF(w.x, w.y - hy), QPointF(w.x, w.y + hy));
            }
        } else if (s == "[]") {
            painter_.drawRect(QRectF(w.x - hx, w.y - hy, 2 * hx, 2 * hy));
        } else if (s == "o" || s == "()") {
            painter_.drawEllipse(c, hx, hy);
        } else if (s == "(*)" || s == "@") {
            // The brush is set for this marker alone and taken off again, or the outlined symbols
            // after it would be filled.
            painter_.setBrush(color);
            painter_.drawEllipse(c, hx, hy);
            painter_.setBrush(Qt::NoBrush);
        } else {
            // Symbols not matched above are drawn as an upright cross.
            painter_.drawLine(QPointF(w.x - hx, w.y), QPointF(w.x + hx, w.y));
            painter_.drawLine(QPointF(w.x, w.y - hy), QPointF(w.x, w.y + hy));
        }
    }
}

void ZVGVectorRenderer::Text(const ZVGPictureScene& scene, const ZVGSceneItem& drawn, const ZVGSoftwareRenderer& faces)
{
    if (drawn.geometry->kind != GeomKind::Text) return;
    ZVGSceneItem local;
    const ZVGSceneItem* staged = Staged(drawn, "draw dc text", local);
    if (!staged) return;
    const ZVGSceneItem& item = *staged;
    // Placement uses the staged item, so changes made by the callback count. Visibility is decided
    // at the anchor alone: the text is drawn whole or not at all, unlike lines, which are cut
    // where faces hide them.
    const std::optional<ZVGTextPlacement> placed = ZVGPlaceText(scene, item);
    if (!placed || !Visible(faces, scene.Views()[item.view].layer, placed->anchor.x, placed->anchor.y, placed->anchor.z))
        return;
    ZVGDrawText(painter_, item, *placed);
}

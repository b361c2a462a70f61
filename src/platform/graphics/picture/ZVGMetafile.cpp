#include "platform/graphics/picture/ZVGMetafile.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// What the engine hands to the file writers, in picture pixels: a line in a pen, filled
// polygons, or a picture.
struct Primitive {
    enum class Kind { Line, Fill, Image } kind = Kind::Line;
    QRgb color = 0;
    double width = 1;                     // line: pixels
    Qt::FillRule rule = Qt::OddEvenFill;  // fill
    std::vector<QPolygonF> polygons;      // line: one; fill: the outlines
    QImage image;                         // RGB32, opaque
    QRect target;                         // of the image
};

// Pieces of `line` that lie inside `clip` (or everywhere without one) and inside `bounds`: each
// segment is cut where it crosses an edge, and a piece is kept when its middle lies inside.
std::vector<QPolygonF> ClipPolyline(const QPolygonF& line, const QRectF& bounds, const QPainterPath* clip,
                                    const std::vector<QPolygonF>& clipEdges) {
    std::vector<QPolygonF> out;
    QPolygonF run;
    auto flush = [&]() {
        if (run.size() > 1) out.push_back(run);
        run.clear();
    };
    auto inside = [&](const QPointF& p) { return bounds.contains(p) && (!clip || clip->contains(p)); };
    const QPolygonF frame(bounds);  // closed: five points
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        const QPointF d = b - a;
        std::vector<double> cuts{0.0, 1.0};
        auto cutAgainst = [&](const QPolygonF& edges) {
            for (int k = 0; k + 1 < edges.size(); ++k) {
                const QPointF c = edges[k], e = edges[k + 1] - edges[k];
                const double den = d.x() * e.y() - d.y() * e.x();
                if (std::abs(den) < 1e-12) continue;
                const QPointF ac = c - a;
                const double t = (ac.x() * e.y() - ac.y() * e.x()) / den;
                const double u = (ac.x() * d.y() - ac.y() * d.x()) / den;
                if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
            }
        };
        cutAgainst(frame);
        for (const QPolygonF& edges : clipEdges) cutAgainst(edges);
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double t0 = cuts[k], t1 = cuts[k + 1];
            if (t1 - t0 < 1e-9) continue;
            const QPointF p0 = a + d * t0, p1 = a + d * t1;
            if (inside((p0 + p1) / 2)) {
                if (run.isEmpty())
                    run << p0;
                else if (run.last() != p0) {
                    flush();
                    run << p0;
                }
                run << p1;
            } else {
                flush();
            }
        }
    }
    flush();
    return out;
}

// The dashes of `line` for a pattern of dash and gap lengths (pixels) starting `offset` into it.
std::vector<QPolygonF> Dashes(const QPolygonF& line, const std::vector<double>& pattern, double offset) {
    double period = 0;
    for (double v : pattern) period += v;
    if (pattern.size() < 2 || !(period > 0)) return {line};
    size_t index = 0;
    double left = pattern[0];
    offset = std::fmod(std::max(0.0, offset), period);
    while (offset > 0) {  // move into the pattern
        const double step = std::min(offset, left);
        offset -= step;
        left -= step;
        if (left <= 0) {
            index = (index + 1) % pattern.size();
            left = pattern[index];
        }
    }
    std::vector<QPolygonF> out;
    QPolygonF dash;
    for (int i = 0; i + 1 < line.size(); ++i) {
        QPointF a = line[i];
        const QPointF b = line[i + 1];
        double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        while (length > 0) {
            const double step = std::min(length, left);
            const QPointF c = a + (b - a) * (step / length);
            if (index % 2 == 0) {
                if (dash.isEmpty()) dash << a;
                dash << c;
            }
            a = c;
            length -= step;
            left -= step;
            if (left <= 1e-12) {
                if (index % 2 == 0 && dash.size() > 1) out.push_back(dash);
                dash.clear();
                index = (index + 1) % pattern.size();
                left = pattern[index];
            }
        }
    }
    if (dash.size() > 1) out.push_back(dash);
    return out;
}

}  // namespace

// --- The engine: geometry in, primitives out ------------------------------------------------------

class ZVGMetafileEngine : public QPaintEngine {
public:
    explicit ZVGMetafileEngine(ZVGMetafile& device)
        : QPaintEngine(QPaintEngine::AllFeatures), device_(device) {}

    bool begin(QPaintDevice*) override {
        primitives_.clear();
        transform_ = QTransform();
        clip_.reset();
        clipEdges_.clear();
        pen_ = QPen();
        brush_ = QBrush();
        setActive(true);
        return true;
    }
    bool end() override;
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform) transform_ = state.transform();
        if (dirty & DirtyPen) pen_ = state.pen();
        if (dirty & DirtyBrush) brush_ = state.brush();
        if (dirty & DirtyClipPath) Clip(state.clipOperation(), state.clipPath() * transform_);
        if (dirty & DirtyClipRegion) {
            QPainterPath path;
            path.addRegion(state.clipRegion());
            Clip(state.clipOperation(), path * transform_);
        }
        if ((dirty & DirtyClipEnabled) && !state.isClipEnabled()) Clip(Qt::NoClip, {});
    }

    void drawPath(const QPainterPath& path) override {
        const QPainterPath mapped = path * transform_;
        if (brush_.style() != Qt::NoBrush && qAlpha(brush_.color().rgba()) != 0)
            Fill(mapped, brush_.color().rgb());
        if (pen_.style() != Qt::NoPen && qAlpha(pen_.color().rgba()) != 0)
            for (const QPolygonF& line : mapped.toSubpathPolygons()) Stroke(line);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 2) return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i) path.lineTo(points[i]);
        if (mode == PolylineMode) {
            if (pen_.style() != Qt::NoPen && qAlpha(pen_.color().rgba()) != 0)
                Stroke(transform_.map(path.toSubpathPolygons().front()));
            return;
        }
        path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(path);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override;

private:
    void Clip(Qt::ClipOperation op, const QPainterPath& path) {
        if (op == Qt::NoClip)
            clip_.reset();
        else if (op == Qt::IntersectClip && clip_)
            clip_ = clip_->intersected(path);
        else
            clip_ = path;
        clipEdges_.clear();
        if (clip_)
            for (QPolygonF edges : clip_->toSubpathPolygons()) {
                if (!edges.isEmpty() && edges.first() != edges.last()) edges << edges.first();
                clipEdges_.push_back(edges);
            }
    }
    void AddImage(const QImage& image, const QRect& target) {
        Primitive p;
        p.kind = Primitive::Kind::Image;
        p.image = image;
        p.target = target;
        primitives_.push_back(std::move(p));
    }
    QRectF Bounds() const { return QRectF(0, 0, device_.width_, device_.height_); }

    void Fill(QPainterPath path, QRgb color) {
        const QRectF bounds = Bounds();
        if (!bounds.contains(path.boundingRect())) {
            QPainterPath frame;
            frame.addRect(bounds);
            path = path.intersected(frame);
        }
        if (clip_) path = path.intersected(*clip_);
        // Outlines that neither cross nor overlap, each turned against the one around it: filled
        // alike by either fill rule, whichever a reader applies.
        path = path.simplified();
        Primitive fill;
        fill.kind = Primitive::Kind::Fill;
        fill.color = color;
        fill.rule = Qt::WindingFill;
        const QList<QPolygonF> outlines = path.toSubpathPolygons();
        for (int i = 0; i < outlines.size(); ++i) {
            QPolygonF p = outlines[i];
            if (p.size() < 3) continue;
            int depth = 0;
            for (int k = 0; k < outlines.size(); ++k)
                depth += k != i && outlines[k].containsPoint(p.first(), Qt::OddEvenFill);
            double area = 0;
            for (int k = 0; k < p.size(); ++k) {
                const QPointF& a = p[k];
                const QPointF& b = p[(k + 1) % p.size()];
                area += a.x() * b.y() - b.x() * a.y();
            }
            if ((area < 0) != (depth % 2 == 1)) std::reverse(p.begin(), p.end());
            fill.polygons.push_back(p);
        }
        if (!fill.polygons.empty()) primitives_.push_back(std::move(fill));
    }

    void Stroke(const QPolygonF& line) {
        // A cosmetic pen is as wide on the device as it says; another one scales with the
        // drawing, and its dashes with it.
        const double scale = pen_.isCosmetic() ? 1.0 : std::sqrt(std::abs(transform_.determinant()));
        const double width =
            std::max(1.0, (pen_.widthF() > 0 ? pen_.widthF() : 1.0) * (pen_.isCosmetic() ? 1.0 : scale));
        std::vector<QPolygonF> pieces{line};
        if (pen_.style() != Qt::SolidLine) {
            std::vector<double> pattern;
            const double unit = std::max(1.0, pen_.widthF() * scale);
            for (qreal v : pen_.dashPattern()) pattern.push_back(v * unit);
            pieces = Dashes(line, pattern, pen_.dashOffset() * unit);
        }
        for (const QPolygonF& piece : pieces)
            for (QPolygonF& part : ClipPolyline(piece, Bounds(), clip_ ? &*clip_ : nullptr, clipEdges_)) {
                Primitive line;
                line.color = pen_.color().rgb();
                line.width = width;
                line.polygons.push_back(std::move(part));
                primitives_.push_back(std::move(line));
            }
    }

    ZVGMetafile& device_;
    std::vector<Primitive> primitives_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    std::optional<QPainterPath> clip_;
    std::vector<QPolygonF> clipEdges_;
};

void ZVGMetafileEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                                  Qt::ImageConversionFlags) {
    if (image.isNull() || r.isEmpty() || sr.isEmpty()) return;
    // Only placement and scale are kept: a picture is drawn upright.
    const QRectF target = transform_.mapRect(r);
    const QRect pixels = target.toAlignedRect().intersected(Bounds().toAlignedRect());
    if (pixels.isEmpty()) return;
    // The source pixels that land on the target, scaled to the target's size, over white.
    QImage source = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
    source = source.scaled(target.toAlignedRect().size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    source = source.copy(pixels.translated(-target.toAlignedRect().topLeft()));
    // Rows and columns with nothing drawn in them stay out of the file.
    int top = source.height(), bottom = -1, left = source.width(), right = -1;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    }
    if (bottom < 0) return;
    const QRect used(left, top, right - left + 1, bottom - top + 1);
    QImage opaque(used.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    for (int y = 0; y < used.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(used.top() + y)) + used.left();
        QRgb* to = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < used.width(); ++x) {
            const int a = qAlpha(from[x]);
            auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            to[x] = qRgb(mix(qRed(from[x])), mix(qGreen(from[x])), mix(qBlue(from[x])));
        }
    }
    if (clip_) {
        // A clipped picture keeps its rectangle: clips of pictures are whole subwindows.
        const QRect within =
            clip_->boundingRect().toAlignedRect().intersected(used.translated(pixels.topLeft()));
        if (within.isEmpty()) return;
        opaque = opaque.copy(within.translated(-pixels.topLeft() - used.topLeft()));
        AddImage(opaque, within);
        return;
    }
    AddImage(opaque, used.translated(pixels.topLeft()));
}

// --- The file writers ----------------------------------------------------------------------------

namespace {

class Writer {
public:
    void U16(unsigned v) {
        bytes.append(static_cast<char>(v & 0xFF));
        bytes.append(static_cast<char>((v >> 8) & 0xFF));
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void I16(int v) { U16(static_cast<unsigned>(static_cast<int16_t>(v)) & 0xFFFF); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Put32(int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void Put16(int at, unsigned v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    QByteArray bytes;
};

uint32_t ColorRef(QRgb c) {
    return qRed(c) | (qGreen(c) << 8) | (static_cast<uint32_t>(qBlue(c)) << 16);
}

// A bottom-up 24-bit device-independent bitmap: its 40-byte header and its rows.
void WriteDib(Writer& w, const QImage& image) {
    const int stride = ((image.width() * 24 + 31) / 32) * 4;
    w.U32(40);
    w.I32(image.width());
    w.I32(image.height());
    w.U16(1);
    w.U16(24);
    w.U32(0);
    w.U32(static_cast<uint32_t>(stride * image.height()));
    w.U32(0), w.U32(0), w.U32(0), w.U32(0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            w.bytes.append(static_cast<char>(qBlue(row[x])));
            w.bytes.append(static_cast<char>(qGreen(row[x])));
            w.bytes.append(static_cast<char>(qRed(row[x])));
        }
        w.bytes.append(QByteArray(stride - 3 * image.width(), '\0'));
    }
}
int DibSize(const QImage& image) {
    return 40 + ((image.width() * 24 + 31) / 32) * 4 * image.height();
}

// Object table of a metafile: a new object takes the lowest free one.
class ObjectTable {
public:
    int Take() {
        auto it = std::find(used_.begin(), used_.end(), false);
        if (it != used_.end()) {
            *it = true;
            return static_cast<int>(it - used_.begin());
        }
        used_.push_back(true);
        return static_cast<int>(used_.size()) - 1;
    }
    void Free(int slot) { used_[slot] = false; }
    int Count() const { return static_cast<int>(used_.size()); }

private:
    std::vector<bool> used_;
};

constexpr uint32_t kNullPenStyle = 5;
constexpr uint32_t kFlatEnds = 0x0200;  // a solid pen whose lines end square at their end points
constexpr int kMaxWmfPoints = 8000;     // a 16-bit record holds fewer than 32768 points

struct Pen {
    QRgb color = 0;
    int width = -1;  // logical units; -1 before the first, 0 for the null pen
    bool operator==(const Pen& o) const { return color == o.color && width == o.width; }
};

// The part both formats share: which pen and brush are selected, created on change.
template <class Out>
void WritePrimitives(const std::vector<Primitive>& primitives, int scale, Out& out) {
    Pen pen;
    std::optional<QRgb> brush;
    int fillRule = -1;
    auto usePen = [&](Pen want) {
        if (pen == want) return;
        out.SelectPen(want);
        pen = want;
    };
    auto at = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    for (const Primitive& p : primitives) {
        if (p.kind == Primitive::Kind::Line) {
            usePen({p.color, std::max(1, at(p.width))});
            std::vector<QPoint> points;
            for (const QPointF& q : p.polygons.front()) {
                const QPoint pt(at(q.x()), at(q.y()));
                if (points.empty() || points.back() != pt) points.push_back(pt);
            }
            if (points.size() == 1) points.push_back(points.front());
            out.Polyline(points);
        } else if (p.kind == Primitive::Kind::Fill) {
            usePen({0, 0});
            if (brush != p.color) {
                out.SelectBrush(p.color);
                brush = p.color;
            }
            const int rule = p.rule == Qt::WindingFill ? 2 : 1;  // WINDING : ALTERNATE
            if (rule != fillRule) {
                out.SetFillMode(rule);
                fillRule = rule;
            }
            std::vector<std::vector<QPoint>> polygons;
            for (const QPolygonF& poly : p.polygons) {
                std::vector<QPoint> points;
                for (const QPointF& q : poly) points.emplace_back(at(q.x()), at(q.y()));
                polygons.push_back(std::move(points));
            }
            out.PolyPolygon(polygons);
        } else {
            out.Image(p.image,
                      QRect(at(p.target.x()), at(p.target.y()), at(p.target.width()), at(p.target.height())));
        }
    }
    out.Finish();
}

// A placeable Windows metafile: the 22-byte placeable header, the 18-byte metafile header and
// 16-bit records (size in 16-bit words, function number, parameters).
class WmfOut {
public:
    WmfOut(int width, int height, int scale) {
        w.U32(0x9AC6CDD7);
        w.U16(0);
        w.I16(0), w.I16(0), w.I16(width * scale), w.I16(height * scale);
        w.U16(static_cast<unsigned>(96 * scale));  // logical units an inch
        w.U32(0);
        unsigned sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= static_cast<uint8_t>(w.bytes[2 * i]) | (static_cast<uint8_t>(w.bytes[2 * i + 1]) << 8);
        w.U16(sum);
        w.U16(1), w.U16(9), w.U16(0x0300);
        w.U32(0);  // size in words, filled in at the end
        w.U16(0);  // objects
        w.U32(0);  // largest record
        w.U16(0);
        Record(0x020B, {0, 0});                           // window origin (y, x)
        Record(0x020C, {height * scale, width * scale});  // window extent (y, x)
        Record(0x0102, {1});                              // background mode: transparent
    }
    void SelectPen(const Pen& pen) {
        const int slot = table.Take();
        Begin(0x02FA);
        w.U16(pen.width == 0 ? kNullPenStyle : kFlatEnds);
        w.I16(pen.width), w.I16(0);
        w.U32(ColorRef(pen.color));
        End();
        Record(0x012D, {slot});
        if (penSlot >= 0) Delete(penSlot);
        penSlot = slot;
    }
    void SelectBrush(QRgb color) {
        const int slot = table.Take();
        Begin(0x02FC);
        w.U16(0);
        w.U32(ColorRef(color));
        w.U16(0);
        End();
        Record(0x012D, {slot});
        if (brushSlot >= 0) Delete(brushSlot);
        brushSlot = slot;
    }
    void SetFillMode(int rule) { Record(0x0106, {rule}); }
    void Polyline(const std::vector<QPoint>& points) {
        // Long lines go out in pieces that share their end points.
        for (size_t start = 0; start + 1 < points.size(); start += kMaxWmfPoints - 1) {
            const size_t n = std::min<size_t>(kMaxWmfPoints, points.size() - start);
            Begin(0x0325);
            w.I16(static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) w.I16(points[start + i].x()), w.I16(points[start + i].y());
            End();
        }
    }
    void PolyPolygon(const std::vector<std::vector<QPoint>>& polygons) {
        std::vector<const std::vector<QPoint>*> kept;
        for (const auto& p : polygons)
            if (p.size() >= 3 && p.size() <= static_cast<size_t>(kMaxWmfPoints)) kept.push_back(&p);
        if (kept.empty() || kept.size() > 0xFFFF) return;
        Begin(0x0538);
        w.U16(static_cast<unsigned>(kept.size()));
        for (const auto* p : kept) w.I16(static_cast<int>(p->size()));
        for (const auto* p : kept)
            for (const QPoint& q : *p) w.I16(q.x()), w.I16(q.y());
        End();
    }
    void Image(const QImage& image, const QRect& target) {
        Begin(0x0F43);
        w.U32(0x00CC0020);  // copy the source
        w.U16(0);           // colours are RGB values
        w.I16(image.height()), w.I16(image.width()), w.I16(0), w.I16(0);
        w.I16(target.height()), w.I16(target.width()), w.I16(target.y()), w.I16(target.x());
        WriteDib(w, image);
        End();
    }
    void Finish() {
        if (penSlot >= 0) Delete(penSlot);
        if (brushSlot >= 0) Delete(brushSlot);
        Record(0x0000, {});
        const uint32_t words = static_cast<uint32_t>((w.bytes.size() - 22) / 2);
        w.Put16(22 + 6, words & 0xFFFF);
        w.Put16(22 + 8, words >> 16);
        w.Put16(22 + 10, static_cast<unsigned>(table.Count()));
        w.Put32(22 + 12, maxRecord);
    }

    Writer w;

private:
    void Begin(unsigned function) {
        recordAt = static_cast<int>(w.bytes.size());
        w.U32(0);
        w.U16(function);
    }
    void End() {
        const uint32_t words = static_cast<uint32_t>((w.bytes.size() - recordAt) / 2);
        w.Put32(recordAt, words);
        maxRecord = std::max(maxRecord, words);
    }
    void Record(unsigned function, std::initializer_list<int> params) {
        Begin(function);
        for (int p : params) w.I16(p);
        End();
    }
    void Delete(int slot) {
        Record(0x01F0, {slot});
        table.Free(slot);
    }

    ObjectTable table;
    int penSlot = -1, brushSlot = -1, recordAt = 0;
    uint32_t maxRecord = 3;
};

// An enhanced metafile: 32-bit records (type, size in bytes, parameters), the header first and
// the end-of-file record last; a picture pixel is `scale` logical units.
class EmfOut {
public:
    EmfOut(int width, int height, int scale) {
        // The reference device has `scale` dots to a picture pixel, so logical units are device
        // units and no mapping is needed: 96 x scale dots an inch.
        Begin(1);                                                                 // header
        w.I32(0), w.I32(0), w.I32(width * scale - 1), w.I32(height * scale - 1);  // bounds, device units
        // Frame in 0.01 mm at 96 pixels an inch.
        w.I32(0), w.I32(0), w.I32(static_cast<int32_t>(std::lround(width * 2540.0 / 96) - 1)),
            w.I32(static_cast<int32_t>(std::lround(height * 2540.0 / 96) - 1));
        w.U32(0x464D4520);  // " EMF"
        w.U32(0x00010000);
        w.U32(0);  // bytes, filled in at the end
        w.U32(0);  // records
        w.U16(0);  // handles
        w.U16(0);
        w.U32(0), w.U32(0), w.U32(0);            // no description, no palette
        w.I32(960 * scale), w.I32(960 * scale);  // reference device: 960 x scale dots ...
        w.I32(254), w.I32(254);                  // ... in 254 mm
        w.U32(0), w.U32(0), w.U32(0);            // no pixel format, no OpenGL
        w.U32(254000), w.U32(254000);            // the same in micrometres
        End();
        Record(18, {1});  // background mode: transparent
    }
    void SelectPen(const Pen& pen) {
        if (pen.width == 0) {
            Record(37, {static_cast<int32_t>(0x80000008u)});  // the stock null pen
        } else {
            const int slot = table.Take() + 1;
            // A geometric pen, as wide as the line in logical units, with flat ends as the
            // other outputs draw them; no brush picture, no dash entries.
            constexpr int32_t kGeometricFlatRound = 0x00010000 | 0x00000200 | 0x00000000;
            Record(95, {slot, 0, 0, 0, 0, kGeometricFlatRound, pen.width, 0,
                        static_cast<int32_t>(ColorRef(pen.color)), 0, 0});
            Record(37, {slot});
            if (penSlot > 0) Delete(penSlot);
            penSlot = slot;
            return;
        }
        if (penSlot > 0) Delete(penSlot);
        penSlot = 0;
    }
    void SelectBrush(QRgb color) {
        const int slot = table.Take() + 1;
        Record(39, {slot, 0, static_cast<int32_t>(ColorRef(color)), 0});
        Record(37, {slot});
        if (brushSlot > 0) Delete(brushSlot);
        brushSlot = slot;
    }
    void SetFillMode(int rule) { Record(19, {rule}); }
    void Polyline(const std::vector<QPoint>& points) {
        Begin(4);
        Bounds(points);
        w.U32(static_cast<uint32_t>(points.size()));
        for (const QPoint& q : points) w.I32(q.x()), w.I32(q.y());
        End();
    }
    void PolyPolygon(const std::vector<std::vector<QPoint>>& polygons) {
        std::vector<QPoint> all;
        for (const auto& p : polygons) all.insert(all.end(), p.begin(), p.end());
        Begin(8);
        Bounds(all);
        w.U32(static_cast<uint32_t>(polygons.size()));
        w.U32(static_cast<uint32_t>(all.size()));
        for (const auto& p : polygons) w.U32(static_cast<uint32_t>(p.size()));
        for (const QPoint& q : all) w.I32(q.x()), w.I32(q.y());
        End();
    }
    void Image(const QImage& image, const QRect& target) {
        Begin(81);
        w.I32(target.left()), w.I32(target.top()), w.I32(target.right()), w.I32(target.bottom());
        w.I32(target.x()), w.I32(target.y());
        w.I32(0), w.I32(0), w.I32(image.width()), w.I32(image.height());
        w.U32(80), w.U32(40), w.U32(120), w.U32(static_cast<uint32_t>(DibSize(image) - 40));
        w.U32(0);           // colours are RGB values
        w.U32(0x00CC0020);  // copy the source
        w.I32(target.width()), w.I32(target.height());
        WriteDib(w, image);
        End();
    }
    void Finish() {
        if (penSlot > 0) Delete(penSlot);
        if (brushSlot > 0) Delete(brushSlot);
        Record(14, {0, 16, 20});
        w.Put32(48, static_cast<uint32_t>(w.bytes.size()));
        w.Put32(52, records);
        w.Put16(56, static_cast<unsigned>(table.Count() + 1));
    }

    Writer w;

private:
    void Bounds(const std::vector<QPoint>& points) {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        if (!points.empty()) {
            x0 = x1 = points[0].x(), y0 = y1 = points[0].y();
            for (const QPoint& q : points)
                x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x()), y0 = std::min(y0, q.y()),
                y1 = std::max(y1, q.y());
        }
        w.I32(x0), w.I32(y0), w.I32(x1), w.I32(y1);
    }
    void Begin(uint32_t type) {
        recordAt = static_cast<int>(w.bytes.size());
        w.U32(type);
        w.U32(0);
        ++records;
    }
    void End() {
        while (w.bytes.size() % 4) w.bytes.append('\0');
        w.Put32(recordAt + 4, static_cast<uint32_t>(w.bytes.size() - recordAt));
    }
    void Record(uint32_t type, std::initializer_list<int32_t> params) {
        Begin(type);
        for (int32_t p : params) w.I32(p);
        End();
    }
    void Delete(int slot) {
        Record(40, {slot});
        table.Free(slot - 1);
    }

    ObjectTable table;
    int penSlot = 0, brushSlot = 0, recordAt = 0;
    uint32_t records = 0;
};

// The eight fixed pens of the HP-GL plots; 0 is paper.
constexpr QRgb kPens[] = {qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(255, 0, 0),
                          qRgb(0, 255, 0),     qRgb(0, 0, 255),   qRgb(0, 255, 255),
                          qRgb(255, 0, 255),   qRgb(255, 255, 0), qRgb(128, 128, 128)};

int NearestPen(QRgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int pen = 0; pen < 9; ++pen) {
        const long dr = qRed(c) - qRed(kPens[pen]), dg = qGreen(c) - qGreen(kPens[pen]),
                   db = qBlue(c) - qBlue(kPens[pen]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) best = pen, bestDistance = d;
    }
    return best;
}

// HP-GL and HP-GL/2: ";"-terminated instructions in plotter units, y upwards.
class HpglOut {
public:
    HpglOut(int width, int height, int scale, bool two) : height_(height * scale), scale_(scale), two_(two) {
        (void)width;
        Text("IN;");
        if (two_) Text("WU0;");  // pen widths in millimetres
    }
    void SelectPen(const Pen& pen) {
        if (pen.width == 0) return;  // fills choose their pen by the brush
        lineColor_ = pen.color;
        lineWidth_ = pen.width;
    }
    void SelectBrush(QRgb color) { fillColor_ = color; }
    void SetFillMode(int) {}
    void Polyline(const std::vector<QPoint>& points) {
        if (points.empty() || !UsePen(lineColor_)) return;
        if (two_) Width(lineWidth_);
        Stroke(points);
    }
    void PolyPolygon(const std::vector<std::vector<QPoint>>& polygons) {
        if (!UsePen(fillColor_)) return;
        if (two_) {
            Width(scale_);
            bool first = true;
            for (const auto& p : polygons) {
                if (p.size() < 3) continue;
                Text("PU" + Pt(p.front()) + ";");
                if (first) Text("PM0;");
                first = false;
                std::string down = "PD";
                for (size_t i = 1; i <= p.size(); ++i) down += (i > 1 ? "," : "") + Pt(p[i % p.size()]);
                Text(down + ";PM1;");
            }
            if (!first) Text("PM2;FP;");
            return;
        }
        // Hatched: horizontal lines a picture pixel apart, inside by the even-odd rule (the
        // outlines neither cross nor overlap, so either rule fills them alike).
        int top = INT_MIN, bottom = INT_MAX;
        for (const auto& p : polygons)
            for (const QPoint& q : p) top = std::max(top, q.y()), bottom = std::min(bottom, q.y());
        if (top < bottom) return;
        for (int y = top - scale_ / 2; y > bottom; y -= scale_) {
            std::vector<double> xs;
            for (const auto& p : polygons)
                for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
                    const QPoint a = p[i], b = p[(i + 1) % p.size()];
                    if ((a.y() > y) != (b.y() > y))
                        xs.push_back(a.x() + double(y - a.y()) * (b.x() - a.x()) / double(b.y() - a.y()));
                }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                const int x0 = static_cast<int>(std::lround(xs[i])),
                          x1 = static_cast<int>(std::lround(xs[i + 1]));
                Stroke({QPoint(x0, y), QPoint(x1, y)});
            }
        }
    }
    // A picture (the faces) is hatched row by row: each run of pixels that one pen draws is a
    // line through the middle of its row.
    void Image(const QImage& image, const QRect& target) {
        if (image.width() <= 0 || image.height() <= 0) return;
        const double dx = double(target.width()) / image.width(),
                     dy = double(target.height()) / image.height();
        for (int row = 0; row < image.height(); ++row) {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
            const int y = target.top() + static_cast<int>(std::lround((row + 0.5) * dy));
            for (int x = 0; x < image.width();) {
                const int pen = NearestPen(pixels[x]);
                int end = x + 1;
                while (end < image.width() && NearestPen(pixels[end]) == pen) ++end;
                if (pen != 0 && UsePen(kPens[pen])) {
                    if (two_) Width(scale_);
                    Stroke({QPoint(target.left() + static_cast<int>(std::lround(x * dx)), y),
                            QPoint(target.left() + static_cast<int>(std::lround(end * dx)), y)});
                }
                x = end;
            }
        }
    }
    void Finish() { Text("PU;SP0;"); }

    Writer w;

private:
    std::string Pt(const QPoint& q) const {
        return std::to_string(q.x()) + "," + std::to_string(height_ - q.y());
    }
    void Text(const std::string& s) { w.bytes.append(s.data(), static_cast<qsizetype>(s.size())); }
    bool UsePen(QRgb color) {
        const int pen = NearestPen(color);
        if (pen == 0) return false;
        if (pen != pen_) Text("SP" + std::to_string(pen) + ";");
        pen_ = pen;
        return true;
    }
    void Width(int units) {
        if (units == width_) return;
        width_ = units;
        // Plotter units of 0.025 mm, in millimetres with three decimals.
        const long thousandths = std::lround(units * 25.0);
        Text("PW" + std::to_string(thousandths / 1000) + "." +
             std::to_string(1000 + thousandths % 1000).substr(1) + ";");
    }
    void Stroke(const std::vector<QPoint>& points) {
        Text("PU" + Pt(points.front()) + ";");
        std::string down = "PD";
        for (size_t i = 1; i < points.size(); ++i) down += (i > 1 ? "," : "") + Pt(points[i]);
        if (points.size() == 1) down += Pt(points.front());
        Text(down + ";");
    }

    int height_, scale_;
    bool two_;
    int pen_ = -1, width_ = -1, lineWidth_ = 1;
    QRgb lineColor_ = 0, fillColor_ = 0;
};

// A binary CGM: 16-bit integers and VDC, direct colour of 8 bits a component, absolute line
// widths; elements longer than the short form take the long form, in partitions.
class CgmOut {
public:
    CgmOut(int width, int height, int scale) : height_(height * scale) {
        Element(0, 1, Str("ZOLVEN picture"));                 // BEGIN METAFILE
        Element(1, 1, Ints({1}));                             // METAFILE VERSION
        Element(1, 11, Ints({1, -1, 1}));                     // METAFILE ELEMENT LIST: the drawing set
        Element(0, 3, Str("picture"));                        // BEGIN PICTURE
        Element(2, 2, Ints({1}));                             // COLOUR SELECTION MODE: direct
        Element(2, 3, Ints({0}));                             // LINE WIDTH SPECIFICATION MODE: absolute
        Element(2, 6, Ints({0, 0, width * scale, height_}));  // VDC EXTENT
        Element(2, 7, Rgb(qRgb(255, 255, 255)));              // BACKGROUND COLOUR
        Element(0, 4, {});                                    // BEGIN PICTURE BODY
        Element(5, 22, Ints({1}));                            // INTERIOR STYLE: solid
    }
    void SelectPen(const Pen& pen) {
        if (pen.width == 0) return;
        Element(5, 4, Rgb(pen.color));     // LINE COLOUR
        Element(5, 3, Ints({pen.width}));  // LINE WIDTH
    }
    void SelectBrush(QRgb color) { Element(5, 23, Rgb(color)); }  // FILL COLOUR
    void SetFillMode(int) {}
    void Polyline(const std::vector<QPoint>& points) {
        std::vector<int> v;
        for (const QPoint& q : points) v.push_back(q.x()), v.push_back(height_ - q.y());
        Element(4, 1, Ints(v));  // POLYLINE
    }
    void PolyPolygon(const std::vector<std::vector<QPoint>>& polygons) {
        // POLYGON SET: each point with its edge flag; the last of each outline closes it (3:
        // close, visible; the edges are not drawn, edge visibility stays off).
        std::vector<int> v;
        for (const auto& p : polygons) {
            if (p.size() < 3) continue;
            for (size_t i = 0; i < p.size(); ++i)
                v.insert(v.end(), {p[i].x(), height_ - p[i].y(), i + 1 == p.size() ? 3 : 1});
        }
        if (!v.empty()) Element(4, 8, Ints(v));
    }
    void Image(const QImage& image, const QRect& target) {
        // CELL ARRAY: the first cell's corner P, the opposite corner Q, R at the end of the first
        // row; packed cells of 8 bits a component, each row starting on a 16-bit boundary.
        QByteArray p = Ints({target.left(), height_ - target.top(), target.left() + target.width(),
                             height_ - target.top() - target.height(), target.left() + target.width(),
                             height_ - target.top(), image.width(), image.height(), 8, 1});
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) p += Rgb(row[x]).left(3);
            if (p.size() % 2) p.append('\0');
        }
        Element(4, 9, p);
    }
    void Finish() {
        Element(0, 5, {});  // END PICTURE
        Element(0, 2, {});  // END METAFILE
    }

    Writer w;

private:
    static QByteArray Ints(const std::vector<int>& values) {
        QByteArray out;
        for (int v : values) {
            const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
            out.append(static_cast<char>(u >> 8)).append(static_cast<char>(u & 0xFF));
        }
        return out;
    }
    static QByteArray Str(const std::string& s) {
        QByteArray out;
        out.append(static_cast<char>(s.size())).append(s.data(), static_cast<qsizetype>(s.size()));
        return out;
    }
    static QByteArray Rgb(QRgb c) {
        QByteArray out;
        out.append(static_cast<char>(qRed(c)))
            .append(static_cast<char>(qGreen(c)))
            .append(static_cast<char>(qBlue(c)));
        return out;
    }
    void Word(unsigned v) {
        w.bytes.append(static_cast<char>((v >> 8) & 0xFF));
        w.bytes.append(static_cast<char>(v & 0xFF));
    }
    // Header word: class (4 bits), id (7 bits), length (5 bits; 31: a long form follows, its
    // word holding a partition flag and 15 bits of length). Odd lengths get a pad octet.
    void Element(unsigned cls, unsigned id, const QByteArray& params) {
        const unsigned head = (cls << 12) | (id << 5);
        if (params.size() < 31) {
            Word(head | static_cast<unsigned>(params.size()));
            w.bytes.append(params);
            if (params.size() % 2) w.bytes.append('\0');
            return;
        }
        Word(head | 31);
        constexpr qsizetype kPartition = 32766;  // even, so that every partition but the last needs no pad
        for (qsizetype at = 0; at < params.size(); at += kPartition) {
            const qsizetype n = std::min(kPartition, params.size() - at);
            const bool more = at + n < params.size();
            Word((more ? 0x8000u : 0u) | static_cast<unsigned>(n));
            w.bytes.append(params.constData() + at, n);
            if (n % 2) w.bytes.append('\0');
        }
    }

    int height_;
};

}  // namespace

bool ZVGMetafileEngine::end() {
    const int w = device_.width_, h = device_.height_, s = device_.scale_;
    if (device_.kind_ == ZVGMetafile::Kind::Windows) {
        WmfOut out(w, h, s);
        WritePrimitives(primitives_, s, out);
        device_.bytes_ = out.w.bytes;
    } else if (device_.kind_ == ZVGMetafile::Kind::HpGl || device_.kind_ == ZVGMetafile::Kind::HpGl2) {
        HpglOut out(w, h, s, device_.kind_ == ZVGMetafile::Kind::HpGl2);
        WritePrimitives(primitives_, s, out);
        device_.bytes_ = out.w.bytes;
    } else if (device_.kind_ == ZVGMetafile::Kind::Cgm) {
        CgmOut out(w, h, s);
        WritePrimitives(primitives_, s, out);
        device_.bytes_ = out.w.bytes;
    } else {
        EmfOut out(w, h, s);
        WritePrimitives(primitives_, s, out);
        device_.bytes_ = out.w.bytes;
    }
    primitives_.clear();
    setActive(false);
    return true;
}

// --- The device ----------------------------------------------------------------------------------

ZVGMetafile::ZVGMetafile(Kind kind, int width, int height)
    : kind_(kind), width_(std::max(1, width)), height_(std::max(1, height)) {
    // A placeable metafile counts in signed 16 bits: the finest unit that keeps the picture inside.
    constexpr int kFinest = 16, kLimit = 32000;
    // A plotter unit is 0.025 mm: ten of them to a picture pixel (96 an inch) come close.
    constexpr int kPlotterUnits = 10;
    if (kind == Kind::HpGl || kind == Kind::HpGl2)
        scale_ = kPlotterUnits;
    else
        scale_ = kind == Kind::Enhanced ? kFinest : std::clamp(kLimit / std::max(width_, height_), 1, kFinest);
    if (kind == Kind::Windows || kind == Kind::Cgm)  // 16-bit coordinates
        width_ = std::min(width_, kLimit), height_ = std::min(height_, kLimit);
    engine_ = std::make_unique<ZVGMetafileEngine>(*this);
}

ZVGMetafile::~ZVGMetafile() = default;

QPaintEngine* ZVGMetafile::paintEngine() const {
    return engine_.get();
}

int ZVGMetafile::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            return width_;
        case PdmHeight:
            return height_;
        case PdmWidthMM:
            return static_cast<int>(std::lround(width_ * 25.4 / 96));
        case PdmHeightMM:
            return static_cast<int>(std::lround(height_ * 25.4 / 96));
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
    }
}

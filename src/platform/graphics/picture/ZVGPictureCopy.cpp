#include "platform/graphics/picture/ZVGPictureCopy.h"

#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>
#include <functional>

namespace {

ZVGPoint Sub(const ZVGPoint& a, const ZVGPoint& b) {
    return ZVGPoint(a.x - b.x, a.y - b.y, a.z - b.z);
}
ZVGPoint Add(const ZVGPoint& a, const ZVGPoint& b) {
    return ZVGPoint(a.x + b.x, a.y + b.y, a.z + b.z);
}
ZVGPoint Times(const ZVGPoint& a, double s) {
    return ZVGPoint(static_cast<float>(a.x * s), static_cast<float>(a.y * s), static_cast<float>(a.z * s));
}
double Dot(const ZVGPoint& a, const ZVGPoint& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// The half turn of `v` about the unit axis `u`: 2 (v.u) u - v.
ZVGPoint HalfTurn(const ZVGPoint& v, const ZVGPoint& u) {
    return Sub(Times(u, 2 * Dot(v, u)), v);
}

// The scene drawn under a segment of the copy's own, which carries the copy's colours; the
// segment goes again when the drawing is done.
bool WithCopySegment(ZVGraphicsDB& db, const ZVGCopyRequest& request,
                     const std::function<bool(ZVGKey)>& draw) {
    if (db.KindOf(request.scene) != ZVGKeyKind::Segment) return false;
    const ZVGKey copy = db.CreateSegment("");  // nameless, under the open segment or the root
    if (copy == kZVGFailed) return false;
    {
        ZVGOpenSegment open(db, copy);
        db.IncludeSegmentByKey(request.scene);
        if (!request.keepColours) {
            db.SetColor("geometry = black");
            db.SetRenderingOptions("attribute lock = color");
        }
    }
    const bool ok = draw(copy);
    db.DeleteByKey(copy);
    return ok;
}

}  // namespace

bool ZVGPictureCopy::Frame(const ZVGCopyRequest& request, ZVGCamera& camera, int& width, int& height) {
    const int w = request.viewWidth, h = request.viewHeight;
    camera = request.camera;
    ZVGMatrix check;
    if (w <= 0 || h <= 0 || !camera.ViewMatrix(check) || !(camera.fieldWidth > 0) ||
        !(camera.fieldHeight > 0))
        return false;
    const ZVGPoint view = Sub(camera.position, camera.target);
    const double upLength = std::sqrt(Dot(camera.up, camera.up));
    const ZVGPoint up = Times(camera.up, 1 / upLength);
    if (request.turn == 1) {
        // Over the top: about the camera's right axis, which is perpendicular to the view.
        camera.position = Sub(camera.target, view);
        camera.up = Times(camera.up, -1);
    } else if (request.turn == 2) {
        camera.position = Add(camera.target, HalfTurn(view, up));
    }
    // The field the view shows: the camera's, widened to the view's shape.
    double fieldW = camera.fieldWidth, fieldH = camera.fieldHeight;
    if (fieldW / fieldH < double(w) / h)
        fieldW = fieldH * w / h;
    else
        fieldH = fieldW * h / w;
    // Window units run from -1 to 1 over the view: a pixel is 2 / size, half a pixel 1 / size.
    const double hx = 1.0 / w, hy = 1.0 / h;
    const double X = request.halfWidth >= hx ? request.halfWidth + 2 * hx : hx;
    const double Y = request.halfHeight >= hy ? request.halfHeight + 2 * hy : hy;
    if (!std::isfinite(X) || !std::isfinite(Y)) return false;
    width = std::max(1, static_cast<int>(std::lround(w * X)));
    height = std::max(1, static_cast<int>(std::lround(h * Y)));
    camera.fieldWidth = static_cast<float>(fieldW * width / w);
    camera.fieldHeight = static_cast<float>(fieldH * height / h);
    return true;
}

bool ZVGPictureCopy::CopyToClipboard(ZVGraphicsDB& db, const ZVGCopyRequest& request) {
    ZVGCamera camera;
    int width = 0, height = 0;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !Frame(request, camera, width, height)) return false;
    QByteArray svg;
    QImage image;
    const bool drawn = WithCopySegment(db, request, [&](ZVGKey copy) {
        svg = ZVGPictureWriter::SvgBytes(db, copy, camera, width, height);
        ZVGSoftwareRenderer renderer(width, height);
        if (svg.isEmpty() || !renderer.Render(db, copy, camera)) return false;
        image = renderer.Image();
        return true;
    });
    if (!drawn) return false;
    auto* mime = new QMimeData;  // the clipboard owns it
    mime->setData("image/svg+xml", svg);
    mime->setImageData(image);
    clipboard->setMimeData(mime);
    return true;
}

bool ZVGPictureCopy::CopyToFile(ZVGraphicsDB& db, const ZVGCopyRequest& request, const QString& path) {
    ZVGCamera camera;
    int width = 0, height = 0;
    if (path.isEmpty() || !Frame(request, camera, width, height)) return false;
    const bool wmf = QFileInfo(path).suffix().compare("wmf", Qt::CaseInsensitive) == 0;
    return WithCopySegment(db, request, [&](ZVGKey copy) {
        return wmf ? ZVGPictureWriter::WriteWmf(db, copy, camera, width, height, path)
                   : ZVGPictureWriter::WriteEmf(db, copy, camera, width, height, path);
    });
}

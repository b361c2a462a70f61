#include "dialog/controls/ZVHoopsWnd.h"

#include "core/ZVMatrix.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVWinApp.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>

namespace {

// Runs a paint: what it throws is logged and swallowed, so that the dialog stays alive and the next
// paint draws again.
void Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        qWarning("ZVHoopsWnd::OnPaint: out of memory; the preview draws again at its next paint");
    } catch (const std::exception& e) {
        qWarning("ZVHoopsWnd::OnPaint failed: %s; the preview draws again at its next paint", e.what());
    } catch (...) {
        qWarning(
            "ZVHoopsWnd::OnPaint failed with an unknown error; the preview draws again at its next paint");
    }
}

bool IsSegment(long key) {
    return key != 0 && ZVDisplayDB::Get().KindOf(key) == ZVGKeyKind::Segment;
}

// A key kept from a graphics tree that was thrown away since may name anything in the new one:
// only a driver window is the window's own.
bool IsDriverWindow(long key) {
    return IsSegment(key) && ZVDisplayDB::Get().ShowSegmentPath(key).rfind("/driver/", 0) == 0;
}

ZVGPoint ToPoint(const ZVCoord& c) {
    return ZVGPoint::FromDoubles(c.x(), c.y(), c.z());
}

}  // namespace

// ---- the two surfaces -------------------------------------------------------------------------------

class ZVHoopsWnd::GLSurface : public QOpenGLWidget {
public:
    explicit GLSurface(ZVHoopsWnd& window) : QOpenGLWidget(&window), window_(window), renderer_(0, 0) {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        setFormat(format);
    }
    ~GLSurface() override {
        Release();
        QObject::disconnect(destroying_);
    }
    ZVGOpenGLRenderer& Renderer() { return renderer_; }

protected:
    void initializeGL() override {
        renderer_.ForgetResources();
        QObject::disconnect(destroying_);
        if (QOpenGLContext* c = context())
            destroying_ = QObject::connect(
                c, &QOpenGLContext::aboutToBeDestroyed, this, [this] { Release(); }, Qt::DirectConnection);
    }
    void paintGL() override {
        Guarded([&] { window_.PaintSurface(*this, true); });
    }

private:
    void Release() {
        if (!context()) return;
        makeCurrent();
        renderer_.ReleaseResources();
        doneCurrent();
    }
    ZVHoopsWnd& window_;
    ZVGOpenGLRenderer renderer_;
    QMetaObject::Connection destroying_;
};

class ZVHoopsWnd::PictureSurface : public QWidget {
public:
    explicit PictureSurface(ZVHoopsWnd& window) : QWidget(&window), window_(window) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage picture;
    // Kept from paint to paint while the size holds: a new one would allocate and clear its
    // colour, depth and layer buffers every time.
    std::unique_ptr<ZVGSoftwareRenderer> renderer;
    // The renderer for a picture of w x h pixels; `fresh` tells whether it was made anew (it then
    // holds no scene).
    ZVGSoftwareRenderer& RendererFor(int w, int h, bool& fresh) {
        fresh = !renderer || renderer->Image().size() != QSize(w, h);
        if (fresh) renderer = std::make_unique<ZVGSoftwareRenderer>(w, h);
        return *renderer;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        Guarded([&] { window_.PaintSurface(*this, false); });
        QPainter painter(this);
        if (picture.isNull()) {
            painter.fillRect(rect(), palette().color(QPalette::Button));
        } else {
            // The software renderer writes opaque pixels only. Seen as an opaque format, over the
            // same memory, the picture is copied to the window instead of converted and blended.
            QImage opaque(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                          QImage::Format_RGB32);
            opaque.setDevicePixelRatio(picture.devicePixelRatio());
            painter.drawImage(0, 0, opaque);
        }
    }

private:
    ZVHoopsWnd& window_;
};

// ---- the window -------------------------------------------------------------------------------------

ZVHoopsWnd::ZVHoopsWnd(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ZVHoopsWnd::~ZVHoopsWnd() {
    OnDestroy();
}

void ZVHoopsWnd::Create(QWidget* parent, const QRect& rect, const QString& id) {
    if (parent != parentWidget()) setParent(parent);
    setObjectName(id);
    setGeometry(rect);
    exists_ = true;
    OnCreate();
    show();
}

void ZVHoopsWnd::DestroyWindow() {
    OnDestroy();
    exists_ = false;
    hide();
}

void ZVHoopsWnd::OnCreate() {
    OnDestroy();
    std::string name;
    (void)ZVWinApp::OpenDriverSegment(name);
    if (!name.empty()) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVOpenSegment view(name.c_str());
        if (view.Key() != kZVGFailed) {
            viewKey_ = view.Key();
            db.SetDriverOptions("double-buffering, use window id = " +
                                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
            db.SetTextFont("size = 1.0 oru, transforms = on");
            ZVGCamera camera;  // at (0, 0, 5), looking at the origin, Y up
            camera.position = {0.0f, 0.0f, 5.0f};
            camera.target = {0.0f, 0.0f, 0.0f};
            camera.up = {0.0f, 1.0f, 0.0f};
            db.SetCamera(camera);
            sceneKey_ = db.CreateSegment("scene");
            if (sceneKey_ == kZVGFailed) sceneKey_ = 0;
        }
    }
    MakeSurface();
}

void ZVHoopsWnd::OnDestroy() {
    if (viewKey_ != 0) {
        if (IsDriverWindow(viewKey_)) ZVDisplayDB::Get().DeleteByKey(viewKey_);
        viewKey_ = 0;
    }
    sceneKey_ = 0;
    fitPending_ = false;
    kept_.reset();
}

void ZVHoopsWnd::MakeSurface() {
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::string path = IsSegment(viewKey_) ? db.ShowSegmentPath(viewKey_) : std::string();
    const bool openGL = path.rfind("/driver/opengl/", 0) == 0;
    if (!surface_ || openGL != openGL_) {
        kept_.reset();
        delete surface_;
        openGL_ = openGL;
        if (openGL)
            surface_ = new GLSurface(*this);
        else
            surface_ = new PictureSurface(*this);
        layout()->addWidget(surface_);
    }
    surface_->update();
}

void ZVHoopsWnd::IncludeKey(long key) {
    if (!IsSegment(sceneKey_) || !IsSegment(key)) return;
    ZVOpenSegment scene(sceneKey_);
    ZVDisplayDB::Get().IncludeSegmentByKey(key);
    if (surface_) surface_->update();
}

void ZVHoopsWnd::FitWorld() {
    if (!exists_ || !IsSegment(viewKey_) || !IsSegment(sceneKey_)) return;
    if (!isVisible()) {
        fitPending_ = true;
        return;
    }
    FitNow();
    if (surface_) surface_->update();
}

void ZVHoopsWnd::FitNow() {
    fitPending_ = false;
    kept_.reset();
    if (!exists_ || !IsSegment(viewKey_) || !IsSegment(sceneKey_)) return;
    if (FitFromPicture()) return;
    // The view segment carries the camera; what the scene shows decides where it looks.
    HBaseView::FitWorld(viewKey_, sceneKey_, nullptr, nullptr, false);
}

bool ZVHoopsWnd::FitFromPicture() {
    if (openGL_ || !surface_) return false;
    auto& picture = static_cast<PictureSurface&>(*surface_);
    const qreal ratio = picture.devicePixelRatioF();
    const int w = static_cast<int>(picture.width() * ratio), h = static_cast<int>(picture.height() * ratio);
    if (w <= 0 || h <= 0) return false;
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    bool fresh = false;
    ZVGSoftwareRenderer& renderer = picture.RendererFor(w, h, fresh);
    // Collected whole: a part outside the camera before the fit is inside after it.
    ZVGPictureScene& scene = renderer.Scene();
    if (!scene.Collect(db, viewKey_, PictureCamera(), w, h, false)) return false;
    if (!HBaseView::FitScene(scene, viewKey_, sceneKey_)) return false;
    if (scene.Aim(db, viewKey_, PictureCamera()))
        kept_ = KeptScene{db.SubtreeGeneration(db.RootKey()), w, h};
    return true;
}

ZVGCamera ZVHoopsWnd::PictureCamera() const {
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    for (const long key : {sceneKey_, viewKey_})
        if (IsSegment(key))
            if (const std::optional<ZVGCamera> net = db.NetCamera(key)) return *net;
    return ZVGCamera{};
}

void ZVHoopsWnd::SetOrientation(const ZVMatrix& matrix) {
    if (!IsSegment(viewKey_)) return;
    // A fit asked for before keeps its field, as it would have had it been made then.
    if (fitPending_) FitNow();
    ZVCoord position(0.0, 0.0, 5.0), up(0.0, 1.0, 0.0);
    matrix.Multiply(position);
    matrix.VectorMultiply(up);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment view(viewKey_);
    ZVGCamera camera;
    if (const ZVGAttributes* a = db.Attributes(viewKey_); a && a->camera) camera = *a->camera;
    camera.position = ToPoint(position);
    camera.target = {0.0f, 0.0f, 0.0f};
    camera.up = ToPoint(up);
    db.SetCamera(camera);
    if (surface_) surface_->update();
}

void ZVHoopsWnd::PaintSurface(QWidget& surface, bool openGL) {
    if (fitPending_) FitNow();
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    const qreal ratio = surface.devicePixelRatioF();
    const int w = static_cast<int>(surface.width() * ratio), h = static_cast<int>(surface.height() * ratio);
    // The scene's camera: the view's, unless the dialog gave the scene one of its own.
    const ZVGCamera camera = PictureCamera();
    bool drawn = false;
    if (openGL) {
        auto& gl = static_cast<GLSurface&>(surface);
        QOpenGLFunctions* f = gl.context() ? gl.context()->functions() : nullptr;
        if (!f) return;
        gl.Renderer().Resize(w, h);
        if (IsSegment(viewKey_)) drawn = gl.Renderer().Render(db, viewKey_, camera);
        if (!drawn) {
            const QColor ground = palette().color(QPalette::Button);
            f->glClearColor(ground.redF(), ground.greenF(), ground.blueF(), 1);
            f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    } else {
        auto& picture = static_cast<PictureSurface&>(surface);
        picture.picture = QImage();
        if (IsSegment(viewKey_) && w > 0 && h > 0) {
            bool fresh = false;
            ZVGSoftwareRenderer& renderer = picture.RendererFor(w, h, fresh);
            // The scene a fit collected serves while nothing in the tree has changed since.
            const bool kept = !fresh && kept_ && kept_->width == w && kept_->height == h &&
                              kept_->generation == db.SubtreeGeneration(db.RootKey());
            kept_.reset();
            if (kept) renderer.Draw();
            drawn = kept || renderer.Render(db, viewKey_, camera);
            if (drawn) {
                picture.picture = renderer.Image();
                picture.picture.setDevicePixelRatio(ratio);
            }
        }
    }
    if (drawn) ++paintsDrawn_;
}

QImage ZVHoopsWnd::GrabPicture() {
    if (!surface_) return QImage();
    if (openGL_) return static_cast<GLSurface*>(surface_)->grabFramebuffer();
    auto* picture = static_cast<PictureSurface*>(surface_);
    if (picture->picture.isNull()) picture->repaint();
    return picture->picture;
}

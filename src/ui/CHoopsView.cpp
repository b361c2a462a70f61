#include "ui/CHoopsView.h"

#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtGlobal>

#include <exception>
#include <new>
#include <vector>

// --- The two surfaces --------------------------------------------------------------------------------

class CHoopsView::GLSurface : public QOpenGLWidget {
public:
    GLSurface(CHoopsView& view) : QOpenGLWidget(&view), view_(view), renderer_(0, 0)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        setFormat(format);
        Live().push_back(this);
    }
    ~GLSurface() override
    {
        std::erase(Live(), this);
        Release();
        // The context outlives this part of the widget: it must not call back into it.
        QObject::disconnect(destroying_);
    }
    ZVGOpenGLRenderer& Renderer() { return renderer_; }

protected:
    void initializeGL() override
    {
        // A context made anew (first show, reparenting, a lost context) starts from nothing; the
        // old one's buffers are dropped while it is still current.
        renderer_.ForgetResources();
        QObject::disconnect(destroying_);
        if (QOpenGLContext* c = context())
            destroying_ = QObject::connect(c, &QOpenGLContext::aboutToBeDestroyed, this, [this] { Release(); },
                                           Qt::DirectConnection);
        // The views of one window (a part's viewports) share their contexts' objects: they draw
        // static segments from one copy of the buffers.
        if (QOpenGLContext* c = context())
            for (GLSurface* other : Live())
                if (other != this && other->context() && other->context()->shareGroup() == c->shareGroup()) {
                    renderer_.ShareBuffersWith(other->renderer_);
                    break;
                }
    }
    void resizeGL(int w, int h) override
    {
        const qreal ratio = devicePixelRatioF();
        renderer_.Resize(static_cast<int>(w * ratio), static_cast<int>(h * ratio));
    }
    // Qt draws an OpenGL widget at once, outside the paint cycle, inside each resize and as it
    // shows in a window (again after a move to another). While a window is laid out (opened,
    // maximised, tiled, its panes placed) one resize follows another, and each would draw the whole
    // part again at a size about to change, before the window is even on the screen. Such a draw
    // only asks for the next paint, which draws once, at the size the window settled on.
    bool event(QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowChangeInternal: {
                const bool outer = deferring_;
                deferring_ = true;
                const bool done = QOpenGLWidget::event(event);
                deferring_ = outer;
                return done;
            }
            default:
                return QOpenGLWidget::event(event);
        }
    }
    void paintGL() override
    {
        if (deferring_) {
            update();
            return;
        }
        if (!Guarded("CHoopsView::OnPaint", [&] { view_.PaintSurface(*this, true); })) view_.SurfaceFailed();
    }

private:
    static std::vector<GLSurface*>& Live()
    {
        static std::vector<GLSurface*> live;
        return live;
    }
    void Release()
    {
        if (!context()) return;
        makeCurrent();
        renderer_.ReleaseResources();
        doneCurrent();
    }
    CHoopsView& view_;
    ZVGOpenGLRenderer renderer_;
    QMetaObject::Connection destroying_;
    bool deferring_ = false;  // a draw now only asks for the next paint
};

class CHoopsView::PictureSurface : public QWidget {
public:
    explicit PictureSurface(CHoopsView& view) : QWidget(&view), view_(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!Guarded("CHoopsView::OnPaint", [&] { view_.PaintSurface(*this, false); })) view_.SurfaceFailed();
        QPainter painter(this);
        if (picture.isNull()) painter.fillRect(rect(), Qt::white);
        else painter.drawImage(0, 0, picture);
    }

private:
    CHoopsView& view_;
};

// --- The view ----------------------------------------------------------------------------------------

namespace {

// Whether the display can give an OpenGL context at all: a platform without one (the offscreen
// platform, a display without GLX) makes an OpenGL widget fail inside Qt's flush, so such a view
// draws with the software back end instead. Asked once.
bool DisplayOffersOpenGL()
{
    static const bool offers = [] {
        // The offscreen and minimal platforms make a context but give widgets no surface to draw in.
        const QString platform = QGuiApplication::platformName();
        if (platform == "offscreen" || platform == "minimal") return false;
        QOpenGLContext probe;
        return probe.create();
    }();
    return offers;
}

}  // namespace

CHoopsView::CHoopsView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Commands change the segment tree between waits for input, many without asking the windows
    // for a redraw: the picture follows the tree at the next moment the loop would wait.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (surface_ && isVisible() && PictureOutOfDate()) surface_->update();
        });
}

CHoopsView::~CHoopsView() = default;

bool CHoopsView::Guarded(const char* handler, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
        qWarning("%s: out of memory; the window stays and draws again at its next paint", handler);
    } catch (const std::exception& e) {
        qWarning("%s failed: %s; the window stays and draws again at its next paint", handler, e.what());
    } catch (...) {
        qWarning("%s failed with an unknown error; the window stays and draws again at its next paint", handler);
    }
    return false;
}

void CHoopsView::SetHView(std::unique_ptr<HBaseView> view) {
    hview_ = std::move(view);
    const long key = GetViewKey();
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::string path =
        key && db.KindOf(key) == ZVGKeyKind::Segment ? db.ShowSegmentPath(key) : std::string();
    const bool openGL = path.rfind("/driver/opengl/", 0) == 0 && DisplayOffersOpenGL();
    if (!surface_ || openGL != openGL_) {
        delete surface_;
        openGL_ = openGL;
        if (openGL) surface_ = new GLSurface(*this);
        else surface_ = new PictureSurface(*this);
        layout()->addWidget(surface_);
    }
    AdjustAxisWindow();
    surface_->update();
}

long CHoopsView::GetViewKey() const {
    return hview_ ? hview_->GetViewKey() : 0;
}

long CHoopsView::GetSceneKey() const {
    return hview_ ? hview_->GetSceneKey() : 0;
}

long CHoopsView::GetConstructionKey() const {
    return hview_ ? hview_->GetConstructionKey() : 0;
}

bool CHoopsView::TooSmallForAxes() const
{
    return hview_ && hview_->GetAxisMode() == HBaseView::AxisCorner && (width() < 100 || height() < 100);
}

void CHoopsView::AdjustAxisWindow()
{
    if (!hview_ || width() <= 0 || height() <= 0 || TooSmallForAxes()) return;
    hview_->AdjustAxisWindow(width(), height());
}

void CHoopsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!Guarded("CHoopsView::OnSize", [&] { AdjustAxisWindow(); })) ++failures_;
}

// The picture's own camera: the scene's, so that the window and its scene share one projection
// (the scene and the axis windows carry their cameras all the same).
ZVGCamera CHoopsView::ViewCamera() const
{
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    for (const long key : {GetSceneKey(), GetViewKey()})
        if (key && db.KindOf(key) == ZVGKeyKind::Segment)
            if (const std::optional<ZVGRendition> net = db.NetRendition(key); net && net->camera)
                return *net->camera;
    return ZVGCamera();
}

bool CHoopsView::PictureOutOfDate() const
{
    const long view = GetViewKey();
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!view || db.KindOf(view) != ZVGKeyKind::Segment) return paintedGeneration_ != 0;
    return db.SubtreeGeneration(view) != paintedGeneration_ || !(ViewCamera() == paintedCamera_);
}

void CHoopsView::PaintSurface(QWidget& surface, bool openGL)
{
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long view = GetViewKey();
    // Noted after the drawing, whether or not anything could be drawn, so that a window that
    // cannot draw (no view, no pixels) does not ask again at every wait.
    struct NotePainted {
        CHoopsView& v;
        long key;
        ~NotePainted()
        {
            const ZVGraphicsDB& d = ZVDisplayDB::Get();
            v.paintedGeneration_ = key && d.KindOf(key) == ZVGKeyKind::Segment ? d.SubtreeGeneration(key) : 0;
            v.paintedCamera_ = v.ViewCamera();
        }
    } note{*this, view};
    const qreal ratio = surface.devicePixelRatioF();
    const int w = static_cast<int>(surface.width() * ratio), h = static_cast<int>(surface.height() * ratio);
    bool drawn = false;
    if (openGL) {
        auto& gl = static_cast<GLSurface&>(surface);
        QOpenGLFunctions* f = gl.context() ? gl.context()->functions() : nullptr;
        if (!f) return;
        gl.Renderer().Resize(w, h);
        if (view && !TooSmallForAxes() && db.KindOf(view) == ZVGKeyKind::Segment)
            drawn = gl.Renderer().Render(db, view, ViewCamera());
        if (!drawn) {
            // Nothing to show (no view, no pixels, too small): an empty window.
            f->glClearColor(1, 1, 1, 1);
            f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    } else {
        auto& pic = static_cast<PictureSurface&>(surface);
        pic.picture = QImage();
        if (view && w > 0 && h > 0 && !TooSmallForAxes() && db.KindOf(view) == ZVGKeyKind::Segment) {
            ZVGSoftwareRenderer renderer(w, h);
            if ((drawn = renderer.Render(db, view, ViewCamera()))) {
                pic.picture = renderer.Image();
                pic.picture.setDevicePixelRatio(ratio);
            }
        }
    }
    if (drawn) {
        ++paintsDrawn_;
        if (painted_) painted_();
    }
}

QImage CHoopsView::GrabPicture()
{
    if (!surface_) return QImage();
    if (openGL_) return static_cast<GLSurface*>(surface_)->grabFramebuffer();
    auto* pic = static_cast<PictureSurface*>(surface_);
    if (pic->picture.isNull()) pic->repaint();
    return pic->picture;
}

void CHoopsView::SetPrintCamera(const ZVGPoint* target, const ZVGPoint* position, const ZVGPoint* field, const ZVGPoint* up)
{
    if (target) printTarget_ = *target;
    if (position) printPosition_ = *position;
    if (field) printField_ = *field;
    if (up) printUp_ = *up;
}

ZVGCamera CHoopsView::PrintCamera() const
{
    ZVGCamera c;
    c.target = printTarget_;
    c.position = printPosition_;
    c.up = printUp_;
    c.fieldWidth = printField_.x;
    c.fieldHeight = printField_.y;
    c.perspective = false;
    return c;
}

void CHoopsView::SetPrintSize(float widthCm, float heightCm)
{
    printWidth_ = widthCm;
    printHeight_ = heightCm;
}

void CHoopsView::SetImageKeys(long nullDriverImage, long imageDriver)
{
    imageKeys_[0] = nullDriverImage;
    imageKeys_[1] = imageDriver;
}

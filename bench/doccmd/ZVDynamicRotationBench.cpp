// One drag step of the dynamic rotation (43612) in a model viewport showing 1,000,000 lines on 100
// levels: the command runs in the frame's loop, each cursor move comes in as the view posts it,
// and the step is the trackball's angles, the orbit and the roll of the camera, the grid following
// it, and the redraw of the viewport through the OpenGL back end (glFinish), as the window paints
// it when the loop waits again. Against it, in the same context and framebuffer:
//   - the viewport's own OrbitCamera by the same angles (the drag runs along a line through the
//     window's centre, so the trackball gives no roll), with the same redraw;
//   - the bare redraw of the same cameras from one vertex buffer of every line, one draw call.
// 360 steps each. The inked pixels of the last picture of each side are counted, so that each is
// seen to draw the lines, and the cameras of the two turning sides are compared after the run.
// Needs an X display with OpenGL: run under `xvfb-run -a` (Mesa's software OpenGL) or on a desktop.
#include "app/commands/ZVPartController.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVModelViewCore.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "doccmd/ZVCameraCommands.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "select/ZVSelectInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int kLevels = 100;
constexpr int kLinesPerLevel = 10000;
constexpr int kSteps = 360;
constexpr int kWidth = 640, kHeight = 480;  // as a viewport of the part windows' orbit benchmark

struct GL {
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;
    GL() {
        static int argc = 1;
        static char name[] = "zv_doccmd_rotation_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        context = std::make_unique<QOpenGLContext>();
        surface = std::make_unique<QOffscreenSurface>();
        if (!context->create()) return;
        surface->setFormat(context->format());
        surface->create();
        if (!context->makeCurrent(surface.get())) return;
        fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight,
                                                         QOpenGLFramebufferObject::CombinedDepthStencil);
        ok = fbo->bind();
    }
};

GL& Context() {
    static GL gl;
    return gl;
}

// The cursor's path in the window's own coordinates (-1 to 1 across): a line through the centre.
ZVCoord Cursor(int step) {
    const double x = -0.5 + double(step) / kSteps;
    return ZVCoord(x, 0.5 * x, 0);
}

// Where the frame's loop waits: the window paints what the last input changed, then the next
// input comes (a move while the benchmark runs, then the release and the command's end).
struct Wait final : ZVWaitSource {
    std::function<Woken(ZVMainFrameCore&)> next;
    Woken WaitForInput(ZVMainFrameCore& f) override { return next ? next(f) : Woken::Quit; }
    void Wake() override {}
};

// The part: a display model whose model segment holds 100 level segments of 10,000 lines each,
// shown by one model viewport looking at them from the isometric view; the same lines as one array.
struct Part {
    ZVHeadlessHost host;
    Wait wait;
    ZVHeadlessFrame frame{&wait};
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVModelViewCore> viewport;
    ZVPartController controller;
    std::vector<float> flat;
    ZVGCamera start;

    Part() {
        ZVSelectInput::Install();
        ZVCameraCommands::Install();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        model = std::make_unique<HBaseModel>();
        doc->SetDisplayModel(model.get());
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-100, 100), step(-3, 3);
        flat.reserve(std::size_t(kLevels) * kLinesPerLevel * 6);
        {
            ZVOpenSegment open(model->GetModelKey());
            for (int level = 0; level < kLevels; ++level) {
                ZVOpenSegment seg(("level" + std::to_string(level)).c_str());
                db.SetColor("lines = black");
                for (int i = 0; i < kLinesPerLevel; ++i) {
                    const float x = at(rng), y = at(rng), z = at(rng) * 0.5f;
                    const float x2 = x + step(rng), y2 = y + step(rng), z2 = z + step(rng);
                    db.InsertLine(x, y, z, x2, y2, z2);
                    for (float v : {x, y, z, x2, y2, z2}) flat.push_back(v);
                }
            }
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(true, false);
        {
            ZVOpenSegment open(hview->GetViewKey());
            db.SetColor("window = white, lines = black");
        }
        ZVMainFrameCore& core = frame.Core();
        viewport = std::make_unique<ZVModelViewCore>(doc.get(), &core);
        viewport->SetHView(hview.get());
        viewport->SetPixelSize(kWidth, kHeight);
        viewport->SetDisplayView(7, false);
        ZVGCamera c = Camera();
        const ZVGPoint d = c.position - c.target;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        c.target = {0, 0, 0};
        c.position = d * (500.0f / len);
        c.fieldWidth = c.fieldHeight = 300;
        {
            ZVOpenSegment open(hview->GetSceneKey());
            db.SetCamera(c);
        }
        start = Camera();
        doc->SetActiveView(viewport.get());
        frame.SetActivePartDoc(doc.get());
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
    }
    ~Part() {
        frame.Core().RemoveController(&controller);
        frame.SetActivePartDoc(nullptr);
        doc->SetActiveView(nullptr);
        viewport.reset();
        hview.reset();
        doc.reset();
        model.reset();
        ZVStandardViews::Release();
        ZVCameraCommands::Uninstall();
    }
    ZVGCamera Camera() const { return *ZVDisplayDB::Get().Attributes(hview->GetSceneKey())->camera; }
    void Restart() {
        ZVOpenSegment open(hview->GetSceneKey());
        ZVDisplayDB::Get().SetCamera(start);
    }
    // The cursor record as the view writes it before it posts.
    void Record(const ZVCoord& window) {
        ZVCoord world = window;
        (void)viewport->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, world);
        frame.Core().SetLastCoord(viewport.get(), HPoint::FromDoubles(window.x(), window.y(), 0));
        frame.Core().SetLastWorldCoord(viewport.get(), world);
    }
};

Part& ThePart() {
    static Part p;
    return p;
}

long Inked(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// The cameras each side ended with, and the cameras of the drag's steps for the bare redraw.
std::vector<ZVGCamera> g_dragCameras;
std::optional<ZVGCamera> g_dragEnd, g_orbitEnd;

void BM_DragStepOf43612(benchmark::State& state) {
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Part& p = ThePart();
    p.Restart();
    QOpenGLFunctions* fn = gl.context->functions();
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    renderer.Render(ZVDisplayDB::Get(), p.hview->GetViewKey(), p.Camera());  // the upload
    fn->glFinish();
    g_dragCameras.clear();
    int step = 0;
    bool pressed = false, released = false;
    ZVMainFrameCore& core = p.frame.Core();
    p.wait.next = [&](ZVMainFrameCore& f) {
        if (!pressed) {
            pressed = true;
            p.Record(Cursor(0));
            f.PostEvent(EvButtonDown);
            return ZVWaitSource::Woken::Posted;
        }
        if (!released) {
            // The window paints the step's picture as the loop goes idle.
            const ZVGCamera camera = p.Camera();
            renderer.Render(ZVDisplayDB::Get(), p.hview->GetViewKey(), camera);
            fn->glFinish();
            if (step > 0) g_dragCameras.push_back(camera);
            if (state.KeepRunning()) {
                p.Record(Cursor(++step));
                f.PostEvent(EvMouseMove);
                return ZVWaitSource::Woken::Posted;
            }
            released = true;
            p.Record(Cursor(step));
            f.PostEvent(EvButtonUp);
            return ZVWaitSource::Woken::Posted;
        }
        f.PostEvent(EvBackup);  // the command ends quietly
        return ZVWaitSource::Woken::Posted;
    };
    core.OnCommand(ZVCameraCommands::kRotate, ZVMainFrameCore::kRestartStep);
    p.wait.next = nullptr;
    if (!released) state.SkipWithError("the rotation ended before the drag");
    g_dragEnd = p.Camera();
    state.counters["inked"] = static_cast<double>(Inked(gl.fbo->toImage()));
    state.counters["draws"] = static_cast<double>(renderer.Draws());
}
BENCHMARK(BM_DragStepOf43612)->Unit(benchmark::kMillisecond)->Iterations(kSteps);

void BM_OrbitCameraBySameAngles(benchmark::State& state) {
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Part& p = ThePart();
    p.Restart();
    // The angles of the drag's moves, as the trackball gives them (no roll on this path).
    std::vector<ZVCameraCommands::Angles> angles;
    for (int i = 1; i <= kSteps; ++i) {
        const ZVCoord a = Cursor(i - 1), b = Cursor(i);
        const auto t = ZVCameraCommands::TrackballAngles(
            ZVCameraCommands::TrackballPoint(float(a.x()), float(a.y())),
            ZVCameraCommands::TrackballPoint(float(b.x()), float(b.y())), float(b.x() - a.x()), float(b.y() - a.y()));
        angles.push_back(t.value_or(ZVCameraCommands::Angles{}));
    }
    QOpenGLFunctions* fn = gl.context->functions();
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    renderer.Render(ZVDisplayDB::Get(), p.hview->GetViewKey(), p.Camera());
    fn->glFinish();
    std::size_t i = 0;
    for (auto _ : state) {
        const ZVCameraCommands::Angles& a = angles[i++ % angles.size()];
        p.viewport->OrbitCamera(a.horizontal, a.vertical);
        renderer.Render(ZVDisplayDB::Get(), p.hview->GetViewKey(), p.Camera());
        fn->glFinish();
    }
    g_orbitEnd = p.Camera();
    state.counters["inked"] = static_cast<double>(Inked(gl.fbo->toImage()));
    // The drag and the orbit end with the same camera (both in single precision, so nearly).
    if (g_dragEnd) {
        const ZVGPoint d = g_dragEnd->position - g_orbitEnd->position;
        state.counters["cameraApart"] = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
}
BENCHMARK(BM_OrbitCameraBySameAngles)->Unit(benchmark::kMillisecond)->Iterations(kSteps);

void BM_BareRedrawOfTheDragsCameras(benchmark::State& state) {
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Part& p = ThePart();
    if (g_dragCameras.empty()) return state.SkipWithError("run the drag first");
    QOpenGLFunctions* fn = gl.context->functions();
    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                    "attribute vec3 position; uniform mat4 mvp;"
                                    "void main() { gl_Position = mvp * vec4(position, 1.0); }");
    program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                    "uniform vec3 color; void main() { gl_FragColor = vec4(color, 1.0); }");
    program.bindAttributeLocation("position", 0);
    if (!program.link()) return state.SkipWithError("the shader did not link");
    QOpenGLBuffer buffer(QOpenGLBuffer::VertexBuffer);
    buffer.create();
    buffer.bind();
    buffer.allocate(p.flat.data(), static_cast<int>(p.flat.size() * sizeof(float)));
    buffer.release();
    const int vertices = static_cast<int>(p.flat.size() / 3);
    std::size_t step = 0;
    for (auto _ : state) {
        const ZVGCamera& c = g_dragCameras[step++ % g_dragCameras.size()];
        QMatrix4x4 mvp;
        const float aspect = float(kWidth) / kHeight, half = c.fieldHeight / 2;
        mvp.ortho(-half * aspect, half * aspect, -half, half, -2000, 2000);
        mvp.lookAt(QVector3D(c.position.x, c.position.y, c.position.z), QVector3D(c.target.x, c.target.y, c.target.z),
                   QVector3D(c.up.x, c.up.y, c.up.z));
        fn->glViewport(0, 0, kWidth, kHeight);
        fn->glClearColor(1, 1, 1, 1);
        fn->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fn->glEnable(GL_DEPTH_TEST);
        program.bind();
        program.setUniformValue("mvp", mvp);
        program.setUniformValue("color", QVector3D(0, 0, 0));
        buffer.bind();
        fn->glEnableVertexAttribArray(0);
        fn->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        fn->glDrawArrays(GL_LINES, 0, vertices);
        fn->glDisableVertexAttribArray(0);
        buffer.release();
        program.release();
        fn->glFinish();
    }
    state.counters["inked"] = static_cast<double>(Inked(gl.fbo->toImage()));
}
BENCHMARK(BM_BareRedrawOfTheDragsCameras)->Unit(benchmark::kMillisecond)->Iterations(kSteps);

}  // namespace

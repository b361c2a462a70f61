// Turning the model in a model frame of four viewports (Top, Isometric, Front, Right) that show
// 1,000,000 lines on 100 levels: one step is a one-degree orbit in every viewport (the camera, the
// camera-following view, the grid, the triads and the light) and the redraw of each viewport
// through the OpenGL back end. Against the limit: the same four cameras redrawn by hand, each
// from one vertex buffer of every line with one draw call. 360 steps each, in the same context
// and framebuffer, each step ending when the pictures are finished (glFinish). After each side,
// the inked pixels of the last picture are counted, so that both are seen to draw the lines.
// Needs an X display with OpenGL: run under `xvfb-run -a` (Mesa's software OpenGL) or on a desktop.
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVModelViewCore.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"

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

#include <memory>
#include <random>

namespace {

constexpr int kLevels = 100;
constexpr int kLinesPerLevel = 10000;
constexpr int kSteps = 360;
constexpr int kWidth = 640, kHeight = 480;  // one viewport of a 1280 x 960 frame

struct GL {
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;
    GL() {
        static int argc = 1;
        static char name[] = "zv_ui_orbit_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        context = std::make_unique<QOpenGLContext>();
        surface = std::make_unique<QOffscreenSurface>();
        if (!context->create()) return;
        surface->setFormat(context->format());
        surface->create();
        if (!context->makeCurrent(surface.get())) return;
        fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight, QOpenGLFramebufferObject::CombinedDepthStencil);
        ok = fbo->bind();
    }
};

GL& Context() {
    static GL gl;
    return gl;
}

// The part: a display model whose model segment holds 100 level segments of 10,000 lines each,
// shown by four viewports; and the same lines as one flat array.
struct Frame {
    ZVHeadlessHost host;
    ZVPartDoc doc;
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<HBaseView> views[4];
    std::unique_ptr<ZVModelViewCore> viewports[4];
    std::vector<float> flat;

    Frame() {
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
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
        const unsigned shown[4] = {1, 7, 2, 5};
        for (int i = 0; i < 4; ++i) {
            views[i] = std::make_unique<HBaseView>(model.get(), 0);
            views[i]->Init(true, false);
            {
                ZVOpenSegment open(views[i]->GetViewKey());
                db.SetColor("window = white, lines = black");
            }
            viewports[i] = std::make_unique<ZVModelViewCore>(&doc, nullptr);
            viewports[i]->SetHView(views[i].get());
            viewports[i]->SetPixelSize(kWidth, kHeight);
            viewports[i]->SetDisplayView(shown[i], false);
            // Fitted once, around the lines.
            ZVGCamera c = *db.Attributes(views[i]->GetSceneKey())->camera;
            const ZVGPoint d = c.position - c.target;
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            c.target = {0, 0, 0};
            c.position = d * (500.0f / len);
            c.fieldWidth = c.fieldHeight = 300;
            ZVOpenSegment open(views[i]->GetSceneKey());
            db.SetCamera(c);
        }
    }
    ~Frame() {
        for (auto& v : viewports) v.reset();
        for (auto& v : views) v.reset();
        doc.SetDisplayModel(nullptr);
        model.reset();
        ZVStandardViews::Release();
    }
    ZVGCamera Camera(int i) const { return *ZVDisplayDB::Get().Attributes(views[i]->GetSceneKey())->camera; }
};

Frame& TheFrame() {
    static Frame f;
    return f;
}

// The cameras of the 360 steps of each viewport, taken from the frame's own orbit.
std::vector<ZVGCamera> g_cameras[4];

long Inked(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

void BM_ModelFrameOrbitStep(benchmark::State& state) {
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Frame& f = TheFrame();
    QOpenGLFunctions* fn = gl.context->functions();
    std::vector<std::unique_ptr<ZVGOpenGLRenderer>> renderers;
    for (int i = 0; i < 4; ++i) {
        renderers.push_back(std::make_unique<ZVGOpenGLRenderer>(kWidth, kHeight));
        if (i > 0) renderers[i]->ShareBuffersWith(*renderers[0]);  // as the viewports of one window do
        renderers[i]->Render(ZVDisplayDB::Get(), f.views[i]->GetViewKey(), f.Camera(i));  // the upload
    }
    fn->glFinish();
    for (auto& c : g_cameras) c.clear();
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            f.viewports[i]->OrbitCamera(1.0, 0.0);
            const ZVGCamera camera = f.Camera(i);
            renderers[i]->Render(ZVDisplayDB::Get(), f.views[i]->GetViewKey(), camera);
            g_cameras[i].push_back(camera);
        }
        fn->glFinish();
    }
    state.counters["inked"] = static_cast<double>(Inked(gl.fbo->toImage()));
    state.counters["drawCalls"] = static_cast<double>(renderers[3]->DrawCalls());
    state.counters["draws"] = static_cast<double>(renderers[3]->Draws());
}
BENCHMARK(BM_ModelFrameOrbitStep)->Unit(benchmark::kMillisecond)->Iterations(kSteps);

void BM_FourCamerasFromOneBufferEach(benchmark::State& state) {
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Frame& f = TheFrame();
    if (g_cameras[0].size() < kSteps) return state.SkipWithError("run the frame's orbit first");
    QOpenGLFunctions* fn = gl.context->functions();
    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                    "attribute vec3 position; uniform mat4 mvp;"
                                    "void main() { gl_Position = mvp * vec4(position, 1.0); }");
    program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                    "uniform vec3 color; void main() { gl_FragColor = vec4(color, 1.0); }");
    program.bindAttributeLocation("position", 0);
    if (!program.link()) return state.SkipWithError("the shader did not link");
    std::vector<std::unique_ptr<QOpenGLBuffer>> buffers;
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer));
        buffers[i]->create();
        buffers[i]->bind();
        buffers[i]->allocate(f.flat.data(), static_cast<int>(f.flat.size() * sizeof(float)));
        buffers[i]->release();
    }
    const int vertices = static_cast<int>(f.flat.size() / 3);
    std::size_t step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            const ZVGCamera& c = g_cameras[i][step % g_cameras[i].size()];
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
            buffers[i]->bind();
            fn->glEnableVertexAttribArray(0);
            fn->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
            fn->glDrawArrays(GL_LINES, 0, vertices);
            fn->glDisableVertexAttribArray(0);
            buffers[i]->release();
            program.release();
        }
        fn->glFinish();
        ++step;
    }
    state.counters["inked"] = static_cast<double>(Inked(gl.fbo->toImage()));
}
BENCHMARK(BM_FourCamerasFromOneBufferEach)->Unit(benchmark::kMillisecond)->Iterations(kSteps);

}  // namespace

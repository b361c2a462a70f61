// The OpenGL back end's redraw of a large scene, 1,000,000 lines in 10,000 segments, against the
// limit: the same lines drawn by hand from one vertex buffer with one draw call, in the same
// context, into the same framebuffer. Both clear colour and depth and wait for the picture
// (glFinish), so each figure is a whole frame. And the frame after one segment's colour changed.
// Needs an X display with OpenGL: run under `xvfb-run -a` (Mesa's software OpenGL) or on a desktop.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"

#include <QGuiApplication>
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

constexpr int kSegments = 10000;
// 10,000 segments of 100 lines make 1,000,000 lines. At six floats a line, Scene::flat holds
// 6,000,000 floats.
constexpr int kLinesPerSegment = 100;
constexpr int kWidth = 1280, kHeight = 960;

// Members are destroyed in reverse order of declaration, so the framebuffer object goes while the
// context still exists, and the application goes last. An early return in the constructor leaves
// ok false, and the benchmarks then skip.
struct GL {
    std::unique_ptr<QGuiApplication> app;  // before the surface and the context
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;
    GL()
    {
        // QGuiApplication keeps a reference to argc and the argv pointer, so both must live as
        // long as the application. Locals would dangle once the constructor returned.
        static int argc = 1;
        static char name[] = "zv_graphics_gl_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        context = std::make_unique<QOpenGLContext>();
        surface = std::make_unique<QOffscreenSurface>();
        if (!context->create()) return;
        // The surface takes the format the context got from create(), because makeCurrent needs
        // the two to be compatible.
        surface->setFormat(context->format());
        surface->create();
        if (!context->makeCurrent(surface.get())) return;
        // Creating a framebuffer object needs a current context. It stays bound from here on, and
        // BM_OneBufferRedraw relies on that because it binds none itself.
        fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight, QOpenGLFramebufferObject::CombinedDepthStencil);
        ok = fbo->bind();
    }
};

GL& Context()
{
    // Built on the first call and shared by the benchmarks. A failed setup is kept too, so it is
    // not tried again.
    static GL gl;
    return gl;
}

struct Scene {
    ZVGraphicsDB db;
    ZVGKey root = kZVGNoKey;
    std::vector<ZVGKey> segments;
    std::vector<float> flat;  // the same lines for the hand-written draw
    ZVGCamera camera;
};

Scene& TheScene()
{
    static Scene s;
    // The static initialiser fills the scene once. Later callers get the same scene, including
    // colours set by an earlier benchmark.
    static bool made = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-100, 100), step(-2, 2);
        s.root = s.db.CreateSegment("/scene");
        ZVGOpenSegment open(s.db, s.root);
        s.db.SetColor("window = white, lines = black");
        s.flat.reserve(size_t(kSegments) * kLinesPerSegment * 6);
        for (int i = 0; i < kSegments; ++i) {
            ZVGOpenSegment seg(s.db, "");
            s.segments.push_back(seg.Key());
            for (int j = 0; j < kLinesPerSegment; ++j) {
                // Each declarator is evaluated in turn, so the random numbers are drawn in a fixed
                // order. As arguments of one call, their order would be unspecified.
                const float x = at(rng), y = at(rng);
                const float x2 = x + step(rng), y2 = y + step(rng);
                s.db.InsertLine(x, y, 0, x2, y2, 0);
                for (float v : {x, y, 0.0f, x2, y2, 0.0f}) s.flat.push_back(v);
            }
        }
        s.camera.position = {0, 0, 100};
        s.camera.target = {0, 0, 0};
        // Starts lie within 100 of the origin and steps add at most 2, so coordinates stay within
        // 102. A field of 210 reaches 105 each way.
        s.camera.fieldWidth = s.camera.fieldHeight = 210;
        return true;
    }();
    (void)made;
    return s;
}

void BM_TreeRedraw(benchmark::State& state)
{
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Scene& s = TheScene();
    ZVGOpenGLRenderer r(kWidth, kHeight);
    r.Render(s.db, s.root, s.camera);  // the upload
    QOpenGLFunctions* f = gl.context->functions();
    // Waits for the upload to finish so that its cost does not fall into the first timed frame.
    f->glFinish();
    for (auto _ : state) {
        r.Render(s.db, s.root, s.camera);
        f->glFinish();
    }
    state.counters["uploaded"] = static_cast<double>(r.SegmentsUploaded());
    state.counters["drawCalls"] = static_cast<double>(r.DrawCalls());
    state.counters["draws"] = static_cast<double>(r.Draws());
}
BENCHMARK(BM_TreeRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TreeRedrawAfterColourChange(benchmark::State& state)
{
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Scene& s = TheScene();
    ZVGOpenGLRenderer r(kWidth, kHeight);
    r.Render(s.db, s.root, s.camera);
    QOpenGLFunctions* f = gl.context->functions();
    f->glFinish();
    size_t n = 0;
    const char* colours[2] = {"lines = red", "lines = blue"};
    for (auto _ : state) {
        {
            // 7919 shares no factor with 10,000, so the index visits every segment once before it
            // repeats, in scattered order: 0, 7919, 5838 and so on.
            ZVGOpenSegment seg(s.db, s.segments[(n * 7919) % s.segments.size()]);
            s.db.SetColor(colours[n % 2]);
        }
        ++n;
        r.Render(s.db, s.root, s.camera);
        f->glFinish();
    }
    state.counters["uploaded"] = static_cast<double>(r.SegmentsUploaded());
}
BENCHMARK(BM_TreeRedrawAfterColourChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The limit: one buffer, one draw call, the least a shader can do.
void BM_OneBufferRedraw(benchmark::State& state)
{
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    Scene& s = TheScene();
    QOpenGLFunctions* f = gl.context->functions();
    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                    "attribute vec3 position; uniform mat4 mvp;"
                                    "void main() { gl_Position = mvp * vec4(position, 1.0); }");
    program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                    "uniform vec3 color; void main() { gl_FragColor = vec4(color, 1.0); }");
    // A bound attribute location takes effect only at link time, so this must come before link().
    // Location 0 is the one the draw loop enables.
    program.bindAttributeLocation("position", 0);
    if (!program.link()) return state.SkipWithError("the shader did not link");
    QOpenGLBuffer buffer(QOpenGLBuffer::VertexBuffer);
    buffer.create();
    buffer.bind();
    // Copies 24,000,000 bytes once, outside the timed loop.
    buffer.allocate(s.flat.data(), static_cast<int>(s.flat.size() * sizeof(float)));
    QMatrix4x4 mvp;
    // The height is scaled by 960 / 1280, giving 78.75 each way, so a unit covers as many pixels
    // in x as in y.
    mvp.ortho(-105, 105, -105 * kHeight / double(kWidth), 105 * kHeight / double(kWidth), -1, 1);
    // Three floats make a vertex, so this is 2,000,000, two for each line.
    const int vertices = static_cast<int>(s.flat.size() / 3);
    for (auto _ : state) {
        f->glViewport(0, 0, kWidth, kHeight);
        f->glClearColor(1, 1, 1, 1);
        f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f->glEnable(GL_DEPTH_TEST);
        program.bind();
        program.setUniformValue("mvp", mvp);
        program.setUniformValue("color", QVector3D(0, 0, 0));
        buffer.bind();
        f->glEnableVertexAttribArray(0);
        // With a vertex buffer bound, the null pointer means byte offset 0 in it, so the buffer
        // must be bound first.
        f->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        f->glDrawArrays(GL_LINES, 0, vertices);
        f->glDisableVertexAttribArray(0);
        buffer.release();
        program.release();
        f->glFinish();
    }
}
BENCHMARK(BM_OneBufferRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

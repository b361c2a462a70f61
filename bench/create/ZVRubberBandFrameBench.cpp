// The rubber band of 40994 in a view showing 1,000,000 lines: one mouse move while the command asks
// for its second position, from the posted event (the command's marker and rubber band updated)
// to the drawn frame of the view through the OpenGL back end (glFinish), against a bare redraw of
// the same view with nothing changed. The two alternate, move then redraw, in the same context,
// framebuffer and renderer, while the command waits. Both sides are checked: the pictures must be
// inked, each move's picture must differ from the one before (the band moved), each bare redraw's
// must equal the move's before it, and the line the run ends with (a click at the last moved
// position) must run from the first position to it. The lines are short (about a pixel each) so
// that the band shows between them on a 1600 x 1200 frame. Position snapping is off, as in the
// commands' tests. Counters: ratio (move frame over bare redraw; the target is at most 1.1),
// move_ms, redraw_ms, band_changed_px (pixels changed per move).
// Needs an X display with OpenGL: run under `xvfb-run -a` (Mesa's software OpenGL) or on a desktop.
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVInputScript.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "create/geometry/ZVCreateCommands.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSmartCur.h"

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 100;
constexpr int kLinesPerLevel = 10'000;
constexpr int kWidth = 1600, kHeight = 1200;

struct GL {
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool ok = false;
    GL() {
        static int argc = 1;
        static char name[] = "zv_create_rubber_band_bench";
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

long Inked(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

long Differing(const QImage& a, const QImage& b) {
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The i-th cursor position: round a circle about the first position, so that the band turns.
ZVCoord Position(int i) {
    const double a = 0.1 * i;
    return ZVCoord(30.0 * std::cos(a), 30.0 * std::sin(a), 0.0);
}

// A part with one empty level, its model segment holding 100 segments of 10,000 lines each, shown
// in one windowless top view of 200 x 150 units.
struct ShownPart {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::unique_ptr<HBaseModel> model = std::make_unique<HBaseModel>();
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
    ZVLevel* level = nullptr;

    explicit ShownPart(ZVHeadlessFrame& frame) {
        doc->SetDisplayModel(model.get());
        level = doc->GetGDoc().create<ZVLevel>(nullptr, "Level", 1, true, true, true);
        doc->GetDatabase()->AddLevel(level);
        (void)doc->SetActiveLevel(level, nullptr);
        doc->PurgeUndo(true);
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        {
            ZVOpenSegment open(model->GetModelKey());
            doc->GetDatabase()->AddToHDB(false);
            std::mt19937 rng(11);
            std::uniform_real_distribution<float> at(-100, 100), step(-0.05f, 0.05f);
            for (int l = 0; l < kLevels; ++l) {
                ZVOpenSegment seg(("lines" + std::to_string(l)).c_str());
                db.SetColor("lines = black");
                for (int i = 0; i < kLinesPerLevel; ++i) {
                    const float x = at(rng), y = at(rng) * 0.75f;
                    db.InsertLine(x, y, 0, x + step(rng), y + step(rng), 0);
                }
            }
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        {
            ZVOpenSegment open(hview->GetViewKey());
            db.SetColor("window = white, lines = black");
        }
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(kWidth, kHeight);
        view->InitSegment();
        {
            // A plain white window: the part view's own is a gradient of the colour map.
            ZVOpenSegment open(hview->GetViewKey());
            db.SetWindowPattern("solid");
            db.SetColor("window = white, lines = black");
        }
        const HPoint target(0, 0, 0), position(0, 0, 10), field(200, 150, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
        doc->AddView(view.get());
        doc->SetActiveView(view.get());
        frame.SetActivePartDoc(doc.get());
    }
    ~ShownPart() {
        doc->SetActiveView(nullptr);
        doc->RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.reset();
        model.reset();
    }
    ZVGCamera Camera() const { return *ZVDisplayDB::Get().Attributes(hview->GetSceneKey())->camera; }
};

// The waits of the command's loops: each wait while the second position is asked ends the move
// posted before it with the view's drawn frame, then times one bare redraw, then lets the script
// post the next move.
struct TimedWait final : ZVWaitSource {
    ZVInputScriptPlayer* player = nullptr;
    std::function<void()> draw;
    int moves = 0;  // the moves of the script, after its command and first click
    int waits = 0;
    int ended = 0;
    double moveSeconds = 0, redrawSeconds = 0;
    long movedInk = 0, bareInk = 0;
    long bandChanged = 0;  // pixels that differ between one move's frame and the next's
    long bareChanged = 0;  // pixels that differ between a move's frame and the bare redraw after it
    QImage lastMoved;
    std::chrono::steady_clock::time_point start;

    Woken WaitForInput(ZVMainFrameCore& frame) override {
        ++waits;
        using Clock = std::chrono::steady_clock;
        if (waits == 2) draw();  // the first position's frame, not timed
        if (waits >= 3 && ended < moves) {
            draw();
            moveSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            ++ended;
            QImage moved = Context().fbo->toImage();
            movedInk = Inked(moved);
            if (!lastMoved.isNull()) bandChanged += Differing(moved, lastMoved);
            lastMoved = std::move(moved);
            const auto t0 = Clock::now();
            draw();
            redrawSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            const QImage bare = Context().fbo->toImage();
            bareInk = Inked(bare);
            bareChanged += Differing(bare, lastMoved);
        }
        start = Clock::now();
        return player->WaitForInput(frame);
    }
    void Wake() override {}
    int QuitCode() const override { return 1; }
};

void BM_RubberBandMoveAgainstBareRedraw(benchmark::State& state) {
    GL& gl = Context();
    if (!gl.ok) return state.SkipWithError("no OpenGL context");
    const int moves = static_cast<int>(state.range(0));
    ZVHeadlessHost host;
    ZVDisplayDB::Reset();
    HBaseView::ResetStatics();
    ZVGraphicsStartup::InitHoops();
    ZVStandardViews::Build();
    ZVSelectInput::Install();
    ZVCreateCommands::Install();
    ZVSmartCur::EnablePos(false);
    std::string text = "command 40994\nclick active 0 0 0\n";
    char line[96];
    for (int i = 0; i < moves; ++i) {
        const ZVCoord p = Position(i);
        std::snprintf(line, sizeof line, "move active %.17g %.17g 0\n", p.x(), p.y());
        text += line;
    }
    const ZVCoord last = Position(moves - 1);
    std::snprintf(line, sizeof line, "click active %.17g %.17g 0\n", last.x(), last.y());
    text += line;
    text += "escape\nescape\n";
    ZVResult<ZVInputScript> script = ZVInputScript::Parse(text, "band.script");
    if (!script) return state.SkipWithError(script.error().message.c_str());

    TimedWait wait;
    ZVHeadlessFrame frame(&wait);
    ShownPart part(frame);
    ZVDBController controller;
    controller.SetPartDoc(part.doc.get());
    frame.Core().AddController(&controller);
    QOpenGLFunctions* fn = gl.context->functions();
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    wait.draw = [&] {
        renderer.Render(ZVDisplayDB::Get(), part.hview->GetViewKey(), part.Camera());
        fn->glFinish();
    };
    wait.draw();  // the upload of the lines
    for (auto _ : state) {
        ZVInputScriptPlayer player(&*script);
        wait.player = &player;
        wait.moves = moves;
        player.Play(frame.Core());
        wait.player = nullptr;
        if (!player.Error().empty()) return state.SkipWithError(player.Error().c_str());
    }
    frame.Core().RemoveController(&controller);
    ZVCreateCommands::Uninstall();

    if (wait.ended != moves * static_cast<int>(state.iterations()))
        return state.SkipWithError("not every move was drawn");
    if (wait.movedInk == 0 || wait.bareInk == 0) return state.SkipWithError("a picture was blank");
    if (wait.bandChanged == 0) return state.SkipWithError("the rubber band did not move in the pictures");
    if (wait.bareChanged != 0) return state.SkipWithError("a bare redraw drew another picture than the move");
    const std::vector<ZVEntity*> built = part.level->entities();
    const auto* band = built.size() == 1 ? dynamic_cast<const ZVLine*>(built[0]) : nullptr;
    if (!band || band->GetWorldStart().Magnitude() > 1e-9 || (band->GetWorldEnd() - last).Magnitude() > 1e-9)
        return state.SkipWithError("the command did not end with the line to the last position");
    const double n = static_cast<double>(wait.ended);
    state.counters["ratio"] = wait.moveSeconds / wait.redrawSeconds;
    state.counters["move_ms"] = wait.moveSeconds * 1e3 / n;
    state.counters["redraw_ms"] = wait.redrawSeconds * 1e3 / n;
    state.counters["inked"] = static_cast<double>(wait.movedInk);
    state.counters["band_changed_px"] = static_cast<double>(wait.bandChanged) / (n - 1);
    std::printf("rubber-band move to drawn frame %.2f ms, bare redraw %.2f ms: %.3f times (target 1.1)\n",
                wait.moveSeconds * 1e3 / n, wait.redrawSeconds * 1e3 / n,
                wait.moveSeconds / wait.redrawSeconds);
}

}  // namespace

BENCHMARK(BM_RubberBandMoveAgainstBareRedraw)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

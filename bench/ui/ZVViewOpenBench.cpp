// A part of 300,000 lines in its model window. Opening: from the design file on disk up to the first
// painted frame of the window, fitted round the part, against `zvdtool dump` of the same file (a
// process that opens it and walks the part) in the same run; target at most 1.5 times. A wheel step
// on the open part (the zoom about the cursor and its frame) against a bare repaint of the same view;
// target at most 1.2 times. Each side's mean and the ratio are printed at the end.
// Needs an X display with OpenGL: run under `xvfb-run -a` (Mesa's software OpenGL) or on a desktop.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "core/ZVCoord.h"
#include "display/HBaseView.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kLines = 300'000;

struct Session {
    std::unique_ptr<QApplication> app;
    QTemporaryDir dir;
    ZVHeadlessHost host;
    std::string path;
    std::unique_ptr<QMdiArea> area;
    bool ok = false;
    std::string why;

    Session() {
        static int argc = 1;
        static char name[] = "zv_ui_view_open_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        host.SetSettings(std::make_unique<ZVSettingsStore>(dir.filePath("user.conf").toStdString(),
                                                            dir.filePath("machine.conf").toStdString()));
        auto texts = std::make_unique<ZVLanguageCatalog>();
        if (!texts->Load(ZV_BENCH_CATALOG)) {
            why = "the catalog did not load";
            return;
        }
        host.SetLanguageTexts(std::move(texts));
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        path = dir.filePath("lines.zvd").toStdString();
        if (!MakeFile()) return;
        area = std::make_unique<QMdiArea>();
        area->resize(1280, 960);
        area->show();
        ZVModelFrame::ConnectActivation(*area, nullptr);
        ok = true;
    }

    // 300,000 short lines scattered over 2000 x 2000 units on one level, the same in every run.
    bool MakeFile() {
        std::unique_ptr<ZVDesignFileDoc> file = ZVDesignFileDoc::OnNewDocument();
        ZVResult<ZVPartDoc*> made = file->OnNewPart(false);
        if (!made.ok()) {
            why = made.error().message;
            return false;
        }
        ZVPartDoc* part = *made;
        ZVStore& store = part->GetGDoc(false);
        store.set_undo(false);
        auto* level = store.create<ZVLevel>(nullptr, "Lines", 1, true, true, true);
        part->GetDatabase()->AddLevel(level);
        std::mt19937_64 random{11};
        std::uniform_real_distribution<double> coord(-1000.0, 1000.0), length(0.5, 4.0), angle(0.0, 6.283185307179586);
        for (int i = 0; i < kLines; ++i) {
            const ZVCoord a(coord(random), coord(random), 0.0);
            const double l = length(random), t = angle(random);
            level->add_entity(store.create<ZVLine>(nullptr, ZVEntityAttrib(), a,
                                                   ZVCoord(a.x() + l * std::cos(t), a.y() + l * std::sin(t), 0.0)));
        }
        if (const ZVStatus saved = file->SaveAs(path); !saved.ok()) {
            why = saved.error().message;
            return false;
        }
        return true;
    }
};

Session& S() {
    static Session* s = new Session;  // left to the process's end, as Qt wants its application
    return *s;
}

struct Mean {
    double total = 0;
    long count = 0;
    void Add(double seconds) {
        total += seconds;
        ++count;
    }
    double Value() const { return count ? total / count : 0; }
};
Mean g_open, g_dump, g_wheel, g_redraw;

bool WaitForPaint(const ZVModelView& v, int before) {
    QElapsedTimer t;
    t.start();
    while (v.PaintsDrawn() <= before && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 1);
    return v.PaintsDrawn() > before;
}

ZVModelView* FirstView(ZVModelFrame& frame) {
    unsigned layout = 0;
    int width = 0;
    ZVModelView* v[4];
    frame.GetVPLayout(layout, v, width);
    return v[0];
}

void BM_OpenToFirstFittedFrame(benchmark::State& state) {
    Session& s = S();
    if (!s.ok) return state.SkipWithError(s.why.c_str());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto opened = ZVDesignFileDoc::OnOpenDocument(s.path, false);
        if (!opened.ok()) return state.SkipWithError(opened.error().message.c_str());
        std::unique_ptr<ZVDesignFileDoc> file = std::move(opened).value();
        ZVPartDoc* part = file->OpenDefaultPart();
        if (!part && !file->GetPartsList().empty()) {
            auto first = file->OnOpenPart(file->GetPartsList().front());
            if (first.ok()) part = *first;
        }
        if (!part) return state.SkipWithError("the part did not open");
        ZVModelFrame* frame = ZVModelFrame::OpenPart(*s.area, *part, nullptr);
        ZVModelView* v = frame ? FirstView(*frame) : nullptr;
        if (!v || !WaitForPaint(*v, 0)) return state.SkipWithError("no frame was painted");
        const double seconds = t.nsecsElapsed() * 1e-9;
        state.SetIterationTime(seconds);
        g_open.Add(seconds);
        state.PauseTiming();
        const HPoint field = [&] {
            HPoint target, position, f, up;
            v->ModelCore()->GetCamera(&target, &position, &f, &up);
            return f;
        }();
        state.counters["fieldWidth"] = field.x;  // about 2200: fitted round the part
        delete frame;
        file.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstFittedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ZvdtoolDump(benchmark::State& state) {
    Session& s = S();
    if (!s.ok) return state.SkipWithError(s.why.c_str());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess dump;
        dump.setStandardOutputFile(QProcess::nullDevice());
        dump.start(QStringLiteral(ZV_BENCH_ZVDTOOL), {QStringLiteral("dump"), QString::fromStdString(s.path),
                                                      QStringLiteral("Part1")});
        if (!dump.waitForFinished(600000) || dump.exitCode() != 0)
            return state.SkipWithError("zvdtool dump failed");
        const double seconds = t.nsecsElapsed() * 1e-9;
        state.SetIterationTime(seconds);
        g_dump.Add(seconds);
    }
}
BENCHMARK(BM_ZvdtoolDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The part open in its window for the wheel and the repaint.
struct OpenPart {
    std::unique_ptr<ZVDesignFileDoc> file;
    ZVModelFrame* frame = nullptr;
    ZVModelView* view = nullptr;
    OpenPart() {
        Session& s = S();
        auto opened = ZVDesignFileDoc::OnOpenDocument(s.path, false);
        if (!opened.ok()) return;
        file = std::move(opened).value();
        ZVPartDoc* part = file->OpenDefaultPart();
        if (!part && !file->GetPartsList().empty()) {
            auto first = file->OnOpenPart(file->GetPartsList().front());
            if (first.ok()) part = *first;
        }
        if (!part) return;
        frame = ZVModelFrame::OpenPart(*s.area, *part, nullptr);
        view = frame ? FirstView(*frame) : nullptr;
        if (view && !WaitForPaint(*view, 0)) view = nullptr;
    }
};
OpenPart& Open() {
    static OpenPart* open = new OpenPart;
    return *open;
}

void Repaint(ZVModelView& v) {
    for (QWidget* surface : v.findChildren<QWidget*>()) surface->update();
    v.update();
}

void BM_WheelStep(benchmark::State& state) {
    if (!S().ok) return state.SkipWithError(S().why.c_str());
    ZVModelView* v = Open().view;
    if (!v) return state.SkipWithError("the part did not open in its window");
    const QPoint at(v->width() / 3, v->height() / 3);
    int notch = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int before = v->PaintsDrawn();
        // In and out by turns: the view stays about as full.
        QWheelEvent wheel(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, notch++ % 2 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &wheel);
        Repaint(*v);
        if (!WaitForPaint(*v, before)) return state.SkipWithError("no frame was painted");
        const double seconds = t.nsecsElapsed() * 1e-9;
        state.SetIterationTime(seconds);
        g_wheel.Add(seconds);
    }
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_BareRepaint(benchmark::State& state) {
    if (!S().ok) return state.SkipWithError(S().why.c_str());
    ZVModelView* v = Open().view;
    if (!v) return state.SkipWithError("the part did not open in its window");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const int before = v->PaintsDrawn();
        Repaint(*v);
        if (!WaitForPaint(*v, before)) return state.SkipWithError("no frame was painted");
        const double seconds = t.nsecsElapsed() * 1e-9;
        state.SetIterationTime(seconds);
        g_redraw.Add(seconds);
    }
    if (g_open.count && g_dump.count)
        std::printf("open to the first fitted frame %.1f ms, zvdtool dump %.1f ms: %.2f times (target 1.5)\n",
                    g_open.Value() * 1e3, g_dump.Value() * 1e3, g_open.Value() / g_dump.Value());
    if (g_wheel.count && g_redraw.count)
        std::printf("wheel step %.2f ms, bare repaint %.2f ms: %.2f times (target 1.2)\n", g_wheel.Value() * 1e3,
                    g_redraw.Value() * 1e3, g_wheel.Value() / g_redraw.Value());
}
BENCHMARK(BM_BareRepaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace

// Start-up of the main window to its first paint: the frame with its bars, toolbars, menus and a
// keymap of 300 entries (its own shortcut table), against a bare QMainWindow built in the same run
// with the same actions, menus, toolbars and 300 shortcuts of Qt's. Both run on Qt's offscreen
// platform; the ratio is what counts.
#include "app/frame/ZVWinKeys.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"
#include "ui/ZVMainFrame.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kKeymapEntries = 300;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "zv_ui_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Left to the process's end on purpose: a QApplication destroyed among the static objects at exit
    // outlives parts of Qt it still touches.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Waits for the window's first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void ShowUntilPainted(QMainWindow& window) {
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.show();
    while (!watch.painted) QApplication::processEvents();
    window.removeEventFilter(&watch);
}

// A keymap of 300 entries: Ctrl/Alt/Shift combinations of letters, digits and function keys, each
// bound to a command of its own.
const Qt::KeyboardModifiers kModifiers[] = {
    Qt::ControlModifier, Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier,
    Qt::AltModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier};
int KeymapKey(int i) {
    return i % 60 < 26   ? Qt::Key_A + i % 60
           : i % 60 < 36 ? Qt::Key_0 + i % 60 - 26
                         : Qt::Key_F1 + i % 60 - 36;
}

// The frame's own way: its keyboard map, from which it builds its accelerators (it matches keys
// itself, so that the keyboard blocking applies) and the keys its menus show.
void AddKeymap(ZVMainFrame& frame) {
    auto& entries = frame.Shortcuts().Entries();
    entries.clear();
    for (int i = 0; i < kKeymapEntries; ++i) {
        const unsigned char flags =
            ZVWinKeys::FlagsFromQtModifiers(int(kModifiers[i / 60])) | ZVWinKeys::kVirtKey;
        entries.push_back(
            {flags, std::uint16_t(ZVWinKeys::FromQtKey(KeymapKey(i))), std::uint16_t(41000 + i)});
    }
    frame.BuildAccelerators();
}

// Qt's way: an action with its shortcut per entry.
void AddKeymap(QMainWindow& window) {
    for (int i = 0; i < kKeymapEntries; ++i) {
        const int key = KeymapKey(i);
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(QKeyCombination(kModifiers[i / 60], Qt::Key(key))));
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
    }
}

struct Host {
    Host() {
        Application();
        host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
        host.texts = std::make_unique<ZVLanguageCatalog>();
        if (!host.texts->Load(ZV_BENCH_CATALOG)) std::abort();
    }
    ZVScratchFolder dir;
    ZVTestHost host;
};

// The main window to its first paint; it goes again afterwards, outside the time.
std::unique_ptr<ZVMainFrame> FrameToFirstPaint() {
    auto frame = std::make_unique<ZVMainFrame>();
    if (!frame->Create()) return nullptr;
    AddKeymap(*frame);
    frame->resize(1000, 700);
    ShowUntilPainted(*frame);
    return frame;
}

// The same menus, toolbars (with the same command pictures) and shortcuts on a plain QMainWindow,
// without the frame's status panes and docked bars.
std::unique_ptr<QMainWindow> BareToFirstPaint(const ZVLanguageCatalog& texts) {
    auto window = std::make_unique<QMainWindow>();
    auto* pictures = new ZVToolBarManager(*window);  // the window owns it
    const std::function<void(QMenu&, const std::vector<ZVCatalogMenuItem>&)> fill =
        [&](QMenu& menu, const std::vector<ZVCatalogMenuItem>& items) {
            for (const ZVCatalogMenuItem& item : items) {
                if (item.kind == ZVCatalogMenuItem::Kind::Separator) menu.addSeparator();
                if (item.kind == ZVCatalogMenuItem::Kind::Popup)
                    fill(*menu.addMenu(QString::fromStdString(item.text)), item.children);
                if (item.kind == ZVCatalogMenuItem::Kind::Command)
                    menu.addAction(QString::fromStdString(item.text));
            }
        };
    for (const ZVCatalogMenuItem& popup : *texts.Menu(125))
        fill(*window->menuBar()->addMenu(QString::fromStdString(popup.text)), popup.children);
    for (const ZVCatalogMenuItem& popup : *texts.Menu(904)) {
        QToolBar* bar = window->addToolBar(QString::fromStdString(popup.text));
        for (const ZVCatalogMenuItem& item : popup.children) {
            if (item.kind == ZVCatalogMenuItem::Kind::Separator) bar->addSeparator();
            if (item.kind == ZVCatalogMenuItem::Kind::Command)
                bar->addAction(pictures->ButtonIcon(item.id), "");
        }
    }
    AddKeymap(*window);
    window->resize(1000, 700);
    ShowUntilPainted(*window);
    return window;
}

template <class Window>
void Discard(benchmark::State& state, Window& window) {
    state.PauseTiming();
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
}

void BM_MainFrameToFirstPaint(benchmark::State& state) {
    Host host;
    for (auto _ : state) {
        auto frame = FrameToFirstPaint();
        if (!frame) state.SkipWithError("the frame was not created");
        Discard(state, frame);
    }
}
BENCHMARK(BM_MainFrameToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareMainWindowToFirstPaint(benchmark::State& state) {
    Host host;
    for (auto _ : state) {
        auto window = BareToFirstPaint(*host.host.texts);
        Discard(state, window);
    }
}
BENCHMARK(BM_BareMainWindowToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both in turn, each round one of each, so that a busy machine slows both sides alike: the mean of
// each side and their ratio are counters (the iteration time is the pair's).
void BM_FirstPaintFrameAgainstBare(benchmark::State& state) {
    Host host;
    using Clock = std::chrono::steady_clock;
    double frameMs = 0, bareMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto frame = FrameToFirstPaint();
        const auto t1 = Clock::now();
        if (!frame) state.SkipWithError("the frame was not created");
        Discard(state, frame);
        const auto t2 = Clock::now();
        auto window = BareToFirstPaint(*host.host.texts);
        const auto t3 = Clock::now();
        Discard(state, window);
        frameMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        bareMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["frame_ms"] = frameMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = bareMs > 0 ? frameMs / bareMs : 0;
}
BENCHMARK(BM_FirstPaintFrameAgainstBare)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

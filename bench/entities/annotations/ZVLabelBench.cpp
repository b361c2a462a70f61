// Labels against Qt's text layout: makes 10,000 labels of three 30-character lines with two leaders
// each, laid out (text box, shelf, leaders) and drawn into the segment tree in the Box font; beside
// it in one run, Qt lays out the same texts with QTextLayout, builds their outlines with
// QPainterPath::addText in DejaVu Sans and adds the same leader and shelf lines. Reports both times
// per label and ours over Qt's; both sides are checked to hold every label.
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Workload per run: 10,000 labels of three lines. The closing check derives its minimum counts
// from kLabels, so changing the number here needs no edit there.
constexpr int kLabels = 10000;
constexpr int kLines = 3;
constexpr int kChars = 30;

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    texts.reserve(kLabels);
    const char* words[] = {"BORE THRU ALL ", "CHAMFER 45 DEG", "BREAK EDGES   ", "SPOTFACE DIA  "};
    char line[64];
    for (int i = 0; i < kLabels; ++i) {
        std::string text;
        for (int l = 0; l < kLines; ++l) {
            // The serial i * kLines + l differs for every line, so no two lines share a text and a
            // cache keyed by text cannot shortcut either side. For i = 2, l = 1 the word is
            // words[3] and the number 00000007.
            std::snprintf(line, sizeof line, "%s%08d %s", words[(i + l) % 4], i * kLines + l, "MM ALL");
            if (l) text += '\n';
            text.append(line, kChars);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

QGuiApplication& App() {
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "zv_entities_label_bench";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen while the application is constructed, so the default must be
    // set before that. A value already in the environment wins, which allows a run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_LabelsAgainstQtLayout(benchmark::State& state) {
    // Qt's font classes need a live QGuiApplication, so this comes before the QFont below.
    App();
    const std::vector<std::string> texts = Texts();
    ZVFontManager::InitFont(ZV_SUPPORT_DIR);
    QFont font("DejaVu Sans");
    font.setPixelSize(25);
    double oursSeconds = 0, qtSeconds = 0;
    for (auto _ : state) {
        // Starts each pass from an empty display database, so that polylines of an earlier pass
        // cannot count towards drawn. The reference is fetched again after the reset.
        ZVDisplayDB::Reset();
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVPartDoc doc;
        ZVStore& store = doc.GetGDoc();
        const ZVGKey root = db.OpenSegment("/model");
        auto* holder = store.create<ZVBase>();
        holder->CreateSegment(false);
        ZVNoteAttrib a;
        a.font = "Box";
        a.height = 2.5;
        a.arrowStyle = 1;
        std::size_t leaders = 0;
        // Our time covers building the leaders, creating the label in the store and drawing it;
        // the document, holder and attributes are set up beforehand.
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLabels; ++i) {
            g_array<ZVLeader> two;
            for (const ZVCoord tip : {ZVCoord(-20, -10, 0), ZVCoord(-25, 5, 0)}) {
                // Each leader starts as a one-unit piece along x from its tip, for example (-20,
                // -10) to (-19, -10).
                ZVLeader leader(g_array<ZVCoord>{tip, tip + ZVCoord(1, 0, 0)}, ZVArrowhead());
                leader.AlignArrow();
                two.push_back(leader);
            }
            ZVMatrix at;
            // Places the labels on a grid of 100 columns, 100 apart in x and 20 in y: label 250 is
            // in column 50, row 2, at (5000, 40).
            at.Translate(ZVCoord(100.0 * (i % 100), 20.0 * (i / 100), 0));
            auto* label = store.create<ZVLabel>(holder, a, at, zv_string(texts[i].c_str()), nullptr,
                                                ZVWitness(), two, std::vector<ZVLocation*>(), nullptr);
            (void)label->AddToHDB(false);
            leaders += label->GetNumLeaders();
        }
        const auto t1 = std::chrono::steady_clock::now();
        // Closing the segment and counting its polylines come after t1, so the check adds nothing
        // to our time.
        db.CloseSegment();
        const std::size_t drawn = db.ShowContents(root, "polyline", true).size();

        int elements = 0, laidOut = 0;
        const auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLabels; ++i) {
            // Qt breaks lines at the line separator, not at a line feed.
            QString qtext = QString::fromUtf8(texts[i].data(), static_cast<qsizetype>(texts[i].size()));
            // Conversion to QString and this replacement are inside Qt's time.
            qtext.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QTextLayout layout(qtext, font);
            layout.beginLayout();
            int lines = 0;
            // createLine returns an invalid line once the text is used up, which ends the loop.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width is far beyond any line here, so nothing wraps and only the separators
                // break lines.
                line.setLineWidth(1e6);
                line.setPosition(QPointF(0, lines * 30.0));
                ++lines;
            }
            layout.endLayout();
            QPainterPath path;
            const QString text = layout.text();
            for (int l = 0; l < layout.lineCount(); ++l) {
                const QTextLine line = layout.lineAt(l);
                // addText takes the baseline, while the line's position is its top, hence the
                // added ascent.
                path.addText(line.position() + QPointF(0, line.ascent()), font,
                             text.mid(line.textStart(), line.textLength()));
            }
            // The shelf and two leaders.
            path.moveTo(-10, -12);
            path.lineTo(-20, -12);
            // Moving back to the shelf's end starts a new subpath, so each leader is its own line
            // from that point.
            path.moveTo(-20, -12);
            path.lineTo(-60, -30);
            path.moveTo(-20, -12);
            path.lineTo(-70, 10);
            elements += path.elementCount();
            laidOut += lines == kLines;
        }
        const auto t3 = std::chrono::steady_clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        qtSeconds += std::chrono::duration<double>(t3 - t2).count();
        // Ours: a shelf and two leader lines a label at least.
        if (leaders != std::size_t(2) * kLabels || drawn < std::size_t(3) * kLabels || laidOut != kLabels ||
            elements <= 0) {
            // The library requires leaving the loop after SkipWithError.
            state.SkipWithError("a side did not produce every label");
            break;
        }
        benchmark::DoNotOptimize(elements);
    }
    const double labels = double(kLabels) * static_cast<double>(state.iterations());
    // Seconds over labels, scaled to microseconds: 0.5 s for 10,000 labels gives 50.
    state.counters["ours_us_per_label"] = oursSeconds / labels * 1e6;
    state.counters["qt_us_per_label"] = qtSeconds / labels * 1e6;
    state.counters["ours_over_qt"] = oursSeconds / qtSeconds;
    ZVFontManager::Terminate();
    ZVDisplayDB::Reset();
}
// The library's own time for this case spans both sides and the setup, so the counters are the
// figures to compare.
BENCHMARK(BM_LabelsAgainstQtLayout)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Stroked text against Qt's outline path: lays out and inserts 100,000 ten-character texts in the
// Box font (through the glyph cache into the segment tree), and builds QPainterPath::addText
// outlines of the same strings in DejaVu Sans, in one run. Reports both times per character and
// their ratio (Qt's time over ours); both sides' results are checked to hold every text.
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "platform/graphics/ZVGOpenSegment.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTexts = 100000;
// Each text is exactly ten bytes: a five-character word and five digits. Index 7 takes words[7 %
// 5] and gives "Note 00007". The largest index, 99999, still fills just five digits; a larger
// kTexts would have its sixth digit cut off by the length given to emplace_back.
constexpr int kChars = 10;

std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    texts.reserve(kTexts);
    const char* words[] = {"Bore ", "Shaft", "Note ", "Hole ", "Datum"};
    char buffer[32];
    for (int i = 0; i < kTexts; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%05d", words[i % 5], i);
        texts.emplace_back(buffer, kChars);
    }
    return texts;
}

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "zv_display_bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform while the application object is constructed, so the variable has to be
    // set before the static below. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_StrokedTextAgainstQtPaths(benchmark::State& state) {
    App();
    const std::vector<std::string> texts = Texts();
    ZVFontManager::InitFont(ZV_SUPPORT_DIR);
    QFont font("DejaVu Sans");
    font.setPixelSize(100);
    double oursSeconds = 0, qtSeconds = 0, strokesPerText = 0, itemsPerText = 0;
    for (auto _ : state) {
        ZVDisplayDB::Reset();
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        size_t inserted = 0;
        // The clock starts after the database reset, so clearing the previous pass is not charged
        // to the stroked side.
        auto t0 = std::chrono::steady_clock::now();
        {
            // The inner block closes the segment and ends the font manager before t1 is taken, so
            // their closing work counts as part of the insertion.
            ZVGOpenSegment notes(db, "/notes");
            ZVFontManager fm;
            fm.SetAttrib("Box", 2.5, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 2, 0.5);
            // The texts stand on a grid 100 across and 1,000 high: index 12345 goes to (45, 123).
            // The returned values are summed and must come to kTexts in the check below.
            for (int i = 0; i < kTexts; ++i)
                inserted += fm.DrawTextA(texts[i].c_str(), HPoint(i % 100, i / 100, 0));
        }
        auto t1 = std::chrono::steady_clock::now();
        const size_t segments = db.Children(db.FindSegment("/notes")).size();
        // Strokes as drawn: a glyph's strokes may share one polyline in pieces.
        size_t strokes = 0, items = 0;
        for (const ZVGContent& c : db.ShowContents(db.FindSegment("/notes"), "polyline", true)) {
            const ZVGGeometry* g = db.Geometry(c.key);
            // A broken polyline counts once for each entry of its faces list, an unbroken one as a
            // single stroke. Counting polylines alone would understate what is drawn.
            strokes += g->Broken() ? g->faces.size() : 1;
            ++items;
        }
        strokesPerText = double(strokes) / kTexts;
        itemsPerText = double(items) / kTexts;

        int elements = 0, filled = 0;
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTexts; ++i) {
            QPainterPath path;
            // The strings are plain ASCII, so kChars is both their byte length and their character
            // count.
            path.addText(0, 0, font, QString::fromUtf8(texts[i].data(), kChars));
            elements += path.elementCount();
            filled += !path.isEmpty();
        }
        auto t3 = std::chrono::steady_clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        qtSeconds += std::chrono::duration<double>(t3 - t2).count();
        // The stroke test is on the total: 1,000,000 strokes, an average of ten for a text. It
        // does not show that each character has one.
        if (inserted != size_t(kTexts) || segments != size_t(kTexts) || strokes < size_t(kTexts) * kChars ||
            filled != kTexts || elements <= 0) {
            state.SkipWithError("a side did not produce every text");
            break;
        }
        benchmark::DoNotOptimize(elements);
    }
    // One pass handles 1,000,000 characters, so one second spent on a side reads as 1,000 ns per
    // character.
    const double chars = double(kTexts) * kChars * state.iterations();
    state.counters["ours_ns_per_char"] = oursSeconds / chars * 1e9;
    state.counters["qt_ns_per_char"] = qtSeconds / chars * 1e9;
    state.counters["qt_over_ours"] = qtSeconds / oursSeconds;
    state.counters["strokes_per_text"] = strokesPerText;
    state.counters["polylines_per_text"] = itemsPerText;
    ZVFontManager::Terminate();
    ZVDisplayDB::Reset();
}
// The benchmark's own time also takes in the reset and the counting between the two sides; only
// the counters separate the sides.
BENCHMARK(BM_StrokedTextAgainstQtPaths)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

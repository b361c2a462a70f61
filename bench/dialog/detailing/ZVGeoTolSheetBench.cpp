// One change in the feature control frame sheet: the tolerance of frame 1 typed anew into its field,
// which rebuilds the frames into the symbol (RebuildFrames), refreshes the sheet's controls and
// draws its previews again (the symbol redisplayed, the previews fitted, the one in front repainted
// offscreen and its picture taken), beside QPainter drawing the same lines and the texts' outlines
// into an image of the preview's size. The sheet shows one preview (on its options page); the
// painter draws one image.
// Checked: the symbol's frame holds the typed tolerance, and both pictures hold ink.
// Counters: sheet_us, painter_us, change_ratio (sheet over painter).
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/symbols/ZVGeoTolSheet.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/annotations/ZVGeoTol.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The program's one application: the other benchmark of this program may have made it already.
void App() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "zv_dialog_detailing_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// What the symbol draws, as polylines and texts in the symbol's coordinates: its segment walked
// as a picture walks it, through its includes (the tolerance zone's symbol), with each item's
// modelling applied (a row's strings are placed by their segments) and arcs sampled as the
// painter strokes them.
struct Drawing {
    std::vector<std::vector<ZVGPoint>> lines;
    std::vector<std::pair<ZVGPoint, std::string>> texts;
    ZVGBox box;
};

class CollectSink final : public ZVGDrawSink {
public:
    explicit CollectSink(Drawing& d) : d_(d) {}
    void Draw(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGPoint>* points,
              ZVGDrawPart) override {
        if (g.kind == zvg::GeomKind::Text) {
            if (!g.points.empty()) d_.texts.emplace_back(r.modelling.Apply(g.points[0]), g.text);
            return;
        }
        if (points) {
            std::vector<ZVGPoint> line;
            for (const ZVGPoint& p : *points) line.push_back(r.modelling.Apply(p));
            d_.lines.push_back(std::move(line));
            return;
        }
        for (std::vector<ZVGPoint>& piece : g.Outline(24)) {
            for (ZVGPoint& p : piece) p = r.modelling.Apply(p);
            d_.lines.push_back(std::move(piece));
        }
    }

private:
    Drawing& d_;
};

Drawing Collect(const ZVGraphicsDB& db, long segment) {
    Drawing d;
    CollectSink sink(d);
    db.Walk(segment, nullptr, sink);
    for (const auto& line : d.lines)
        for (const ZVGPoint& p : line) d.box.Add(p.x, p.y, p.z);
    for (const auto& [p, text] : d.texts) d.box.Add(p.x, p.y, p.z);
    return d;
}

QImage Paint(const Drawing& d, QSize size, double height) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = std::max(1e-9, double(d.box.max[0] - d.box.min[0]));
    const double h = std::max(1e-9, double(d.box.max[1] - d.box.min[1]));
    const double scale = 0.9 * std::min(size.width() / w, size.height() / h);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.scale(scale, -scale);
    painter.translate(-(d.box.min[0] + d.box.max[0]) / 2, -(d.box.min[1] + d.box.max[1]) / 2);
    painter.setPen(QPen(Qt::green, 0));
    for (const auto& line : d.lines) {
        QPainterPath path;
        path.moveTo(line[0].x, line[0].y);
        for (std::size_t k = 1; k < line.size(); ++k) path.lineTo(line[k].x, line[k].y);
        painter.drawPath(path);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    const double glyph = height / 10;
    for (const auto& [p, text] : d.texts) {
        QPainterPath outline;
        outline.addText(0, 0, font, QString::fromStdString(text));
        painter.save();
        painter.translate(p.x, p.y);
        painter.scale(glyph, -glyph);
        painter.drawPath(outline);
        painter.restore();
    }
    return image;
}

bool Inked(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != background) return true;
    return false;
}

void BM_GeoTolSheetChangeBesidePainter(benchmark::State& state) {
    App();
    // Scratch settings, in which the preview draws as the software renderer does (offscreen there is
    // no OpenGL).
    ZVScratchFolder dir;
    ZVTestHost host;
    host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
    ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 1);
    ZVGraphicsStartup::InitHoops();
    ZVFontManager::InitFont(ZV_SUPPORT_DIR);
    ZVTextAttrib a;
    a.height = 1.0;
    auto* templ = ZVStore::scratch().create<ZVGeoTol>(nullptr, a, 0.0, 0.0, ZVMatrix(), nullptr);
    {
        ZVGeoTolSheet sheet(*templ, false);
        sheet.show();
        ZVGeoTolSheetModel& model = sheet.Model();
        model.SetState(0, 1);
        model.SetSymbol(0, 9);
        model.SetDatum(0, 0, "A", 0);
        ZVHoopsWnd* preview = sheet.Preview();
        // The options page, where the preview is, in front.
        if (auto* tabs = sheet.findChild<QTabWidget*>()) tabs->setCurrentIndex(3);
        QCoreApplication::processEvents();
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        // Typed as a user types it: the field's edit reaches the sheet, which sets the model,
        // refreshes its controls and its previews (the frame pages' too) and fits them.
        QLineEdit* field = sheet.ToleranceField(0);
        const auto change = [&](int k) {
            const QString text = k % 2 ? QStringLiteral("0.25") : QStringLiteral("0.1");
            field->setText(text);
            emit field->textEdited(text);
            preview->repaint();
            return preview->GrabPicture();
        };
        const QImage first = change(0).convertToFormat(QImage::Format_RGB32);
        const Drawing drawing = Collect(db, templ->GetSegmentKey(false));
        if (first.isNull() || !Inked(first)) state.SkipWithError("the preview drew nothing");
        if (drawing.lines.empty()) state.SkipWithError("the symbol's segment holds no lines");
        // The painter's first picture, like the sheet's first change, is made before the timing:
        // it sets up the painter's fonts and caches.
        if (!Inked(Paint(drawing, preview->size(), a.height)))
            state.SkipWithError("the painter drew nothing");
        constexpr int kChanges = 50;
        double ours = 0, painter = 0;
        int n = 0;
        for (auto _ : state) {
            auto t0 = Clock::now();
            for (int k = 0; k < kChanges; ++k) benchmark::DoNotOptimize(change(k + 1));
            ours += Seconds(t0);
            t0 = Clock::now();
            for (int k = 0; k < kChanges; ++k) benchmark::DoNotOptimize(Paint(drawing, preview->size(), a.height));
            painter += Seconds(t0);
            n += kChanges;
        }
        FeatureControlFrame f;
        if (templ->GetFrame(f, 0) != 0 || f.GetTolerance().empty())
            state.SkipWithError("the frame lost its tolerance");
        state.counters["sheet_us"] = ours / n * 1e6;
        state.counters["painter_us"] = painter / n * 1e6;
        state.counters["change_ratio"] = ours / painter;
        sheet.reject();
    }
    g_forget(templ);
}
BENCHMARK(BM_GeoTolSheetChangeBesidePainter)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

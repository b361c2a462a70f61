// Printing a sheet of 1,000,000 lines to PDF through the print path (fitted scale, colours by pen,
// widths by pen, dashes by pen, the stamp on), against the picture writer's PDF of the same scene
// and camera on the same page size, in one run. Reports both times, their ratio (print over
// picture) and both file sizes; both files are checked to hold one page. Four rounds, the sides
// taking turns at going first; the times are their means.
#include "display/ZVDisplayDB.h"
#include "display/ZVPrintDriver.h"
#include "display/ZVPrintMapping.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"

#include <QGuiApplication>
#include <QPageSize>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kSegments = 1000;
constexpr int kLinesPerSegment = 1000;

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "zv_display_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool OnePage(const std::string& pdf) {
    return pdf.rfind("%PDF", 0) == 0 && pdf.find("/Count 1") != std::string::npos;
}

void BM_PrintPathAgainstPicturePdf(benchmark::State& state) {
    App();
    ZVDisplayDB::Reset();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVPrintDriver::Register(db);
    ZVGKey sheet;
    {
        ZVGOpenSegment open(db, "/sheet");
        sheet = open.Key();
        db.SetColor("window = white, lines = black");
    }
    for (int s = 0; s < kSegments; ++s) {
        ZVGOpenSegment open(db, "/sheet/s" + std::to_string(s));
        db.SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(1 + s % 8));
        db.SetUserIndex(ZVUserIndex::kWidth, ZVGUserValue::Int(1 + 2 * (s % 3)));
        db.SetUserIndex(ZVUserIndex::kStyle, ZVGUserValue::Int(s % 5));
        const double y0 = s * 0.1;
        for (int i = 0; i < kLinesPerSegment; ++i) {
            const double x = i * 0.1;
            db.InsertLine(x, y0, 0, x + 0.08, y0 + 0.05, 0);
        }
    }
    ZVGCamera camera;
    camera.target = {50, 50, 0};
    camera.position = {50, 50, 10};
    camera.fieldWidth = 100 * 1.414f;
    camera.fieldHeight = 100;

    ZVPrintConfig config;
    config.ColorOption = 2;
    config.WidthOption = 1;
    config.DashOption = 1;
    config.StampEnabled = true;
    config.StampFormats = {"%d.%m.%Y %H:%M", "", "%2", "", "", "page 1"};
    for (int p = 0; p < ZVPrintConfig::kPens; ++p)
        config.PenWidths[p] = 0.1 + 0.05 * p, config.PenDashes[p] = 1 + p;
    std::tm now{};
    const ZVPrintDriver::StampLines stamp =
        ZVPrintMapping::StampLines(config.StampFormats, now, {"/bench/sheet.zvd", "sheet.zvd", "Sheet", ""});

    const std::string folder = std::filesystem::temp_directory_path() / "zv_print_bench";
    std::filesystem::create_directories(folder);
    const std::string printed = folder + "/printed.pdf", picture = folder + "/picture.pdf";
    // A4 across at 96 pixels an inch on both sides.
    const QPageSize a4(QPageSize::A4);
    const int width = 1123, height = 794;
    double printSeconds = 0, pictureSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        // The sides take turns at going first, so that neither always meets the colder caches.
        auto print = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const ZVStatus ok = ZVPrintDriver::PrintPdf(printed, a4, config, db, sheet, camera, &stamp, 96);
            printSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            return ok.ok();
        };
        auto write = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok =
                ZVGPictureWriter::WritePdf(db, sheet, camera, width, height, QString::fromStdString(picture));
            pictureSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            return ok;
        };
        bool ok = false, written = false;
        if (round++ % 2 == 0)
            ok = print(), written = write();
        else
            written = write(), ok = print();
        if (!ok || !written || !OnePage(Read(printed)) || !OnePage(Read(picture))) {
            state.SkipWithError("a side did not write its one page");
            break;
        }
    }
    state.counters["print_s"] = printSeconds / std::max<double>(1, state.iterations());
    state.counters["picture_s"] = pictureSeconds / std::max<double>(1, state.iterations());
    state.counters["print_over_picture"] = printSeconds / pictureSeconds;
    state.counters["print_bytes"] = static_cast<double>(std::filesystem::file_size(printed));
    state.counters["picture_bytes"] = static_cast<double>(std::filesystem::file_size(picture));
    std::filesystem::remove_all(folder);
    ZVDisplayDB::Reset();
}
BENCHMARK(BM_PrintPathAgainstPicturePdf)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

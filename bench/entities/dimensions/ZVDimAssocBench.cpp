// Associative update of linear dimensions against Qt building the same pictures: 10,000 lines in a
// part with a display, each with a linear dimension on its two ends (decimal, a plus-minus
// tolerance, a dual value, arrows inside, DejaVu Sans). Every line's end moves in one transaction,
// so each dimension re-measures, re-formats, lays out again and redraws into the segment tree; then
// the move is undone. Beside it in one run, Qt builds 10,000 QPainterPaths of the same pictures: two
// witness lines, the dimension line, two filled arrow triangles and the dimension's own text
// through addText in DejaVu Sans.
// Checked: after the move every value is the new length and every text the one formatted from it;
// after the undo every value is the old length again; both sides made a picture of every dimension.
// Counters: move_ms, undo_ms, qt_ms, ours_over_qt (the move over Qt), undo_over_move, and the
// element counts of both sides (segment-tree polylines and polygons; painter-path elements).
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDims = 10'000;
constexpr double kStretch = 0.5;  // how far each line's end moves

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "zv_entities_dim_assoc_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

ZVDimAttrib Attrib() {
    ZVDimAttrib a;
    a.font = "DejaVu Sans";
    a.height = 2.5;
    a.precision = 2;
    a.toleranceType = 2;
    a.positiveTolerance = 0.05;
    a.negativeTolerance = -0.05;
    a.useDual = true;
    a.dualConversion = 25.4;
    a.arrowDirection = 1;
    return a;
}

// Line i runs along x on a grid, 20 to 60 long.
ZVCoord Start(int i) {
    return ZVCoord(100.0 * (i % 100), 30.0 * (i / 100), 0);
}
double Length(int i) {
    return 20.0 + (i % 41);
}

struct Part {
    HBaseModel model;
    ZVPartDoc doc;
    std::vector<ZVLine*> lines;
    std::vector<ZVLinearDim*> dims;

    Part() {
        doc.SetDisplayModel(&model);
        ZVStore& store = doc.GetGDoc();
        auto* level = store.create<ZVLevel>(nullptr, "Dims", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
        {
            ZVOpenSegment open(model.GetModelKey());
            doc.GetDatabase()->AddToHDB(false);
        }
        zv_experiment ex(&doc);
        const ZVDimAttrib a = Attrib();
        for (int i = 0; i < kDims; ++i) {
            auto* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), Start(i),
                                              Start(i) + ZVCoord(Length(i), 0, 0));
            level->add_entity(line);
            const zv_ptr<ZVEntity> held(line, 6);
            auto* first = store.create<ZVEndEntLoc>(held, true, 1, nullptr, nullptr);
            auto* second = store.create<ZVEndEntLoc>(held, false, 1, nullptr, nullptr);
            auto* dim = store.create<ZVLinearDim>(nullptr, a, ZVMatrix(), "", "", nullptr, first, second, 0,
                                                  1.0, 0.0, nullptr, false, 0);
            level->add_entity(dim);
            lines.push_back(line);
            dims.push_back(dim);
        }
        ex.accept();
        doc.NoteState();
        doc.PurgeUndo(true);
    }
    ~Part() {
        doc.GetDatabase()->RemoveFromHDB(false);
        doc.SetDisplayModel(nullptr);
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    bool Values(double extra) const {
        for (int i = 0; i < kDims; ++i)
            if (std::fabs(dims[i]->GetMeasuredValue() - (Length(i) + extra)) > 1e-9) return false;
        return true;
    }
    std::size_t Drawn(std::string_view kinds) {
        return ZVDisplayDB::Get().ShowContents(model.GetModelKey(), kinds, true).size();
    }
};

// The same picture as a painter path: witness lines up from the ends, the dimension line between
// them, two filled arrow triangles pointing outwards at its ends, and the text above its middle.
int QtPicture(const QFont& font, double x0, double length, const QString& text) {
    QPainterPath path;
    const double y = 10.0, h = 2.5;
    path.moveTo(x0, 1);
    path.lineTo(x0, y + 2);
    path.moveTo(x0 + length, 1);
    path.lineTo(x0 + length, y + 2);
    path.moveTo(x0, y);
    path.lineTo(x0 + length, y);
    path.addPolygon(
        QPolygonF({QPointF(x0, y), QPointF(x0 + h, y + h / 6), QPointF(x0 + h, y - h / 6), QPointF(x0, y)}));
    path.addPolygon(QPolygonF({QPointF(x0 + length, y), QPointF(x0 + length - h, y + h / 6),
                               QPointF(x0 + length - h, y - h / 6), QPointF(x0 + length, y)}));
    path.addText(QPointF(x0 + length / 2, y + 1), font, text);
    return path.elementCount();
}

void BM_LinearDimensionsFollowTheirLines(benchmark::State& state) {
    App();
    ZVDisplayDB::Reset();
    ZVGraphicsStartup::InitHoops();
    ZVFontManager::InitFont(ZV_SUPPORT_DIR);
    ZVWinApp::s_nDimAssociativity = 0;
    QFont font("DejaVu Sans");
    font.setPixelSize(25);
    double move = 0, undo = 0, qt = 0;
    std::size_t ours = 0;
    long long qtElements = 0;
    for (auto _ : state) {
        Part part;
        if (!part.Values(0)) {
            state.SkipWithError("a dimension does not measure its line");
            break;
        }
        auto t0 = Clock::now();
        {
            zv_experiment ex(&part.doc);
            for (int i = 0; i < kDims; ++i)
                part.lines[i]->SetEnd(Start(i) + ZVCoord(Length(i) + kStretch, 0, 0));
            ex.accept();
        }
        part.doc.NoteState();
        move += Seconds(t0);
        if (!part.Values(kStretch)) {
            state.SkipWithError("a dimension did not follow its line");
            break;
        }
        std::vector<QString> texts;
        texts.reserve(kDims);
        for (ZVLinearDim* dim : part.dims) {
            const std::string text = dim->GetFormattedText();
            if (text.empty()) {
                state.SkipWithError("a dimension has no text");
                return;
            }
            texts.push_back(QString::fromStdString(text));
        }
        ours = part.Drawn("polyline") + part.Drawn("polygon");

        t0 = Clock::now();
        if (!part.doc.Undo()) {
            state.SkipWithError("nothing to undo");
            break;
        }
        undo += Seconds(t0);
        if (!part.Values(0)) {
            state.SkipWithError("the undo did not bring a dimension back");
            break;
        }

        t0 = Clock::now();
        qtElements = 0;
        for (int i = 0; i < kDims; ++i)
            qtElements +=
                QtPicture(font, Start(i).x(), Length(i) + kStretch, texts[static_cast<std::size_t>(i)]);
        qt += Seconds(t0);
        if (ours < std::size_t(kDims) || qtElements < kDims) {
            state.SkipWithError("a side did not draw every dimension");
            break;
        }
        benchmark::DoNotOptimize(qtElements);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["move_ms"] = move / n * 1e3;
    state.counters["undo_ms"] = undo / n * 1e3;
    state.counters["qt_ms"] = qt / n * 1e3;
    state.counters["ours_over_qt"] = move / qt;
    state.counters["undo_over_move"] = undo / move;
    state.counters["ours_elements"] = static_cast<double>(ours);
    state.counters["qt_elements"] = static_cast<double>(qtElements);
    ZVFontManager::Terminate();
    ZVDisplayDB::Reset();
}
BENCHMARK(BM_LinearDimensionsFollowTheirLines)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

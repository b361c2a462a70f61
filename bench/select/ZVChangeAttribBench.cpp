// The apply step of the change-attributes command on 100,000 selected lines of a displayed part,
// with colour, style, width and pen set, as one undo step, beside the same four attributes set
// through the entity API in one transaction of the same part; then the undo of each. Both sides
// run in every iteration, in alternating order, and each is checked: every line holds the new
// values after the change and its old ones after the undo.
// Counters: command_ms, api_ms, ratio (command over API), command_undo_ms, api_undo_ms,
// undo_ratio (command's undo over the API's undo).
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVChangeAttrib.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct LinePart {
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<ZVPartDoc> doc;
    std::vector<ZVLine*> lines;
    zv_ptr_set<ZVEntity> selected;

    explicit LinePart(int count) {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        doc = std::make_unique<ZVPartDoc>();
        model = std::make_unique<HBaseModel>();
        doc->SetDisplayModel(model.get());
        ZVStore& store = doc->GetGDoc();
        auto* level = store.create<ZVLevel>(nullptr, "Lines", 1, true, true, true);
        doc->GetDatabase()->AddLevel(level);
        for (int i = 0; i < count; ++i) {
            const double x = i % 1000, y = i / 1000;
            auto* line =
                store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(x, y, 0), ZVCoord(x + 0.5, y, 0));
            level->add_entity(line);
            lines.push_back(line);
            selected.insert(zv_ptr<ZVEntity>(line, 2));
        }
        {
            ZVOpenSegment open(model->GetModelKey());
            doc->GetDatabase()->AddToHDB(false);
        }
        doc->PurgeUndo(true);
    }
    ~LinePart() {
        selected.clear();
        doc.reset();
        model.reset();
        ZVDisplayDB::Reset();
    }
    bool AllHold(int colour, int style, int width, int pen) const {
        for (const ZVLine* l : lines)
            if (l->GetColor() != colour || l->GetStyle() != style || l->GetWidth() != width ||
                l->GetPen() != pen)
                return false;
        return true;
    }
};

void BM_ChangeAttributesApplyAndUndo(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LinePart part(count);
    ZVPartDoc& doc = *part.doc;
    const ZVLine* first = part.lines.front();
    const int colour0 = first->GetColor(), style0 = first->GetStyle(), width0 = first->GetWidth(),
              pen0 = first->GetPen();
    // The command's values: colour 5, style index 2, width index 3, pen index 1.
    ZVChangeAttribChoice choice;
    choice.setColor = true, choice.color = 5;
    choice.setStyle = true, choice.style = 2;
    choice.setWidth = true, choice.width = 3;
    choice.setPen = true, choice.pen = 1;
    const ZVMLAttribValues values = ZVChangeAttrib::ValuesOf(choice);

    double command = 0, api = 0, commandUndo = 0, apiUndo = 0;
    bool commandFirst = true;
    const auto runCommand = [&] {
        const auto t0 = Clock::now();
        {
            zv_experiment step(&doc);
            ZVChangeAttrib::Apply(doc, part.selected, values);
            step.note_state();
        }
        command += Seconds(t0);
        if (!part.AllHold(5, 3, 7, 2)) state.SkipWithError("the command left a line unchanged");
        const auto t1 = Clock::now();
        if (!doc.Undo()) state.SkipWithError("nothing to undo after the command");
        commandUndo += Seconds(t1);
        if (!part.AllHold(colour0, style0, width0, pen0))
            state.SkipWithError("the command's undo missed a line");
    };
    const auto runApi = [&] {
        const auto t0 = Clock::now();
        {
            zv_experiment step(&doc);
            for (ZVLine* l : part.lines) {
                (void)l->SetColor(5);
                (void)l->SetStyle(3);
                (void)l->SetWidth(7);
                (void)l->SetPen(2);
            }
            step.note_state();
        }
        api += Seconds(t0);
        if (!part.AllHold(5, 3, 7, 2)) state.SkipWithError("the API left a line unchanged");
        const auto t1 = Clock::now();
        if (!doc.Undo()) state.SkipWithError("nothing to undo after the API");
        apiUndo += Seconds(t1);
        if (!part.AllHold(colour0, style0, width0, pen0)) state.SkipWithError("the API's undo missed a line");
    };
    // One untimed round of each first: the store's undo log and the graphics grow to their size
    // once, not inside whichever side happens to run first.
    runCommand();
    runApi();
    command = api = commandUndo = apiUndo = 0;
    doc.PurgeUndo(true);
    for (auto _ : state) {
        if (commandFirst) {
            runCommand();
            runApi();
        } else {
            runApi();
            runCommand();
        }
        commandFirst = !commandFirst;
        doc.PurgeUndo(true);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["command_ms"] = command * 1e3 / n;
    state.counters["api_ms"] = api * 1e3 / n;
    state.counters["ratio"] = command / api;
    state.counters["command_undo_ms"] = commandUndo * 1e3 / n;
    state.counters["api_undo_ms"] = apiUndo * 1e3 / n;
    state.counters["undo_ratio"] = commandUndo / apiUndo;
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_ChangeAttributesApplyAndUndo)->Arg(100000)->Iterations(6)->Unit(benchmark::kMillisecond);

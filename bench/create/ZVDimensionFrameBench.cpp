// Horizontal dimensions (41266) played from an input script through the frame (the prompts, the
// markers, the dragged dimension, the recorder on) in a part of 2,000 lines shown in one windowless
// view, side by side in one run with making the same dimensions through the entity API (the same
// locations and text points, one noted undo state each). Both sides must end with the same
// dimensions: the same count, measured values and text places. Position snapping is off and
// dimensions may stand on free positions, as in the commands' tests.
// Counters: ratio (frame time over API time; the target is at most 2), frame_ns_per_dim,
// api_ns_per_dim.
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVInputScript.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "create/geometry/ZVCreateCommands.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/settings/ZVDimAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one click script and plays it through the frame, then checks the outcome against direct
// entity creation. The benchmark function alternates TimeFrame and TimeApi, and each makes its own
// ShownPart, fills it by AddLines and times only the making of the dimensions. First, Second and
// Text feed both the script and the API loop, so the two get the same input. Results flattens each
// level into numbers before its part is destroyed, and Same compares them. Both sides share one
// frame, whose waits reach the current script player through PlayerWait.
constexpr std::int64_t kLines = 2000;

// The i-th dimension: its two positions and its text point, in rows across the view's field.
ZVCoord First(std::int64_t i) {
    // Forty columns 2.25 apart and 45 rows 2 apart, so i = 41 gives (-42.75, -43). Rows wrap after
    // 1,800 dimensions: i = 1800 stands at (-45, -45) again, like i = 0.
    return ZVCoord(-45.0 + static_cast<double>(i % 40) * 2.25, -45.0 + static_cast<double>(i / 40 % 45) * 2.0,
                   0.0);
}
ZVCoord Second(std::int64_t i) {
    // The width cycles from 1.0 to 1.6, so neighbours measure differently. The rise of 0.25 keeps
    // horizontal and straight distance apart: for i = 0 they are 1.0 and about 1.031.
    return First(i) + ZVCoord(1.0 + static_cast<double>(i % 7) * 0.1, 0.25, 0.0);
}
ZVCoord Text(std::int64_t i) {
    return First(i) + ZVCoord(0.5, 1.0, 0.0);
}

// The waits of the frame's loops, played by the round's script.
struct PlayerWait final : ZVWaitSource {
    // Must point to a live player whenever the frame waits, as WaitForInput uses it without a null
    // check. TimeFrame sets it before Play and clears it afterwards.
    ZVInputScriptPlayer* player = nullptr;
    Woken WaitForInput(ZVMainFrameCore& frame) override { return player->WaitForInput(frame); }
    void Wake() override {}
    int QuitCode() const override { return 1; }
};

// A fresh part with one level, shown in a windowless top view of 100 x 100 units.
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
        {
            // The inner braces end this object's life right after AddToHDB, before a view is made
            // on the model.
            ZVOpenSegment open(model->GetModelKey());
            doc->GetDatabase()->AddToHDB(false);
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(800, 800);
        view->InitSegment();
        // The camera looks down the z axis with y up. A field of 100 units on 800 pixels gives 8
        // pixels per unit both ways, and the farthest clicks, near 44 units, stay within the edge
        // at 50.
        const HPoint target(0, 0, 0), position(0, 0, 10), field(100, 100, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
        doc->AddView(view.get());
        doc->SetActiveView(view.get());
    }
    // The order matters because the objects were given raw pointers to each other. The view leaves
    // the document while both live, then goes before the HBaseView and the document it was built
    // on. The model goes last; by declaration order alone it would die before the document.
    ~ShownPart() {
        doc->SetActiveView(nullptr);
        doc->RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.reset();
        model.reset();
    }
    std::size_t Lines() const { return level->entity_list_size(); }
};

// The measured value and world text place of every dimension of the level, in order.
std::vector<double> Results(const ZVLevel& level) {
    // Four numbers per linear dimension, so 2,000 dimensions give 8,000; the lines on the level
    // fail the cast and add nothing.
    std::vector<double> out;
    for (ZVEntity* e : level.entities())
        if (auto* d = dynamic_cast<ZVLinearDim*>(e)) {
            ZVCoord t = d->GetTextPosition();
            // Converts t in place, so that text places compare in world coordinates however each
            // side set its dimension's own matrix.
            d->ToWorld(t);
            out.insert(out.end(), {d->GetMeasuredValue(), t.x(), t.y(), t.z()});
        }
    return out;
}

void AddLines(ShownPart& part) {
    ZVStore& store = part.doc->GetGDoc();
    for (std::int64_t i = 0; i < kLines; ++i) {
        // Rows 0.048 apart from -48 up to 47.952 for the last line, covering the area where the
        // dimensions go.
        const double y = -48.0 + static_cast<double>(i) * 0.048;
        part.level->add_entity(
            store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-48, y, 0), ZVCoord(48, y, 0)));
    }
    // Drops the undo of the lines, so they are no part of what the dimensions add to it.
    part.doc->PurgeUndo(true);
}

double TimeFrame(ZVHeadlessFrame& frame, PlayerWait& wait, const ZVInputScript& script,
                 const std::string& record, std::vector<double>& results, benchmark::State& state) {
    ShownPart part(frame);
    AddLines(part);
    frame.SetActivePartDoc(part.doc.get());
    ZVDBController controller;
    controller.SetPartDoc(part.doc.get());
    frame.Core().AddController(&controller);
    ZVInputScriptPlayer player(&script);
    wait.player = &player;
    ZVMacroRecorder* recorder = ZVWinApp::Recorder();
    if (!recorder->Start(record).ok()) state.SkipWithError("the recorder did not start");
    // The clock starts after the part, the controller and the recorder are set up and stops before
    // the recorder does, so recording during play counts but its start and stop do not.
    const auto t0 = std::chrono::steady_clock::now();
    player.Play(frame.Core());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    recorder->Stop();
    // The player, the controller and the part are locals, so the longer-lived wait and frame must
    // let go of them before this function returns.
    wait.player = nullptr;
    frame.Core().RemoveController(&controller);
    frame.SetActivePartDoc(nullptr);
    if (!player.Error().empty()) state.SkipWithError(player.Error().c_str());
    results = Results(*part.level);
    return seconds;
}

double TimeApi(ZVHeadlessFrame& frame, std::int64_t n, std::vector<double>& results) {
    ShownPart part(frame);
    AddLines(part);
    ZVStore& store = part.doc->GetGDoc();
    const ZVDatabase* db = part.doc->GetDatabase();
    // Making the part and its lines stays outside the timing, as in TimeFrame.
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < n; ++i) {
        ZVDimAttrib attrib;
        // Done anew for each dimension and inside the timing, so its cost counts towards the API
        // side.
        part.doc->HandleDimAttrib(attrib, nullptr, true, true);
        auto* dim = store.create<ZVLinearDim>(nullptr, attrib, ZVMatrix(), "", "", nullptr,
                                              store.create<ZVLocation>(First(i), nullptr, nullptr),
                                              store.create<ZVLocation>(Second(i), nullptr, nullptr),
                                              db->GetUnits(), db->GetUnitScale(), 0.0, nullptr, false, 0);
        dim->Update(nullptr);
        ZVMatrix m;
        // Puts the dimension's origin at its first position, while the text location below is
        // given as Text(i), without subtracting that origin.
        m.TranslateTo(First(i));
        (void)dim->SetNetMatrix(m, true);
        (void)dim->SetBaseLoc(store.create<ZVLocation>(Text(i), nullptr, nullptr));
        part.level->add_entity(dim);
        part.doc->NoteState(true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    results = Results(*part.level);
    return seconds;
}

// Compares index by index, so both sides must have made their dimensions in the same order.
bool Same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    // The test is written as "not within 1e-9" so that a NaN, which fails every comparison, counts
    // as a difference.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-9)) return false;
    return true;
}

void BM_HorizontalDimensionsThroughTheFrameAgainstApi(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    ZVHeadlessHost host;
    host.SetRecorder(std::make_unique<ZVMacroRecorder>());
    ZVDisplayDB::Reset();
    HBaseView::ResetStatics();
    ZVGraphicsStartup::InitHoops();
    ZVStandardViews::Build();
    ZVSelectInput::Install();
    ZVCreateCommands::Install();
    ZVSmartCur::EnablePos(false);
    // Kept because this is a static of the application; it is put back after the loop.
    const int associativity = ZVWinApp::s_nDimAssociativity;
    ZVWinApp::s_nDimAssociativity = 2;
    std::string text = "command 41266\n";
    for (std::int64_t i = 0; i < n; ++i) {
        // The click order is the order the command takes them: first position, second position,
        // text. For i = 0 the second click is "click active -44 -44.75 0".
        for (const ZVCoord& p : {First(i), Second(i), Text(i)}) {
            char line[96];
            // Seventeen significant digits bring a double back exactly when read correctly, so
            // rounding in the text adds no difference between the sides. The longest such line is
            // well under 96 characters.
            std::snprintf(line, sizeof line, "click active %.17g %.17g 0\n", p.x(), p.y());
            text += line;
        }
    }
    text += "escape\n";
    // Parsed once outside the timing; each round plays it with a new player.
    ZVResult<ZVInputScript> script = ZVInputScript::Parse(text, "dimensions.script");
    if (!script) {
        state.SkipWithError(script.error().message.c_str());
        return;
    }
    // The process id keeps benchmarks running at the same time from writing to one file. The
    // rounds of this run share the path.
    const std::string record = (std::filesystem::temp_directory_path() /
                                ("zv-dimension-frame-bench-" + std::to_string(::getpid()) + ".zml"))
                                   .string();
    PlayerWait wait;
    // Declared after wait, whose address it holds, so the frame is destroyed first.
    ZVHeadlessFrame frame(&wait);
    double viaFrame = 0, api = 0;
    // Flips each round, so neither side always gains from running second on warm caches.
    bool apiFirst = true;
    for (auto _ : state) {
        std::vector<double> framed, built;
        if (apiFirst) api += TimeApi(frame, n, built);
        viaFrame += TimeFrame(frame, wait, *script, record, framed, state);
        if (!apiFirst) api += TimeApi(frame, n, built);
        apiFirst = !apiFirst;
        // Same is true for two empty lists, so the count is checked too: n = 2,000 needs 8,000
        // numbers.
        if (static_cast<std::int64_t>(framed.size()) != 4 * n || !Same(framed, built))
            state.SkipWithError("the command and the API made different dimensions");
    }
    std::filesystem::remove(record);
    ZVCreateCommands::Uninstall();
    ZVWinApp::s_nDimAssociativity = associativity;
    // The times are sums over all rounds, so they are divided by all dimensions made: 2 rounds of
    // 2,000 are 4,000, and 0.4 s would give 100,000 ns each.
    const double dims = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ratio"] = viaFrame / api;
    state.counters["frame_ns_per_dim"] = viaFrame * 1e9 / dims;
    state.counters["api_ns_per_dim"] = api * 1e9 / dims;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// Two fixed rounds let each side go first once. The time the library reports also covers building
// the parts and lines, so the comparison is in the counters.
BENCHMARK(BM_HorizontalDimensionsThroughTheFrameAgainstApi)
    ->Arg(2'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

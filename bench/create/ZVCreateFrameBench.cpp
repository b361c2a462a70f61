// Connected lines (40999) played from an input script through the frame (its prompts, the marker
// and rubber band of each position, the recorder on), side by side in one run with making the same
// lines through the entity API, each with its noted undo state. Both sides start from a fresh part
// shown in one windowless view and must end with the same number of lines and undo steps. Position
// snapping is off, as in the commands' tests: the positions land where the script says.
// Counters: ratio (frame time over API time; the target is at most 2), frame_ns_per_line,
// api_ns_per_line.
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
#include "entities/object/ZVEntityAttrib.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The i-th position: a zigzag across the view's field.
ZVCoord Position(std::int64_t i) {
    return ZVCoord(-40.0 + static_cast<double>(i % 800) * 0.1, (i % 2 == 0 ? -10.0 : 10.0) + (i % 37) * 0.05,
                   0.0);
}

// The waits of the frame's loops, played by the round's script.
struct PlayerWait final : ZVWaitSource {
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
            ZVOpenSegment open(model->GetModelKey());
            doc->GetDatabase()->AddToHDB(false);
        }
        hview = std::make_unique<HBaseView>(model.get(), 0);
        hview->Init(false, false);
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, doc.get(), &frame.Core());
        view->SetHView(hview.get());
        view->SetPixelSize(800, 800);
        view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(100, 100, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
        doc->AddView(view.get());
        doc->SetActiveView(view.get());
    }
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

int UndoSteps(ZVPartDoc& doc) {
    int n = 0;
    while (doc.Undo()) ++n;
    return n;
}

double TimeFrame(ZVHeadlessFrame& frame, PlayerWait& wait, const ZVInputScript& script, std::int64_t n,
                 const std::string& record, benchmark::State& state) {
    ShownPart part(frame);
    frame.SetActivePartDoc(part.doc.get());
    ZVDBController controller;
    controller.SetPartDoc(part.doc.get());
    frame.Core().AddController(&controller);
    ZVInputScriptPlayer player(&script);
    wait.player = &player;
    ZVMacroRecorder* recorder = ZVWinApp::Recorder();
    if (!recorder->Start(record).ok()) state.SkipWithError("the recorder did not start");
    const auto t0 = std::chrono::steady_clock::now();
    player.Play(frame.Core());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    recorder->Stop();
    wait.player = nullptr;
    frame.Core().RemoveController(&controller);
    frame.SetActivePartDoc(nullptr);
    if (!player.Error().empty()) state.SkipWithError(player.Error().c_str());
    if (static_cast<std::int64_t>(part.Lines()) != n)
        state.SkipWithError("the command made a different number of lines");
    else if (UndoSteps(*part.doc) != n)
        state.SkipWithError("the command noted a different number of undo steps");
    return seconds;
}

double TimeApi(ZVHeadlessFrame& frame, std::int64_t n, benchmark::State& state) {
    ShownPart part(frame);
    ZVStore& store = part.doc->GetGDoc();
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < n; ++i) {
        ZVEntityAttrib attrib;
        part.doc->HandleAttrib(attrib, nullptr, true);
        part.level->add_entity(store.create<ZVLine>(nullptr, attrib, Position(i), Position(i + 1)));
        part.doc->NoteState(true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (static_cast<std::int64_t>(part.Lines()) != n)
        state.SkipWithError("the API made a different number of lines");
    else if (UndoSteps(*part.doc) != n)
        state.SkipWithError("the API noted a different number of undo steps");
    return seconds;
}

void BM_ConnectedLinesThroughTheFrameAgainstApi(benchmark::State& state) {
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
    std::string text = "command 40999\n";
    for (std::int64_t i = 0; i <= n; ++i) {
        const ZVCoord p = Position(i);
        char line[96];
        std::snprintf(line, sizeof line, "click active %.17g %.17g 0\n", p.x(), p.y());
        text += line;
    }
    text += "escape\n";
    ZVResult<ZVInputScript> script = ZVInputScript::Parse(text, "lines.script");
    if (!script) {
        state.SkipWithError(script.error().message.c_str());
        return;
    }
    const std::string record = (std::filesystem::temp_directory_path() /
                                ("zv-create-frame-bench-" + std::to_string(::getpid()) + ".zml"))
                                   .string();
    PlayerWait wait;
    ZVHeadlessFrame frame(&wait);
    // One untimed round first: the first part made in a fresh process pays for growing the heap
    // (page faults, fresh arenas), which would otherwise fall on whichever side runs first.
    (void)TimeApi(frame, n, state);
    (void)TimeFrame(frame, wait, *script, n, record, state);
    double viaFrame = 0, api = 0;
    bool apiFirst = true;
    for (auto _ : state) {
        if (apiFirst) api += TimeApi(frame, n, state);
        viaFrame += TimeFrame(frame, wait, *script, n, record, state);
        if (!apiFirst) api += TimeApi(frame, n, state);
        apiFirst = !apiFirst;
    }
    std::filesystem::remove(record);
    ZVCreateCommands::Uninstall();
    const double lines = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ratio"] = viaFrame / api;
    state.counters["frame_ns_per_line"] = viaFrame * 1e9 / lines;
    state.counters["api_ns_per_line"] = api * 1e9 / lines;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ConnectedLinesThroughTheFrameAgainstApi)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(2);

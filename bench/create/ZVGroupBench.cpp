// The group commands on a large selection, each beside the bare work in the same run.
//  - 41874 played from an input script through the frame (the name answered, the 100,000 lines of
//    the part taken by one window, the whole part), beside a new group and ZVEntity::AddToGroup over
//    the same lines in one transaction; then the undo of each side's assignment. Both sides must
//    end with every line in sub-group 1 of group 1 and, after their undo, every line in no group.
//    Counters: add_ratio and undo_ratio (command over API), command_ms, api_ms, undo_command_ms,
//    undo_api_ms.
//  - ZVGroup::GetNewSubGroup on a group of 100,000 members spread over 254 sub-groups (128 left
//    free), beside a bare loop over the same members marking a 256-bit set. Both must answer 128.
//    Counters: ratio, group_us, bare_us; first_ratio and first_us for the first call, which
//    resolves every member through its pointer (the calls after it find them resolved for as long
//    as no atom dies or comes back).
//  - Erasing the members one after another and all at once, beside adding them (see below).
// Run with the load average in view: the machine is shared and the figures move with it.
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
#include "entities/object/zv_experiment.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSmartCur.h"

#include <benchmark/benchmark.h>

#include <bitset>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr int kLines = 100'000;

struct PlayerWait final : ZVWaitSource {
    ZVInputScriptPlayer* player = nullptr;
    Woken WaitForInput(ZVMainFrameCore& frame) override { return player->WaitForInput(frame); }
    void Wake() override {}
    int QuitCode() const override { return 1; }
};

// A part of kLines short lines inside 80 x 80 units on one level, shown in a windowless top view of
// 100 x 100 units; its undo starts empty.
struct LinePart {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::unique_ptr<HBaseModel> model = std::make_unique<HBaseModel>();
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
    ZVLevel* level = nullptr;
    std::vector<ZVEntity*> lines;

    explicit LinePart(ZVHeadlessFrame& frame) {
        doc->SetDisplayModel(model.get());
        ZVStore& store = doc->GetGDoc();
        level = store.create<ZVLevel>(nullptr, "Level", 1, true, true, true);
        doc->GetDatabase()->AddLevel(level);
        (void)doc->SetActiveLevel(level, nullptr);
        lines.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            const double x = -40.0 + (i % 400) * 0.2, y = -40.0 + (i / 400) * 0.3;
            auto* line =
                store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(x, y, 0), ZVCoord(x + 0.1, y, 0));
            level->add_entity(line);
            lines.push_back(line);
        }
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
    ~LinePart() {
        doc->SetActiveView(nullptr);
        doc->RemoveView(view.get());
        view.reset();
        hview.reset();
        doc.reset();
        model.reset();
    }
    // Every line carries `code` and the group "Bolts" holds them all (code 0: none is in a group).
    bool AllCarry(std::uint16_t code) const {
        for (const ZVEntity* e : lines)
            if (e->GetGroup() != code) return false;
        if (code == 0) return true;
        ZVGroup* group = doc->GetDatabase()->GetGroupByName("Bolts", false);
        return group && group->entity_list_size() == lines.size();
    }
};

constexpr std::uint16_t kBolts1 = (1 << 8) | 1;

void BM_AddToGroupCommandBesideApi(benchmark::State& state) {
    ZVHeadlessHost host;
    ZVDisplayDB::Reset();
    HBaseView::ResetStatics();
    ZVGraphicsStartup::InitHoops();
    ZVStandardViews::Build();
    ZVSelectInput::Install();
    ZVCreateCommands::Install();
    ZVSmartCur::EnablePos(false);
    ZVResult<ZVInputScript> script = ZVInputScript::Parse(
        "command 41874\nanswer Bolts\nmenu 3\nmenu 1\nclick active -45 -45 0\nclick active 45 45 "
        "0\naccept\nescape\n",
        "group.script");
    if (!script) {
        state.SkipWithError(script.error().message.c_str());
        return;
    }
    PlayerWait wait;
    ZVHeadlessFrame frame(&wait);
    double command = 0, api = 0, undoCommand = 0, undoApi = 0;
    for (auto _ : state) {
        {
            LinePart part(frame);
            frame.SetActivePartDoc(part.doc.get());
            ZVDBController controller;
            controller.SetPartDoc(part.doc.get());
            frame.Core().AddController(&controller);
            ZVInputScriptPlayer player(&script.value());
            wait.player = &player;
            auto t0 = Clock::now();
            player.Play(frame.Core());
            command += Seconds(t0);
            wait.player = nullptr;
            frame.Core().RemoveController(&controller);
            frame.SetActivePartDoc(nullptr);
            if (!player.Error().empty()) state.SkipWithError(player.Error().c_str());
            if (!part.AllCarry(kBolts1)) state.SkipWithError("the command left lines out of sub-group 1");
            t0 = Clock::now();
            const bool undone = part.doc->Undo();
            undoCommand += Seconds(t0);
            if (!undone || !part.AllCarry(0)) state.SkipWithError("the command's undo left lines in a group");
        }
        {
            LinePart part(frame);
            auto t0 = Clock::now();
            {
                zv_experiment step(part.doc.get());
                (void)part.doc->GetDatabase()->GetGroupByName("Bolts", true);
                step.note_state();
            }
            {
                zv_experiment step(part.doc.get());
                for (ZVEntity* e : part.lines) (void)e->AddToGroup(1, 1);
                step.note_state();
            }
            api += Seconds(t0);
            if (!part.AllCarry(kBolts1)) state.SkipWithError("AddToGroup left lines out of sub-group 1");
            t0 = Clock::now();
            const bool undone = part.doc->Undo();
            undoApi += Seconds(t0);
            if (!undone || !part.AllCarry(0)) state.SkipWithError("the API's undo left lines in a group");
        }
    }
    ZVCreateCommands::Uninstall();
    const double n = static_cast<double>(state.iterations());
    state.counters["add_ratio"] = command / api;
    state.counters["undo_ratio"] = undoCommand / undoApi;
    state.counters["command_ms"] = command / n * 1e3;
    state.counters["api_ms"] = api / n * 1e3;
    state.counters["undo_command_ms"] = undoCommand / n * 1e3;
    state.counters["undo_api_ms"] = undoApi / n * 1e3;
}
BENCHMARK(BM_AddToGroupCommandBesideApi)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_GetNewSubGroupBesideBitSet(benchmark::State& state) {
    ZVHeadlessHost host;
    ZVDisplayDB::Reset();
    HBaseView::ResetStatics();
    ZVGraphicsStartup::InitHoops();
    ZVStandardViews::Build();
    PlayerWait wait;
    ZVHeadlessFrame frame(&wait);
    LinePart part(frame);
    ZVGroup* group = part.doc->GetDatabase()->GetGroupByName("Bolts", true);
    if (!group) {
        state.SkipWithError("no group");
        return;
    }
    const unsigned char number = group->GetID();
    for (std::size_t i = 0; i < part.lines.size(); ++i) {
        unsigned sub = 1 + static_cast<unsigned>(i % 254);  // 1..254, then 128 moved to 255
        if (sub == 128) sub = 255;
        (void)part.lines[i]->AddToGroup(number, static_cast<unsigned char>(sub));
    }
    if (group->entity_list_size() != part.lines.size()) state.SkipWithError("the group lost members");
    const std::vector<ZVEntity*> members = group->entity_list();
    const auto bare = [&] {
        std::bitset<256> used;
        for (const ZVEntity* e : members)
            if ((e->GetGroup() >> 8) == number) used.set(e->GetGroup() & 0xFF);
        for (unsigned sub = 1; sub < 256; ++sub)
            if (!used.test(sub)) return static_cast<unsigned char>(sub);
        return static_cast<unsigned char>(0);
    };
    auto t0 = Clock::now();
    if (group->GetNewSubGroup() != 128) state.SkipWithError("GetNewSubGroup did not answer 128");
    const double first = Seconds(t0);
    t0 = Clock::now();
    if (bare() != 128) state.SkipWithError("the bare loop did not answer 128");
    const double firstBare = Seconds(t0);
    constexpr int kCalls = 50;
    double ours = 0, loop = 0;
    for (auto _ : state) {
        t0 = Clock::now();
        for (int k = 0; k < kCalls; ++k)
            if (group->GetNewSubGroup() != 128) state.SkipWithError("GetNewSubGroup did not answer 128");
        ours += Seconds(t0);
        t0 = Clock::now();
        for (int k = 0; k < kCalls; ++k) {
            const unsigned char sub = bare();
            benchmark::DoNotOptimize(sub);
            if (sub != 128) state.SkipWithError("the bare loop did not answer 128");
        }
        loop += Seconds(t0);
    }
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters["ratio"] = ours / loop;
    state.counters["group_us"] = ours / calls * 1e6;
    state.counters["bare_us"] = loop / calls * 1e6;
    state.counters["first_ratio"] = first / firstBare;
    state.counters["first_us"] = first * 1e6;
}
BENCHMARK(BM_GetNewSubGroupBesideBitSet)->Iterations(5)->Unit(benchmark::kMillisecond);

// Erasing a group's members: the 100,000 lines added to a group in one transaction (add_ms), then
// taken out one after another in another (remove_ms, the order of the list from the back, as a
// selection may give them), undone, and all taken out at once as deleting the group does
// (remove_all_ms). Each must leave every line in no group and the group empty.
void BM_GroupEraseBesideAdd(benchmark::State& state) {
    ZVHeadlessHost host;
    ZVDisplayDB::Reset();
    HBaseView::ResetStatics();
    ZVGraphicsStartup::InitHoops();
    ZVStandardViews::Build();
    PlayerWait wait;
    ZVHeadlessFrame frame(&wait);
    double add = 0, remove = 0, removeAll = 0;
    for (auto _ : state) {
        LinePart part(frame);
        auto t0 = Clock::now();
        ZVGroup* group = nullptr;
        {
            zv_experiment step(part.doc.get());
            group = part.doc->GetDatabase()->GetGroupByName("Bolts", true);
            for (ZVEntity* e : part.lines) (void)e->AddToGroup(1, 1);
            step.note_state();
        }
        add += Seconds(t0);
        if (!part.AllCarry(kBolts1)) state.SkipWithError("AddToGroup left lines out of sub-group 1");
        t0 = Clock::now();
        {
            zv_experiment step(part.doc.get());
            for (auto it = part.lines.rbegin(); it != part.lines.rend(); ++it) (void)(*it)->RemoveFromGroup();
            step.note_state();
        }
        remove += Seconds(t0);
        if (!part.AllCarry(0) || group->entity_list_size() != 0) state.SkipWithError("lines stayed in the group");
        if (!part.doc->Undo() || !part.AllCarry(kBolts1)) state.SkipWithError("the undo lost members");
        t0 = Clock::now();
        {
            zv_experiment step(part.doc.get());
            (void)group->RemoveAllFromGroup();
            step.note_state();
        }
        removeAll += Seconds(t0);
        if (!part.AllCarry(0) || group->entity_list_size() != 0) state.SkipWithError("lines stayed in the group");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["add_ms"] = add / n * 1e3;
    state.counters["remove_ms"] = remove / n * 1e3;
    state.counters["remove_all_ms"] = removeAll / n * 1e3;
}
BENCHMARK(BM_GroupEraseBesideAdd)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

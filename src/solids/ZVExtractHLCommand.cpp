#include "solids/ZVExtractHLCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLExtractHL.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <utility>

namespace {

using E = ZVHiddenLineExtraction;
using XC = ZVExtractHLCommand;

// What the selection offers: lines, arcs, polylines, conics, splines, NURBS curves, part references,
// the solids (32 and 52) and 33.
constexpr int kSelectable[] = {2, 3, 4, 5, 6, 7, 32, 33, 52, 26};
// The groups a run makes, in order.
constexpr E::Group kGroups[] = {E::kVisible, E::kExterior, E::kVisibleTangent, E::kHidden, E::kHiddenTangent};

XC::SheetRunner& Runner() {
    static XC::SheetRunner runner;
    return runner;
}

bool GroupRuns(E::Group group, const E::Options& options) {
    const bool tangent = group == E::kVisibleTangent || group == E::kHiddenTangent;
    const bool hidden = group == E::kHidden || group == E::kHiddenTangent;
    return (!tangent || options.tangent) && (!hidden || options.hidden);
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)XC::OnExtract(controller, id);
}

// The line that replays an extraction of the current selection.
std::string Statement(const ZVExtractHLChoice& choice) {
    const E::Options& o = choice.options;
    std::string levels, attribs;
    for (int g = 0; g < E::kGroupCount; ++g) {
        const E::Target& t = choice.targets[g];
        if (g) levels += ";";
        if (t.level) levels += t.level->GetLevelNumberString();
        for (unsigned char v : {t.attrib.colour, t.attrib.style, t.attrib.width, t.attrib.pen})
            attribs += (attribs.empty() ? "" : ", ") + std::to_string(v);
    }
    return "CLEAR dExtractHLAttribs\nDOUBLE dExtractHLAttribs[0]\nARRAY dExtractHLAttribs[20] = {" + attribs +
           "}\nEXTRACTHL " + std::to_string(o.hidden ? 1 : 0) + ", " + std::to_string(o.tangent ? 1 : 0) +
           ", " + std::to_string(o.flatten ? 1 : 0) + ", " + std::to_string(o.precise ? 1 : 0) + ", " +
           std::to_string(o.curveResolution) + ", \"" + levels + "\", dExtractHLAttribs\n";
}

class Replay final : public ZVMLExtractHL {
public:
    int Run(ZVPartDoc& doc, const std::vector<ZVEntity*>& selection, const ZVMLExtractHLRequest& request,
            std::string& reason) override {
        ZVExtractHLChoice choice;
        choice.options.hidden = request.hidden;
        choice.options.tangent = request.tangent;
        choice.options.flatten = request.flatten;
        choice.options.precise = request.precise;
        choice.options.curveResolution = request.curveResolution;
        ZVDatabase* db = doc.GetDatabase();
        for (int g = 0; g < E::kGroupCount; ++g) {
            E::Target& t = choice.targets[g];
            const std::string& number = request.levels[g];
            if (!number.empty()) {
                t.level = db ? db->GetLevelByNumber(number, nullptr, false) : nullptr;
                if (!t.level) {
                    reason = "the part has no level " + number;
                    return 29;
                }
            }
            const auto& a = request.attribs[g];
            t.attrib.colour = static_cast<unsigned char>(a[0]);
            t.attrib.style = static_cast<unsigned char>(a[1]);
            t.attrib.width = static_cast<unsigned char>(a[2]);
            t.attrib.pen = static_cast<unsigned char>(a[3]);
        }
        std::vector<const ZVEntity*> picked(selection.begin(), selection.end());
        if (!XC::Extract(doc, picked, choice, &reason)) return 29;
        return 0;
    }
};

Replay& TheReplay() {
    static Replay replay;
    return replay;
}

}  // namespace

void ZVExtractHLCommand::SetSheetRunner(SheetRunner runner) {
    Runner() = std::move(runner);
}

void ZVExtractHLCommand::Install() {
    ZVMLExtractHL::Set(&TheReplay());
    for (unsigned id : {kVisible, kHidden}) ZVDBController::ProvideCommands(id, id, &Dispatch);
}

void ZVExtractHLCommand::Uninstall() {
    if (ZVMLExtractHL::Get() == &TheReplay()) ZVMLExtractHL::Set(nullptr);
    for (unsigned id : {kVisible, kHidden}) ZVDBController::WithdrawCommands(id, id);
}

std::optional<std::vector<ZVEntity*>> ZVExtractHLCommand::Extract(
    ZVPartDoc& doc, const std::vector<const ZVEntity*>& selection, const ZVExtractHLChoice& choice,
    std::string* reason) {
    const auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        return std::nullopt;
    };
    ZVMatrix plane;
    if (doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
    std::array<E::Target, E::kGroupCount> targets = choice.targets;
    for (E::Group g : kGroups) {
        if (!GroupRuns(g, choice.options)) {
            targets[g].level = nullptr;
            continue;
        }
        if (targets[g].level) continue;
        ZVLevel* active = doc.GetActiveLevel(true, true);
        if (!active) return fail("no level can be had for the curves");
        targets[g].level = active;
    }
    zv_experiment change(&doc);
    const E::Outcome outcome = E::Extract(doc.GetGDoc(), selection, plane, choice.options, targets);
    change.note_state();
    return outcome.made;
}

bool ZVExtractHLCommand::OnExtract(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool hidden = id == kHidden;
        ZVExtractHLChoice choice;
        for (;;) {
            if (!Runner() || !Runner()(*doc, hidden, choice)) return;
            choice.options.hidden = hidden;
            zv_ptr_set<ZVEntity> selected;
            Events r;
            {
                ZVSystemMask mask;
                for (int type : kSelectable) (void)mask.AddEntity(static_cast<ZVMaskTypes>(type));
                r = doc->GenSel(ZVWinApp::LoadString(kSelectPrompt).c_str(), selected, 16, 0);
            }
            if (r == EvBackup) continue;
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
            if (r != 0) return;
            std::vector<const ZVEntity*> selection;
            for (auto it = selected.begin(); it.valid(); ++it)
                if (const ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) selection.push_back(e);
            std::string reason;
            const auto made = Extract(*doc, selection, choice, &reason);
            if (!made) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, ZVDBController::kNoLevelMessage);
                return;
            }
            if (controller.Recording()) (void)ZVWinApp::MacroWrite(Statement(choice));
            if (!made->empty()) controller.NoteState();
            return;
        }
    });
}

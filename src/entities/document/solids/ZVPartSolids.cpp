#include "entities/document/solids/ZVPartSolids.h"

#include "core/ZVModellerTolerance.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "entities/solids/ZVSolid.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {
// Numbers of the state names, program-wide like the modeller's history: a name is never reused
// while the program runs, so rolling to a name always finds the state meant.
int s_initCounter = 0;
int s_operationCounter = 0;
int s_abortCounter = 0;
int s_purgeCounter = 0;

constexpr unsigned kUnbalancedState = 4374;
constexpr unsigned kRollWhileOpen = 4373;
constexpr unsigned kCommandLeftStateOpen = 11102;
constexpr unsigned kBecameNonManifold = 10575;
constexpr unsigned kBecameManifold = 4557;
// The colour a solid is shown in while the user reads that it changed manifoldness.
constexpr unsigned char kManifoldColour = 69;
}  // namespace

ZVPartSolids::ZVPartSolids(ZVPartDoc& doc) : doc_(doc) {}
ZVPartSolids::~ZVPartSolids() = default;

void ZVPartSolids::SetAcisTolerances() const {
    // A tolerance that is not a positive number is left as the modeller has it.
    (void)ZVModellerTolerance::SetCoincidenceTolerance(tolerances_.coincident);
    (void)ZVModellerTolerance::SetFitTolerance(tolerances_.spline);
}

const std::string& ZVPartSolids::GetAcisStateName() const {
    return doc_.GetDatabase()->GetAcisStateName();
}

void ZVPartSolids::RecordName(const std::string& name) {
    doc_.GetDatabase()->SetAcisStateName(name);
}

void ZVPartSolids::ReportFailure(const ZVModellerOutcome& outcome) const {
    ErrorMessage(outcome, nullptr, &doc_);
}

bool ZVPartSolids::StateLastedTooLong() const {
    if (!ZVSolidsSettings::CfgVars().bBeep) return false;
    const int limit = ZVSolidsSettings::CfgVars().nBeepSeconds;
    return std::chrono::steady_clock::now() - started_ > std::chrono::seconds(limit);
}

int ZVPartSolids::CreatePart() {
    part_ = std::make_unique<ZVModellerPart>();
    SetAcisTolerances();
    const std::string name = "Init" + std::to_string(++s_initCounter);
    part_->NoteState(name);
    RecordName(name);
    return 0;
}

int ZVPartSolids::DestroyPart() {
    if (!part_) return -1;
    part_.reset();
    depth_ = 0;
    return 0;
}

int ZVPartSolids::BeginState() {
    if (++depth_ > 1) return 0;
    if (!part_ && CreatePart() != 0) return -1;
    SetAcisTolerances();
    started_ = std::chrono::steady_clock::now();
    return 0;
}

int ZVPartSolids::EndState(const std::string& name, bool noteState, bool redraw) {
    if (depth_ < 1) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kUnbalancedState);
        depth_ = 0;
        return -1;
    }
    if (--depth_ > 0) return 0;
    if (!part_) return -1;
    const std::string stateName = name + std::to_string(++s_operationCounter);
    if (redraw) ZVHost::Get().RedrawPart(doc_);
    // Noting drops the states ahead of the current one: the inactive branch left by a roll back.
    part_->NoteState(stateName);
    RecordName(stateName);
    if (noteState) doc_.NoteState(true);
    if (StateLastedTooLong()) ZVHost::Get().Beep(ZVMB::IconWarning);
    ShowManifoldChanges();
    return 0;
}

void ZVPartSolids::ShowManifoldChanges() {
    // A solid whose body stopped (or started) being manifold in the state is shown to the user, who
    // reads why before going on; while reports are collected instead, the mark waits.
    ZVDatabase* db = doc_.GetDatabase();
    if (!db || ZVSuppressErrors::ErrorsAreSuppressed()) return;
    const ZVDBLock lock;
    for (GAtom* atom : db->solid_list().elements()) {
        ZVSolid* solid = ZVSolid::downcast(atom);
        if (!solid) continue;
        const ZVSolid::ManifoldStatus status = solid->GetChangeInManifoldness();
        if (status != ZVSolid::kBecameNonManifold && status != ZVSolid::kBecameManifold) continue;
        solid->Highlight(kManifoldColour, true, 0);
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, status == ZVSolid::kBecameNonManifold
                                                                           ? kBecameNonManifold
                                                                           : kBecameManifold);
        solid->SetChangeInManifoldness(ZVSolid::kNoChange);
        solid->Unhighlight(true);
    }
}

int ZVPartSolids::AbortState() {
    if (depth_ <= 0) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kUnbalancedState);
        depth_ = 0;
        return -1;
    }
    if (--depth_ > 0) return 0;
    if (!part_) return -1;
    if (StateLastedTooLong()) ZVHost::Get().Beep(0);
    part_->NoteState("Abort " + std::to_string(++s_abortCounter));
    auto rolled = part_->RollToState(GetAcisStateName());
    if (!rolled.ok()) ReportFailure(rolled.outcome());
    return 0;
}

int ZVPartSolids::RollToState(const std::string& name, bool update) {
    if (depth_ != 0) (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kRollWhileOpen);
    if (!part_) return -1;
    auto rolled = part_->RollToState(name);
    if (!rolled.ok()) {
        ReportFailure(rolled.outcome());
        return -1;
    }
    if (update) {
        if (rolled.value() != 0) ZVHost::Get().RedrawPart(doc_);
        RecordName(name);
    }
    return 0;
}

bool ZVPartSolids::SyncToDatabase() {
    if (!part_ || depth_ != 0) return false;
    // Nothing recorded: the step that made the part is undone, so its bodies go back to where its
    // history starts.
    const std::string recorded = GetAcisStateName().empty() ? part_->FirstStateName() : GetAcisStateName();
    if (recorded.empty() || recorded == part_->CurrentStateName()) return false;
    return RollToState(recorded, false) == 0;
}

void ZVPartSolids::PurgeUndo() {
    if (!part_) return;
    SetAcisTolerances();
    const std::string name = "SolidsPurgeUndo" + std::to_string(++s_purgeCounter);
    part_->NoteState(name);
    RecordName(name);
}

void ZVPartSolids::OnCaughtException() {
    if (depth_ <= 0) return;
    depth_ = 1;
    (void)AbortState();
}

void ZVPartSolids::AbortOpenState(bool showMessage) {
    if (depth_ <= 0) return;
    if (showMessage) (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kCommandLeftStateOpen);
    OnCaughtException();
}

/*
 * Routes a part's command messages and gives command handlers their common services. OnCmdMsg
 * first refuses what the in-context state forbids, then asks the base class, then searches one
 * list that ProvideCommands fills and that all controllers share. Handlers wrap their work in Run,
 * which leaves it to the main frame whether the body executes and keeps the recorder sample in
 * recording_. New entities reach the model through AddPoints or AddNewEntity, both of which stop
 * when no level can be had; NoteState is called separately once a change is complete.
 */
#include "app/commands/ZVDBController.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVSelectionExportCommand.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <set>
#include <utility>
#include <vector>

ZVDBController::ZVDBController() {
    // The mouse-move message is left to the default processing: OnWndMsg answers false.
    OnCommand(ZVSelectionExportCommand::kId,
              [this](unsigned id) { (void)ZVSelectionExportCommand::Run(*this, id); });
}

namespace {
struct Provided {
    unsigned first;
    unsigned last;
    ZVDBController::ProvidedHandler handler;
};
std::vector<Provided>& ProvidedCommands() {
    // Built on the first call, so a registration made while another file's statics are being
    // initialised still finds a constructed list.
    static std::vector<Provided> list;
    return list;
}
}  // namespace

void ZVDBController::ProvideCommands(unsigned first, unsigned last, ProvidedHandler handler) {
    // An empty handler must not enter the list: OnCmdMsg calls what it finds there without
    // checking, and calling an empty std::function throws.
    if (first > last || !handler) return;
    ProvidedCommands().push_back({first, last, std::move(handler)});
}

std::vector<unsigned> ZVDBController::ProvidedIds() {
    // The set sorts the ids and merges overlaps: ranges 10 to 12 and 12 to 13 give 10, 11, 12, 13.
    std::set<unsigned> ids;
    for (const Provided& p : ProvidedCommands())
        for (unsigned id = p.first; id <= p.last; ++id) ids.insert(id);
    return {ids.begin(), ids.end()};
}

void ZVDBController::WithdrawCommands(unsigned first, unsigned last) {
    // Both ends must match: withdrawing 10 to 15 leaves a registration of 10 to 20 alone, while
    // several registrations of the same range all go at once.
    std::erase_if(ProvidedCommands(), [&](const Provided& p) { return p.first == first && p.last == last; });
}

bool ZVDBController::IsNotInContextCommand(unsigned id) {
    // Dimensions, annotations, hatching, leaders, section views, the detail-modify commands among
    // them and placing a part reference.
    static constexpr std::pair<unsigned, unsigned> kRanges[] = {
        {41266, 41271}, {41282, 41292}, {41298, 41299}, {41314, 41327}, {41330, 41332},
        {41346, 41347}, {41394, 41399}, {41417, 41417}, {41424, 41424}, {41449, 41449},
        {41458, 41461}, {41474, 41474}, {41476, 41476}, {41488, 41488}, {41837, 41837},
    };
    for (const auto& [first, last] : kRanges)
        if (id >= first && id <= last) return true;
    return false;
}

bool ZVDBController::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    const ZVPartDoc* doc = GetPartDoc();
    // Without a document this is false, so the command that ends an in-context edit is refused
    // then too.
    const bool inContext = doc && doc->InContextEditing();
    // One in-context edit at a time; ending one needs one running.
    if ((inContext && (IsNotInContextCommand(id) || id == kEditInContext)) || (!inContext && id == kEndInContext)) {
        if (code == ZVCmdCode::UpdateUI) {
            if (!ui) return false;
            ui->Enable(false);
        }
        // True marks the refused command as handled, so neither the base class nor a provided
        // handler gets to run it.
        return true;
    }
    if (ZVController::OnCmdMsg(id, code, ui)) return true;
    const std::vector<Provided>& list = ProvidedCommands();
    // Walked from the newest registration to the oldest, which is what lets a later one win where
    // ranges overlap.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (id < it->first || id > it->last) continue;
        if (code == ZVCmdCode::UpdateUI) {
            if (!ui) return false;
            ui->Enable(true);
            return true;
        }
        // A copy: the handler may run nested prompts during which the list could change.
        const ProvidedHandler handler = it->handler;
        handler(*this, id);
        return true;
    }
    return false;
}

ZVDatabase* ZVDBController::GetDatabase() const {
    ZVPartDoc* doc = GetPartDoc();
    return doc ? doc->GetDatabase() : nullptr;
}

bool ZVDBController::Run(unsigned id, Form form, Changes changes, const std::function<void()>& body) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    ZVPartDoc* doc = GetPartDoc();
    if (!frame || !doc) return false;
    ZVHandlerOptions options;
    options.frame = ZVCommandFrame::Full;
    options.masks = true;
    options.doc = changes == Changes::Nothing ? nullptr : doc;
    options.solids = changes == Changes::Solids;
    const ZVPreamble preamble = form == Form::Full    ? ZVPreamble::CancelRestart
                                : form == Form::Short ? ZVPreamble::Light
                                                      : ZVPreamble::LockedLight;
    // The lambda only borrows body by reference, so it is valid no longer than this call to Run.
    return frame->RunHandler(id, preamble, options, [this, &body] {
        // Restored on every way out, so that an outer command keeps its own sample.
        struct Sample {
            bool& slot;
            bool saved;
            ~Sample() { slot = saved; }
        } sample{recording_, recording_};
        // Set only after Sample has saved the old value: if an outer body started with true and
        // recording has stopped since, a nested body sees false and the outer one gets its true
        // back.
        recording_ = ZVWinApp::IsRecording();
        body();
    });
}

ZVPartFrameLink* ZVDBController::GetActiveChildFrame() {
    ZVPartDoc* doc = GetActivePartDoc();
    return doc ? doc->GetActiveFrame() : nullptr;
}

ZVPartView* ZVDBController::GetActiveChildView() {
    ZVPartDoc* doc = GetActivePartDoc();
    return doc ? doc->GetPartView(-1) : nullptr;
}

int ZVDBController::AddPoint(const ZVCoord& position) {
    return AddPoints(std::vector<ZVCoord>{position});
}

int ZVDBController::AddPoints(const std::vector<ZVCoord>& positions) {
    ZVPartDoc* doc = GetPartDoc();
    ZVLevel* level = doc ? doc->GetActiveLevel(true, true) : nullptr;
    // Checked before the first point is created, so a failure never leaves part of the list in the
    // model.
    if (!level) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNoLevelMessage);
        return 29;
    }
    ZVEntityAttrib attrib;
    doc->HandleAttrib(attrib, nullptr, true);
    for (const ZVCoord& p : positions) level->add_entity(doc->GetGDoc().create<ZVPoint>(nullptr, attrib, p));
    return 0;
}

void ZVDBController::ResetPositionMethod(int& method) {
    // With defaults maintained, a remembered 3 stays 3 while 7 becomes 0; without them both become
    // 0.
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
}

void ZVDBController::NoteState() {
    ZVPartDoc* doc = GetPartDoc();
    if (!doc) return;
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
        frame->NoteCommandState(*doc);
    else
        doc->NoteState(true);
}

void ZVDBController::AddNewEntity(ZVEntity* entity, bool useActiveLevel, bool keepAttributes, int groupOption,
                                  const char* groupName, SubGroupMap* subGroups) {
    ZVPartDoc* doc = GetPartDoc();
    if (!entity || !doc) return;
    // Asked before the level takes the entity: its parent and group code as the modify made them.
    auto* composite = dynamic_cast<ZVComposite*>(entity->Parent());
    const std::uint16_t code = entity->GetGroup();

    // The entity's own level counts only when the caller did not ask for the active one; null
    // leads to the active level in either case.
    ZVLevel* level = useActiveLevel ? nullptr : entity->GetLevel();
    if (!level) level = doc->GetActiveLevel(true, true);
    if (!level) return;
    level->add_entity(entity);
    if (composite) (void)composite->AddEntity(entity);

    if (!keepAttributes) {
        ZVEntityAttrib active;
        doc->HandleAttrib(active, nullptr, true);
        // Only the display values and the fill: groups are the group option's business.
        active.group = 255;
        active.subGroup = 0;
        active.refControl = -1;
        active.id = 0;
        entity->SetAttrib(active);
    }

    // The former code holds the group in its high byte and the sub-group in its low byte: 0x0503
    // is group 5, sub-group 3.
    const unsigned char group = static_cast<unsigned char>(code >> 8);
    const unsigned char sub = static_cast<unsigned char>(code & 0xFF);
    ZVDatabase* db = doc->GetDatabase();
    switch (groupOption) {
        case 0:
            // Code 0 means the entity had no group; a non-zero result of AddToGroup is a failure,
            // after which it is left ungrouped.
            if (code == 0)
                (void)entity->RemoveFromGroup();
            else if (entity->AddToGroup(group, sub) != 0)
                (void)entity->RemoveFromGroup();
            break;
        case 1: {
            ZVGroup* g = db && group != 0 ? db->GetGroupByNumber(group) : nullptr;
            unsigned char newSub = 0;
            if (g) {
                if (subGroups) {
                    // Keyed by the whole former code, so pieces that shared a sub-group stay
                    // together: the first piece of 0x0503 obtains, say, 9 and stores it, and the
                    // next one finds 9 here. Without a map each piece obtains a sub-group of its
                    // own.
                    auto it = subGroups->find(code);
                    if (it != subGroups->end()) newSub = it->second;
                }
                if (newSub == 0) {
                    newSub = g->GetNewSubGroup();
                    if (newSub != 0 && subGroups) (*subGroups)[code] = newSub;
                }
            }
            // Zero stands for no sub-group. It is still zero when there is no database, the former
            // group was 0 or is not found, or the group had no new number to give.
            if (newSub == 0 || entity->AddToGroup(group, newSub) != 0) (void)entity->RemoveFromGroup();
            break;
        }
        case 2: {
            ZVGroup* g = db && groupName ? db->GetGroupByName(groupName, true) : nullptr;
            if (!g || entity->AddToGroup(g->GetID(), 1) != 0) (void)entity->RemoveFromGroup();
            break;
        }
        default:
            (void)entity->RemoveFromGroup();
            break;
    }
}

#include "modify/ZVTrimBreakCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

namespace {

constexpr unsigned long kAllButtons = 0x1FFF;
// Pick options: 0x200 keeps the pick highlighted; the rest are the finder's.
constexpr unsigned long kEntityPick = 0x20E, kBoundaryPick = 0x202, kSecondBoundaryPick = 0x2,
                        kPositionPick = 0xE;

// Prompts by variant (entity, both, double, multiple, position, divide) for the trim family; the
// break family's are 8 further on.
struct Prompts {
    unsigned first, second, third;
};
constexpr Prompts kPrompts[6] = {{10056, 10057, 0}, {10058, 10059, 0}, {10056, 10060, 10061},
                                 {10057, 10062, 0}, {10056, 10063, 0}, {10056, 10060, 10061}};

struct Pick {
    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
    int segment = 1;
    double t = 0;
    ZVCoord at;
};

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// The prompt of `variant`'s pick `which` (0-2); boundary prompts say how to pick more.
std::string Prompt(bool trim, int variant, int which) {
    const Prompts& p = kPrompts[variant];
    const unsigned id = which == 0 ? p.first : (which == 1 ? p.second : p.third);
    std::string text = Text(trim ? id : id + 8);
    const bool appended = variant != 3 && variant != 4 && which > 0;
    if (appended) text += " " + Text(ZVTrimBreakCommands::kPickAppend);
    return text;
}

void Tell(unsigned id) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, id);
}

void TellClosed(bool trim) {
    Tell(trim ? ZVTrimBreakCommands::kClosedTrim : ZVTrimBreakCommands::kClosedBreak);
}

// Asks one pick; the event as the prompt returned it.
Events Ask(ZVPartDoc& doc, const std::string& prompt, Pick& pick, unsigned long options, const char* name) {
    pick = Pick{};
    return doc.GetOneEntity(prompt.c_str(), pick.entity, pick.inst, options, &pick.segment, &pick.t, nullptr,
                            &pick.at, name);
}

ZVMatrix ConstructionPlane(ZVPartDoc& doc) {
    ZVMatrix m;
    if (doc.GetActiveCPlaneMatrix(m) != 0) m = ZVMatrix();
    return m;
}

// Runs one operation as one transaction: kept and noted when it returns 0, taken back otherwise;
// 65 (the curves do not meet) is told.
template <typename Op>
int Operate(ZVDBController& controller, ZVSelectionSet& shown, Op&& op) {
    shown.DeSelectAll(false);
    ZVPartDoc* doc = controller.GetPartDoc();
    int rc = 29;
    {
        zv_experiment step(doc);
        rc = op();
        if (rc == 0) step.note_state();
    }
    if (rc == 0)
        controller.NoteState();
    else if (rc == 65)
        Tell(ZVTrimBreakCommands::kNoCrossing);
    return rc;
}

// A piece cut off by a divide: it stays on the level of what it came from.
void KeepOnLevel(ZVEntity* piece, const ZVEntity* from) {
    if (!piece) return;
    ZVLevel* level = piece->GetLevel();
    if (!level && from) level = from->GetLevel();
    if (level) level->add_entity(piece);
}

void Dispatch(ZVDBController& controller, unsigned id) {
    const unsigned variant = id >= ZVTrimBreakCommands::kTrimEntity + ZVTrimBreakCommands::kBreakOffset
                                 ? id - ZVTrimBreakCommands::kTrimEntity - ZVTrimBreakCommands::kBreakOffset
                                 : id - ZVTrimBreakCommands::kTrimEntity;
    if (variant == 3)
        (void)ZVTrimBreakCommands::OnTrimBreakMultiple(controller, id);
    else if (variant == 4)
        (void)ZVTrimBreakCommands::OnTrimBreakPosition(controller, id);
    else
        (void)ZVTrimBreakCommands::OnTrimBreak(controller, id);
}

bool IsTrim(unsigned id) {
    return id <= ZVTrimBreakCommands::kTrimDivide;
}

int Variant(unsigned id) {
    return static_cast<int>(IsTrim(id)
                                ? id - ZVTrimBreakCommands::kTrimEntity
                                : id - ZVTrimBreakCommands::kTrimEntity - ZVTrimBreakCommands::kBreakOffset);
}

}  // namespace

void ZVTrimBreakCommands::Install() {
    ZVDBController::ProvideCommands(kTrimEntity, kTrimDivide, &Dispatch);
    ZVDBController::ProvideCommands(kTrimEntity + kBreakOffset, kTrimDivide + kBreakOffset, &Dispatch);
}

void ZVTrimBreakCommands::Uninstall() {
    ZVDBController::WithdrawCommands(kTrimEntity, kTrimDivide);
    ZVDBController::WithdrawCommands(kTrimEntity + kBreakOffset, kTrimDivide + kBreakOffset);
}

int ZVTrimBreakCommands::PromptBreakGroupName(std::string& name) {
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", false);
    if (ZVWinApp::GetSetting(key, "GroupOption", 0) != 2) return 0;
    const Events r =
        ZVPrompts::GetInput(Text(kGroupNamePrompt).c_str(), name, nullptr, kAllButtons, nullptr, 1);
    return r >= EvBackup ? r : 0;
}

void ZVTrimBreakCommands::AddBreakPiece(ZVDBController& controller, ZVEntity* piece,
                                        const std::string& groupName) {
    if (!piece) return;
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", false);
    const int groupOption = ZVWinApp::GetSetting(key, "GroupOption", 0);
    const int attributes = ZVWinApp::GetSetting(key, "Attributes", 0);
    const bool useActiveLevel = ZVWinApp::GetSetting(key, "UseActiveLevel", true);
    // A fresh map per piece: with option 1 each piece gets a sub-group of its own.
    ZVDBController::SubGroupMap subGroups;
    controller.AddNewEntity(piece, useActiveLevel, attributes != 0, groupOption,
                            groupName.empty() ? nullptr : groupName.c_str(), &subGroups);
}

bool ZVTrimBreakCommands::OnTrimBreak(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool trim = IsTrim(id);
        const int variant = Variant(id);
        const bool both = variant == 1, twoBoundaries = variant == 2 || variant == 5, divide = variant == 5;
        std::string groupName;
        if (!trim && PromptBreakGroupName(groupName) != 0) return;
        ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
        Pick entity, first, second;
        bool pickedBoth = false;
        int step = 1;
        const auto leave = [&](Events r) { ZVCommandChain::Leave(*frame, id, r); };
        for (;;) {
            if (step == 1) {
                shown.DeSelectAll(true);
                pickedBoth = false;
                const bool quick =
                    both && trim &&
                    ZVWinApp::GetSetting(ZVWinApp::GetSettingSectionKey("Misc", false), "QuickTrim", 0) != 0;
                Events r;
                if (quick) {
                    entity = first = Pick{};
                    r = doc->GetTwoEntities(true, Text(kQuickTrimPrompt).c_str(), nullptr, nullptr,
                                            entity.entity, entity.inst, first.entity, first.inst, kEntityPick,
                                            &entity.segment, &entity.t, &first.segment, &first.t, nullptr,
                                            nullptr, "TrimEnt", "TrimBnd1");
                    for (Pick* p : {&entity, &first})
                        if (ZVEntity* e = p->entity.get())
                            (void)e->Evaluate(false, false, p->segment, p->t, nullptr, &p->at);
                    pickedBoth = true;
                } else {
                    r = Ask(*doc, Prompt(trim, variant, 0), entity, kEntityPick, "TrimEnt");
                }
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return leave(r);
                ZVEntity* e = entity.entity.get();
                if (!e) continue;
                shown.Select(e, true);
                if (pickedBoth) shown.Select(first.entity.get(), true);
                if (!trim && entity.inst) {
                    Tell(kBreakInView);
                    continue;
                }
                if (e->Closed() && !twoBoundaries) {
                    TellClosed(trim);
                    continue;
                }
                step = pickedBoth ? 3 : 2;
                continue;
            }
            if (step == 2) {
                if (ZVEntity* old = first.entity.get()) shown.DeSelect(old, true);
                const Events r = Ask(*doc, Prompt(trim, variant, 1), first,
                                     both ? kEntityPick : kBoundaryPick, "TrimBnd1");
                if (r == EvBackup) {
                    step = 1;
                    continue;
                }
                if (ZVCommandChain::Ends(r)) return leave(r);
                if (!first.entity.get()) continue;
                shown.Select(first.entity.get(), true);
                step = 3;
                continue;
            }
            ZVEntity* e = entity.entity.get();
            ZVEntity* b1 = first.entity.get();
            if (!e || !b1) {  // deleted while the prompt waited: asked again
                step = 1;
                continue;
            }
            const ZVMatrix view = ConstructionPlane(*doc);
            if (!twoBoundaries) {
                if (both && b1->Closed()) {
                    TellClosed(trim);
                    step = pickedBoth ? 1 : 2;
                    continue;
                }
                if (both && !trim && first.inst) {
                    Tell(kBreakInView);
                    step = 2;
                    continue;
                }
                (void)Operate(controller, shown, [&]() -> int {
                    if (entity.inst)
                        return entity.inst->Trim(entity.entity, entity.segment, entity.t, first.entity,
                                                 first.inst, first.segment, first.t);
                    ZVAtomSet<ZVEntity> pieces;
                    const int rc =
                        both ? e->TrimBreakBoth(trim, nullptr, view, entity.at, entity.segment, entity.t, b1,
                                                first.at, first.segment, first.t, pieces)
                             : e->TrimBreak(trim, false, nullptr, view, entity.at, entity.segment, entity.t,
                                            b1, nullptr, first.at, first.segment, first.t, pieces);
                    if (rc != 0) return rc;
                    const std::vector<ZVEntity*> made = pieces.elements();
                    for (std::size_t i = 0; i < made.size() && i < (both ? 2u : 1u); ++i)
                        AddBreakPiece(controller, made[i], groupName);
                    return 0;
                });
                step = 1;
                continue;
            }
            // The second boundary may be the first one again.
            b1->SetSelectability(true);
            const Events r = Ask(*doc, Prompt(trim, variant, 2), second, kSecondBoundaryPick, "TrimBnd2");
            if (ZVEntity* again = first.entity.get()) again->SetSelectability(false);
            if (r == EvBackup) {
                step = 2;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return leave(r);
            ZVEntity* b2 = second.entity.get();
            if (!b2 || !entity.entity.get() || !first.entity.get()) {
                step = 1;
                continue;
            }
            (void)Operate(controller, shown, [&]() -> int {
                if (entity.inst)  // a view has no divide: both act as double
                    return entity.inst->TrimDouble(entity.entity, entity.segment, entity.t, first.entity,
                                                   first.inst, first.segment, first.t, second.entity,
                                                   second.inst, second.segment, second.t);
                ZVAtomSet<ZVEntity> pieces;
                const int rc = e->TrimBreakDouble(trim, divide, nullptr, view, entity.segment, entity.t, b1,
                                                  nullptr, b2, nullptr, first.at, first.segment, first.t,
                                                  second.at, second.segment, second.t, pieces);
                if (rc != 0) return rc;
                const std::vector<ZVEntity*> made = pieces.elements();
                for (std::size_t i = 0; i < made.size(); ++i) {
                    if (divide && i == 0)
                        KeepOnLevel(made[i], e);  // the far end
                    else if (!trim && (!divide || i == 1))
                        AddBreakPiece(controller, made[i], groupName);
                }
                return 0;
            });
            step = 1;
        }
    });
}

bool ZVTrimBreakCommands::OnTrimBreakMultiple(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool trim = IsTrim(id);
        std::string groupName;
        if (!trim && PromptBreakGroupName(groupName) != 0) return;
        ZVSelectionSet shown(true, true, ZVSelectionSet::kSelectedColour);
        Pick boundary, entity;
        bool haveBoundary = false;
        for (;;) {
            if (!haveBoundary) {
                shown.DeSelectAll(true);
                const Events r = Ask(*doc, Prompt(trim, 3, 0), boundary, kBoundaryPick, "TrimBnd1");
                if (r == EvBackup) return;
                if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
                if (!boundary.entity.get()) continue;
                shown.Select(boundary.entity.get(), true);
                haveBoundary = true;
                continue;
            }
            const Events r = Ask(*doc, Prompt(trim, 3, 1), entity, kEntityPick, "TrimEnt");
            if (r == EvBackup) {
                haveBoundary = false;
                continue;
            }
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
            ZVEntity* e = entity.entity.get();
            ZVEntity* b = boundary.entity.get();
            if (!e) continue;
            if (!b) {
                haveBoundary = false;
                continue;
            }
            if (!trim && entity.inst) {
                Tell(kBreakInView);
            } else if (e->Closed()) {
                TellClosed(trim);
            } else {
                const ZVMatrix view = ConstructionPlane(*doc);
                (void)Operate(controller, shown, [&]() -> int {
                    if (entity.inst)
                        return entity.inst->Trim(entity.entity, entity.segment, entity.t, boundary.entity,
                                                 boundary.inst, boundary.segment, boundary.t);
                    ZVAtomSet<ZVEntity> pieces;
                    const int rc =
                        e->TrimBreak(trim, true, nullptr, view, entity.at, entity.segment, entity.t, b,
                                     nullptr, boundary.at, boundary.segment, boundary.t, pieces);
                    if (rc == 0 && !pieces.elements().empty())
                        AddBreakPiece(controller, pieces.elements().front(), groupName);
                    return rc;
                });
                shown.Select(boundary.entity.get(), true);
            }
            if (ZVEntity* again = entity.entity.get()) shown.DeSelect(again, true);
        }
    });
}

bool ZVTrimBreakCommands::OnTrimBreakPosition(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Solids, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!doc || !frame) return;
        const bool trim = IsTrim(id);
        std::string groupName;
        if (!trim && PromptBreakGroupName(groupName) != 0) return;
        static int method = 1;  // kept between uses
        ZVDBController::ResetPositionMethod(method);
        Pick entity;
        for (;;) {
            const Events r = Ask(*doc, Prompt(trim, 4, 0), entity, kPositionPick, "TrimEnt");
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) return ZVCommandChain::Leave(*frame, id, r);
            ZVEntity* e = entity.entity.get();
            if (!e) continue;
            if (!trim && entity.inst) {
                Tell(kBreakInView);
                continue;
            }
            if (e->Closed()) {
                TellClosed(trim);
                continue;
            }
            ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
            shown.Select(e, true);
            ZVCoord position;
            const Events p = doc->GetPos(Prompt(trim, 4, 1).c_str(), method, position, "TrimPos", nullptr, 0,
                                         nullptr, 0, nullptr, 0, nullptr, true);
            if (p == EvBackup) continue;
            if (ZVCommandChain::Ends(p)) return ZVCommandChain::Leave(*frame, id, p);
            e = entity.entity.get();
            if (!e) continue;
            const ZVMatrix view = ConstructionPlane(*doc);
            (void)Operate(controller, shown, [&]() -> int {
                if (entity.inst)
                    return entity.inst->TrimPos(entity.entity, entity.segment, entity.t, position);
                ZVAtomSet<ZVEntity> pieces;
                const int rc = e->TrimBreakPos(trim, nullptr, view, entity.at, entity.segment, entity.t,
                                               position, pieces);
                if (rc == 0 && !pieces.elements().empty())
                    AddBreakPiece(controller, pieces.elements().front(), groupName);
                return rc;
            });
        }
    });
}

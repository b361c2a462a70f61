/*
 * Places balloons one after another as copies of a template that is kept in the scratch store.
 * OnBalloon gives RunSymbol a maker for that template and the Place step, whose result says
 * whether a balloon was placed, the sheet is wanted again or the command ends. A copy is made
 * inside a zv_experiment and is kept as a step only when change.note_state and cmd.NoteState are
 * reached; the earlier ways out skip both. The template is shared by the passes: Advance alters
 * its number after a placement, so the next copy carries the new one.
 */
#include "create/symbols/ZVBalloonCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVTextAnim.h"
#include "app/frame/ZVPageModel.h"
#include "create/symbols/ZVBalloonNumber.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <memory>
#include <string>
#include <utility>

int ZVBalloonCommand::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::Drop;
using B = ZVBalloonCommand;
namespace K = ZVOptionKeys;
const K::Int kIncrement{"Detail", "BalloonIncrement", 1};
const K::String kText{"Detail", "BalloonText", "1"};

void Dispatch(ZVDBController& controller, unsigned) {
    (void)B::OnBalloon(controller);
}

// Used after BuildLeaders both for the first leader and in the rebuild hook for further ones, so
// that all of them get their attributes with the same flag.
void LeaderAttribs(ZVPartDoc& doc, ZVBalloon& balloon) {
    zv_create::LeaderAttribs(doc, balloon, false);
}

// The template's number steps on, and the next run starts from it.
void Advance(ZVBalloon& templ) {
    const int increment = K::Read(kIncrement);
    // With a zero increment neither the template nor the stored text is touched, so a series
    // repeats one number.
    if (increment == 0) return;
    const std::string next = NextBalloonText(static_cast<std::string>(templ.GetPrimaryText()), increment);
    templ.SetPrimaryText(next.c_str());
    templ.OnUpdate();
    (void)K::Write(kText, next);
}

// A stacked balloon: the text it stacks against is picked (anything but a text is asked again), the
// side comes from where it was picked, and the balloon follows that text without leaders. It joins
// the sheet's level or the active one, never a drawing instance, even when the text was picked in
// one. 0 once placed, else the back-up to the sheet or an ending.
Events PlaceStacked(Command& cmd, ZVBalloonSheetPort& sheet, ZVBalloon& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    const std::string prompt = Command::Text(B::kStackPrompt);
    for (;;) {
        zv_experiment change(&doc);
        auto* balloon = zv_create::Copy(doc, templ);
        // The copy may be gone by the time the prompt returns; held shows that, while the raw
        // balloon pointer would not.
        const zv_ptr<ZVEntity> held = zv_create::Hold(balloon);
        balloon->ClearLeaders();
        zv_create::ActiveAttribs(doc, *balloon);
        balloon->OnUpdate();
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        Events r;
        {
            // The mask lives only in this block, so it is gone before the answer is judged and
            // before the next prompt sets up its own.
            ZVSystemMask texts;
            (void)texts.SetEntities({static_cast<ZVMaskTypes>(38)});
            ZVTextAnim anim(balloon, 0, false, true);
            r = doc.GetOneEntity(prompt.c_str(), picked, inst, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &anim);
            anim.SetData(nullptr, 0);
        }
        // Back-up and endings have to leave here, because the next test takes anything but EvNone
        // as a reason to ask again.
        if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
        auto* other = dynamic_cast<ZVText*>(picked.get());
        if (r != EvNone || !other || other == balloon || !held.get()) continue;
        ZVCoord at(0, 0, 0);
        // Without a last pick the zero point goes through the text's own ToWorld, so the side is
        // then reckoned from the text's origin.
        if (cmd.frame.GetLastWorldPick(at) == nullptr) other->ToWorld(at);
        balloon->ComputeStackingAlign(other, at);
        // The null instance is what keeps the balloon on a level; inst still goes into the
        // location below, so that the text is found through its drawing instance.
        if (!zv_create::Own(cmd, sheet, *balloon, nullptr)) return EvBackup;
        auto* loc = doc.GetGDoc().create<ZVEntityLoc>(at, picked, inst, nullptr);
        if (balloon->SetBaseLoc(loc) != 0) continue;
        // Reached only after the base location was accepted. The number steps on last, so a failed
        // try uses none up.
        change.note_state();
        cmd.NoteState();
        placed = true;
        Advance(templ);
        return EvNone;
    }
}

// The position steps of one balloon: 0 after it was placed (and its further leaders ended by
// accept or back-up), else the back-up to the sheet or an ending.
Events Place(Command& cmd, ZVBalloonSheetPort& sheet, ZVBalloon& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    const int leaderType = templ.GetLeaderType();
    if (leaderType == 3) return PlaceStacked(cmd, sheet, templ, placed);
    const bool leader = leaderType != 0;
    for (;;) {
        zv_experiment change(&doc);
        auto* balloon = zv_create::Copy(doc, templ);
        const zv_ptr<ZVEntity> held = zv_create::Hold(balloon);
        const ZVMatrix cplane = zv_create::CPlane(doc);
        ZVDrawInst* leaderInst = nullptr;
        // Height of the leader point above the working plane, handed to the drag: a tip 5 above
        // the plane has the balloon dragged at 5. Without a leader it stays 0.
        double height = 0;
        if (leader) {
            g_ptr<ZVLocation> tip;
            const Events r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(B::kLeaderPrompt).c_str(), B::s_method, tip, "loc"));
            // Must come before the r > 9 test, since the back-up is itself above 9 and would
            // otherwise just ask again.
            if (r == EvBackup || ZVCommandChain::Ends(r)) {
                Drop(tip);
                return r;
            }
            if (r > 9 || !tip.get()) {
                Drop(tip);
                continue;
            }
            ZVCoord point;
            (void)tip->GetCoord(point);
            leaderInst = tip->GetDrawInst();
            // The balloon takes its axes from the plane and its origin from the leader point.
            ZVMatrix m = cplane;
            m.TranslateTo(point);
            (void)balloon->SetNetMatrix(m, true);
            ZVCoord local = point;
            doc.WorldToCPlane(local);
            height = local.z();
            // Leaders that came with the template's copy are dropped first, so that the picked tip
            // is the first one; the attributes follow once the leaders are built.
            balloon->ClearLeaders();
            balloon->AppendLocation(tip.get());
            balloon->BuildLeaders();
            LeaderAttribs(doc, *balloon);
        } else {
            (void)balloon->SetNetMatrix(cplane, true);
        }
        zv_create::ActiveAttribs(doc, *balloon);
        balloon->OnUpdate();
        g_ptr<ZVLocation> at;
        const Events r =
            zv_create::DragTo(doc, *balloon, B::kPositionPrompt, B::s_method, at, nullptr, height);
        if (ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        if (r == EvBackup) {
            Drop(at);
            // Without a leader there is no earlier step to return to, so the back-up goes to the
            // sheet. With one, the loop starts again with a fresh copy.
            if (!leader) return r;
            continue;  // the leader point again
        }
        if (r > 9 || !at.get() || !held.get()) {
            Drop(at);
            continue;
        }
        ZVCoord where;
        (void)at->GetCoord(where);
        ZVDrawInst* inst = at->GetDrawInst();
        balloon->MoveBase(cplane, where);
        (void)balloon->SetBaseLoc(at.get());
        // The instance of the balloon's own position wins; that of the leader point counts only
        // when the position has none.
        ZVDrawInst* tagged = inst ? inst : leaderInst;
        if (!zv_create::Own(cmd, sheet, *balloon, tagged)) return EvBackup;
        change.note_state();
        cmd.NoteState();
        placed = true;
        // Done before any further leaders are asked for, so a balloon with several leaders uses
        // one number, and placed stays true even if those prompts end the command.
        Advance(templ);
        if (leaderType != 4) return EvNone;
        zv_create::MoreLeaders more{B::kMorePrompt};
        // The hook captures local variables by reference, so it may only be called while
        // AddLeaders runs and must not be stored beyond that.
        more.rebuild = [&] {
            balloon->BuildLeaders();
            LeaderAttribs(doc, *balloon);
        };
        return zv_create::AddLeaders(cmd, *balloon, held, tagged, B::s_method, more);
    }
}

}  // namespace

void ZVBalloonCommand::SetSheetFactory(SheetFactory factory) {
    // The slot is chosen by the symbol type. Setting an empty function clears it, and
    // HasSheetFactory then answers false.
    zv_create::Factory<ZVBalloon>() = std::move(factory);
}

bool ZVBalloonCommand::HasSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVBalloon>());
}

void ZVBalloonCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVBalloonCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVBalloonCommand::OnBalloon(ZVDBController& controller) {
    zv_create::Symbol<ZVBalloon> symbol{zv_create::SymbolMember::Balloon, s_method};
    // The stored text is read when the template is made, not at installation, so a new run picks
    // up the number that Advance wrote last.
    symbol.templ = [](ZVPartDoc& doc) {
        return ZVStore::scratch().create<ZVBalloon>(nullptr, zv_create::ActiveText(doc), ZVMatrix(), nullptr,
                                                    0, 0, 1.5, zv_string(K::Read(kText)), zv_string(""),
                                                    nullptr);
    };
    symbol.place = &Place;
    return zv_create::RunSymbol(controller, symbol);
}

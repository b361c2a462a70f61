/*
 * Places datum symbols and datum targets through the common symbol loop. OnDatum and OnDatumTarget
 * each give RunSymbol a template maker and a placing step; that step copies the template, settles
 * the leader or target location, and then calls Position, which both share, to drag the symbol and
 * give it its owner. A back-up from Position returns to the leader or target point where there is
 * one. The copy lives in a zv_experiment, and a pass counts as placed only after change.note_state
 * and cmd.NoteState.
 */
#include "create/symbols/ZVDatumCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVTextAnim.h"
#include "create/symbols/ZVEditMoveSelect.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/curves/ZVArc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <memory>
#include <utility>

int ZVDatumCommands::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::CPlane;
using zv_create::Drop;
using D = ZVDatumCommands;

void Dispatch(ZVDBController& controller, unsigned id) {
    // Any id other than kDatumId runs the target command; this holds because Install registers
    // just these two.
    if (id == D::kDatumId)
        (void)D::OnDatum(controller);
    else
        (void)D::OnDatumTarget(controller);
}

// The symbol's position: 0 placed, 13 the back-up, else an ending.
Events Position(Command& cmd, ZVText& text, double height, ZVDrawInst* earlier, ZVLevel* sheetLevel,
                const zv_ptr<ZVEntity>& held, bool attribs) {
    ZVPartDoc& doc = cmd.doc;
    for (;;) {
        // Set again on every round, so a repeated drag shows the symbol with the attributes active
        // at that moment.
        zv_create::ActiveAttribs(doc, text);
        text.OnUpdate();
        g_ptr<ZVLocation> at;
        const Events r = zv_create::DragTo(doc, text, D::kPositionPrompt, D::s_method, at, nullptr, height);
        // The back-up (13) is above 9, so it has to be caught before the next test, which would
        // ask again instead of returning it.
        if (r == EvBackup || ZVCommandChain::Ends(r)) {
            Drop(at);
            return r;
        }
        // held is tested along with the answer because the symbol may have gone during the prompt;
        // text must not be used after that.
        if (r > 9 || !at.get() || !held.get()) {
            Drop(at);
            continue;
        }
        // Read after the drag, so the symbol is moved in the plane that is active when the
        // position is given.
        const ZVMatrix cplane = CPlane(doc);
        ZVCoord where;
        (void)at->GetCoord(where);
        ZVDrawInst* inst = at->GetDrawInst();
        text.MoveBase(cplane, where);
        (void)text.SetBaseLoc(at.get());
        // Only datums ask for this. Their leader attributes are set once before the drag and again
        // here, after the base has moved.
        if (attribs) zv_create::LeaderAttribs(doc, text, true);
        // The instance under the symbol's position goes first, and the one of the leader or target
        // point stands in when there is none. A refusal is returned as a back-up, which the
        // callers treat like the user's own.
        if (!zv_create::Own(cmd, sheetLevel, text, inst ? inst : earlier)) return EvBackup;
        text.SetDispView(zv_create::ActiveDispView());
        return EvNone;
    }
}

// The placing of one datum: 0 placed, else the back-up to the sheet or an ending.
Events PlaceDatum(Command& cmd, ZVDatumSheetPort& sheet, const ZVDatum& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    // The leader type comes from the sheet and not from the template, and is read once, so it
    // holds for all tries of this placement.
    const int type = sheet.LeaderType();
    for (;;) {
        // Made anew on each round: a back-up or an unusable answer drops this try with its copy,
        // and the next starts from the unchanged template.
        zv_experiment change(&doc);
        auto* datum = zv_create::Copy(doc, templ);
        const zv_ptr<ZVEntity> held = zv_create::Hold(datum);
        ZVDrawInst* leaderInst = nullptr;
        double height = 0;
        if (type == 2) {
            zv_ptr<ZVEntity> curve;
            int segment = 1;
            double t = 0;
            Events r;
            {
                // Limits the pick to curves, which the Length call below depends on; the block
                // ends the mask with the prompt.
                ZVSystemMask mask;
                (void)mask.SetEntities(
                    {ZVMask_Line, ZVMask_Arc, ZVMask_Polyline, ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS});
                r = doc.GetOneEntity(Command::Text(D::kCurvePrompt).c_str(), curve, leaderInst, 0, &segment, &t);
            }
            if (r == EvBackup || ZVCommandChain::Ends(r)) return r;
            // A pick that yields no curve asks again, after back-up and endings have left above.
            if (r != 0 || !curve.get()) continue;
            ZVLocation* loc = nullptr;
            if (auto* arc = dynamic_cast<ZVArc*>(curve.get())) {
                // On an arc the symbol stays with its centre.
                loc = doc.GetGDoc().create<ZVRadialLoc>(zv_ptr<ZVArc>(zv_ptr_base(arc, 6)), true, 0.0, leaderInst,
                                                        nullptr);
            } else {
                // The distance is measured from the start (segment 1, parameter 0) to the picked
                // segment and parameter. A line picked 4 units from its start gives 4, and that is
                // what the location stores. If the length can't be found, the curve is asked for
                // again.
                double along = 0;
                if (curve->Length(1, 0.0, segment, t, along, nullptr, nullptr) != 0) continue;
                loc = doc.GetGDoc().create<ZVAlongEntLoc>(curve, along, true, true, leaderInst, nullptr);
            }
            (void)datum->SetNetMatrix(CPlane(doc), true);
            datum->SetLeaderLoc(loc);
        } else {
            g_ptr<ZVLocation> tip;
            // Types 0 and 1 differ in the prompt and, further down, in the drag height; the point
            // is taken the same way.
            const unsigned prompt = type == 0 ? D::kLeaderPrompt : D::kInLinePrompt;
            const Events r =
                zv_create::PositionAnswer(doc.GetPos(Command::Text(prompt).c_str(), D::s_method, tip));
            if (r == EvBackup || ZVCommandChain::Ends(r)) {
                Drop(tip);
                return r;
            }
            if (r > 9 || !tip.get()) {
                Drop(tip);
                continue;
            }
            leaderInst = tip->GetDrawInst();
            // Only a free leader point sets the height: a tip 3 above the plane has the symbol
            // dragged at 3. For the other types the drag stays at height 0.
            if (type == 0) {
                ZVCoord point;
                (void)tip->GetCoord(point);
                doc.WorldToCPlane(point);
                height = point.z();
            }
            (void)datum->SetNetMatrix(CPlane(doc), true);
            datum->SetLeaderLoc(tip.get());
        }
        // Needs the leader location set above, whichever branch made it, and comes before the drag
        // so that the symbol is shown with its leader's attributes.
        zv_create::LeaderAttribs(doc, *datum, true);
        const Events r = Position(cmd, *datum, height, leaderInst, sheet.Level(), held, true);
        if (r == EvBackup) continue;  // the leader again
        if (r != EvNone) return r;
        change.note_state();
        cmd.NoteState();
        placed = true;
        return EvNone;
    }
}

// The placing of one datum target: its target point when its leader style has one, then its
// position; the copy is made afresh for each pass.
Events PlaceTarget(Command& cmd, ZVDatumTargetSheetPort& sheet, const ZVDatumTarget& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    // Style 0 has no target point, which also decides where a back-up leads.
    const bool pointed = templ.GetLeaderStyle() != 0;
    for (;;) {
        g_ptr<ZVLocation> target;
        ZVDrawInst* targetInst = nullptr;
        if (pointed) {
            const Events r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(D::kTargetPrompt).c_str(), D::s_method, target));
            if (r == EvBackup || ZVCommandChain::Ends(r)) {
                Drop(target);
                return r;
            }
            if (r > 9 || !target.get()) {
                Drop(target);
                continue;
            }
            targetInst = target->GetDrawInst();
        }
        // Opened only after the target point is known, so asking for that point again leaves no
        // copy behind.
        zv_experiment change(&doc);
        auto* symbol = zv_create::Copy(doc, templ);
        const zv_ptr<ZVEntity> held = zv_create::Hold(symbol);
        // For a symbol without a target point the null clears whatever location the copy might
        // have brought along.
        symbol->SetTargetLoc(pointed ? target.get() : nullptr);
        // Unlike a datum, a target is dragged at height 0 and gets no leader attributes.
        const Events r = Position(cmd, *symbol, 0.0, targetInst, sheet.Level(), held, false);
        if (r == EvBackup) {
            // With no target point to ask for again, the back-up goes to the sheet.
            if (!pointed) return r;
            continue;  // the target point again; the copy goes with the change
        }
        if (r != EvNone) return r;
        change.note_state();
        cmd.NoteState();
        placed = true;
        return EvNone;
    }
}

}  // namespace

void ZVDatumCommands::SetDatumSheetFactory(DatumSheetFactory factory) {
    // The datum sheet has its own port type, so its slot is named by symbol and port; the target's
    // slot below uses the default port.
    zv_create::Factory<ZVDatum, ZVDatumSheetPort>() = std::move(factory);
}

void ZVDatumCommands::SetTargetSheetFactory(TargetSheetFactory factory) {
    zv_create::Factory<ZVDatumTarget>() = std::move(factory);
}

bool ZVDatumCommands::HasDatumSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVDatum, ZVDatumSheetPort>());
}

bool ZVDatumCommands::HasTargetSheetFactory() {
    return static_cast<bool>(zv_create::Factory<ZVDatumTarget>());
}

void ZVDatumCommands::Install() {
    // Both ids share one Dispatch, so an id added here needs its own branch there, or it would run
    // the target command. Uninstall has to name the same ids.
    zv_create::Provide({kDatumId, kTargetId}, &Dispatch);
}

void ZVDatumCommands::Uninstall() {
    zv_create::Withdraw({kDatumId, kTargetId});
}

bool ZVDatumCommands::OnDatum(ZVDBController& controller) {
    zv_create::Symbol<ZVDatum, ZVDatumSheetPort> symbol{zv_create::SymbolMember::Datum, s_method};
    symbol.templ = [](ZVPartDoc& doc) {
        // The template is made in the scratch store, not in the part; PlaceDatum copies it into
        // the part for each try. A new template starts with the label A.
        return ZVStore::scratch().create<ZVDatum>(nullptr, zv_create::ActiveText(doc), "A", 0, ZVMatrix(),
                                                  nullptr, nullptr);
    };
    symbol.place = &PlaceDatum;
    return zv_create::RunSymbol(controller, symbol);
}

bool ZVDatumCommands::OnDatumTarget(ZVDBController& controller) {
    zv_create::Symbol<ZVDatumTarget> symbol{zv_create::SymbolMember::DatumTarget, s_method};
    symbol.templ = [](ZVPartDoc& doc) {
        return ZVStore::scratch().create<ZVDatumTarget>(nullptr, zv_create::ActiveText(doc), ZVMatrix());
    };
    symbol.place = &PlaceTarget;
    // A move is not repeated: after one the sheet comes back, as after an edit.
    symbol.move = [](Command& cmd, ZVMaskTypes type, unsigned prompt) {
        // Only success is turned into a back-up; other results go to the loop unchanged, so an
        // ending still ends the command.
        const Events r = MoveSelect(cmd.doc, type, prompt);
        return r == EvNone ? EvBackup : r;
    };
    return zv_create::RunSymbol(controller, symbol);
}

/*
 * Places coordinate dimensions modelled on a template that a sheet edits. The command makes the
 * template in the scratch store, obtains the sheet from the registered factory and gives
 * RunSymbolLoop two hooks, one showing the sheet and one running Place. Place asks an origin, then
 * repeats a pass of position and text against it, and returns on a back-up from the origin or on
 * an ending. A factory has to be registered before the command runs, since without one it returns
 * before any prompt.
 */
#include "create/dimensions/ZVCoordDimCommand.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/commands/ZVTextAnim.h"
#include "app/startup/ZVAppQueries.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/curves/ZVPoint.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/settings/ZVDimAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"

#include <utility>
#include <vector>

int ZVCoordDimCommand::s_method = 0;

namespace {

using zv_create::Command;
using zv_create::Drop;
using CD = ZVCoordDimCommand;

// A function-local static is constructed on first use, so registration works even during another
// unit's static initialisation. The reference lets SetSheetFactory assign through it.
CD::SheetFactory& Factory() {
    static CD::SheetFactory factory;
    return factory;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    (void)ZVCoordDimCommand::OnCoordinateDimension(controller, id);
}

// Deep copies a single location and takes the front of the result. Null comes back for a null
// location, one without a molecule, or a failed copy.
ZVLocation* CopyOf(ZVLocation* loc) {
    if (!loc || !loc->molecule()) return nullptr;
    const std::vector<GAtom*> copies = g_partial_deep_copy({loc}, {});
    return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
}

// The record of a new dimension: the active detail settings, the template's entity attributes with
// their unset fields from the active ones, and the template's unit and dual unit groups; the
// dimension shows dual units only through its display type.
ZVDimAttrib NewAttrib(const ZVPartDoc& doc, const ZVCoordinateDim& templ) {
    ZVDimAttrib record;
    doc.HandleDimAttrib(record, nullptr, true, true);
    ZVDimAttrib own;
    templ.GetAttrib(own);
    // The template's entity attributes must be in place before HandleAttrib completes them;
    // assigned afterwards, they would overwrite the filled fields with unset ones.
    record.entity = own.entity;
    doc.HandleAttrib(record.entity, &record.entity, true);
    record.units = own.units;
    record.showUnitLabel = own.showUnitLabel;
    record.unitLabel = own.unitLabel;
    record.unitScale = own.unitScale;
    record.useDual = false;
    record.dualUnits = own.dualUnits;
    record.showDualLabel = own.showDualLabel;
    record.dualLabel = own.dualLabel;
    record.dualConversion = own.dualConversion;
    return record;
}

// The position steps: the origin, then dimensioned positions with their texts until a back-up
// from the origin (13) or an ending.
Events Place(Command& cmd, ZVCoordDimSheetPort& sheet, const ZVCoordinateDim& templ, bool& placed) {
    ZVPartDoc& doc = cmd.doc;
    g_ptr<ZVLocation> origin;
    ZVCoord from;
    // The first dimension placed from an origin takes the picked location, the later ones copies
    // of it: nothing is left over to forget once a dimension is noted.
    bool originTaken = false;
    // Takes two values: 4 asks the origin, 5 runs a pass of position and text.
    int step = 4;
    for (;;) {
        if (step == 4) {
            Drop(origin);
            // No dimension holds the new origin yet, so the first one built from it may take the
            // location itself.
            originTaken = false;
            const Events r = zv_create::PositionAnswer(
                doc.GetPos(Command::Text(CD::kOriginPrompt).c_str(), CD::s_method, origin));
            if (r == EvBackup || ZVCommandChain::Ends(r)) {
                Drop(origin);
                return r;
            }
            // GetCoord also fills from, which marks the origin on screen during the passes that
            // follow.
            if (r > 9 || !origin.get() || origin->GetCoord(from) != ZVLocation::Valid) continue;
            step = 5;
            continue;
        }
        // Lives for one pass and is set up again by the next, so it is gone whenever the origin is
        // asked anew.
        ZVTempMarker originMarker(&doc, from, 1);
        g_ptr<ZVLocation> dimensioned;
        Events r = zv_create::PositionAnswer(
            doc.GetPos(Command::Text(CD::kPointPrompt).c_str(), CD::s_method, dimensioned));
        if (r == EvBackup) {
            Drop(dimensioned);
            step = 4;
            continue;
        }
        if (ZVCommandChain::Ends(r)) {
            Drop(dimensioned);
            Drop(origin);
            return r;
        }
        ZVCoord to;
        if (r > 9 || !dimensioned.get() || dimensioned->GetCoord(to) != ZVLocation::Valid) {
            Drop(dimensioned);
            continue;
        }
        const bool point = sheet.Point();
        // The check is skipped when the sheet asks for points, because the pass then creates a
        // point at the position itself.
        if (!point && ZVAppQueries::IsBadLocation(dimensioned.get())) {
            Command::Message(CD::kBadLocation, ZVMB::IconError);
            Drop(dimensioned);
            continue;
        }
        ZVTempMarker pointMarker(&doc, to, 1);
        const ZVDimAttrib attrib = NewAttrib(doc, templ);
        ZVMatrix cplane;
        if (doc.GetActiveCPlaneMatrix(cplane) != 0) cplane = ZVMatrix();
        const ZVDatabase* db = doc.GetDatabase();
        const unsigned char units = db ? db->GetUnits() : 0;
        const double scale = db ? db->GetUnitScale() : 1.0;
        // Everything of one placement is one step: abandoned at the text prompt, it goes with it.
        zv_experiment change(&doc);
        // Created without an owner but inside the experiment, so an abandoned pass takes the point
        // with it; it joins the level together with the dimension.
        ZVPoint* mark = point ? doc.GetGDoc().create<ZVPoint>(nullptr, attrib.entity, to) : nullptr;
        // Of three dimensions placed from one origin, the first holds the picked location and the
        // second and third hold copies of it.
        auto* dim = doc.GetGDoc().create<ZVCoordinateDim>(
            nullptr, attrib, cplane, units, scale, templ.Is3D(), templ.GetShrink(), templ.GetDisplayType(),
            originTaken ? CopyOf(origin.get()) : origin.get(), dimensioned.get(), nullptr);
        // One record serves twice: the arrow attributes are set on the dimension before the
        // leader's are read into it.
        ZVBasicAttrib component;
        doc.GetArrowAttrib(component);
        dim->SetArrowAttrib(component);
        doc.GetLeaderAttrib(component);
        dim->SetLeaderAttrib(component);
        dim->SetArrowStyle(attrib.arrowStyle);
        const zv_ptr<ZVEntity> held(zv_ptr_base(dim, 6));
        ZVTextAnim anim(dim, 0, false, true);
        anim.SetData(dim, 0);
        // The drag height is the world z of the dimension's local origin: if that origin lies at z
        // 10, the text moves at height 10.
        ZVCoord base(0, 0, 0);
        dim->ToWorld(base);
        anim.SetHeight(base.z());
        dim->RefreshDisplay();
        g_ptr<ZVLocation> text;
        r = zv_create::PositionAnswer(
            doc.GetPos(Command::Text(CD::kTextPrompt).c_str(), CD::s_method, text, nullptr, &anim));
        anim.SetData(nullptr, 0);
        // Gathers the outcomes that place no text. An ending also drops the origin and returns;
        // the others keep the origin and start another pass.
        if (r == EvBackup || ZVCommandChain::Ends(r) || r > 9 || !text.get() || !held.get()) {
            Drop(text);
            if (ZVCommandChain::Ends(r)) {
                Drop(origin);
                return r;
            }
            // A back-up is 13 and so above 9: the message appears when a position was answered but
            // the dimension no longer exists.
            if (r <= 9 && !held.get()) Command::Message(CD::kNotMade, ZVMB::IconError);
            continue;  // the next dimensioned position (13 too: back to it)
        }
        (void)dim->SetNetMatrix(cplane, true);
        (void)dim->SetBaseLoc(text.get());
        // The level chosen on the sheet wins; the command's own level is the fallback.
        ZVLevel* level = sheet.Level();
        if (!level) level = cmd.Level();
        if (!level) continue;
        // The dimension and its point get their owner before note_state, so that joining the level
        // belongs to the noted step.
        level->add_entity(dim);
        if (mark) level->add_entity(mark);
        change.note_state();
        cmd.NoteState();
        // Set after the step is noted: a first dimension abandoned at its text leaves this false,
        // and the next pass uses the picked origin again instead of a copy.
        originTaken = true;
        placed = true;
    }
}

}  // namespace

// Replaces an earlier factory. An empty function unregisters it, and HasSheetFactory then returns
// false.
void ZVCoordDimCommand::SetSheetFactory(SheetFactory factory) {
    Factory() = std::move(factory);
}

bool ZVCoordDimCommand::HasSheetFactory() {
    return static_cast<bool>(Factory());
}

void ZVCoordDimCommand::Install() {
    zv_create::Provide({kId}, &Dispatch);
}

void ZVCoordDimCommand::Uninstall() {
    zv_create::Withdraw({kId});
}

bool ZVCoordDimCommand::OnCoordinateDimension(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        if (id != kId) return;
        zv_create::ResetPositionMethod(s_method);
        ZVPartDoc& doc = cmd.doc;
        // The template the sheet's pages change: outside the part's store, so that it never joins
        // the part nor its undo steps.
        ZVDimAttrib attrib;
        doc.HandleDimAttrib(attrib, nullptr, true, true);
        auto* templ = ZVStore::scratch().create<ZVCoordinateDim>();
        // Forgets the template on each way out, including the early return without a sheet. It is
        // declared before the sheet, and locals are destroyed in reverse order, so the sheet goes
        // before the template it was built on.
        struct Forget {
            ZVCoordinateDim* templ;
            ~Forget() { g_forget(templ); }
        } forget{templ};
        // The template gets the active settings before the factory sees it, so the sheet starts
        // from them.
        templ->SetAttrib(attrib);
        std::unique_ptr<ZVCoordDimSheetPort> sheet = Factory() ? Factory()(doc, *templ) : nullptr;
        if (!sheet) return;
        zv_create::SymbolHooks hooks;
        // Both hooks capture locals by reference, so they must not be kept beyond this call.
        hooks.sheet = [&] { return sheet->Show(); };
        hooks.place = [&](bool& placed) { return Place(cmd, *sheet, *templ, placed); };
        zv_create::RunSymbolLoop(cmd, zv_create::SymbolMember::CoordinateDim, hooks);
    });
}

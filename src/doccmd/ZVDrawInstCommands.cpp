// ZVDrawInstCommands: the layout's drawing-view commands.
#include "doccmd/ZVDrawInstCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDrawInstAnim.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVPartController.h"
#include "app/commands/ZVSelectionExport.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVLayoutInstanceOps.h"
#include "core/ZVMath.h"
#include "core/zv_ptr_set.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "select/ZVPrompts.h"
#include "services/ZVDefaultBool.h"
#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <numbers>
#include <string>

namespace {

using Ops = ZVLayoutInstanceOps;

constexpr ZVMaskTypes kViewsOnly = ZVDrawInst::kMaskType;
constexpr unsigned long kPickFlags = 0x20;
constexpr unsigned long kGenSelFlags = 34, kGenSelButtons = 93;
constexpr unsigned long kAllButtons = 0x1FFF;
constexpr unsigned kDragPrompt = 10040;  // Where the view goes

// The prompt "Pick the <what>".
std::string PickPrompt(unsigned format, unsigned what) {
    // The loaded noun is a temporary string that lives until the whole expression is done, so its
    // c_str stays valid while FormatString reads it.
    return ZVWinApp::FormatString(format, {ZVWinApp::LoadString(what).c_str()});
}

// Leaves the command as the ending event says; 13 from the first step ends it quietly.
// What lies on the sheet's levels (child levels too) and in its views.
std::unordered_set<const ZVEntity*> SheetContents(const ZVLayout& sheet) {
    // A set, because an entity may be met twice, once on its level and once as a member tagged to
    // a view. RecordBuilt compares two such sets, taken before and after a modelize, to learn what
    // was built.
    std::unordered_set<const ZVEntity*> out;
    for (ZVLevel* top : sheet.GetLevels()) {
        // GetChildLevels does not count on the top level being in its answer, so the top level is
        // put in front and its own entities are gathered in the same loop.
        std::vector<ZVLevel*> levels = top->GetChildLevels();
        levels.insert(levels.begin(), top);
        for (ZVLevel* level : levels)
            for (ZVEntity* e : level->entities()) {
                // A view counts as content itself, and so do the entities tagged to it.
                out.insert(e);
                if (ZVDrawInst* view = ZVDrawInst::downcast(e))
                    for (ZVEntity* member : view->GetTaggedEntities()) out.insert(member);
            }
    }
    return out;
}

// While recording: the export of what a modelize built (not in `before`), levels first, so that a
// replay builds the same entities. The command's own NoteState line follows.
void RecordBuilt(const ZVLayout& sheet, const std::unordered_set<const ZVEntity*>& before) {
    // Only a recorded macro needs the export; otherwise the command's work is already complete.
    if (!ZVWinApp::IsRecording()) return;
    std::vector<ZVEntity*> built;
    // What is on the sheet now but not in the earlier set was built: with A and B before and A, B
    // and C now, only C is exported. The cast is needed because the exporter takes pointers to
    // changeable entities.
    for (const ZVEntity* e : SheetContents(sheet))
        if (!before.count(e)) built.push_back(const_cast<ZVEntity*>(e));
    if (built.empty()) return;
    // The set yields its elements in no fixed order, so they are sorted by id to give the recorded
    // text a repeatable order.
    std::sort(built.begin(), built.end(),
              [](const ZVEntity* a, const ZVEntity* b) { return a->GetID() < b->GetID(); });
    // With an error code these filesystem calls report failures in it instead of throwing. The
    // code is not looked at: Write's own result below decides whether anything is recorded.
    std::error_code ec;
    // The sheet's address makes the folder name differ between sheets that exist at the same time
    // in this process.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(ec) /
        ("zv-modelize-" + std::to_string(reinterpret_cast<std::uintptr_t>(&sheet)));
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / "built.zml";
    if (ZVSelectionExport::Write(built, path.string()).ok()) {
        // Read in binary mode so that the text reaches the macro byte for byte, without line ends
        // being translated.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The export closes with its own NoteState line. It is cut off because the command records
        // one afterwards, and a replay would otherwise note two states for one command. The line
        // is ten characters with its line end, so a text of 50 characters ending in it is cut to
        // 40.
        const std::string closing = "NoteState\n";
        if (text.size() >= closing.size() &&
            text.compare(text.size() - closing.size(), closing.size(), closing) == 0)
            text.erase(text.size() - closing.size());
        (void)ZVWinApp::MacroWrite(text);
    }
    // The reader went out of scope with the block above and closed the file, which Windows
    // requires before the folder can be deleted.
    std::filesystem::remove_all(folder, ec);
}

// Hands the ending event to the command chain of the main frame. Without a frame there is no chain
// to leave, and the caller's own return is all that ends the command.
void End(unsigned id, Events e) {
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) ZVCommandChain::Leave(*frame, id, e);
}

// A view the command may change: picks until one is given (section and frozen views are refused
// with their message); false when the pick ended with an event, handed to `ending`.
bool PickUsable(ZVPartDoc& doc, ZVDrawInst*& inst, unsigned promptId, Events& ending, bool frozenToo = true) {
    // Writes inst only when it answers true and ending only when it answers false, so a caller
    // must look at the result first. Refused views are reported and asked for again here, which
    // spares the commands that check.
    for (;;) {
        ZVDrawInst* picked = nullptr;
        const Events e = ZVDrawInstCommands::PickInstance(doc, picked, promptId);
        if (e != EvNone) {
            ending = e;
            return false;
        }
        // A pick can end without an event and still give no view; that is asked again and not
        // taken as an ending.
        if (!picked) continue;
        // Refusal answers 0 for a view that may be changed and otherwise the id of the message to
        // show. With frozenToo false a frozen view is let through, for commands that only read
        // from it or copy out of it.
        if (const unsigned why = Ops::Refusal(picked, frozenToo); why != 0) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, why);
            continue;
        }
        inst = picked;
        return true;
    }
}

// Turns a selection into a plain list and drops null entries and ghosts, so the commands can work
// on the result without checking each entity again.
std::vector<ZVEntity*> Entities(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost()) out.push_back(e);
    return out;
}

// GetPos answers the position method it used (1-9) when it took a position.
bool PositionTaken(Events e) {
    // Relies on EvMenu1 to EvMenu9 being consecutive. EvNone and EvMenu11 both lie outside the
    // range, which is why OnViewCentre tests EvMenu11 by itself.
    return e >= EvMenu1 && e <= EvMenu9;
}

// Holds the one sheet runner that SetNewViewSheet stores and OnNewView calls; it starts out empty.
ZVDrawInstCommands::NewViewSheet& Sheet() {
    static ZVDrawInstCommands::NewViewSheet sheet;
    return sheet;
}

// A null view, or one that lies on no layout, leaves the active view as it is.
void MakeActive(ZVDrawInst* inst) {
    if (ZVLayout* sheet = inst ? inst->GetLayout() : nullptr) sheet->SetActiveInstance(inst);
}

}  // namespace

// Clears the old registrations first, so a repeated call does not add a second set. Each id
// registered here must also be in the list of Uninstall.
void ZVDrawInstCommands::Install() {
    Uninstall();
    // The view class is given the drag as a callback, since the prompts and the position input it
    // uses belong to this layer.
    ZVDrawInst::SetMoveDrag(&DragView);
    ZVPartController::ProvideCommands(kBorder, kBorder, &OnBorder);
    ZVPartController::ProvideCommands(kSetActive, kSetActive, &OnSetActive);
    ZVPartController::ProvideCommands(kFreeze, kFreeze, &OnFreeze);
    ZVPartController::ProvideCommands(kRotate, kRotate, &OnRotate);
    ZVPartController::ProvideCommands(kScale, kScale, &OnScale);
    ZVPartController::ProvideCommands(kScaleMany, kScaleMany, &OnScaleMany);
    ZVPartController::ProvideCommands(kBlank, kBlank, &OnBlank);
    ZVPartController::ProvideCommands(kUnblank, kUnblank, &OnUnblank);
    ZVPartController::ProvideCommands(kTag, kTag, &OnTag);
    ZVPartController::ProvideCommands(kUntag, kUntag, &OnUntag);
    ZVPartController::ProvideCommands(kRendering, kRendering, &OnRendering);
    ZVPartController::ProvideCommands(kBorderSize, kBorderSize, &OnBorderSize);
    ZVPartController::ProvideCommands(kViewCentre, kViewCentre, &OnViewCentre);
    // One handler serves the three ids and tells them apart by the id it is called with:
    // horizontal and vertical fix the angle, and kAlignAngle asks for it.
    for (unsigned align : {kAlignAngle, kAlignHorizontal, kAlignVertical})
        ZVPartController::ProvideCommands(align, align, &OnAlignPoint);
    ZVPartController::ProvideCommands(kDirection, kDirection, &OnDirection);
    // Both ids run the same handler; kAlignTurnOnLine adds a second point on the view and turns
    // the view before it is placed.
    ZVPartController::ProvideCommands(kAlignOnLine, kAlignOnLine, &OnAlignOnLine);
    ZVPartController::ProvideCommands(kAlignTurnOnLine, kAlignTurnOnLine, &OnAlignOnLine);
    ZVPartController::ProvideCommands(kAlignWithView, kAlignWithView, &OnAlignWithView);
    ZVPartController::ProvideCommands(kModelizeSheet, kModelizeSheet, &OnModelizeSheet);
    ZVPartController::ProvideCommands(kModelizeEntities, kModelizeEntities, &OnModelizeEntities);
    ZVPartController::ProvideCommands(kNewView, kNewView, &OnNewView);
    ZVPartController::ProvideCommands(kMove, kMove, &OnMove);
    ZVPartController::ProvideCommands(kInstanceGeometry, kInstanceGeometry, &OnInstanceGeometry);
}

// Lets the user drag a view to a new place. It answers EvNone when the view was put down, the
// event when the drag was ended, and EvBackup when the view has no document or was deleted
// meanwhile.
Events ZVDrawInstCommands::DragView(ZVDrawInst& inst) {
    ZVPartDoc* doc = inst.GetDocument();
    if (!doc) return EvBackup;
    // The relative methods start from the last point, which is no place to start a view from.
    static int method = 0;
    // The static carries the last position method over to the next drag: left at 3 it starts at 3
    // again, provided s_bMaintainDefaults is set, while 7 and 8 go back to 0.
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    // The view's own origin, taken to world coordinates, is where the view stands now, so the drag
    // starts from there.
    ZVCoord at(0, 0, 0);
    inst.ToWorld(at);
    Events e = EvBackup;
    {
        // The view follows the cursor inside the drag's own scope; the cursor does not snap to it.
        ZVDrawInstAnim anim(&inst, doc);
        ZVSelectionSet unselectable(false, true, ZVSelectionSet::kSelectedColour);
        unselectable.Select(&inst, false);
        e = doc->GetPos(ZVWinApp::LoadString(kDragPrompt).c_str(), method, at, nullptr, &anim);
        // Returning before Accept makes the animation give up what the drag did, so an ended drag
        // leaves the view where it was.
        if (e >= EvBackup && e <= 17) return e;
        // The view can be deleted while the position input waits, and a ghost must not be moved.
        if (inst.is_ghost()) return EvBackup;
        inst.SetPosition(&at, nullptr, false);
        // Has to come after the new position is set and before the scope closes, because the
        // animation keeps its changes only when accepted.
        anim.Accept();
    }
    // The updates wait until the animation and the temporary selection are gone, so they work on
    // the view's final state.
    inst.Update(nullptr);
    inst.UpdateAll();
    doc->NoteState(true);
    return EvNone;
}

// Withdraws the 25 ids that Install registers and then clears the drag callback. The new-view
// sheet is left alone, so a sheet set before Install survives the withdrawal Install begins with.
void ZVDrawInstCommands::Uninstall() {
    // clang-format off
    for (unsigned id : {kBorder,      kSetActive,        kFreeze,          kRotate,
                        kScale,       kScaleMany,        kBlank,           kUnblank,
                        kTag,         kUntag,            kRendering,       kBorderSize,
                        kViewCentre,  kAlignAngle,       kAlignHorizontal, kAlignVertical,
                        kDirection,   kAlignOnLine,      kAlignTurnOnLine, kAlignWithView,
                        kModelizeSheet, kModelizeEntities, kNewView,       kMove,
                        kInstanceGeometry})
        ZVPartController::WithdrawCommands(id, id);
    // clang-format on
    ZVDrawInst::SetMoveDrag({});
}

// Answers the ending event with inst null, or EvNone with the view picked. Even with EvNone inst
// may be null, when the pick gave nothing that is a drawing view, so callers have to test both.
Events ZVDrawInstCommands::PickInstance(ZVPartDoc& doc, ZVDrawInst*& inst, unsigned promptId) {
    inst = nullptr;
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly({kViewsOnly});
    // Views are picked on the sheet, not through the active one.
    const ZVSuspendActiveInstance suspended(doc.GetActiveLayout());
    const std::string prompt = PickPrompt(kPickFormat, promptId);
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* through = nullptr;
    const Events e = doc.GetOneEntity(prompt.c_str(), picked, through, kPickFlags);
    // Events from EvBackup to EvDeactivate end the pick; any other event is treated as a pick made
    // and becomes EvNone.
    if (e >= EvBackup && e <= EvDeactivate) return e;
    inst = ZVDrawInst::downcast(picked.get());
    return EvNone;
}

// The counterpart of PickInstance for several views. EvNone may come with an empty list, as null
// entries, ghosts and entities that are no views are left out; the caller decides what an empty
// choice means.
Events ZVDrawInstCommands::SelectInstances(ZVPartDoc& doc, std::vector<ZVDrawInst*>& out, unsigned promptId) {
    out.clear();
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly({kViewsOnly});
    const ZVSuspendActiveInstance suspended(doc.GetActiveLayout());
    const std::string prompt = PickPrompt(kSelectFormat, promptId);
    zv_ptr_set<ZVEntity> chosen;
    const Events e = doc.GenSel(prompt.c_str(), chosen, kGenSelFlags, kGenSelButtons);
    if (e >= EvBackup && e <= EvDeactivate) return e;
    for (auto it = chosen.begin(); it.valid(); ++it)
        if (ZVDrawInst* inst = ZVDrawInst::downcast(zv_ptr_set<ZVEntity>::element(it));
            inst && !inst->is_ghost())
            out.push_back(inst);
    return EvNone;
}

// A plain toggle: the sheet's present border setting is read and its opposite stored, so running
// the command twice restores it.
void ZVDrawInstCommands::OnBorder(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVLayout* sheet = doc ? doc->GetActiveLayout() : nullptr;
        if (!sheet) return;
        sheet->SetBorder(!sheet->GetBorder());
        controller.NoteState();
    });
}

void ZVDrawInstCommands::OnSetActive(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        ZVDrawInst* inst = nullptr;
        const Events e = PickInstance(*doc, inst, kActiveView);
        if (e != EvNone) {
            // EvBackup at the first step simply returns. Other endings go through End, so that the
            // command chain learns which event closed the command. The other picking commands
            // treat their first step in the same way.
            if (e != EvBackup) End(id, e);
            return;
        }
        if (!inst) return;
        MakeActive(inst);
        controller.NoteState();
    });
}

// Uses PickInstance and not PickUsable, which refuses frozen views by default: with it a frozen
// view could not be chosen to be released again.
void ZVDrawInstCommands::OnFreeze(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        ZVDrawInst* inst = nullptr;
        const Events e = PickInstance(*doc, inst, kDrawingView);
        if (e != EvNone) {
            if (e != EvBackup) End(id, e);
            return;
        }
        if (!inst) return;
        MakeActive(inst);
        Ops::ToggleFreeze(*inst);
    });
}

// Turns one view after another. Backing out of the angle returns to picking a view, and backing
// out of the pick leaves the command.
void ZVDrawInstCommands::OnRotate(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        const std::string prompt = ZVWinApp::LoadString(kAnglePrompt);
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kDrawingView, ending)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(inst);
            // The input starts at the view's present rotation. Views keep radians while the user
            // sees degrees, so the value is converted here and back again after the input.
            double degrees = Ops::DegreesOfRotation(inst->GetRotation());
            const Events e = ZVPrompts::GetInput(prompt.c_str(), degrees, nullptr, kAllButtons, nullptr, 1);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            const std::optional<double> radians = Ops::RotationOfDegrees(degrees);
            // No value means the degrees were not accepted; the view keeps its rotation and the
            // command asks for a view again.
            if (!radians) continue;
            // The null first argument passes no position, so only the rotation is given;
            // SetPosition takes a pointer, hence the address of the value in the optional.
            inst->SetPosition(nullptr, &*radians, false);
            controller.NoteState();
        }
    });
}

// Sets the scale of one view at a time, either typed in or found by the view itself through the
// menu. It loops and backs out as OnRotate does.
void ZVDrawInstCommands::OnScale(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        const std::string prompt = ZVWinApp::LoadString(kScalePrompt);
        const std::string menu = ZVWinApp::LoadString(kScaleMenu);
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kDrawingView, ending)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            double scale = inst->GetScale();
            const Events e =
                ZVPrompts::GetInput(prompt.c_str(), scale, nullptr, kAllButtons, menu.c_str(), 0);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            // EvMenu1 has to be tested first: it lies below EvBackup too and would otherwise be
            // taken as a typed scale. Events from EvBackup upwards that did not end the command
            // change nothing.
            const bool changed = e == EvMenu1 ? inst->AutoScale() : (e < EvBackup && inst->SetScale(scale));
            // A scale the view did not take records no state.
            if (changed) controller.NoteState();
        }
    });
}

// Scales several views by one factor. The outer loop selects views and the inner one asks for the
// factor, so a refused factor can be typed again without selecting the views anew.
void ZVDrawInstCommands::OnScaleMany(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        const std::string prompt = ZVWinApp::LoadString(kFactorPrompt);
        for (;;) {
            std::vector<ZVDrawInst*> picked;
            const Events e = SelectInstances(*doc, picked, kViews);
            if (e != EvNone) {
                if (e != EvBackup) End(id, e);
                return;
            }
            // Views that may not be changed are dropped from the selection; if none is left there
            // is nothing to scale, and the selection starts again.
            const std::vector<ZVDrawInst*> usable = Ops::Usable(picked);
            if (usable.empty()) continue;
            for (;;) {
                // Each question starts at 1.0 and not at the factor tried before, because the
                // factor multiplies the present scale and is no scale itself.
                double factor = 1.0;
                const Events f =
                    ZVPrompts::GetInput(prompt.c_str(), factor, nullptr, kAllButtons, nullptr, 1);
                // Backing out here leaves only the inner loop and so returns to selecting views.
                if (f == EvBackup) break;
                if (ZVCommandChain::Ends(f)) {
                    End(id, f);
                    return;
                }
                if (!Ops::ScaleInstances(usable, factor)) continue;  // 11007 shown: asked again
                controller.NoteState();
                break;
            }
        }
    });
}

// The 29 entity types that can be tagged to a view. OnTag and OnUntag share the list, so what one
// command lets the user choose the other does as well.
std::vector<ZVMaskTypes> ZVDrawInstCommands::TagTypes() {
    std::vector<ZVMaskTypes> types;
    // Both ends are included: range(9, 10) adds the types 9 and 10.
    const auto range = [&](int first, int last) {
        for (int t = first; t <= last; ++t) types.push_back(static_cast<ZVMaskTypes>(t));
    };
    range(1, 7);
    range(9, 10);
    range(18, 21);
    range(23, 25);
    range(28, 35);
    for (int t : {37, 39, 41, 52, 61}) types.push_back(static_cast<ZVMaskTypes>(t));
    return types;
}

// Hides chosen entities in one view only. For each round a view is picked and made active, and the
// entities are then selected through it.
void ZVDrawInstCommands::OnBlank(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kDrawingView, ending)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(inst);
            // Anything but drawing views, seen through the view just picked.
            ZVSystemMask mask;
            // The type numbers 0 to 62 without the drawing view's own. The mask is declared inside
            // the loop, so it is gone again before PickUsable asks for the next view.
            std::vector<ZVMaskTypes> types;
            for (int t = 0; t <= 62; ++t)
                if (t != kViewsOnly) types.push_back(static_cast<ZVMaskTypes>(t));
            (void)mask.SetEntitiesQuietly(types);
            zv_ptr_set<ZVEntity> chosen;
            const Events e = doc->GenSel(nullptr, chosen, 64, 0);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            // One state is noted for the whole choice, and only if at least one entity was added
            // to the hidden ones.
            bool any = false;
            for (ZVEntity* entity : Entities(chosen))
                if (inst->add_blanked(entity)) any = true;
            if (any) controller.NoteState();
        }
    });
}

// The reverse of OnBlank: the hidden entities of a view are shown for as long as the selection
// lasts, and the chosen ones are taken off the view's list.
void ZVDrawInstCommands::OnUnblank(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kDrawingView, ending)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(inst);
            // The hidden entities show dotted while they are chosen; none: another view.
            if (!inst->ShowBlanked(true)) continue;
            zv_ptr_set<ZVEntity> chosen;
            // The hidden entities are switched off again straight after the selection, before the
            // event is looked at, so that backing out, ending and choosing all leave the view
            // drawn normally.
            const Events e = doc->GenSel(nullptr, chosen, 0, 0);
            (void)inst->ShowBlanked(false);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            bool any = false;
            for (ZVEntity* entity : Entities(chosen))
                if (inst->remove_blanked(entity)) any = true;
            if (any) controller.NoteState();
        }
    });
}

// Ties entities of the sheet to a view. It picks with PickInstance, so section and frozen views
// are accepted here without a message.
void ZVDrawInstCommands::OnTag(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        for (;;) {
            ZVDrawInst* inst = nullptr;
            const Events picked = PickInstance(*doc, inst, kDrawingView);
            if (picked != EvNone) {
                if (picked != EvBackup) End(id, picked);
                return;
            }
            if (!inst) return;
            MakeActive(inst);
            zv_ptr_set<ZVEntity> chosen;
            // Declared outside the block because the suended view and the mask should last only
            // for the selection, while the event is judged after both are gone.
            Events e;
            {
                // The sheet's own entities, not the model seen through the view.
                const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly(TagTypes());
                e = doc->GenSel(nullptr, chosen, 0x4010, 0);
            }
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            const std::vector<ZVEntity*> entities = Entities(chosen);
            // An empty choice is no ending: the command goes back to picking a view and records
            // nothing.
            if (entities.empty()) continue;
            inst->Tag(entities);
            controller.NoteState();
        }
    });
}

// Needs no view to be picked, as the entities are chosen directly on the sheet. For that reason
// the suspension and the mask cover the whole command and not a single selection as in OnTag.
void ZVDrawInstCommands::OnUntag(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
        ZVSystemMask mask;
        (void)mask.SetEntitiesQuietly(TagTypes());
        for (;;) {
            zv_ptr_set<ZVEntity> chosen;
            const Events e = doc->GenSel(nullptr, chosen, 0x4010, 0);
            // The selection is the first step here, so backing out of it leaves the command.
            if (e == EvBackup) return;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            const std::vector<ZVEntity*> entities = Entities(chosen);
            if (entities.empty()) continue;
            ZVDrawInst::Untag(entities, false, false);
            controller.NoteState();
        }
    });
}

// The user chooses a rendering from a list and then applies it to as many selections of views as
// wanted. Backing out of a selection returns to the list, and cancelling the list ends the
// command.
void ZVDrawInstCommands::OnRendering(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        std::vector<std::string> lines;
        std::string text = ZVWinApp::LoadString(kRenderingLines);
        // Splits the loaded text at each bar: "A|B|C" gives A, B and C. Without a further bar,
        // find answers npos, so substr takes the whole rest and the text becomes empty, which ends
        // the loop. A bar at the very end adds no empty line.
        for (std::size_t at; !text.empty();) {
            at = text.find('|');
            lines.push_back(text.substr(0, at));
            text = at == std::string::npos ? std::string() : text.substr(at + 1);
        }
        for (;;) {
            const std::optional<std::string> chosen = ZVDocDialogs::RunList(*doc, id, lines, 0);
            // Also reached when no list runner is set, after the user has been told.
            if (!chosen) return;
            // The dialog answers a text while the rendering goes by position, so the line is
            // looked up again. A text that is not in the list leaves line at the number of lines,
            // one past the last.
            int line = 0;
            while (line < static_cast<int>(lines.size()) && lines[static_cast<std::size_t>(line)] != *chosen)
                ++line;
            const std::optional<int> rendering = Ops::RenderingOfLine(line);
            if (!rendering) return;
            for (;;) {
                std::vector<ZVDrawInst*> picked;
                const Events e = SelectInstances(*doc, picked, kViews);
                if (e == EvBackup) break;
                if (ZVCommandChain::Ends(e)) {
                    End(id, e);
                    return;
                }
                // The state is noted only if SetRendering reports a change, and the same rendering
                // stays ready for the next selection.
                if (Ops::SetRendering(picked, *rendering)) controller.NoteState();
            }
        }
    });
}

// Sizes a view's border by typed half sizes, by fitting it to the view (EvMenu1) or by a factor
// (EvMenu2). After each of them the command asks for another view.
void ZVDrawInstCommands::OnBorderSize(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        const std::string prompt = ZVWinApp::LoadString(kBorderPrompt);
        const std::string menu = ZVWinApp::LoadString(kBorderMenu);
        const std::string factorPrompt = ZVWinApp::LoadString(kFactorPrompt);
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            // A section view's border may be sized too.
            ZVDrawInst* picked = nullptr;
            // Stands in for PickUsable, which would refuse section views; only frozen ones are
            // turned away here. PickInstance sets picked to null before each pick, so after an
            // ending event it is null, and the test below the loop recognises the ending by that.
            for (;;) {
                const Events p = PickInstance(*doc, picked, kDrawingView);
                if (p != EvNone) {
                    ending = p;
                    break;
                }
                if (picked && picked->Frozen()) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, Ops::kFrozen);
                    continue;
                }
                if (picked) break;
            }
            inst = picked;
            if (!inst) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            // The input works on half sizes: a border 200 wide and 100 high is offered as 100 and
            // 50. The third coordinate is only there to fill the point and is not read afterwards.
            ZVCoord half(inst->GetHalfWidth(), inst->GetHalfHeight(), 0);
            const Events e =
                ZVPrompts::GetInput(prompt.c_str(), 3, half, nullptr, kAllButtons, menu.c_str(), 0, true);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            if (e == EvMenu1) {
                if (inst->AutoFitBorder()) controller.NoteState();
                continue;
            }
            if (e == EvMenu2) {
                // A factor that ScaleBorder refuses is asked for again. Backing out and success
                // both leave this loop, and the continue after it then skips the typed half sizes
                // and goes to the next view.
                for (;;) {
                    double factor = 1.0;
                    const Events f =
                        ZVPrompts::GetInput(factorPrompt.c_str(), factor, nullptr, kAllButtons, nullptr, 1);
                    if (f == EvBackup) break;
                    if (ZVCommandChain::Ends(f)) {
                        End(id, f);
                        return;
                    }
                    if (!Ops::ScaleBorder(*inst, factor)) continue;
                    controller.NoteState();
                    break;
                }
                continue;
            }
            // SetHalfSizes answers 0 for success, unlike the calls above, which answer true.
            if (inst->SetHalfSizes(half.x(), half.y()) == 0) controller.NoteState();
        }
    });
}

// Chooses which point of the model lies at the centre of a view. The point is shown by the user on
// the sheet and converted with the view's own transformation.
void ZVDrawInstCommands::OnViewCentre(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        // Kept from one run of the command to the next, and separate from the method that DragView
        // remembers.
        static int method = 0;
        const std::string prompt = ZVWinApp::LoadString(kCentrePrompt);
        const std::string menu = ZVWinApp::LoadString(kCentreMenu);
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kDrawingView, ending)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(inst);
            // Stays with the same view until a point is taken or the user backs out, so that
            // automatic centring can be followed by a point chosen by hand.
            for (;;) {
                ZVCoord point;
                Events e;
                {
                    // A point of the sheet, not of the model seen through the view.
                    const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
                    e = doc->GetPos(prompt.c_str(), method, point, nullptr, nullptr, 0, nullptr, 0, nullptr,
                                    0x15FF, menu.c_str());
                }
                if (e == EvBackup) break;
                if (ZVCommandChain::Ends(e)) {
                    End(id, e);
                    return;
                }
                // The menu's automatic centring is no position, so it must be handled before
                // PositionTaken, which would send it back to the question.
                if (e == EvMenu11) {
                    if (inst->AutoCenter()) controller.NoteState();
                    continue;
                }
                if (!PositionTaken(e)) continue;
                // LayoutToModel changes the point in place from sheet to model coordinates, which
                // SetViewCenter expects; the order of the two calls therefore matters.
                inst->LayoutToModel(point);
                inst->SetViewCenter(point);
                controller.NoteState();
                break;
            }
        }
    });
}

// Asks in turn for a reference point p, a view, a point q on that view, an angle where needed, and
// a placement s, and leaves the move to AlignPoint. Backing out of the first question ends the
// command; backing out of a later one starts again from the reference point.
void ZVDrawInstCommands::OnAlignPoint(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        // The method and the last angle are shared by the three commands that use this handler and
        // last from one run to the next.
        static int method = 0;
        static double lastDegrees = 0.0;
        const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
        const std::string referencePrompt = ZVWinApp::LoadString(kReferencePoint);
        const std::string viewPointPrompt = ZVWinApp::LoadString(kViewPoint);
        const std::string anglePrompt = ZVWinApp::LoadString(kAlignAnglePrompt);
        const std::string placementPrompt = ZVWinApp::LoadString(kPlacement);
        // A position taken answers 0; the ending events as they come; anything else asks again.
        const auto ask = [&](const std::string& prompt, ZVCoord& point) {
            for (;;) {
                const Events e = doc->GetPos(prompt.c_str(), method, point);
                if (PositionTaken(e)) return EvNone;
                if (e >= EvBackup) return e;
            }
        };
        for (;;) {
            ZVCoord p, q, s;
            Events e = ask(referencePrompt, p);
            if (e != EvNone) {
                if (e != EvBackup) End(id, e);
                return;
            }
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kViewToAlign, ending)) {
                if (ending == EvBackup) continue;
                End(id, ending);
                return;
            }
            // The user can delete the view while one of the following inputs waits. The held
            // pointer lets the command find that out before it uses inst again.
            const zv_ptr<ZVEntity> held(inst, 2);
            e = ask(viewPointPrompt, q);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            // Checked after an input and before the view is used; a view that is gone is reported,
            // and the questions start over.
            if (!held.get() || held.get()->is_ghost()) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kViewGone);
                continue;
            }
            // In radians: 0 for the horizontal alignment and a quarter turn for the vertical one.
            // For kAlignAngle the 0 is replaced below.
            double angle = id == kAlignVertical ? std::numbers::pi / 2 : 0.0;
            if (id == kAlignAngle) {
                // The input works on a copy, so backing out or typing an angle that is not
                // accepted leaves the remembered one alone; lastDegrees is set only after the
                // conversion succeeded.
                double degrees = lastDegrees;
                e = ZVPrompts::GetInput(anglePrompt.c_str(), degrees, "dAngle", kAllButtons, nullptr, 1);
                if (e == EvBackup) continue;
                if (ZVCommandChain::Ends(e)) {
                    End(id, e);
                    return;
                }
                const std::optional<double> radians = Ops::RotationOfDegrees(degrees);
                if (!radians) continue;
                lastDegrees = degrees;
                angle = *radians;
            }
            e = ask(placementPrompt, s);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            // Tested a second time because the placement input gave another chance to delete the
            // view.
            if (!held.get() || held.get()->is_ghost()) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kViewGone);
                continue;
            }
            MakeActive(inst);
            if (Ops::AlignPoint(*inst, p, q, s, angle)) controller.NoteState();
        }
    });
}

// Gives a view the direction of a standard or saved view. The list comes back after each choice,
// so several directions can be tried on one view; cancelling it returns to picking a view.
void ZVDrawInstCommands::OnDirection(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kDrawingView, ending)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(inst);
            // The eight standard views, then the part's saved ones, in the database's order.
            std::vector<const ZVDispView*> offered;
            for (unsigned n = 1; n <= 8; ++n) offered.push_back(ZVStandardViews::DispView(n));
            if (const ZVDatabase* db = doc->GetDatabase())
                for (const ZVDispView* v : db->dispview_list().elements()) offered.push_back(v);
            std::vector<std::string> lines;
            std::vector<const ZVDispView*> shown;
            for (const ZVDispView* v : offered) {
                if (!v || !v->GetPlane()) continue;
                lines.push_back(
                    ZVWinApp::FormatString(kViewLine, {static_cast<unsigned>(v->GetNumber()), v->GetName()}));
                shown.push_back(v);
            }
            for (;;) {
                const std::optional<std::string> chosen = ZVDocDialogs::RunList(*doc, id, lines, 0);
                if (!chosen) break;
                std::size_t line = 0;
                while (line < lines.size() && lines[line] != *chosen) ++line;
                // A text that matches no line is treated as if the list had been cancelled.
                if (line == lines.size()) break;
                // Entities tagged to the view are deleted before its direction changes, but only
                // if the user agrees. Any answer but Yes returns to the list with the view and its
                // entities untouched.
                if (inst->HasTaggedEntities()) {
                    if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo, kDeleteTagged) != ZVID::Yes) continue;
                    inst->DeleteTagged();
                }
                if (Ops::SetViewDirection(*inst, shown[line]->GetPlane()->GetMatrix()))
                    controller.NoteState();
            }
        }
    });
}

// Moves a view so that a point on it comes to lie on a line given by two points of the sheet. With
// kAlignTurnOnLine a second point on the view is asked for, and the view is first turned until the
// line through its two points runs parallel to the given one.
void ZVDrawInstCommands::OnAlignOnLine(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        static int method = 0;
        const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
        const auto ask = [&](unsigned promptId, ZVCoord& point) {
            const std::string prompt = ZVWinApp::LoadString(promptId);
            for (;;) {
                const Events e = doc->GetPos(prompt.c_str(), method, point);
                if (PositionTaken(e)) return EvNone;
                if (e >= EvBackup) return e;
            }
        };
        const auto ended = [&](Events e) {
            if (ZVCommandChain::Ends(e)) End(id, e);
            return e != EvNone;
        };
        // Both angles below are measured against this one matrix, so their difference is a true
        // turn.
        const ZVMatrix top;
        for (;;) {
            ZVCoord l1, l2, q, q2, s;
            if (Events e = ask(kLineStart, l1); e != EvNone) {
                if (e != EvBackup) End(id, e);
                return;
            }
            if (ended(ask(kLineEnd, l2))) continue;
            // The direction from the first point to the second counts, so giving the two points in
            // the other order reverses the angle.
            const double lineAngle = ZVMath::ComputeAxisAngle(l1, l2, top);
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            if (!PickUsable(*doc, inst, kViewToAlign, ending)) {
                if (ending == EvBackup) continue;
                End(id, ending);
                return;
            }
            const zv_ptr<ZVEntity> held(inst, 2);
            if (ended(ask(kOnLinePoint, q))) continue;
            if (id == kAlignTurnOnLine) {
                if (ended(ask(kTurnPoint, q2))) continue;
                // The turn below uses the view directly, so it is checked here as well as after
                // the branch.
                if (!held.get() || held.get()->is_ghost()) {
                    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kViewGone);
                    continue;
                }
                // The view turns about its origin by as much as Q's line turns to its new angle;
                // Q turns with it.
                const double turned = ZVMath::ComputeAxisAngle(q, q2, top);
                // The view's origin in the same coordinates as the picked points; it is the centre
                // about which q is turned below.
                ZVCoord origin(0, 0, 0);
                inst->ToWorld(origin);
                // If the given line runs at 90 degrees and the line from q to q2 at 30, the view
                // is turned by a further 60. The values themselves are radians.
                const double rotation = inst->GetRotation() + lineAngle - turned;
                const double delta = rotation - inst->GetRotation();
                inst->SetPosition(nullptr, &rotation, false);
                // The picked point has to follow the turn, or AlignPoint would work with a place
                // the view's point has left. With d = (10, 0) and a quarter turn, the formula
                // gives (0, 10), so q ends up 10 above the origin; z stays as it was.
                const ZVCoord d = q - origin;
                q = origin + ZVCoord(d.x() * std::cos(delta) - d.y() * std::sin(delta),
                                     d.x() * std::sin(delta) + d.y() * std::cos(delta), d.z());
            }
            // Without the turn this is the first check since q was picked, so it is needed on both
            // paths.
            if (!held.get() || held.get()->is_ghost()) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kViewGone);
                continue;
            }
            MakeActive(inst);
            if (ended(ask(kPlacement, s))) continue;
            // The line's first point serves as the reference point and its angle as the direction,
            // so this ends in the same calculation as OnAlignPoint.
            if (Ops::AlignPoint(*inst, l1, q, s, lineAngle)) controller.NoteState();
        }
    });
}

// Lines a view up with a reference view and lets it slide along the resulting guide until it is
// placed. Scale, turn and position are changed while the view is being placed, and they stand or
// fall together.
void ZVDrawInstCommands::OnAlignWithView(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        static int method = 0;
        const std::string placementPrompt = ZVWinApp::LoadString(kPlacement);
        for (;;) {
            ZVDrawInst* reference = nullptr;
            Events ending = EvEscape;
            // The reference view is only read from, so a frozen one will do; the view to be
            // aligned is picked with the full check.
            if (!PickUsable(*doc, reference, kReferenceView, ending, false)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(reference);
            ZVDrawInst* inst = nullptr;
            if (!PickUsable(*doc, inst, kViewToAlign, ending)) {
                if (ending == EvBackup) continue;
                End(id, ending);
                return;
            }
            // A view cannot be aligned with itself; the command starts again with the reference
            // view.
            if (inst == reference) continue;
            MakeActive(inst);
            Events e = EvBackup;
            {
                // The scale, the turn and the slide along the guide stay only when the view is placed.
                ZVDrawInstAnim anim(inst, doc);
                if (ZVMath::CompareDoubles(inst->GetScale(), reference->GetScale()) != 0) {
                    // Leaving by continue closes the animation without Accept, so declining the
                    // common scale leaves the view as it was.
                    if (ZVWinApp::MessageBoxFormat(ZVMB::YesNo, kScalesDiffer) != ZVID::Yes) continue;
                    if (!inst->SetScale(reference->GetScale())) continue;
                }
                // Worked out after the scales were made equal, so that the alignment fits the view
                // at the scale it will have.
                const Ops::Alignment a = Ops::AlignWith(*reference, *inst);
                Ops::ApplyAlignment(*inst, a);
                // The alignment is captured by value, so the guide owns what it needs for as long
                // as the animation calls it.
                anim.SetGuide([a](const ZVCoord& cursor) { return Ops::OnGuide(a, cursor); });
                ZVCoord s;
                {
                    const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
                    do {
                        e = doc->GetPos(placementPrompt.c_str(), method, s, nullptr, &anim);
                    } while (!PositionTaken(e) && e < EvBackup);
                }
                if (PositionTaken(e) && !inst->is_ghost()) {
                    // The picked point need not lie on the guide; it is brought onto it in the
                    // same way as the cursor was during the drag, so the view lands where it was
                    // displayed.
                    const ZVCoord to = Ops::OnGuide(a, s);
                    inst->SetPosition(&to, nullptr, false);
                    anim.Accept();
                }
            }
            // Tested after the scope has closed, when an unplaced view has already got its old
            // state back. A deleted view is dropped without a message.
            if (e == EvBackup || inst->is_ghost()) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            controller.NoteState();
        }
    });
}

// Turns the views of the whole sheet into entities and, while a macro is recorded, writes these
// entities to it.
void ZVDrawInstCommands::OnModelizeSheet(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVLayout* sheet = doc ? doc->GetActiveLayout() : nullptr;
        if (!sheet) return;
        // Must be taken before Modelize, since afterwards old and new entities can no longer be
        // told apart.
        const std::unordered_set<const ZVEntity*> before = SheetContents(*sheet);
        sheet->Modelize();
        // Comes before NoteState, because RecordBuilt removes the export's closing state line and
        // counts on the command's own to follow.
        RecordBuilt(*sheet, before);
        controller.NoteState();
    });
}

// Only asks the sheet to show the geometry of its views in the given colour; no state is noted.
void ZVDrawInstCommands::OnInstanceGeometry(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (ZVLayout* sheet = doc ? doc->GetActiveLayout() : nullptr)
            sheet->ShowInstanceGeometry(kGeometryColour);
    });
}

// Like OnModelizeSheet, but for chosen entities of one picked view, and repeated until the user
// backs out.
void ZVDrawInstCommands::OnModelizeEntities(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        for (;;) {
            ZVDrawInst* inst = nullptr;
            Events ending = EvEscape;
            // A frozen view may give copies of its entities.
            if (!PickUsable(*doc, inst, kDrawingView, ending, false)) {
                if (ending != EvBackup) End(id, ending);
                return;
            }
            MakeActive(inst);
            zv_ptr_set<ZVEntity> chosen;
            const Events e = doc->GenSel(nullptr, chosen, 16, 0);
            if (e == EvBackup) continue;
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            const std::unordered_set<const ZVEntity*> before = SheetContents(*doc->GetActiveLayout());
            // The answer is the number of entities made; with none there is nothing to record and
            // no state to note.
            if (inst->ModelizeEnts(Entities(chosen)) > 0) {
                RecordBuilt(*doc->GetActiveLayout(), before);
                controller.NoteState();
            }
        }
    });
}

// An empty function removes the sheet, after which OnNewView only tells the user that its dialog
// is missing.
void ZVDrawInstCommands::SetNewViewSheet(NewViewSheet sheet) {
    Sheet() = std::move(sheet);
}

bool ZVDrawInstCommands::HasNewViewSheet() {
    return static_cast<bool>(Sheet());
}

// Creates views one after another: the sheet runner makes a view from the defaults, the view is
// put on the active level, its border is fitted, and the user places it. A view that fails on the
// way, or is not placed, is forgotten again, so only placed views reach the note of state.
void ZVDrawInstCommands::OnNewView(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        ZVLayout* sheet = doc ? doc->GetActiveLayout() : nullptr;
        if (!sheet) return;
        if (!Sheet()) return ZVDocDialogs::TellMissing(id);
        NewViewDefaults d;
        // Each of these objects ties a field of d to a setting remembered by name. They are
        // declared outside the loop and so last for the whole command, during which the sheet may
        // change d.
        const ZVDefaultInt rendering("NewInstRender", d.rendering),
            thread("NewInstThreadRender", d.threadRendering), curves("NewInstCurveRes", d.curveResolution);
        const ZVDefaultBool display("NewInstPHLV5Display", d.preciseDisplay),
            precise("NewInstPHLV5", d.preciseOutput), details("NewInstModelDetails", d.modelDetails),
            border("NewInstDrawBorder", d.drawBorder), tangent("NewInstTangentLines", d.tangentLines);
        // The scale of the last view made is the next one's too (remembered between runs); none
        // remembered yet, the sheet's own.
        double scale = 0.0;
        // Bound to scale before the loop assigns it, so the object has to stay alive until the
        // command ends for the last value to be remembered.
        const ZVDefaultDouble lastScale("NewInstScale", scale);
        static int method = 0;
        const std::string prompt = ZVWinApp::LoadString(kPlacement);
        for (;;) {
            // The starting value 0 stands for nothing remembered. A stored 0.5 is used as it is,
            // while 0, a negative or a non-finite number falls back to the sheet's scale.
            const bool remembered = std::isfinite(scale) && scale > 0.0;
            const std::optional<ZVDrawInst*> made = Sheet()(*doc, d, remembered ? scale : sheet->GetScale());
            // Two kinds of nothing are told apart: an empty optional means the sheet was cancelled
            // and ends the command, while a null view means none was made and brings the sheet up
            // again.
            if (!made) return;
            ZVDrawInst* inst = *made;
            if (!inst) continue;
            // Taken over as soon as the view exists, so the next sheet starts from this scale even
            // if the view is not placed.
            scale = inst->GetScale();
            ZVCoord at;
            Events e = EvEscape;
            // These record how far the preparation got, since the decision about the view is made
            // only after the animation has closed.
            bool leveled = false, fitted = false;
            {
                // Everything the placement does stays only when the view is placed.
                ZVDrawInstAnim anim(inst, doc);
                if (ZVLevel* level = doc->GetActiveLevel(true, true)) {
                    leveled = true;
                    level->add_entity(inst);
                    fitted = inst->AutoFitBorder();
                }
                if (fitted) {
                    (void)inst->SetRendering(d.rendering);
                    const ZVSuspendActiveInstance suspended(sheet);
                    // The view follows the cursor: shown picked and never a snap target itself,
                    // or a click would take one of its own points for the place.
                    ZVSelectionSet placing(true, true, ZVSelectionSet::kSelectedColour);
                    placing.Select(inst, false);
                    // Repeats for answers that are neither a position nor an ending event.
                    do {
                        e = doc->GetPos(prompt.c_str(), method, at, nullptr, &anim);
                    } while (!PositionTaken(e) && e < EvBackup);
                    if (PositionTaken(e) && !inst->is_ghost()) {
                        inst->SetPosition(&at, nullptr, false);
                        anim.Accept();
                    }
                }
            }
            // Without an active level the view is dropped silently; with one, the message says
            // that the border could not be fitted. Either way the command ends, as a placement was
            // not even asked for.
            if (!leveled || !fitted) {
                if (leveled) (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kCannotFit);
                // The user may have deleted the view already, and a ghost must not be forgotten a
                // second time.
                if (!inst->is_ghost()) g_forget(inst);
                return;
            }
            if (!PositionTaken(e) || inst->is_ghost()) {
                // Not placed: the view goes again.
                if (!inst->is_ghost()) g_forget(inst);
                // Backing out of the placement brings the sheet up again for another view; other
                // endings leave the command.
                if (e == EvBackup) continue;
                End(id, e);
                return;
            }
            // Done only now, so that a view which was given up does not become the sheet's active
            // one.
            sheet->SetActiveInstance(inst);
            controller.NoteState();
        }
    });
}

// Moves picked views until the user backs out of the pick. The view itself runs the drag, for
// which Install has supplied DragView.
void ZVDrawInstCommands::OnMove(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !doc->GetActiveLayout()) return;
        for (;;) {
            ZVDrawInst* inst = nullptr;
            const Events picked = PickInstance(*doc, inst, kDrawingView);
            if (picked != EvNone) {
                if (picked != EvBackup) End(id, picked);
                return;
            }
            // A pick without a view is simply asked again.
            if (!inst) continue;
            MakeActive(inst);
            Events e;
            {
                // The drag works on the sheet.
                const ZVSuspendActiveInstance suspended(doc->GetActiveLayout());
                e = inst->Move(ZVCoord());
            }
            if (ZVCommandChain::Ends(e)) {
                End(id, e);
                return;
            }
            // EvNone is the answer for a view that was put down. After a drag that was backed out
            // of, no state is noted and the next view is asked for.
            if (e == EvNone) controller.NoteState();
        }
    });
}

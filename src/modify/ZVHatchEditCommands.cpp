/*
 * Runs the interactive commands that change annotations already in the part. Install registers
 * Dispatch for the command ids, and Dispatch calls the matching function, which hands
 * ZVDBController::Run a body that loops until Ended reports an ending. One pass of the loop
 * selects under a mask, filters out ghosts, makes the change inside a zv_experiment and then calls
 * NoteState. The mask and the experiment each live in a block of their own, so the mask's scope is
 * over before the change starts. The two dialogs are called through runner slots that hold nothing
 * until a setter fills them.
 */
#include "modify/ZVHatchEditCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVDetailUpdate.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVMissingDialog.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "core/zv_ptr_set.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using H = ZVHatchEditCommands;

// The built-in patterns: the dialog's entries 0 to 17 are patterns 1 to 18.
constexpr int kBuiltIn = 18;
constexpr ZVMaskTypes kHatchKind = static_cast<ZVMaskTypes>(24);
// Serves two masks: the entities whose detail settings are updated, and the texts that may join or
// leave a hatch's borders.
constexpr ZVMaskTypes kTextKinds = static_cast<ZVMaskTypes>(38);
constexpr ZVMaskTypes kLeaderWitnessKind = static_cast<ZVMaskTypes>(25);

// The slot is a function-local static, built on the first call, so a setter can run at any point
// of start-up. An empty slot tests false.
H::SettingsRunner& Settings() {
    static H::SettingsRunner runner;
    return runner;
}

// The annotations whose detail settings the sheet edits: dimensions of every kind, balloons, datums
// and datum targets, feature control frames, labels, leader-witness lines, notes, surface texture
// and welding symbols, cutting-plane lines.
const std::vector<ZVMaskTypes>& DetailKinds() {
    // Built once, on the first call; later calls return the same list by reference.
    static const std::vector<ZVMaskTypes> kinds = [] {
        std::vector<ZVMaskTypes> out;
        for (int k : {12, 18, 14, 15, 13, 17, 20, 21, 40, 16, 23, 10, 61, 25, 11, 9, 28, 31, 51})
            out.push_back(static_cast<ZVMaskTypes>(k));
        return out;
    }();
    return kinds;
}

// Holds the hatch pattern dialog in the same way as Settings holds the sheet.
H::DialogRunner& Runner() {
    static H::DialogRunner runner;
    return runner;
}

std::string Text(unsigned id) {
    return ZVWinApp::LoadString(id);
}

// Back-up and cancel end the command quietly; the other endings go on to the main window.
bool Ended(unsigned id, Events r) {
    // Tested before Ends so that these two do not reach Leave. True tells the caller to return
    // from its loop.
    if (r == EvBackup || r == EvCancel) return true;
    // False covers two cases: EvNone, where the caller goes on with the selection, and any event
    // that does not end a command, where the caller asks again.
    if (!ZVCommandChain::Ends(r)) return false;
    // Get() is dereferenced here, which is why the command bodies return early when there is no
    // main frame.
    ZVCommandChain::Leave(*ZVMainFrameCore::Get(), id, r);
    return true;
}

// Keeps the order of the set, so the front element is the first live hatch in it. The dynamic_cast
// gives null for a null element as well as for another kind of entity, so both are passed over.
// Calling it again on the same set leaves out hatches that have become ghosts since.
std::vector<ZVHatch*> Hatches(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVHatch*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (auto* h = dynamic_cast<ZVHatch*>(zv_ptr_set<ZVEntity>::element(it)); h && !h->is_ghost())
            out.push_back(h);
    return out;
}

// The last branch takes whatever id is left. With the ids Install registers, that is kAddBorder or
// kRemoveBorder, and OnHatchBorder tells them apart by the id. An id added to Install needs its
// own branch here, or it would run as a border removal.
void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == H::kEditDetail)
        (void)H::OnEditDetailSettings(controller);
    else if (id == H::kUpdateDetail)
        (void)H::OnUpdateDetailEntities(controller);
    else if (id == H::kEdit)
        (void)H::OnEditHatch(controller);
    else
        (void)H::OnHatchBorder(controller, id);
}

}  // namespace

void ZVHatchEditCommands::Install() {
    ZVDBController::ProvideCommands(kEditDetail, kEditDetail, &Dispatch);
    ZVDBController::ProvideCommands(kUpdateDetail, kUpdateDetail, &Dispatch);
    // The range 41459 to 41461 also takes in kEdit, 41460, so this one call covers three commands.
    ZVDBController::ProvideCommands(kAddBorder, kRemoveBorder, &Dispatch);
}

// The ranges must match those in Install, or a command would stay registered.
void ZVHatchEditCommands::Uninstall() {
    ZVDBController::WithdrawCommands(kEditDetail, kEditDetail);
    ZVDBController::WithdrawCommands(kUpdateDetail, kUpdateDetail);
    ZVDBController::WithdrawCommands(kAddBorder, kRemoveBorder);
}

// Passing an empty runner clears the slot, and HasSettingsRunner is false again.
void ZVHatchEditCommands::SetSettingsRunner(SettingsRunner runner) {
    Settings() = std::move(runner);
}

bool ZVHatchEditCommands::HasSettingsRunner() {
    return static_cast<bool>(Settings());
}

void ZVHatchEditCommands::SetDialogRunner(DialogRunner runner) {
    Runner() = std::move(runner);
}

bool ZVHatchEditCommands::HasDialogRunner() {
    return static_cast<bool>(Runner());
}

// Fills two views of the same hatch: entry and angle for display, and the pattern, types, name,
// spacing, radians and doubleHatch that OnEditHatch stores. A dialog that changes entry or angle
// must therefore also update pattern and radians, or the change has no effect on the hatch.
ZVHatchChoice ZVHatchEditCommands::ChoiceOf(const ZVHatch& hatch) {
    ZVHatchChoice choice;
    const int pattern = hatch.GetPattern();
    // Pattern 5 gives entry 4; pattern 0 or 19 lies outside the built-in range and gives -1, no
    // entry.
    choice.entry = pattern >= 1 && pattern <= kBuiltIn ? pattern - 1 : -1;
    double degrees = ZVMath::Normalize(hatch.GetAngle()) * 180.0 / ZVMath::PI;
    // Angles above a half turn are shown as negative ones: 270 becomes -90, while exactly 180
    // stays.
    if (degrees > 180.0) degrees -= 360.0;
    choice.angle = degrees;
    choice.spacing = hatch.GetSpacing();
    choice.pattern = static_cast<unsigned char>(pattern);
    choice.name = hatch.GetPatternName();
    choice.types = hatch.GetTypes();
    // Taken as stored, neither normalized nor converted back from degrees, so a choice the dialog
    // leaves alone returns exactly the same angle.
    choice.radians = hatch.GetAngle();
    choice.doubleHatch = hatch.IsDoubleHatch();
    return choice;
}

// Writes the types into an array first, because HATCHDATA refers to them by the array's name. With
// two types 3 and 5 the third line reads ARRAY anHatchTypes[2] = {3, 5}; with no types it has size
// 0 and empty braces. The name goes through EscapeMacroString because it stands between quotes.
std::string ZVHatchEditCommands::DataStatement(const ZVHatchChoice& c) {
    std::string types;
    for (std::size_t i = 0; i < c.types.size(); ++i)
        types += (i ? ", " : "") + std::to_string(static_cast<int>(c.types[i]));
    return "CLEAR anHatchTypes\nINT anHatchTypes[0]\nARRAY anHatchTypes[" + std::to_string(c.types.size()) +
           "] = {" + types + "}\nHATCHDATA " + std::to_string(static_cast<int>(c.pattern)) + ", " +
           FormatMacroNumber(c.spacing, 10) + ", " + FormatMacroNumber(c.radians, 12) + ", \"" +
           EscapeMacroString(c.name) + "\", anHatchTypes, " + (c.doubleHatch ? "1" : "0") + "\n";
}

bool ZVHatchEditCommands::OnEditDetailSettings(ZVDBController& controller) {
    return controller.Run(
        kEditDetail, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller] {
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc || !ZVMainFrameCore::Get()) return;
            for (;;) {
                zv_ptr_set<ZVEntity> set;
                {
                    // The mask must outlive GenSel, since it limits what can be selected, but it
                    // ends with this block, before the sheet opens.
                    ZVSystemMask mask;
                    (void)mask.SetEntitiesQuietly(DetailKinds());
                    const Events r = doc->GenSel(Text(kEditDetailPrompt).c_str(), set, 2);
                    if (Ended(kEditDetail, r)) return;
                    if (r != EvNone) continue;
                }
                std::vector<ZVEntity*> chosen;
                for (auto it = set.begin(); it.valid(); ++it)
                    if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost())
                        chosen.push_back(e);
                if (chosen.empty()) continue;  // asked again
                bool ok = false;
                {
                    // Whatever the sheet changed goes back unless it ends with OK.
                    zv_experiment change(doc);
                    // A missing runner gives false just as Cancel does, so the state is not noted
                    // and the command asks again.
                    ok = Settings() && Settings()(*doc, chosen);
                    if (ok) change.note_state();
                }
                // Called only after OK, and after the experiment's block has closed.
                if (ok) controller.NoteState();
            }
        });
}

bool ZVHatchEditCommands::OnUpdateDetailEntities(ZVDBController& controller) {
    return controller.Run(
        kUpdateDetail, ZVDBController::Form::Short, ZVDBController::Changes::Model, [&controller] {
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc || !ZVMainFrameCore::Get()) return;
            for (;;) {
                zv_ptr_set<ZVEntity> set;
                {
                    ZVSystemMask mask;
                    (void)mask.SetEntitiesQuietly({kTextKinds, kLeaderWitnessKind});
                    const Events r = doc->GenSel(Text(kUpdatePrompt).c_str(), set, 2);
                    if (Ended(kUpdateDetail, r)) return;
                    if (r != EvNone) continue;
                }
                std::vector<ZVEntity*> chosen;
                for (auto it = set.begin(); it.valid(); ++it)
                    if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it); e && !e->is_ghost())
                        chosen.push_back(e);
                if (chosen.empty()) continue;
                {
                    // No dialog stands between the selection and the change, so each non-empty
                    // selection is applied and noted as one step.
                    zv_experiment change(doc);
                    ZVDetailUpdate::Apply(*doc, chosen);
                    change.note_state();
                }
                if (controller.Recording()) (void)ZVWinApp::MacroWrite("UpdateDetailEnts\n\n");
                controller.NoteState();
            }
        });
}

bool ZVHatchEditCommands::OnHatchBorder(ZVDBController& controller, unsigned id) {
    // The id is captured by value and also goes to Run and Ended, so both border commands share
    // this body and each is still run and left under its own id.
    return controller.Run(id, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller, id] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !ZVMainFrameCore::Get()) return;
        const bool add = id == kAddBorder;
        for (;;) {
            // 1. The hatch.
            zv_ptr<ZVEntity> picked;
            {
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly({kHatchKind});
                ZVDrawInst* inst = nullptr;
                const Events r = doc->GetOneEntity(Text(kHatchPrompt).c_str(), picked, inst, 0, nullptr,
                                                   nullptr, nullptr, nullptr, "Hatch");
                if (Ended(id, r)) return;
                if (r != EvNone) continue;
            }
            // 2. The curves and texts that join its borders or leave them; back-up asks for the
            // hatch again.
            zv_ptr_set<ZVEntity> curves;
            {
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly({ZVMask_Line, ZVMask_Arc, ZVMask_Polyline, ZVMask_Conic,
                                               ZVMask_Spline, ZVMask_NURBS, kTextKinds});
                const Events r = doc->GenSel(Text(add ? kAddPrompt : kRemovePrompt).c_str(), curves, 0);
                // Must come before Ended, which would take back-up as the end of the whole command
                // instead of a return to the hatch pick.
                if (r == EvBackup) continue;
                if (Ended(id, r)) return;
                if (r != EvNone) continue;
            }
            // The hatch may have gone while the selection was made: then nothing changes.
            auto* hatch = dynamic_cast<ZVHatch*>(picked.get());
            // The cast also gives null when the picked pointer is empty, so one test covers a
            // missing entity and one that is not a hatch.
            if (!hatch || hatch->is_ghost()) continue;
            {
                zv_experiment change(doc);
                if (add)
                    hatch->AddBorderEntities(curves);
                else
                    hatch->RemoveBorderEntities(curves);
                change.note_state();
            }
            // The flag is 1 for adding and 0 for removing.
            if (controller.Recording())
                (void)ZVWinApp::MacroWrite(std::string("HATCHBORDER Hatch, ") + (add ? "1" : "0") + "\n");
            controller.NoteState();
        }
    });
}

bool ZVHatchEditCommands::OnEditHatch(ZVDBController& controller) {
    return controller.Run(kEdit, ZVDBController::Form::Full, ZVDBController::Changes::Model, [&controller] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc || !ZVMainFrameCore::Get()) return;
        for (;;) {
            zv_ptr_set<ZVEntity> set;
            {
                ZVSystemMask mask;
                (void)mask.SetEntitiesQuietly({kHatchKind});
                const Events r = doc->GenSel(Text(kHatchPrompt).c_str(), set, 0);
                if (Ended(kEdit, r)) return;
                if (r != EvNone) continue;
            }
            std::vector<ZVHatch*> hatches = Hatches(set);
            if (hatches.empty()) continue;  // asked again
            // The dialog starts from the first live hatch only; the others' values are not looked
            // at.
            ZVHatchChoice choice = ChoiceOf(*hatches.front());
            // Checked before the call because calling an empty std::function throws. The return
            // leaves the loop, so the user is not asked to select again for a dialog that cannot
            // open.
            if (!Runner()) return ZVMissingDialog::Tell(kEdit);
            if (!Runner()(choice)) continue;  // Cancel changes nothing
            hatches = Hatches(set);  // those that went while the dialog was open are left out
            if (hatches.empty()) continue;
            {
                // Opened after the dialog has closed, unlike the detail sheet, which runs inside
                // its experiment. One experiment spans all the hatches, so they change in a single
                // undo step.
                zv_experiment change(doc);
                // Each hatch receives the whole choice, including values the user did not touch:
                // hatches with spacings 3 and 5 both end up with 3 when the first had 3 and it was
                // left alone.
                for (ZVHatch* h : hatches)
                    (void)h->SetHatchData(choice.pattern, choice.types, choice.name, choice.spacing,
                                          choice.radians, choice.doubleHatch);
                change.note_state();
            }
            if (controller.Recording()) (void)ZVWinApp::MacroWrite(DataStatement(choice));
            controller.NoteState();
        }
    });
}

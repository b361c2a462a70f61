/*
 * Changes the display size of planes and vectors and turns vectors round. Dispatch sends each id
 * to DisplaySize, to ReverseVectors or to an empty command run. Both commands loop over Select,
 * which prompts under a mask for a single kind, then narrow the result with a dynamic cast and
 * note the state once for each selection. Ending and Leave decide together when a loop stops and
 * whether the command chain is told.
 */
#include "modify/ZVPlaneVectorCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVVector.h"
#include "select/ZVPrompts.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {

using P = ZVPlaneVectorCommands;
constexpr unsigned long kAllButtons = 0x1FFF;

// Relies on the order of the Events enum: everything from EvBackup to EvDeactivate counts as
// ending, EvBackup included. A caller that treats backup differently has to test for it first.
bool Ending(Events e) {
    return e >= EvBackup && e <= EvDeactivate;
}

// Only events that end the command for the chain are handed on to it; after others the caller
// simply returns.
void Leave(unsigned id, Events e) {
    if (ZVCommandChain::Ends(e)) ZVCommandChain::Leave(*ZVMainFrameCore::Get(), id, e);
}

// One selection of the single kind under its own mask.
Events Select(ZVPartDoc& doc, unsigned prompt, ZVMaskTypes kind, std::vector<ZVEntity*>& out) {
    // The mask has to exist before GenSel and stay until it returns, since it is what limits the
    // selection to the one kind.
    ZVSystemMask mask;
    (void)mask.SetEntitiesQuietly({kind});
    zv_ptr_set<ZVEntity> set;
    const std::string text = ZVWinApp::LoadString(prompt);
    const Events e = doc.GenSel(text.c_str(), set, 0);
    // The list is emptied first, so a vector used again holds nothing from an earlier selection.
    // It is filled whatever the event was, so callers check the returned event before using it.
    out.clear();
    for (auto it = set.begin(); it.valid(); ++it)
        if (ZVEntity* x = zv_ptr_set<ZVEntity>::element(it); x && !x->is_ghost()) out.push_back(x);
    return e;
}

void Dispatch(ZVDBController& controller, unsigned id) {
    switch (id) {
        case P::kPlaneSize:
        case P::kVectorSize:
            (void)P::DisplaySize(controller, id);
            break;
        case P::kReverseVectors:
            (void)P::ReverseVectors(controller, id);
            break;
        // An id without work of its own still goes through Run with an empty body, so the frame's
        // handling of a command takes place.
        default:  // the command frame alone
            (void)controller.Run(id, ZVDBController::Form::ShortLocked, ZVDBController::Changes::Nothing,
                                 [] {});
            break;
    }
}

constexpr unsigned kIds[] = {P::kFrameOnlyA, P::kPlaneSize, P::kFrameOnlyB, P::kReverseVectors,
                             P::kVectorSize};

}  // namespace

void ZVPlaneVectorCommands::Install() {
    // Uninstall first, so that calling Install again does not register the ids twice.
    Uninstall();
    for (unsigned id : kIds) ZVDBController::ProvideCommands(id, id, &Dispatch);
}

void ZVPlaneVectorCommands::Uninstall() {
    for (unsigned id : kIds) ZVDBController::WithdrawCommands(id, id);
}

// The cast gives null for other kinds and for null entries, so both drop out; the order of the
// rest is kept.
std::vector<ZVPlane*> ZVPlaneVectorCommands::FilterPlanes(const std::vector<ZVEntity*>& entities) {
    std::vector<ZVPlane*> out;
    for (ZVEntity* e : entities)
        if (auto* p = dynamic_cast<ZVPlane*>(e)) out.push_back(p);
    return out;
}

std::vector<ZVVector*> ZVPlaneVectorCommands::FilterVectors(const std::vector<ZVEntity*>& entities) {
    std::vector<ZVVector*> out;
    for (ZVEntity* e : entities)
        if (auto* v = dynamic_cast<ZVVector*>(e)) out.push_back(v);
    return out;
}

// Builds a new matrix from the base point towards the opposite direction. For base (1, 2, 3) and
// vector (0, 0, 5) the length is 5, d becomes (0, 0, 1) and the target point is (1, 2, 2). The
// result of SetNetMatrix is returned as it comes.
int ZVPlaneVectorCommands::Reverse(ZVVector& vector) {
    const ZVCoord base = vector.GetBasePoint();
    ZVCoord d = vector.GetVector();
    const double length = d.Magnitude();
    // Written as a negated test so that a length that is not a number is refused as well as zero;
    // either would spoil the division below.
    if (!(length > 0.0)) return 29;
    d = d * (1.0 / length);
    ZVMatrix m;
    if (ZVVector::GenerateVector(base, base - d, m) != 0) return 29;
    return vector.SetNetMatrix(m, true);
}

// Two nested loops: the outer one asks the size, the inner one applies it to one selection after
// another. Backup in the inner loop returns to the size prompt, which then offers the last size
// entered, because size lives outside both loops.
bool ZVPlaneVectorCommands::DisplaySize(ZVDBController& controller, unsigned id) {
    return controller.Run(
        id, ZVDBController::Form::ShortLocked, ZVDBController::Changes::Model, [&controller, id] {
            ZVPartDoc* doc = controller.GetPartDoc();
            if (!doc) return;
            const bool planes = id == kPlaneSize;
            // The prompt starts from 1.0 unless the part setting supplies another value.
            double size = 1.0;
            (void)doc->Get(planes ? kPlaneSizeSetting : kVectorSizeSetting, size, true);
            const std::string prompt = ZVWinApp::LoadString(planes ? kPlaneSizePrompt : kVectorSizePrompt);
            for (;;) {
                const Events e = ZVPrompts::GetInput(prompt.c_str(), size, nullptr, kAllButtons, nullptr, 1);
                if (Ending(e)) return Leave(id, e);
                if (e != EvNone) continue;
                for (;;) {
                    std::vector<ZVEntity*> chosen;
                    const Events s = Select(*doc, planes ? kPlanesPrompt : kVectorsPrompt,
                                            planes ? ZVMask_Plane : ZVMask_Vector, chosen);
                    // Has to come before the Ending test, which is also true for EvBackup and
                    // would leave the command instead of asking the size again.
                    if (s == EvBackup) break;
                    if (Ending(s)) return Leave(id, s);
                    if (planes)
                        for (ZVPlane* p : FilterPlanes(chosen)) p->SetDisplayScale(size);
                    else
                        for (ZVVector* v : FilterVectors(chosen)) v->SetDisplayScale(size);
                    // One call per selection, so undo takes back a whole selection and not one
                    // entity at a time.
                    controller.NoteState();
                }
            }
        });
}

bool ZVPlaneVectorCommands::ReverseVectors(ZVDBController& controller, unsigned id) {
    return controller.Run(id, ZVDBController::Form::ShortLocked, ZVDBController::Changes::Model,
                          [&controller, id] {
                              ZVPartDoc* doc = controller.GetPartDoc();
                              if (!doc) return;
                              for (;;) {
                                  std::vector<ZVEntity*> chosen;
                                  const Events s = Select(*doc, kReversePrompt, ZVMask_Vector, chosen);
                                  // There is no earlier prompt to return to here, so backup leaves
                                  // the command like the other ending events.
                                  if (Ending(s)) return Leave(id, s);
                                  for (ZVVector* v : FilterVectors(chosen))
                                      (void)Reverse(*v);  // a refused matrix leaves it
                                  controller.NoteState();
                              }
                          });
}

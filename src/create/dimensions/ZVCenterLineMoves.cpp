/*
 * Gives an existing centre line a new defining location. Move sends types above 2 to MoveRadial,
 * which asks for an arc, and the others to MoveLinear, which drags one end. Both set the location,
 * update the line and note the undo state before writing SETENTLOC. A result of 0 means the move
 * was made; prompt events that end it go back to the caller unchanged.
 */
#include "create/dimensions/ZVCenterLineMoves.h"

#include "app/commands/ZVAnim.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <string>

int ZVCenterLineMoves::s_method = 0;

namespace {

// Returned by Move and MoveLinear when there is no document, no line geometry or no usable
// position.
constexpr int kNoCentreLine = 29;

// The moving end follows the cursor as a fixed point.
class MoveAnim final : public ZVAnim {
public:
    // The line is kept through a zv_ptr and looked up again at each event, so OnEvent does nothing
    // once the pointer no longer yields a centre line.
    MoveAnim(ZVCenterLine& line, bool first)
        : ZVAnim(nullptr, false, true), line_(zv_ptr_base(&line, 6)), first_(first) {}

    void OnEvent(int event) override {
        if (event != EvMouseMove && event != EvToggle) return;
        auto* line = dynamic_cast<ZVCenterLine*>(line_.get());
        ZVStore* store = line ? line->molecule() : nullptr;
        if (!store) return;
        // The drag alters the real entity, not a copy: each event puts a new location, made in the
        // line's own store, at the chosen end.
        line->SetLocation(first_, store->create<ZVLocation>(GetBasePt(), nullptr, nullptr));
        line->OnUpdate();
    }

private:
    zv_ptr<ZVEntity> line_;
    bool first_;
};

void Record(const std::string& text) {
    if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite(text);
}

Events MoveRadial(ZVCenterLine& line, ZVPartDoc& doc) {
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* inst = nullptr;
    Events r;
    {
        ZVSystemMask arcs;
        (void)arcs.AddEntity(ZVMask_Arc);
        r = doc.GetOneEntity(ZVWinApp::LoadString(ZVCenterLineMoves::kArcPrompt).c_str(), picked, inst, 0,
                             nullptr, nullptr, nullptr, nullptr, "hMarkArc");
    }
    if (r != 0) return r;
    auto* arc = dynamic_cast<ZVArc*>(picked.get());
    if (!arc) return static_cast<Events>(13);
    // Nothing changes while the arc is being picked, so the step can open after the prompt, unlike
    // in MoveLinear.
    zv_experiment step(&doc);
    line.backup();
    line.SetLocation(true,
                     doc.GetGDoc().create<ZVCenterLoc>(zv_ptr<ZVArc>(arc, kPtrStandard), inst, nullptr));
    line.Update(nullptr);
    step.note_state();
    Record("CLEAR hCntrLoc\nHLOCATION hCntrLoc\nLOCATION hCntrLoc, 4, , , , hMarkArc\nSETENTLOC " +
           std::to_string(line.GetID()) + ", 1, hCntrLoc\n\n");
    return static_cast<Events>(0);
}

Events MoveLinear(ZVCenterLine& line, ZVPartDoc& doc, const ZVCoord& pick) {
    ZVDBController::ResetPositionMethod(ZVCenterLineMoves::s_method);
    if (line.GetLines().empty()) return static_cast<Events>(kNoCentreLine);
    ZVCoord p = pick;
    // The pick is brought into the line's own coordinates before it is compared with the end
    // points. For ends at x 0 and 10, a pick at x 4 is 4 and 6 away and moves the start.
    line.FromWorld(p);
    // The start moves only when the pick is strictly nearer to it.
    const bool first = ZVMath::Distance(p, line.GetFirstPoint(), nullptr) <
                       ZVMath::Distance(p, line.GetSecondPoint(), nullptr);
    const zv_ptr<ZVEntity> held(zv_ptr_base(&line, 6));
    // Has to be open before the prompt because the animation already changes the line during it.
    // The early returns below leave without noting a state.
    zv_experiment step(&doc);
    MoveAnim anim(line, first);
    g_ptr<ZVLocation> loc;
    const std::string prompt =
        ZVWinApp::LoadString(first ? ZVCenterLineMoves::kStartPrompt : ZVCenterLineMoves::kEndPrompt);
    const Events r = doc.GetPos(prompt.c_str(), ZVCenterLineMoves::s_method, loc, "locMove", &anim);
    if (r >= 13 && r <= 17) return r;
    // The held pointer is checked before the reference is used again, as the line may have gone
    // during the prompt.
    if (!held.get() || r < 1 || r > 9 || !loc.get()) return static_cast<Events>(kNoCentreLine);
    line.backup();
    line.SetLocation(first, loc.get());
    line.Update(nullptr);
    step.note_state();
    Record("SETENTLOC " + std::to_string(line.GetID()) + ", " + (first ? "1" : "2") + ", locMove\n\n");
    return static_cast<Events>(0);
}

}  // namespace

// Registers Move as a callback, so the entity class can start a move without knowing this command
// code.
void ZVCenterLineMoves::Install() {
    ZVCenterLine::SetMoves(&Move);
}

void ZVCenterLineMoves::Uninstall() {
    ZVCenterLine::SetMoves(nullptr);
}

Events ZVCenterLineMoves::Move(ZVCenterLine& line, const ZVCoord& pick) {
    ZVPartDoc* doc = line.GetDocument();
    if (!doc) return static_cast<Events>(kNoCentreLine);
    return line.GetType() > 2 ? MoveRadial(line, *doc) : MoveLinear(line, *doc, pick);
}

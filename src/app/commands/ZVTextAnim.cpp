/*
 * Moves a text, one of its leader tips or a stacked text while a prompt runs. Install hands the
 * drag object to ZVTextMoves; its Move sends leader type 3 to Restack and runs the others through
 * a loop of position prompts. Both give the prompt a ZVTextAnim, which edits the real text as the
 * cursor moves. These trial edits happen inside a zv_experiment scope, so a path that leaves
 * without note_state does not keep them. Drag and animation share one index rule: 0 is the text, i
 * is leader i, passed to SetLocation as i - 1.
 */
#include "app/commands/ZVTextAnim.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/text/ZVText.h"
#include "entities/text/ZVTextMoves.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {

constexpr int kBackUp = 13;
// Button n is bit n - 1: 1023 is 2^10 - 1, and 2047 adds bit 10 for button 11.
constexpr unsigned long kButtons10 = 1023;  // menu buttons 1 to 10
constexpr unsigned long kButtons11 = 2047;  // menu buttons 1 to 11
// The variable the position prompt records the new place into, read by the statement after it.
constexpr const char* kPlaceName = "hTextPlace";

ZVLocation* FixedAt(ZVStore& store, const ZVCoord& p) {
    return store.create<ZVLocation>(p, nullptr, nullptr);
}

// Move handles menu 10 and 11 before asking this; a code outside 1 to 9 then ends the drag with
// nothing kept.
bool TookPosition(int rc) {
    return rc >= 1 && rc <= 9;
}

class ZVTextDrag final : public ZVTextMoves {
public:
    Events Move(ZVText& text, const ZVCoord& pick) override;

private:
    static Events Restack(ZVPartDoc& doc, ZVText& text, ZVTextAnim& anim);
};

// Another text picked for a stacked text: it stacks on the side the last click lay on.
Events ZVTextDrag::Restack(ZVPartDoc& doc, ZVText& text, ZVTextAnim& anim) {
    // Opened before the pick, since hovering already changes the text's side and base location.
    zv_experiment step(&doc);
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* inst = nullptr;
    const Events rc = doc.GetOneEntity(ZVWinApp::LoadString(10537).c_str(), picked, inst, 0, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, &anim, nullptr, nullptr, nullptr, 0);
    if (rc == kBackUp || (rc >= 14 && rc <= 17)) return rc;
    auto* other = dynamic_cast<ZVText*>(picked.get());
    // The cast gives null for a picked entity that is no text, and a text cannot stack on itself.
    if (!other || other == &text) {
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(10432), ZVMB::OK | ZVMB::IconInformation);
        return static_cast<Events>(kBackUp);
    }
    ZVCoord at(0, 0, 0);
    if (const ZVMainFrameCore* frame = ZVMainFrameCore::Get())
        (void)frame->GetLastWorldPick(at);
    else
        other->ToWorld(at);
    // Sets the side that GetStackingAlign gives the macro line below.
    text.ComputeStackingAlign(other, at);
    ZVStore* store = text.molecule();
    if (!store) return static_cast<Events>(kBackUp);
    auto* loc = store->create<ZVEntityLoc>(at, zv_ptr<ZVEntity>(zv_ptr_base(other, 6)), inst, nullptr);
    // If SetBaseLoc then refuses, the return skips note_state, so the loss of the leaders is not
    // kept either.
    text.ClearLeaders();
    if (text.SetBaseLoc(loc) != 0) return static_cast<Events>(kBackUp);
    if (ZVWinApp::IsRecording())
        (void)ZVWinApp::MacroWrite("STACKTEXT " + std::to_string(text.GetID()) + ", " +
                                   std::to_string(other->GetID()) + ", " +
                                   std::to_string(static_cast<int>(text.GetStackingAlign())) + "\n\n");
    step.note_state();
    return static_cast<Events>(0);
}

Events ZVTextDrag::Move(ZVText& text, const ZVCoord& pick) {
    ZVPartDoc* doc = text.GetDocument();
    ZVStore* store = text.molecule();
    if (!doc || !store) return static_cast<Events>(kBackUp);
    int& method = ZVTextAnim::RememberedMethod();
    // A reference to the remembered value, so this reset also changes what later drags start from.
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    // The prompt runs events that may delete the text; this pointer is tested after GetPos, before
    // the text is touched again.
    const zv_ptr<ZVEntity> held(zv_ptr_base(&text, 6));

    ZVTextAnim anim(nullptr, 0, true, false);
    anim.SetData(&text, 0);
    anim.SetBasePt(pick);
    const unsigned char type = text.GetLeaderType();
    if (type == 3) return Restack(*doc, text, anim);

    ZVCoord p = pick;
    unsigned long f = text.NearestLeaderPoint(p);
    for (;;) {
        // One scope per round: continue closes it and drops the trial location before the next
        // round sets its own.
        zv_experiment step(doc);
        anim.SetData(&text, static_cast<unsigned>(f));
        anim.SetBasePt(p);
        const std::string prompt = ZVWinApp::LoadString(f > 0 ? 10578 : 10538);
        unsigned long mask = 0;
        // Only a type 4 text dragged by a leader gets menu buttons. With one leader the mask is
        // 1023, so button 11, which removes a leader, is not offered for the last one; with two it
        // is 2047.
        if (type == 4 && f > 0) mask = text.GetNumLeaders() > 1 ? kButtons11 : kButtons10;
        // The dragged point gets a fixed trial location before the prompt starts. After menu 10 on
        // a text with two leaders f is 3, so SetLocation gets index 2, one past the last, for the
        // new tip.
        if (f > 0)
            (void)text.SetLocation(f - 1, FixedAt(*store, p));
        else
            (void)text.SetBaseLoc(FixedAt(*store, p));
        g_ptr<ZVLocation> place;
        const std::string menu = ZVWinApp::LoadString(15028);
        const Events rc = doc->GetPos(prompt.c_str(), method, place, kPlaceName, &anim, 0, nullptr, 0,
                                      nullptr, mask, mask ? menu.c_str() : nullptr, true);
        if (!held.get()) return static_cast<Events>(kBackUp);
        if (rc == EvMenu10) {
            // The next position places a new leader's tip; nothing of this round is kept.
            f = text.GetNumLeaders() + 1;
            continue;
        }
        if (rc == EvMenu11) {
            text.RemoveLeader(f - 1);
            if (ZVWinApp::IsRecording())
                (void)ZVWinApp::MacroWrite("REMOVELEADER " + std::to_string(text.GetID()) + ", " +
                                           std::to_string(f) + "\n\n");
            // The removal is kept although the caller receives the back-up code.
            step.note_state();
            return static_cast<Events>(kBackUp);
        }
        // Back-up and 14 to 17 reach the caller unchanged; other codes, and a position code
        // without a location, become back-up.
        if (!TookPosition(rc) || !place.get())
            return rc == kBackUp || (rc >= 14 && rc <= 17) ? rc : static_cast<Events>(kBackUp);
        // Read out before set_null empties place.
        ZVLocation* location = place.get();
        place.set_null();
        if (f > 0)
            (void)text.SetLocation(f - 1, location);
        else if (text.SetBaseLoc(location) != 0)
            return static_cast<Events>(kBackUp);
        if (ZVWinApp::IsRecording())
            (void)ZVWinApp::MacroWrite("SETENTLOC " + std::to_string(text.GetID()) + ", " +
                                       std::to_string(f) + ", " + kPlaceName + "\n\n");
        step.note_state();
        return static_cast<Events>(0);
    }
}

}  // namespace

int& ZVTextAnim::RememberedMethod() {
    static int method = 0;
    return method;
}

void ZVTextAnim::Install() {
    // Static, because ZVTextMoves is given its address; a second call registers the same object.
    static ZVTextDrag drag;
    ZVTextMoves::Set(&drag);
}

ZVTextAnim::ZVTextAnim() : ZVTextAnim(nullptr, 0, true, true) {}

ZVTextAnim::ZVTextAnim(ZVText* text, unsigned leaderIndex, bool flag, bool plane)
    : ZVAnim(nullptr, false, flag), plane_(plane) {
    SetData(text, leaderIndex);
}

ZVText* ZVTextAnim::GetText() const {
    return dynamic_cast<ZVText*>(text_.get());
}

void ZVTextAnim::SetData(ZVText* text, unsigned leaderIndex) {
    if (leaderIndex == 0 && GetKey() != 0) {
        ZVOpenSegment open(GetKey());
        ZVDisplayDB::Get().SetHeuristics("no quick moves");
    }
    // Stored before the null test, so a null text clears the target and the events then do
    // nothing.
    leaderIndex_ = leaderIndex;
    text_ = zv_ptr<ZVEntity>(zv_ptr_base(text, 6));
    if (!text) return;
    // The cursor moves the text, never the animation's own segment.
    SetTransformFlag(false);
    if (text->Parent()) {
        ZVMatrix m;
        text->GetNetMatrix(m);
        SetProjectionMatrix(m);
    } else if (!contains_entity(text)) {
        add_entity(text);
    }
}

void ZVTextAnim::OnEvent(Events event, const ZVCoord& cursor, const zv_ptr<ZVEntity>& entity,
                         const ZVDrawInst*, int, double) {
    if (event != EvMouseMove && event != EvToggle) return;
    ZVText* text = GetText();
    if (!text) return;
    auto* hovered = dynamic_cast<ZVText*>(entity.get());
    // The dragged text itself counts as no target.
    if (hovered == text) hovered = nullptr;
    // While a stacking target is sought the dragged text shows only over a text it can stack on.
    if (GetKey() != 0) {
        ZVOpenSegment open(GetKey());
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // Over a target both settings are removed, so the segment inherits again. Elsewhere the
        // lock makes the visibility set here hold against settings in the segments below it.
        if (hovered) {
            db.UnsetVisibility();
            db.UnsetRenderingOptions("attribute lock");
        } else {
            db.SetVisibility("off");
            db.SetRenderingOptions("attribute lock = visibility");
        }
    }
    if (!hovered) return;
    text->ComputeStackingAlign(hovered, cursor);
    auto* at = ZVEntityLoc::downcast(text->GetBaseLoc());
    // A new location is made only when the target changes; further moves over the same text just
    // recompute the side.
    if (!at || at->GetEntity().get() != hovered) {
        ZVStore* store = text->molecule();
        if (!store) return;
        (void)text->SetBaseLoc(
            store->create<ZVEntityLoc>(cursor, zv_ptr<ZVEntity>(zv_ptr_base(hovered, 6)), nullptr, nullptr));
    }
    text->OnUpdate();
}

void ZVTextAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    ZVText* text = GetText();
    if (!text) return;
    ZVStore* store = text->molecule();
    // A tip takes the cursor point directly: leader 2 writes index 1. It returns before the base
    // move and the marker and line drawn below.
    if (leaderIndex_ >= 1) {
        if (store) (void)text->SetLocation(leaderIndex_ - 1, FixedAt(*store, GetBasePt()));
        text->OnUpdate();
        return;
    }
    // With a plane the text is placed at the cursor point in that frame; if the matrix cannot be
    // had, it stays put for this event. Without one it shifts by the cursor's step.
    if (plane_ && GetPartDoc()) {
        ZVMatrix frame;
        if (GetPartDoc()->GetActiveCPlaneMatrix(frame) == 0) text->MoveBase(frame, GetBasePt());
    } else {
        text->MoveBase(GetBasePtDelta());
    }
    if (!contains_entity(text)) text->OnUpdate();
    ZVCoord origin(0, 0, 0);
    text->ToWorld(origin);
    // Saved before SetBasePt replaces the base point with the text's origin; the line below needs
    // both.
    const ZVCoord cursor = GetBasePt();
    SetBasePt(origin);
    if ((origin - cursor).Magnitude() > 0 && GetKey() != 0) {
        ZVOpenSegment open(GetKey());
        ZVOpenSegment projection("projection");
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // Clears the marker and line of the previous event, so they do not pile up along the drag.
        db.FlushContents(".", "geometry");
        (void)db.InsertMarker(ZVGPoint(origin.x(), origin.y(), origin.z()));
        (void)db.InsertLine(origin.x(), origin.y(), origin.z(), cursor.x(), cursor.y(), cursor.z());
    }
}

// The entity prompts: one entity, or a pair picked one after the other or with one click. The
// smart cursor in an entity mode shows what a click would take; a click that it does not cover
// takes the nearest acceptable entity under the cursor. Entities are held by pointer (handle), so
// one deleted between the cursor's move and the click is never taken.
#include "select/ZVEntInput.h"

#include "app/commands/ZVAnim.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/commands/ZVSelectionSet.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "modeller/ZVInterruptChecker.h"
#include "select/ZVEntInputSupport.h"
#include "select/ZVPick.h"
#include "select/ZVSmartCur.h"
#include "services/CKeyData.h"
#include "services/ZVHost.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cctype>
#include <utility>

namespace zv_entinput {

// The state is pushed on construction and popped on destruction, so scopes must nest. A prompt
// that calls another gets its own bar state back when the inner one returns.
BarScope::BarScope(ZVMainFrameCore& frame) : frame_(frame) {
    frame_.PushState();
}
BarScope::~BarScope() {
    frame_.PopState();
}

Events NextEvent(ZVMainFrameCore& frame, bool mouse, bool toggle) {
    // The quit test comes after the loop has returned, so a quit overrides whatever event the loop
    // reported.
    const Events e = frame.MessageLoop(mouse, toggle, false, 0, false);
    return frame.QuitRequested() ? EvClose : e;
}

void WarnSilenceable(const char* key, unsigned textId) {
    // The setting defaults to 0, so a key with no stored value shows the box.
    if (ZVWinApp::GetSetting(CKey("DontWarn", true), key, 0) != 0) {
        ZVHost::Get().Beep(ZVMB::IconError);
        return;
    }
    (void)ZVWinApp::DontWarnMessageBox(key, textId, ZVMB::OK | ZVMB::IconError);
}

std::string GetEntText(const char* prompt, const std::string& n, unsigned long flags) {
    // The five numbers say how the replayed pick selects: 0x1 set, 0x10 set, 0x4 clear, 0x100
    // set, 0x2 clear.
    const auto bit = [](bool on) { return on ? std::string("1") : std::string("0"); };
    // Bits 0x4 and 0x2 are written inverted: flags 0x11 give "1, 1, 1, 0, 1", and flags 0 give "0,
    // 0, 1, 0, 1".
    const std::string numbers = bit(flags & 0x1) + ", " + bit(flags & 0x10) + ", " + bit(!(flags & 0x4)) +
                                ", " + bit(flags & 0x100) + ", " + bit(!(flags & 0x2));
    // One name yields four macro variables: "A" clears and declares A, As, Ap and Ai. The suffixed
    // ones s and p are filled only after the error guard, so a failed pick leaves the macro before
    // they are read.
    return "CLEAR " + n + ", " + n + "s, " + n + "p, " + n + "i\n" +  //
           "HENTITY " + n + "\nINT " + n + "s\nDOUBLE " + n + "p\nHDRAWINST " + n + "i\n" + "GETENT \"" +
           EscapeMacroString(prompt ? prompt : "") + "\", " + n + ", " + n + "i, " + numbers +
           "\n\nif (@error != 0)\n    exit\n\n" +  //
           n + "s = @selsnum\n" + n + "p = @selpval\n";
}

void RecordGetEnt(const char* prompt, const char* name, unsigned long flags) {
    // The name goes into the macro unescaped as variable names, so it has to pass this check
    // before the text is built; the prompt is escaped instead.
    if (!ZVWinApp::IsRecording() || !PlainMacroName(name)) return;
    (void)ZVWinApp::MacroWrite(GetEntText(prompt, name, flags));
}

}  // namespace zv_entinput

using namespace zv_entinput;

namespace {

constexpr unsigned long kAccept = 0x800;
constexpr unsigned long kAllButtons = 0x1FFF;
// All buttons without accept: 0x1FFF less 0x800 is 0x17FF.
constexpr unsigned long kNoAccept = 0x17FF;
constexpr unsigned char kPickedColour = ZVSelectionSet::kSelectedColour;
constexpr unsigned kSecondNotFound = 11091;

// The smart cursor's entity `which`, when it still reaches an entity.
bool SmartEntity(ZVSmartCur& smart, int which, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, int& segment,
                 double& parameter) {
    // Both outputs are cleared first and again on a dead handle, so false never leaves a stale
    // entity or instance with the caller.
    entity = nullptr;
    inst = nullptr;
    if (!smart.GetEntity(which, entity, inst, &segment, &parameter, false)) return false;
    if (entity.reaches_entity()) return true;
    entity = nullptr;
    inst = nullptr;
    return false;
}

// Tells the animation what the smart cursor highlights: the snap point when there is one, else the
// cursor, with the first highlighted entity.
void UpdateAnimation(ZVAnim* anim, ZVSmartCur& smart, ZVMainFrameCore& frame) {
    if (!anim) return;
    ZVCoord point;
    frame.GetLastWorldCoord(point);
    ZVCoord snap;
    if (smart.GetSnapPoint(snap)) point = snap;
    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
    int segment = 0;
    double parameter = 0.0;
    if (!smart.GetEntity(0, entity, inst, &segment, &parameter, true) || !entity.reaches_entity()) {
        // With nothing live under the cursor the animation is still told the point, with a null
        // entity and instance.
        entity = nullptr;
        inst = nullptr;
    }
    anim->SmartSelUpdate(EvToggle, point, entity, inst, segment, parameter);
}

// A mouse move has the smart cursor look again, the toggle key steps it; the animation follows
// either. True when the event was one of them.
bool FollowCursor(Events e, ZVSmartCur& smart, ZVAnim* anim, ZVMainFrameCore& frame, unsigned long flags,
                  zv_ptr_set<ZVEntity>* taken) {
    if (e == EvMouseMove) {
        // Entities in the taken set are handed on at every move, the same set that the click's own
        // search gets later.
        smart.Evaluate(flags, taken);
        UpdateAnimation(anim, smart, frame);
        return true;
    }
    if (e == EvToggle) {
        smart.Toggle();
        ZVCoord snap;
        // After a toggle the animation is updated only when there is a snap point; otherwise it
        // stays where the last update put it.
        if (smart.GetSnapPoint(snap)) UpdateAnimation(anim, smart, frame);
        return true;
    }
    return false;
}

// While an entity prompt waits, no long operation asks the user whether to stop: the keys the
// user presses answer the prompt. The question comes back however the prompt ends.
class InterruptBlock {
public:
    // Installing an empty question returns the one in force, which is kept here and moved back by
    // the destructor. Nested blocks therefore unwind in the right order.
    InterruptBlock() : former_(ZVInterruptChecker::Install({})) {}
    ~InterruptBlock() { (void)ZVInterruptChecker::Install(std::move(former_)); }
    InterruptBlock(const InterruptBlock&) = delete;
    InterruptBlock& operator=(const InterruptBlock&) = delete;

private:
    ZVInterruptChecker::Question former_;
};

// Ends the animation's part in the prompt however the prompt ends.
class AnimScope {
public:
    AnimScope(ZVAnim* anim, ZVPartDoc* doc) : anim_(anim) {
        if (anim_) anim_->SmartPosBegin(doc);
    }
    ~AnimScope() { End(); }
    AnimScope(const AnimScope&) = delete;
    AnimScope& operator=(const AnimScope&) = delete;
    // Clearing the pointer makes a second call harmless, so the prompt may end the animation early
    // and the destructor then does nothing.
    void End() {
        if (anim_) anim_->SmartPosEnd();
        anim_ = nullptr;
    }
    // The prompt took its entity: the animation stays with the caller.
    void Keep() { anim_ = nullptr; }

private:
    ZVAnim* anim_;
};

}  // namespace

// Waits in a loop until a click yields a live entity (EvNone) or an ending event arrives, which is
// returned as it is. Entity, instance and the optional outputs are written only on a successful
// click, so any other end leaves the caller's values alone, except that accept fills editValue.
Events ZVEntInput::GetOneEntity(ZVPartDoc& doc, const char* prompt, zv_ptr<ZVEntity>& entity,
                                ZVDrawInst*& inst, unsigned long flags, int* segment, double* parameter,
                                ZVPartView** view, ZVCoord* pickPoint, const char* name, ZVAnim* anim,
                                std::string* editValue, zv_ptr_set<ZVEntity>* taken, const char* menu,
                                unsigned long mask) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return EvDeactivate;
    // Declared first, so it is destroyed last: the animation ends and the interrupt question
    // returns before the bar's former state is restored.
    BarScope bar(*frame);
    InterruptBlock noInterrupts;
    if (prompt) frame->SetPrompt(prompt);

    // Mask and flag are made to agree on whether accept is offered. A mask of 0x1800 sets the flag
    // and stays as given; a mask of 0 becomes 0x1FFF with the flag and 0x17FF without it.
    if (mask != 0 && (mask & kAccept)) flags |= ZVSel::kAcceptOffered;
    if (mask == 0) mask = (flags & ZVSel::kAcceptOffered) ? kAllButtons : kNoAccept;
    // Without a menu text and without a prompt the bar's menu stays untouched; a prompt alone sets
    // an empty one.
    if (menu || prompt) frame->SetMenuText(menu ? menu : "", mask);
    if (editValue)
        frame->SetEditValue(*editValue);
    else if (!(flags & ZVSel::kAcceptOffered))
        frame->ClearButtons(kAccept);

    ZVSmartCur smart(ZVSmartCur::OneEntity, 0);
    AnimScope animation(anim, &doc);

    for (;;) {
        const Events e = NextEvent(*frame, true, true);
        // This range test relies on the order of the event enumeration: every value from EvMenu1
        // to EvDeactivate ends the prompt.
        if (e >= EvMenu1 && e <= EvDeactivate) {
            animation.End();
            // The edited text is read while the bar still shows this prompt's state, before the
            // scope pops it, and only for accept.
            if (e == EvAccept && editValue) *editValue = frame->GetEditValue();
            return e;
        }
        if (FollowCursor(e, smart, anim, *frame, flags, taken)) continue;
        if (e != EvClick) continue;

        ZVCoord pick;
        ZVPartView* pickView = frame->GetLastWorldPick(pick);
        zv_ptr<ZVEntity> found;
        ZVDrawInst* foundInst = nullptr;
        int seg = 0;
        double par = 0.0;
        // What the smart cursor shows wins over a fresh search, so the click takes what the user
        // saw highlighted.
        if (!SmartEntity(smart, 0, found, foundInst, seg, par)) {
            found = nullptr;
            foundInst = nullptr;
            // The highlight flag is removed for the search because the accepted entity is
            // highlighted once, further down, after it has passed the check.
            if (FindEnt(doc, pickView, pick, found, foundInst, flags & ~ZVSel::kHighlight, &seg, &par,
                        taken) != 0 ||
                !found.reaches_entity()) {
                WarnNoEntityFound();
                continue;
            }
        }

        // From here on the pick is final; every path that rejects a click has already gone back to
        // the loop.
        entity = found;
        inst = foundInst;
        if (segment) *segment = seg;
        if (parameter) *parameter = par;
        if (view) *view = pickView;
        if (pickPoint) *pickPoint = pick;
        if (flags & ZVSel::kHighlight) found->Highlight(kPickedColour, true, 0);
        doc.UpdateTempDisplay();
        RecordGetEnt(prompt, name, flags);
        animation.Keep();
        return EvNone;
    }
}

// Returns EvNone with both entities set, or the event that ended the prompt. With oneClick false
// it chains two single prompts; otherwise one click must supply two entities, and no output is
// written until both are found.
Events ZVEntInput::GetTwoEntities(ZVPartDoc& doc, bool oneClick, const char* prompt, const char* prompt1,
                                  const char* prompt2, zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1,
                                  zv_ptr<ZVEntity>& entity2, ZVDrawInst*& inst2, unsigned long flags,
                                  int* segment1, double* parameter1, int* segment2, double* parameter2,
                                  ZVPartView** view, ZVCoord* pickPoint, const char* name1, const char* name2,
                                  ZVAnim* anim) {
    if (!oneClick) {
        for (;;) {
            // View and pick point are passed to both prompts, so on success they describe the
            // second pick, not the first.
            const Events first = GetOneEntity(doc, prompt1, entity1, inst1, flags, segment1, parameter1, view,
                                              pickPoint, name1, anim, nullptr, nullptr, nullptr, 0);
            if (first >= EvBackup && first <= EvDeactivate) return first;
            // The first stays shown as taken while the second is asked.
            ZVSelectionSet held(true, false, kPickedColour);
            // The set belongs to one pass of the loop, so it is gone before backup at the second
            // prompt asks for the first entity again.
            held.Select(entity1, true);
            const Events second = GetOneEntity(doc, prompt2, entity2, inst2, flags, segment2, parameter2,
                                               view, pickPoint, name2, anim, nullptr, nullptr, nullptr, 0);
            if (second != EvBackup) return second;
        }
    }

    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return EvDeactivate;
    BarScope bar(*frame);
    if (prompt) {
        frame->SetPrompt(prompt);
        frame->SetMenuText("", kAllButtons);
    }
    // This has to follow SetMenuText, which has just offered all the buttons: 0x1FFF without 0x800
    // leaves 0x17FF.
    if (!(flags & ZVSel::kAcceptOffered)) frame->ClearButtons(kAccept);

    ZVSmartCur smart(ZVSmartCur::TwoEntities, 0);
    AnimScope animation(anim, &doc);

    for (;;) {
        const Events e = NextEvent(*frame, true, true);
        if (e >= EvMenu1 && e <= EvDeactivate) {
            animation.End();
            return e;
        }
        if (FollowCursor(e, smart, anim, *frame, flags, nullptr)) continue;
        if (e != EvClick) continue;

        ZVCoord pick;
        ZVPartView* pickView = frame->GetLastWorldPick(pick);
        zv_ptr<ZVEntity> first, second;
        ZVDrawInst *firstInst = nullptr, *secondInst = nullptr;
        int seg1 = 0, seg2 = 0;
        double par1 = 0.0, par2 = 0.0;
        const bool smartFirst = SmartEntity(smart, 0, first, firstInst, seg1, par1);
        // The smart cursor's second entity counts only together with its first. If the first has
        // to come from the search, the second does too.
        const bool smartSecond = smartFirst && SmartEntity(smart, 1, second, secondInst, seg2, par2);
        const unsigned long pickFlags = flags & ~ZVSel::kHighlight;
        if (!smartFirst &&
            (FindEnt(doc, pickView, pick, first, firstInst, pickFlags, &seg1, &par1, nullptr) != 0 ||
             !first.reaches_entity())) {
            WarnNoEntityFound();
            doc.UpdateTempDisplay();
            continue;
        }
        if (!smartSecond) {
            // The same point is searched twice, so the first entity is excluded; otherwise the
            // second search could return it again.
            zv_ptr_set<ZVEntity> exclude;
            exclude.insert(first);
            second = nullptr;
            secondInst = nullptr;
            if (FindEnt(doc, pickView, pick, second, secondInst, pickFlags, &seg2, &par2, &exclude) != 0 ||
                !second.reaches_entity()) {
                // Finding just one entity rejects the whole click: the first is dropped as well
                // and the prompt waits for another click.
                WarnSilenceable("QuickTrimSelection", kSecondNotFound);
                doc.UpdateTempDisplay();
                continue;
            }
        }

        entity1 = first;
        inst1 = firstInst;
        entity2 = second;
        inst2 = secondInst;
        if (segment1) *segment1 = seg1;
        if (parameter1) *parameter1 = par1;
        if (segment2) *segment2 = seg2;
        if (parameter2) *parameter2 = par2;
        if (view) *view = pickView;
        if (pickPoint) *pickPoint = pick;
        if (flags & ZVSel::kHighlight) {
            first->Highlight(kPickedColour, false, 0);
            second->Highlight(kPickedColour, true, 0);
        }
        doc.UpdateTempDisplay();
        // Recording needs both names. It writes two statements with the same prompt, so a replay
        // asks for the two entities one after the other even though one click gave them here.
        if (name1 && name2) {
            RecordGetEnt(prompt, name1, flags);
            RecordGetEnt(prompt, name2, flags);
        }
        animation.Keep();
        return EvNone;
    }
}

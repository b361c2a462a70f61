// The small services every selection method shares: combining a result with a set under the set
// operation, highlighting and unhighlighting a set, and the warning that nothing was found.
#include "select/ZVPick.h"

#include "app/commands/ZVSelectionSet.h"
#include "display/HBaseView.h"
#include "entities/object/ZVEntity.h"
#include "services/CKeyData.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <vector>

namespace {

// Applies a pick's result to a selection set and keeps the display in step with it. One path
// merges a source set into a target member by member, changing highlight and selectability just
// for members that really changed; two others restyle a whole set without altering its membership.
// The warnings at the end choose between a general message and one held in a file-wide id, which a
// scoped object replaces and later puts back.
constexpr unsigned kNothingFound = 672;

// The members of a set as handles, so that changing the set while going through them is safe.
std::vector<zv_ptr<ZVEntity>> Members(const zv_ptr_set<ZVEntity>& set) {
    std::vector<zv_ptr<ZVEntity>> out;
    out.reserve(set.size());
    for (auto it = set.begin(); it.valid(); ++it) out.emplace_back(*it);
    return out;
}

}  // namespace

// Returns how many members changed the target. With target {A, B} and source {B, C}, adding gives
// {A, B, C} and 1, removing gives {A} and 1, toggling gives {A, C} and 2.
int ApplySelSetOperation(zv_ptr_set<ZVEntity>& target, const zv_ptr_set<ZVEntity>& source,
                         ZVS::SelSetOperation op, bool highlight, bool selectability, bool update) {
    int changed = 0;
    for (const zv_ptr<ZVEntity>& e : Members(source)) {
        bool add = false;
        switch (op) {
            case ZVS::SelAdd:
                // The continue leaves the loop step, not just the switch, so a member already
                // present is neither counted nor highlighted again.
                if (!target.insert(e).second) continue;
                add = true;
                break;
            case ZVS::SelRemove:
                if (!target.contains(e)) continue;
                target.erase(e);
                break;
            case ZVS::SelToggle:
                if (target.contains(e)) {
                    target.erase(e);
                } else {
                    target.insert(e);
                    add = true;
                }
                break;
        }
        // Counted before the handle is resolved: a member whose entity can no longer be reached
        // still changed the set, but has nothing to restyle.
        ++changed;
        ZVEntity* p = e.get();
        if (!p) continue;
        if (highlight) {
            if (add)
                p->Highlight(ZVSelectionSet::kSelectedColour, false, 0);
            else
                p->Unhighlight(false);
        }
        // Selectability runs opposite to membership: what joined stops being selectable, what left
        // becomes selectable again.
        if (selectability) p->SetSelectability(!add);
    }
    // One refresh serves the whole loop, and it also runs when no member changed.
    if (update && (highlight || selectability)) HBaseView::UpdateDisplay();
    return changed;
}

namespace {

// The set's entities (those its handles reach), in its order.
std::vector<const ZVEntity*> Entities(const zv_ptr_set<ZVEntity>& set) {
    // May come out shorter than the set, since handles that reach no entity are skipped; positions
    // need not match.
    std::vector<const ZVEntity*> out;
    out.reserve(set.size());
    for (auto it = set.begin(); it.valid(); ++it)
        if (const ZVEntity* p = zv_ptr_set<ZVEntity>::element(it)) out.push_back(p);
    return out;
}

}  // namespace

void HighlightEntities(zv_ptr_set<ZVEntity>& set, bool highlight, bool unselectable, bool update) {
    const std::vector<const ZVEntity*> entities = Entities(set);
    if (highlight) ZVEntity::HighlightAll(entities, ZVSelectionSet::kSelectedColour, 0);
    if (unselectable)
        for (const ZVEntity* p : entities) p->SetSelectability(false);
    if (update) HBaseView::UpdateDisplay();
}

void UnhighlightEntities(zv_ptr_set<ZVEntity>& set, bool unhighlight, bool selectable, bool update) {
    if (unhighlight) ZVEntity::UnhighlightAll(set);
    if (selectable)
        for (const ZVEntity* p : Entities(set)) p->SetSelectability(true);
    if (update) HBaseView::UpdateDisplay();
}

void WarnNoEntityFound() {
    // A user who silenced the box hears a beep instead.
    if (ZVWinApp::GetSetting(CKey("DontWarn"), "Selection", 0) != 0) {
        ZVHost::Get().Beep(ZVMB::IconError);
        return;
    }
    (void)ZVWinApp::DontWarnMessageBox("Selection", kNothingFound, ZVMB::OK | ZVMB::IconError);
}

namespace {
unsigned s_refusedMessage = 0;
}  // namespace

// Guards must end in reverse order of creation, as nested scopes do: with ids 5 then 7 the value
// goes 0, 5, 7, and back through 5 to 0.
ZVRefusedSelectionMessage::ZVRefusedSelectionMessage(unsigned id) : previous_(s_refusedMessage) {
    s_refusedMessage = id;
}

ZVRefusedSelectionMessage::~ZVRefusedSelectionMessage() {
    s_refusedMessage = previous_;
}

unsigned ZVRefusedSelectionMessage::Current() {
    return s_refusedMessage;
}

// An id of 0 means no special message is set, so even a caught pick then gets the general warning.
void WarnNothingTaken(bool caught) {
    if (caught && s_refusedMessage != 0) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, s_refusedMessage);
        return;
    }
    WarnNoEntityFound();
}

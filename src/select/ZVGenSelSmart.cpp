// Smart selection (a click toggles what it picks, a drag toggles everything inside a rectangle),
// single selection (entities picked one after another, each pick taken back whole by back up) and
// the group question asked for every picked entity that belongs to a group.
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVScreenMetrics.h"
#include "app/commands/ZVSelectionSet.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVGroup.h"
#include "select/ZVEntInputSupport.h"
#include "select/ZVGenSel.h"
#include "select/ZVGenSelSupport.h"
#include "select/ZVPick.h"
#include "select/ZVPrompts.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>
#include <vector>

using namespace zv_entinput;

namespace {

// Text ids in the language resources. They are looked up at each use, so the prompts follow the
// current language.
constexpr unsigned kPickNumberPrompt = 630;  // "pick entity %1"
constexpr unsigned kGroupQuestion = 654;
constexpr unsigned kGroupMenu = 624;  // group, sub-group, entity
// Answers to the group question. They are compared directly with the event number the prompt
// returns, so they must stay equal to the numbers of the menu buttons, in the order of the menu
// text.
constexpr int kWholeGroup = 1, kSubGroup = 2, kEntityAlone = 3;
constexpr unsigned long kAccept = 0x800;
constexpr unsigned long kBackupEscape = 0x1000;
// Accept and back up / escape together: 0x800 | 0x1000.
constexpr unsigned long kEndButtons = 0x1800;
constexpr unsigned long kAllButtons = 0x1FFF;
constexpr int kRectangleBand = 3;
constexpr int kWindowInside = 1;

// The smart selection's prompts persist from one call to the next.
std::string& StoredFirstPrompt() {
    // A function-local static, so a later call with a null or empty prompt shows the text of the
    // last call that gave one.
    static std::string text;
    return text;
}

// One rubber band of the document, stopped however the selection ends.
class Band {
public:
    explicit Band(ZVPartDoc& doc) : doc_(doc) {}
    ~Band() { Stop(); }
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    void Start(const ZVCoord& anchor) {
        const std::vector<ZVCoord> points{anchor};
        doc_.StartRubberband(kRectangleBand, &points, 0);
        running_ = true;
    }
    void Update(ZVPartView* view, const ZVCoord& cursor) {
        if (running_ && view) doc_.UpdateRubberband(view, cursor);
    }
    // May be called repeatedly: running_ lets only the first call after Start reach the document,
    // so the destructor does nothing after a drag that ended normally.
    void Stop() {
        if (running_) doc_.StopRubberband();
        running_ = false;
    }

private:
    ZVPartDoc& doc_;
    bool running_ = false;
};

// Returns false without a view or when the conversion fails. SelSmart stores the result of a press
// as its "button is down" state, so a press outside the views starts neither a click nor a drag.
bool ToPixels(ZVPartView* view, const HPoint& window, ZVCoord& out) {
    if (!view) return false;
    out = ZVCoord(window.x, window.y, 0.0);
    return view->Convert(ZVPartView::Space::Window, ZVPartView::Space::Pixels, out);
}

std::string PickNumberPrompt(std::size_t number) {
    return ZVWinApp::FormatString(kPickNumberPrompt, {static_cast<int>(number)});
}

}  // namespace

// Runs on two flags: a press sets `down`, a move beyond the threshold adds `dragging`, and the
// release acts on whichever holds, then clears both. A menu button returns its event so that the
// caller can switch method; accept returns EvNone, even with an empty set. The set is changed in
// place and is not rolled back on any exit.
Events ZVGenSel::SelSmart(ZVPartDoc& doc, const char* prompt, const char* secondPrompt,
                          const char* menuAfterFirstPick, unsigned long buttons, unsigned long buttons2,
                          zv_ptr_set<ZVEntity>& set, unsigned long flags) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame || GetActivePartDoc() != &doc) return EvNotActive;
    BarScope bar(*frame);
    // Stored before it is read back, so a prompt given now is also the one shown now.
    if (prompt && *prompt) StoredFirstPrompt() = prompt;
    const std::string first = StoredFirstPrompt();
    const std::string second = secondPrompt && *secondPrompt ? std::string(secondPrompt) : first;
    const bool highlightKept = (flags & ZVSel::kHighlight) != 0;

    // Before anything is selected the buttons that only make sense for a selection are hidden
    // (accept stays offered).
    const auto showButtons = [&] {
        frame->ShowButtons(buttons2 | kEndButtons);
        if (set.empty()) {
            // Runs after ShowButtons because it takes buttons away from those just shown. With
            // buttons 0x7F and buttons2 0x1FF the difference is 0x180, so buttons 8 and 9 stay
            // hidden until something is selected.
            frame->ClearButtons((buttons2 & ~buttons) & ~kAccept);
            frame->SetPrompt(first);
        } else {
            frame->SetPrompt(second);
        }
    };
    showButtons();

    // The drag distance is scaled and cut to whole pixels. A distance of 4 at scale 1.3 gives 5.2,
    // cut to 5: a move of 5 pixels is still a click, anything beyond 5 on either axis is a drag.
    const double thresholdX = std::trunc(ZVScreenMetrics::DragDistanceX() * ZVWinApp::s_dWindowSize);
    const double thresholdY = std::trunc(ZVScreenMetrics::DragDistanceY() * ZVWinApp::s_dWindowSize);
    ZVSmartCur smart(ZVSmartCur::OneEntity, 0);
    Band band(doc);

    // `dragging` is only set while `down` holds, and `down` stays set through the drag.
    bool down = false, dragging = false;
    ZVCoord downPixel, downWorld;
    HPoint downWindow{};
    ZVPartView* downView = nullptr;

    for (;;) {
        const Events e = NextEvent(*frame, true, true);
        if (e >= EvMenu1 && e <= EvMenu11) {
            if (!highlightKept) UnhighlightEntities(set, true, false, true);
            return e;
        }
        if (e == EvAccept) {
            if (!highlightKept) UnhighlightEntities(set, true, false, false);
            return EvNone;
        }
        if (e >= EvBackup && e <= EvDeactivate) {
            // What was selected stays in the set for the caller, unhighlighted.
            UnhighlightEntities(set, true, false, true);
            return e;
        }
        switch (e) {
            case EvMouseMove: {
                ZVCoord cursor;
                ZVPartView* at = frame->GetLastWorldCoord(cursor);
                if (dragging) {
                    band.Update(at, cursor);
                    break;
                }
                if (down) {
                    HPoint window;
                    ZVCoord pixel;
                    // The distance is measured only while the cursor is in the view of the press,
                    // since pixel positions of two views cannot be compared.
                    if (frame->GetLastCoord(window) == downView && ToPixels(downView, window, pixel) &&
                        (std::fabs(pixel.x() - downPixel.x()) > thresholdX ||
                         std::fabs(pixel.y() - downPixel.y()) > thresholdY)) {
                        band.Start(downWorld);
                        dragging = true;
                    }
                    // The smart cursor is not evaluated while the button is held, so the release
                    // picks what was found before the press, even if the hand moved a little.
                    break;
                }
                smart.Evaluate(flags, nullptr);
                break;
            }
            case EvButtonDown:
                // A second press during a drag is ignored, which keeps the anchor corner and its
                // view.
                if (dragging) break;
                downView = frame->GetLastPick(downWindow);
                frame->GetLastWorldPick(downWorld);
                down = ToPixels(downView, downWindow, downPixel);
                break;
            case EvButtonUp: {
                if (dragging) {
                    // The rectangle runs from the press point to the release point and is
                    // evaluated in the view of the press.
                    HPoint corners[2] = {downWindow, {}};
                    frame->GetLastPick(corners[1]);
                    if (SelWindowEnt(doc, kWindowInside, downView, corners, set, flags, ZVS::SelToggle) != 0)
                        WarnNothingTaken(LastAreaCaughtEntities());
                    band.Stop();
                } else if (down) {
                    zv_ptr<ZVEntity> picked;
                    ZVDrawInst* inst = nullptr;
                    // The entity already found under the cursor has priority. If there is none, or
                    // it was deleted meanwhile, the release point is searched afresh; if that
                    // fails too, the user is warned and the set stays as it was.
                    if (!smart.GetEntity(0, picked, inst, nullptr, nullptr, false) ||
                        !picked.reaches_entity()) {
                        ZVCoord up;
                        frame->GetLastWorldPick(up);
                        picked = nullptr;
                        inst = nullptr;
                        if (FindEnt(doc, downView, up, picked, inst, flags & ~ZVSel::kHighlight, nullptr,
                                    nullptr, nullptr) != 0 ||
                            !picked.reaches_entity()) {
                            WarnNoEntityFound();
                            down = false;
                            break;
                        }
                    }
                    // The pick is gathered in its own set first and toggled into the selection
                    // only once the group question is answered. Back up at that question therefore
                    // drops this click alone, while any other ending event leaves the whole
                    // selection.
                    zv_ptr_set<ZVEntity> taken;
                    const Events asked = SelSingleGroup(doc, picked, taken, flags, ZVS::SelAdd);
                    if (asked == EvNone) {
                        (void)ApplySelSetOperation(set, taken, ZVS::SelToggle, true, false, true);
                    } else if (asked != EvBackup) {
                        UnhighlightEntities(set, true, false, true);
                        return asked;
                    }
                }
                if (down || dragging) {
                    // The caller's first menu may offer the previous selection, which makes no
                    // sense once something is selected, so the menu changes with the first member.
                    if (!set.empty() && menuAfterFirstPick && *menuAfterFirstPick)
                        frame->SetMenuText(menuAfterFirstPick, buttons2);
                    showButtons();
                }
                down = dragging = false;
                break;
            }
            case EvToggle:
                // Ignored while the button is held, so the candidate cannot change between press
                // and release.
                if (!down) smart.Toggle();
                break;
            default:
                break;
        }
    }
}

// Adds or removes entities pick by pick and keeps a log for back up. The counts always sum to the
// length of the pick list: one entity and then a group of three give counts 1 and 3 and the prompt
// for entity 5; back up then takes back three and asks for entity 2.
Events ZVGenSel::SelSingle(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& set, unsigned long flags,
                           ZVS::SelSetOperation op) {
    const bool remove = op == ZVS::SelRemove;
    const bool highlight = (flags & ZVSel::kHighlight) != 0;
    const std::string first = prompt && *prompt ? std::string(prompt) : PickNumberPrompt(1);
    std::string shown = first;
    // What this call changed in the set, in order, and how many entities each pick changed.
    std::vector<zv_ptr<ZVEntity>> picks;
    std::vector<std::size_t> counts;
    zv_ptr_set<ZVEntity> pickSet;  // the same entities, as the exclusion set in remove mode

    // Takes back the last `n` entities of the pick list.
    const auto takeBack = [&](std::size_t n) {
        for (; n > 0 && !picks.empty(); --n) {
            // A copy of the handle, because pop_back destroys the element it came from.
            const zv_ptr<ZVEntity> e = picks.back();
            picks.pop_back();
            pickSet.erase(e);
            // Null when the entity was deleted since its pick. The handle is still moved between
            // the sets, and DropDeleted below removes any dead one that remove mode has put back.
            ZVEntity* p = e.get();
            if (remove) {
                set.insert(e);
                if (highlight && p) p->Highlight(ZVSelectionSet::kSelectedColour, false, 0);
            } else {
                set.erase(e);
                if (highlight && p) p->Unhighlight(false);
            }
        }
        zv_gensel::DropDeleted(set);
        doc.UpdateTempDisplay();
    };

    for (;;) {
        unsigned long pickFlags = flags & ~ZVSel::kHighlight;
        // Accept appears after the first change, or from the start when the caller's flags already
        // offer it.
        if (!picks.empty()) pickFlags |= ZVSel::kAcceptOffered;
        const unsigned long mask = kBackupEscape | ((pickFlags & ZVSel::kAcceptOffered) ? kAccept : 0);
        zv_ptr<ZVEntity> entity;
        ZVDrawInst* inst = nullptr;
        // In add mode the whole set is excluded, so an entity that is already selected cannot be
        // picked again.
        const Events e =
            doc.GetOneEntity(shown.c_str(), entity, inst, pickFlags, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, remove ? &pickSet : &set, "", mask);
        if (e == EvNone) {
            zv_ptr_set<ZVEntity> taken;
            // Adds even in remove mode, because `taken` only collects what the pick stands for;
            // the loop below applies the real operation.
            const Events asked = SelSingleGroup(doc, entity, taken, flags, ZVS::SelAdd);
            if (asked == EvBackup) continue;
            if (asked != EvNone) {
                takeBack(picks.size());
                return asked;
            }
            std::size_t joined = 0;
            for (auto it = taken.begin(); it.valid(); ++it) {
                const zv_ptr<ZVEntity> member(*it);
                ZVEntity* p = member.get();
                if (!p) continue;
                if (remove) {
                    // Only members that really change are logged. If two of a group of five were
                    // already in the set, three are logged, and back up leaves the other two
                    // selected.
                    if (!set.contains(member)) continue;
                    set.erase(member);
                    if (highlight) p->Unhighlight(false);
                } else {
                    if (!set.insert(member).second) continue;
                    if (highlight) p->Highlight(ZVSelectionSet::kSelectedColour, false, 0);
                }
                picks.push_back(member);
                pickSet.insert(member);
                ++joined;
            }
            // A pick that changed nothing gets no entry, otherwise the next back up would appear
            // to do nothing.
            if (joined > 0) counts.push_back(joined);
            doc.UpdateTempDisplay();
            shown = PickNumberPrompt(picks.size() + 1);
            continue;
        }
        if (e == EvAccept) return EvNone;
        // With picks left, back up undoes the latest one and asks again; with none left it falls
        // through to the next test and ends the selection.
        if (e == EvBackup && !counts.empty()) {
            takeBack(counts.back());
            counts.pop_back();
            shown = picks.empty() ? first : PickNumberPrompt(picks.size() + 1);
            continue;
        }
        if (e >= EvBackup && e <= EvDeactivate) {
            takeBack(picks.size());
            return e;
        }
        if (e == EvNotActive) return e;
        // Anything else: ask again.
    }
}

// Turns one picked entity into the entities it stands for and applies them to `result` with `op`.
// An entity without a group is handled at once; otherwise the user chooses group, sub-group or
// entity. Any other answer is returned as the event, with `result` untouched.
Events ZVGenSel::SelSingleGroup(ZVPartDoc& doc, zv_ptr<ZVEntity>& entity, zv_ptr_set<ZVEntity>& result,
                                unsigned long flags, ZVS::SelSetOperation op) {
    ZVEntity* picked = entity.get();
    if (!picked) return EvNotActive;
    ZVDatabase* db = doc.GetDatabase();
    // The group value holds the group number above the low eight bits and the sub-group within
    // them: 0x0302 is group 3, sub-group 2. Number 0 means no group, and a number the database
    // does not know is treated the same way.
    const unsigned groupNumber = picked->GetGroup() >> 8;
    ZVGroup* group = db && groupNumber != 0 ? db->GetGroupByNumber(static_cast<int>(groupNumber)) : nullptr;
    if (!group) {
        if (op == ZVS::SelAdd)
            result.insert(entity);
        else
            result.erase(entity);
        return EvNone;
    }

    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvNotActive;
    int choice = kEntityAlone;
    Events answer = EvNone;
    {
        // The entity is shown as the one asked about while the question waits.
        ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
        shown.Select(entity, true);
        BarScope bar(*frame);
        int defaultChoice = kEntityAlone;
        answer = ZVPrompts::GetInput(ZVWinApp::LoadString(kGroupQuestion).c_str(),
                                     ZVWinApp::LoadString(kGroupMenu).c_str(), defaultChoice, nullptr,
                                     kAllButtons);
        choice = answer;
    }
    if (choice != kWholeGroup && choice != kSubGroup && choice != kEntityAlone) return answer;

    zv_ptr_set<ZVEntity> members;
    if (choice == kEntityAlone) {
        // The entity itself has already passed the pick, so it is not resolved again.
        members.insert(entity);
    } else {
        const unsigned sub = picked->GetGroup() & 0xFF;
        const unsigned long pickFlags = flags & ~ZVSel::kHighlight;
        // Determined once, so that every member is resolved against the same drawing instance.
        ZVDrawInst* active = ActivePickDrawInst(doc, flags);
        for (ZVEntity* member : group->entity_list()) {
            if (!member) continue;
            if (choice == kSubGroup && (member->GetGroup() & 0xFFu) != sub) continue;
            zv_ptr<ZVEntity> candidate(member, kPtrStandard);
            ZVDrawInst* inst = nullptr;
            // Each member must pass the same rules as a direct pick, so members that could not be
            // picked singly stay out. The candidate is checked again afterwards because resolving
            // works on the handle itself.
            if (!ResolvePickedEntity(candidate, inst, pickFlags, doc.InLayoutMode(), active, nullptr, nullptr,
                                     nullptr, nullptr, nullptr))
                continue;
            if (candidate.reaches_entity()) members.insert(candidate);
        }
    }
    (void)ApplySelSetOperation(result, members, op, false, false, false);
    // Also returned when no member passed; the caller then simply finds nothing added.
    return EvNone;
}

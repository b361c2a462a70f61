#pragma once
// The pick services every selection ends in: ask the graphics layer what lies under a point or
// inside an area of a view, turn each hit into an entity of the part, walk it up to the owner the
// command wants (a composite for its member, a drawing instance for what it shows), and filter it
// by the selection masks, by visibility and by what is already taken. Also the selection flags,
// set operations and the small services that every selection method shares.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"

#include <chrono>
#include <vector>

class ZVDrawInst;
class ZVEntity;
class ZVMask;
class ZVMatrix;
class ZVPartDoc;
class ZVPartView;
class ZVGraphicsDB;
struct ZVGPickHit;
struct ZVGAreaHits;

// Selection flags, read by every selection method and entity prompt.
namespace ZVSel {
constexpr unsigned long kLockSelectability = 0x0001;  // lock "attribute lock = selectability" during a pick
constexpr unsigned long kAnyDrawInst = 0x0002;        // in a layout: entities of every drawing instance
constexpr unsigned long kNoReferences = 0x0004;       // refuse entities inside referenced parts
constexpr unsigned long kOwnerUnlessInst = 0x0008;    // the outermost owner, unless seen through an instance
constexpr unsigned long kOwner = 0x0010;              // the outermost owner
constexpr unsigned long kDrawInstItself = 0x0020;     // in a layout: the drawing instance itself; faces on
constexpr unsigned long kOwningDrawInst = 0x0040;     // in a layout: the instance that owns the entity
constexpr unsigned long kRememberType34 = 0x0080;     // remember a mask-type-34 entity on the walk up
constexpr unsigned long kAcceptOffered = 0x0100;      // accept is offered from the first prompt on
constexpr unsigned long kHighlight = 0x0200;          // highlight as selected; leave the result highlighted
// General selection only: the caller makes the result the document's last selection itself
// (ZVPartDoc::GetLastSelection, by swapping its set in), so that a large result is not copied.
constexpr unsigned long kCallerKeepsLast = 0x0400;
constexpr unsigned long kNoMemberLists = 0x4000;      // do not collect base-line set and composite members
constexpr unsigned long kPickedOnly = 0x8000;         // only the picked entity, never an owner
}  // namespace ZVSel

// The selection methods.
enum ZVSSelect { SelSmartMethod = 0, SelSingleMethod, SelChainMethod, SelWindowMethod, SelPolygonMethod,
                 SelGroupMethod, SelPlaneMethod, SelAllDspMethod, SelLevelMethod };

namespace ZVS {
// How a method's result joins the set it is given.
enum SelSetOperation { SelAdd = 0, SelRemove = 1, SelToggle = 2 };
}  // namespace ZVS

// ---- graphics pick options, on the segment that is open (a view segment): only geometry is
// selectable, related hits are not limited, faces are selectable when the mask in force takes
// solids or faces (or in a layout with 0x0020); with 0x0001 the view's selectability is locked
// over what its entities set. Restoring removes only that lock: the rest stays on the view.
void SetPickSelectability(unsigned long flags, bool layoutMode);
void RestorePickSelectability(unsigned long flags);

// The pick options on the segment open now, for the guard's lifetime.
class ZVPickOptions {
public:
    ZVPickOptions(unsigned long flags, bool layoutMode) : flags_(flags) {
        SetPickSelectability(flags, layoutMode);
    }
    ~ZVPickOptions() { RestorePickSelectability(flags_); }
    ZVPickOptions(const ZVPickOptions&) = delete;
    ZVPickOptions& operator=(const ZVPickOptions&) = delete;

private:
    unsigned long flags_;
};

// The active drawing instance for the flags: in a layout without 0x0002, the active layout's
// active drawing instance; otherwise none.
ZVDrawInst* ActivePickDrawInst(ZVPartDoc& doc, unsigned long flags);

// A model entity seen through a drawing view of the shown sheet (the active one too): a command
// works on the sheet, and the entity's points are wanted where the view shows them. Answers the
// view, with the matrix from model to sheet coordinates; null for anything else (the model shown,
// or sheet geometry).
ZVDrawInst* SheetViewOf(const ZVPartDoc& doc, const ZVEntity* entity, ZVDrawInst* inst, ZVMatrix* modelToSheet);

// Turns a converted hit into the entity to select (replacing `entity`): the owner walk, the
// layout rules and the acceptance test. False when nothing of the walk may be taken. A drawing
// instance is not an entity: when the rules select the instance itself (0x0020, 0x0040 in a
// layout), `entity` becomes null and `inst` names the instance.
bool ResolvePickedEntity(zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, unsigned long flags, bool layoutMode,
                         ZVDrawInst* activeDrawInst, zv_ptr_set<ZVEntity>* exclude, zv_ptr_set<ZVEntity>* collect,
                         ZVPartView* view, const ZVCoord* point, ZVMask* filter);
// The acceptance test: exclusion, masks, filter, display; with a collecting set, the insertion.
bool AcceptPickCandidate(const zv_ptr<ZVEntity>& candidate, ZVDrawInst* inst, zv_ptr_set<ZVEntity>* exclude,
                         zv_ptr_set<ZVEntity>* collect, ZVMask* filter);
// The area pass over the hits of an area, polygon or polyline pick: the number of entities
// added to (or removed from) `target`; 0 when the user interrupted it, `target` then being as it
// was (and highlighted as it was). `ordered`: the hits come as an ordered pick lists them; else
// they come as the walk found them, and the pass goes through them in that order all the same.
int CollectHoopsSelection(zv_ptr_set<ZVEntity>& target, ZVPartDoc* doc, const std::vector<ZVGPickHit>& hits,
                          unsigned long flags, bool layoutMode, ZVDrawInst* activeDrawInst, ZVS::SelSetOperation op,
                          ZVMask* filter, bool ordered = true);
// The same over the hits of an area pick kept lean (ZVGPickAreaLean), as the walk found them.
int CollectHoopsSelection(zv_ptr_set<ZVEntity>& target, ZVPartDoc* doc, const ZVGAreaHits& hits,
                          unsigned long flags, bool layoutMode, ZVDrawInst* activeDrawInst, ZVS::SelSetOperation op,
                          ZVMask* filter);

// The nearest acceptable entity at a world point of a view: 0, 33 nothing, 54 no view.
int FindEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
            unsigned long flags, int* segment, double* parameter, zv_ptr_set<ZVEntity>* exclude);

// ---- shared services of the selection code
int ApplySelSetOperation(zv_ptr_set<ZVEntity>& target, const zv_ptr_set<ZVEntity>& source, ZVS::SelSetOperation op,
                         bool highlight, bool selectability, bool update);
void HighlightEntities(zv_ptr_set<ZVEntity>& set, bool highlight, bool unselectable, bool update);
void UnhighlightEntities(zv_ptr_set<ZVEntity>& set, bool unhighlight, bool selectable, bool update);
// Message 672 (silenceable under "DontWarn"\"Selection"), or a beep when silenced.
void WarnNoEntityFound();

// While one lives, a window or polygon that caught entities of which the selection could take none
// (the command's mask let none of them through) shows message `id` with the stop icon instead of
// 672, so that the user learns what the command wants. Scopes nest; the newest one speaks.
class ZVRefusedSelectionMessage {
public:
    explicit ZVRefusedSelectionMessage(unsigned id);
    ~ZVRefusedSelectionMessage();
    ZVRefusedSelectionMessage(const ZVRefusedSelectionMessage&) = delete;
    ZVRefusedSelectionMessage& operator=(const ZVRefusedSelectionMessage&) = delete;
    // The message in force, 0 for none.
    static unsigned Current();

private:
    unsigned previous_;
};
// The area pass over many hits shows a progress bar (with the Escape question standing as always)
// once it has run for a while: a second, or `delay` while a scope lives. Scopes nest.
class ZVAreaProgressDelay {
public:
    explicit ZVAreaProgressDelay(std::chrono::milliseconds delay);
    ~ZVAreaProgressDelay();
    ZVAreaProgressDelay(const ZVAreaProgressDelay&) = delete;
    ZVAreaProgressDelay& operator=(const ZVAreaProgressDelay&) = delete;

private:
    std::chrono::milliseconds previous_;
};
// What a window or polygon that took nothing says: the refused-selection message in force when the
// area `caught` entities, otherwise WarnNoEntityFound.
void WarnNothingTaken(bool caught);
// Whether the last window or polygon selection caught any entity before the selection's filters.
bool LastAreaCaughtEntities();

/*
 * Keeps a pointer set and the display state of its members in step. Every way in passes through
 * Insert, whose answer decides whether an entity is highlighted or made unselectable, and DeSelect
 * and DeSelectAll reverse those same steps before the pointer goes. The two settings are fixed at
 * construction, so what was done on entry matches what is undone on exit. Calls that handle many
 * entities pass false for each one and refresh the view once at the end.
 */
#include "app/commands/ZVSelectionSet.h"

#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "display/HBaseView.h"
#include "entities/object/ZVEntity.h"

namespace {

constexpr double kFar = 1e10;
constexpr int kNoBox = 41;

// Null when the pointer does not lead to an entity, which callers treat as nothing to do.
ZVEntity* EntityOf(const zv_ptr_base& p) {
    return dynamic_cast<ZVEntity*>(p.CastToGAtom());
}

}  // namespace

ZVSelectionSet::ZVSelectionSet(bool highlight, bool unselectable, unsigned char colour)
    : highlight_(highlight), unselectable_(unselectable), colour_(colour) {}

ZVSelectionSet::ZVSelectionSet(const ZVSelectionSet& other)
    : members_(other.members_),
      highlight_(other.highlight_),
      unselectable_(other.unselectable_),
      colour_(other.colour_) {}

ZVSelectionSet& ZVSelectionSet::operator=(const ZVSelectionSet& other) {
    if (this != &other) members_ = other.members_;
    return *this;
}

ZVSelectionSet::~ZVSelectionSet() {
    try {
        DeSelectAll(true);
    } catch (...) {
        // A store that refuses the change while the set goes away leaves the members as they
        // are; a destructor cannot report it.
    }
}

bool ZVSelectionSet::Insert(const zv_ptr_base& element) {
    return members_.insert(element).second;
}

void ZVSelectionSet::Select(ZVEntity* entity, bool update) {
    // The insertion comes first because it also tests for duplicates: selecting a member twice
    // would otherwise highlight it twice, while DeSelect unhighlights it only once.
    if (!entity || !Insert(zv_ptr_base(entity, kPtrStandard))) return;
    if (highlight_) entity->Highlight(colour_, update, 0);
    if (unselectable_) entity->SetSelectability(false);
}

void ZVSelectionSet::Select(const zv_ptr<ZVEntity>& entity, bool update) {
    ZVEntity* e = EntityOf(entity);
    // The caller's own pointer is stored here, not a standard one rebuilt from the entity as in
    // the overload above.
    if (!e || !Insert(entity)) return;
    if (highlight_) e->Highlight(colour_, update, 0);
    if (unselectable_) e->SetSelectability(false);
}

void ZVSelectionSet::Select(const zv_ptr_set<ZVEntity>& entities, bool update) {
    for (auto it = entities.begin(); it.valid(); ++it) Select(zv_ptr<ZVEntity>(*it), false);
    // Without highlighting nothing visible has changed, so the refresh is skipped even when asked
    // for.
    if (update && highlight_) HBaseView::UpdateDisplay();
}

void ZVSelectionSet::Select(const smart_ptr_set<ZVEntity>& entities, bool update) {
    for (auto it = entities.begin(); it.valid(); ++it) Select(dynamic_cast<ZVEntity*>(*it), false);
    if (update && highlight_) HBaseView::UpdateDisplay();
}

void ZVSelectionSet::SelectHighlighted(ZVEntity* entity) {
    if (!entity || !Insert(zv_ptr_base(entity, kPtrStandard))) return;
    if (unselectable_) entity->SetSelectability(false);
}

void ZVSelectionSet::SelectHighlighted(const smart_ptr_set<ZVEntity>& entities) {
    for (auto it = entities.begin(); it.valid(); ++it) SelectHighlighted(dynamic_cast<ZVEntity*>(*it));
}

void ZVSelectionSet::SelectHighlighted(const zv_ptr_set<ZVEntity>& entities) {
    for (auto it = entities.begin(); it.valid(); ++it) {
        const zv_ptr_base element = *it;
        ZVEntity* e = EntityOf(element);
        if (!e || !Insert(element)) continue;
        if (unselectable_) e->SetSelectability(false);
    }
}

void ZVSelectionSet::DeSelect(ZVEntity* entity, bool update) {
    if (!entity) return;
    const zv_ptr_base element(entity, kPtrStandard);
    // A non-member must be left alone: unhighlighting it or making it selectable would undo a
    // state this set did not cause.
    if (!members_.contains(element)) return;
    if (highlight_) entity->Unhighlight(update);
    if (unselectable_) entity->SetSelectability(true);
    members_.erase(element);
}

void ZVSelectionSet::DeSelectAll(bool update) {
    // With both settings off there is nothing to undo, and the walk over the members is skipped.
    if (highlight_ || unselectable_) {
        for (auto it = members_.begin(); it.valid(); ++it) {
            ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
            // A member that no longer gives an entity is passed over here, but clear() below still
            // drops its pointer.
            if (!e) continue;
            if (highlight_) e->Unhighlight(false);
            if (unselectable_) e->SetSelectability(true);
        }
    }
    members_.clear();
    if (update && highlight_) HBaseView::UpdateDisplay();
}

void ZVSelectionSet::HighlightAll(bool update) const {
    for (auto it = members_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) e->Highlight(colour_, false, 0);
    if (update) HBaseView::UpdateDisplay();
}

void ZVSelectionSet::UnhighlightAll(bool update) const {
    for (auto it = members_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) e->Unhighlight(false);
    if (update) HBaseView::UpdateDisplay();
}

void ZVSelectionSet::SetSelectability(bool selectable) const {
    for (auto it = members_.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) e->SetSelectability(selectable);
}

bool ZVSelectionSet::IsSelected(const ZVEntity* entity) const {
    return entity && members_.contains(zv_ptr_base(const_cast<ZVEntity*>(entity), kPtrStandard));
}

ZVEntity* ZVSelectionSet::GetNext(const ZVEntity* after) const {
    if (!after) return members_.empty() ? nullptr : zv_ptr_set<ZVEntity>::element(members_.begin());
    auto it = members_.find(zv_ptr_base(const_cast<ZVEntity*>(after), kPtrStandard));
    // An entity that is not a member ends the walk. A loop that removes entities must therefore
    // fetch the next one before it deselects the current one.
    if (!it.valid()) return nullptr;
    ++it;
    return it.valid() ? zv_ptr_set<ZVEntity>::element(it) : nullptr;
}

int ZVSelectionSet::FindBBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* matrix) const {
    // The corners start inverted so that the first box replaces both: a member reaching from x = 2
    // to x = 5 brings min to 2 and max to 5.
    min.SetValues(kFar, kFar, kFar);
    max.SetValues(-kFar, -kFar, -kFar);
    bool any = false;
    for (auto it = members_.begin(); it.valid(); ++it) {
        const ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
        ZVCoord lo, hi;
        // A member whose box cannot be had is left out without failing the whole call; the result
        // is 41 only when no member gave a box.
        if (!e || e->BBox(lo, hi, matrix, nullptr) != 0) continue;
        ExtendBBox(lo, min, max);
        ExtendBBox(hi, min, max);
        any = true;
    }
    return any ? 0 : kNoBox;
}

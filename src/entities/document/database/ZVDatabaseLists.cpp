/*
 * Keeps the part's lists of levels, sheets, planes, views, groups, copious items and weak
 * references, and tells listeners as elements come and go. Owned lists reparent an element to the
 * database on entry and clear that parent on removal; weak lists only record it. Adding and
 * removing report through ListChanged and CallList to the callback group of the list concerned,
 * and where pre_remove is sent, the element is still listed. Sheet copying, copious type names,
 * deletion checks and the faceting and selection of solids are built on these lists.
 */
#include "entities/document/database/ZVDatabase.h"

#include "entities/planes/ZVCPlane.h"
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVDeleteWarningPass.h"
#include "entities/planes/ZVDispView.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/detail/ZVListReplay.h"
#include "entities/solids/ZVSolid.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <algorithm>

// The cast is needed because callbacks receive a non-const database, although telling them changes
// nothing in the lists.
void ZVDatabase::CallList(ListKind list, g_callback_group::Kind kind, GAtom* element) const {
    callbacks_[list].call(kind, const_cast<ZVDatabase*>(this), element);
}

// The report goes by way of ZVListReplay, which gets TellList as the function to call and the list
// kind as a plain int.
void ZVDatabase::ListChanged(ListKind list, g_callback_group::Kind kind, GAtom* element) {
    ZVListReplay::Changed(this, &ZVDatabase::TellList, list, kind, element);
}

// The counterpart of ListChanged: it turns the plain atom and int back into a database and a list
// kind, then tells the listeners. The cast is unchecked, so db must be a ZVDatabase.
void ZVDatabase::TellList(GAtom* db, int list, g_callback_group::Kind kind, GAtom* element) {
    static_cast<ZVDatabase*>(db)->CallList(static_cast<ListKind>(list), kind, element);
}

void ZVDatabase::add_added_callback(ListKind list, callback fn, void* context) {
    callbacks_[list].add(g_callback_group::added, fn, context, this);
}
void ZVDatabase::add_pre_remove_callback(ListKind list, callback fn, void* context) {
    callbacks_[list].add(g_callback_group::pre_remove, fn, context, this);
}
void ZVDatabase::add_removed_callback(ListKind list, callback fn, void* context) {
    callbacks_[list].add(g_callback_group::removed, fn, context, this);
}
void ZVDatabase::remove_added_callback(ListKind list, callback fn, void* context) {
    callbacks_[list].remove(g_callback_group::added, fn, context);
}
void ZVDatabase::remove_pre_remove_callback(ListKind list, callback fn, void* context) {
    callbacks_[list].remove(g_callback_group::pre_remove, fn, context);
}
void ZVDatabase::remove_removed_callback(ListKind list, callback fn, void* context) {
    callbacks_[list].remove(g_callback_group::removed, fn, context);
}

// Owning lists: the element is held alive while it is reparented (reparenting may delete it),
// then placed by number for the sorted lists, at the end otherwise.
template <typename T>
void ZVDatabase::AddOwned(ZVAtomSet<T>& set, ListKind list, T* element, int (*compare)(const T*, const T*)) {
    // Adding an element twice is a quiet no-op: it is neither moved nor reported again.
    if (!element || set.contains(element)) return;
    g_life_preserver keep(element);
    element->Reparent(this);  // also lets it join the document
    // Reparenting can delete the element or leave it under another parent; in both cases it must
    // not enter the list.
    if (element->is_ghost() || element->Parent() != this) return;
    std::size_t at = set.size();
    if (compare) {
        at = 0;
        // The place is just after the last element that does not sort behind the new one, so equal
        // numbers keep their order of arrival. With 1, 3, 3, 5 in the list, a new 3 moves at to 1,
        // 2, 3 and goes in before the 5. Empty slots are passed over.
        for (std::size_t i = 0; i < set.size(); ++i) {
            T* e = set.at(i);
            if (e && compare(e, element) <= 0) at = i + 1;
        }
    }
    set.insert_at(element, at);
    // Told after the insertion, so that listeners already find the element in the list.
    ListChanged(list, g_callback_group::added, element);
}

template <typename T>
void ZVDatabase::RemoveOwned(ZVAtomSet<T>& set, ListKind list, T* element) {
    // An element that is not listed is left alone, its parent included, and nobody is told.
    if (!element || !set.contains(element)) return;
    g_life_preserver keep(element);
    // Listeners can still look the element up in the list at this point; the removed call below
    // comes when it is gone but still held by keep.
    ListChanged(list, g_callback_group::pre_remove, element);
    set.erase(element);
    // The element is already off the list here, so a removal set off by the reparenting finds
    // nothing to do. A parent that has changed in the meantime is left as it is.
    if (element->Parent() == this) element->Reparent(nullptr);
    ListChanged(list, g_callback_group::removed, element);
}

// Every wanted element is held while others leave, since leaving may free one that is also wanted.
template <typename T>
void ZVDatabase::AssignOwned(ZVAtomSet<T>& set, ListKind list, const std::vector<T*>& wanted, bool append,
                             int (*compare)(const T*, const T*)) {
    std::vector<g_life_preserver> keep(wanted.begin(), wanted.end());
    // Elements that stay are not touched: going from A, B to B, C removes A, adds C and sends no
    // callback for B. With append nothing leaves.
    if (!append)
        for (T* e : set.elements())
            if (std::find(wanted.begin(), wanted.end(), e) == wanted.end()) RemoveOwned(set, list, e);
    for (T* e : wanted) AddOwned(set, list, e, compare);
}

// The leaving elements are held until all are out of the list, so that one whose removal
// frees another is still let go of properly.
template <typename T>
void ZVDatabase::RemoveOwnedRange(ZVAtomSet<T>& set, ListKind list, std::size_t first, std::size_t last) {
    // The range is turned into elements up front, because positions shift with each removal.
    const std::vector<T*> leaving = set.elements_in(first, last);
    std::vector<g_life_preserver> keep(leaving.begin(), leaving.end());
    // An element deleted by an earlier removal in this loop is still held but has become a ghost,
    // and is passed over.
    for (T* e : leaving)
        if (!e->is_ghost()) RemoveOwned(set, list, e);
}

// Weak lists never reparent: their elements live on levels or under textures.
template <typename T>
void ZVDatabase::WeakAdd(ZVAtomSet<T>& set, ListKind list, T* element) {
    // The result of insert decides whether listeners are told, so a repeated add stays silent.
    if (set.insert(element)) ListChanged(list, g_callback_group::added, element);
}

template <typename T>
void ZVDatabase::WeakRemove(ZVAtomSet<T>& set, ListKind list, T* element) {
    if (!element || !set.contains(element)) return;
    // The list does not own the element, so it is held here to outlast whatever the pre_remove
    // listeners do before it is handed to the removed ones.
    g_life_preserver keep(element);
    ListChanged(list, g_callback_group::pre_remove, element);
    set.erase(element);
    ListChanged(list, g_callback_group::removed, element);
}

template <typename T>
void ZVDatabase::WeakAssign(ZVAtomSet<T>& set, ListKind list, const std::vector<T*>& wanted, bool append) {
    // Works as AssignOwned does, with elements in both the old and the new list left in place and
    // unreported, but without touching parents.
    if (!append)
        for (T* e : set.elements())
            if (std::find(wanted.begin(), wanted.end(), e) == wanted.end()) WeakRemove(set, list, e);
    for (T* e : wanted) WeakAdd(set, list, e);
}

template <typename T>
void ZVDatabase::WeakRemoveRange(ZVAtomSet<T>& set, ListKind list, std::size_t first, std::size_t last) {
    for (T* e : set.elements_in(first, last)) WeakRemove(set, list, e);
}

template <typename T>
void ZVDatabase::WeakClear(ZVAtomSet<T>& set, ListKind list) {
    // Elements leave one by one so that listeners hear of each; clear() then drops entries that no
    // longer lead to an element.
    WeakRemoveRange(set, list, 0, set.size());
    set.clear();
}

// The weak lists: references and solids as plain atoms, texture images as themselves.
#define ZV_WEAK_LIST(T)                                                                                      \
    template void ZVDatabase::WeakAdd<T>(ZVAtomSet<T>&, ListKind, T*);                                      \
    template void ZVDatabase::WeakRemove<T>(ZVAtomSet<T>&, ListKind, T*);                                   \
    template void ZVDatabase::WeakAssign<T>(ZVAtomSet<T>&, ListKind, const std::vector<T*>&, bool);         \
    template void ZVDatabase::WeakRemoveRange<T>(ZVAtomSet<T>&, ListKind, std::size_t, std::size_t);        \
    template void ZVDatabase::WeakClear<T>(ZVAtomSet<T>&, ListKind);
// The templates are defined in this source file, so other sources can link only to the types
// instantiated here. A weak list of a new element type needs its own line.
ZV_WEAK_LIST(GAtom)
ZV_WEAK_LIST(ZVTextureImage)
#undef ZV_WEAK_LIST

// Through add_level, so that levels taken into a displayed part are shown at once.
void ZVDatabase::level_list(const std::vector<ZVLevel*>& levels) {
    // The hold spans both steps, since a level that leaves may free one that is about to be added.
    std::vector<g_life_preserver> keep(levels.begin(), levels.end());
    for (ZVLevel* l : levels_.elements())
        if (std::find(levels.begin(), levels.end(), l) == levels.end()) remove_level(l);
    level_list_append(levels);
}
void ZVDatabase::level_list_append(const std::vector<ZVLevel*>& levels) {
    std::vector<g_life_preserver> keep(levels.begin(), levels.end());
    // Listed levels are passed over here because add_level would call DisplayObject for them
    // again, even though the list itself would not change.
    for (ZVLevel* l : levels)
        if (!levels_.contains(l)) add_level(l);
}
void ZVDatabase::remove_level_range(std::size_t first, std::size_t last) {
    RemoveOwnedRange(levels_, LevelList, first, last);
}
// The list is kept in CPlaneComparator order, so the order of the given vector matters only
// between planes that compare equal.
void ZVDatabase::cplane_list(const std::vector<ZVCPlane*>& planes) {
    AssignOwned(cplanes_, CPlaneList, planes, false, &CPlaneComparator);
}
void ZVDatabase::cplane_list_append(const std::vector<ZVCPlane*>& planes) {
    AssignOwned(cplanes_, CPlaneList, planes, true, &CPlaneComparator);
}
void ZVDatabase::remove_cplane_range(std::size_t first, std::size_t last) {
    RemoveOwnedRange(cplanes_, CPlaneList, first, last);
}
void ZVDatabase::dispview_list(const std::vector<ZVDispView*>& views) {
    AssignOwned(dispviews_, DispViewList, views, false, &DispViewComparator);
}
void ZVDatabase::dispview_list_append(const std::vector<ZVDispView*>& views) {
    AssignOwned(dispviews_, DispViewList, views, true, &DispViewComparator);
}
void ZVDatabase::remove_dispview_range(std::size_t first, std::size_t last) {
    RemoveOwnedRange(dispviews_, DispViewList, first, last);
}
void ZVDatabase::group_list(const std::vector<ZVGroup*>& groups) {
    AssignOwned(groups_, GroupList, groups, false, &GroupComparator);
}
void ZVDatabase::group_list_append(const std::vector<ZVGroup*>& groups) {
    AssignOwned(groups_, GroupList, groups, true, &GroupComparator);
}
void ZVDatabase::remove_group_range(std::size_t first, std::size_t last) {
    RemoveOwnedRange(groups_, GroupList, first, last);
}

template <typename T>
void ZVDatabase::LetGo(ZVAtomSet<T>& set, ListKind list, T* element) {
    // Takes an element off its list without touching its parent, which is the difference from
    // RemoveOwned. An element that has already left is ignored, so its departure is not told
    // twice.
    if (!set.contains(element)) return;
    g_life_preserver keep(element);
    ListChanged(list, g_callback_group::pre_remove, element);
    set.erase(element);
    ListChanged(list, g_callback_group::removed, element);
}
// Instantiated for each owned element type, so that code outside this source file can link to it.
template void ZVDatabase::LetGo(ZVAtomSet<ZVLevel>&, ListKind, ZVLevel*);
template void ZVDatabase::LetGo(ZVAtomSet<ZVGroup>&, ListKind, ZVGroup*);
template void ZVDatabase::LetGo(ZVAtomSet<ZVCPlane>&, ListKind, ZVCPlane*);
template void ZVDatabase::LetGo(ZVAtomSet<ZVDispView>&, ListKind, ZVDispView*);
template void ZVDatabase::LetGo(ZVAtomSet<ZVCopious>&, ListKind, ZVCopious*);
template void ZVDatabase::LetGo(ZVAtomSet<ZVLayout>&, ListKind, ZVLayout*);

std::size_t ZVDatabase::level_list_size() const { return levels_.elements().size(); }
bool ZVDatabase::contains_level(const ZVLevel* level) const { return levels_.contains(level); }

void ZVDatabase::add_level(ZVLevel* level) {
    // Without a comparator the level goes to the end: the list keeps the order of adding, and
    // GetChildLevel sorts a copy when it needs numbers.
    AddOwned<ZVLevel>(levels_, LevelList, level, nullptr);
    // The list is asked again because AddOwned may have turned the level down; a null or refused
    // level is not displayed.
    if (levels_.contains(level)) DisplayObject(level);  // shown at once in a displayed part
}
void ZVDatabase::remove_level(ZVLevel* level) { RemoveOwned(levels_, LevelList, level); }

void ZVDatabase::add_layout(ZVLayout* layout) { AddOwned<ZVLayout>(layouts_, LayoutList, layout, nullptr); }
void ZVDatabase::remove_layout(ZVLayout* layout) { RemoveOwned(layouts_, LayoutList, layout); }

ZVLayout* ZVDatabase::CopyLayout(const ZVLayout* layout) {
    // A copy is made in its original's store: a sheet of another part cannot join this one.
    if (!layout || !molecule() || layout->molecule() != molecule() || layout->is_ghost()) return nullptr;
    auto* source = const_cast<ZVLayout*>(layout);
    // The sheet is the only root given to the scan, and the first atom of the result is taken as
    // its copy; the downcast gives null if it is not a sheet.
    const std::vector<GAtom*> copies = g_partial_deep_copy(g_scan_down({source}, false), {});
    ZVLayout* copy = copies.empty() ? nullptr : ZVLayout::downcast(copies.front());
    if (!copy) return nullptr;
    // The copy names the source's parent still; outside this part's list it is named against its
    // sheets here before it joins them.
    std::vector<ZVLayout*> sheets = layouts_.elements();
    // The source counts as a sheet even if it is not in this list, so its own name is taken and
    // the copy gets a numbered one.
    sheets.push_back(source);
    const std::string base = layout->GetName();
    std::string name = base;
    // With "Plan" and "Plan (2)" present, a copy of "Plan" tries both, finds them taken and
    // becomes "Plan (3)". The copy itself is left out of the comparison, since it may still carry
    // the source's name.
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(sheets.begin(), sheets.end(),
                                       [&](const ZVLayout* l) { return l != copy && l->GetName() == name; });
        if (!taken) break;
        name = base + " (" + std::to_string(n) + ")";
    }
    if (name != copy->GetName()) (void)copy->SetName(name);
    // The active level is no part of the sheet's undo image, which copies are made from: the copy's
    // is the level in the same place of its tree.
    if (const ZVLevel* active = layout->GetActiveLevel()) {
        // Both sheets are walked in the same order, so a level and its copy have the same index in
        // the two results.
        auto tree = [](const ZVLayout* sheet) {
            std::vector<ZVLevel*> all;
            for (ZVLevel* top : sheet->GetLevels()) {
                all.push_back(top);
                for (ZVLevel* below : top->GetChildLevels()) all.push_back(below);
            }
            return all;
        };
        const std::vector<ZVLevel*> from = tree(layout);
        const std::vector<ZVLevel*> to = tree(copy);
        const auto at = std::find(from.begin(), from.end(), active);
        // With differing sizes the index would not point at the matching level, so the copy's
        // active level is then left alone.
        if (at != from.end() && from.size() == to.size()) (void)copy->SetActiveLevel(to[at - from.begin()]);
    }
    // The copy joins the list last, so that listeners see it with its final name and active level.
    add_layout(copy);
    return copy;
}
void ZVDatabase::add_cplane(ZVCPlane* plane) { AddOwned(cplanes_, CPlaneList, plane, &CPlaneComparator); }
void ZVDatabase::remove_cplane(ZVCPlane* plane) { RemoveOwned(cplanes_, CPlaneList, plane); }
void ZVDatabase::add_dispview(ZVDispView* view) { AddOwned(dispviews_, DispViewList, view, &DispViewComparator); }
void ZVDatabase::remove_dispview(ZVDispView* view) { RemoveOwned(dispviews_, DispViewList, view); }
void ZVDatabase::add_group(ZVGroup* group) { AddOwned(groups_, GroupList, group, &GroupComparator); }
void ZVDatabase::remove_group(ZVGroup* group) { RemoveOwned(groups_, GroupList, group); }

// Looks at the top levels alone, unlike FindLevels, which goes down the tree. A null discriminator
// accepts every level.
std::vector<ZVLevel*> ZVDatabase::query_level(const ZVLevelDiscrim* discrim) const {
    std::vector<ZVLevel*> out;
    for (ZVLevel* l : levels_.elements())
        if (!discrim || discrim->evaluate(l)) out.push_back(l);
    return out;
}

int ZVDatabase::AddLevel(ZVLevel* level) {
    if (!level) return ZVDB_Refused;
    // Number 0 means unnumbered; such levels may share it and are added as they are.
    if (level->GetLevelNumber() != 0) {
        int n = level->GetLevelNumber();
        const std::vector<ZVLevel*> levels = levels_.elements();
        // The list is not in number order, so each step up starts the search afresh. Adding a 1 to
        // levels 1, 3, 2 clashes at 1, then 2, then 3, and ends with 4.
        for (bool clash = true; clash;) {
            clash = false;
            for (ZVLevel* l : levels)
                if (l != level && l->GetLevelNumber() == n) {
                    ++n;
                    clash = true;
                    break;
                }
        }
        // The number is settled before the level joins, so that listeners of the list never see
        // the clash.
        if (n != level->GetLevelNumber()) level->SetLevelNumber(n);
    }
    add_level(level);
    return ZVDB_OK;
}

// ---- copious items of the part -------------------------------------------------------------------

std::vector<ZVCopious*> ZVDatabase::copious_items() const { return copious_.elements(); }

ZVCopious* ZVDatabase::copious_lookup(long id) const {
    for (ZVCopious* c : copious_.elements())
        if (static_cast<long>(c->GetID()) == id) return c;
    return nullptr;
}

void ZVDatabase::add_copious(ZVCopious* item) {
    if (!item) return;
    // An ID of 0 stands for none yet, and the item gets the next free one before it is placed by
    // it.
    if (item->GetID() == 0) item->SetID(GetNewCopID());
    add_copious(static_cast<long>(item->GetID()), item);
}

// The table is kept by ascending ID so that the highest ID is its last entry.
void ZVDatabase::add_copious(long id, ZVCopious* item) {
    if (!item || copious_.contains(item)) return;
    // The backup is taken before the item or the list changes, and only once it is clear that
    // there is something to add.
    backup();
    g_life_preserver keep(item);
    if (item->Parent() != this) item->Reparent(this);
    if (item->is_ghost()) return;
    std::size_t at = 0;
    // The place follows from the id argument and not from the new item, so callers must pass the
    // item's own ID to keep the order. With IDs 1, 4, 9 an id of 6 gives position 2, before the 9.
    for (std::size_t i = 0; i < copious_.size(); ++i)
        if (ZVCopious* c = copious_.at(i); c && static_cast<long>(c->GetID()) <= id) at = i + 1;
    copious_.insert_at(item, at);
    ListChanged(CopiousList, g_callback_group::added, item);
}

void ZVDatabase::remove_copious(long id, ZVCopious* item) {
    // The ID must agree with the item's own; a mismatch leaves the list unchanged.
    if (!item || !copious_.contains(item) || static_cast<long>(item->GetID()) != id) return;
    backup();
    g_life_preserver keep(item);
    copious_.erase(item);
    if (item->Parent() == this) item->Reparent(nullptr);
    ListChanged(CopiousList, g_callback_group::removed, item);
}

unsigned long ZVDatabase::GetNewCopID() const {
    ZVCopious* last = nullptr;
    // Counts on from the highest ID in use and leaves gaps unfilled: 1, 2, 7 gives 8, and an empty
    // list gives 1.
    for (ZVCopious* c : copious_.elements())
        if (!last || c->GetID() > last->GetID()) last = c;
    return last ? last->GetID() + 1 : 1;
}

ZVCopious* ZVDatabase::GetNextCopiousType(ZVCopious* after, const std::vector<unsigned short>& types) const {
    const std::vector<ZVCopious*> items = copious_.elements();
    std::size_t i = 0;
    // To go through all matches, start with null and pass each result back in. An item that is no
    // longer listed ends the walk with null.
    if (after) {
        auto it = std::find(items.begin(), items.end(), after);
        if (it == items.end()) return nullptr;
        i = static_cast<std::size_t>(it - items.begin()) + 1;
    }
    // An empty type list matches items of any type.
    for (; i < items.size(); ++i)
        if (types.empty() || std::find(types.begin(), types.end(), items[i]->GetTypeCode()) != types.end())
            return items[i];
    return nullptr;
}

// Returns 0 for a null or unknown name, which is free for this use because AddCopiousType hands
// out codes from 1 up.
unsigned short ZVDatabase::LookupCopiousType(const char* name) const {
    if (!name) return 0;
    for (const auto& e : copiousNames_.entries())
        if (e.name == name) return e.code;
    return 0;
}

const char* ZVDatabase::LookupCopiousName(unsigned short code) const {
    // The result points into the table's own string, so it must not be kept across a change to the
    // names.
    for (const auto& e : copiousNames_.entries())
        if (e.code == code) return e.name.c_str();
    return nullptr;
}

unsigned short ZVDatabase::AddCopiousType(const char* name) {
    // The size limit keeps the new code within an unsigned short: at most 65,533 entries are there
    // before the insertion, so the code is 65,534 at the highest.
    if (!name || LookupCopiousType(name) != 0 || copiousNames_.entries().size() >= 0xFFFE) return 0;
    backup();
    auto& entries = copiousNames_.entries();
    std::size_t i = 0;
    // Finds the lowest free code, given that entries are in ascending code order. For codes 1, 2,
    // 4 the loop stops at index 2, as 4 > 3, and code 3 goes in there, which keeps the order.
    for (; i < entries.size(); ++i)
        if (entries[i].code > i + 1) break;
    const auto code = static_cast<unsigned short>(i + 1);
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), zv_copious_name{name, code});
    return code;
}

int ZVDatabase::DeleteCopiousType(unsigned short code) {
    auto& entries = copiousNames_.entries();
    auto it = std::find_if(entries.begin(), entries.end(), [code](const zv_copious_name& e) { return e.code == code; });
    // Returns 0 after a deletion and a nonzero code if there is no such type, in which case no
    // backup is made.
    if (code == 0 || it == entries.end()) return 36;
    backup();
    entries.erase(it);
    // Items of the type leave with its name, through remove_copious so that the list's listeners
    // hear of each one.
    for (ZVCopious* c : copious_.elements())
        if (c->GetTypeCode() == code) {
            remove_copious(static_cast<long>(c->GetID()), c);
            g_forget(c);
        }
    return 0;
}

// An unknown name becomes code 0, which the other overload refuses.
int ZVDatabase::DeleteCopiousType(const char* name) { return DeleteCopiousType(LookupCopiousType(name)); }

// ---- deletion checks and clearing ----------------------------------------------------------------

bool ZVDatabase::DeletionCheckNeeded() const { return ZVWinApp::s_bWarnOnDelete || !copious_.elements().empty(); }

// True means the deletion may go ahead. That is also the answer for null and when no check is
// needed, so the level is asked only when its answer counts.
bool ZVDatabase::OnDelete(ZVLevel* level) { return !level || !DeletionCheckNeeded() || level->OnDelete(); }

bool ZVDatabase::OnDelete(ZVEntity* entity) { return !entity || !DeletionCheckNeeded() || entity->OnDelete(); }

bool ZVDatabase::OnDeleteAll(const std::vector<ZVLevel*>& levels) {
    if (!DeletionCheckNeeded()) return true;
    const ZVDeleteWarningPass pass;  // one question for the whole deletion
    // The first refusal stops the deletion as a whole, and the levels after it are not asked.
    for (ZVLevel* l : levels)
        if (l && !l->OnDelete()) return false;
    return true;
}

bool ZVDatabase::OnDeleteAll(const std::vector<ZVEntity*>& entities) {
    if (!DeletionCheckNeeded()) return true;
    const ZVDeleteWarningPass pass;  // one question for the whole deletion
    for (ZVEntity* e : entities)
        if (e && !e->OnDelete()) return false;
    return true;
}

void ZVDatabase::OnDeleteAny(std::vector<ZVLevel*>& levels) {
    if (!DeletionCheckNeeded()) return;
    const ZVDeleteWarningPass pass;  // one question for the whole deletion
    // Refusing levels are taken out of the vector and the rest may still go: if B refuses among A,
    // B, C, then A and C remain, where OnDeleteAll would answer false. Null entries stay in.
    std::erase_if(levels, [](ZVLevel* l) { return l && !l->OnDelete(); });
}

void ZVDatabase::OnDeleteAny(std::vector<ZVEntity*>& entities) {
    if (!DeletionCheckNeeded()) return;
    const ZVDeleteWarningPass pass;  // one question for the whole deletion
    std::erase_if(entities, [](ZVEntity* e) { return e && !e->OnDelete(); });
}

// The owned elements go with the list, last first as a container's clear takes them, and the
// listeners hear of each (undo brings them back and tells them again).
template <typename T>
void ZVDatabase::ClearOwned(ZVAtomSet<T>& set, ListKind list) {
    // Works on a copy of the elements, because the set shrinks with each pass.
    const std::vector<T*> all = set.elements();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        T* e = *it;
        g_life_preserver keep(e);
        ListChanged(list, g_callback_group::pre_remove, e);
        // Taken off the list before it is forgotten, so that if its deletion leads to LetGo, that
        // finds nothing and the listeners are not told again.
        set.erase(e);
        g_forget(e);
        ListChanged(list, g_callback_group::removed, e);
    }
    set.clear();  // entries of elements deleted before
}

void ZVDatabase::DeleteAllObjects() {
    ClearOwned(levels_, LevelList);
    for (ZVLayout* e : layouts_.elements()) g_forget(e);
    layouts_.clear();
    ClearOwned(copious_, CopiousList);
    ClearOwned(cplanes_, CPlaneList);
    ClearOwned(dispviews_, DispViewList);
    ClearOwned(groups_, GroupList);
    // The copious list has been emptied by now, so no listed item still carries one of these
    // codes. A backup is made only if there are names to clear.
    if (!copiousNames_.entries().empty()) {
        backup();
        copiousNames_.entries().clear();
    }
}

namespace {
constexpr unsigned kFacetingProgress = 10609;
}  // namespace

bool ZVDatabase::FacetAllUnfacettedSolids(bool force, bool displayedOnly) {
    // Gathered first, so that the progress display knows its total and is not opened when there is
    // nothing to do. The list holds plain atoms, hence the downcast.
    std::vector<ZVSolid*> solids;
    for (GAtom* atom : solids_.elements())
        if (ZVSolid* solid = ZVSolid::downcast(atom); solid && (!displayedOnly || solid->IsDisplayed()))
            solids.push_back(solid);
    if (solids.empty()) return false;
    ZVProgressCtrl progress(kFacetingProgress, static_cast<unsigned>(solids.size()));
    bool faceted = false;
    // The facet call stands to the left of the or, so it runs for each solid that needs it even
    // after an earlier one has returned true. The result is true if at least one call was.
    for (ZVSolid* solid : solids) {
        if (force)
            faceted = solid->FacetUnfacettedFaces(true) || faceted;
        else if (!solid->IsCompletelyFacetted(true))
            faceted = solid->FacetUnfacettedFaces(false) || faceted;
        // Steps for solids that needed no work too, so that the count reaches the total given
        // above.
        progress.Step();
    }
    return faceted;
}

void ZVDatabase::LoadAllSolids() {
    // A part without solids does not trouble the document, and without a document nothing is
    // loaded.
    if (solids_.empty()) return;
    if (ZVPartDoc* doc = GetDocument()) (void)doc->GetSolids(false).LoadAllSolids();
}

void ZVDatabase::SetSolidRendering(const std::vector<ZVSolid*>& solids) {
    // The new selection replaces the old one, whose solids must lose their select rendering before
    // their IDs are dropped.
    ClearSelectSolidRendering();
    for (ZVSolid* solid : solids) {
        // The lookup by ID must lead back to this very solid, which keeps out solids that are not
        // in this part's table, even where an ID happens to be the same.
        if (!solid || entity_lookup(solid->GetID()) != solid) continue;
        solid->SetSelectRendering(true);
        // The ID is kept in place of a pointer, so a solid deleted while selected leaves no
        // dangling entry.
        selectedSolids_.push_back(solid->GetID());
    }
}

void ZVDatabase::ClearSelectSolidRendering() {
    // Only solids that can still be found are switched back; the IDs of the others simply go with
    // the clear.
    for (ZVSolid* solid : GetSelectedSolids()) solid->SetSelectRendering(false);
    selectedSolids_.clear();
}

std::vector<ZVSolid*> ZVDatabase::GetSelectedSolids() const {
    std::vector<ZVSolid*> solids;
    // IDs that no longer lead to a solid are left out, so the result can be shorter than the
    // stored selection.
    for (const unsigned long id : selectedSolids_)
        if (ZVSolid* solid = ZVSolid::downcast(entity_lookup(id))) solids.push_back(solid);
    return solids;
}

void ZVDatabase::OnRenderBothSidesChanged() const {
    for (GAtom* atom : solids_.elements())
        if (const ZVSolid* solid = ZVSolid::downcast(atom)) solid->OnRenderBothSidesChanged();
}

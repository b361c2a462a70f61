#pragma once
// A set of entities that shows its membership: while an entity belongs to the set it can be
// highlighted in the set's colour and made unselectable, so that no pick finds it again. Commands
// use it for what they have collected so far; the set undoes what it did to a member when the
// member leaves and, for all of them, when the set is destroyed, however the command ends.
// Highlighting goes through the entity's highlight stack, so a member that someone else also
// highlights shows the right colour when one of them lets go. Null entities are ignored.
#include "core/zv_ptr_set.h"
#include "platform/objstore/ptr_set_base.h"

class ZVCoord;
class ZVEntity;
class ZVMatrix;

class ZVSelectionSet {
public:
    // The colour index the selection code highlights with.
    static constexpr unsigned char kSelectedColour = 66;

    ZVSelectionSet(bool highlight, bool unselectable, unsigned char colour);
    // Copies the members and the settings; touches no entity.
    ZVSelectionSet(const ZVSelectionSet& other);
    // Copies the members only (the settings stay); touches no entity.
    ZVSelectionSet& operator=(const ZVSelectionSet& other);
    // DeSelectAll(true).
    virtual ~ZVSelectionSet();

    // A new member is highlighted (with `update`) and made unselectable as the settings say; a
    // member already in the set changes nothing.
    void Select(ZVEntity* entity, bool update);
    void Select(const zv_ptr<ZVEntity>& entity, bool update);  // nothing when it reaches no entity
    // Every entity of the set as above; the display is updated once at the end.
    void Select(const zv_ptr_set<ZVEntity>& entities, bool update);
    void Select(const smart_ptr_set<ZVEntity>& entities, bool update);
    // For entities the caller has already highlighted: inserted, made unselectable as the settings
    // say, never highlighted, no display update.
    void SelectHighlighted(ZVEntity* entity);
    void SelectHighlighted(const smart_ptr_set<ZVEntity>& entities);
    void SelectHighlighted(const zv_ptr_set<ZVEntity>& entities);

    // Undoes the settings on the member and takes it out; nothing for a non-member.
    void DeSelect(ZVEntity* entity, bool update);
    // Undoes the settings on every member and empties the set; the display is updated once.
    void DeSelectAll(bool update);

    // Whatever the highlight setting.
    void HighlightAll(bool update) const;
    void UnhighlightAll(bool update) const;
    void SetSelectability(bool selectable) const;

    bool IsSelected(const ZVEntity* entity) const;
    // The first member for null; else the member after `after` in the set's order; null after the
    // last member and for an entity that is not a member.
    ZVEntity* GetNext(const ZVEntity* after) const;
    // The box of every member's box (in the axes of `matrix` when given): 0, or 41 when no member
    // has one (min and max then stay at +1e10 and -1e10).
    int FindBBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* matrix) const;

    const zv_ptr_set<ZVEntity>& Members() const { return members_; }
    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }

private:
    // Inserts the pointer; true when it was not a member yet.
    bool Insert(const zv_ptr_base& element);

    zv_ptr_set<ZVEntity> members_;
    bool highlight_;
    bool unselectable_;
    unsigned char colour_;
};

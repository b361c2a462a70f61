#pragma once
// What a cutting-plane line asks of the section view it defines. The section view (a drawing entity
// on a floor above) implements it; the line holds the view as a plain entity pointer and reaches it
// through Of, so that a line whose entity is no section view (or none) simply has nobody to tell.
class ZVEntity;

#include "core/ZVCoord.h"
#include "entities/object/ZVS.h"

#include <string>

class ZVSectionViewLink {
public:
    virtual ~ZVSectionViewLink() = default;

    // A plane was inserted at, or deleted from, the given index of the line's planes.
    virtual void InsertPlane(int index) = 0;
    virtual void DeletePlane(int index) = 0;
    // The line changed: the view re-cuts its solids.
    virtual void OnCuttingPlaneLineChanged() = 0;
    // The view's second note (the "A-A" label under the view).
    virtual void SetText2(const std::string& text) = 0;
    // The view's interactive move from a pick (what a hatch inside the view does when it is moved).
    virtual Events Move(const ZVCoord& pick) = 0;

    // The link of an entity that is a section view; null for any other (and for null).
    static ZVSectionViewLink* Of(ZVEntity* entity);
    static bool IsSectionView(ZVEntity* entity) { return Of(entity) != nullptr; }
};

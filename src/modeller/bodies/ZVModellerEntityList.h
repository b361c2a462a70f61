#pragma once
// A list of modeller entities (bodies, faces, edges) as the solids commands pass them around: in the
// order they were added, each entity once. An entity is the same one whichever way it is turned, so a
// face or edge met again through another face is not added twice.
#include <cstddef>
#include <vector>

#include "modeller/ZVModellerShape.h"

class ZVModellerEntityList {
public:
    ZVModellerEntityList() = default;

    // Adds the entity at the end; false (and nothing added) for a null shape or one already listed.
    bool Add(const ZVModellerShape& entity);
    // Whether the list holds the entity (in either orientation).
    bool Contains(const ZVModellerShape& entity) const;
    // Takes the entity out; false when it was not listed.
    bool Remove(const ZVModellerShape& entity);
    void Clear() { entities_.clear(); }

    std::size_t Count() const { return entities_.size(); }
    bool IsEmpty() const { return entities_.empty(); }
    const ZVModellerShape& operator[](std::size_t index) const { return entities_[index]; }
    std::vector<ZVModellerShape>::const_iterator begin() const { return entities_.begin(); }
    std::vector<ZVModellerShape>::const_iterator end() const { return entities_.end(); }

    // True when both shapes are the same entity of a body, whatever their orientation.
    static bool SameEntity(const ZVModellerShape& a, const ZVModellerShape& b);

private:
    std::vector<ZVModellerShape> entities_;
};

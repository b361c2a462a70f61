#pragma once
// An embedded object's container item as the part and its entities see it. The application
// implements it (ZVCntrItem); the part document keeps its items in a map by the ID of the entity
// that shows each one (ZVPartDoc::OleItems), and the entity asks the item for its picture and for
// copies. Not for reading or writing the object itself.
#include <cstdint>
#include <memory>
#include <string>

class ZVPartDoc;

class ZVOleClientItem {
public:
    virtual ~ZVOleClientItem() = default;
    // The number in the name of the item's picture, unique in the process.
    virtual std::uint32_t Identity() const = 0;
    // Rebuilds the item's picture from its entity's proportions: 1, or 29 when no entity of the
    // part shows the item (nothing changes then).
    virtual int UpdateImage() = 0;
    // The ID of the entity showing the item: set from `id` only while it is 0.
    virtual std::uint32_t& EntityIdRef(std::uint32_t id) = 0;
    // Ends one load of the item's object (the last one releases it).
    virtual void UnloadItem() = 0;
    // A new item holding a copy of this item's object for `target` (this part or another), left
    // loaded once; null when the object cannot be copied.
    virtual std::unique_ptr<ZVOleClientItem> CopyTo(ZVPartDoc& target) = 0;
};

// The name under which an item's picture is defined and by which its entity's face shows it.
std::string ZVOleImageName(std::uint32_t identity);

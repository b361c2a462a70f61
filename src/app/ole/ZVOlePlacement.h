#pragma once
// Placing a new embedded object in a part: two corner points asked as locations (prompts 10025
// and 10026), then the object's entity made in the active construction plane on the active
// level with the active attributes, centred between the corners.
#include <memory>

class ZVCntrItem;
class ZVDispView;
class ZVLocation;
class ZVPartDoc;

class ZVOlePlacement {
public:
    // Asks for both corners through the part's position input and places the item: 0 placed (the
    // part's map then owns the item), 29 when the entity could not be made (message 360 shown),
    // or the ending event (13 backs up out of the first corner, 14-17 end). The item stays the
    // caller's unless placed.
    static int PlaceOleEntity(ZVPartDoc& doc, std::unique_ptr<ZVCntrItem>& item);
    // The creation step from two corners. A plain location (no associative kind) gives only its
    // point; associative ones become the entity's and keep it fitted. `view` the display view of
    // the view placed in (none: all views). 0 or 29, as above; unplaced locations stay the caller's.
    static int CreateFromCorners(ZVPartDoc& doc, std::unique_ptr<ZVCntrItem>& item, ZVLocation* first,
                                 ZVLocation* second, ZVDispView* view);
};

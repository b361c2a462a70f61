#pragma once
// The interactive drag of a dimension's text (ZVDimension::Move and the kinds that refine it). As
// for texts (ZVTextMoves), the prompt and the drag animation live in the application, which
// registers the implementation at start-up; without one a dimension's Move answers 13 (back up)
// and nothing changes. The seam takes the dimension as the text it is, so that this floor need
// not know the dimension kinds: the implementation tells them apart.
#include "core/ZVCoord.h"
#include "entities/object/ZVS.h"

class ZVText;

class ZVDimMoves {
public:
    virtual ~ZVDimMoves() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVDimMoves* Get() { return Slot(); }
    static void Set(ZVDimMoves* moves) { Slot() = moves; }

    // The drag from the picked point: 0 when the text was placed, else the event that ended the
    // drag (13 back up, 14-17), with the dimension as it was.
    virtual Events Move(ZVText& dimension, const ZVCoord& pick) = 0;

    // Runs the registered drag; 13 without one.
    static Events Run(ZVText& dimension, const ZVCoord& pick) {
        ZVDimMoves* moves = Get();
        return moves ? moves->Move(dimension, pick) : static_cast<Events>(13);
    }

private:
    static ZVDimMoves*& Slot() {
        static ZVDimMoves* moves = nullptr;
        return moves;
    }
};

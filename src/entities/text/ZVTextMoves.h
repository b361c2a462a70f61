#pragma once
// The interactive drag of a text (ZVText::Move): the text itself, one of its leaders, a leader
// added or removed, or the text stacked against another text. The prompts and the drag animation
// live in the application, which registers the implementation at start-up, as it does the plain
// entities' drag (ZVEntityMoves); without one a text's Move answers 13 (back up) and nothing
// changes. A text never falls back on the plain drag: that would move it without its leaders and
// record a statement its replay could not match.
#include "core/ZVCoord.h"
#include "entities/object/ZVS.h"

class ZVText;

class ZVTextMoves {
public:
    virtual ~ZVTextMoves() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVTextMoves* Get() { return Slot(); }
    static void Set(ZVTextMoves* moves) { Slot() = moves; }

    // The drag from the picked point: 0 when the text was moved, else the event that ended the
    // drag (13 back up, 14-17), with the text as it was.
    virtual Events Move(ZVText& text, const ZVCoord& pick) = 0;

    // Runs the registered drag; 13 without one.
    static Events Run(ZVText& text, const ZVCoord& pick) {
        ZVTextMoves* moves = Get();
        return moves ? moves->Move(text, pick) : static_cast<Events>(13);
    }

private:
    static ZVTextMoves*& Slot() {
        static ZVTextMoves* moves = nullptr;
        return moves;
    }
};

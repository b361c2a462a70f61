#pragma once
// Moving an existing centre line (ZVCenterLine::Move): a linear centre line drags the end nearer
// the pick (the end on a tie) to a new position; a centre mark goes onto another arc. Each move is
// one undo step and records, after its prompt, SETENTLOC with the centre line's ID, 1 for the
// start or 2 for the end, and the new location (a mark's as LOCATION kind 4 on the picked arc).
#include "app/frame/ZVInputEvent.h"

class ZVCenterLine;
class ZVCoord;

class ZVCenterLineMoves {
public:
    static constexpr unsigned kStartPrompt = 10025, kEndPrompt = 10026, kArcPrompt = 11096;

    static void Install();
    static void Uninstall();

    static Events Move(ZVCenterLine& line, const ZVCoord& pick);

    static int s_method;  // the position method of the drag, kept between moves
};

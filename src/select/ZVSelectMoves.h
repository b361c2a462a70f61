#pragma once
// The selection layer's drag moves (ZVEntityMoves): an entity, a plane or a light follows the
// cursor while the position prompt asks for its new place.
//
// - An entity: the prompt asks for a base point (10626), then for the new position (10627) while
//   the entity follows the cursor; back up at the second prompt asks for the base point again.
// - A plane: from its origin, within its own XY plane (10574).
// - A light: from its position (10962).
//
// The entity is unselectable while it is dragged, so the smart cursor does not snap to it. The
// drag's live moves run in a change scope of their own that is taken back when the prompt ends;
// a position taken then moves the entity once, from where it was, by the offset the user gave
// (ZVEntityMoves::Translate), records "MOVEENT id, dx, dy, dz" while the recorder is on and
// closes one undo step. Any other end leaves the entity as it was. The position method each kind
// used last is offered again, unless it was a polar or delta offset or the defaults are not kept.
#include "entities/object/ZVEntityMoves.h"

class ZVSelectMoves final : public ZVEntityMoves {
public:
    // Registers the program's one instance (idempotent).
    static void Install();

    Events Move(ZVEntity& entity, Kind kind, const ZVCoord& pick) override;
};
